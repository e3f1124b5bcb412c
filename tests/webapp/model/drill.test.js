// The drill model's rules as a table: keys in, the figures and the stored
// row out.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const Drill = require('../../../webapp/js/model/drill.js');

const NAMES = {BS: 'Backspace', EN: 'Enter'};

// Presses `keys` (blank-separated; BS and EN for Backspace and Enter) one
// `step` ms apart, the first at `at` ms after the run was made.
function run(c) {
  const state = Drill.start({rows: c.rows, more: c.more, seconds: c.seconds});
  let now = c.at || 0;
  const results = [];
  c.keys.split(' ').forEach((k, i) => {
    if (i > 0) now += c.step;
    results.push(Drill.press(state, NAMES[k] || k, now));
  });
  if (c.tickAt !== undefined) Drill.tick(state, c.tickAt);
  return {state, results, now};
}

const CASES = [
  {name: 'a wrong key put right with Backspace is no error in the score, only in bknum',
   rows: ['1230', '45'], keys: '1 2 9 BS 3 0 EN 4 5 EN', step: 1000,
   want: {total: 6, err: 0, bk: 1, errstr: '', totalsec: 9, speed: 40, rate: 100, score: 40}},
  {name: 'Enter on a short row counts what was left out as errors, not as speed',
   rows: ['12345', '67'], keys: '1 2 EN 6 7 EN', step: 1000,
   want: {total: 7, err: 3, bk: 0, errstr: '345', totalsec: 5, speed: 48, rate: 57.14, score: 27.43}},
  {name: 'Backspace at the start of a row does nothing and starts no clock',
   rows: ['12', '3'], keys: 'BS 1 2 EN BS 3 EN', step: 1000,
   want: {total: 3, err: 0, bk: 0, errstr: '', totalsec: 5, speed: 36, rate: 100, score: 36}},
  {name: 'a decimal point typed right in a voucher amount',
   rows: ['12.50'], keys: '1 2 . 5 0 EN', step: 1000,
   want: {total: 5, err: 0, bk: 0, errstr: '', totalsec: 5, speed: 60, rate: 100, score: 60}},
  {name: 'a point and a digit swapped: two mistyped keys, both in errstr',
   rows: ['12.50'], keys: '1 2 5 . 0 EN', step: 1000,
   want: {total: 5, err: 2, bk: 0, errstr: '.5', totalsec: 5, speed: 60, rate: 60, score: 36}},
  {name: 'the point left out of an amount is one error, the digits after it right',
   rows: ['67.74'], keys: '6 7 7 4 EN', step: 1000,
   want: {total: 5, err: 1, bk: 0, errstr: '.', totalsec: 4, speed: 60, rate: 80, score: 48}},
  {name: 'one extra digit at the start of a row is one error, not a cascade',
   rows: ['1234'], keys: '9 1 2 3 4 EN', step: 1000,
   want: {total: 5, err: 1, bk: 0, errstr: '', totalsec: 5, speed: 60, rate: 80, score: 48}},
  {name: 'two digits swapped are two errors',
   rows: ['12345'], keys: '1 2 4 3 5 EN', step: 1000,
   want: {total: 5, err: 2, bk: 0, errstr: '34', totalsec: 5, speed: 60, rate: 60, score: 36}},
  {name: 'an exact row: 2.5 s stored as 3 whole seconds, the speed from the 2.5 s',
   rows: ['12345'], keys: '1 2 3 4 5 EN', step: 500,
   want: {total: 5, err: 0, bk: 0, errstr: '', totalsec: 3, speed: 120, rate: 100, score: 120}},
  {name: 'a 5.3 s run is no 5 s run: its speed from the milliseconds',
   rows: ['123', '456'], keys: '1 2 3 EN 4 5 6 EN', step: 757.142857,
   want: {total: 6, err: 0, bk: 0, errstr: '', totalsec: 5, speed: 67.9, rate: 100, score: 67.92}},
  {name: 'everything left out of an amount but its first digit',
   rows: ['3.05'], keys: '3 EN', step: 1000,
   want: {total: 4, err: 3, bk: 0, errstr: '.05', totalsec: 1, speed: 60, rate: 25, score: 15}},
  {name: 'Enter on an empty row does nothing',
   rows: ['1', '2'], keys: '1 EN EN 2 EN', step: 1000,
   want: {total: 2, err: 0, bk: 0, errstr: '', totalsec: 4, speed: 30, rate: 100, score: 30}},
  {name: 'keys past the end of a row are taken and count as extra keys',
   rows: ['12'], keys: '1 2 3 EN', step: 1000,
   want: {total: 3, err: 1, bk: 0, errstr: '', totalsec: 3, speed: 60, rate: 66.67, score: 40}},
  {name: 'the clock starts at the first key, not when the run was shown',
   rows: ['1'], keys: '1 EN', step: 2000, at: 60000,
   want: {total: 1, err: 0, bk: 0, errstr: '', totalsec: 2, speed: 30, rate: 100, score: 30}},
  {name: 'keys that are neither digits, point, Backspace nor Enter are ignored',
   rows: ['1'], keys: 'a + - * 1 EN', step: 1000,
   want: {total: 1, err: 0, bk: 0, errstr: '', totalsec: 1, speed: 60, rate: 100, score: 60}},
  {name: 'a run typed in no time: at least a second, no speed',
   rows: ['1'], keys: '1 EN', step: 0,
   want: {total: 1, err: 0, bk: 0, errstr: '', totalsec: 1, speed: 0, rate: 100, score: 0}},
  {name: 'every key wrong',
   rows: ['12'], keys: '3 4 EN', step: 1500,
   want: {total: 2, err: 2, bk: 0, errstr: '12', totalsec: 3, speed: 40, rate: 0, score: 0}},
  {name: 'a timed run ends at its length after the first key; the row in hand is not an error',
   rows: ['12'], more: () => '34', seconds: 10, keys: '1 2 EN 3', step: 1000, tickAt: 10000,
   want: {total: 3, err: 0, bk: 0, errstr: '', totalsec: 10, speed: 18, rate: 100, score: 18}},
  {name: 'a timed run\'s row in hand is scored as far as it goes',
   rows: ['12'], more: () => '345', seconds: 10, keys: '1 2 EN 4 5', step: 1000, tickAt: 10000,
   want: {total: 5, err: 1, bk: 0, errstr: '3', totalsec: 10, speed: 24, rate: 80, score: 19.2}},
  {name: 'a timed run goes on past its rows with new ones',
   rows: ['1'], more: () => '2', seconds: 60, keys: '1 EN 2 EN 3 EN', step: 1000, tickAt: 60000,
   want: {total: 3, err: 1, bk: 0, errstr: '2', totalsec: 60, speed: 3, rate: 66.67, score: 2}},
];

test('key sequences give their figures and row', async (t) => {
  for (const c of CASES) {
    await t.test(c.name, () => {
      const {state} = run(c);
      assert.ok(state.done, 'the run is over');
      const row = Drill.record(state, {category: 7, typedesc: 'x', piaonum: 2});
      const got = {total: row.totalnum, err: row.errnum, bk: row.bknum, errstr: row.errstr,
                   totalsec: row.totalsec, speed: row.speed, rate: row.rate, score: row.score};
      assert.deepStrictEqual(got, c.want);
      assert.strictEqual(row.category, 7);
      assert.strictEqual(row.typedesc, 'x');
      assert.strictEqual(row.piaonum, 2);
    });
  }
});

test('a run going on shows the speed of the moment, a finished one of its milliseconds', () => {
  const {state} = run({rows: ['12345'], keys: '1 2 3 4 5', step: 500});
  assert.strictEqual(Drill.figures(state, 2000).speed, 150);   // 5 characters in 2 s
  Drill.press(state, 'Enter', 2500);
  const f = Drill.figures(state, 9999);
  assert.deepStrictEqual([f.speed, f.totalsec], [120, 3]);       // 2.5 s, shown and stored as 3
});

test('a run not finished stays open and keeps its clock', () => {
  const {state} = run({rows: ['12', '3'], keys: '1 2 EN', step: 1000, at: 500});
  assert.strictEqual(state.done, false);
  assert.strictEqual(Drill.nextKey(state), '3');
  assert.strictEqual(Drill.seconds(state, 4500), 4);
  Drill.press(state, '3', 5000);
  assert.strictEqual(Drill.nextKey(state), 'Enter');
});

test('what each key did', () => {
  const {results} = run({rows: ['12'], keys: '1 3 BS BS BS 1 2 EN', step: 10});
  assert.deepStrictEqual(results, [
    {type: 'key', key: '1', ok: true, mark: 'ok'}, {type: 'key', key: '3', ok: false, mark: 'sub'}, {type: 'back'},
    {type: 'back'}, null, {type: 'key', key: '1', ok: true, mark: 'ok'}, {type: 'key', key: '2', ok: true, mark: 'ok'},
    {type: 'enter', done: true}]);
});

// A key's mark is the one it got when typed; later keys may make the row
// read otherwise (the scoring at Enter), never recolour a key typed.
test('typed keys keep the mark they were typed with', async (t) => {
  const CASES = [
    {name: 'a key left out: the next key first reads wrong and stays so', rows: ['1234'], keys: '1 3 4',
     marks: ['ok', 'sub', 'ok'], errors: 1},
    {name: 'the point left out of 7.33', rows: ['7.33'], keys: '7 3 3', marks: ['ok', 'sub', 'ok'], errors: 1},
    {name: 'a doubled key reads wrong when typed, as an extra one at Enter', rows: ['12'], keys: '1 1 2', marks: ['ok', 'sub', 'ok'], errors: 1},
    {name: 'past the row\'s end', rows: ['12'], keys: '1 2 3', marks: ['ok', 'ok', 'ins'], errors: 1},
    {name: 'past the end of a row gone wrong: extra all the same', rows: ['45'], keys: '4 4 4', marks: ['ok', 'sub', 'ins'],
     errors: 2},
    {name: 'a mark taken back with Backspace goes with its key', rows: ['12'], keys: '1 9 BS 2', marks: ['ok', 'ok'], errors: 0},
  ];
  for (const c of CASES) {
    await t.test(c.name, () => {
      const state = Drill.start({rows: c.rows});
      const seen = [];
      c.keys.split(' ').forEach((k, i) => {
        Drill.press(state, NAMES[k] || k, 100 * i);
        const marks = state.marks[0].slice();
        // Every mark already there is the one it was given.
        marks.slice(0, -1).forEach((m, j) => assert.strictEqual(m, seen[j], `key ${j} after ${k}`));
        seen.length = 0; seen.push(...marks);
      });
      assert.deepStrictEqual(state.marks[0], c.marks);
      Drill.press(state, 'Enter', 10000);
      assert.deepStrictEqual(state.entered[0].marks, c.marks, 'the entered row keeps them');
      assert.strictEqual(state.entered[0].align.errors, c.errors, 'scored by the alignment at Enter');
    });
  }
});

test('a timed run refuses keys once its time is up, even before a tick', () => {
  const state = Drill.start({rows: ['123'], more: () => '4', seconds: 5});
  assert.ok(Drill.press(state, '1', 1000));
  assert.strictEqual(Drill.tick(state, 5999), false);
  assert.strictEqual(Drill.remaining(state, 3000), 3);
  assert.strictEqual(Drill.press(state, '2', 6000), null);
  assert.ok(state.done && state.byTime);
  assert.strictEqual(Drill.figures(state, 99999).totalsec, 5);
  assert.strictEqual(Drill.nextKey(state), null);
});

test('a timed run with no key pressed never starts', () => {
  const state = Drill.start({rows: ['1'], seconds: 60});
  assert.strictEqual(Drill.tick(state, 1e9), false);
  assert.strictEqual(Drill.remaining(state, 1e9), 60);
});

test('the minimal alignment of a row, step by step', async (t) => {
  const Align = require('../../../webapp/js/model/align.js');
  const ops = (want, typed, open) => Align.align(want, typed, open).steps.map((x) => x.op).join(' ');
  const cases = [
    ['exact', '1234', '1234', false, 0, 'ok ok ok ok'],
    ['an empty row costs its length', '1234', '', false, 4, 'del del del del'],
    ['nothing wanted, something typed', '', '12', false, 2, 'ins ins'],
    ['the point skipped', '67.74', '6774', false, 1, 'ok ok del ok ok'],
    ['an extra key first', '1234', '91234', false, 1, 'ins ok ok ok ok'],
    ['a swap reads as two wrong keys', '12345', '12435', false, 2, 'ok ok sub sub ok'],
    ['a doubled key', '1234', '12234', false, 1, 'ok ins ok ok ok'],
    ['open: the rest not reached is no error', '123456', '124', true, 1, 'ok ok sub'],
    ['open: a key left out before the end', '123456', '1345', true, 1, 'ok del ok ok ok'],
    ['open: one extra key', '123456', '1123', true, 1, 'ins ok ok ok'],
  ];
  for (const [name, want, typed, open, errors, steps] of cases) {
    await t.test(name, () => {
      assert.strictEqual(Align.align(want, typed, open).errors, errors);
      assert.strictEqual(ops(want, typed, open), steps);
    });
  }
});

test('every keystroke kept: the key, the key wanted then, the time since the one before', () => {
  const {state} = run({rows: ['123', '456'], keys: '1 2 9 BS 3 EN 4 4 6 EN', step: 1000});
  assert.strictEqual(state.log.length, 10);
  assert.deepStrictEqual(state.log.slice(0, 6).map((l) => [l.key, l.want, l.ms]),
                         [['1', '1', null], ['2', '2', 1000], ['9', '3', 1000], ['Backspace', 'Enter', 1000],
                          ['3', '3', 1000], ['Enter', 'Enter', 1000]]);
  assert.strictEqual(Drill.figures(state, state.end).errors, 1);
});

// A question over the run (leave it?) answered "no" after `ms`: the run
// goes on as if it had not been asked.
test('a pause taken out of the clock leaves the run as it was', async (t) => {
  const PAUSES = [
    {name: 'a drill: its time and speed, the next key\'s interval', seconds: 0, rows: ['1234'],
     before: '1 2', after: '3 4 EN', pauseAt: 1000, ms: 30000},
    {name: 'a timed run: it ends as late as the pause was long', seconds: 5, rows: ['12345678'],
     before: '1 2', after: '3 4', pauseAt: 1000, ms: 30000},
  ];
  for (const c of PAUSES) {
    await t.test(c.name, () => {
      // The same keys, 500 ms apart, with and without the pause between.
      const more = c.seconds ? () => '9' : undefined;
      const plain = Drill.start({rows: c.rows, seconds: c.seconds, more});
      const paused = Drill.start({rows: c.rows, seconds: c.seconds, more});
      let now = 0;
      for (const k of c.before.split(' ')) { Drill.press(plain, k, now); Drill.press(paused, k, now); now += 500; }
      assert.strictEqual(Drill.started(paused), true);
      Drill.pause(paused, c.ms);
      assert.strictEqual(Drill.tick(paused, c.seconds * 1000 + c.ms - 1), false, 'not ended by the pause');
      for (const k of c.after.split(' ')) {
        Drill.press(plain, NAMES[k] || k, now);
        Drill.press(paused, NAMES[k] || k, now + c.ms);
        now += 500;
      }
      assert.deepStrictEqual(paused.log.map((l) => [l.ms, l.t]), plain.log.map((l) => [l.ms, l.t]));
      assert.deepStrictEqual(Drill.figures(paused, now + c.ms), Drill.figures(plain, now));
      if (c.seconds) {
        assert.strictEqual(Drill.tick(plain, c.seconds * 1000), true);
        assert.strictEqual(Drill.tick(paused, c.seconds * 1000 + c.ms - 1), false);
        assert.strictEqual(Drill.tick(paused, c.seconds * 1000 + c.ms), true);
        assert.deepStrictEqual(Drill.record(paused, {}), Drill.record(plain, {}));
      } else {
        assert.ok(plain.done && paused.done);
        assert.deepStrictEqual(Drill.record(paused, {}), Drill.record(plain, {}));
      }
    });
  }
  await t.test('before the first key and after the end there is nothing to pause or lose', () => {
    const s = Drill.start({rows: ['1']});
    assert.strictEqual(Drill.started(s), false);
    Drill.pause(s, 1000);
    assert.strictEqual(s.start, null);
    Drill.press(s, '1', 10); Drill.press(s, 'Enter', 20);
    assert.strictEqual(Drill.started(s), false);
    const end = s.end;
    Drill.pause(s, 1000);
    assert.strictEqual(s.end - s.start, end - 10);
  });
});
