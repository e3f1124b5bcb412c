// The runs, newest first, a page at a time; below them the last 30 days
// (every run, or one kind's, stepped with + and -) and the personal bests
// of each kind at the row length set.
var Screens = window.Screens || (window.Screens = {});
Screens.history = (function () {
  'use strict';
  var PAGE = 8;
  var page = 0, sel = 0, rows = [];
  // A deletion waiting for its Enter: 'one' (the selected run), 'all', or none.
  var pending = null;
  var filter = 0;  // index into Kinds.FILTERS

  function cell(tr, value) {
    var td = document.createElement('td');
    td.textContent = value === undefined || value === null ? '' : String(value);
    tr.appendChild(td);
  }

  function list() {
    var total = Store.count(Progress.countSelect());
    var pages = Math.max(1, Math.ceil(total / PAGE));
    page = Math.min(Math.max(0, page), pages - 1);
    rows = Store.rows(Progress.pageSelect(page, PAGE));
    sel = Math.min(sel, Math.max(0, rows.length - 1));
    App.text('histPage', T('history.page', {page: page + 1, pages: pages, total: total}));
    var body = App.$('histRows');
    body.innerHTML = '';
    rows.forEach(function (row, i) {
      var tr = document.createElement('tr');
      if (i === sel) tr.className = pending === 'one' ? 'sel doomed' : 'sel';
      [row.date_time, Kinds.name(row), row.totalsec, Format.speed(row.speed), Format.rate(row.rate),
       row.totalnum, row.errnum].forEach(function (v) { cell(tr, v); });
      body.appendChild(tr);
    });
  }

  function kindShown() {
    var kind = Kinds.FILTERS[filter];
    if (!kind) return T('kind.all');
    return T(kind === 'timed' ? 'kind.timedAll' : Kinds.KINDS[kind].text);
  }

  // A best's figure with its unit: right totals for voucher flipping,
  // points for the rest.
  function bestFigure(best, record) {
    return Kinds.describe(record).kind === 'flip' ? T('unit.right', {n: Number(best.score)})
                                                  : T('unit.points', {n: Format.score(best.score)});
  }

  function progress() {
    var days = Progress.lastDays(new Date());
    var q = Progress.daysSelect(days, Kinds.filterWhere(Kinds.FILTERS[filter]));
    var figures = Progress.readDays(Store.one(q), days);
    var kind = kindShown();
    Charts.days(App.$('speedChart'), T('history.speedChart', {kind: kind}), figures);
    Charts.rates(App.$('rateChart'), T('history.rateChart', {kind: kind}), figures);
    var body = App.$('bestRows');
    body.innerHTML = '';
    var c = App.config(), p = App.prefs();
    App.text('bestTitle', T('history.bests', {len: c.len}));
    Kinds.groups(c.len, p.testContent, Exam.MINUTES).forEach(function (group) {
      var best = Store.best(group);
      var tr = document.createElement('tr');
      cell(tr, Kinds.name(group.record));
      if (best) {
        cell(tr, bestFigure(best, group.record));
        // Month and day: the year would not fit beside the longest names.
        cell(tr, String(best.date_time || '').slice(5, 10));
      } else {
        var td = document.createElement('td');
        td.colSpan = 2;
        td.className = 'none';
        td.textContent = T('history.noBest');
        tr.appendChild(td);
      }
      body.appendChild(tr);
    });
  }

  function message(text, warn) { App.say('histMsg', text, warn); }

  return {
    show: function (arg) {
      if (arg && arg.first) { page = 0; sel = 0; }
      pending = null;
      message('');
      list();
      progress();
    },
    key: function (key) {
      if (pending) {
        var what = pending;
        pending = null;
        if (key !== 'Enter') { list(); message(T('history.kept')); return; }
        if (what === 'all') {
          var all = Store.deleteAll();
          if (all) page = 0;
          message(T(all ? 'history.deletedAll' : 'history.notDeleted'), !all);
        } else {
          var one = !!rows[sel] && Store.deleteRun(rows[sel].id);
          message(T(one ? 'history.deletedOne' : 'history.notDeleted'), !one);
        }
        list(); progress();
        return;
      }
      if (key === '+' || key === '-') {
        filter = (filter + (key === '+' ? 1 : Kinds.FILTERS.length - 1)) % Kinds.FILTERS.length;
        progress();
        return;
      }
      if (key === '6') page++;
      else if (key === '4') page--;
      else if (key === '2') sel = Math.min(sel + 1, rows.length - 1);
      else if (key === '8') sel = Math.max(sel - 1, 0);
      else if (key === 'Enter') { if (rows[sel]) App.go('record', {id: rows[sel].id}); return; }
      else if (key === '.' || key === 'Delete') {
        if (!rows[sel]) return;
        pending = 'one';
        list();
        message(T('history.confirmOne', {time: rows[sel].date_time, kind: Kinds.name(rows[sel])}), true);
        return;
      } else if (key === '*') {
        if (!rows.length) return;
        pending = 'all';
        message(T('history.confirmAll'), true);
        return;
      } else return;
      message('');
      list();
    }
  };
})();
