// The teacher's ranking of an exam (js/model/ranking.js): every result file
// of the exam file's folder, or of a folder chosen, read and checked; the
// ranked table, the class's spread, the files set apart and why; a
// student's detail; the table saved as CSV.
var Screens = window.Screens || (window.Screens = {});
Screens.examRank = (function () {
  'use strict';
  var exam = null, folder = '', ranking = null, at = 0, detail = false;

  function $(id) { return App.$(id); }
  function cell(tr, tag, text) {
    var c = document.createElement(tag);
    c.textContent = String(text);
    tr.appendChild(c);
    return c;
  }
  // align: each column's class ('num': right-aligned, 'mono': typed digits
  // in figures of one width, so that rows compare by eye).
  function table(box, head, rows, selected, align) {
    box.innerHTML = '';
    var tr = document.createElement('tr');
    head.forEach(function (h, i) { cell(tr, 'th', T(h)).className = align[i]; });
    box.appendChild(tr);
    rows.forEach(function (r, i) {
      var row = document.createElement('tr');
      if (i === selected) row.className = 'sel';
      r.forEach(function (v, j) { cell(row, 'td', v).className = align[j]; });
      box.appendChild(row);
    });
  }
  var NUMS = ['num', 'num', 'num', 'num', 'num'];
  var ROWS = ['num', 'mono', 'mono', 'num'];

  var HEAD = {flip: ['rk.colPlace', 'rk.colStudent', 'rk.colRight', 'rk.colDone', 'rk.colTime'],
              timed: ['rk.colPlace', 'rk.colStudent', 'rk.colKph', 'rk.colRate', 'rk.colTime']};
  function rowOf(r) {
    var f = r.figures;
    return exam.kind === 'flip' ? [r.place, r.student, f.right, f.done, T('unit.seconds', {n: f.seconds})]
                                : [r.place, r.student, f.netKph, Format.rate(f.rate), T('unit.seconds', {n: f.seconds})];
  }

  // Read every result file of the folder; null when it cannot be read.
  function read() {
    var names = Host.listFiles(folder, ExamFile.RESULT_EXT);
    if (names === null) return null;
    return Ranking.rank(exam, names.map(function (name) {
      return {name: name, text: Host.readText(ExportPath.inFolder(folder, name))};
    }));
  }

  function spreadText() {
    var s = ranking.spread;
    var line = T(exam.kind === 'flip' ? 'rk.spreadFlip' : 'rk.spreadTimed',
                 {count: s.count, best: s.best, median: Math.round(s.median * 10) / 10});
    var shares = s.levels.filter(function (l) { return l.count > 0; }).map(function (l) {
      return exam.kind === 'flip' ? T('rk.levelFlip', {level: l.level, share: Math.round(l.share * 100)})
                                  : T('rk.levelTimed', {level: T('level.' + l.level), share: Math.round(l.share * 100)});
    });
    return line + (shares.length ? ' ' + Texts.list(shares) : '');
  }

  function apartText(a) {
    return T('rk.apartLine', {name: a.name, student: a.student ? T('rk.apartStudent', {student: a.student}) : '',
                              reason: T('rk.' + a.reason, {of: a.of})});
  }

  function renderDetail() {
    var r = ranking.ranked[at];
    var box = $('rkDetail');
    box.hidden = !(detail && r);
    // A student's detail takes the table's room: a timed test's rows are many.
    $('rkBody').hidden = !box.hidden;
    if (box.hidden) return;
    App.text('rkDetailLine', T('rk.detail', {student: r.student, finished: r.finished}) +
             T(exam.kind === 'flip' ? 'rk.detailFlip' : 'rk.detailTimed', r.figures));
    if (exam.kind === 'flip') {
      AnswersView.draw($('rkItems'), r.items.map(function (it) {
        return {num: it.num, line: it.line, first: it.first, last: it.last, answer: Flip.centsOf(it.answer),
                entered: Flip.centsOf(it.entered), wrong: it.wrong, seconds: it.seconds};
      }), 'rk.colEntered');
    } else {
      table($('rkItems'), ['rk.colRow', 'rk.colWant', 'rk.colTyped', 'rk.colErrors'],
            r.items.map(function (it) { return [it.num, it.want, it.typed, it.errors]; }), -1, ROWS);
    }
  }

  function render() {
    App.text('rkExam', Screens.classExam.describe(exam));
    if (!ranking) {
      App.text('rkFolder', T('rk.folderFailed', {folder: folder}));
      App.text('rkSpread', '');
      $('rkTable').innerHTML = '';
      $('rkApart').innerHTML = '';
      $('rkDetail').hidden = true;
      return;
    }
    App.text('rkFolder', T('rk.folder', {folder: folder, files: ranking.ranked.length + ranking.apart.length,
                                         ranked: ranking.ranked.length, apart: ranking.apart.length}));
    App.text('rkSpread', ranking.ranked.length ? spreadText() : T('rk.none'));
    table($('rkTable'), HEAD[exam.kind], ranking.ranked.map(rowOf), at, NUMS);
    var apart = $('rkApart');
    apart.innerHTML = '';
    if (ranking.apart.length) {
      var h = document.createElement('h3');
      h.textContent = T('rk.apartTitle');
      apart.appendChild(h);
      ranking.apart.forEach(function (a) {
        var p = document.createElement('p');
        p.className = 'apart';
        p.textContent = apartText(a);
        apart.appendChild(p);
      });
    }
    renderDetail();
    var sel = $('rkTable').querySelector('tr.sel');
    if (sel && sel.scrollIntoView) sel.scrollIntoView({block: 'nearest'});
  }

  function scrollDetail(way) {
    var items = $('rkItemsBox');
    if (detail) items.scrollTop += way * Math.max(1, items.clientHeight - 40);
  }

  function load() {
    ranking = read();
    at = 0;
    detail = false;
    App.text('rkMsg', '');
    render();
  }

  function saveCsv() {
    if (!ranking) return;
    // Beside the results it ranks, unless the teacher goes elsewhere.
    var path = Host.saveFile('csv', T('rk.csvName', {'class': exam['class'], stamp: Format.stamp(new Date())}), folder);
    if (typeof path !== 'string' || !path) { App.say('rkMsg', T('cx.cancelled'), true); return; }
    var ok = Host.writeText(path, Ranking.csv(ranking), 'ansi');
    App.say('rkMsg', T(ok ? 'rk.csvSaved' : 'rk.csvFailed', {path: path}), !ok);
  }

  var KEYS = {
    '+': function () { if (ranking && at + 1 < ranking.ranked.length) at++; render(); },
    '-': function () { if (at > 0) at--; render(); },
    'Enter': function () { detail = !detail; render(); },
    // 8 and 2, the keypad's arrows: a page of the detail up or down.
    '8': function () { scrollDetail(-1); },
    '2': function () { scrollDetail(1); },
    '1': function () {
      var dir = Host.selectDir();
      if (typeof dir === 'string' && dir) { folder = dir; load(); }
    },
    '3': saveCsv
  };

  return {
    show: function (arg) {
      exam = arg.exam;
      folder = ExportPath.folderOf(arg.path);
      load();
    },
    leave: function () { ranking = null; },
    key: function (key) { if (KEYS[key]) KEYS[key](); }
  };
})();
