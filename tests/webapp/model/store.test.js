// The page's data layer: what it hands the host for a run stored with its
// rows and for a deletion, what it answers when the host refuses, and its
// selects on a real file through Debian's `sqlcipher` shell, with deleted
// runs that must count nowhere.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const {shell, lineRow, tempFile} = require('./sqlcipher.js');
const makeStore = require('../../../webapp/js/store.js');
const Prefs = require('../../../webapp/js/model/prefs.js');
const Config = require('../../../webapp/js/model/config.js');
const Drill = require('../../../webapp/js/model/drill.js');
const Keystats = require('../../../webapp/js/model/keystats.js');
const Progress = require('../../../webapp/js/model/progress.js');
const Flip = require('../../../webapp/js/model/flip.js');

// A host that notes every call and answers as told.
function fakeHost(answers) {
  const calls = [];
  const host = {calls};
  ['query', 'getOne', 'count', 'batch', 'config', 'saveConfig'].forEach((name) => {
    host[name] = (...args) => {
      calls.push([name, ...args]);
      const a = answers[name];
      return typeof a === 'function' ? a(...args) : a;
    };
  });
  return host;
}

function finishedDrill() {
  const state = Drill.start({rows: ['12']});
  [['1', 0], ['3', 300], ['Enter', 600]].forEach(([k, at]) => Drill.press(state, k, at));
  return state;
}

test('a run goes to the host as one batch: the record, then its rows taking its id', () => {
  const stats = Keystats.ofRun(finishedDrill());
  const record = {category: 1, typedesc: 'x', speed: 12.5};
  for (const [answer, want] of [[41, 41], [-1, 0], [0, 0], [undefined, 0], ['41', 0]]) {
    const host = fakeHost({batch: answer});
    assert.strictEqual(makeStore(host).saveRun(record, Keystats.children(stats)), want, String(answer));
    assert.strictEqual(host.calls.length, 1, 'one call, nothing before or after it');
    const [name, steps] = host.calls[0];
    assert.strictEqual(name, 'batch');
    assert.deepStrictEqual(steps[0], {insert: 'records', row: record});
    const children = Keystats.rows(7, stats);
    assert.strictEqual(steps.length, 1 + children.length);
    steps.slice(1).forEach((step, i) => {
      const {record_id, ...row} = children[i];
      assert.strictEqual(record_id, 7);
      assert.deepStrictEqual(step, {insert: 'keystats', row, parent: 'record_id'});
    });
  }
});

test('a flipping run with no question, and a run with no rows, is its record alone', () => {
  const host = fakeHost({batch: 3});
  const store = makeStore(host);
  const s = {answers: []};
  assert.strictEqual(store.saveRun({category: 7}, Flip.children(s)), 3);
  assert.strictEqual(store.saveRun({category: 1}), 3);
  assert.deepStrictEqual(host.calls.map((c) => c[1]), [[{insert: 'records', row: {category: 7}}],
                                                       [{insert: 'records', row: {category: 1}}]]);
});

test('deleting one run or all is one batch across the tables, true only when the host says so', () => {
  const one = [{delete: 'records', match: {id: 12}}, {delete: 'keystats', match: {record_id: 12}},
               {delete: 'questions', match: {record_id: 12}}];
  const all = [{delete: 'records'}, {delete: 'keystats'}, {delete: 'questions'}];
  for (const [answer, want] of [[0, true], [-1, false], [undefined, false], ['0', false]]) {
    const host = fakeHost({batch: answer});
    const store = makeStore(host);
    assert.strictEqual(store.deleteRun('12'), want, String(answer));
    assert.strictEqual(store.deleteAll(), want, String(answer));
    assert.deepStrictEqual(host.calls, [['batch', one], ['batch', all]]);
  }
  // An id that is no id reaches nothing.
  const host = fakeHost({batch: 0});
  for (const id of ['12 OR 1=1', '', null, undefined, 1.5, '-1']) assert.strictEqual(makeStore(host).deleteRun(id), false);
  assert.deepStrictEqual(host.calls, []);
});

test('selects go with their own table; a run not there is null', () => {
  const host = fakeHost({query: [], getOne: {}, count: 4});
  const store = makeStore(host);
  assert.strictEqual(store.run(5), null);
  assert.strictEqual(store.run('5; DROP TABLE records'), null);
  assert.strictEqual(store.best({where: 'category=1'}), null);
  assert.strictEqual(store.count(Progress.countSelect()), 4);
  assert.deepStrictEqual(store.runQuestions(5), []);
  // No key row anywhere: every key blank, and no aggregate select asked for.
  const recent = store.recentKeys();
  assert.ok(Keystats.KEY_NAMES.every((k) => recent[k].wanted === 0 && recent[k].count === 0));
  assert.deepStrictEqual(host.calls.map((c) => c.slice(0, 2)),
                         [['getOne', 'records'], ['query', 'records'], ['count', 'records'], ['query', 'questions'],
                          ['query', 'keystats']]);
});

// ---- On a real file ---------------------------------------------------------

const SCHEMA = [
  "CREATE TABLE records(id INTEGER PRIMARY KEY AUTOINCREMENT, date_time DATETIME DEFAULT (datetime(CURRENT_TIMESTAMP,'localtime')), category INTERGER, totalsec INTERGER, speed REAL, rate REAL, score REAL, totalnum INTERGER, errnum INTERGER, bknum INTERGER, errstr TEXT, typedesc TEXT, piaonum INTERGER DEFAULT 0)",
  "CREATE TABLE keystats(id INTEGER PRIMARY KEY AUTOINCREMENT, record_id INTEGER NOT NULL, keyname TEXT NOT NULL, count INTEGER DEFAULT 0, errnum INTEGER DEFAULT 0, extra INTEGER DEFAULT 0, timed INTEGER DEFAULT 0, totalms INTEGER DEFAULT 0, typed TEXT DEFAULT '')",
  "CREATE TABLE questions(id INTEGER PRIMARY KEY AUTOINCREMENT, record_id INTEGER NOT NULL, num INTEGER, line INTEGER, first_page INTEGER, last_page INTEGER, answer TEXT, entered TEXT, seconds REAL, wrong TEXT DEFAULT '')",
  'CREATE TABLE settings(name TEXT PRIMARY KEY, value TEXT)',
].join(';\n') + ';\n';

function literal(v) { return typeof v === 'number' ? String(v) : `'${String(v).replace(/'/g, "''")}'`; }

// The host's table functions over a file through the shell: selects as
// the host runs them, and a batch as one transaction of the same steps.
function shellHost(db) {
  const select = (table, columns, where, order) =>
    `SELECT ${columns} FROM ${table}${where ? ' WHERE ' + where : ''}${order ? ' ORDER BY ' + order : ''};`;
  const rows = (sql) => shell(db, `.mode line\n${sql}\n`).split(/\n\n+/).filter((t) => t.trim()).map(lineRow);
  return {
    query: (table, columns, where, order) => rows(select(table, columns, where, order)),
    getOne: (table, columns, where) => rows(select(table, columns, where, ''))[0] || {},
    count: (table, where) => Number(shell(db, `SELECT count(*) FROM ${table}${where ? ' WHERE ' + where : ''};`)),
    batch(steps) {
      let first = -1;
      const sql = steps.map((s, i) => {
        if (s.delete) {
          const match = Object.keys(s.match || {}).map((k) => `${k}=${literal(s.match[k])}`).join(' AND ');
          return `DELETE FROM ${s.delete}${match ? ' WHERE ' + match : ''};`;
        }
        const row = {...s.row};
        const names = Object.keys(row);
        const values = names.map((k) => literal(row[k]));
        if (s.parent) { names.push(s.parent); values.push('(SELECT max(id) FROM records)'); }
        if (first < 0) first = i;
        return `INSERT INTO ${s.insert}(${names.join(',')}) VALUES (${values.join(',')});` +
               (first === i ? '\nSELECT last_insert_rowid();' : '');
      });
      return Number(shell(db, `BEGIN;\n${sql.join('\n')}\n${first < 0 ? 'SELECT 0;' : ''}\nCOMMIT;\n`).trim());
    },
  };
}

test('on a real file: stored runs read back whole, and a deleted run counts nowhere', (t) => {
  const db = tempFile(t, 'vorlix-store-', 'userdata.db');
  shell(db, SCHEMA);
  const store = makeStore(shellHost(db));
  const stats = Keystats.ofRun(finishedDrill());
  const ids = [1, 2, 3].map((n) => store.saveRun({category: 1, typedesc: 'run' + n, speed: n}, Keystats.children(stats)));
  assert.deepStrictEqual(ids, [1, 2, 3]);
  assert.deepStrictEqual(store.runKeys(2), Keystats.read(Keystats.rows(2, stats)));
  const before = store.recentKeys();
  assert.ok(before['1'].wanted > 0);

  assert.strictEqual(store.deleteRun(3), true);
  assert.strictEqual(store.run(3), null);
  assert.deepStrictEqual(store.runKeys(3), Keystats.read([]));
  assert.strictEqual(store.count(Progress.countSelect()), 2);
  // Two runs of the same figures left: the weights of two.
  assert.strictEqual(store.recentKeys()['1'].wanted, before['1'].wanted * 2 / 3);

  // Key rows an older edition left behind for a run no longer in records.
  shell(db, 'DELETE FROM records WHERE id=2;');
  assert.strictEqual(store.recentKeys()['1'].wanted, before['1'].wanted / 3);

  assert.strictEqual(store.deleteAll(), true);
  assert.strictEqual(shell(db, 'SELECT count(*) FROM records; SELECT count(*) FROM keystats;'), '0\n0\n');
  assert.ok(Keystats.KEY_NAMES.every((k) => store.recentKeys()[k].wanted === 0));
});

// A sheet ended by time: the question handed in and the one in hand go to
// the file together with the run; read back, the one in hand has no total
// handed in, and the run counts its pages.
test('on a real file: a flipping sheet ended by time keeps its question in hand', (t) => {
  const db = tempFile(t, 'vorlix-store-', 'userdata.db');
  shell(db, SCHEMA);
  const store = makeStore(shellHost(db));
  const book = Flip.booklet('test');
  const sheet = Flip.questions(1, 3);
  const s = Flip.start(book, sheet, 600);
  const page = (q, p) => Flip.typed(book.pages[p - 1][q.line - 1]).split('');
  let now = 0;
  const press = (keys) => keys.forEach((k) => { Flip.press(s, k, now); now += 100; });
  for (let p = sheet[0].first; p <= sheet[0].last; p++) press([...page(sheet[0], p), '+']);
  press(['Enter', ...page(sheet[1], sheet[1].first), '+', '1', '2', '3']);
  assert.strictEqual(Flip.tick(s, 600000), true);
  const record = Flip.record(s, {category: 7, typedesc: '翻打传票'});
  const id = store.saveRun(record, Flip.children(s));
  assert.strictEqual(id, 1);
  assert.strictEqual(shell(db, 'SELECT piaonum, score, errnum, rate FROM records;'), '21|1.0|0|100.0\n');
  const back = store.runQuestions(id);
  assert.deepStrictEqual(back.map((q) => [q.num, q.handed, q.entered]),
                         [[1, true, Flip.answer(book, sheet[0])], [2, false, 0]]);
  assert.strictEqual(shell(db, "SELECT count(*) FROM questions WHERE entered='';"), '1\n');
});

// A stand-in for the engine's local storage of an older edition.
function oldStorage(values) {
  return {getItem: (k) => (k === Prefs.KEY ? JSON.stringify(values) : null), setItem: () => { throw new Error('unused'); }};
}

test('settings: local storage moved in once, then the table alone', (t) => {
  const db = tempFile(t, 'vorlix-settings-', 'userdata.db');
  shell(db, SCHEMA);
  const table = () => shell(db, "SELECT group_concat(name||'='||value, ' ') FROM (SELECT * FROM settings ORDER BY name);").trim();

  const first = makeStore(shellHost(db), oldStorage({lang: 'en', sounds: false, targetSpeed: 150}));
  assert.deepStrictEqual(first.prefs(), {...Prefs.DEFAULTS, lang: 'en', sounds: false, targetSpeed: 150});
  assert.strictEqual(table(), 'lang=en sounds=false storageMoved=true targetSpeed=150');

  // The next start: what local storage says now (or that it is gone) no longer counts.
  for (const storage of [oldStorage({lang: 'zh', sounds: true}), null]) {
    const next = makeStore(shellHost(db), storage);
    assert.deepStrictEqual(next.prefs(), first.prefs());
  }
  assert.strictEqual(table(), 'lang=en sounds=false storageMoved=true targetSpeed=150');

  const saver = makeStore(shellHost(db), null);
  assert.strictEqual(saver.savePrefs({...saver.prefs(), lang: 'zh', keypad: false}), true);
  assert.strictEqual(saver.prefs().lang, 'zh');
  assert.strictEqual(makeStore(shellHost(db), null).prefs().keypad, false);
  assert.strictEqual(table(), Prefs.toRows({...Prefs.DEFAULTS, sounds: false, targetSpeed: 150, keypad: false})
    .concat([{name: 'storageMoved', value: 'true'}]).map((r) => r.name + '=' + r.value).sort().join(' '));

  // A file that holds settings but was never moved into (its rows came
  // with it from elsewhere): storage fills only what it lacks.
  shell(db, "DELETE FROM settings; INSERT INTO settings VALUES ('lang','zh');");
  assert.deepStrictEqual(makeStore(shellHost(db), oldStorage({lang: 'en', testMinutes: 5})).prefs(),
                         {...Prefs.DEFAULTS, lang: 'zh', testMinutes: 5});
});

test('settings: nothing in local storage, nothing written at the start', () => {
  for (const storage of [null, oldStorage({}), {getItem: () => null}]) {
    const host = fakeHost({query: [{name: 'lang', value: 'en'}], batch: 0});
    assert.strictEqual(makeStore(host, storage).prefs().lang, 'en');
    assert.deepStrictEqual(host.calls.filter((c) => c[0] === 'batch'), []);
  }
});

test('settings refused by the host: false, and they stay what they were', () => {
  const host = fakeHost({query: [{name: 'storageMoved', value: 'true'}, {name: 'lang', value: 'en'}], batch: -1,
                         config: {diy_len: 30}, saveConfig: true, normalised: null});
  host.normalised = (v) => v;
  const store = makeStore(host, null);
  assert.strictEqual(store.prefs().lang, 'en');
  assert.strictEqual(store.savePrefs({...store.prefs(), lang: 'zh'}), false);
  assert.strictEqual(store.prefs().lang, 'en');
  assert.strictEqual(store.config().len, 30);
  assert.strictEqual(store.saveConfig({len: '20', nums: '', piao: 'x', bg: '0', img: ''}), true);
  assert.deepStrictEqual(host.calls.filter((c) => c[0] === 'saveConfig').map((c) => c[1]),
                         [Config.toRow({len: '20', nums: '', piao: 'x', bg: '0', img: ''})]);
});

// The data layer is the only way to the tables: no other file calls the
// host's table functions, and no screen names a table or holds SQL.
test('only the data layer reaches the tables', () => {
  const WEBAPP = path.join(__dirname, '../../../webapp/js');
  const files = [...fs.readdirSync(WEBAPP).filter((f) => f.endsWith('.js')),
                 ...fs.readdirSync(path.join(WEBAPP, 'screens')).map((f) => `screens/${f}`)];
  const found = [];
  for (const f of files.filter((name) => name !== 'store.js' && name !== 'host.js')) {
    const text = fs.readFileSync(path.join(WEBAPP, f), 'utf8');
    for (const m of text.matchAll(/\bHost\.(query|getOne|count|batch|config|saveConfig)\b|jsTable\w+|(?<!go\()'(records|keystats|questions|settings|configs)'|\b(SELECT|WHERE|DELETE|INSERT)\b/g)) {
      found.push(`${f}: ${m[0]}`);
    }
  }
  assert.deepStrictEqual(found, []);
});
