// What a run gives to type: random digits, voucher amounts, and keys drawn
// with weights from the recent per-key figures. `rand` is Math.random or a
// seeded stand-in of the same form.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) module.exports = factory();
  else root.Rows = factory();
})(this, function () {
  'use strict';

  function digits(length, rand) {
    var s = '';
    for (var i = 0; i < length; i++) s += String(Math.floor(rand() * 10));
    return s;
  }

  // An amount of one to six whole digits and two decimals: 1.00 to 999999.99.
  function amount(rand) {
    var places = 1 + Math.floor(rand() * 6);
    var whole = String(1 + Math.floor(rand() * (Math.pow(10, places) - 1)));
    return whole + '.' + digits(2, rand);
  }

  // The weakest key comes up five times as often as the strongest.
  var MOST = 5;
  // Fewer wanted keystrokes than this over the recent runs say little alone.
  var KNOWN = 10;

  // figures: per key {wanted, count, errnum, timed, totalms} (the recent
  // select's, js/model/keystats.js, whose sums are weighted by how recent a
  // run is; `wanted` is the plain count), keys: those to draw. A key's error
  // share and time per key are its own, except that a key wanted fewer than
  // KNOWN times has the presses it lacks counted at the average of the keys
  // drawn (a prior): so a first run's errors weigh at once, and a key met
  // twice does not swing from nothing to everything. Its weakness is its
  // error share against the most-missed key's plus its time per key against
  // the spread from the fastest to the slowest (each 0 to 1); its weight
  // 1 + 2 x weakness. A key never wanted yet, among keys with figures, gets
  // the top weight. The shares are those the draw uses, nothing added.
  function weights(figures, keys) {
    var seen = [], rates = {}, times = {};
    var sum = {count: 0, errnum: 0, timed: 0, totalms: 0};
    keys.forEach(function (k) {
      var f = figures && figures[k];
      if (!f || !(f.wanted > 0) || !(f.count > 0)) return;
      seen.push(k);
      Object.keys(sum).forEach(function (c) { sum[c] += f[c] > 0 ? f[c] : 0; });
    });
    var meanRate = sum.count > 0 ? sum.errnum / sum.count : 0;
    var meanTime = sum.timed > 0 ? sum.totalms / sum.timed : null;
    seen.forEach(function (k) {
      var f = figures[k];
      // The presses it lacks, in the figures' weighted units.
      var lack = Math.max(0, KNOWN - f.wanted) * f.count / f.wanted;
      rates[k] = (f.errnum + lack * meanRate) / (f.count + lack);
      var timed = f.timed > 0 ? f.timed : 0, ms = timed ? f.totalms : 0;
      times[k] = meanTime !== null && timed + lack > 0 ? (ms + lack * meanTime) / (timed + lack) : null;
    });
    var maxRate = 0, minTime = Infinity, maxTime = 0;
    seen.forEach(function (k) {
      maxRate = Math.max(maxRate, rates[k]);
      if (times[k] !== null) { minTime = Math.min(minTime, times[k]); maxTime = Math.max(maxTime, times[k]); }
    });
    var w = keys.map(function (k) {
      if (seen.indexOf(k) < 0) return seen.length ? MOST : 1;
      var weakness = (maxRate > 0 ? rates[k] / maxRate : 0) +
                     (times[k] !== null && maxTime - minTime > 1e-9 ? (times[k] - minTime) / (maxTime - minTime) : 0);
      return 1 + (MOST - 1) / 2 * weakness;
    });
    var total = w.reduce(function (a, b) { return a + b; }, 0);
    var shares = w.map(function (x) { return x / total; });
    var favoured = [];
    for (var i = 0; i < keys.length; i++) if (shares[i] > 1 / keys.length + 1e-9) favoured.push(i);
    favoured.sort(function (a, b) { return shares[b] - shares[a] || a - b; });
    return {keys: keys, weights: w, shares: shares, favoured: favoured.map(function (i) { return keys[i]; }),
            fromHistory: seen.length > 0};
  }

  // Lifetime per-digit error counts (getNumErrCount's n0..n9) as figures
  // for weights(): for a history of an older edition, with no key rows.
  function lifetime(counts) {
    var figures = {}, any = false;
    for (var d = 0; d < 10; d++) {
      var n = Number(counts && counts['n' + d]);
      n = n > 0 ? n : 0;
      any = any || n > 0;
      figures[String(d)] = {wanted: KNOWN, count: 1, errnum: n, timed: 0, totalms: 0};
    }
    return any ? figures : {};
  }

  function draw(keys, w, rand) {
    var sum = w.reduce(function (a, b) { return a + b; }, 0);
    var x = rand() * sum;
    for (var d = 0; d < keys.length - 1; d++) {
      x -= w[d];
      if (x < 0) return keys[d];
    }
    return keys[keys.length - 1];
  }

  // count rows of `length` keys, each drawn by its weight on its own.
  function weighted(count, length, weights, rand) {
    var rows = [];
    for (var r = 0; r < count; r++) {
      var s = '';
      for (var i = 0; i < length; i++) s += draw(weights.keys, weights.weights, rand);
      rows.push(s);
    }
    return rows;
  }

  // An amount whose digits are drawn by weight: one to `places` whole
  // digits (no leading zero), the point, two decimals.
  function weightedAmount(weights, places, rand) {
    var whole = 1 + Math.floor(rand() * places), s = '';
    for (var i = 0; i < whole + 2; i++) {
      var d = draw(weights.keys, weights.weights, rand);
      if (i === 0 && d === '0' && whole > 1) { i--; continue; }
      s += d;
      if (i === whole - 1) s += '.';
    }
    return s;
  }

  // The custom numbers of the settings: digits and points between blanks,
  // commas or semicolons; anything else is left out.
  function custom(text) {
    return String(text || '').split(/[\s,，;；]+/).filter(function (s) { return /^[0-9.]+$/.test(s); });
  }

  return {MOST: MOST, KNOWN: KNOWN, digits: digits, amount: amount, weights: weights, lifetime: lifetime, weighted: weighted,
          weightedAmount: weightedAmount, custom: custom};
});
