// The teacher's ranking: the order of each kind with ties, the files set
// apart and why, the class's spread, and the CSV table.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const Ranking = require('../../../webapp/js/model/ranking.js');
const C = require('./class_exam.js');

const file = (name, text) => ({name, text});

test('voucher flipping: right totals, then time; equal results share a place', () => {
  const e = C.exam('flip');
  const SITTERS = [
    // student, right, seconds, place
    ['5', 6, 400, 4],
    ['3', 9, 590, 2],
    ['12', 9, 600, 3],
    ['4', 10, 600, 1],
    ['2', 6, 400, 4],
    ['1', 0, 600, 6],
  ];
  const r = Ranking.rank(e, SITTERS.map(([n, right, seconds]) => file(n + '.vxresult', C.resultText(e, n, {right, seconds}))));
  assert.deepStrictEqual(r.apart, []);
  assert.deepStrictEqual(r.ranked.map((x) => [x.student, x.place]),
                         [['4', 1], ['3', 2], ['12', 3], ['2', 4], ['5', 4], ['1', 6]], 'ties by student number');
  for (const [n, right, seconds, place] of SITTERS) {
    const x = r.ranked.find((y) => y.student === n);
    assert.deepStrictEqual([x.figures.right, x.figures.seconds, x.place, x.name], [right, seconds, place, n + '.vxresult']);
  }
  assert.strictEqual(r.spread.count, 6);
  assert.strictEqual(r.spread.best, 10);
  assert.strictEqual(r.spread.median, 7.5);
  const shares = Object.fromEntries(r.spread.levels.map((l) => [l.level, l.share]));
  assert.deepStrictEqual([shares[10], shares[9], shares[6], shares[0], shares[8]], [1 / 6, 2 / 6, 2 / 6, 1 / 6, 0]);
  assert.strictEqual(r.spread.levels[0].level, 10, 'best level first');
  assert.strictEqual(r.spread.levels.length, 11);
});

test('a timed test: net KPH, then accuracy; its levels', () => {
  const e = C.exam('timed');
  const SITTERS = [['1', 12500, 99], ['2', 8000, 98], ['3', 8000, 99.5], ['4', 4999, 90], ['5', 10000, 97]];
  const r = Ranking.rank(e, SITTERS.map(([n, netKph, rate]) => file(n, C.resultText(e, n, {netKph, rate}))));
  assert.deepStrictEqual(r.ranked.map((x) => x.student), ['1', '5', '3', '2', '4']);
  assert.deepStrictEqual(r.ranked.map((x) => x.place), [1, 2, 3, 4, 5]);
  assert.strictEqual(r.spread.median, 8000);
  assert.deepStrictEqual(r.spread.levels.map((l) => [l.level, l.count]),
                         [['expert', 1], ['skilled', 1], ['pass', 2], ['basic', 0], ['starter', 1]]);
  assert.strictEqual(r.spread.levels.reduce((s, l) => s + l.share, 0), 1);
});

test('files that fail their check, repeat a number or are no result are set apart and named', () => {
  const e = C.exam('flip');
  const good = C.resultText(e, '101', {right: 5});
  const edited = JSON.parse(C.resultText(e, '102', {right: 3}));
  edited.figures.right = 10;
  const files = [
    file('a-101.vxresult', good),
    file('b-101-copy.vxresult', good),                                   // the same result copied: counts once
    file('c-102.vxresult', JSON.stringify(edited)),
    file('d-103-first.vxresult', C.resultText(e, '103', {right: 4})),   // sat twice: both apart
    file('e-103-again.vxresult', C.resultText(e, '103', {right: 9})),
    file('f-other.vxresult', C.resultText(C.exam('flip', 9), '104')),
    file('g-broken.vxresult', good.slice(0, 40)),
    file('h-unreadable.vxresult', null),
    file('i-104.vxresult', C.resultText(e, '104', {right: 7})),
  ];
  const r = Ranking.rank(e, files);
  assert.deepStrictEqual(r.ranked.map((x) => [x.student, x.place]), [['104', 1], ['101', 2]]);
  assert.deepStrictEqual(r.apart.map((a) => [a.name, a.reason, a.student]), [
    ['b-101-copy.vxresult', 'copy', '101'],
    ['c-102.vxresult', 'edited', '102'],
    ['d-103-first.vxresult', 'repeat', '103'],
    ['e-103-again.vxresult', 'repeat', '103'],
    ['f-other.vxresult', 'otherExam', '104'],
    ['g-broken.vxresult', 'notJson', null],
    ['h-unreadable.vxresult', 'unreadable', null],
  ]);
  assert.strictEqual(r.apart[0].of, 'a-101.vxresult');
  assert.strictEqual(r.spread.count, 2);
});

test('no result at all', () => {
  const r = Ranking.rank(C.exam('timed'), []);
  assert.deepStrictEqual([r.ranked, r.apart, r.spread.count, r.spread.best, r.spread.median], [[], [], 0, 0, 0]);
  assert.ok(r.spread.levels.every((l) => l.share === 0));
  assert.strictEqual(Ranking.csv(r), '名次,学号,净速度(KPH),正确率(%),字数,错误,耗时(s)\r\n');
});

test('the class\'s table as CSV, as the history export writes it', () => {
  const e = C.exam('flip');
  const r = Ranking.rank(e, [file('1', C.resultText(e, '1', {right: 9, done: 10, seconds: 512, pages: 180, rate: 90})),
                             file('2', C.resultText(e, '2', {right: 9, done: 9, seconds: 512, pages: 180, rate: 100}))]);
  assert.strictEqual(Ranking.csv(r), '名次,学号,答对,已答,耗时(s),翻页,正确率(%)\r\n' +
                                     '1,1,9,10,512,180,90.00\r\n1,2,9,9,512,180,100.00\r\n');
  const t = C.exam('timed');
  const tr = Ranking.rank(t, [file('9', C.resultText(t, '9', {netKph: 9876.4, rate: 98.456, chars: 820, errors: 3, seconds: 300}))]);
  assert.strictEqual(Ranking.csv(tr).split('\r\n')[1], '1,9,9876,98.46,820,3,300');
});

test('median of odd and even counts', () => {
  for (const [values, m] of [[[], 0], [[3], 3], [[1, 9], 5], [[9, 1, 5], 5], [[4, 1, 3, 2], 2.5]]) {
    assert.strictEqual(Ranking.median(values), m, JSON.stringify(values));
  }
});
