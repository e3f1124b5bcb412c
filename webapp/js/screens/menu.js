// The menu: one key per mode and screen.
var Screens = window.Screens || (window.Screens = {});
Screens.menu = (function () {
  'use strict';
  var TIP = '按小键盘上的键选择。练习中每行打完按 Enter，Backspace 改正。';
  var KEYS = {
    '1': function () { App.go('drill', {kind: 'digits'}); },
    '2': function () { App.go('drill', {kind: 'voucher'}); },
    '3': function () { App.go('drill', {kind: 'custom'}); },
    '0': function () { App.go('drill', {kind: 'weak'}); },
    '+': function () { App.go('drill', {kind: 'timed'}); },
    '4': function () { App.go('history', {first: true}); },
    '5': function () { App.go('errors'); },
    '6': function () { App.go('settings'); },
    '7': function () { App.go('export'); },
    '8': function () { App.go('about'); },
    '9': function () { if (!App.openHelp()) App.text('menuTip', '无法打开帮助文档'); }
  };
  return {
    show: function () { App.text('menuTip', TIP); },
    key: function (key) { if (KEYS[key]) KEYS[key](); }
  };
})();
