// An exam of either kind and the result files of its sitters, made with
// seeded bytes so that tests and the bench repeat.
'use strict';
const seeded = require('./seeded.js');
const ExamFile = require('../../../webapp/js/model/exam_file.js');

function bytesFrom(seed) {
  const rand = seeded(seed);
  return (n) => Array.from({length: n}, () => Math.floor(rand() * 256));
}

const FIELDS = {
  flip: {title: '翻打传票 第3套', class: '2027A', kind: 'flip', minutes: 10, booklet: '中国工商银行', sheet: 3},
  timed: {title: '限时测试 5分钟', class: '2027A', kind: 'timed', minutes: 5, content: 'digits', length: 12},
};

function exam(kind, seed = 1, changes = {}) {
  return ExamFile.make(Object.assign({}, FIELDS[kind], changes), bytesFrom(seed));
}

// Figures given are kept; the rest are plausible.
function figures(kind, given) {
  const base = kind === 'flip'
    ? {right: 7, done: 8, questions: 10, seconds: 600, pages: 160, keys: 1100, rate: 87.5}
    : {netKph: 9000, grossKph: 9800, rate: 97.5, keyRate: 96.1, chars: 800, errors: 20, seconds: 300, speed: 160, rows: 66};
  return Object.assign(base, given);
}

function items(kind, n) {
  return Array.from({length: n}, (_, i) => kind === 'flip'
    ? {num: i + 1, line: 1 + (i % 5), first: 1 + i, last: 20 + i, answer: '12345.67', entered: i % 3 ? '12345.67' : '12345.76',
       right: i % 3 !== 0, seconds: 55.5, wrong: i % 3 ? [] : [4 + i]}
    : {num: i + 1, want: '123456789012', typed: i % 4 ? '123456789012' : '123456789013', errors: i % 4 ? 0 : 1});
}

// The text of a result file of `student` with the figures given.
function resultText(e, student, given = {}, itemCount = 10) {
  return ExamFile.resultText(ExamFile.result(e, {student, finished: '2027-01-01 09:30:00',
                                                 figures: figures(e.kind, given), items: items(e.kind, itemCount)}));
}

module.exports = {bytesFrom, FIELDS, exam, figures, items, resultText};
