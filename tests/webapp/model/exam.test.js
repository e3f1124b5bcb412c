// The timed test as an exam: rows ahead however far it goes, the content
// kinds, and the levels by net KPH.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const seeded = require('./seeded.js');
const Exam = require('../../../webapp/js/model/exam.js');
const Rows = require('../../../webapp/js/model/rows.js');
const Drill = require('../../../webapp/js/model/drill.js');

test('rows ahead of the current one, at every row of a timed test', async (t) => {
  const rand = seeded(3);
  const make = () => Exam.row('digits', 12, rand, Rows);
  const state = Drill.start({rows: Exam.topUp([], 0, make), more: make, seconds: 60});
  let now = 0;
  for (let r = 0; r < 20; r++) {
    const row = state.rows[state.row];
    for (const k of row) Drill.press(state, k, now += 100);
    Drill.press(state, 'Enter', now += 100);
    Exam.topUp(state.rows, state.row, make);
    const v = Exam.visible(state.row, state.rows.length, 8);
    await t.test(`row ${state.row + 1}`, () => {
      assert.strictEqual(state.row, r + 1);
      assert.ok(v.first <= state.row && state.row <= v.last, 'the current row is on the card');
      assert.ok(v.last - state.row >= Exam.AHEAD, `${v.last - state.row} rows ahead`);
      assert.ok(v.last - v.first + 1 <= 8);
    });
  }
  await t.test('at row 12 the card holds two typed rows, the current one and five ahead', () => {
    assert.deepStrictEqual(Exam.visible(11, 17, 8), {first: 9, last: 16});
  });
});

test('what the card shows', () => {
  const CASES = [
    {current: 0, count: 6, shown: 8, want: {first: 0, last: 5}},
    {current: 1, count: 7, shown: 8, want: {first: 0, last: 6}},
    {current: 11, count: 17, shown: 8, want: {first: 9, last: 16}},
    // A short card gives up the typed rows first.
    {current: 11, count: 17, shown: 6, want: {first: 11, last: 16}},
    {current: 11, count: 17, shown: 7, want: {first: 10, last: 16}},
  ];
  for (const c of CASES) assert.deepStrictEqual(Exam.visible(c.current, c.count, c.shown), c.want, JSON.stringify(c));
});

test('content kinds', () => {
  const rand = seeded(11);
  const seen = {digits: 0, amounts: 0};
  for (let i = 0; i < 400; i++) {
    assert.match(Exam.row('digits', 7, rand, Rows), /^[0-9]{7}$/);
    assert.match(Exam.row('amounts', 7, rand, Rows), /^[1-9][0-9]{0,5}\.[0-9]{2}$/);
    seen[/\./.test(Exam.row('mixed', 7, rand, Rows)) ? 'amounts' : 'digits']++;
  }
  assert.ok(seen.digits > 150 && seen.amounts > 150, JSON.stringify(seen));
  assert.deepStrictEqual(Exam.MINUTES, [1, 3, 5, 10]);
});

test('levels by net KPH and the distance to the next and to the target', () => {
  const CASES = [
    [0, 'starter', 'basic', 5000],
    [4999.5, 'starter', 'basic', 1],
    [5000, 'basic', 'pass', 3000],
    [7999, 'basic', 'pass', 1],
    [8000, 'pass', 'skilled', 2000],
    [11999, 'skilled', 'expert', 1],
    [12000, 'expert', null, 0],
    [30000, 'expert', null, 0],
  ];
  for (const [kph, key, next, toNext] of CASES) {
    const l = Exam.level(kph);
    assert.deepStrictEqual([l.key, l.next, l.toNext], [key, next, toNext], String(kph));
  }
  assert.strictEqual(Exam.toTarget(7000, 'pass'), 1000);
  assert.strictEqual(Exam.toTarget(9000, 'pass'), 0);
  assert.strictEqual(Exam.toTarget(9000, 'expert'), 3000);
  assert.strictEqual(Exam.toTarget(9000, 'unknown'), 0);
});

test('after an end by time the result takes no key for a moment', () => {
  for (const [endedAt, now, open] of [[null, 0, true], [1000, 1000, false], [1000, 1000 + Exam.GUARD_MS - 1, false],
                                      [1000, 1000 + Exam.GUARD_MS, true], [1000, 99999, true]]) {
    assert.strictEqual(Exam.keysOpen(endedAt, now), open, `${endedAt} ${now}`);
  }
  assert.ok(Exam.GUARD_MS >= 1000 && Exam.GUARD_MS <= 2000, 'about a second and a half');
});

test('the level line as a timed test\'s summary writes it', () => {
  const Texts = require('../../../webapp/js/model/texts.js');
  Texts.define('en', require('../../../webapp/js/texts/en.js'));
  Texts.use('en');
  const CASES = [
    [0, 'pass', 'Level: starter (0 net KPH), 5000 KPH short of "basic", 8000 KPH short of the target "pass".'],
    [7999.5, 'pass', 'Level: basic (7999.5 net KPH), 1 KPH short of "pass", 1 KPH short of the target "pass".'],
    [8000, 'pass', 'Level: pass (8000 net KPH), 2000 KPH short of "skilled", the target "pass" reached.'],
    [9000, 'basic', 'Level: pass (9000 net KPH), 1000 KPH short of "skilled", the target "basic" reached.'],
    // The top level has no next one.
    [15000, 'expert', 'Level: expert (15000 net KPH), the target "expert" reached.'],
  ];
  for (const [kph, target, want] of CASES) assert.strictEqual(Exam.levelText(kph, {targetLevel: target}), want, `${kph} ${target}`);
});
