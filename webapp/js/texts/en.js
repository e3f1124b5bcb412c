// The interface's texts in English, key for key as the Chinese catalogue.
(function (root, table) {
  if (typeof module === 'object' && module.exports) module.exports = table;
  else root.Texts.define('en', table);
})(this, {
  'list.sep': ', '
});
