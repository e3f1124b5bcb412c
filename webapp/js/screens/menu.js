// The menu, which is also the home screen: one key per mode and screen, and
// around them today's runs and minutes, the days in a row practised, the
// last run against its targets and the course's lesson with its keys.
var Screens = window.Screens || (window.Screens = {});
Screens.menu = (function () {
  'use strict';
  var KEYS = {
    '1': function () { App.go('drill', {kind: 'digits'}); },
    '2': function () { App.go('drill', {kind: 'voucher'}); },
    '3': function () { App.go('drill', {kind: 'custom'}); },
    '0': function () { App.go('drill', {kind: 'weak'}); },
    '-': function () { App.go('lessons'); },
    '+': function () { App.go('drill', {kind: 'timed'}); },
    '*': function () { App.go('flip'); },
    '.': function () { App.go('classExam'); },
    '4': function () { App.go('history', {first: true}); },
    '5': function () { App.go('errors'); },
    '6': function () { App.go('settings'); },
    '7': function () { App.go('export'); },
    '8': function () { App.go('about'); },
    '9': function () { if (!App.openHelp()) App.text('menuTip', App.helpFailed()); }
  };
  // The course's lesson suggested, its keys and how far each is from the
  // targets; a review when keys have fallen back.
  function course() {
    var p = App.prefs();
    var targets = {speed: p.courseSpeed, rate: p.courseRate};
    var figures = Store.recentKeys();
    var plan = Course.plan(figures, targets, p.courseLesson);
    var st = Course.state(figures, targets, plan.suggested);
    App.text('courseLesson', T(st.done ? 'course.lessonDone' : plan.review !== null ? 'course.lessonReview' : 'course.lessonNow',
                               {n: st.index + 1, of: Course.LESSONS.length, name: T(st.lesson.name),
                                keys: Texts.list(plan.weak), unlocked: plan.unlocked + 1}));
    App.text('courseTarget', T('course.targets', {speed: targets.speed, rate: targets.rate, runs: Keystats.RECENT_RUNS}));
    var box = App.$('courseKeys');
    box.innerHTML = '';
    st.keys.forEach(function (k) {
      var cell = document.createElement('span');
      cell.className = 'ckey' + (k.ok ? ' ok' : '');
      var label = document.createElement('b');
      label.textContent = k.key;
      var fig = document.createElement('small');
      fig.textContent = k.speed === null ? T('course.tooFew') : T('course.keyFigures', {speed: Math.round(k.speed), rate: Math.round(k.rate)});
      cell.appendChild(label); cell.appendChild(fig);
      box.appendChild(cell);
    });
  }


  // The last run: its kind and figures, and how it stands to the targets
  // (for voucher flipping its right totals).
  function last(p) {
    var r = Store.rows(Progress.lastSelect())[0];
    var verdict = App.$('homeVerdict');
    verdict.className = '';
    App.text('homeLevel', '');
    if (!r) { App.text('homeLast', T('home.none')); verdict.textContent = ''; return; }
    var d = Kinds.describe(r);
    if (d.kind === 'flip') {
      App.text('homeLast', T('home.lastFlip', {kind: Kinds.name(r), right: Number(r.score)}));
      verdict.textContent = '';
      return;
    }
    App.text('homeLast', T('home.lastRun', {kind: Kinds.name(r), speed: Number(r.speed).toFixed(1),
                                            rate: Number(r.rate).toFixed(1)}));
    var speed = Number(r.speed), rate = Number(r.rate);
    var ok = Prefs.passed(p, {speed: speed, rate: rate});
    verdict.className = ok ? 'pass' : 'fail';
    // Only what is still short is named: "0.0 字/分 short" reads as a miss.
    var gaps = [];
    if (speed < p.targetSpeed) gaps.push(T('home.shortSpeed', {n: (p.targetSpeed - speed).toFixed(1)}));
    if (rate < p.targetRate) gaps.push(T('home.shortRate', {n: (p.targetRate - rate).toFixed(1)}));
    verdict.textContent = ok ? T('home.reached', {speed: p.targetSpeed, rate: p.targetRate})
                             : T('home.short', {gaps: Texts.list(gaps)});
    var level = '';
    if (d.kind === 'timed') {
      var stats = Store.runKeys(r.id);
      if (stats.keys.length) level = Exam.levelText(Keystats.summary(r, stats).netKph, p);
    }
    App.text('homeLevel', level);
  }

  // The host could not keep the history in its program folder: where it is
  // now and why, in the window, where the host's own line is never seen.
  function notice() {
    var info = Host.sysInfo();
    var box = App.$('homeNotice');
    var key = {file: 'home.dataFile', folder: 'home.dataFolder'}[info.dataWhy];
    box.hidden = !(key && info.dataFile);
    box.textContent = box.hidden ? '' : T(key, {path: info.dataFile});
  }

  function home() {
    notice();
    var today = new Date();
    var t = Progress.readToday(Store.one(Progress.todaySelect(today)));
    App.text('homeToday', T('home.todayFigures', {n: t.runs, minutes: t.minutes}));
    App.text('homeStreak', T('home.days', {n: Progress.streak(Store.rows(Progress.daysPractisedSelect(today)), today)}));
    last(App.prefs());
  }

  return {
    show: function () { App.text('menuTip', T('menu.tip')); home(); course(); },
    key: function (key) { if (KEYS[key]) KEYS[key](); }
  };
})();
