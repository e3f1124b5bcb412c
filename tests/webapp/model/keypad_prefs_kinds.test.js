// The keypad's fingering, the settings kept in local storage, and the kinds
// of run with the where texts of their bests.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const Keypad = require('../../../webapp/js/model/keypad.js');
const Prefs = require('../../../webapp/js/model/prefs.js');
const Kinds = require('../../../webapp/js/model/kinds.js');
const zh = require('../../../webapp/js/texts/zh.js');
const en = require('../../../webapp/js/texts/en.js');

test('each key of the keypad has its finger', () => {
  const fingers = {
    '食指': ['1', '4', '7', 'NumLock'], '中指': ['2', '5', '8', '/'], '无名指': ['3', '6', '9', '*', '.'],
    '拇指': ['0'], '小指': ['Enter', '+', '-'],
  };
  let count = 0;
  for (const [finger, keys] of Object.entries(fingers)) {
    for (const key of keys) { assert.strictEqual(zh[Keypad.finger(key)], finger, key); count++; }
  }
  for (const key of Object.values(Keypad.FINGERS)) assert.ok(key in en, key);
  assert.strictEqual(Keypad.KEYS.length, 17);
  assert.strictEqual(count, 17);
  assert.strictEqual(Keypad.finger('a'), '');
  assert.strictEqual(Keypad.finger('Backspace'), '');
});

test('what a key says of Num Lock', () => {
  const NUMPAD = 3, STANDARD = 0;
  const CASES = [
    // A digit or the point as the navigation key it doubles as: off.
    ['ArrowLeft', NUMPAD, 'off'], ['Clear', NUMPAD, 'off'], ['Insert', NUMPAD, 'off'], ['Delete', NUMPAD, 'off'],
    ['PageUp', NUMPAD, 'off'],
    // As itself: on.
    ['4', NUMPAD, 'on'], ['0', NUMPAD, 'on'], ['.', NUMPAD, 'on'],
    // The keys around them send the same either way.
    ['+', NUMPAD, null], ['-', NUMPAD, null], ['*', NUMPAD, null], ['/', NUMPAD, null], ['Enter', NUMPAD, null],
    ['NumLock', NUMPAD, null],
    // The main keyboard's keys tell nothing of the keypad.
    ['ArrowLeft', STANDARD, null], ['4', STANDARD, null],
  ];
  for (const [key, location, want] of CASES) assert.strictEqual(Keypad.numLock(key, location), want, `${key}@${location}`);
});

test('the keypad fills its 4x5 grid once, without overlaps', () => {
  const cells = new Map();
  for (const k of Keypad.KEYS) {
    for (let r = k.row; r < k.row + (k.rows || 1); r++) {
      for (let c = k.col; c < k.col + (k.cols || 1); c++) {
        assert.ok(!cells.has(`${r},${c}`), `${k.key} overlaps ${cells.get(`${r},${c}`)}`);
        cells.set(`${r},${c}`, k.key);
      }
    }
  }
  assert.strictEqual(cells.size, 20);
});

// A stand-in for the page's local storage: the real one is the engine's.
function storage(initial, {refuse = false} = {}) {
  const items = new Map(Object.entries(initial || {}));
  return {
    getItem: (k) => (items.has(k) ? items.get(k) : null),
    setItem: (k, v) => { if (refuse) throw new Error('QuotaExceededError'); items.set(k, String(v)); },
    items,
  };
}

test('settings without a column', async (t) => {
  const LOADS = [
    {name: 'empty storage gives the defaults', items: {}, want: Prefs.DEFAULTS},
    {name: 'text that is not JSON gives the defaults', items: {[Prefs.KEY]: '{oops'}, want: Prefs.DEFAULTS},
    {name: 'a JSON value that is no object gives the defaults', items: {[Prefs.KEY]: '7'}, want: Prefs.DEFAULTS},
    {name: 'stored values are kept, missing ones defaulted',
     items: {[Prefs.KEY]: '{"sounds":false,"testMinutes":5}'},
     want: {...Prefs.DEFAULTS, sounds: false, testMinutes: 5}},
    {name: 'a stored value out of range falls back alone',
     items: {[Prefs.KEY]: '{"keypad":false,"testMinutes":2,"targetSpeed":5000,"targetRate":90,"courseRate":0}'},
     want: {...Prefs.DEFAULTS, keypad: false, testMinutes: 1, targetSpeed: 120, targetRate: 90}},
    {name: 'the language, the test\'s content and level are kept; a ten-minute test too',
     items: {[Prefs.KEY]: '{"lang":"en","testContent":"mixed","targetLevel":"expert","testMinutes":10}'},
     want: {...Prefs.DEFAULTS, lang: 'en', testContent: 'mixed', targetLevel: 'expert', testMinutes: 10}},
    {name: 'the course\'s furthest lesson is kept; one that is no lesson is the first',
     items: {[Prefs.KEY]: '{"courseLesson":4}'}, want: {...Prefs.DEFAULTS, courseLesson: 4}},
    {name: 'the course\'s lesson read back as text is the same lesson',
     items: {[Prefs.KEY]: '{"courseLesson":"3"}'}, want: {...Prefs.DEFAULTS, courseLesson: 3}},
    ...[7, -1, 2.5, 'x', null].map((bad) => ({name: `the course's lesson ${JSON.stringify(bad)} is the first`,
      items: {[Prefs.KEY]: JSON.stringify({courseLesson: bad})}, want: Prefs.DEFAULTS})),
    {name: 'an unknown language or content falls back alone',
     items: {[Prefs.KEY]: '{"lang":"fr","testContent":"words","targetLevel":"skilled"}'},
     want: {...Prefs.DEFAULTS, targetLevel: 'skilled'}},
  ];
  for (const c of LOADS) {
    await t.test(c.name, () => assert.deepStrictEqual(Prefs.load(storage(c.items)), c.want));
  }
  await t.test('what local storage holds, and only that, to move it', () => {
    assert.deepStrictEqual(Prefs.stored(storage({[Prefs.KEY]: '{"lang":"en","other":1,"sounds":false}'})),
                           {lang: 'en', sounds: false});
    for (const text of ['{oops', '7', '[1]', 'null']) assert.deepStrictEqual(Prefs.stored(storage({[Prefs.KEY]: text})), {});
    const refusing = {getItem: () => { throw new Error('SecurityError'); }};
    assert.deepStrictEqual(Prefs.stored(refusing), {});
  });
  await t.test('settings as rows of text and back', () => {
    const values = {...Prefs.DEFAULTS, sounds: false, keypad: false, flipTape: false, testMinutes: 3, targetSpeed: 150,
                    targetRate: 99.5, lang: 'en', courseSpeed: 80, courseRate: 90, targetLevel: 'expert'};
    const rows = Prefs.toRows(values);
    assert.deepStrictEqual(rows.map((r) => r.name).sort(), Object.keys(Prefs.DEFAULTS).sort());
    assert.ok(rows.every((r) => typeof r.value === 'string'));
    const byName = Object.fromEntries(rows.map((r) => [r.name, r.value]));
    assert.deepStrictEqual([byName.lang, byName.sounds, byName.targetRate, byName.testMinutes], ['en', 'false', '99.5', '3']);
    assert.deepStrictEqual(Prefs.fromRows(rows), values);
    // Only the values given become rows.
    assert.deepStrictEqual(Prefs.toRows({lang: 'en'}), [{name: 'lang', value: 'en'}]);
  });
  await t.test('rows that are missing, odd or of other names', () => {
    assert.deepStrictEqual(Prefs.fromRows([]), Prefs.DEFAULTS);
    assert.deepStrictEqual(Prefs.fromRows(null), Prefs.DEFAULTS);
    const odd = [{name: 'sounds', value: 'yes'}, {name: 'targetSpeed', value: '12e3'}, {name: 'lang', value: 'fr'},
                 {name: 'testMinutes', value: ''}, {name: 'storageMoved', value: 'true'}, {name: 'keypad', value: 'false'},
                 {name: 'targetRate', value: 97}, {name: 'constructor', value: 'x'}];
    assert.deepStrictEqual(Prefs.fromRows(odd), {...Prefs.DEFAULTS, keypad: false, targetRate: 97});
  });
  await t.test('checking names each bad value', () => {
    const r = Prefs.check({testMinutes: '4', targetSpeed: '', targetRate: '101', lang: 'de', testContent: 'x',
                           courseSpeed: 'x', courseRate: '50'});
    assert.deepStrictEqual(r.problems.sort(), ['prefs.courseSpeed', 'prefs.lang', 'prefs.minutes', 'prefs.targetRate',
                                               'prefs.targetSpeed', 'prefs.testContent']);
    for (const key of r.problems) assert.ok(key in zh && key in en, key);
    const ok = Prefs.check({testMinutes: '3', targetSpeed: '80', targetRate: '95'});
    assert.deepStrictEqual(ok.problems, []);
    assert.strictEqual(ok.values.testMinutes, 3);
    assert.strictEqual(ok.values.targetSpeed, 80);
  });
  await t.test('a timed test passes on both targets only', () => {
    const p = {targetSpeed: 120, targetRate: 98};
    assert.strictEqual(Prefs.passed(p, {speed: 120, rate: 98}), true);
    assert.strictEqual(Prefs.passed(p, {speed: 119.9, rate: 100}), false);
    assert.strictEqual(Prefs.passed(p, {speed: 300, rate: 97.99}), false);
  });
});

test('kinds, their stored texts and the groups of bests', () => {
  assert.deepStrictEqual(Object.values(Kinds.KINDS).map((k) => k.category), [1, 2, 3, 4, 5, 6, 7]);
  for (const k of Object.values(Kinds.KINDS)) assert.ok(k.text in zh && k.text in en, k.text);
  // The texts stored: kinds with a set row length carry it, a timed test
  // its minutes and content.
  assert.strictEqual(Kinds.withLength('数字练习', 12), '数字练习12位');
  assert.strictEqual(Kinds.timedDesc(3, 'digits', 12), '限时测试3分钟12位');
  assert.strictEqual(Kinds.timedDesc(10, 'amounts', 12), '限时测试10分钟金额');
  assert.strictEqual(Kinds.timedDesc(1, 'mixed', 8), '限时测试1分钟混合8位');
  const DESCRIBE = [
    [{category: 1, typedesc: '数字练习12位'}, {kind: 'digits', len: 12}],
    [{category: '4', typedesc: '弱项练习20位'}, {kind: 'weak', len: 20}],
    [{category: 1, typedesc: '数字练习'}, {kind: 'digits', len: null}, 'an older edition\'s text: no length'],
    [{category: 5, typedesc: '限时测试3分钟金额', totalsec: 180}, {kind: 'timed', len: null, minutes: 3, content: 'amounts'}],
    [{category: 5, typedesc: '限时测试5分钟混合8位', totalsec: 300}, {kind: 'timed', len: 8, minutes: 5, content: 'mixed'}],
    [{category: 5, typedesc: '限时测试1分钟', totalsec: 60}, {kind: 'timed', len: null, minutes: 1, content: 'digits'}],
    [{category: 9, typedesc: 'x'}, {kind: null, text: 'kind.other', category: '9'}],
    [{category: null, typedesc: null}, {kind: null, text: 'kind.other', category: ''}],
    // A class exam's run: its kind, length and minutes as ever, and marked.
    [{category: 5, typedesc: Kinds.examDesc(Kinds.timedDesc(5, 'digits', 12)), totalsec: 300},
     {kind: 'timed', len: 12, minutes: 5, content: 'digits', exam: true}],
    [{category: 7, typedesc: Kinds.examDesc('翻打传票')}, {kind: 'flip', exam: true}],
    [{category: 7, typedesc: '翻打传票'}, {kind: 'flip', exam: undefined}],
  ];
  for (const [record, want, name] of DESCRIBE) {
    const d = Kinds.describe(record);
    for (const k of Object.keys(want)) assert.strictEqual(d[k], want[k], `${name || JSON.stringify(record)}: ${k}`);
  }
  // One group per kind at the row length set, a timed test per length.
  const groups = Kinds.groups(12, 'digits', [1, 3, 5, 10]);
  assert.deepStrictEqual(groups.map((g) => g.where), [
    "category=1 AND typedesc='数字练习12位'", "category=2 AND typedesc='票据金额'", "category=3 AND typedesc='自定义数字'",
    "category=4 AND typedesc='弱项练习12位'", "category=5 AND typedesc='限时测试1分钟12位'",
    "category=5 AND typedesc='限时测试3分钟12位'", "category=5 AND typedesc='限时测试5分钟12位'",
    "category=5 AND typedesc='限时测试10分钟12位'", "category=7 AND typedesc='翻打传票'"]);
  for (const g of groups) assert.strictEqual(Kinds.groupOf(g.record).where, g.where);
  assert.strictEqual(Kinds.groupOf({category: 9, typedesc: 'x'}), null, 'a category this edition does not make');
  assert.strictEqual(Kinds.groupOf({category: 1, typedesc: "数字'练习"}), null, 'a text that would break the where text');
  assert.deepStrictEqual(Kinds.FILTERS.map(Kinds.filterWhere), ['', 'category=1', 'category=2', 'category=3', 'category=4',
                                                                'category=6', 'category=5', 'category=7']);
  assert.strictEqual(Kinds.courseDesc(3), '键位课程 第3课');
  assert.strictEqual(Kinds.describe({category: 6, typedesc: '键位课程 第3课'}).lesson, 3);
});

test('a run\'s kind as the screens name it', () => {
  const Texts = require('../../../webapp/js/model/texts.js');
  Texts.define('zh', zh);
  Texts.define('en', en);
  Texts.use('en');
  const K = Kinds.KINDS;
  const CASES = [
    [{category: K.digits.category, typedesc: Kinds.withLength(K.digits.desc, 8)}, 'Digits (8 per row)'],
    [{category: K.digits.category, typedesc: K.digits.desc}, 'Digits'],
    [{category: K.custom.category, typedesc: K.custom.desc}, 'Custom numbers'],
    [{category: K.timed.category, typedesc: Kinds.timedDesc(3, 'digits', 8), totalsec: 180}, 'Timed test 3 min (8 per row)'],
    // Amounts have no one row length.
    [{category: K.timed.category, typedesc: Kinds.timedDesc(1, 'amounts', 8), totalsec: 60}, 'Timed test 1 min (amounts)'],
    [{category: K.timed.category, typedesc: Kinds.examDesc(Kinds.timedDesc(5, 'mixed', 8)), totalsec: 300},
     'Timed test 5 min (digits and amounts) (8 per row) (class exam)'],
    [{category: K.course.category, typedesc: Kinds.courseDesc(2)}, 'Key course, lesson 2'],
    [{category: 99, typedesc: 'x'}, 'Other (category 99)'],
  ];
  for (const [record, want] of CASES) assert.strictEqual(Kinds.name(record), want, JSON.stringify(record));
  Texts.use('zh');
  assert.strictEqual(Kinds.name({category: K.custom.category, typedesc: K.custom.desc}), zh['kind.custom']);
});
