// The first rows every sitter of a timed test's exam file gets, from the
// page's own model, for the end-to-end test to type: one row a line.
//   node exam_rows.js EXAM-FILE COUNT
'use strict';
const fs = require('node:fs');
const ExamFile = require('../../webapp/js/model/exam_file.js');

const [file, count] = process.argv.slice(2);
const read = ExamFile.parseExam(fs.readFileSync(file, 'utf8'));
if (read.error) throw new Error(`${file}: ${read.error}`);
const plan = ExamFile.plan(read.exam);
for (let i = 0; i < Number(count); i++) process.stdout.write(plan.make() + '\n');
