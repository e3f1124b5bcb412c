// What a run gives to type: random digits, voucher amounts, and digits drawn
// with weights from the per-digit error counts. `rand` is Math.random or a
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

  // The most-missed digit comes up five times as often as one never missed.
  var MOST = 5;

  // counts: getNumErrCount's object (n0..n9, numbers or "" when there is no
  // history). Weights, their shares, the favoured digits (those above an
  // even share, most first) and whether any history was there.
  function weights(counts) {
    var values = [], max = 0;
    for (var d = 0; d < 10; d++) {
      var n = Number(counts && counts['n' + d]);
      values.push(n > 0 ? n : 0);
      max = Math.max(max, values[d]);
    }
    var w = values.map(function (n) { return max > 0 ? 1 + (MOST - 1) * n / max : 1; });
    var sum = w.reduce(function (a, b) { return a + b; }, 0);
    var shares = w.map(function (x) { return x / sum; });
    var favoured = [];
    for (var i = 0; i < 10; i++) if (shares[i] > 0.1 + 1e-9) favoured.push(i);
    favoured.sort(function (a, b) { return shares[b] - shares[a] || a - b; });
    return {weights: w, shares: shares, favoured: favoured, fromHistory: max > 0};
  }

  function draw(w, rand) {
    var sum = w.reduce(function (a, b) { return a + b; }, 0);
    var x = rand() * sum;
    for (var d = 0; d < 9; d++) {
      x -= w[d];
      if (x < 0) return d;
    }
    return 9;
  }

  // count rows of `length` digits drawn by weight; every digit appears at
  // least once when there is room for all ten.
  function weighted(count, length, w, rand) {
    var n = count * length, pool = [];
    for (var d = 0; d < 10 && n >= 10; d++) pool.push(d);
    while (pool.length < n) pool.push(draw(w, rand));
    for (var i = pool.length - 1; i > 0; i--) {
      var j = Math.floor(rand() * (i + 1));
      var t = pool[i]; pool[i] = pool[j]; pool[j] = t;
    }
    var rows = [];
    for (var r = 0; r < count; r++) rows.push(pool.slice(r * length, (r + 1) * length).join(''));
    return rows;
  }

  // The custom numbers of the settings: digits and points between blanks,
  // commas or semicolons; anything else is left out.
  function custom(text) {
    return String(text || '').split(/[\s,，;；]+/).filter(function (s) { return /^[0-9.]+$/.test(s); });
  }

  return {digits: digits, amount: amount, weights: weights, weighted: weighted, custom: custom};
});
