// A run's result to the 10-key standard, drawn the same on the summary and
// in the history's detail from the same figures (a `records` row and its
// key rows): KPH and accuracies, speed over the run with its errors, the
// keypad as a heatmap, and the keys typed for others.
var ResultView = (function () {
  'use strict';
  var PAIRS = 5;
  var TEXT = {
    none: '这次练习没有按键记录（来自旧版本），只有上面的总成绩。',
    gross: '毛速 KPH', net: '净速 KPH', keyRate: '按键正确率', entryRate: '整行正确率',
    grossNote: function (f) { return '共按键 ' + f.gross + ' 次（含 Enter、退格），折算为每小时'; },
    netNote: function (f) { return '只算留在答案里的对键和 Enter：' + f.net + ' 次'; },
    keyNote: '对键 ÷ 全部按键',
    entryNote: function (s) { return (s.rows.count - s.rows.errnum) + ' / ' + s.rows.count + ' 行无错'; },
    chart: '本次速度（字/分，每段十分之一时长），红点为错误',
    heat: '各键：错误率与速度（键/分）',
    pairs: '最常见的错键',
    pair: function (p) { return '应打 ' + p.wanted + '，打成 ' + p.typed + '：' + p.n + ' 次'; },
    skipped: function (k, n) { return '漏打 ' + k + '：' + n + ' 次'; },
    extra: function (k, n) { return '多打 ' + k + '：' + n + ' 次'; },
    noPairs: '没有打错的键'
  };

  function el(tag, cls, text) {
    var e = document.createElement(tag);
    if (cls) e.className = cls;
    if (text !== undefined) e.textContent = text;
    return e;
  }

  function figureTable(record, stats) {
    var f = Keystats.summary(record, stats);
    var table = el('table', 'kph');
    [[TEXT.gross, f.grossKph, TEXT.grossNote(f)], [TEXT.net, f.netKph, TEXT.netNote(f)],
     [TEXT.keyRate, f.keyRate.toFixed(2) + '%', TEXT.keyNote],
     [TEXT.entryRate, f.entryRate.toFixed(2) + '%', TEXT.entryNote(stats)]].forEach(function (r) {
      var tr = el('tr');
      tr.appendChild(el('th', '', r[0]));
      tr.appendChild(el('td', 'v', String(r[1])));
      tr.appendChild(el('td', 'note', r[2]));
      table.appendChild(tr);
    });
    return table;
  }

  // Red for a key often missed, green for one never missed, grey unused.
  function heatColour(k) {
    var rate = Keystats.keyRate(k);
    if (rate === null) return k.extra ? '#f3c6c0' : '#e6e9ee';
    var x = Math.min(1, rate / 0.2);
    return 'hsl(' + Math.round(120 * (1 - x)) + ', 60%, ' + Math.round(78 - 10 * x) + '%)';
  }

  function heatmap(stats) {
    var byKey = {};
    stats.keys.forEach(function (k) { byKey[k.key] = k; });
    var pad = el('div', 'heat');
    Keypad.KEYS.forEach(function (key) {
      var k = byKey[key.key] || {key: key.key, count: 0, errnum: 0, extra: 0, timed: 0, totalms: 0, typed: ''};
      var cell = el('div', 'hkey');
      cell.dataset.key = key.key;
      cell.style.gridColumn = key.col + ' / span ' + (key.cols || 1);
      cell.style.gridRow = key.row + ' / span ' + (key.rows || 1);
      cell.style.background = heatColour(k);
      cell.appendChild(el('span', 'label', key.label));
      var rate = Keystats.keyRate(k), speed = Keystats.keySpeed(k);
      if (rate !== null) cell.appendChild(el('span', 'fig', Math.round(rate * 100) + '% 错'));
      if (speed !== null) cell.appendChild(el('span', 'fig', Math.round(speed) + ' 键/分'));
      if (k.extra) cell.appendChild(el('span', 'fig', '多 ' + k.extra));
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
    if (!lines.length) lines.push(TEXT.noPairs);
    lines.slice(0, PAIRS + 3).forEach(function (line) { list.appendChild(el('li', '', line)); });
    return list;
  }

  function draw(box, record, stats) {
    box.innerHTML = '';
    if (!stats.keys.length) { box.appendChild(el('p', 'tip', TEXT.none)); return; }
    var left = el('div', 'resLeft');
    left.appendChild(figureTable(record, stats));
    var canvas = el('canvas');
    canvas.width = 520; canvas.height = 190;
    left.appendChild(canvas);
    var right = el('div', 'resRight');
    right.appendChild(el('div', 'cap', TEXT.heat));
    right.appendChild(heatmap(stats));
    var side = el('div', 'resSide');
    side.appendChild(el('div', 'cap', TEXT.pairs));
    side.appendChild(pairList(stats));
    box.appendChild(left); box.appendChild(right); box.appendChild(side);
    Charts.run(canvas, TEXT.chart, stats.parts);
  }

  return {draw: draw};
})();
