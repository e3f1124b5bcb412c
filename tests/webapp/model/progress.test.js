// Progress over days and personal bests: the selects run by Debian's
// `sqlcipher` shell on a table of a few thousand runs, against the same
// figures worked out here from the rows.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const seeded = require('./seeded.js');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {shell, lineRow} = require('./sqlcipher.js');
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
    const category = [1, 2, 3, 4, 5, 5, 9][Math.floor(rand() * 7)];
    const totalsec = category === 5 ? [60, 180, 300][Math.floor(rand() * 3)] : 5 + Math.floor(rand() * 200);
    const totalnum = Math.floor(rand() * 400);
    const errnum = Math.floor(rand() * (totalnum + 1) / 4);
    // Halves and quarters: exact in single precision, so the stored
    // figures are these.
    const speed = Math.floor(rand() * 1200) / 4;
    const score = Math.floor(rand() * 800) / 2;
    runs.push({id: i + 1, date_time: at, category, totalsec, speed, rate: 90, score, totalnum, errnum});
  }
  return runs;
}


test('thirty days of progress and the bests from a few thousand runs', async (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vorlix-progress-'));
  t.after(() => fs.rmSync(dir, {recursive: true, force: true}));
  const db = path.join(dir, 'records.db');
  const today = new Date(2026, 2, 10);  // the 30 days cross the end of February
  const runs = makeRuns(4000, today);
  const values = runs.map((r) => `('${r.date_time}',${r.category},${r.totalsec},${r.speed},${r.rate},${r.score},` +
                                 `${r.totalnum},${r.errnum},0,'','x',0)`);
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

  await t.test('each group\'s best: the highest score, the first run on a tie', () => {
    for (const group of Kinds.GROUPS) {
      const q = Progress.bestSelect(group);
      const got = lineRow(shell(db, `.mode line\nSELECT ${q.columns} FROM records WHERE ${q.where} ORDER BY ${q.order};\n`));
      const mine = runs.filter((r) => Kinds.groupOf(r) === group);
      assert.ok(mine.length > 100, group.label);
      const best = mine.reduce((a, r) => (r.score > a.score ? r : a));
      assert.strictEqual(Number(got.id), best.id, group.label);
      assert.strictEqual(Number(got.score), best.score, group.label);
    }
  });
});

test('a day with runs whose figures are missing', () => {
  const days = ['2026-01-01', '2026-01-02'];
  const got = Progress.readDays({n0: 2, b0: '', a0: '', t0: '', e0: '', n1: 0, b1: '', a1: '', t1: '', e1: ''}, days);
  assert.deepStrictEqual(got, [{day: '2026-01-01', runs: 2, best: 0, avg: 0, rate: 0},
                               {day: '2026-01-02', runs: 0, best: 0, avg: 0, rate: 0}]);
});

test('new best or not', () => {
  assert.strictEqual(Progress.verdict({}, {score: 10}), 'first');
  assert.strictEqual(Progress.verdict(null, {score: 10}), 'first');
  assert.strictEqual(Progress.verdict({id: 3, score: 9.5}, {score: 10}), 'new');
  assert.strictEqual(Progress.verdict({id: 3, score: 10}, {score: 10}), '');
  assert.strictEqual(Progress.verdict({id: 3, score: '12.5'}, {score: 10}), '');
});
