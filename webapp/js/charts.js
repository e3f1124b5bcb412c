// Small canvas charts drawn by hand: bars and a line with labelled axes.
var Charts = (function () {
  function frame(canvas, title) {
    var g = canvas.getContext('2d');
    g.clearRect(0, 0, canvas.width, canvas.height);
    g.fillStyle = '#1d2733';
    g.font = '15px sans-serif';
    g.fillText(title, 10, 18);
    return g;
  }
  function axes(g, box, max) {
    g.strokeStyle = '#8895a5';
    g.beginPath();
    g.moveTo(box.x, box.y); g.lineTo(box.x, box.y + box.h); g.lineTo(box.x + box.w, box.y + box.h);
    g.stroke();
    g.fillStyle = '#6b7785';
    g.font = '12px sans-serif';
    g.fillText(String(Math.round(max)), 4, box.y + 10);
    g.fillText('0', 4, box.y + box.h);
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
      g.fillStyle = '#1d2733';
      g.font = '16px sans-serif';
      g.fillText(labels[i], box.x + i * step + step * 0.45, box.y + box.h + 20);
      g.fillText(String(values[i]), box.x + i * step + step * 0.4, box.y + box.h - h - 4);
    }
  }
  function line(canvas, title, values, colour) {
    var g = frame(canvas, title);
    var box = {x: 44, y: 30, w: canvas.width - 60, h: canvas.height - 50};
    var max = Math.max.apply(null, values.concat([1]));
    axes(g, box, max);
    if (!values.length) return;
    g.strokeStyle = colour;
    g.fillStyle = colour;
    g.lineWidth = 2;
    g.beginPath();
    for (var i = 0; i < values.length; i++) {
      var x = box.x + (values.length === 1 ? box.w / 2 : box.w * i / (values.length - 1));
      var y = box.y + box.h - box.h * values[i] / max;
      if (i === 0) g.moveTo(x, y); else g.lineTo(x, y);
      g.fillRect(x - 3, y - 3, 6, 6);
    }
    g.stroke();
    g.lineWidth = 1;
  }
  return {bars: bars, line: line};
})();
