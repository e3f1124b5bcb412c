// The timed test as an exam: its lengths and kinds of content, the rows kept
// ahead of the one being typed, and the level a run's net keystrokes per
// hour reach.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) module.exports = factory(require('./texts.js'));
  else root.Exam = factory(root.Texts);
})(this, function (Texts) {
  'use strict';

  var MINUTES = [1, 3, 5, 10];
  var CONTENTS = ['digits', 'amounts', 'mixed'];
  var AHEAD = 5;   // rows always shown after the current one
  var BEHIND = 2;  // rows already typed that stay in sight
  // After a run ends by time its result takes no key for this long, so that
  // keys typed on past the end neither start a new run nor leave the result.
  var GUARD_MS = 1500;

  function keysOpen(endedAt, now) { return endedAt === null || now - endedAt >= GUARD_MS; }

  // Levels by net KPH, as employers' 10-key tests read them: about 8,000
  // is the usual hiring minimum and the average clerk, 10,000 to 12,000
  // competitive, more than 12,000 expert; below, two steps for learners.
  var LEVELS = [
    {key: 'starter', min: 0},
    {key: 'basic', min: 5000},
    {key: 'pass', min: 8000},
    {key: 'skilled', min: 10000},
    {key: 'expert', min: 12000}
  ];

  function level(netKph) {
    var i = LEVELS.length - 1;
    while (i > 0 && netKph < LEVELS[i].min) i--;
    var next = LEVELS[i + 1] || null;
    return {index: i, key: LEVELS[i].key, min: LEVELS[i].min, next: next ? next.key : null,
            toNext: next ? Math.max(0, Math.ceil(next.min - netKph)) : 0};
  }

  // How far a run is from the level the user aims at: 0 once reached.
  function toTarget(netKph, targetKey) {
    for (var i = 0; i < LEVELS.length; i++) {
      if (LEVELS[i].key === targetKey) return Math.max(0, Math.ceil(LEVELS[i].min - netKph));
    }
    return 0;
  }

  // One row of the content kind: digits of the row length, an amount, or
  // either at random.
  function row(content, length, rand, Rows) {
    if (content === 'amounts' || (content === 'mixed' && rand() < 0.5)) return Rows.amount(rand);
    return Rows.digits(length, rand);
  }

  // Rows appended until AHEAD follow the current one.
  function topUp(rows, current, make) {
    while (rows.length < current + 1 + AHEAD) rows.push(make());
    return rows;
  }

  // The rows on the card: a few typed ones, the current one, and every one
  // of those ahead; `shown` rows at most, the current one kept in sight.
  function visible(current, count, shown) {
    var first = Math.max(0, current - BEHIND);
    if (shown - (current - first) - 1 < AHEAD) first = Math.max(0, current - Math.max(0, shown - 1 - AHEAD));
    return {first: first, last: Math.min(count, first + shown) - 1};
  }

  // A timed test's level from its net KPH, the next level and the one aimed at.
  function levelText(netKph, prefs) {
    var T = Texts.t;
    var l = level(netKph);
    var to = toTarget(netKph, prefs.targetLevel);
    return T('level.line', {kph: netKph, level: T('level.' + l.key)}) +
           (l.next ? T('level.next', {n: l.toNext, next: T('level.' + l.next)}) : '') +
           T(to ? 'level.toTarget' : 'level.reached', {n: to, target: T('level.' + prefs.targetLevel)});
  }

  return {levelText: levelText, GUARD_MS: GUARD_MS, keysOpen: keysOpen, MINUTES: MINUTES, CONTENTS: CONTENTS, AHEAD: AHEAD, LEVELS: LEVELS, level: level, toTarget: toTarget,
          row: row, topUp: topUp, visible: visible};
});
