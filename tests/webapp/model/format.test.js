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
