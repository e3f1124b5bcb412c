// The host calls the page makes, built by the page's own model, for the
// database benchmarks: one JSON array per call, [function, arguments...].
//   node page_selects.js days DAY      the 30-day progress select ending on DAY
//   node page_selects.js history DAY   every call of the history screen
//   node page_selects.js window        the recent per-key window
//   node page_selects.js recent ID...  the recent per-key select over those runs
'use strict';
const model = '../webapp/js/model/';
const Progress = require(model + 'progress.js');
const Kinds = require(model + 'kinds.js');
const Keystats = require(model + 'keystats.js');
const Exam = require(model + 'exam.js');

const HISTORY_PAGE = 8;  // the history screen's rows per page
const ROW_LENGTH = 12;   // the settings' digits per row, by default

function days(day) {
  const [y, m, d] = day.split('-').map(Number);
  const q = Progress.daysSelect(Progress.lastDays(new Date(y, m - 1, d)));
  return [['jsTableGetOne', 'records', q.columns, q.where]];
}

const [what, ...args] = process.argv.slice(2);
let calls;
if (what === 'days') calls = days(args[0]);
else if (what === 'history') {
  const page = Progress.pageSelect(0, HISTORY_PAGE);
  calls = [['jsTableCount', 'records', ''], ['jsTableQuery', 'records', page.columns, page.where, page.order]]
      .concat(days(args[0]))
      .concat(Kinds.groups(ROW_LENGTH, 'digits', Exam.MINUTES).map((g) => {
        const b = Progress.bestSelect(g);
        return ['jsTableQuery', 'records', b.columns, b.where, b.order];
      }));
} else if (what === 'window') {
  const w = Keystats.windowSelect();
  calls = [['jsTableQuery', Keystats.TABLE, w.columns, w.where, w.order]];
} else if (what === 'recent') {
  const q = Keystats.recentSelect(args);
  calls = [['jsTableGetOne', Keystats.TABLE, q.columns, q.where]];
} else {
  process.stderr.write('usage: node page_selects.js days DAY | history DAY | window | recent ID...\n');
  process.exit(2);
}
calls.forEach((c) => process.stdout.write(JSON.stringify(c) + '\n'));
