// The settings edited with the keypad alone: keys in, the values and what
// changed out.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const Form = require('../../../webapp/js/model/form.js');

const FIELDS = [
  {name: 'len', kind: 'number', max: 2},
  {name: 'nums', kind: 'numbers', max: 20},
  {name: 'theme', kind: 'choice', options: ['light', 'dark', 'green']},
  {name: 'image', kind: 'action'},
];
const START = {len: '12', nums: '1230 45', theme: 'light'};
const NAMES = {BS: 'Backspace', TAB: 'Tab', UP: 'ArrowUp', DOWN: 'ArrowDown'};

function run(keys, at = 0) {
  const s = Form.start(FIELDS, START);
  s.at = at;
  const did = keys.split(' ').filter(Boolean).map((k) => Form.press(s, NAMES[k] || k));
  return {s, did};
}

test('keypad editing, case by case', async (t) => {
  const CASES = [
    {name: 'the first digit replaces the value shown, the next ones add to it', keys: '5', want: {len: '5'}},
    {name: 'two digits', keys: '2 0', want: {len: '20'}},
    {name: 'a digit typed into a full number field starts it over', keys: '9 9 6 0', want: {len: '60'},
     did: ['change', 'change', 'change', 'change']},
    {name: 'a full list of numbers refuses a digit rather than lose the list', keys: '+ 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 5',
     want: {nums: '12345678901234567890'}},
    {name: 'Backspace edits the value shown', keys: 'BS 8', want: {len: '18'}},
    {name: 'Backspace empties a field', keys: 'BS BS BS', want: {len: ''}, did: ['change', 'change', null]},
    {name: '+ moves to the next field, whose first digit replaces it', keys: '+ 7', want: {len: '12', nums: '7'}},
    {name: '"*" writes the custom numbers\' separator', keys: '+ 1 * 2 . 5 * 3', want: {nums: '1 2.5 3'}},
    {name: 'no separator first or twice', keys: '+ * 1 * *', want: {nums: '1 '}, did: ['move', null, 'change', 'change', null]},
    {name: 'Backspace first keeps the rest of the numbers', keys: '+ BS * 6', want: {nums: '1230 4 6'}},
    {name: 'a choice steps forward and back, round the ends', keys: '+ + 6 6 6 4', want: {theme: 'green'}},
    {name: '"*" steps a choice too; digits do nothing there', keys: '+ + * 1 .', want: {theme: 'dark'}, did: ['move', 'move', 'change', null, null]},
    {name: '- moves back round to the last field', keys: '-', at: 0, field: 'image'},
    {name: 'Tab and the arrows move as + and - do', keys: 'TAB DOWN UP', field: 'nums'},
    {name: 'an action field asks for its action with "*" or 5', keys: '- * 5 1', did: ['move', 'action', 'action', null]},
    {name: 'Enter, "/" and Escape are the screen\'s, not the form\'s', keys: 'Enter / Escape', did: [null, null, null], want: START},
  ];
  for (const c of CASES) {
    await t.test(c.name, () => {
      const {s, did} = run(c.keys, c.at);
      if (c.want) for (const k of Object.keys(c.want)) assert.strictEqual(s.values[k], c.want[k], k);
      if (c.did) assert.deepStrictEqual(did, c.did);
      if (c.field) assert.strictEqual(Form.field(s).name, c.field);
    });
  }
});

test('after a refused save the next digits replace the value refused', () => {
  const s = Form.start(FIELDS, START);
  Form.press(s, '0');
  Form.refused(s);
  for (const k of ['1', '2']) Form.press(s, k);
  assert.strictEqual(s.values.len, '12');
  assert.strictEqual(Form.changed(s), false, 'back at the value kept');
});

test('changed until saved; a change taken back is no change', () => {
  const s = Form.start(FIELDS, START);
  assert.strictEqual(Form.changed(s), false);
  Form.press(s, '9');
  assert.strictEqual(Form.changed(s), true);
  Form.saved(s);
  assert.strictEqual(Form.changed(s), false);
  Form.press(s, '+'); Form.press(s, '+'); Form.press(s, '6'); Form.press(s, '4');
  assert.strictEqual(Form.changed(s), false);
  assert.strictEqual(Form.start(FIELDS, {}).values.len, '', 'a value not given is empty');
});
