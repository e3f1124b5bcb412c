// A finished run's figures, whether it is a new best, and for a timed test
// whether it reached its targets. An exam's sitting is measured by the exam,
// not by the student's own targets: it shows the figures the ranking goes
// by and where the result file went.
var Screens = window.Screens || (window.Screens = {});
Screens.summary = (function () {
  'use strict';
  var last = null;
  var endedAt = null;  // when a run ended by time: its result takes no key for a moment

  function keysLine() {
    var open = Exam.keysOpen(endedAt, Date.now());
    var sitting = last && last.sitting;  // an exam's sitting has no "once more"
    App.text('sumKeys', T(sitting ? (open ? 'sit.resultKeys' : 'sit.wait') : open ? 'sum.keys' : 'sum.wait'));
  }

  function bestText(arg) {
    if (!arg.best && !arg.previous) return '';
    if (arg.best === 'first') return T('sum.firstBest', {kind: Kinds.name(arg.record)});
    if (arg.best === 'new') return T('sum.newBest', {score: Format.score(arg.previous.score)});
    return T('sum.best', {score: Format.score(arg.previous.score), time: arg.previous.date_time});
  }

  // What a run opened in the course, and why when other runs did it: the
  // lesson after the one practised opens by its figures, any further one
  // because the keys before it already reach the targets in other runs.
  function courseText(arg) {
    if (!arg.unlock) return '';
    var u = Course.unlocks(arg.unlock.from, arg.unlock.to);
    if (!u) return '';
    var names = u.lessons.map(function (i) { return T('sum.lessonName', {n: i + 1, name: T(Course.LESSONS[i].name)}); });
    var text = T(u.lessons.length === 1 ? 'sum.unlockedOne' : 'sum.unlockedMany',
                 {lessons: Texts.list(names), keys: Texts.list(u.keys)});
    var fromLesson = arg.kind === 'course' && arg.lesson === arg.unlock.from;
    if (fromLesson && u.lessons.length > 1) {
      text += T('sum.unlockedByOthers', {next: arg.unlock.from + 2,
                                         rest: Texts.list(u.lessons.slice(1).map(function (i) { return String(i + 1); }))});
    } else if (!fromLesson) {
      text += T('sum.unlockedByRuns');
    }
    return text;
  }

  function targetText(t, r) {
    return T(Prefs.passed(t, r) ? 'sum.passed' : 'sum.failed', {
      speed: r.speed.toFixed(1), speedCmp: r.speed >= t.targetSpeed ? '≥' : '<', targetSpeed: t.targetSpeed,
      rate: r.rate.toFixed(2), rateCmp: r.rate >= t.targetRate ? '≥' : '<', targetRate: t.targetRate});
  }

  // The sitting's own line: the student and the figures the ranking goes by
  // (net KPH, then accuracy), with the class's level of that speed.
  function sittingText(sitting, r, stats) {
    var kph = stats ? Keystats.summary(r, stats).netKph : 0;
    return T('sit.figures', {student: sitting.student, kph: kph, level: T('level.' + Exam.level(kph).key),
                             rate: Format.rate(r.rate)});
  }

  return {
    show: function (arg) {
      last = arg;
      endedAt = arg.byTime ? Date.now() : null;
      keysLine();
      var r = arg.record;
      var sitting = arg.sitting;
      var goal = sitting ? null : arg.target;
      App.text('sumTitle', sitting ? T(arg.stored ? 'sit.over' : 'sit.overUnsaved', {title: sitting.exam.title})
                                   : T(arg.stored ? 'sum.title' : 'sum.titleUnsaved', {kind: Kinds.name(r)}));
      App.text('sumNote', arg.note || '');
      App.text('sumBest', sitting ? sittingText(sitting, r, arg.stats) : bestText(arg));
      App.text('sumCourse', courseText(arg));
      App.$('sumBest').classList.toggle('new', !sitting && (arg.best === 'new' || arg.best === 'first'));
      var target = App.$('sumTarget');
      target.textContent = goal ? targetText(goal, r) : '';
      target.className = 'target' + (goal ? (Prefs.passed(goal, r) ? ' pass' : ' fail') : '');
      App.text('sumLevel', goal && arg.stats ? Exam.levelText(Keystats.summary(r, arg.stats).netKph, goal) : '');
      App.text('sumSec', T('unit.seconds', {n: r.totalsec}));
      App.text('sumSpeed', T('unit.speed', {n: Format.speed(r.speed)}));
      App.text('sumRate', Format.rate(r.rate));
      App.text('sumScore', T('sum.scoreValue', {n: Format.score(r.score)}));
      App.text('sumTotal', r.piaonum ? T('sum.totalVouchers', {n: r.totalnum, vouchers: r.piaonum}) : String(r.totalnum));
      App.text('sumErr', r.errnum + ' / ' + r.bknum);
      App.text('sumErrStr', Format.digitsShown(r.errstr, r.errnum));
      ResultView.draw(App.$('sumDetail'), r, arg.stats);
    },
    tick: keysLine,
    back: function () { return !Exam.keysOpen(endedAt, Date.now()); },
    key: function (key) {
      if (!Exam.keysOpen(endedAt, Date.now())) return;
      // An exam is sat once: Enter starts no second sitting.
      if (key === 'Enter' && last && !last.sitting) App.go('drill', {kind: last.kind, lesson: last.lesson});
    }
  };
})();
