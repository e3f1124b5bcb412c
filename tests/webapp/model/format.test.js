// The figures as every screen writes them.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const Format = require('../../../webapp/js/model/format.js');

test('clocks, speeds, scores and accuracies', () => {
  const CASES = [
    ['clock', 0, '0:00'], ['clock', 0.2, '0:01'], ['clock', 59.5, '1:00'], ['clock', 61, '1:01'], ['clock', 600, '10:00'],
    ['clock', -3, '0:00'], ['clock', '', '0:00'],
    ['speed', 121.25, '121.3'], ['speed', '88', '88.0'], ['speed', '', '0.0'],
    ['score', 12.34, '12.3'], ['rate', 97.5, '97.50%'], ['rate', '100', '100.00%'], ['rate', null, '0.00%'],
    ['two', 5, '05'], ['two', 12, '12'], ['num', '', 0], ['num', 'x', 0], ['num', '3.5', 3.5], ['num', undefined, 0],
  ];
  for (const [fn, value, want] of CASES) assert.strictEqual(Format[fn](value), want, `${fn}(${JSON.stringify(value)})`);
});

test('mistyped characters and time stamps', () => {
  const Texts = require('../../../webapp/js/model/texts.js');
  Texts.define('zh', require('../../../webapp/js/texts/zh.js'));
  Texts.define('en', require('../../../webapp/js/texts/en.js'));
  Texts.use('en');
  const long = '1234567890'.repeat(4);
  const CASES = [
    ['digitsShown', '', 'none (all right)'], ['digitsShown', null, 'none (all right)'],
    ['digitsShown', '7', '7'], ['digitsShown', '0228', '0, 2, 2, 8'],
    // The cut: 40 shown whole, the 41st cut with the count.
    ['digitsShown', long, long.split('').join(', ')],
    ['digitsShown', long + '5', long.split('').join(', ') + '… (41 in all)'],
    ['stamp', new Date(2027, 0, 2, 3, 4, 5), '20270102-030405'],
    ['stamp', new Date(1999, 11, 31, 23, 59, 59), '19991231-235959'],
    ['localTime', new Date(2027, 0, 2, 3, 4, 5), '2027-01-02 03:04:05'],
    ['localTime', new Date(2030, 9, 10, 12, 0, 0), '2030-10-10 12:00:00'],
  ];
  for (const [fn, value, want] of CASES) assert.strictEqual(Format[fn](value), want, `${fn}(${JSON.stringify(value)})`);
  // Errors with no wanted character mistyped (extra keys alone): none, but not all right.
  const RUNS = [['', 0, 'none (all right)'], ['', '0', 'none (all right)'], ['', 4, 'none'], ['', '2', 'none'],
                ['28', 3, '2, 8']];
  for (const [errstr, errors, want] of RUNS) assert.strictEqual(Format.digitsShown(errstr, errors), want, `${errstr}/${errors}`);
  Texts.use('zh');
  assert.strictEqual(Format.digitsShown('02'), '0、2');
  assert.strictEqual(Format.digitsShown(''), require('../../../webapp/js/texts/zh.js')['errs.none']);
});
