// Small canvas charts drawn by hand: per-digit bars, the days of the
// progress chart (average speed as bars, the best as a line; accuracy), and
// a run's speed over its tenths with the errors.
var Charts = (function () {
  'use strict';
  // Drawn on white in every theme (the canvas is white).
  var INK = '#1d2733', GREY = '#4a5563', RULE = '#8895a5';

  function frame(canvas, title) {
    var g = canvas.getContext('2d');
    g.clearRect(0, 0, canvas.width, canvas.height);
    g.fillStyle = INK;
    g.font = '15px "Noto Sans CJK SC", "WenQuanYi Micro Hei", sans-serif';
    g.fillText(title, 10, 18);
    return g;
  }

  // The axes, and grid lines at each quarter with their values, so that a
  // bar or a point can be read against them.
  var GRID = '#e1e6ec', QUARTERS = 4;
  function axes(g, box, top, bottom) {
    var low = bottom || 0;
    g.font = '12px sans-serif';
    for (var q = 0; q <= QUARTERS; q++) {
      var y = box.y + box.h * q / QUARTERS;
      if (q < QUARTERS) {
        g.strokeStyle = GRID;
        g.beginPath();
        g.moveTo(box.x + 1, y); g.lineTo(box.x + box.w, y);
        g.stroke();
      }
      g.fillStyle = GREY;
      var value = top - (top - low) * q / QUARTERS;
      // Whole numbers where the scale allows, else one decimal: never two
      // lines with the same label.
      var label = top - low >= 2 * QUARTERS || value === Math.round(value) ? String(Math.round(value)) : value.toFixed(1);
      g.fillText(label, 4, Math.max(box.y + 10, Math.min(y + 4, box.y + box.h)));
    }
    g.strokeStyle = RULE;
    g.beginPath();
    g.moveTo(box.x, box.y); g.lineTo(box.x, box.y + box.h); g.lineTo(box.x + box.w, box.y + box.h);
    g.stroke();
  }

  // A label under every fifth day and the last: MM-DD.
  function dayLabels(g, box, days, step) {
    g.fillStyle = GREY;
    g.font = '11px sans-serif';
    days.forEach(function (d, i) {
      if (i % 5 === 4 || i === days.length - 1) {
        g.fillText(d.day.slice(5), Math.min(box.x + i * step + step / 2 - 14, g.canvas.width - 32), box.y + box.h + 14);
      }
    });
  }

  function bars(canvas, title, labels, values, colour) {
    var g = frame(canvas, title);
    var box = {x: 44, y: 30, w: canvas.width - 60, h: canvas.height - 60};
    var max = Math.max.apply(null, values.concat([1]));
    axes(g, box, max);
    var step = box.w / labels.length;
    for (var i = 0; i < labels.length; i++) {
      var h = box.h * values[i] / max;
      g.fillStyle = colour;
      g.fillRect(box.x + i * step + step * 0.2, box.y + box.h - h, step * 0.6, h);
      g.fillStyle = INK;
      g.font = '16px sans-serif';
      g.fillText(labels[i], box.x + i * step + step * 0.45, box.y + box.h + 20);
      g.fillText(String(values[i]), box.x + i * step + step * 0.4, box.y + box.h - h - 4);
    }
  }

  function legend(g, x, y, colour, text) {
    g.fillStyle = colour;
    g.fillRect(x, y - 9, 12, 10);
    g.fillStyle = GREY;
    g.font = '12px "Noto Sans CJK SC", "WenQuanYi Micro Hei", sans-serif';
    g.fillText(text, x + 16, y);
  }

  function polyline(g, box, days, step, value, min, max, colour) {
    g.strokeStyle = colour;
    g.fillStyle = colour;
    g.lineWidth = 2;
    g.beginPath();
    var drawing = false;
    days.forEach(function (d, i) {
      if (!d.runs) { drawing = false; return; }
      var x = box.x + i * step + step / 2;
      var y = box.y + box.h - box.h * (value(d) - min) / (max - min);
      if (drawing) g.lineTo(x, y); else g.moveTo(x, y);
      drawing = true;
      g.fillRect(x - 2.5, y - 2.5, 5, 5);
    });
    g.stroke();
    g.lineWidth = 1;
  }

  function empty(g, box, days) {
    if (days.some(function (d) { return d.runs; })) return false;
    g.fillStyle = GREY;
    g.font = '14px "Noto Sans CJK SC", "WenQuanYi Micro Hei", sans-serif';
    var text = T('charts.empty');
    g.fillText(text, box.x + (box.w - g.measureText(text).width) / 2, box.y + box.h / 2);
    return true;
  }

  function days(canvas, title, figures) {
    var g = frame(canvas, title);
    var box = {x: 40, y: 30, w: canvas.width - 50, h: canvas.height - 52};
    var max = Math.max.apply(null, figures.map(function (d) { return d.best; }).concat([10]));
    axes(g, box, max);
    legend(g, canvas.width - 170, 18, '#9db7dd', T('charts.avg'));
    legend(g, canvas.width - 110, 18, '#b9770e', T('charts.best'));
    var step = box.w / figures.length;
    dayLabels(g, box, figures, step);
    if (empty(g, box, figures)) return;
    g.fillStyle = '#9db7dd';
    figures.forEach(function (d, i) {
      var h = box.h * d.avg / max;
      g.fillRect(box.x + i * step + step * 0.15, box.y + box.h - h, step * 0.7, h);
    });
    polyline(g, box, figures, step, function (d) { return d.best; }, 0, max, '#b9770e');
  }

  // Accuracy from the lowest day's (rounded down to ten) up to 100.
  function rates(canvas, title, figures) {
    var g = frame(canvas, title);
    var box = {x: 40, y: 30, w: canvas.width - 50, h: canvas.height - 52};
    var on = figures.filter(function (d) { return d.runs; });
    var min = Math.min(90, Math.floor(Math.min.apply(null, on.map(function (d) { return d.rate; }).concat([100])) / 10) * 10);
    axes(g, box, 100, min);
    var step = box.w / figures.length;
    dayLabels(g, box, figures, step);
    if (empty(g, box, figures)) return;
    polyline(g, box, figures, step, function (d) { return d.rate; }, min, 100, '#1e8449');
  }

  // A run's tenths: speed (characters per minute) as bars, each tenth's
  // errors as red dots above its bar.
  function run(canvas, title, parts) {
    var g = frame(canvas, title);
    var box = {x: 40, y: 30, w: canvas.width - 50, h: canvas.height - 52};
    var speeds = parts.map(function (p) { return p.totalms > 0 ? p.count * 60000 / p.totalms : 0; });
    // The tallest bar leaves room above it for its error dots.
    var top = Math.round(Math.max.apply(null, speeds.concat([10])) * 1.4);
    axes(g, box, top);
    var step = box.w / Math.max(1, parts.length);
    parts.forEach(function (p, i) {
      var h = box.h * speeds[i] / top;
      g.fillStyle = '#9db7dd';
      g.fillRect(box.x + i * step + step * 0.15, box.y + box.h - h, step * 0.7, h);
      g.fillStyle = '#c0392b';
      for (var e = 0; e < Math.min(p.errnum, 5); e++) {
        g.beginPath();
        g.arc(box.x + i * step + step / 2, box.y + box.h - h - 7 - e * 9, 3.5, 0, 2 * Math.PI);
        g.fill();
      }
      if (p.errnum > 5) g.fillText('+' + (p.errnum - 5), box.x + i * step + step / 2 + 6, box.y + box.h - h - 40);
      g.fillStyle = GREY;
      g.font = '11px sans-serif';
      g.fillText(String(i + 1), box.x + i * step + step / 2 - 3, box.y + box.h + 14);
    });
  }

  return {bars: bars, days: days, rates: rates, run: run};
})();
