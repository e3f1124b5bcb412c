// One field of a keypad form (js/model/form.js) as the settings and the
// make-exam screens draw it: its name, and its value framed by its kind,
// the one in hand marked.
var FormView = (function () {
  'use strict';
  function row(f, selected, shown) {
    var el = document.createElement('div');
    el.className = 'field' + (selected ? ' sel' : '');
    var name = document.createElement('span');
    name.className = 'name';
    name.textContent = T(f.label);
    var value = document.createElement('span');
    value.className = 'value ' + f.kind;
    value.textContent = shown;
    el.appendChild(name);
    el.appendChild(value);
    return el;
  }
  return {row: row};
})();
