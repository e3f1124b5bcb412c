// How figures are written on every screen: written once so that a speed, an
// accuracy or a clock reads the same wherever it stands. Units and words
// come from the text catalogues; these give the figures.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) module.exports = factory(require('./texts.js'));
  else root.Format = factory(root.Texts);
})(this, function (Texts) {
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

  // A run's mistyped characters as a list (0、2、2、8), so that none reads
  // as none and a few never read as one number; a long one cut to a line.
  // `errors`, the run's error count: a run whose errors are all extra keys
  // (or wrong totals) mistyped no wanted character, yet is not all right.
  var DIGITS_SHOWN = 40;
  function digitsShown(errstr, errors) {
    var chars = String(errstr || '').split('');
    if (!chars.length) return Texts.t(Number(errors) > 0 ? 'errs.noneWanted' : 'errs.none');
    var list = Texts.list(chars.slice(0, DIGITS_SHOWN));
    return chars.length <= DIGITS_SHOWN ? list : Texts.t('errs.cut', {list: list, n: chars.length});
  }

  // The local time to the second for file names (YYYYMMDD-HHMMSS), and as
  // people read it (YYYY-MM-DD HH:MM:SS).
  function stamp(d) {
    return d.getFullYear() + two(d.getMonth() + 1) + two(d.getDate()) + '-' + two(d.getHours()) + two(d.getMinutes()) +
           two(d.getSeconds());
  }
  function localTime(d) {
    return d.getFullYear() + '-' + two(d.getMonth() + 1) + '-' + two(d.getDate()) + ' ' + two(d.getHours()) + ':' +
           two(d.getMinutes()) + ':' + two(d.getSeconds());
  }

  return {two: two, num: num, clock: clock, speed: speed, score: score, rate: rate, digitsShown: digitsShown,
          DIGITS_SHOWN: DIGITS_SHOWN, stamp: stamp, localTime: localTime};
});
