// The settings `configs` has no column for: one row each in the host's
// `settings` table (name, value as text), defaults for a row missing or
// unreadable. Older editions kept them in the engine's local storage as one
// JSON text under KEY, read once to move them.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) module.exports = factory();
  else root.Prefs = factory();
})(this, function () {
  'use strict';

  var KEY = 'vorlix.prefs';
  // flipTape: the flipping screen's running tape shown (false: as in the
  // exam, the total alone).
  var DEFAULTS = {sounds: true, keypad: true, flipTape: true, testMinutes: 1, targetSpeed: 120, targetRate: 98, courseSpeed: 100,
                  courseRate: 95, lang: 'zh', testContent: 'digits', targetLevel: 'pass', courseLesson: 0};
  var LIMITS = {testMinutes: [1, 3, 5, 10], targetSpeed: [1, 1000], targetRate: [1, 100], courseSpeed: [1, 1000],
                courseRate: [1, 100]};
  // The choices kept as texts: the interface's languages, the timed test's
  // content and the level aimed at (js/model/exam.js's).
  var CHOICES = {lang: ['zh', 'en'], testContent: ['digits', 'amounts', 'mixed'],
                 targetLevel: ['starter', 'basic', 'pass', 'skilled', 'expert']};

  // The values checked one by one: a bad one is named (by the catalogue key
  // of its message), the others kept.
  function check(values) {
    var out = {}, problems = [];
    out.sounds = values.sounds === undefined ? DEFAULTS.sounds : values.sounds === true;
    out.keypad = values.keypad === undefined ? DEFAULTS.keypad : values.keypad === true;
    out.flipTape = values.flipTape === undefined ? DEFAULTS.flipTape : values.flipTape === true;
    var minutes = Number(values.testMinutes);
    if (LIMITS.testMinutes.indexOf(minutes) < 0) { problems.push('prefs.minutes'); minutes = DEFAULTS.testMinutes; }
    out.testMinutes = minutes;
    Object.keys(CHOICES).forEach(function (k) {
      if (values[k] === undefined) out[k] = DEFAULTS[k];
      else if (CHOICES[k].indexOf(values[k]) < 0) { problems.push('prefs.' + k); out[k] = DEFAULTS[k]; }
      else out[k] = values[k];
    });
    [['targetSpeed', 'prefs.targetSpeed'], ['targetRate', 'prefs.targetRate'], ['courseSpeed', 'prefs.courseSpeed'],
     ['courseRate', 'prefs.courseRate']].forEach(function (p) {
      var v = Number(values[p[0]]);
      var range = LIMITS[p[0]];
      if (values[p[0]] === undefined) v = DEFAULTS[p[0]];  // a value not given is no bad value
      else if (values[p[0]] === '' || isNaN(v) || v < range[0] || v > range[1]) { problems.push(p[1]); v = DEFAULTS[p[0]]; }
      out[p[0]] = v;
    });
    // The course's furthest lesson unlocked (0 for the first): kept by the
    // page itself, so anything else is the first, without a word.
    var lesson = Number(values.courseLesson);
    out.courseLesson = Math.floor(lesson) === lesson && lesson >= 0 && lesson <= 6 ? lesson : DEFAULTS.courseLesson;
    return {values: out, problems: problems};
  }

  function withDefaults(stored) {
    var merged = {};
    Object.keys(DEFAULTS).forEach(function (k) { merged[k] = stored[k] === undefined ? DEFAULTS[k] : stored[k]; });
    return check(merged).values;
  }

  // What an older edition left in local storage: only the settings it
  // holds ({} for none, or for a text that is unreadable).
  function stored(storage) {
    var values = null;
    try { values = JSON.parse(storage.getItem(KEY)); } catch (e) { values = null; }
    if (!values || typeof values !== 'object' || Array.isArray(values)) return {};
    var out = {};
    Object.keys(DEFAULTS).forEach(function (k) { if (values[k] !== undefined) out[k] = values[k]; });
    return out;
  }

  function load(storage) { return withDefaults(stored(storage)); }

  // The settings as rows of the settings table: a switch as "true" or
  // "false", a number in decimal, a choice as its text.
  function toRows(values) {
    var checked = check(values).values;
    return Object.keys(DEFAULTS).filter(function (k) { return values[k] !== undefined; })
      .map(function (k) { return {name: k, value: String(checked[k])}; });
  }

  // The rows back, each by its default's type; a row of another name is
  // left to whoever wrote it.
  function fromRows(rows) {
    var values = {};
    (rows || []).forEach(function (r) {
      var k = String(r.name), text = String(r.value);
      if (!Object.prototype.hasOwnProperty.call(DEFAULTS, k)) return;
      var kind = typeof DEFAULTS[k];
      if (kind === 'boolean') values[k] = text === 'true' ? true : text === 'false' ? false : DEFAULTS[k];
      else if (kind === 'number') values[k] = /^-?[0-9]+(\.[0-9]+)?$/.test(text) ? Number(text) : DEFAULTS[k];
      else values[k] = text;
    });
    return withDefaults(values);
  }

  // Passed when both the speed and the accuracy reach their targets.
  function passed(prefs, record) {
    return record.speed >= prefs.targetSpeed && record.rate >= prefs.targetRate;
  }

  return {KEY: KEY, DEFAULTS: DEFAULTS, CHOICES: CHOICES, check: check, stored: stored, load: load, toRows: toRows,
          fromRows: fromRows, passed: passed};
});
