// A run's result to the 10-key standard, drawn the same on the summary and
// in the history's detail from the same figures (a `records` row and its
// key rows): KPH and accuracies, speed over the run with its errors, the
// keypad as a heatmap, and the keys typed for others.
var ResultView = (function () {
  'use strict';
  var PAIRS = 5;
  var TEXT = {
    grossNote: function (f) { return T('result.grossNote', {n: f.gross}); },
    netNote: function (f) { return T('result.netNote', {n: f.net}); },
    entryNote: function (s) { return T('result.entryNote', {right: s.rows.count - s.rows.errnum, rows: s.rows.count}); },
    pair: function (p) { return T('result.pair', {wanted: p.wanted, typed: p.typed, n: p.n}); },
    skipped: function (k, n) { return T('result.skipped', {key: k, n: n}); },
    extra: function (k, n) { return T('result.extra', {key: k, n: n}); }
  };

  function el(tag, cls, text) {
    var e = document.createElement(tag);
    if (cls) e.className = cls;
    if (text !== undefined) e.textContent = text;
    return e;
  }

  function figureTable(record, stats) {
    var f = Keystats.summary(record, stats);
    var steady = Keystats.consistency(stats);
    var table = el('table', 'kph');
    [[T('result.gross'), f.grossKph, TEXT.grossNote(f)], [T('result.net'), f.netKph, TEXT.netNote(f)],
     [T('result.keyRate'), Format.rate(f.keyRate), T('result.keyNote')],
     [T('result.entryRate'), Format.rate(f.entryRate), TEXT.entryNote(stats)],
     [T('result.steady'), steady ? steady.value.toFixed(1) + '%' : '—',
      steady ? T('result.steadyNote', {cv: steady.cv.toFixed(1)}) : T('result.steadyShort', {n: Keystats.STEADY_CHARS})]]
      .forEach(function (r) {
      var tr = el('tr');
      tr.appendChild(el('th', '', r[0]));
      tr.appendChild(el('td', 'v', String(r[1])));
      tr.appendChild(el('td', 'note', r[2]));
      table.appendChild(tr);
    });
    return table;
  }

  // Red for a key often missed, green for one never missed, grey unused;
  // light or dark as the theme's tile variables say.
  function heatColour(k, css) {
    var rate = Keystats.keyRate(k);
    function v(name) { return css.getPropertyValue(name).trim(); }
    if (rate === null) return k.extra ? v('--tile-extra') : v('--tile-none');
    var x = Math.min(1, rate / 0.2);
    var light = Number(v('--tile-light')) || 78, darker = Number(v('--tile-dark')) || 0;
    return 'hsl(' + Math.round(120 * (1 - x)) + ', ' + (Number(v('--tile-sat')) || 60) + '%, ' +
           Math.round(light - darker * x) + '%)';
  }

  function heatmap(stats) {
    var byKey = {};
    stats.keys.forEach(function (k) { byKey[k.key] = k; });
    var pad = el('div', 'heat');
    var css = window.getComputedStyle(document.body);
    Keypad.KEYS.forEach(function (key) {
      var k = byKey[key.key] || {key: key.key, count: 0, errnum: 0, extra: 0, timed: 0, totalms: 0, typed: ''};
      var cell = el('div', 'hkey');
      cell.dataset.key = key.key;
      cell.style.gridColumn = key.col + ' / span ' + (key.cols || 1);
      cell.style.gridRow = key.row + ' / span ' + (key.rows || 1);
      cell.style.background = heatColour(k, css);
      cell.appendChild(el('span', 'label', key.label));
      var rate = Keystats.keyRate(k), speed = Keystats.keySpeed(k);
      if (rate !== null) cell.appendChild(el('span', 'fig', T('result.keyErr', {n: Math.round(rate * 100)})));
      if (speed !== null) cell.appendChild(el('span', 'fig', T('result.keySpeed', {n: Math.round(speed)})));
      if (k.extra) cell.appendChild(el('span', 'fig', T('result.keyExtra', {n: k.extra})));
      pad.appendChild(cell);
    });
    return pad;
  }

  function pairList(stats) {
    var list = el('ul', 'pairs');
    var lines = Keystats.pairs(stats, PAIRS).map(TEXT.pair);
    stats.keys.forEach(function (k) {
      var skipped = k.errnum - k.typed.length;
      if (skipped > 0) lines.push(TEXT.skipped(k.key, skipped));
      if (k.extra) lines.push(TEXT.extra(k.key, k.extra));
    });
    if (!lines.length) lines.push(T('result.noPairs'));
    lines.slice(0, PAIRS + 3).forEach(function (line) { list.appendChild(el('li', '', line)); });
    return list;
  }

  function draw(box, record, stats) {
    box.innerHTML = '';
    if (!stats.keys.length) { box.appendChild(el('p', 'tip', T('result.none'))); return; }
    var left = el('div', 'resLeft');
    left.appendChild(figureTable(record, stats));
    var canvas = el('canvas');
    canvas.width = 520; canvas.height = 160;  // low enough for a timed test's result with every line
    left.appendChild(canvas);
    var right = el('div', 'resRight');
    right.appendChild(el('div', 'cap', T('result.heat')));
    right.appendChild(heatmap(stats));
    var side = el('div', 'resSide');
    side.appendChild(el('div', 'cap', T('result.pairs')));
    side.appendChild(pairList(stats));
    box.appendChild(left); box.appendChild(right); box.appendChild(side);
    Charts.run(canvas, T('result.chart'), stats.parts);
  }

  return {draw: draw};
})();
