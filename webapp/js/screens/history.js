// The runs, newest first, a page at a time; the last 30 days and the
// personal bests of every kind below them.
var Screens = window.Screens || (window.Screens = {});
Screens.history = (function () {
  'use strict';
  var PAGE = 8;
  var page = 0, sel = 0, rows = [], confirmAll = false;

  function cell(tr, value) {
    var td = document.createElement('td');
    td.textContent = value === undefined || value === null ? '' : String(value);
    tr.appendChild(td);
  }

  function list() {
    var total = Host.count('records', '');
    var pages = Math.max(1, Math.ceil(total / PAGE));
    page = Math.min(Math.max(0, page), pages - 1);
    var q = Progress.pageSelect(page, PAGE);
    rows = Host.query('records', q.columns, q.where, q.order);
    sel = Math.min(sel, Math.max(0, rows.length - 1));
    App.text('histPage', '第 ' + (page + 1) + '/' + pages + ' 页，共 ' + total + ' 条');
    var body = App.$('histRows');
    body.innerHTML = '';
    rows.forEach(function (row, i) {
      var tr = document.createElement('tr');
      if (i === sel) tr.className = 'sel';
      [row.date_time, row.typedesc, row.totalsec, Number(row.speed).toFixed(1), Number(row.rate).toFixed(2) + '%',
       row.totalnum, row.errnum].forEach(function (v) { cell(tr, v); });
      body.appendChild(tr);
    });
  }

  function progress() {
    var days = Progress.lastDays(new Date());
    var q = Progress.daysSelect(days);
    var figures = Progress.readDays(Host.getOne('records', q.columns, q.where), days);
    Charts.days(App.$('speedChart'), '最近 30 天速度（字/分）', figures);
    Charts.rates(App.$('rateChart'), '最近 30 天正确率（%）', figures);
    var body = App.$('bestRows');
    body.innerHTML = '';
    Kinds.GROUPS.forEach(function (group) {
      var b = Progress.bestSelect(group);
      var best = Host.query('records', b.columns, b.where, b.order)[0];
      var tr = document.createElement('tr');
      cell(tr, group.label);
      if (best) {
        cell(tr, Number(best.score).toFixed(1));
        cell(tr, Number(best.speed).toFixed(1) + ' 字/分');
        cell(tr, String(best.date_time || '').slice(0, 10));
      } else {
        var td = document.createElement('td');
        td.colSpan = 3;
        td.className = 'none';
        td.textContent = '还没有记录';
        tr.appendChild(td);
      }
      body.appendChild(tr);
    });
  }

  function message(text) { App.text('histMsg', text); }

  return {
    show: function (arg) {
      if (arg && arg.first) { page = 0; sel = 0; }
      confirmAll = false;
      message('');
      list();
      progress();
    },
    key: function (key) {
      if (confirmAll) {
        confirmAll = false;
        if (key === 'Enter') {
          Host.remove('records', ''); Host.remove(Keystats.TABLE, ''); page = 0; list(); progress(); message('已删除全部记录');
        }
        else message('');
        return;
      }
      if (key === '6') page++;
      else if (key === '4') page--;
      else if (key === '2') sel = Math.min(sel + 1, rows.length - 1);
      else if (key === '8') sel = Math.max(sel - 1, 0);
      else if (key === 'Enter') { if (rows[sel]) App.go('record', {id: rows[sel].id}); return; }
      else if (key === '.' || key === 'Delete') {
        var row = rows[sel];
        if (!row) return;
        Host.remove('records', 'id=' + parseInt(row.id, 10));
        Host.remove(Keystats.TABLE, Keystats.runSelect(row.id).where);
        list(); progress();
        message('已删除一条记录');
        return;
      } else if (key === '*') {
        confirmAll = true;
        message('按 Enter 确认删除全部记录，其他键取消');
        return;
      } else return;
      message('');
      list();
    }
  };
})();
