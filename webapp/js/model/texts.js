// The interface's texts: one catalogue per language (js/texts/), Chinese
// the default, and every text a screen shows looked up here by its key,
// with {name} places filled from the values given. Stored values (a run's
// `typedesc`, the export's header) are not texts of the interface.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) module.exports = factory();
  else { root.Texts = factory(); root.T = root.Texts.t; }
})(this, function () {
  'use strict';

  var DEFAULT = 'zh';
  var LANGS = ['zh', 'en'];
  var catalogues = {};
  var lang = DEFAULT;
  var ONE = '.one';

  function define(name, table) { catalogues[name] = table; }

  // The language in use; one without a catalogue falls back to the default.
  function use(name) {
    lang = LANGS.indexOf(name) >= 0 && catalogues[name] ? name : DEFAULT;
    return lang;
  }

  function current() { return lang; }

  function fill(text, values) {
    return String(text).replace(/\{(\w+)\}/g, function (all, name) {
      return values && values[name] !== undefined && values[name] !== null ? String(values[name]) : all;
    });
  }

  // The text of `key` in the language in use; the default language's when
  // that catalogue lacks it, the key itself when none has it (a fault the
  // catalogues' test finds). With the value n at 1, the language's singular
  // `key.one` where it has one ("once", "1 run"); Chinese needs none.
  function t(key, values) {
    var table = catalogues[lang] || {};
    var text = values && Number(values.n) === 1 && table[key + ONE] !== undefined ? table[key + ONE] : table[key];
    if (text === undefined) text = (catalogues[DEFAULT] || {})[key];
    if (text === undefined) return key;
    return fill(text, values);
  }

  // A list written as the language writes lists: 0、2、2、8 or 0, 2, 2, 8.
  function list(items) { return items.join(t('list.sep')); }

  // The {name} places of a text, for checking catalogues against each other.
  function places(text) {
    var out = [];
    String(text).replace(/\{(\w+)\}/g, function (all, name) { if (out.indexOf(name) < 0) out.push(name); return all; });
    return out.sort();
  }

  return {DEFAULT: DEFAULT, LANGS: LANGS, ONE: ONE, define: define, use: use, current: current, t: t, fill: fill, list: list,
          places: places};
});
