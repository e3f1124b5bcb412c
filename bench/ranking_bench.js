// The teacher's ranking of a class's result files, as the page's model does
// it: 40 sitters of a ten-minute timed test (about 220 rows each, the
// longest results a sitting writes) and of a voucher-flipping sheet, every
// file read, its check code made again, the whole ranked. Prints one JSON
// line: milliseconds per ranking (median of the runs) for each kind.
//   node ranking_bench.js [SITTERS]
'use strict';
const path = require('node:path');
const model = path.join(__dirname, '../webapp/js/model/');
const ExamFile = require(model + 'exam_file.js');
const Ranking = require(model + 'ranking.js');
const seeded = require('../tests/webapp/model/seeded.js');
const C = require('../tests/webapp/model/class_exam.js');

const sitters = Number(process.argv[2] || 40);
const RUNS = 25;
const ROWS = 220;

function files(kind, itemCount) {
  const e = C.exam(kind, 5, kind === 'timed' ? {minutes: 10} : {});
  const rand = seeded(9);
  const out = [];
  for (let i = 0; i < sitters; i++) {
    const figures = kind === 'timed' ? {netKph: Math.round(4000 + rand() * 9000), rate: Math.round(9000 + rand() * 1000) / 100}
                                     : {right: Math.floor(rand() * 11), seconds: Math.round(300 + rand() * 300)};
    out.push({name: `2027A-${1000 + i}.vxresult`, text: C.resultText(e, String(1000 + i), figures, itemCount)});
  }
  return {e, out};
}

function median(values) { return values.sort((a, b) => a - b)[values.length >> 1]; }

const report = {sitters};
for (const [kind, items] of [['timed', ROWS], ['flip', 10]]) {
  const {e, out} = files(kind, items);
  const times = [];
  for (let r = 0; r < RUNS; r++) {
    const t0 = process.hrtime.bigint();
    const ranking = Ranking.rank(e, out);
    times.push(Number(process.hrtime.bigint() - t0) / 1e6);
    if (ranking.ranked.length !== sitters) throw new Error('not every file ranked');
  }
  report[kind + '_ms'] = Math.round(median(times) * 100) / 100;
  report[kind + '_bytes'] = out.reduce((n, f) => n + Buffer.byteLength(f.text), 0);
}
process.stdout.write(JSON.stringify(report) + '\n');
