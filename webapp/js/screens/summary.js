// A finished run's figures, whether it is a new best, and for a timed test
// whether it reached its targets.
var Screens = window.Screens || (window.Screens = {});
Screens.summary = (function () {
  'use strict';
  var last = null;

  function bestText(arg) {
    if (!arg.best && !arg.previous) return '';
    if (arg.best === 'first') return '这是“' + Kinds.groupOf(arg.record).label + '”的第一次记录，也就是目前的个人最好成绩。';
    if (arg.best === 'new') return '新纪录！超过了以前的最好成绩 ' + Number(arg.previous.score).toFixed(1) + '。';
    return '个人最好成绩：' + Number(arg.previous.score).toFixed(1) + '（' + arg.previous.date_time + '）';
  }

  function targetText(t, r) {
    var ok = Prefs.passed(t, r);
    return (ok ? '达标' : '未达标') + '：速度 ' + r.speed.toFixed(1) + (r.speed >= t.targetSpeed ? ' ≥ ' : ' < ') +
           t.targetSpeed + ' 字/分，正确率 ' + r.rate.toFixed(2) + '%' + (r.rate >= t.targetRate ? ' ≥ ' : ' < ') +
           t.targetRate + '%';
  }

  return {
    show: function (arg) {
      last = arg;
      var r = arg.record;
      App.text('sumTitle', arg.title + ' 完成' + (arg.stored ? '' : '（保存失败）'));
      App.text('sumBest', bestText(arg));
      App.$('sumBest').classList.toggle('new', arg.best === 'new' || arg.best === 'first');
      var target = App.$('sumTarget');
      target.textContent = arg.target ? targetText(arg.target, r) : '';
      target.className = 'target' + (arg.target ? (Prefs.passed(arg.target, r) ? ' pass' : ' fail') : '');
      App.text('sumSec', r.totalsec + ' 秒');
      App.text('sumSpeed', r.speed.toFixed(1) + ' 字/分');
      App.text('sumRate', r.rate.toFixed(2) + '%');
      App.text('sumScore', r.score.toFixed(1));
      App.text('sumTotal', r.totalnum + (r.piaonum ? '（' + r.piaonum + ' 张票据）' : ''));
      App.text('sumErr', r.errnum + ' / ' + r.bknum);
      App.text('sumErrStr', App.digitsShown(r.errstr));
      ResultView.draw(App.$('sumDetail'), r, arg.stats);
    },
    key: function (key) { if (key === 'Enter' && last) App.go('drill', {kind: last.kind}); }
  };
})();
