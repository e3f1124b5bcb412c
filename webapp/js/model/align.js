// A typed row against its wanted text by a minimal alignment: each wrong,
// extra or skipped key costs one error, so one slip is one error and not a
// cascade over the rest of the row.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) module.exports = factory();
  else root.Align = factory();
})(this, function () {
  'use strict';

  // The steps from `want` to `typed`, in order: {op: 'ok'|'sub'|'ins'|'del',
  // w: the wanted character (none for 'ins'), t: the typed index (none for
  // 'del')}. With `open`, only a beginning of `want` need be typed: a row a
  // timed run ended in, whose rest was never reached. On a tie a wrong key
  // is preferred to an extra plus a skipped one, so a transposition reads
  // as two mistyped keys.
  function align(want, typed, open) {
    var n = typed.length, m = want.length, i, j;
    var d = [];
    for (i = 0; i <= n; i++) {
      d.push(new Array(m + 1));
      d[i][0] = i;
    }
    for (j = 0; j <= m; j++) d[0][j] = j;
    for (i = 1; i <= n; i++) {
      for (j = 1; j <= m; j++) {
        var diag = d[i - 1][j - 1] + (typed.charAt(i - 1) === want.charAt(j - 1) ? 0 : 1);
        d[i][j] = Math.min(diag, d[i - 1][j] + 1, d[i][j - 1] + 1);
      }
    }
    var end = m;
    // Open: the cheapest end, on a tie the one nearest the keys typed (a
    // key more read as a wrong key, not as one skipped or one extra).
    if (open) {
      end = Math.min(n, m);
      for (j = 0; j <= m; j++) {
        if (d[n][j] < d[n][end] || (d[n][j] === d[n][end] && Math.abs(j - n) < Math.abs(end - n))) end = j;
      }
    }
    var steps = [];
    i = n; j = end;
    while (i > 0 || j > 0) {
      if (i > 0 && j > 0 && d[i][j] === d[i - 1][j - 1] + (typed.charAt(i - 1) === want.charAt(j - 1) ? 0 : 1)) {
        steps.push({op: typed.charAt(i - 1) === want.charAt(j - 1) ? 'ok' : 'sub', w: want.charAt(j - 1), t: i - 1});
        i--; j--;
      } else if (i > 0 && d[i][j] === d[i - 1][j] + 1) {
        steps.push({op: 'ins', t: i - 1});
        i--;
      } else {
        steps.push({op: 'del', w: want.charAt(j - 1)});
        j--;
      }
    }
    steps.reverse();
    return {steps: steps, errors: d[n][end], wanted: end};
  }

  return {align: align};
});
