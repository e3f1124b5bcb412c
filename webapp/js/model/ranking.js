// The teacher's ranking of an exam's result files: the files read against
// the exam, those that fail their check or repeat a student number set
// apart and named, the others ranked (voucher flipping: right totals, then
// time; a timed test: net KPH, then accuracy), the class's spread, and the
// table as CSV in the history export's conventions.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) module.exports = factory(require('./exam_file.js'), require('./exam.js'));
  else root.Ranking = factory(root.ExamFile, root.Exam);
})(this, function (ExamFile, Exam) {
  'use strict';

  // Better first: the measure, then the second measure (time: less is better).
  var ORDER = {
    flip: [{key: 'right', more: true}, {key: 'seconds', more: false}],
    timed: [{key: 'netKph', more: true}, {key: 'rate', more: true}]
  };

  function compare(kind, a, b) {
    var order = ORDER[kind];
    for (var i = 0; i < order.length; i++) {
      var d = a.figures[order[i].key] - b.figures[order[i].key];
      if (d) return order[i].more ? -d : d;
    }
    return 0;
  }

  function median(values) {
    if (!values.length) return 0;
    var v = values.slice().sort(function (a, b) { return a - b; });
    var m = Math.floor(v.length / 2);
    return v.length % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
  }

  // Each level's count and share (0 to 1) of the ranked: a timed test's
  // levels by net KPH, voucher flipping's by right totals, best first.
  function levels(kind, ranked, questions) {
    var out = [];
    if (kind === 'timed') {
      for (var i = Exam.LEVELS.length - 1; i >= 0; i--) {
        var key = Exam.LEVELS[i].key;
        out.push({level: key, count: ranked.filter(function (r) { return Exam.level(r.figures.netKph).key === key; }).length});
      }
    } else {
      for (var n = questions; n >= 0; n--) {
        out.push({level: n, count: ranked.filter(function (r) { return r.figures.right === n; }).length});
      }
    }
    out.forEach(function (l) { l.share = ranked.length ? l.count / ranked.length : 0; });
    return out;
  }

  // files: [{name, text}] (text null: the host could not read the file).
  // {ranked: [{place, student, name, figures, items, finished}], apart:
  // [{name, reason, student}], spread: {count, best, median, levels}}.
  // Copies of one result (the same check code) count once; results that
  // differ under one student number are all set apart, for the teacher to
  // decide.
  function rank(exam, files) {
    var apart = [];
    var byStudent = {};
    var students = [];
    files.forEach(function (f) {
      if (typeof f.text !== 'string') { apart.push({name: f.name, reason: 'unreadable', student: null}); return; }
      var r = ExamFile.readResult(f.text, exam);
      if (r.error) { apart.push({name: f.name, reason: r.error, student: r.student || null}); return; }
      var s = r.result;
      if (!byStudent[s.student]) { byStudent[s.student] = []; students.push(s.student); }
      var same = byStudent[s.student].filter(function (o) { return o.check === s.check; })[0];
      if (same) { apart.push({name: f.name, reason: 'copy', student: s.student, of: same.name}); return; }
      byStudent[s.student].push({name: f.name, student: s.student, figures: s.figures, items: s.items,
                                 finished: s.finished, check: s.check});
    });
    var ranked = [];
    students.forEach(function (n) {
      var list = byStudent[n];
      if (list.length === 1) { ranked.push(list[0]); return; }
      list.forEach(function (o) { apart.push({name: o.name, reason: 'repeat', student: n}); });
    });
    ranked.sort(function (a, b) {
      return compare(exam.kind, a, b) || (a.student.length - b.student.length) || (a.student < b.student ? -1 : 1);
    });
    // Ties share a place; the next place counts those above it (1, 1, 3).
    ranked.forEach(function (r, i) {
      r.place = i > 0 && compare(exam.kind, ranked[i - 1], r) === 0 ? ranked[i - 1].place : i + 1;
    });
    apart.sort(function (a, b) { return a.name < b.name ? -1 : a.name > b.name ? 1 : 0; });
    var measure = ORDER[exam.kind][0].key;
    var values = ranked.map(function (r) { return r.figures[measure]; });
    var questions = ranked.reduce(function (n, r) { return Math.max(n, r.figures.questions || 0); }, 0);
    return {kind: exam.kind, ranked: ranked, apart: apart,
            spread: {count: ranked.length, measure: measure, best: values.length ? values[0] : 0, median: median(values),
                     levels: levels(exam.kind, ranked, questions)}};
  }

  // The CSV's columns per kind: header text, figure (place and student are
  // the row's own), whole or two decimals. The header stays Chinese in
  // every interface language, as the history export's does.
  var COLUMNS = {
    flip: [['名次', 'place', 'int'], ['学号', 'student', 'text'], ['答对', 'right', 'int'], ['已答', 'done', 'int'],
           ['耗时(s)', 'seconds', 'int'], ['翻页', 'pages', 'int'], ['正确率(%)', 'rate', 'real']],
    timed: [['名次', 'place', 'int'], ['学号', 'student', 'text'], ['净速度(KPH)', 'netKph', 'int'],
            ['正确率(%)', 'rate', 'real'], ['字数', 'chars', 'int'], ['错误', 'errors', 'int'], ['耗时(s)', 'seconds', 'int']]
  };

  // As the history export writes it: comma-separated, never quoted, reals
  // with two decimals and a point, every line ending in CR LF.
  function csv(ranking) {
    var cols = COLUMNS[ranking.kind];
    var lines = [cols.map(function (c) { return c[0]; }).join(',')];
    ranking.ranked.forEach(function (r) {
      lines.push(cols.map(function (c) {
        var v = c[1] === 'place' ? r.place : c[1] === 'student' ? r.student : r.figures[c[1]];
        return c[2] === 'text' ? String(v) : c[2] === 'int' ? String(Math.round(v)) : Number(v).toFixed(2);
      }).join(','));
    });
    return lines.join('\r\n') + '\r\n';
  }

  return {ORDER: ORDER, rank: rank, median: median, csv: csv, COLUMNS: COLUMNS};
});
