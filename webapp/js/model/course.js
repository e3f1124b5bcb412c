// The course: key groups in the order the keypad is learnt by touch, each
// lesson drilling only the keys unlocked so far, the next group unlocked
// when every checked key of the lesson reaches the targets over the recent
// runs. What the figures reach is worked out from the stored per-key
// figures; the furthest lesson ever unlocked is kept beside them (the
// settings), so that a weak run suggests a review instead of locking the
// learner out again. Any unlocked lesson may be taken.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) module.exports = factory(require('./rows.js'));
  else root.Course = factory(root.Rows);
})(this, function (Rows) {
  'use strict';

  var DIGITS = '0123456789';
  // name, tip: catalogue keys of the lesson's texts; keys: those drilled;
  // check: those that must reach the targets (Enter from the amounts on);
  // form: how the rows are made.
  var LESSONS = [
    {name: 'course.name1', tip: 'course.tip1', keys: '456', form: 'digits'},
    {name: 'course.name2', tip: 'course.tip2', keys: '456789', form: 'digits'},
    {name: 'course.name3', tip: 'course.tip3', keys: '123456789', form: 'digits'},
    {name: 'course.name4', tip: 'course.tip4', keys: DIGITS, form: 'digits'},
    {name: 'course.name5', tip: 'course.tip5', keys: DIGITS + '.', form: 'point'},
    {name: 'course.name6', tip: 'course.tip6', keys: DIGITS + '.', check: 'Enter', form: 'amounts'},
    {name: 'course.name7', tip: 'course.tip7', keys: DIGITS + '.', check: 'Enter', form: 'mixed'}
  ];
  var ROWS = 8;

  function checked(lesson) {
    var keys = lesson.keys.split('');
    if (lesson.check) keys.push(lesson.check);
    return keys;
  }

  // How far one key is from the targets: its speed in keys per minute,
  // accuracy in percent (null while it has too few keystrokes), and whether
  // it reaches both.
  function keyProgress(f, targets) {
    var known = !!f && f.wanted >= Rows.KNOWN && f.count > 0;
    var speed = known && f.timed > 0 && f.totalms > 0 ? f.timed * 60000 / f.totalms : null;
    var rate = known ? (f.count - f.errnum) * 100 / f.count : null;
    return {speed: speed, rate: rate, wanted: f ? f.wanted : 0,
            ok: speed !== null && rate !== null && speed >= targets.speed && rate >= targets.rate};
  }

  // The lesson the figures reach: the first whose checked keys do not all
  // reach the targets; after the last, the last.
  function reached(figures, targets) {
    for (var i = 0; i < LESSONS.length; i++) {
      if (!checked(LESSONS[i]).every(function (k) { return keyProgress(figures[k], targets).ok; })) return i;
    }
    return LESSONS.length - 1;
  }

  function allDone(figures, targets) {
    return checked(LESSONS[LESSONS.length - 1]).every(function (k) { return keyProgress(figures[k], targets).ok; });
  }

  // Lesson `index` (the one the figures reach when none is given) with how
  // far each checked key is from the targets and the weights its rows are
  // drawn with. figures: the recent select's, targets: {speed, rate}.
  function state(figures, targets, index) {
    var at = index === undefined ? reached(figures, targets) : Math.max(0, Math.min(LESSONS.length - 1, index));
    var lesson = LESSONS[at];
    var keys = checked(lesson).map(function (k) {
      var p = keyProgress(figures[k], targets);
      p.key = k;
      return p;
    });
    // The point's place is fixed by the rows' form; the digits are drawn.
    return {index: at, lesson: lesson, keys: keys,
            done: at === LESSONS.length - 1 && allDone(figures, targets),
            weights: Rows.weights(figures, lesson.keys.replace('.', '').split(''))};
  }

  // Where the learner stands: the furthest lesson unlocked (the one kept,
  // or the one the figures reach now if that is further), the keys of the
  // lessons before it that have fallen below the targets (with keystrokes
  // enough to tell), the smallest earlier lesson that drills them all (a
  // review), and the lesson suggested: the review if there is one, else the
  // furthest unlocked.
  function plan(figures, targets, kept) {
    var now = reached(figures, targets);
    var unlocked = Math.max(now, clampIndex(kept));
    var earlier = unlocked > 0 ? checked(LESSONS[unlocked - 1]) : [];
    var weak = earlier.filter(function (k) {
      var p = keyProgress(figures[k], targets);
      return p.rate !== null && !p.ok;
    });
    var review = null;
    for (var i = 0; weak.length && review === null && i < unlocked; i++) {
      var mine = checked(LESSONS[i]);
      if (weak.every(function (k) { return mine.indexOf(k) >= 0; })) review = i;
    }
    return {unlocked: unlocked, reached: now, weak: weak, review: review,
            suggested: review === null ? unlocked : review};
  }

  function clampIndex(n) {
    var i = Math.floor(Number(n));
    return i >= 0 ? Math.min(LESSONS.length - 1, i) : 0;
  }

  // What moving the furthest unlocked lesson from `before` to `after` opens:
  // the lessons, and the keys drilled from then on that were not before.
  function unlocks(before, after) {
    var from = clampIndex(before), to = clampIndex(after);
    if (to <= from) return null;
    var had = checked(LESSONS[from]).concat(LESSONS[from].keys.split(''));
    var keys = [];
    checked(LESSONS[to]).concat(LESSONS[to].keys.split('')).forEach(function (k) {
      if (had.indexOf(k) < 0 && keys.indexOf(k) < 0) keys.push(k);
    });
    var lessons = [];
    for (var i = from + 1; i <= to; i++) lessons.push(i);
    return {lessons: lessons, keys: keys};
  }

  // The rows of a lesson, the weakest keys favoured. `len` is the settings'
  // row length (the course keeps its rows between 5 and 12 keys).
  function rows(st, len, rand) {
    var n = Math.max(5, Math.min(12, len));
    var form = st.lesson.form, w = st.weights;
    var out = [];
    for (var r = 0; r < ROWS; r++) {
      if (form === 'point') out.push(pointRow(w, n, rand));
      else if (form === 'amounts' || (form === 'mixed' && r % 2)) out.push(Rows.weightedAmount(w, 6, rand));
      else out.push(Rows.weighted(1, n, w, rand)[0]);
    }
    return out;
  }

  // Digits with one point inside, never first or last: the point drilled
  // without the amounts' fixed two decimals.
  function pointRow(w, n, rand) {
    var s = Rows.weighted(1, n - 1, w, rand)[0];
    var at = 1 + Math.floor(rand() * (n - 2));
    return s.slice(0, at) + '.' + s.slice(at);
  }

  return {LESSONS: LESSONS, checked: checked, keyProgress: keyProgress, reached: reached, state: state, plan: plan,
          unlocks: unlocks, rows: rows};
});
