// A flipping run's questions as a table: on the flipping screen's result,
// in a run's detail and in an exam result's detail.
var AnswersView = (function () {
  'use strict';

  // The columns: amounts right-aligned in figures of one width, the time right-aligned.
  var ALIGN = {2: 'amount', 3: 'amount', 6: 'num'};
  var LINES = ['flip.line1', 'flip.line2', 'flip.line3', 'flip.line4', 'flip.line5'];
  function lineName(n) { return T(LINES[n - 1]); }

  // rows: [{num, line, first, last, answer, entered (cents), handed, wrong
  // (pages), seconds, added (amounts, known while the result shows)}];
  // whose the totals are: the user's own, or a student's on the ranking.
  function draw(table, rows, enteredHead) {
    table.innerHTML = '';
    var head = document.createElement('tr');
    [T('flip.colNum'), T('flip.colAsk'), T('flip.colAnswer'), T(enteredHead || 'flip.colEntered'), T('flip.colMark'),
     T('flip.colWrong'), T('flip.colTime')].forEach(function (text, i) {
      var th = document.createElement('th');
      th.textContent = text;
      th.className = ALIGN[i] || '';
      head.appendChild(th);
    });
    table.appendChild(head);
    rows.forEach(function (r) {
      var tr = document.createElement('tr');
      var handed = r.handed !== false;
      var right = handed && Number(r.answer) === Number(r.entered);
      tr.className = !handed ? 'open' : right ? 'right' : 'wrong';
      var wrong = r.wrong.length > 6 ? r.wrong.slice(0, 6).join(T('list.sep')) + T('flip.more', {n: r.wrong.length})
                                     : r.wrong.join(T('list.sep'));
      // Not handed in: the sum so far while the result shows (the file
      // keeps no total of it), and the amounts added.
      var entered = handed ? Flip.printed(Number(r.entered))
                           : r.added === undefined ? T('flip.noPage') : Flip.printed(Number(r.entered));
      var mark = handed ? T(right ? 'flip.right' : 'flip.wrong')
                        : r.added === undefined ? T('flip.open') : T('flip.openAdded', {n: r.added});
      [r.num, T('flip.ask', {line: lineName(r.line), first: r.first, last: r.last}), Flip.printed(Number(r.answer)),
       entered, mark, right || !handed ? '' : wrong || T('flip.noPage'), T('unit.seconds', {n: Math.round(Number(r.seconds))})]
        .forEach(function (v, i) {
          var td = document.createElement('td');
          td.textContent = String(v);
          td.className = ALIGN[i] || '';
          tr.appendChild(td);
        });
      table.appendChild(tr);
    });
  }

  return {lineName: lineName, draw: draw};
})();
