// The course: key groups in the order the keypad is learnt by touch, each
// lesson drilling only the keys unlocked so far, the next group unlocked
// when every checked key of the lesson reaches the targets over the recent
// runs. Its state is worked out from the stored per-key figures alone, so
// it survives a restart and travels with the database file.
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

  // The lesson to take: the first whose checked keys do not all reach the
  // targets; after the last, the last again. figures: the recent select's,
  // targets: {speed, rate}.
  function state(figures, targets) {
    var at = LESSONS.length - 1, done = true;
    for (var i = 0; i < LESSONS.length; i++) {
      var all = checked(LESSONS[i]).every(function (k) { return keyProgress(figures[k], targets).ok; });
      if (!all) { at = i; done = false; break; }
    }
    var lesson = LESSONS[at];
    var keys = checked(lesson).map(function (k) {
      var p = keyProgress(figures[k], targets);
      p.key = k;
      return p;
    });
    // The point's place is fixed by the rows' form; the digits are drawn.
    return {index: at, lesson: lesson, keys: keys, done: done,
            weights: Rows.weights(figures, lesson.keys.replace('.', '').split(''))};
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

  return {LESSONS: LESSONS, checked: checked, keyProgress: keyProgress, state: state, rows: rows};
});
