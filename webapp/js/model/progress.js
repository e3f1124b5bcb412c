// Progress over days and personal bests, as the selects that compute them
// and the reading of their rows. Every where and order text is made here
// from constants and the page's own dates, never from what a user typed.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) module.exports = factory();
  else root.Progress = factory();
})(this, function () {
  'use strict';

  var DAYS = 30;

  function two(n) { return (n < 10 ? '0' : '') + n; }
  function dayText(d) { return d.getFullYear() + '-' + two(d.getMonth() + 1) + '-' + two(d.getDate()); }

  // The last `count` local days up to `today`, oldest first, as SQLite's
  // date text.
  function lastDays(today, count) {
    var days = [];
    for (var i = (count || DAYS) - 1; i >= 0; i--) {
      days.push(dayText(new Date(today.getFullYear(), today.getMonth(), today.getDate() - i)));
    }
    return days;
  }

  // One aggregate select over the days at once (one pass over `records`,
  // however many rows): per day its runs, best and average speed, and the
  // keystrokes and errors behind its accuracy.
  function daysSelect(days) {
    var items = [];
    days.forEach(function (day, i) {
      var on = "CASE WHEN substr(date_time,1,10)='" + day + "' THEN ";
      items.push('count(' + on + '1 END) AS n' + i, 'max(' + on + 'speed END) AS b' + i,
                 'avg(' + on + 'speed END) AS a' + i, 'sum(' + on + 'totalnum END) AS t' + i,
                 'sum(' + on + 'errnum END) AS e' + i);
    });
    return {columns: items.join(','), where: "date_time>='" + days[0] + "'"};
  }

  function num(v) { var n = Number(v); return v === '' || v === null || v === undefined || isNaN(n) ? 0 : n; }

  function readDays(row, days) {
    return days.map(function (day, i) {
      var runs = num(row['n' + i]), total = num(row['t' + i]), err = num(row['e' + i]);
      return {day: day, runs: runs, best: runs ? num(row['b' + i]) : 0, avg: runs ? num(row['a' + i]) : 0,
              rate: total > 0 ? (total - err) * 100 / total : 0};
    });
  }

  // A page of the history list, newest first.
  function pageSelect(page, size) {
    return {columns: '*', where: '', order: 'id DESC LIMIT ' + size + ' OFFSET ' + page * size};
  }

  // The best run of a group: the highest score, the first such run on a tie.
  function bestSelect(group) {
    return {columns: 'id,date_time,speed,rate,score', where: group.where, order: 'score DESC, id LIMIT 1'};
  }

  // A run is a new best when it beats the group's best before it; the first
  // run of a group is its first best.
  function verdict(previous, record) {
    if (!previous || previous.id === undefined) return 'first';
    return Number(record.score) > Number(previous.score) ? 'new' : '';
  }

  return {DAYS: DAYS, lastDays: lastDays, daysSelect: daysSelect, readDays: readDays, pageSelect: pageSelect,
          bestSelect: bestSelect,
          verdict: verdict};
});
