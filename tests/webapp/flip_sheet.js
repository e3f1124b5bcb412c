// What the voucher-flipping screen will ask at the n-th run of a booklet,
// for the end-to-end test to answer: one line per question, "line first
// last answer" and then the amounts of its pages as typed.
//   node flip_sheet.js BOOKLET-NAME N COUNT
'use strict';
const Flip = require('../../webapp/js/model/flip.js');

const [name, n, count] = process.argv.slice(2);
const book = Flip.booklet(name);
for (const q of Flip.questions(Flip.sheetSeed(name, Number(n)), Flip.QUESTIONS).slice(0, Number(count))) {
  const amounts = [];
  for (let p = q.first; p <= q.last; p++) amounts.push(Flip.typed(book.pages[p - 1][q.line - 1]));
  process.stdout.write([q.line, q.first, q.last, Flip.typed(Flip.answer(book, q)), ...amounts].join(' ') + '\n');
}
