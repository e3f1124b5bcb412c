// The course's lessons to choose from: every unlocked one by its number on
// the keypad, Enter for the one suggested (a review when keys have fallen
// below the targets, else the furthest unlocked); the locked ones say what
// opens them.
var Screens = window.Screens || (window.Screens = {});
Screens.lessons = (function () {
  'use strict';
  var plan = null;

  function targets(p) { return {speed: p.courseSpeed, rate: p.courseRate}; }

  // The course's standing now; the furthest lesson the figures reach is kept.
  function standing() {
    var p = App.prefs();
    var current = Course.plan(Store.recentKeys(), targets(p), p.courseLesson);
    if (current.unlocked > p.courseLesson) {
      p.courseLesson = current.unlocked;
      App.savePrefs(p);
    }
    return current;
  }

  function render() {
    var list = App.$('lessonList');
    list.innerHTML = '';
    Course.LESSONS.forEach(function (lesson, i) {
      var li = document.createElement('li');
      var open = i <= plan.unlocked;
      li.className = (open ? 'open' : 'locked') + (i === plan.suggested ? ' sel' : '');
      var key = document.createElement('kbd');
      key.textContent = String(i + 1);
      var name = document.createElement('span');
      name.textContent = T(lesson.name);
      var state = document.createElement('small');
      state.textContent = T(i === plan.review ? 'lessons.isReview' : i === plan.suggested ? 'lessons.isNext'
                            : open ? 'lessons.isOpen' : 'lessons.isLocked');
      li.appendChild(key); li.appendChild(name); li.appendChild(state);
      list.appendChild(li);
    });
    App.text('lessonAdvice', plan.review === null
      ? T('lessons.advice', {n: plan.suggested + 1})
      : T('lessons.review', {keys: Texts.list(plan.weak), n: plan.review + 1}));
    App.text('lessonMsg', '');
  }

  return {
    show: function () { plan = standing(); render(); },
    leave: function () { plan = null; },
    key: function (key) {
      if (!plan) return;
      if (key === 'Enter') { App.go('drill', {kind: 'course', lesson: plan.suggested}); return; }
      var n = /^[1-9]$/.test(key) ? Number(key) : 0;
      if (!n || n > Course.LESSONS.length) return;
      if (n - 1 <= plan.unlocked) App.go('drill', {kind: 'course', lesson: n - 1});
      else App.text('lessonMsg', T('lessons.locked', {n: n, last: plan.unlocked + 1}));
    }
  };
})();
