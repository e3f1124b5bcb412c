// A class's shared folder as the ranking finds it after an exam, for the
// screens to be looked at: a voucher-flipping exam file (a title made in
// Chinese) in FOLDER/flip and a timed one (made in English) in FOLDER/timed,
// three sitters' result files beside each, and an edited copy set apart.
//   node exam_folder.js FOLDER
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const ExamFile = require('../../webapp/js/model/exam_file.js');
const C = require('./model/class_exam.js');

const folder = process.argv[2];
const sitters = {
  flip: [['101', {right: 9, done: 10, seconds: 588}], ['102', {right: 7, done: 9, seconds: 600}],
         ['103', {right: 9, done: 10, seconds: 541}]],
  timed: [['101', {netKph: 10250, rate: 98.75}], ['102', {netKph: 7400, rate: 96.5}],
          ['103', {netKph: 12875, rate: 99.25}]],
};
const titles = {flip: {}, timed: {title: 'Timed test 5 min digits 12 per row'}};
const exams = {};
for (const kind of ['flip', 'timed']) {
  const e = exams[kind] = C.exam(kind, kind === 'flip' ? 7 : 8, titles[kind]);
  const dir = path.join(folder, kind);
  fs.mkdirSync(dir, {recursive: true});
  fs.writeFileSync(path.join(dir, 'exam.vxexam'), ExamFile.examText(e));
  for (const [student, given] of sitters[kind]) {
    const name = ExamFile.resultName(e, student, '20270101-093000');
    fs.writeFileSync(path.join(dir, name), C.resultText(e, student, given, kind === 'flip' ? 10 : 8));
  }
}
const edited = C.resultText(exams.flip, '104', {right: 5}).replace('"right": 5', '"right": 10');
fs.writeFileSync(path.join(folder, 'flip', '2027A-104-edited.vxresult'), edited);
