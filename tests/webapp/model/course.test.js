// The course: which lesson the stored figures put a learner in, what each
// key lacks, and the rows of each lesson.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const seeded = require('./seeded.js');
const Course = require('../../../webapp/js/model/course.js');

const TARGETS = {speed: 100, rate: 95};
// Keys at a speed (keys per minute) and accuracy over `wanted` keystrokes.
function good(keys, speed, rate, wanted) {
  const out = {};
  keys.split('').forEach((k) => {
    const n = wanted || 40;
    out[k === 'E' ? 'Enter' : k] = {wanted: n, count: n, errnum: Math.round(n * (100 - rate) / 100), timed: n,
                                    totalms: n * 60000 / speed};
  });
  return out;
}

test('the lesson follows the figures', async (t) => {
  const cases = [
    ['a new learner starts at 4 5 6', {}, 0],
    ['4 5 6 fast and sure: 7 8 9 unlocks', good('456', 120, 98), 1],
    ['one key short of the speed keeps the lesson', Object.assign(good('456789', 120, 98), good('9', 90, 98)), 1],
    ['one key short of the accuracy keeps the lesson', Object.assign(good('456789', 120, 98), good('7', 120, 90)), 1],
    ['too few keystrokes of a key tell nothing yet', Object.assign(good('456789', 120, 98), good('8', 200, 100, 5)), 1],
    ['every digit: the point', good('0123456789', 120, 98), 4],
    ['the point too: the amounts, Enter checked', good('0123456789.', 120, 98), 5],
    ['Enter too: every key', good('0123456789.E', 120, 98), 6],
    ['a key that fell back sends the learner back to its lesson', Object.assign(good('0123456789.E', 120, 98), good('2', 60, 98)), 2],
  ];
  for (const [name, figures, index] of cases) {
    await t.test(name, () => assert.strictEqual(Course.state(figures, TARGETS).index, index));
  }
  await t.test('after the last lesson the last is kept and called done', () => {
    const st = Course.state(good('0123456789.E', 120, 98), TARGETS);
    assert.strictEqual(st.done, true);
    assert.strictEqual(st.index, Course.LESSONS.length - 1);
  });
});

test('how far each key is from the targets', () => {
  const st = Course.state(Object.assign(good('4', 120, 100), good('5', 50, 90), good('6', 100, 95, 3)), TARGETS);
  assert.deepStrictEqual(st.keys.map((k) => [k.key, k.speed && Math.round(k.speed), k.rate && Math.round(k.rate), k.ok]),
                         [['4', 120, 100, true], ['5', 50, 90, false], ['6', null, null, false]]);
  // The weakest keys come up most: 5 slowest and most missed; 6, met three
  // times, between, its lacking presses taken at the average of the three.
  const [four, five, six] = st.weights.weights;
  assert.deepStrictEqual([four, five], [1, 5]);
  assert.ok(six > four && six < five, String(six));
  assert.deepStrictEqual(st.weights.favoured, ['5']);
});

test('each lesson drills only its keys, in its form', () => {
  Course.LESSONS.forEach((lesson, i) => {
    const st = Course.state({}, TARGETS);
    st.lesson = lesson;
    st.weights = require('../../../webapp/js/model/rows.js').weights({}, lesson.keys.replace('.', '').split(''));
    const rows = Course.rows(st, 12, seeded(i + 1));
    assert.strictEqual(rows.length, 8);
    rows.forEach((r) => {
      for (const c of r) assert.ok(lesson.keys.includes(c), `${lesson.name}: ${r}`);
      if (lesson.form === 'point') assert.match(r, /^[0-9]+\.[0-9]+$/);
      if (lesson.form === 'amounts') assert.match(r, /^([1-9][0-9]*|0)\.[0-9]{2}$/);
      if (lesson.form === 'digits') assert.match(r, /^[0-9]{12}$/);
    });
  });
});
