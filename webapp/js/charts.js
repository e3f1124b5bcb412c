// Small canvas charts drawn by hand: per-digit bars, the days of the
// progress chart (average speed as bars, the best as a line; accuracy), and
// a run's speed over its tenths with the errors. Their colours are the
// theme's (the style sheet's chart variables); the canvas shows the card's
// colour through.
var Charts = (function () {
  'use strict';
  var C = {};
  function palette() {
    var css = window.getComputedStyle(document.body);
    function v(name) { return css.getPropertyValue(name).trim(); }
    C = {ink: v('--ink'), grey: v('--muted'), rule: v('--chart-axis'), grid: v('--chart-grid'), bar: v('--chart-bar'),
         best: v('--chart-best'), rate: v('--chart-rate'), err: v('--chart-err')};
    return C;
  }

  function frame(canvas, title) {
    palette();
    var g = canvas.getContext('2d');
    g.clearRect(0, 0, canvas.width, canvas.height);
    g.fillStyle = C.ink;
    g.font = '15px "Noto Sans CJK SC", "WenQuanYi Micro Hei", sans-serif';
    g.fillText(title, 10, 18);
    return g;
  }

  // The axes, and grid lines on the axis's round steps with their values,
  // so that a bar or a point can be read against them.
  function yOf(box, ax, value) { return box.y + box.h * (ax.top - value) / (ax.top - ax.low); }
  function axes(g, box, ax) {
    g.font = '12px sans-serif';
    ax.values.forEach(function (value) {
      var y = yOf(box, ax, value);
      if (value !== ax.low) {
        g.strokeStyle = C.grid;
        g.beginPath();
        g.moveTo(box.x + 1, y); g.lineTo(box.x + box.w, y);
        g.stroke();
      }
      g.fillStyle = C.grey;
      var label = Scale.label(value, ax);
      g.fillText(label, Math.max(2, box.x - 6 - g.measureText(label).width), Math.max(box.y + 10, Math.min(y + 4, box.y + box.h)));
    });
    g.strokeStyle = C.rule;
    g.beginPath();
    g.moveTo(box.x, box.y); g.lineTo(box.x, box.y + box.h); g.lineTo(box.x + box.w, box.y + box.h);
    g.stroke();
  }

  // A label under every fifth day and the last: MM-DD.
  function dayLabels(g, box, days, step) {
    g.fillStyle = C.grey;
    g.font = '11px sans-serif';
    days.forEach(function (d, i) {
      if (i % 5 === 4 || i === days.length - 1) {
        g.fillText(d.day.slice(5), Math.min(box.x + i * step + step / 2 - 14, g.canvas.width - 32), box.y + box.h + 14);
      }
    });
  }

  // Counts as bars, each with its value above it; the box starts low enough
  // for the tallest bar's value to stand under the title.
  function bars(canvas, title, labels, values, colour) {
    var g = frame(canvas, title);
    var box = {x: 44, y: 42, w: canvas.width - 60, h: canvas.height - 72};
    var max = Math.max.apply(null, values.concat([1]));
    var ax = Scale.axis(0, max, 4, true);
    axes(g, box, ax);
    var step = box.w / labels.length;
    for (var i = 0; i < labels.length; i++) {
      var top = yOf(box, ax, values[i]);
      g.fillStyle = colour || C.err;
      g.fillRect(box.x + i * step + step * 0.2, top, step * 0.6, box.y + box.h - top);
      g.fillStyle = C.ink;
      g.font = '16px sans-serif';
      var text = String(values[i]);
      var centre = box.x + i * step + step / 2;
      g.fillText(labels[i], centre - g.measureText(labels[i]).width / 2, box.y + box.h + 20);
      g.fillText(text, centre - g.measureText(text).width / 2, top - 4);
    }
  }

  function legend(g, x, y, colour, text) {
    g.fillStyle = colour;
    g.fillRect(x, y - 9, 12, 10);
    g.fillStyle = C.grey;
    g.font = '12px "Noto Sans CJK SC", "WenQuanYi Micro Hei", sans-serif';
    g.fillText(text, x + 16, y);
  }

  function polyline(g, box, days, step, value, ax, colour) {
    g.strokeStyle = colour;
    g.fillStyle = colour;
    g.lineWidth = 2;
    g.beginPath();
    var drawing = false;
    days.forEach(function (d, i) {
      if (!d.runs) { drawing = false; return; }
      var x = box.x + i * step + step / 2;
      var y = yOf(box, ax, value(d));
      if (drawing) g.lineTo(x, y); else g.moveTo(x, y);
      drawing = true;
      g.fillRect(x - 2.5, y - 2.5, 5, 5);
    });
    g.stroke();
    g.lineWidth = 1;
  }

  function empty(g, box, days) {
    if (days.some(function (d) { return d.runs; })) return false;
    g.fillStyle = C.grey;
    g.font = '14px "Noto Sans CJK SC", "WenQuanYi Micro Hei", sans-serif';
    var text = T('charts.empty');
    g.fillText(text, box.x + (box.w - g.measureText(text).width) / 2, box.y + box.h / 2);
    return true;
  }

  function days(canvas, title, figures) {
    var g = frame(canvas, title);
    var box = {x: 40, y: 30, w: canvas.width - 50, h: canvas.height - 52};
    var ax = Scale.axis(0, Math.max.apply(null, figures.map(function (d) { return d.best; }).concat([10])), 4);
    axes(g, box, ax);
    legend(g, canvas.width - 170, 18, C.bar, T('charts.avg'));
    legend(g, canvas.width - 110, 18, C.best, T('charts.best'));
    var step = box.w / figures.length;
    dayLabels(g, box, figures, step);
    if (empty(g, box, figures)) return;
    g.fillStyle = C.bar;
    figures.forEach(function (d, i) {
      var top = yOf(box, ax, d.avg);
      g.fillRect(box.x + i * step + step * 0.15, top, step * 0.7, box.y + box.h - top);
    });
    polyline(g, box, figures, step, function (d) { return d.best; }, ax, C.best);
  }

  // Accuracy from the lowest day's (rounded down to ten) up to 100.
  function rates(canvas, title, figures) {
    var g = frame(canvas, title);
    var box = {x: 40, y: 30, w: canvas.width - 50, h: canvas.height - 52};
    var on = figures.filter(function (d) { return d.runs; });
    var min = Math.min(90, Math.floor(Math.min.apply(null, on.map(function (d) { return d.rate; }).concat([100])) / 10) * 10);
    var ax = Scale.axis(min, 100, 4);
    axes(g, box, ax);
    var step = box.w / figures.length;
    dayLabels(g, box, figures, step);
    if (empty(g, box, figures)) return;
    polyline(g, box, figures, step, function (d) { return d.rate; }, ax, C.rate);
  }

  // A run's tenths: speed (characters per minute) as bars, each tenth's
  // errors as dots above its bar.
  function run(canvas, title, parts) {
    var g = frame(canvas, title);
    var box = {x: 40, y: 30, w: canvas.width - 50, h: canvas.height - 52};
    var speeds = parts.map(function (p) { return p.totalms > 0 ? p.count * 60000 / p.totalms : 0; });
    // The tallest bar leaves room above it for its error dots.
    var ax = Scale.axis(0, Math.max.apply(null, speeds.concat([10])) * 1.35, 4);
    axes(g, box, ax);
    var step = box.w / Math.max(1, parts.length);
    parts.forEach(function (p, i) {
      var top = yOf(box, ax, speeds[i]);
      g.fillStyle = C.bar;
      g.fillRect(box.x + i * step + step * 0.15, top, step * 0.7, box.y + box.h - top);
      g.fillStyle = C.err;
      for (var e = 0; e < Math.min(p.errnum, 5); e++) {
        g.beginPath();
        g.arc(box.x + i * step + step / 2, top - 7 - e * 9, 3.5, 0, 2 * Math.PI);
        g.fill();
      }
      if (p.errnum > 5) g.fillText('+' + (p.errnum - 5), box.x + i * step + step / 2 + 6, top - 40);
      g.fillStyle = C.grey;
      g.font = '11px sans-serif';
      g.fillText(String(i + 1), box.x + i * step + step / 2 - 3, box.y + box.h + 14);
    });
  }

  // Each key's learning curve, one small panel per key in keypad order on
  // shared scales: its speed week by week as a line (keys a minute, the
  // left scale of each panel), its error share as bars (the right scale).
  // data: Keystats.curves' {starts, keys}.
  var COLUMNS = 6;
  function curves(canvas, title, data) {
    var g = frame(canvas, title);
    var speeds = [], rates = [];
    data.keys.forEach(function (k) {
      k.weeks.forEach(function (p) {
        if (p.speed !== null) speeds.push(p.speed);
        if (p.rate !== null) rates.push(p.rate * 100);
      });
    });
    legend(g, canvas.width - 250, 18, C.bar, T('charts.keySpeed'));
    legend(g, canvas.width - 120, 18, C.err, T('charts.keyErrors'));
    if (!speeds.length && !rates.length) {
      g.fillStyle = C.grey;
      g.font = '14px "Noto Sans CJK SC", "WenQuanYi Micro Hei", sans-serif';
      var none = T('charts.noCurves');
      g.fillText(none, (canvas.width - g.measureText(none).width) / 2, canvas.height / 2);
      return;
    }
    var speedAxis = Scale.axis(0, Math.max.apply(null, speeds.concat([10])), 2);
    var rateAxis = Scale.axis(0, Math.max.apply(null, rates.concat([5])), 2);
    var rows = Math.ceil(data.keys.length / COLUMNS);
    var cellW = (canvas.width - 20) / COLUMNS, cellH = (canvas.height - 44) / rows;
    data.keys.forEach(function (k, i) {
      var box = {x: 10 + (i % COLUMNS) * cellW + 34, y: 30 + Math.floor(i / COLUMNS) * cellH + 18,
                 w: cellW - 70, h: cellH - 40};
      g.fillStyle = C.ink;
      g.font = 'bold 15px "DejaVu Sans", sans-serif';
      g.fillText(k.key, box.x, box.y - 5);
      g.font = '11px sans-serif';
      speedAxis.values.forEach(function (v) {
        var y = yOf(box, speedAxis, v);
        g.strokeStyle = C.grid;
        if (v !== speedAxis.low) { g.beginPath(); g.moveTo(box.x, y); g.lineTo(box.x + box.w, y); g.stroke(); }
        g.fillStyle = C.bar;
        var label = Scale.label(v, speedAxis);
        g.fillText(label, box.x - 4 - g.measureText(label).width, Math.min(y + 4, box.y + box.h));
      });
      rateAxis.values.forEach(function (v) {
        g.fillStyle = C.err;
        g.fillText(Scale.label(v, rateAxis) + '%', box.x + box.w + 4, Math.min(yOf(box, rateAxis, v) + 4, box.y + box.h));
      });
      g.strokeStyle = C.rule;
      g.beginPath(); g.moveTo(box.x, box.y); g.lineTo(box.x, box.y + box.h); g.lineTo(box.x + box.w, box.y + box.h); g.stroke();
      var step = box.w / k.weeks.length;
      g.fillStyle = C.err;
      k.weeks.forEach(function (p, w) {
        if (p.rate === null) return;
        var top = yOf(box, rateAxis, p.rate * 100);
        g.fillRect(box.x + w * step + step * 0.3, top, step * 0.4, box.y + box.h - top);
      });
      polyline(g, box, k.weeks.map(function (p) { return {runs: p.speed !== null, speed: p.speed}; }), step,
               function (p) { return p.speed; }, speedAxis, C.bar);
      if (i >= data.keys.length - COLUMNS) {
        g.fillStyle = C.grey;
        g.font = '10px sans-serif';
        g.fillText(data.starts[0].slice(5), box.x - 6, box.y + box.h + 12);
        var lastText = data.starts[data.starts.length - 1].slice(5);
        g.fillText(lastText, box.x + box.w - g.measureText(lastText).width + 6, box.y + box.h + 12);
      }
    });
  }

  return {bars: bars, days: days, rates: rates, run: run, curves: curves};
})();
