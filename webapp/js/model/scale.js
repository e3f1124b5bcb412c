// A chart's value axis on round steps: 1, 2 or 5 times a power of ten, or
// 25 times one from 25 up (whole steps only, for counts), so that its grid
// lines read 0, 100, 200 rather than 0, 123, 247.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) module.exports = factory();
  else root.Scale = factory();
})(this, function () {
  'use strict';

  var STEPS = [1, 2, 2.5, 5, 10];

  // The axis from `low` up to at least `high` in at most `lines` steps:
  // {low, top, step, values (low to top), places (decimals of a label)}.
  // The smallest round step that covers the range in that many.
  function axis(low, high, lines, whole) {
    var n = lines || 4;
    var lo = Number(low) || 0;
    var hi = Number(high) > lo ? Number(high) : lo + 1;
    var mag = Math.pow(10, Math.floor(Math.log((hi - lo) / n) / Math.LN10));
    for (var tries = 0; tries < 40; tries++, mag *= 10) {
      for (var i = 0; i < STEPS.length; i++) {
        var step = STEPS[i] * mag;
        if ((whole && (step < 1 || step % 1)) || (STEPS[i] === 2.5 && mag < 10)) continue;
        var ax = lay(lo, hi, step);
        if (ax.values.length <= n + 1) return ax;
      }
    }
    return lay(lo, hi, hi - lo);
  }

  function lay(lo, hi, step) {
    var places = Math.max(0, -Math.floor(Math.log(step) / Math.LN10 + 1e-9));
    function fix(x) { return Number(x.toFixed(places)); }
    var first = fix(Math.floor(lo / step + 1e-9) * step);
    var top = fix(Math.ceil(hi / step - 1e-9) * step);
    var values = [];
    for (var k = 0, v = first; v <= top + step / 2 && k < 100; k++, v = fix(first + k * step)) values.push(v);
    return {low: first, top: top, step: step, values: values, places: places};
  }

  function label(value, ax) { return value.toFixed(ax.places); }

  return {axis: axis, label: label};
});
