// The practice application: menu, drills typed on the numeric keypad,
// history, per-digit errors, settings, export and about, all by keyboard.
(function () {
  'use strict';

  var KINDS = {
    digits: {category: 1, desc: '数字练习'},
    voucher: {category: 2, desc: '票据金额'},
    custom: {category: 3, desc: '自定义数字'}
  };
  var DRILL_ROWS = 6;
  var VOUCHERS = 5;
  var PAGE = 8;

  var screen = 'menu';
  var drill = null;
  var lastKind = 'digits';
  var history = {page: 0, sel: 0, rows: [], confirmAll: false};

  function $(id) { return document.getElementById(id); }
  function text(id, value) { $(id).textContent = value; }

  var sounds = {error: new Audio('sounds/error.wav'), done: new Audio('sounds/done.wav')};
  function play(name) {
    try { sounds[name].currentTime = 0; var p = sounds[name].play(); if (p && p.catch) p.catch(function () {}); } catch (e) {}
  }

  function show(name) {
    screen = name;
    var all = document.querySelectorAll('.screen');
    for (var i = 0; i < all.length; i++) all[i].classList.toggle('on', all[i].id === name);
  }

  function config() {
    var c = Host.config();
    var len = parseInt(c.diy_len, 10);
    return {
      len: len > 0 && len <= 60 ? len : 12,
      nums: String(c.definenums || ''),
      piao: String(c.piaoname || '中国人民银行'),
      bg: parseInt(c.backgroud, 10) || 0,
      img: String(c.user_bgimg || '')
    };
  }

  function applyBackground(c) {
    document.body.className = c.bg > 0 && c.bg < 3 ? 'bg' + c.bg : '';
    if (c.bg === 3 && c.img) {
      var path = c.img.replace(/\\/g, '/');
      document.body.style.backgroundImage = 'url("' + (path.charAt(0) === '/' ? 'file://' : 'file:///') + encodeURI(path) + '")';
    } else {
      document.body.style.backgroundImage = '';
    }
  }

  // ---- drills ----

  function randomDigits(n) {
    var s = '';
    for (var i = 0; i < n; i++) s += String(Math.floor(Math.random() * 10));
    return s;
  }
  function randomAmount() {
    var whole = String(1 + Math.floor(Math.random() * Math.pow(10, 1 + Math.floor(Math.random() * 6))));
    return whole + '.' + randomDigits(2);
  }

  function startDrill(kind) {
    var c = config();
    var rows = [];
    if (kind === 'digits') {
      for (var i = 0; i < DRILL_ROWS; i++) rows.push(randomDigits(c.len));
    } else if (kind === 'voucher') {
      for (var v = 0; v < VOUCHERS; v++) rows.push(randomAmount());
    } else {
      rows = c.nums.split(/[\s,，;；]+/).filter(function (s) { return /^[0-9.]+$/.test(s); });
      if (!rows.length) { alertMenu('还没有设置自定义数字，请在“设置”中填写。'); return; }
    }
    lastKind = kind;
    drill = {kind: kind, rows: rows, typed: [''], row: 0, total: 0, err: 0, bk: 0, errstr: '',
             start: 0, piao: c.piao, done: false};
    show('drill');
    renderDrill();
  }

  function alertMenu(message) {
    show('menu');
    var tip = document.querySelector('#menu .tip');
    tip.textContent = message;
  }

  function elapsed() { return drill.start ? (Date.now() - drill.start) / 1000 : 0; }

  function figures() {
    var secs = elapsed();
    var speed = secs > 0 ? drill.total * 60 / secs : 0;
    var rate = drill.total > 0 ? (drill.total - drill.err) * 100 / drill.total : 0;
    return {
      totalsec: Math.max(1, Math.round(secs)),
      speed: Math.round(speed * 10) / 10,
      rate: Math.round(rate * 100) / 100,
      score: Math.round(speed * rate) / 100
    };
  }

  function renderDrill() {
    var f = figures();
    // Over the first instants a keystroke or two would show thousands per minute.
    text('liveSpeed', elapsed() >= 2 ? f.speed.toFixed(1) : '--');
    text('liveRate', (drill.total ? f.rate : 100).toFixed(1));
    text('liveErr', drill.err);
    text('liveBk', drill.bk);
    text('liveRow', Math.min(drill.row + 1, drill.rows.length) + '/' + drill.rows.length);
    text('cardTitle', drill.kind === 'voucher' ? drill.piao + '  第 ' + (drill.row + 1) + ' 张' : KINDS[drill.kind].desc);
    // Show a window of rows around the current one so long drills still fit.
    var first = Math.max(0, Math.min(drill.row - 2, drill.rows.length - 8));
    var box = $('rows');
    box.innerHTML = '';
    for (var r = first; r < Math.min(drill.rows.length, first + 8); r++) {
      var want = drill.rows[r];
      var typed = drill.typed[r] || '';
      var line = document.createElement('div');
      line.className = 'row' + (r === drill.row ? ' cur' : '');
      var top = document.createElement('div');
      top.className = 'want';
      top.textContent = (drill.kind === 'voucher' ? '¥ ' : '') + want;
      var bottom = document.createElement('div');
      if (drill.kind === 'voucher') bottom.appendChild(document.createTextNode('¥ '));
      for (var i = 0; i < typed.length; i++) {
        var span = document.createElement('span');
        span.className = typed[i] === want[i] ? 'ok' : 'bad';
        span.textContent = typed[i];
        bottom.appendChild(span);
      }
      if (r === drill.row) {
        var cursor = document.createElement('span');
        cursor.className = 'cursor';
        cursor.textContent = '\u00a0';
        bottom.appendChild(cursor);
      }
      line.appendChild(top);
      if (r <= drill.row) line.appendChild(bottom);  // rows still to come show only what to type
      box.appendChild(line);
    }
  }

  function drillKey(key) {
    var want = drill.rows[drill.row];
    var typed = drill.typed[drill.row];
    if (/^[0-9.]$/.test(key)) {
      if (typed.length >= want.length) return;
      if (!drill.start) drill.start = Date.now();
      drill.total++;
      if (key !== want[typed.length]) {
        drill.err++;
        drill.errstr += /[0-9]/.test(want[typed.length]) ? want[typed.length] : '';
        play('error');
      }
      drill.typed[drill.row] = typed + key;
    } else if (key === 'Backspace') {
      if (!typed.length) return;
      drill.bk++;
      drill.typed[drill.row] = typed.slice(0, -1);
    } else if (key === 'Enter') {
      if (!typed.length) return;
      // What was left out counts as mistyped.
      for (var i = typed.length; i < want.length; i++) {
        drill.err++;
        drill.total++;
        if (/[0-9]/.test(want[i])) drill.errstr += want[i];
      }
      drill.row++;
      if (drill.row >= drill.rows.length) { finishDrill(); return; }
      drill.typed[drill.row] = '';
    } else {
      return;
    }
    renderDrill();
  }

  function finishDrill() {
    var f = figures();
    var kind = KINDS[drill.kind];
    var record = {
      category: kind.category, totalsec: f.totalsec, speed: f.speed, rate: f.rate, score: f.score,
      totalnum: drill.total, errnum: drill.err, bknum: drill.bk, errstr: drill.errstr,
      typedesc: kind.desc, piaonum: drill.kind === 'voucher' ? drill.rows.length : 0
    };
    var stored = Host.insert('records', record);
    play('done');
    text('sumTitle', kind.desc + ' 完成' + (stored ? '' : '（保存失败）'));
    text('sumSec', record.totalsec + ' 秒');
    text('sumSpeed', record.speed.toFixed(1) + ' 字/分');
    text('sumRate', record.rate.toFixed(2) + '%');
    text('sumScore', record.score.toFixed(1));
    text('sumTotal', record.totalnum + (record.piaonum ? '（' + record.piaonum + ' 张票据）' : ''));
    text('sumErr', record.errnum + ' / ' + record.bknum);
    text('sumErrStr', record.errstr || '无');
    drill = null;
    show('summary');
  }

  // ---- history ----

  function showHistory() {
    var total = Host.count('records', '');
    var pages = Math.max(1, Math.ceil(total / PAGE));
    history.page = Math.min(Math.max(0, history.page), pages - 1);
    history.rows = Host.query('records', '*', '', 'id DESC LIMIT ' + PAGE + ' OFFSET ' + history.page * PAGE);
    history.sel = Math.min(history.sel, Math.max(0, history.rows.length - 1));
    text('histPage', '第 ' + (history.page + 1) + '/' + pages + ' 页，共 ' + total + ' 条');
    var body = $('histRows');
    body.innerHTML = '';
    history.rows.forEach(function (row, i) {
      var tr = document.createElement('tr');
      if (i === history.sel) tr.className = 'sel';
      [row.date_time, row.typedesc, row.totalsec, Number(row.speed).toFixed(1), Number(row.rate).toFixed(2) + '%',
       row.totalnum, row.errnum].forEach(function (v) {
        var td = document.createElement('td');
        td.textContent = v === undefined || v === null ? '' : String(v);
        tr.appendChild(td);
      });
      body.appendChild(tr);
    });
    var recent = Host.query('records', 'speed, rate', '', 'id DESC LIMIT 30').reverse();
    Charts.line($('speedChart'), '速度（字/分，最近 30 次）', recent.map(function (r) { return Number(r.speed) || 0; }), '#3b6fb6');
    Charts.line($('rateChart'), '正确率（%，最近 30 次）', recent.map(function (r) { return Number(r.rate) || 0; }), '#1e8449');
    show('history');
  }

  function historyKey(key) {
    text('histMsg', '');
    if (history.confirmAll) {
      history.confirmAll = false;
      if (key === 'Enter') { Host.remove('records', ''); text('histMsg', '已删除全部记录'); history.page = 0; }
      showHistory();
      return;
    }
    if (key === '6') history.page++;
    else if (key === '4') history.page--;
    else if (key === '2') history.sel = Math.min(history.sel + 1, history.rows.length - 1);
    else if (key === '8') history.sel = Math.max(history.sel - 1, 0);
    else if (key === 'Enter') { if (history.rows[history.sel]) showRecord(history.rows[history.sel].id); return; }
    else if (key === '.' || key === 'Delete') {
      var row = history.rows[history.sel];
      if (row) { Host.remove('records', 'id=' + parseInt(row.id, 10)); text('histMsg', '已删除一条记录'); }
    } else if (key === '*') {
      history.confirmAll = true;
      text('histMsg', '按 Enter 确认删除全部记录，其他键取消');
      return;
    } else return;
    var msg = $('histMsg').textContent;
    showHistory();
    text('histMsg', msg);
  }

  // One run in full, read afresh: the list shows only some columns.
  var RECORD_FIELDS = [['date_time', '时间'], ['typedesc', '类型'], ['totalsec', '用时（秒）'], ['speed', '速度（字/分）'],
                       ['rate', '正确率（%）'], ['score', '综合成绩'], ['totalnum', '输入字数'], ['errnum', '错误'],
                       ['bknum', '退格'], ['errstr', '打错的数字'], ['piaonum', '票据张数']];

  function showRecord(id) {
    var row = Host.getOne('records', '*', 'id=' + parseInt(id, 10));
    var body = $('recordRows');
    body.innerHTML = '';
    var fields = row && row.id !== undefined ? RECORD_FIELDS : [['', '这条记录已不存在']];
    fields.forEach(function (f) {
      var tr = document.createElement('tr');
      var th = document.createElement('th'); th.textContent = f[1];
      var td = document.createElement('td');
      var v = f[0] ? row[f[0]] : '';
      if (f[0] === 'speed' || f[0] === 'score') v = Number(v).toFixed(1);
      else if (f[0] === 'rate') v = Number(v).toFixed(2);
      else if (f[0] === 'errstr') v = v || '无';
      else if (f[0] === 'piaonum' && !Number(v)) v = '—';
      td.textContent = v === undefined || v === null ? '' : String(v);
      tr.appendChild(th); tr.appendChild(td); body.appendChild(tr);
    });
    show('record');
  }

  // ---- per-digit errors ----

  function showErrors() {
    var counts = Host.numErrCount();
    var labels = [], values = [];
    for (var d = 0; d < 10; d++) { labels.push(String(d)); values.push(Number(counts['n' + d]) || 0); }
    Charts.bars($('errChart'), '每个数字打错的次数', labels, values, '#c0392b');
    var max = Math.max.apply(null, values);
    var worst = labels.filter(function (l, i) { return max > 0 && values[i] === max; });
    text('errAdvice', worst.length ? '最常打错：' + worst.join('、') + '，建议多练习这些数字。' : '还没有错误记录。');
    show('errors');
  }

  // ---- settings ----

  function showSettings() {
    var c = config();
    $('setLen').value = c.len;
    $('setNums').value = c.nums;
    $('setPiao').value = c.piao;
    $('setBg').value = String(c.bg);
    text('setImg', c.img || '（未选择）');
    text('setMsg', '');
    show('settings');
    $('setLen').focus();
  }

  function saveSettings() {
    var len = parseInt($('setLen').value, 10);
    if (!(len >= 1 && len <= 60)) { text('setMsg', '每行数字个数应在 1 到 60 之间'); return; }
    var values = Host.normalised({
      diy_len: len,
      definenums: $('setNums').value.trim(),
      piaoname: $('setPiao').value.trim() || '中国人民银行',
      backgroud: parseInt($('setBg').value, 10) || 0,
      user_bgimg: $('setImg').textContent === '（未选择）' ? '' : $('setImg').textContent
    });
    var ok = Host.saveConfig(values);
    text('setMsg', ok ? '设置已保存' : '保存失败');
    applyBackground(config());
  }

  function pickImage() {
    var path = Host.selectFile();
    if (typeof path === 'string' && path) { text('setImg', path); $('setBg').value = '3'; }
  }

  // ---- export and about ----

  function exportTo(path) {
    if (typeof path !== 'string' || !path) { text('exportMsg', '已取消导出'); return; }
    text('exportMsg', Host.exportCsv(path) ? '已导出到 ' + path : '导出失败：' + path);
  }

  function exportToFile() { exportTo(Host.saveFile('csv')); }

  // A new file in the chosen folder, named by the time, never over an older export.
  function exportToFolder() {
    var dir = Host.selectDir();
    if (typeof dir !== 'string' || !dir) { exportTo(null); return; }
    var sep = dir.indexOf('\\') >= 0 ? '\\' : '/';
    var d = new Date();
    function two(n) { return (n < 10 ? '0' : '') + n; }
    var stamp = d.getFullYear() + two(d.getMonth() + 1) + two(d.getDate()) + '-' + two(d.getHours()) +
                two(d.getMinutes()) + two(d.getSeconds());
    exportTo(dir.replace(/[\\/]+$/, '') + sep + '练习记录-' + stamp + '.csv');
  }

  function showExport() {
    show('export');
    exportToFile();
  }

  function showAbout() {
    var v = Host.version(), s = Host.sysInfo();
    var body = $('aboutRows');
    body.innerHTML = '';
    function add(name, value) {
      var tr = document.createElement('tr');
      var th = document.createElement('th'); th.textContent = name;
      var td = document.createElement('td'); td.textContent = typeof value === 'object' ? JSON.stringify(value) : String(value);
      tr.appendChild(th); tr.appendChild(td); body.appendChild(tr);
    }
    var names = {caption: '名称', version: '版本', pubdate: '发布日期', hostName: '计算机名', logName: '用户名'};
    [v, s].forEach(function (info) {
      Object.keys(info).forEach(function (k) { add(names[k] || k, info[k]); });
    });
    add('版本类型', Host.isDebug() ? '调试版' : '正式版');
    // The host's sample document holds Chinese text in the system code page:
    // read back intact, every Chinese text of the page travels safely.
    var sample = Host.sampleJson();
    var intact = sample && sample.name === '王五' && sample.array1 && sample.array1[2] === '张三';
    add('中文编码', intact ? '正常' : '异常：中文可能显示为乱码，请检查系统区域设置');
    text('aboutMsg', '');
    show('about');
  }

  // The help lies beside the program, outside the package, so that the
  // desktop's own browser can open it: one folder up from this page.
  function openHelp() {
    var url = new URL('../help.html', location.href).href;
    var opened = Host.openUrl(url) === true;
    if (screen === 'about') text('aboutMsg', opened ? '已打开帮助文档' : '无法打开帮助文档');
    else if (!opened) alertMenu('无法打开帮助文档');
  }

  // ---- keys ----

  var MENU = {'1': function () { startDrill('digits'); }, '2': function () { startDrill('voucher'); },
              '3': function () { startDrill('custom'); }, '4': function () { history.page = 0; history.sel = 0; showHistory(); },
              '5': showErrors, '6': showSettings, '7': showExport, '8': showAbout, '9': openHelp};

  document.addEventListener('keydown', function (e) {
    if ((e.ctrlKey && e.shiftKey && (e.key === 'I' || e.key === 'i')) || e.key === 'F12') {
      Host.devTools(); e.preventDefault(); return;
    }
    var key = e.key;
    var back = key === 'Escape' || (key === '/' && screen !== 'settings');
    if (back) {
      drill = null;
      document.activeElement && document.activeElement.blur && document.activeElement.blur();
      show('menu');
      e.preventDefault();
      return;
    }
    if (screen === 'settings') {
      if (key === 'Enter') { saveSettings(); e.preventDefault(); }
      else if (key === '+') { pickImage(); e.preventDefault(); }
      return;
    }
    e.preventDefault();
    if (screen === 'menu' && MENU[key]) MENU[key]();
    else if (screen === 'drill' && drill) drillKey(key);
    else if (screen === 'summary' && key === 'Enter') startDrill(lastKind);
    else if (screen === 'history') historyKey(key);
    else if (screen === 'record' && key === 'Enter') showHistory();
    else if (screen === 'export' && key === '1') exportToFile();
    else if (screen === 'export' && key === '2') exportToFolder();
    else if (screen === 'about' && (key === 'Enter' || key === '9')) openHelp();
  });

  // Speed keeps falling while the user pauses; show it.
  setInterval(function () { if (screen === 'drill' && drill && drill.start) renderDrill(); }, 1000);

  applyBackground(config());
  show('menu');
})();
