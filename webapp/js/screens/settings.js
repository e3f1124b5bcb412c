// The settings: what `configs` holds (row length, custom numbers, voucher
// name, background) and what the page keeps itself (sounds, keypad, the
// timed test's length and targets).
var Screens = window.Screens || (window.Screens = {});
Screens.settings = (function () {
  'use strict';
  var NO_IMAGE = '（未选择）';

  function save() {
    var $ = App.$;
    var len = parseInt($('setLen').value, 10);
    if (!(len >= 1 && len <= 60)) { App.text('setMsg', '每行数字个数应在 1 到 60 之间'); return; }
    var checked = Prefs.check({sounds: $('setSounds').value === '1', keypad: $('setKeypad').value === '1',
                               testMinutes: $('setMinutes').value, targetSpeed: $('setSpeed').value,
                               targetRate: $('setRate').value, courseSpeed: $('setCourseSpeed').value,
                               courseRate: $('setCourseRate').value});
    if (checked.problems.length) { App.text('setMsg', checked.problems.join('；')); return; }
    var values = Host.normalised({
      diy_len: len,
      definenums: $('setNums').value.trim(),
      piaoname: $('setPiao').value.trim() || '中国人民银行',
      backgroud: parseInt($('setBg').value, 10) || 0,
      user_bgimg: $('setImg').textContent === NO_IMAGE ? '' : $('setImg').textContent
    });
    var stored = Host.saveConfig(values);
    var kept = App.savePrefs(checked.values);
    App.text('setMsg', stored && kept ? '设置已保存' : stored ? '声音、小键盘、测试和课程的设置未能保存' : '保存失败');
    App.applyBackground(App.config());
  }

  function pickImage() {
    var path = Host.selectFile();
    if (typeof path === 'string' && path) { App.text('setImg', path); App.$('setBg').value = '3'; }
  }

  return {
    typing: true,
    show: function () {
      var $ = App.$;
      var c = App.config(), p = App.prefs();
      $('setLen').value = c.len;
      $('setNums').value = c.nums;
      $('setPiao').value = c.piao;
      $('setBg').value = String(c.bg);
      App.text('setImg', c.img || NO_IMAGE);
      $('setSounds').value = p.sounds ? '1' : '0';
      $('setKeypad').value = p.keypad ? '1' : '0';
      $('setMinutes').value = String(p.testMinutes);
      $('setSpeed').value = p.targetSpeed;
      $('setRate').value = p.targetRate;
      $('setCourseSpeed').value = p.courseSpeed;
      $('setCourseRate').value = p.courseRate;
      App.text('setMsg', '');
      $('setLen').focus();
    },
    key: function (key) {
      if (key === 'Enter') save();
      else if (key === '+') pickImage();
      else return false;
    }
  };
})();
