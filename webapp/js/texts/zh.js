// The interface's texts in Chinese, the default language. Keys name the
// screen and the place; {name} marks a value filled in when shown.
(function (root, table) {
  if (typeof module === 'object' && module.exports) module.exports = table;
  else root.Texts.define('zh', table);
})(this, {
  'list.sep': '、'
});
