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

// Where the learner stands, with the furthest lesson kept beside the figures:
// a key that fell back suggests a review of the smallest lesson drilling it,
// and locks nothing.
test('the furthest lesson unlocked, the keys fallen back and the review', async (t) => {
  const all = good('0123456789.E', 120, 98);
  const CASES = [
    {name: 'a new learner: lesson 1', figures: {}, kept: 0, want: {unlocked: 0, reached: 0, weak: [], review: null, suggested: 0}},
    {name: 'the figures reach further than kept: the figures', figures: good('456', 120, 98), kept: 0,
     want: {unlocked: 1, reached: 1, weak: [], review: null, suggested: 1}},
    {name: 'a weak run does not take lesson 5 away; 2 below the targets: lesson 3 reviews it',
     figures: Object.assign({}, all, good('2', 60, 98)), kept: 4,
     want: {unlocked: 4, reached: 2, weak: ['2'], review: 2, suggested: 2}},
    {name: 'two keys fallen back: the smallest lesson drilling both',
     figures: Object.assign({}, all, good('5', 60, 98), good('0', 120, 80)), kept: 4,
     want: {unlocked: 4, reached: 0, weak: ['0', '5'], review: 3, suggested: 3}},
    {name: 'keys merely unpractised lately are no reason for a review',
     figures: good('456', 120, 98), kept: 4, want: {unlocked: 4, reached: 1, weak: [], review: null, suggested: 4}},
    {name: 'a kept value out of range counts as lesson 1 or the last',
     figures: {}, kept: 99, want: {unlocked: 6, reached: 0, weak: [], review: null, suggested: 6}},
    {name: 'a kept value that is no number', figures: {}, kept: 'x', want: {unlocked: 0, reached: 0, weak: [], review: null, suggested: 0}},
  ];
  for (const c of CASES) {
    await t.test(c.name, () => {
      const p = Course.plan(c.figures, TARGETS, c.kept);
      assert.deepStrictEqual(Object.assign({}, p, {weak: [...p.weak].sort()}), c.want);
    });
  }
});

test('what an unlock opens: the lessons and the keys new to the rows', () => {
  assert.deepStrictEqual(Course.unlocks(0, 1), {lessons: [1], keys: ['7', '8', '9']});
  assert.deepStrictEqual(Course.unlocks(1, 4), {lessons: [2, 3, 4], keys: ['0', '1', '2', '3', '.']});
  assert.deepStrictEqual(Course.unlocks(4, 5), {lessons: [5], keys: ['Enter']});
  assert.strictEqual(Course.unlocks(3, 3), null);
  assert.strictEqual(Course.unlocks(4, 2), null);
});

test('any lesson can be taken, its rows of its own keys', () => {
  const st = Course.state(good('456', 120, 98), TARGETS, 0);
  assert.strictEqual(st.index, 0, 'lesson 1 again, though the figures reach lesson 2');
  assert.deepStrictEqual(st.keys.map((k) => [k.key, k.ok]), [['4', true], ['5', true], ['6', true]]);
  assert.strictEqual(Course.state({}, TARGETS, 42).index, Course.LESSONS.length - 1);
  for (const r of Course.rows(Course.state({}, TARGETS, 2), 8, seeded(3))) assert.match(r, /^[1-9]{8}$/);
});
