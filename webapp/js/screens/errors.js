// How often each digit was mistyped, over every run of every kind, and
// each key's learning curve over the last weeks.
var Screens = window.Screens || (window.Screens = {});
Screens.errors = {
  show: function () {
    'use strict';
    Charts.curves(App.$('curveChart'), T('errors.curves', {weeks: Keystats.WEEKS}), Keystats.curves(Store, new Date()));
    var counts = Host.numErrCount();
    var labels = [], values = [];
    for (var d = 0; d < 10; d++) { labels.push(String(d)); values.push(Number(counts['n' + d]) || 0); }
    Charts.bars(App.$('errChart'), T('errors.chart'), labels, values);
    var max = Math.max.apply(null, values);
    var worst = labels.filter(function (l, i) { return max > 0 && values[i] === max; });
    App.text('errAdvice', worst.length ? T('errors.advice', {digits: Texts.list(worst)}) : T('errors.none'));
  },
  key: function () {}
};
