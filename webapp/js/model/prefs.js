// The settings `configs` has no column for, kept in the page's local
// storage as one JSON text; defaults when it is empty or unreadable.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) module.exports = factory();
  else root.Prefs = factory();
})(this, function () {
  'use strict';

  var KEY = 'vorlix.prefs';
  var DEFAULTS = {sounds: true, keypad: true, testMinutes: 1, targetSpeed: 120, targetRate: 98, courseSpeed: 100,
                  courseRate: 95};
  var LIMITS = {testMinutes: [1, 3, 5], targetSpeed: [1, 1000], targetRate: [1, 100], courseSpeed: [1, 1000],
                courseRate: [1, 100]};

  // The values checked one by one: a bad one is named, the others kept.
  function check(values) {
    var out = {}, problems = [];
    out.sounds = values.sounds === undefined ? DEFAULTS.sounds : values.sounds === true;
    out.keypad = values.keypad === undefined ? DEFAULTS.keypad : values.keypad === true;
    var minutes = Number(values.testMinutes);
    if (LIMITS.testMinutes.indexOf(minutes) < 0) { problems.push('限时测试时长只能是 1、3 或 5 分钟'); minutes = DEFAULTS.testMinutes; }
    out.testMinutes = minutes;
    [['targetSpeed', '目标速度应在 1 到 1000 字/分之间'], ['targetRate', '目标正确率应在 1 到 100 之间'],
     ['courseSpeed', '课程每键目标速度应在 1 到 1000 键/分之间'], ['courseRate', '课程每键目标正确率应在 1 到 100 之间']].forEach(function (p) {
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

  return {KEY: KEY, DEFAULTS: DEFAULTS, check: check, load: load, save: save, passed: passed};
});
