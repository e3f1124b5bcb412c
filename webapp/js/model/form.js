// A form edited with the numeric keypad alone: "+" and "-" move between
// the fields (as do Tab and the arrows up and down); a number field takes
// digits and the point, its first digit replacing the value shown, and a
// digit typed into a full field starting it over (typing 60 into a
// two-digit "99" gives 60, not a silent 99); a
// choice steps with 4 and 6 (the keypad's arrows) or "*"; in the custom
// numbers "*" writes the separator; Backspace takes back a character.
// Saving and leaving are the screen's: the form says whether it changed.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) module.exports = factory();
  else root.Form = factory();
})(this, function () {
  'use strict';

  // fields: [{name, kind: 'number' | 'numbers' | 'choice' | 'action',
  // options (a choice's values), max (a number's characters)}];
  // values: name -> value (a text, or one of the options).
  function start(fields, values) {
    var v = {};
    fields.forEach(function (f) { v[f.name] = values[f.name] === undefined ? '' : values[f.name]; });
    return {fields: fields, values: v, saved: copy(v), at: 0, fresh: true};
  }

  function copy(values) {
    var out = {};
    for (var k in values) out[k] = values[k];
    return out;
  }

  function field(s) { return s.fields[s.at]; }

  function move(s, by) {
    s.at = (s.at + by + s.fields.length) % s.fields.length;
    s.fresh = true;
  }

  function step(s, f, by) {
    var i = f.options.indexOf(s.values[f.name]);
    s.values[f.name] = f.options[((i < 0 ? 0 : i + by) % f.options.length + f.options.length) % f.options.length];
  }

  function type(s, f, ch) {
    var old = s.fresh ? '' : String(s.values[f.name]);
    s.fresh = false;
    if (f.max && old.length >= f.max) {
      if (f.kind !== 'number') return false;  // a list of numbers is never thrown away
      old = '';
    }
    s.values[f.name] = old + ch;
    return true;
  }

  // One key; what it did: 'move', 'change', 'action' (the field's own, as
  // choosing a picture), or null for a key the form does not take.
  function press(s, key) {
    var f = field(s);
    if (key === '+' || key === 'Tab' || key === 'ArrowDown') { move(s, 1); return 'move'; }
    if (key === '-' || key === 'ArrowUp') { move(s, -1); return 'move'; }
    if (f.kind === 'choice') {
      if (key === '6' || key === '*' || key === 'ArrowRight') { step(s, f, 1); return 'change'; }
      if (key === '4' || key === 'ArrowLeft') { step(s, f, -1); return 'change'; }
      return null;
    }
    if (f.kind === 'action') return key === '*' || key === '5' ? 'action' : null;
    if ((key >= '0' && key <= '9' && key.length === 1) || key === '.') return type(s, f, key) ? 'change' : null;
    if (key === '*' && f.kind === 'numbers') {
      var text = String(s.values[f.name]);
      if (s.fresh || text === '' || / $/.test(text)) return null;
      return type(s, f, ' ') ? 'change' : null;
    }
    if (key === 'Backspace') {
      s.fresh = false;
      var before = String(s.values[f.name]);
      if (!before) return null;
      s.values[f.name] = before.slice(0, -1);
      return 'change';
    }
    return null;
  }

  function changed(s) {
    for (var k in s.values) if (String(s.values[k]) !== String(s.saved[k])) return true;
    return false;
  }

  // After a save: what is shown is what is kept.
  function saved(s) { s.saved = copy(s.values); s.fresh = true; }

  // After a save refused: the values stay in sight with the screen's word,
  // and the next digit replaces the one in hand (12 typed after a refused
  // 0 is 12, not 01 started over as 2).
  function refused(s) { s.fresh = true; }

  return {start: start, press: press, field: field, changed: changed, saved: saved, refused: refused};
});
