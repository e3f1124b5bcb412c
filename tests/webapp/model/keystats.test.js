// Per-key figures: a run's keys and tenths, their rows and the reading back,
// the "typed X for Y" pairs, and the recent select run by Debian's
// `sqlcipher` shell over stored rows against the sums worked out here.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const {shell, lineRow, tempFile} = require('./sqlcipher.js');
const seeded = require('./seeded.js');
const Drill = require('../../../webapp/js/model/drill.js');
const Keystats = require('../../../webapp/js/model/keystats.js');

const KEYSTATS = "CREATE TABLE keystats(id INTEGER PRIMARY KEY AUTOINCREMENT, record_id INTEGER NOT NULL, keyname TEXT NOT NULL, count INTEGER DEFAULT 0, errnum INTEGER DEFAULT 0, extra INTEGER DEFAULT 0, timed INTEGER DEFAULT 0, totalms INTEGER DEFAULT 0, typed TEXT DEFAULT '')";

function typedRun(rows, keys, steps) {
  const state = Drill.start({rows});
  let now = 1000;
  keys.forEach((k, i) => { now += steps[i] || 0; Drill.press(state, k, now); });
  return state;
}

test('a run with a wrong, an extra and a skipped key, key by key', () => {
  // 4 5 6 Enter; 7 8 9 typed as 7 7 8 9 (an extra 7); 1.5 typed 1 5 (the point skipped) and 3 for 2 in 2.2.
  const keys = ['4', '5', '6', 'Enter', '7', '7', '8', '9', 'Enter', '1', '5', 'Enter', '3', '.', '2', 'Enter', '+'];
  const steps = [0, 300, 400, 500, 600, 100, 300, 300, 400, 700, 300, 400, 500, 300, 300, 400, 200];
  const state = typedRun(['456', '789', '1.5', '2.2'], keys.slice(0, 16), steps);
  assert.ok(state.done);
  const stats = Keystats.ofRun(state);
  const by = {};
  stats.keys.forEach((k) => { by[k.key] = [k.count, k.errnum, k.extra, k.timed, k.totalms, k.typed]; });
  assert.deepStrictEqual(by, {
    '7': [1, 0, 1, 1, 100, ''],   // the first 7 is the extra one (its time not counted)
    '8': [1, 0, 0, 1, 300, ''],
    '9': [1, 0, 0, 1, 300, ''],
    '4': [1, 0, 0, 0, 0, ''],     // the run's first keystroke has no time
    '5': [2, 0, 0, 2, 600, ''],
    '6': [1, 0, 0, 1, 400, ''],
    '1': [1, 0, 0, 1, 700, ''],
    '2': [2, 1, 0, 2, 800, '3'],
    'Enter': [4, 0, 0, 4, 1700, ''],
    '.': [2, 1, 0, 1, 300, ''],
  });
  assert.deepStrictEqual(Keystats.pairs(stats), [{typed: '3', wanted: '2', n: 1}]);
  const f = Drill.figures(state, state.end);
  assert.strictEqual(f.errors, 3);
  assert.strictEqual(stats.parts.length, 10);
  assert.strictEqual(stats.parts.reduce((a, p) => a + p.errnum, 0), 3);
  assert.strictEqual(stats.parts.reduce((a, p) => a + p.count, 0), 12);  // characters typed into the rows
  assert.strictEqual(stats.parts.reduce((a, p) => a + p.totalms, 0), state.end - state.start);

  // The rows stored and read back are the same figures.
  const rows = Keystats.rows(42, stats);
  assert.ok(rows.every((r) => r.record_id === 42));
  assert.deepStrictEqual(rows.slice(-10).map((r) => r.keyname), ['#1', '#2', '#3', '#4', '#5', '#6', '#7', '#8', '#9', '#10']);
  const back = Keystats.read(rows.map((r) => Object.assign({}, r, {count: String(r.count)})).reverse());
  assert.deepStrictEqual(back, stats);
  assert.deepStrictEqual(Keystats.read([]), {keys: [], parts: [], rows: {count: 0, errnum: 0}});
  assert.deepStrictEqual(stats.rows, {count: 4, errnum: 3});
});

// Net keystrokes: the keystrokes counted (gross less each erased key and
// its Backspace) less one per error, wrong, extra or skipped; per hour of
// the run's milliseconds.
test('KPH and the two accuracies of a run, from its stored rows', async (t) => {
  const CASES = [
    {name: 'a wrong key and a correction: 10 keystrokes in 9 s, 8 counted, 1 error',
     rows: ['123', '456'], keys: '1 2 9 Backspace 3 Enter 4 4 6 Enter', steps: Array(10).fill(1000),
     want: {gross: 10, net: 7, errors: 1, ms: 9000, grossKph: 4000, netKph: 2800, keyRate: 70, entryRate: 50}},
    {name: 'a point skipped costs as a wrong key: 733 for 7.33',
     rows: ['7.33'], keys: '7 3 3 Enter', steps: [0, 1000, 1000, 1000],
     want: {gross: 4, net: 3, errors: 1, ms: 3000, grossKph: 4800, netKph: 3600, keyRate: 75, entryRate: 0}},
    {name: 'an extra key is counted and taken off again',
     rows: ['12'], keys: '1 1 2 Enter', steps: [0, 1000, 1000, 1000],
     want: {gross: 4, net: 3, errors: 1, ms: 3000, grossKph: 4800, netKph: 3600, keyRate: 75, entryRate: 0}},
    {name: 'a row left almost empty: net never below nought',
     rows: ['123456', '1'], keys: '1 Enter 1 Enter', steps: [0, 1000, 1000, 1000],
     want: {gross: 4, net: 0, errors: 5, ms: 3000, grossKph: 4800, netKph: 0, keyRate: 0, entryRate: 50}},
    {name: 'the milliseconds, not the whole seconds stored: 5.3 s',
     rows: ['12345'], keys: '1 2 3 4 5 Enter', steps: [0, 1000, 1000, 1000, 1000, 1300],
     want: {gross: 6, net: 6, errors: 0, ms: 5300, grossKph: 4075, netKph: 4075, keyRate: 100, entryRate: 100}},
  ];
  for (const c of CASES) {
    await t.test(c.name, () => {
      const state = typedRun(c.rows, c.keys.split(' '), c.steps);
      assert.ok(state.done);
      const record = Drill.record(state, {category: 1, typedesc: 'x'});
      const stats = Keystats.read(Keystats.rows(1, Keystats.ofRun(state)));
      assert.deepStrictEqual(Keystats.summary(record, stats), c.want);
    });
  }
  await t.test('a run of an older edition, without key rows: its stored whole seconds', () => {
    assert.deepStrictEqual(Keystats.summary({totalsec: 60, bknum: 0}, {keys: [], parts: [], rows: {count: 0, errnum: 0}}),
                           {gross: 0, net: 0, errors: 0, ms: 60000, grossKph: 0, netKph: 0, keyRate: 0, entryRate: 0});
  });
});

// Consistency: 100 less the coefficient of variation of the tenths' speeds.
test('how steady a run was, from its tenths', async (t) => {
  const tenths = (counts, ms = 1000) => ({parts: counts.map((count) => ({count, errnum: 0, totalms: ms}))});
  const CASES = [
    {name: 'an even run', stats: tenths([3, 3, 3, 3, 3, 3, 3, 3, 3, 3]), want: {cv: 0, value: 100}},
    // Speeds 120 and 360 a minute: mean 240, deviation 120, 50 %.
    {name: 'slow and fast tenths in turn', stats: tenths([2, 6, 2, 6, 2, 6, 2, 6, 2, 6]), want: {cv: 50, value: 50}},
    // One tenth at 1200 a minute, nine at 0: deviation three times the mean.
    {name: 'all in one burst: never below nought', stats: tenths([20, 0, 0, 0, 0, 0, 0, 0, 0, 0]), want: {cv: 300, value: 0}},
    {name: 'too few characters to tell', stats: tenths([1, 2, 1, 2, 1, 2, 1, 2, 1, 2]), want: null},
    {name: 'a run of an older edition, without tenths', stats: {parts: []}, want: null},
  ];
  for (const c of CASES) {
    await t.test(c.name, () => assert.deepStrictEqual(Keystats.consistency(c.stats), c.want));
  }
});

test('keys pressed where no key wanted them are extra keys of their own', () => {
  const state = Drill.start({rows: ['1', '2']});
  ['1', '+', 'Enter', 'Enter', '2', 'Enter'].forEach((k, i) => Drill.press(state, k, 100 * i));
  const stats = Keystats.ofRun(state);
  const plus = stats.keys.find((k) => k.key === '+');
  assert.deepStrictEqual([plus.count, plus.extra], [0, 1]);
  const enter = stats.keys.find((k) => k.key === 'Enter');
  assert.deepStrictEqual([enter.count, enter.extra], [2, 1]);
});

test('Num Lock is no keystroke: no extra key, and the next key keeps its time', () => {
  const state = Drill.start({rows: ['12']});
  [['1', 0], ['NumLock', 290], ['2', 300], ['Enter', 600]].forEach(([k, at]) => Drill.press(state, k, at));
  const stats = Keystats.ofRun(state);
  assert.strictEqual(stats.keys.find((k) => k.key === 'NumLock'), undefined);
  const two = stats.keys.find((k) => k.key === '2');
  assert.deepStrictEqual([two.count, two.extra, two.timed, two.totalms], [1, 0, 1, 300]);
});


// Runs deleted since leave no trace in the figures, even where their key
// rows are still there (an older edition deleted them in a later call).
test('the recent select over the last runs the history holds, weighted by how recent', (t) => {
  const db = tempFile(t, 'vorlix-keystats-', 'keys.db');
  const rand = seeded(5);
  const rows = [];
  // 60 runs, ids with gaps (runs deleted, runs of an older edition); one
  // in four, the newest among them, deleted from records alone.
  const held = [];
  for (let run = 0, id = 3; run < 60; run++, id += 1 + Math.floor(rand() * 3)) {
    if (run === 59 || rand() >= 0.25) held.push(id);
    Keystats.KEY_NAMES.forEach((key) => {
      if (rand() < 0.3) return;
      const count = Math.floor(rand() * 30);
      rows.push({record_id: id, keyname: key, count, errnum: Math.floor(rand() * (count + 1) / 3),
                 timed: count, totalms: count * (150 + Math.floor(rand() * 500))});
    });
    rows.push({record_id: id, keyname: '#1', count: 99, errnum: 9, timed: 0, totalms: 5000});
  }
  const deleted = rows.map((r) => r.record_id).filter((id, i, all) => all.indexOf(id) === i && held.indexOf(id) < 0);
  assert.ok(deleted.length > 5);
  shell(db, `${KEYSTATS};\nCREATE TABLE records(id INTEGER PRIMARY KEY);\nBEGIN;\n` +
        held.map((id) => `INSERT INTO records(id) VALUES (${id});`).join('\n') + '\n' + rows.map((r) => `INSERT INTO keystats(record_id,keyname,count,errnum,timed,` +
        `totalms) VALUES (${r.record_id},'${r.keyname}',${r.count},${r.errnum},${r.timed},${r.totalms});`).join('\n') +
        '\nCOMMIT;\n');

  const w = Keystats.windowSelect();
  const ids = shell(db, `SELECT ${w.columns} FROM ${w.table} WHERE ${w.where} ORDER BY ${w.order};`).trim().split('\n').map(Number);
  const all = [...new Set(rows.map((r) => r.record_id))].filter((id) => held.includes(id)).sort((a, b) => b - a);
  assert.deepStrictEqual(ids, all.slice(0, Keystats.RECENT_RUNS));
  const q = Keystats.recentSelect(ids);
  const got = Keystats.readRecent(lineRow(shell(db, `.mode line\nSELECT ${q.columns} FROM ${q.table} WHERE ${q.where};`)));
  const lo = Math.min(...ids);
  Keystats.KEY_NAMES.forEach((key) => {
    const sum = {count: 0, errnum: 0, timed: 0, totalms: 0};
    const counted = rows.filter((r) => r.keyname === key && r.record_id >= lo && held.includes(r.record_id));
    counted.forEach((r) => {
      const weight = r.record_id - lo + Keystats.RECENT_RUNS + 1;
      Object.keys(sum).forEach((c) => { sum[c] += weight * r[c]; });
    });
    assert.deepStrictEqual([got[key].count, got[key].errnum, got[key].timed, got[key].totalms],
                           [sum.count, sum.errnum, sum.timed, sum.totalms], key);
    assert.strictEqual(got[key].wanted, counted.reduce((a, r) => a + r.count, 0));
  });
  assert.ok(!/[^A-Za-z0-9_ ,.()*+/'=<>#-]/.test(q.columns + q.where), 'only constants and numbers');
});

// Each key's learning curve over the last weeks: the two selects run by the
// shell over runs of ten weeks (ids growing with their time, one week left
// without runs), against the sums worked out here by each run's date.
test('each key\'s speed and error share week by week', (t) => {
  const Progress = require('../../../webapp/js/model/progress.js');
  const RECORDS = "CREATE TABLE records(id INTEGER PRIMARY KEY AUTOINCREMENT, date_time DATETIME, category INTEGER)";
  const db = tempFile(t, 'vorlix-curves-', 'curves.db');
  const today = new Date(2026, 2, 10);  // the weeks cross the end of February
  const two = (n) => String(n).padStart(2, '0');
  const dayOf = (d) => `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}`;
  const rand = seeded(18);
  const runs = [], keyRows = [];
  for (let back = 70; back >= 0; back--) {
    if (back >= 14 && back < 21) continue;  // a week away
    const d = new Date(today.getFullYear(), today.getMonth(), today.getDate() - back);
    for (let n = Math.floor(rand() * 3); n > 0; n--) {
      const id = runs.length + 1;
      runs.push({id, day: dayOf(d), at: `${dayOf(d)} ${two(8 + n)}:00:00`});
      Keystats.CURVE_KEYS.concat(['+', '#1', 'rows']).forEach((key) => {
        if (rand() < 0.2) return;
        const count = Math.floor(rand() * 20);
        keyRows.push({record_id: id, keyname: key, count, errnum: Math.floor(rand() * (count + 1) / 4), timed: count,
                      totalms: count * (200 + Math.floor(rand() * 400))});
      });
    }
  }
  shell(db, `${RECORDS};\n${KEYSTATS};\nBEGIN;\n` +
        runs.map((r) => `INSERT INTO records(id,date_time,category) VALUES (${r.id},'${r.at}',1);`).join('\n') + '\n' +
        keyRows.map((r) => `INSERT INTO keystats(record_id,keyname,count,errnum,timed,totalms) VALUES ` +
                           `(${r.record_id},'${r.keyname}',${r.count},${r.errnum},${r.timed},${r.totalms});`).join('\n') +
        '\nCOMMIT;\n');
  const store = {one: (q) => lineRow(shell(db, `.mode line\nSELECT ${q.columns} FROM ${q.table} WHERE ${q.where};`))};

  const got = Keystats.curves(store, today);
  const starts = Progress.lastWeeks(today, Keystats.WEEKS);
  assert.deepStrictEqual(got.starts, starts);
  assert.strictEqual(starts[Keystats.WEEKS - 1], '2026-03-04', 'the last span ends today');
  assert.strictEqual(starts[0], '2026-01-14');
  const weekOf = (day) => { let w = -1; starts.forEach((s, i) => { if (day >= s) w = i; }); return w; };
  const byId = new Map(runs.map((r) => [r.id, r]));
  Keystats.CURVE_KEYS.forEach((key, k) => {
    assert.strictEqual(got.keys[k].key, key);
    for (let w = 0; w < Keystats.WEEKS; w++) {
      const sum = {count: 0, errnum: 0, timed: 0, totalms: 0};
      keyRows.filter((r) => r.keyname === key && weekOf(byId.get(r.record_id).day) === w)
             .forEach((r) => Object.keys(sum).forEach((c) => { sum[c] += r[c]; }));
      const point = got.keys[k].weeks[w];
      assert.deepStrictEqual([point.count, point.errnum, point.timed, point.totalms],
                             [sum.count, sum.errnum, sum.timed, sum.totalms], `${key} week ${w}`);
      assert.strictEqual(point.rate, sum.count ? sum.errnum / sum.count : null);
    }
  });
  assert.ok(got.keys.every((k) => k.weeks[5].count === 0), 'the week away (14 to 20 days back) is empty');
  const q = Keystats.curvesSelect(Keystats.CURVE_KEYS.map(() => null).slice(0, 3));
  assert.strictEqual(q.where, '0', 'no run in the weeks: nothing summed');
  assert.deepStrictEqual(Keystats.curves({one: () => ({})}, today).keys[0].weeks[0],
                         {count: 0, errnum: 0, timed: 0, totalms: 0, rate: null, speed: null});
});
