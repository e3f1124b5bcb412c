// Chart axes on round steps: the grid lines of the charts, and the
// rules every axis keeps over many ranges.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const seeded = require('./seeded.js');
const Scale = require('../../../webapp/js/model/scale.js');

test('axes of the charts seen with odd grid lines', async (t) => {
  const CASES = [
    {name: 'speeds up to 493: hundreds, not 123, 247, 370', low: 0, high: 493, whole: false, labels: ['0', '200', '400', '600']},
    {name: 'a count of 1: whole lines', low: 0, high: 1, whole: true, labels: ['0', '1']},
    {name: 'counts up to 1.5 (room above a bar): no 0.8', low: 0, high: 1.5, whole: true, labels: ['0', '1', '2']},
    {name: 'counts up to 7', low: 0, high: 7, whole: true, labels: ['0', '2', '4', '6', '8']},
    {name: 'accuracy from 70 to 100', low: 70, high: 100, whole: false, labels: ['70', '80', '90', '100']},
    {name: 'accuracy from 90 to 100', low: 90, high: 100, whole: false, labels: ['90', '95', '100']},
    {name: 'a run\'s speed up to 1527', low: 0, high: 1527, whole: false, labels: ['0', '500', '1000', '1500', '2000']},
    {name: 'nothing at all: one whole step', low: 0, high: 0, whole: true, labels: ['0', '1']},
    {name: 'small fractions keep their decimals', low: 0, high: 0.8, whole: false, labels: ['0.0', '0.2', '0.4', '0.6', '0.8']},
  ];
  for (const c of CASES) {
    await t.test(c.name, () => {
      const ax = Scale.axis(c.low, c.high, 4, c.whole);
      assert.deepStrictEqual(ax.values.map((v) => Scale.label(v, ax)), c.labels);
    });
  }
});

test('every axis: round steps from below the lowest to above the highest, at most five lines', () => {
  const rand = seeded(28);
  const round = (step) => {
    const mag = Math.pow(10, Math.floor(Math.log10(step) + 1e-9));
    return [1, 2, 5, 10].some((m) => Math.abs(step - m * mag) < 1e-9 * step) || (mag >= 10 && Math.abs(step - 2.5 * mag) < 1e-9);
  };
  for (let i = 0; i < 2000; i++) {
    const whole = rand() < 0.5;
    const low = rand() < 0.5 ? 0 : Math.floor(rand() * 90);
    const high = low + rand() * Math.pow(10, Math.floor(rand() * 6));
    const ax = Scale.axis(low, high, 4, whole);
    const at = `${low}..${high} ${whole}`;
    assert.ok(round(ax.step), `${at}: step ${ax.step}`);
    if (whole) assert.ok(Number.isInteger(ax.step), at);
    assert.ok(ax.low <= low && ax.top >= high, `${at}: ${ax.low}..${ax.top}`);
    assert.ok(ax.values.length >= 2 && ax.values.length <= 5, `${at}: ${ax.values}`);
    ax.values.forEach((v, k) => assert.ok(Math.abs(v - (ax.low + k * ax.step)) < 1e-9 * Math.max(1, ax.top), at));
    assert.strictEqual(new Set(ax.values.map((v) => Scale.label(v, ax))).size, ax.values.length, `${at}: labels repeat`);
  }
});
