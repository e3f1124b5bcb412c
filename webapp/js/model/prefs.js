// The settings `configs` has no column for, kept in the page's local
// storage as one JSON text; defaults when it is empty or unreadable.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) module.exports = factory();
  else root.Prefs = factory();
})(this, function () {
  'use strict';

  var KEY = 'vorlix.prefs';
  // flipTape: the flipping screen's running tape shown (false: as in the
  // exam, the total alone).
  var DEFAULTS = {sounds: true, keypad: true, flipTape: true, testMinutes: 1, targetSpeed: 120, targetRate: 98, courseSpeed: 100,
                  courseRate: 95, lang: 'zh', testContent: 'digits', targetLevel: 'pass'};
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
    return {values: out, problems: problems};
  }

  function load(storage) {
    var stored = null;
    try { stored = JSON.parse(storage.getItem(KEY)); } catch (e) { stored = null; }
    if (!stored || typeof stored !== 'object') stored = {};
    var merged = {};
    Object.keys(DEFAULTS).forEach(function (k) { merged[k] = stored[k] === undefined ? DEFAULTS[k] : stored[k]; });
    return check(merged).values;
  }

  // false when the storage refused it (full, or none in this page).
  function save(storage, values) {
    try { storage.setItem(KEY, JSON.stringify(check(values).values)); return true; } catch (e) { return false; }
  }

  // Passed when both the speed and the accuracy reach their targets.
  function passed(prefs, record) {
    return record.speed >= prefs.targetSpeed && record.rate >= prefs.targetRate;
  }

  return {KEY: KEY, DEFAULTS: DEFAULTS, CHOICES: CHOICES, check: check, load: load, save: save, passed: passed};
});
