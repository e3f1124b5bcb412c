// Rows to type: the weights from per-digit errors and the digits they draw.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const seeded = require('./seeded.js');
const Rows = require('../../../webapp/js/model/rows.js');

const WEIGHT_CASES = [
  {name: 'no history (the host gives empty texts)', counts: {n0: '', n1: '', n2: '', n3: '', n4: '', n5: '', n6: '', n7: '', n8: '', n9: ''},
   fromHistory: false, favoured: [], weights: [1, 1, 1, 1, 1, 1, 1, 1, 1, 1]},
  {name: 'no answer at all', counts: {}, fromHistory: false, favoured: [], weights: [1, 1, 1, 1, 1, 1, 1, 1, 1, 1]},
  {name: 'errors on 7 and 3', counts: {n0: 0, n1: 0, n2: 0, n3: 5, n4: 0, n5: 0, n6: 0, n7: 10, n8: 0, n9: 0},
   fromHistory: true, favoured: [7, 3], weights: [1, 1, 1, 3, 1, 1, 1, 5, 1, 1]},
  {name: 'every digit missed as often: even again', counts: {n0: 4, n1: 4, n2: 4, n3: 4, n4: 4, n5: 4, n6: 4, n7: 4, n8: 4, n9: 4},
   fromHistory: true, favoured: [], weights: [5, 5, 5, 5, 5, 5, 5, 5, 5, 5]},
  {name: 'counts as texts, a tie broken by the digit', counts: {n0: '2', n1: '8', n2: '8', n3: '', n4: '0', n5: '0', n6: '0', n7: '0', n8: '0', n9: '0'},
   fromHistory: true, favoured: [1, 2, 0], weights: [2, 5, 5, 1, 1, 1, 1, 1, 1, 1]},
  {name: 'bad values count as none', counts: {n0: -3, n1: 'x', n2: null, n3: 1},
   fromHistory: true, favoured: [3], weights: [1, 1, 1, 5, 1, 1, 1, 1, 1, 1]},
];

test('weights from the per-digit error counts', async (t) => {
  for (const c of WEIGHT_CASES) {
    await t.test(c.name, () => {
      const w = Rows.weights(c.counts);
      assert.deepStrictEqual(w.weights, c.weights);
      assert.deepStrictEqual(w.favoured, c.favoured);
      assert.strictEqual(w.fromHistory, c.fromHistory);
      assert.ok(Math.abs(w.shares.reduce((a, b) => a + b, 0) - 1) < 1e-9);
    });
  }
});

test('weighted rows: their shape, every digit, and the weights felt', async (t) => {
  const w = Rows.weights({n7: 10, n3: 5}).weights;
  await t.test('six rows of twelve hold every digit, however the draw goes', () => {
    for (let seed = 1; seed <= 200; seed++) {
      const rows = Rows.weighted(6, 12, w, seeded(seed));
      assert.strictEqual(rows.length, 6);
      rows.forEach((r) => assert.match(r, /^[0-9]{12}$/));
      for (let d = 0; d < 10; d++) assert.ok(rows.join('').includes(String(d)), `seed ${seed}: no ${d}`);
    }
  });
  await t.test('too little room for all ten digits still gives the rows asked for', () => {
    const rows = Rows.weighted(3, 2, w, seeded(3));
    assert.deepStrictEqual(rows.map((r) => r.length), [2, 2, 2]);
  });
  await t.test('over many rows each digit comes up by its share', () => {
    const text = Rows.weighted(2000, 10, w, seeded(42)).join('');
    const shares = Rows.weights({n7: 10, n3: 5}).shares;
    for (let d = 0; d < 10; d++) {
      const seen = text.split(String(d)).length - 1;
      assert.ok(Math.abs(seen / text.length - shares[d]) < 0.01, `${d}: ${seen / text.length} vs ${shares[d]}`);
    }
  });
});

test('amounts and custom numbers', () => {
  const rand = seeded(9);
  for (let i = 0; i < 500; i++) {
    const a = Rows.amount(rand);
    assert.match(a, /^[1-9][0-9]{0,5}\.[0-9]{2}$/);
  }
  assert.deepStrictEqual(Rows.custom(' 1230, 45；6.5 abc 7x ;8 '), ['1230', '45', '6.5', '8']);
  assert.deepStrictEqual(Rows.custom(''), []);
  assert.deepStrictEqual(Rows.custom(null), []);
  assert.match(Rows.digits(60, rand), /^[0-9]{60}$/);
});
