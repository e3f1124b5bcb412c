// The one row of `configs` and the settings it holds, both ways. Its
// column names are the stored files' own: "backgroud" is spelt so in every
// userdata.db and in every edition's page, and stays so.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) module.exports = factory(require('./flip.js'));
  else root.Config = factory(root.Flip);
})(this, function (Flip) {
  'use strict';

  var LEN = {min: 1, max: 60, fallback: 12};  // a digit row's length

  // A row length as the settings form holds it: whole digits within LEN.
  function lenValid(text) {
    var n = Number(text);
    return /^[0-9]+$/.test(String(text)) && n >= LEN.min && n <= LEN.max;
  }

  // The row as the host gives it ({} without one) as the page's settings,
  // with the first edition's defaults for what is missing or unreadable.
  function fromRow(row) {
    var r = row || {};
    return {
      len: lenValid(parseInt(r.diy_len, 10)) ? parseInt(r.diy_len, 10) : LEN.fallback,
      nums: String(r.definenums || ''),
      piao: String(r.piaoname || Flip.DEFAULT_NAME),
      bg: parseInt(r.backgroud, 10) || 0,
      img: String(r.user_bgimg || '')
    };
  }

  // The settings as the columns they are stored in.
  function toRow(c) {
    return {diy_len: Number(c.len), definenums: String(c.nums || '').trim(), piaoname: c.piao || Flip.DEFAULT_NAME,
            backgroud: Number(c.bg) || 0, user_bgimg: String(c.img || '')};
  }

  return {LEN: LEN, lenValid: lenValid, fromRow: fromRow, toRow: toRow};
});
