// configs' row and the page's settings both ways: the row length's rule,
// the first edition's defaults, and the stored files' own column names.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const Config = require('../../../webapp/js/model/config.js');
const Flip = require('../../../webapp/js/model/flip.js');

test('a row length is whole digits from 1 to 60', () => {
  for (const [text, ok] of [['1', true], ['12', true], ['60', true], ['0', false], ['61', false], ['', false],
                            ['12.5', false], [' 12', false], ['1e1', false], ['-3', false], [12, true], ['007', true]]) {
    assert.strictEqual(Config.lenValid(text), ok, JSON.stringify(text));
  }
});

test('the row as settings, the defaults where it says nothing usable', () => {
  const CASES = [
    {name: 'no row', row: {}, want: {len: 12, nums: '', piao: Flip.DEFAULT_NAME, bg: 0, img: ''}},
    {name: 'a first start', row: {user_name: 'a', backgroud_switch: 10, backgroud: 0, diy_len: 12, user_bgimg: '',
                                 definenums: '', piaoname: '中国人民银行'},
     want: {len: 12, nums: '', piao: '中国人民银行', bg: 0, img: ''}},
    {name: 'every value set', row: {backgroud: 3, diy_len: 20, user_bgimg: 'C:\\a.png', definenums: '1 2', piaoname: 'B'},
     want: {len: 20, nums: '1 2', piao: 'B', bg: 3, img: 'C:\\a.png'}},
    {name: 'lengths outside the rule', row: {diy_len: 61}, want: {len: 12, nums: '', piao: Flip.DEFAULT_NAME, bg: 0, img: ''}},
    {name: 'a length stored as a real or text', row: {diy_len: '30', backgroud: '2'},
     want: {len: 30, nums: '', piao: Flip.DEFAULT_NAME, bg: 2, img: ''}},
    {name: 'an empty text where a number is (a NULL read by the host)', row: {diy_len: '', backgroud: ''},
     want: {len: 12, nums: '', piao: Flip.DEFAULT_NAME, bg: 0, img: ''}},
  ];
  for (const c of CASES) assert.deepStrictEqual(Config.fromRow(c.row), c.want, c.name);
  assert.deepStrictEqual(Config.fromRow(null), CASES[0].want);
});

test('settings as the row, and back', () => {
  const row = Config.toRow({len: '25', nums: '  123 456 ', piao: '', bg: '3', img: '/home/a/b.png'});
  assert.deepStrictEqual(row, {diy_len: 25, definenums: '123 456', piaoname: Flip.DEFAULT_NAME, backgroud: 3,
                               user_bgimg: '/home/a/b.png'});
  assert.deepStrictEqual(Config.fromRow(row), {len: 25, nums: '123 456', piao: Flip.DEFAULT_NAME, bg: 3,
                                               img: '/home/a/b.png'});
});
