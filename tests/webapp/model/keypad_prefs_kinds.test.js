// The keypad's fingering, the settings kept in local storage, and the kinds
// of run with the where texts of their bests.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const Keypad = require('../../../webapp/js/model/keypad.js');
const Prefs = require('../../../webapp/js/model/prefs.js');
const Kinds = require('../../../webapp/js/model/kinds.js');

test('each key of the keypad has its finger', () => {
  const fingers = {
    '食指': ['1', '4', '7', 'NumLock'], '中指': ['2', '5', '8', '/'], '无名指': ['3', '6', '9', '*', '.'],
    '拇指': ['0'], '小指': ['Enter', '+', '-'],
  };
  let count = 0;
  for (const [finger, keys] of Object.entries(fingers)) {
    for (const key of keys) { assert.strictEqual(Keypad.finger(key), finger, key); count++; }
  }
  assert.strictEqual(Keypad.KEYS.length, 17);
  assert.strictEqual(count, 17);
  assert.strictEqual(Keypad.finger('a'), '');
  assert.strictEqual(Keypad.finger('Backspace'), '');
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
     want: {sounds: false, keypad: true, testMinutes: 5, targetSpeed: 120, targetRate: 98, courseSpeed: 100, courseRate: 95}},
    {name: 'a stored value out of range falls back alone',
     items: {[Prefs.KEY]: '{"keypad":false,"testMinutes":2,"targetSpeed":5000,"targetRate":90,"courseRate":0}'},
     want: {sounds: true, keypad: false, testMinutes: 1, targetSpeed: 120, targetRate: 90, courseSpeed: 100, courseRate: 95}},
  ];
  for (const c of LOADS) {
    await t.test(c.name, () => assert.deepStrictEqual(Prefs.load(storage(c.items)), c.want));
  }
  await t.test('saved values read back', () => {
    const s = storage();
    const values = {sounds: false, keypad: false, testMinutes: 3, targetSpeed: 150, targetRate: 99.5, courseSpeed: 80,
                    courseRate: 90};
    assert.strictEqual(Prefs.save(s, values), true);
    assert.deepStrictEqual(Prefs.load(s), values);
  });
  await t.test('a storage that refuses: false, and the defaults still load', () => {
    const s = storage({}, {refuse: true});
    assert.strictEqual(Prefs.save(s, Prefs.DEFAULTS), false);
    assert.deepStrictEqual(Prefs.load(s), Prefs.DEFAULTS);
  });
  await t.test('checking names each bad value', () => {
    const r = Prefs.check({testMinutes: '4', targetSpeed: '', targetRate: '101', courseSpeed: 'x', courseRate: '50'});
    assert.strictEqual(r.problems.length, 4);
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

test('kinds, their categories and the groups of bests', () => {
  assert.deepStrictEqual(Object.values(Kinds.KINDS).map((k) => k.category), [1, 2, 3, 4, 5, 6]);
  for (const g of Kinds.GROUPS) assert.match(g.where, /^category=[0-9]+( AND totalsec=[0-9]+)?$/);
  assert.deepStrictEqual(Kinds.GROUPS.map((g) => g.label),
                         ['数字练习', '票据金额', '自定义数字', '弱项练习', '限时测试1分钟', '限时测试3分钟', '限时测试5分钟']);
  const GROUP_OF = [
    [{category: 1, totalsec: 33}, 'category=1'], [{category: '4', totalsec: 7}, 'category=4'],
    [{category: 5, totalsec: 180}, 'category=5 AND totalsec=180'], [{category: 5, totalsec: 300}, 'category=5 AND totalsec=300'],
    [{category: 5, totalsec: 42}, null], [{category: 9, totalsec: 60}, null], [{category: null, totalsec: 60}, null],
  ];
  for (const [record, where] of GROUP_OF) {
    const g = Kinds.groupOf(record);
    assert.strictEqual(g ? g.where : null, where, JSON.stringify(record));
  }
  assert.strictEqual(Kinds.nameOf(2), '票据金额');
  assert.strictEqual(Kinds.nameOf('5'), '限时测试');
  assert.strictEqual(Kinds.nameOf(9), '其他（类别 9）');
  assert.strictEqual(Kinds.nameOf(''), '其他（类别 无）');
  assert.strictEqual(Kinds.timedDesc(3), '限时测试3分钟');
});
