// The menu: one key per mode and screen.
var Screens = window.Screens || (window.Screens = {});
Screens.menu = (function () {
  'use strict';
  var TIP = '按小键盘上的键选择。练习中每行打完按 Enter，Backspace 改正。';
  var KEYS = {
    '1': function () { App.go('drill', {kind: 'digits'}); },
    '2': function () { App.go('drill', {kind: 'voucher'}); },
    '3': function () { App.go('drill', {kind: 'custom'}); },
    '0': function () { App.go('drill', {kind: 'weak'}); },
    '-': function () { App.go('drill', {kind: 'course'}); },
    '+': function () { App.go('drill', {kind: 'timed'}); },
    '4': function () { App.go('history', {first: true}); },
    '5': function () { App.go('errors'); },
    '6': function () { App.go('settings'); },
    '7': function () { App.go('export'); },
    '8': function () { App.go('about'); },
    '9': function () { if (!App.openHelp()) App.text('menuTip', '无法打开帮助文档'); }
  };
  // The course's lesson, its keys and how far each is from the targets.
  function course() {
    var p = App.prefs();
    var targets = {speed: p.courseSpeed, rate: p.courseRate};
    var st = Course.state(Keystats.recent(Host), targets);
    App.text('courseLesson', '键位课程 第' + (st.index + 1) + '/' + Course.LESSONS.length + '课：' + st.lesson.name +
             (st.done ? '（全部达标）' : ''));
    App.text('courseTarget', '每键目标 ' + targets.speed + ' 键/分、正确率 ' + targets.rate + '%，按最近 ' +
             Keystats.RECENT_RUNS + ' 次练习计；全部达标后解锁下一组。');
    var box = App.$('courseKeys');
    box.innerHTML = '';
    st.keys.forEach(function (k) {
      var cell = document.createElement('span');
      cell.className = 'ckey' + (k.ok ? ' ok' : '');
      var label = document.createElement('b');
      label.textContent = k.key;
      var fig = document.createElement('small');
      fig.textContent = k.speed === null ? '未练够' : Math.round(k.speed) + ' 键/分 ' + Math.round(k.rate) + '%';
      cell.appendChild(label); cell.appendChild(fig);
      box.appendChild(cell);
    });
  }

  return {
    show: function () { App.text('menuTip', TIP); course(); },
    key: function (key) { if (KEYS[key]) KEYS[key](); }
  };
})();
