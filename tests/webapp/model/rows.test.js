// Rows to type: the weights from per-digit errors and the digits they draw.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const seeded = require('./seeded.js');
const Rows = require('../../../webapp/js/model/rows.js');

const D = '0123456789'.split('');
// Recent figures of the keys named: [wanted, errnum, ms per key].
function figures(byKey) {
  const out = {};
  Object.keys(byKey).forEach((k) => {
    const [wanted, errnum, ms] = byKey[k];
    out[k] = {wanted, count: wanted, errnum, timed: wanted, totalms: wanted * ms};
  });
  return out;
}

const WEIGHT_CASES = [
  {name: 'no figures: even', figures: {}, keys: D, fromHistory: false, favoured: [],
   weights: [1, 1, 1, 1, 1, 1, 1, 1, 1, 1]},
  {name: 'errors only: the most-missed key 3, half as many 1 + 1, the rest 1',
   figures: figures({0: [20, 0, 300], 1: [20, 0, 300], 2: [20, 5, 300], 3: [20, 10, 300], 4: [20, 0, 300],
                     5: [20, 0, 300], 6: [20, 0, 300], 7: [20, 0, 300], 8: [20, 0, 300], 9: [20, 0, 300]}),
   keys: D, fromHistory: true, favoured: ['3', '2'], weights: [1, 1, 2, 3, 1, 1, 1, 1, 1, 1]},
  {name: 'speed only: the slowest key 3, the fastest 1',
   figures: figures({4: [30, 0, 200], 5: [30, 0, 400], 6: [30, 0, 600]}), keys: ['4', '5', '6'],
   fromHistory: true, favoured: ['6'], weights: [1, 2, 3]},
  {name: 'slowest and most missed: the top weight',
   figures: figures({4: [30, 6, 600], 5: [30, 0, 200], 6: [30, 3, 400]}), keys: ['4', '5', '6'],
   fromHistory: true, favoured: ['4'], weights: [5, 1, 3]},
  {name: 'a key met three times without a slip is no weakest key: its lacking presses at the average',
   figures: figures({4: [30, 0, 300], 5: [30, 0, 300], 6: [3, 0, 300]}), keys: ['4', '5', '6'],
   fromHistory: true, favoured: [], weights: [1, 1, 1]},
  {name: 'a key never wanted yet, beside keys with figures, is practised most',
   figures: figures({4: [30, 0, 300], 5: [30, 0, 300]}), keys: ['4', '5', '6'],
   fromHistory: true, favoured: ['6'], weights: [1, 1, 5]},
  // One run of 70 digits, seven each, 3 and 7 missed once: the average error
  // share is 2/70; 3 has (1 + 3 x 2/70) / 10 against (3 x 2/70) / 10.
  {name: 'a first run\'s errors weigh at once: 3 and 7 missed once in seven presses each',
   figures: figures({0: [7, 0, 300], 1: [7, 0, 300], 2: [7, 0, 300], 3: [7, 1, 300], 4: [7, 0, 300],
                     5: [7, 0, 300], 6: [7, 0, 300], 7: [7, 1, 300], 8: [7, 0, 300], 9: [7, 0, 300]}),
   keys: D, fromHistory: true, favoured: ['3', '7'],
   weights: D.map((d) => (d === '3' || d === '7' ? 3 : 1 + 2 * (6 / 70) / (1 + 6 / 70)))},
  {name: 'a slow key met twice is slower than the average, less than its own two presses say',
   figures: figures({4: [30, 0, 300], 5: [30, 0, 300], 6: [2, 0, 1300]}), keys: ['4', '5', '6'],
   fromHistory: true, favoured: ['6'], weights: [1, 1, 3]},
  {name: 'every key alike: even',
   figures: figures({4: [30, 3, 300], 5: [30, 3, 300]}), keys: ['4', '5'], fromHistory: true, favoured: [],
   weights: [3, 3]},
];

test('weights from the recent per-key figures', async (t) => {
  for (const c of WEIGHT_CASES) {
    await t.test(c.name, () => {
      const w = Rows.weights(c.figures, c.keys);
      assert.deepStrictEqual(w.weights, c.weights);
      assert.deepStrictEqual(w.favoured, c.favoured);
      assert.strictEqual(w.fromHistory, c.fromHistory);
      assert.ok(Math.abs(w.shares.reduce((a, b) => a + b, 0) - 1) < 1e-9);
    });
  }
});

test('lifetime counts of an older history stand in for missing key rows', () => {
  const w = Rows.weights(Rows.lifetime({n0: '', n3: '5', n7: 10}), D);
  assert.deepStrictEqual(w.weights, [1, 1, 1, 2, 1, 1, 1, 3, 1, 1]);
  assert.deepStrictEqual(Rows.lifetime({n0: '', n1: ''}), {});
});

test('the shares shown are the shares drawn, in short rows too', async (t) => {
  const w = Rows.weights(figures({0: [20, 0, 300], 3: [20, 5, 300], 7: [20, 10, 300], 1: [20, 0, 300],
                                  2: [20, 0, 300], 4: [20, 0, 300], 5: [20, 0, 300], 6: [20, 0, 300],
                                  8: [20, 0, 300], 9: [20, 0, 300]}), D);
  for (const length of [2, 3, 12]) {
    await t.test(`rows of ${length}`, () => {
      const text = Rows.weighted(Math.ceil(40000 / length), length, w, seeded(length)).join('');
      for (let d = 0; d < 10; d++) {
        const seen = text.split(String(d)).length - 1;
        assert.ok(Math.abs(seen / text.length - w.shares[d]) < 0.01, `${d}: ${seen / text.length} vs ${w.shares[d]}`);
      }
    });
  }
  await t.test('amounts drawn by weight have their form', () => {
    const rand = seeded(4);
    for (let i = 0; i < 300; i++) assert.match(Rows.weightedAmount(w, 6, rand), /^([1-9][0-9]{0,5}|0)\.[0-9]{2}$/);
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
