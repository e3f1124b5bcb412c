// How often each digit was mistyped, over every run of every kind.
var Screens = window.Screens || (window.Screens = {});
Screens.errors = {
  show: function () {
    'use strict';
    var counts = Host.numErrCount();
    var labels = [], values = [];
    for (var d = 0; d < 10; d++) { labels.push(String(d)); values.push(Number(counts['n' + d]) || 0); }
    Charts.bars(App.$('errChart'), '每个数字打错的次数', labels, values, '#c0392b');
    var max = Math.max.apply(null, values);
    var worst = labels.filter(function (l, i) { return max > 0 && values[i] === max; });
    App.text('errAdvice', worst.length ? '最常打错：' + worst.join('、') + '。回到菜单按 0 做弱项练习，这些数字会出现得更多。'
                                       : '还没有错误记录。');
  },
  key: function () {}
};
