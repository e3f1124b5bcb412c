// One run in full, read afresh by its id (the list shows only some
// columns), with its result view from the stored key rows.
var Screens = window.Screens || (window.Screens = {});
Screens.record = (function () {
  'use strict';
  var FIELDS = [['date_time', '时间'], ['category', '类别'], ['typedesc', '类型'], ['totalsec', '用时（秒）'],
                ['speed', '速度（字/分）'], ['rate', '正确率（%）'], ['score', '综合成绩'], ['totalnum', '输入字数'],
                ['errnum', '错误'], ['bknum', '退格'], ['errstr', '打错的字符'], ['piaonum', '票据张数']];

  function shown(name, v) {
    if (name === 'speed' || name === 'score') return Number(v).toFixed(1);
    if (name === 'rate') return Number(v).toFixed(2);
    if (name === 'errstr') return App.digitsShown(v);
    if (name === 'piaonum') return Number(v) ? v : '—';
    if (name === 'category') return Kinds.nameOf(v) + '（' + (v === '' || v === null ? '无' : v) + '）';
    return v;
  }

  return {
    show: function (arg) {
      var row = Host.getOne('records', '*', 'id=' + parseInt(arg.id, 10));
      var body = App.$('recordRows');
      body.innerHTML = '';
      var fields = row && row.id !== undefined ? FIELDS : [['', '这条记录已不存在']];
      fields.forEach(function (f) {
        var tr = document.createElement('tr');
        var th = document.createElement('th'); th.textContent = f[1];
        var td = document.createElement('td');
        var v = f[0] ? shown(f[0], row[f[0]]) : '';
        td.textContent = v === undefined || v === null ? '' : String(v);
        tr.appendChild(th); tr.appendChild(td); body.appendChild(tr);
      });
      var detail = App.$('recordDetail');
      if (row && row.id !== undefined) {
        var q = Keystats.runSelect(row.id);
        ResultView.draw(detail, row, Keystats.read(Host.query(Keystats.TABLE, q.columns, q.where, 'id')));
      } else detail.innerHTML = '';
    },
    key: function (key) { if (key === 'Enter') App.go('history'); }
  };
})();
