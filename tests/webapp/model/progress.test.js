// Progress over days and personal bests: the selects run by Debian's
// `sqlcipher` shell on a table of a few thousand runs, against the same
// figures worked out here from the rows.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const seeded = require('./seeded.js');
const fs = require('node:fs');
const path = require('node:path');
const {shell, lineRow, tempFile} = require('./sqlcipher.js');
const Progress = require('../../../webapp/js/model/progress.js');
const Kinds = require('../../../webapp/js/model/kinds.js');

const RECORDS = "CREATE TABLE records(id INTEGER PRIMARY KEY AUTOINCREMENT, date_time DATETIME DEFAULT (datetime(CURRENT_TIMESTAMP,'localtime')), category INTERGER, totalsec INTERGER, speed REAL, rate REAL, score REAL, totalnum INTERGER, errnum INTERGER, bknum INTERGER, errstr TEXT, typedesc TEXT, piaonum INTERGER DEFAULT 0)";

function two(n) { return String(n).padStart(2, '0'); }

// `count` runs spread over the 45 days up to `today`, some days left empty,
// of every kind, old categories included.
function makeRuns(count, today) {
  const rand = seeded(7);
  const runs = [];
  for (let i = 0; i < count; i++) {
    let back = Math.floor(rand() * 45);
    if (back % 7 === 3) back++;  // every seventh day without runs
    const d = new Date(today.getFullYear(), today.getMonth(), today.getDate() - back);
    const at = `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())} ` +
               `${two(Math.floor(rand() * 24))}:${two(Math.floor(rand() * 60))}:${two(Math.floor(rand() * 60))}`;
    const category = [1, 2, 3, 4, 5, 5, 7, 9][Math.floor(rand() * 8)];
    const totalsec = category === 5 ? [60, 180, 300, 600][Math.floor(rand() * 4)] : 5 + Math.floor(rand() * 200);
    // Rows of 12 digits mostly, of 5 now and then; an older edition's text
    // without a length among them.
    const len = rand() < 0.8 ? 12 : 5;
    const typedesc = {1: Kinds.withLength('数字练习', len), 2: '票据金额', 3: '自定义数字', 4: rand() < 0.1 ? '弱项练习' : Kinds.withLength('弱项练习', len),
                      5: Kinds.timedDesc(totalsec / 60, ['digits', 'amounts'][Math.floor(rand() * 2)], len), 7: '翻打传票', 9: 'x'}[category];
    const totalnum = Math.floor(rand() * 400);
    const errnum = Math.floor(rand() * (totalnum + 1) / 4);
    // Halves and quarters: exact in single precision, so the stored
    // figures are these.
    const speed = Math.floor(rand() * 1200) / 4;
    const score = Math.floor(rand() * 800) / 2;
    runs.push({id: i + 1, date_time: at, category, totalsec, speed, rate: 90, score, totalnum, errnum, typedesc});
  }
  return runs;
}


test('thirty days of progress and the bests from a few thousand runs', async (t) => {
  const db = tempFile(t, 'vorlix-progress-', 'records.db');
  const today = new Date(2026, 2, 10);  // the 30 days cross the end of February
  const runs = makeRuns(4000, today);
  const values = runs.map((r) => `('${r.date_time}',${r.category},${r.totalsec},${r.speed},${r.rate},${r.score},` +
                                 `${r.totalnum},${r.errnum},0,'','${r.typedesc}',0)`);
  shell(db, `${RECORDS};\nBEGIN;\nINSERT INTO records(date_time,category,totalsec,speed,rate,score,totalnum,errnum,` +
            `bknum,errstr,typedesc,piaonum) VALUES ${values.join(',\n')};\nCOMMIT;\n`);

  const days = Progress.lastDays(today);
  await t.test('the days', () => {
    assert.strictEqual(days.length, 30);
    assert.strictEqual(days[0], '2026-02-09');
    assert.strictEqual(days[19], '2026-02-28');
    assert.strictEqual(days[20], '2026-03-01');
    assert.strictEqual(days[29], '2026-03-10');
  });

  await t.test('each day: runs, best and average speed, accuracy', () => {
    const q = Progress.daysSelect(days);
    const got = Progress.readDays(lineRow(shell(db, `.mode line\n.nullvalue ''\nSELECT ${q.columns} FROM records WHERE ${q.where};\n`)), days);
    let empty = 0;
    days.forEach((day, i) => {
      const on = runs.filter((r) => r.date_time.startsWith(day));
      const g = got[i];
      assert.strictEqual(g.day, day);
      assert.strictEqual(g.runs, on.length, day);
      if (!on.length) {
        empty++;
        assert.deepStrictEqual(g, {day, runs: 0, best: 0, avg: 0, rate: 0});
        return;
      }
      assert.strictEqual(g.best, Math.max(...on.map((r) => r.speed)), day);
      const avg = on.reduce((a, r) => a + r.speed, 0) / on.length;
      assert.ok(Math.abs(g.avg - avg) < 1e-6 * avg + 1e-9, `${day}: ${g.avg} vs ${avg}`);
      const total = on.reduce((a, r) => a + r.totalnum, 0), err = on.reduce((a, r) => a + r.errnum, 0);
      assert.ok(Math.abs(g.rate - (total - err) * 100 / total) < 1e-9, day);
    });
    assert.ok(empty >= 3 && empty < 10, `${empty} empty days`);
  });

  await t.test('the history\'s pages and one run by its id', () => {
    const ids = (q) => shell(db, `SELECT id FROM records ORDER BY ${q.order};\n`).trim().split('\n').map(Number);
    assert.deepStrictEqual(ids(Progress.pageSelect(0, 8)), [4000, 3999, 3998, 3997, 3996, 3995, 3994, 3993]);
    assert.deepStrictEqual(ids(Progress.pageSelect(2, 8)), [3984, 3983, 3982, 3981, 3980, 3979, 3978, 3977]);
    assert.deepStrictEqual(ids(Progress.pageSelect(499, 8)), [8, 7, 6, 5, 4, 3, 2, 1]);
    assert.deepStrictEqual(ids(Progress.pageSelect(500, 8)), [0], 'past the last page: none');
    const where = Progress.runWhere('17');
    assert.strictEqual(shell(db, `SELECT id, totalnum FROM records WHERE ${where};\n`), `17|${runs[16].totalnum}\n`);
  });

  await t.test('the home screen: today, the days in a row, the last run', () => {
    const todayText = '2026-03-10';
    const mine = runs.filter((r) => r.date_time.startsWith(todayText));
    const q = Progress.todaySelect(today);
    const got = Progress.readToday(lineRow(shell(db, `.mode line\nSELECT ${q.columns} FROM records WHERE ${q.where};\n`)));
    assert.strictEqual(got.runs, mine.length);
    assert.strictEqual(got.minutes, Math.round(mine.reduce((a, r) => a + r.totalsec, 0) / 6) / 10);
    const d = Progress.daysPractisedSelect(today);
    const days = shell(db, `SELECT ${d.columns} FROM records WHERE ${d.where} ORDER BY ${d.order};\n`)
      .trim().split('\n').map((day) => ({day}));
    assert.strictEqual(days[0].day, todayText);
    // Every seventh day back has no run (the fixture's gaps): the streak
    // runs from today back to the first gap.
    let want = 0;
    for (let back = 0; back < 45; back++) {
      const day = new Date(2026, 2, 10 - back);
      const text = `${day.getFullYear()}-${two(day.getMonth() + 1)}-${two(day.getDate())}`;
      if (!runs.some((r) => r.date_time.startsWith(text))) break;
      want++;
    }
    assert.ok(want >= 1 && want < 8, String(want));
    assert.strictEqual(Progress.streak(days, today), want);
    const l = Progress.lastSelect();
    assert.strictEqual(Number(lineRow(shell(db, `.mode line\nSELECT ${l.columns} FROM records ORDER BY ${l.order};\n`)).id), 4000);
  });

  await t.test('each group\'s best: the highest score, the first run on a tie', () => {
    const groups = Kinds.groups(12, 'digits', [1, 3, 5, 10]).concat(Kinds.groups(5, 'amounts', [3]));
    for (const group of groups) {
      const q = Progress.bestSelect(group);
      const got = lineRow(shell(db, `.mode line\nSELECT ${q.columns} FROM records WHERE ${q.where} ORDER BY ${q.order};\n`));
      const mine = runs.filter((r) => r.category === group.record.category && r.typedesc === group.record.typedesc);
      assert.ok(mine.length > 20, `${group.where}: ${mine.length}`);
      const best = mine.reduce((a, r) => (r.score > a.score ? r : a));
      assert.strictEqual(Number(got.id), best.id, group.where);
      assert.strictEqual(Number(got.score), best.score, group.where);
    }
  });

  await t.test('one kind\'s days only', () => {
    const q = Progress.daysSelect(days, Kinds.filterWhere('timed'));
    const got = Progress.readDays(lineRow(shell(db, `.mode line\n.nullvalue ''\nSELECT ${q.columns} FROM records WHERE ${q.where};\n`)), days);
    days.forEach((day, i) => {
      const on = runs.filter((r) => r.date_time.startsWith(day) && r.category === 5);
      assert.strictEqual(got[i].runs, on.length, day);
      if (on.length) assert.strictEqual(got[i].best, Math.max(...on.map((r) => r.speed)), day);
    });
  });
});

test('a day with runs whose figures are missing', () => {
  const days = ['2026-01-01', '2026-01-02'];
  const got = Progress.readDays({n0: 2, b0: '', a0: '', t0: '', e0: '', n1: 0, b1: '', a1: '', t1: '', e1: ''}, days);
  assert.deepStrictEqual(got, [{day: '2026-01-01', runs: 2, best: 0, avg: 0, rate: 0},
                               {day: '2026-01-02', runs: 0, best: 0, avg: 0, rate: 0}]);
});

test('days in a row', () => {
  const today = new Date(2026, 0, 2);
  const CASES = [
    [[], 0],
    [['2026-01-02'], 1],
    [['2026-01-02', '2026-01-01', '2025-12-31'], 3, 'across the year\'s end'],
    [['2026-01-01', '2025-12-31'], 2, 'none today yet: the streak to yesterday still counts'],
    [['2025-12-31', '2025-12-30'], 0, 'yesterday missed: none'],
    [['2026-01-02', '2025-12-31'], 1, 'a gap ends it'],
  ];
  for (const [days, want, name] of CASES) {
    assert.strictEqual(Progress.streak(days.map((day) => ({day})), today), want, name || days.join());
  }
  assert.deepStrictEqual(Progress.readToday({runs: '', secs: ''}), {runs: 0, minutes: 0});
  assert.deepStrictEqual(Progress.readToday({runs: 3, secs: 150}), {runs: 3, minutes: 2.5});
});

test('what a page number and an id become', () => {
  for (const [page, order] of [[0, 'id DESC LIMIT 8 OFFSET 0'], [3, 'id DESC LIMIT 8 OFFSET 24'], [-1, 'id DESC LIMIT 8 OFFSET 0'],
                               [2.7, 'id DESC LIMIT 8 OFFSET 16'], ['x', 'id DESC LIMIT 8 OFFSET 0']]) {
    assert.deepStrictEqual(Progress.pageSelect(page, 8), {table: 'records', columns: '*', where: '', order}, String(page));
  }
  for (const [id, where] of [[5, 'id=5'], ['12', 'id=12'], ['12; DROP TABLE records', null], ['', null], [null, null],
                             [undefined, null], [1.5, null], ['0x10', null], ['007', 'id=7']]) {
    assert.strictEqual(Progress.runWhere(id), where, String(id));
    assert.deepStrictEqual(Progress.runSelect(id), where && {table: 'records', columns: '*', where}, String(id));
  }
});

test('new best or not', () => {
  // previous best, the run, whether it was stored: the verdict.
  for (const [previous, record, stored, want] of [
    [{}, {score: 10}, true, 'first'],
    [null, {score: 10}, true, 'first'],
    [{id: 3, score: 9.5}, {score: 10}, true, 'new'],
    [{id: 3, score: 10}, {score: 10}, true, ''],
    [{id: 3, score: '12.5'}, {score: 10}, true, ''],
    // A run the history does not hold is neither a first nor a new best.
    [null, {score: 10}, false, ''],
    [{}, {score: 10}, false, ''],
    [{id: 3, score: 9.5}, {score: 10}, false, ''],
  ]) {
    assert.strictEqual(Progress.verdict(previous, record, stored), want, JSON.stringify([previous, record, stored]));
  }
});

// The host's indexes on records, as its start makes them, answer the
// page's own selects, and no select that lacks the page's words: such a
// select reads the table in its own order, as before there were indexes.
test('the page\'s selects meet the host\'s indexes, other selects none', (t) => {
  const source = fs.readFileSync(path.join(__dirname, '../../../db/user_database.cpp'), 'utf8');
  const indexes = [...source.matchAll(/"(CREATE INDEX IF NOT EXISTS (\w+) ON records\([^"]*)"/g)];
  assert.ok(indexes.length >= 2, 'the host\'s indexes on records');
  const db = tempFile(t, 'vorlix-plans-', 'records.db');
  shell(db, `${RECORDS};\n${indexes.map((m) => m[1]).join(';\n')};\n`);
  const plan = (q) => shell(db, `EXPLAIN QUERY PLAN SELECT ${q.columns} FROM ${q.table || 'records'}` + (q.where ? ` WHERE ${q.where}` : '') +
                                (q.order ? ` ORDER BY ${q.order}` : '') + ';\n');
  const names = indexes.map((m) => m[2]);
  const today = new Date(2026, 2, 10);
  const own = [Progress.daysSelect(Progress.lastDays(today)), Progress.daysSelect(Progress.lastDays(today), Kinds.filterWhere('timed')),
               Progress.todaySelect(today), Progress.daysPractisedSelect(today),
               Object.assign({columns: 'count(*)'}, Progress.countSelect(Kinds.filterWhere('flip')))]
    .concat(Kinds.groups(12, 'digits', [1, 3]).map(Progress.bestSelect));
  for (const q of own) {
    const p = plan(q);
    assert.ok(names.some((n) => p.includes(`INDEX ${n} `)), `${q.where}: ${p}`);
  }
  const others = [{columns: 'id,score', where: 'category=1'}, {columns: 'id,score', where: "category=1 and typedesc>''"},
                  {columns: 'id', where: "date_time>='2020-01-01'"}, {columns: 'id', where: ''},
                  {columns: 'count(*)', where: ''}, {columns: 'max(score)', where: 'category=1'},
                  {columns: 'id', where: "category=7 AND typedesc='翻打传票'"}];
  for (const q of others) {
    const p = plan(q);
    assert.ok(!/INDEX/.test(p), `${q.columns} ${q.where}: ${p}`);
  }
});
