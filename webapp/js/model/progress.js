// Progress over days and personal bests, as the selects that compute them
// and the reading of their rows. Every where and order text is made here
// from constants and the page's own dates, never from what a user typed.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) module.exports = factory(require('./format.js'));
  else root.Progress = factory(root.Format);
})(this, function (Format) {
  'use strict';

  var DAYS = 30;
  var TABLE = 'records';

  // Every run, in words no other select uses: the host's indexes on
  // records hold the runs "WHERE id IS id", so only a select that says so
  // meets them. Every other select, this page's or another's, reads the
  // table in its own order, as before there were indexes.
  var INDEXED = 'id IS id';
  function indexed(where) { return where ? where + ' AND ' + INDEXED : INDEXED; }

  var two = Format.two, num = Format.num;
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

  // The first days of the last `count` spans of seven days up to `today`
  // (the last span ends today), oldest first, as SQLite's date text.
  function lastWeeks(today, count) {
    var starts = [];
    for (var i = count - 1; i >= 0; i--) {
      starts.push(dayText(new Date(today.getFullYear(), today.getMonth(), today.getDate() - 7 * i - 6)));
    }
    return starts;
  }

  // One aggregate select over the days at once (one pass over `records`,
  // however many rows): per day its runs, best and average speed, and the
  // keystrokes and errors behind its accuracy; `only` narrows it to one
  // kind's runs (a where text of js/model/kinds.js's).
  function daysSelect(days, only) {
    var items = [];
    days.forEach(function (day, i) {
      var on = "CASE WHEN substr(date_time,1,10)='" + day + "' THEN ";
      items.push('count(' + on + '1 END) AS n' + i, 'max(' + on + 'speed END) AS b' + i,
                 'avg(' + on + 'speed END) AS a' + i, 'sum(' + on + 'totalnum END) AS t' + i,
                 'sum(' + on + 'errnum END) AS e' + i);
    });
    return {table: TABLE, columns: items.join(','), where: indexed("date_time>='" + days[0] + "'" + (only ? ' AND ' + only : ''))};
  }

  function readDays(row, days) {
    return days.map(function (day, i) {
      var runs = num(row['n' + i]), total = num(row['t' + i]), err = num(row['e' + i]);
      return {day: day, runs: runs, best: runs ? num(row['b' + i]) : 0, avg: runs ? num(row['a' + i]) : 0,
              rate: total > 0 ? (total - err) * 100 / total : 0};
    });
  }

  // The best run of a group: the highest score, the first such run on a tie.
  function bestSelect(group) {
    return {table: TABLE, columns: 'id,date_time,speed,rate,score', where: indexed(group.where), order: 'score DESC, id LIMIT 1'};
  }

  // A run is a new best when it beats the group's best before it; the first
  // run of a group is its first best. A run that was not stored is no best
  // at all: the history does not hold it.
  function verdict(previous, record, stored) {
    if (!stored) return '';
    if (!previous || previous.id === undefined) return 'first';
    return Number(record.score) > Number(previous.score) ? 'new' : '';
  }

  // The history's list: a page of `size` runs, newest first. A page
  // number that is not a whole number counts as the first page.
  function pageSelect(page, size) {
    var p = Math.max(0, Math.floor(Number(page)) || 0);
    return {table: TABLE, columns: '*', where: '', order: 'id DESC LIMIT ' + size + ' OFFSET ' + p * size};
  }

  // One run by its id, to read in full or to delete; null for anything but
  // decimal digits, so nothing is read or deleted.
  function runWhere(id) {
    return /^[0-9]{1,15}$/.test(String(id)) ? 'id=' + Number(id) : null;
  }

  // One run in full; null where runWhere has none.
  function runSelect(id) {
    var where = runWhere(id);
    return where ? {table: TABLE, columns: '*', where: where} : null;
  }

  // How many runs there are: all, or those of a kind (a where text of
  // js/model/kinds.js's, through the indexes).
  function countSelect(only) { return {table: TABLE, where: only ? indexed(only) : ''}; }

  // The home screen's figures: today's runs and minutes, the days
  // practised (newest first, a year back at most: enough for any streak
  // shown) and the last run.
  var STREAK_DAYS = 366;

  function todaySelect(today) {
    return {table: TABLE, columns: 'count(*) AS runs, sum(totalsec) AS secs', where: indexed("date_time>='" + dayText(today) + "'")};
  }

  function daysPractisedSelect(today) {
    var from = new Date(today.getFullYear(), today.getMonth(), today.getDate() - (STREAK_DAYS - 1));
    return {table: TABLE, columns: 'DISTINCT substr(date_time,1,10) AS day', where: indexed("date_time>='" + dayText(from) + "'"),
            order: 'day DESC'};
  }

  function lastSelect() {
    return {table: TABLE, columns: 'id,date_time,category,typedesc,totalsec,speed,rate,score,bknum', where: '',
            order: 'id DESC LIMIT 1'};
  }

  function readToday(row) {
    return {runs: num(row && row.runs), minutes: Math.round(num(row && row.secs) / 6) / 10};
  }

  // Days in a row with a run, up to today, or up to yesterday while today
  // has none yet (the streak is not lost before the day is over).
  function streak(rows, today) {
    var have = {};
    (rows || []).forEach(function (r) { have[r.day] = true; });
    var d = new Date(today.getFullYear(), today.getMonth(), today.getDate());
    if (!have[dayText(d)]) d.setDate(d.getDate() - 1);
    var n = 0;
    while (have[dayText(d)] && n < STREAK_DAYS) { n++; d.setDate(d.getDate() - 1); }
    return n;
  }

  return {DAYS: DAYS, TABLE: TABLE, indexed: indexed, runSelect: runSelect, countSelect: countSelect, todaySelect: todaySelect, daysPractisedSelect: daysPractisedSelect,
          lastSelect: lastSelect, readToday: readToday, streak: streak, lastDays: lastDays, lastWeeks: lastWeeks, daysSelect: daysSelect, readDays: readDays, bestSelect: bestSelect,
          verdict: verdict, pageSelect: pageSelect, runWhere: runWhere};
});
