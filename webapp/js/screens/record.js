// One run in full, read afresh by its id (the list shows only some
// columns): its kind once, its figures with their units, and the result
// view from its stored key rows, or a voucher-flipping run's questions from
// the host's questions table.
var Screens = window.Screens || (window.Screens = {});
Screens.record = (function () {
  'use strict';
  var FIELDS = [['date_time', 'record.time'], ['typedesc', 'record.kind'], ['totalsec', 'record.secs'],
                ['speed', 'record.speed'], ['rate', 'record.rate'], ['score', 'record.score'], ['totalnum', 'record.total'],
                ['errnum', 'record.errors'], ['bknum', 'record.back'], ['errstr', 'record.errStr'],
                ['piaonum', 'record.piaonum']];
  // Shown across the columns below them: a list as long as the run's slips.
  var WIDE = ['errstr'];

  function shown(name, v, row) {
    var flip = Kinds.describe(row).kind === 'flip';
    if (name === 'typedesc') return Kinds.describe(row).kind ? Kinds.name(row) : Kinds.name(row) + '  ' + (v || '');
    if (name === 'speed') return T('unit.speed', {n: Format.speed(v)});
    if (name === 'score') return flip ? T('unit.right', {n: Number(v)}) : T('unit.points', {n: Format.score(v)});
    if (name === 'rate') return Format.rate(v);
    if (name === 'errstr') return Format.digitsShown(v, row.errnum);
    if (name === 'piaonum') return Number(v) ? v : '—';
    if (name === 'errnum' && flip) return T('record.wrongTotals', {n: v});
    return v;
  }

  function questions(row) {
    var table = App.$('recordQuestions');
    table.innerHTML = '';
    if (Kinds.describe(row).kind !== 'flip') return;
    AnswersView.draw(table, Store.runQuestions(row.id));
  }

  return {
    show: function (arg) {
      var row = Store.run(arg.id);
      var body = App.$('recordRows'), wide = App.$('recordWide');
      body.innerHTML = '';
      wide.innerHTML = '';
      var found = !!row;
      var fields = found ? FIELDS : [['', 'record.gone']];
      fields.forEach(function (f) {
        var tr = document.createElement('tr');
        var th = document.createElement('th'); th.textContent = T(f[1]);
        var td = document.createElement('td');
        var v = f[0] ? shown(f[0], row[f[0]], row) : '';
        td.textContent = v === undefined || v === null ? '' : String(v);
        tr.appendChild(th); tr.appendChild(td); (WIDE.indexOf(f[0]) >= 0 ? wide : body).appendChild(tr);
      });
      if (found) questions(row); else App.$('recordQuestions').innerHTML = '';
      var detail = App.$('recordDetail');
      if (found && Kinds.describe(row).kind !== 'flip') {
        ResultView.draw(detail, row, Store.runKeys(row.id));
      } else detail.innerHTML = '';
    },
    // Esc and "/" go back to the list it came from, as Enter does.
    back: function () { App.go('history'); return true; },
    key: function (key) { if (key === 'Enter') App.go('history'); }
  };
})();
