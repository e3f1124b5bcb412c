// The keypad drawn beside a drill's rows: every key tinted by its finger,
// the next key marked, a pressed key flashing green or red.
var KeypadView = (function () {
  'use strict';
  var FLASH_MS = 250;
  var cells = {};
  var timers = {};

  function build(box) {
    box.innerHTML = '';
    cells = {};
    Keypad.KEYS.forEach(function (k) {
      var cell = document.createElement('div');
      cell.className = 'key f-' + k.finger + (k.label.length > 1 ? ' wide' : '');
      cell.style.gridColumn = k.col + ' / span ' + (k.cols || 1);
      cell.style.gridRow = k.row + ' / span ' + (k.rows || 1);
      var label = document.createElement('span');
      label.className = 'label';
      label.textContent = k.label;
      var finger = document.createElement('span');
      finger.className = 'finger';
      finger.textContent = T(Keypad.FINGERS[k.finger]);
      cell.appendChild(label);
      cell.appendChild(finger);
      box.appendChild(cell);
      cells[k.key] = cell;
    });
  }

  function mark(key) {
    Object.keys(cells).forEach(function (k) { cells[k].classList.toggle('next', k === key); });
  }

  function flash(key, ok) {
    var cell = cells[key];
    if (!cell) return;
    clearTimeout(timers[key]);
    cell.classList.remove('hit', 'miss');
    cell.classList.add(ok ? 'hit' : 'miss');
    timers[key] = setTimeout(function () { cell.classList.remove('hit', 'miss'); }, FLASH_MS);
  }

  return {build: build, mark: mark, flash: flash};
})();
