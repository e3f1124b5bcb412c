// How figures are written on every screen: written once so that a speed, an
// accuracy or a clock reads the same wherever it stands. Units and words
// come from the text catalogues; these give the figures.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) module.exports = factory();
  else root.Format = factory();
})(this, function () {
  'use strict';

  function two(n) { return (n < 10 ? '0' : '') + n; }

  // A stored figure as a number: the host gives "" for NULL, 0 then.
  function num(v) { var n = Number(v); return v === '' || v === null || v === undefined || isNaN(n) ? 0 : n; }

  // Seconds as m:ss, a part second counted whole, never below 0:00.
  function clock(secs) {
    var s = Math.max(0, Math.ceil(num(secs)));
    return Math.floor(s / 60) + ':' + two(s % 60);
  }

  // Characters a minute and points to a tenth; an accuracy to a hundredth
  // with its per cent sign.
  function speed(v) { return num(v).toFixed(1); }
  function score(v) { return num(v).toFixed(1); }
  function rate(v) { return num(v).toFixed(2) + '%'; }

  return {two: two, num: num, clock: clock, speed: speed, score: score, rate: rate};
});
