// The kinds of run, their `category` values in `records`, the `typedesc`
// texts stored with them, and the groups whose personal bests are compared:
// one kind, one row length (a timed test: one length of time and one kind
// of content), since a row of 3 digits is no match for a row of 12.
// Categories 1 to 3 are those of the first edition; 4 and 5 came with the
// second, 6 (the course) and 7 (voucher flipping) with the third. The texts stored stay in
// Chinese whatever the interface's language: the CSV export and older
// readers show them.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) module.exports = factory(require('./texts.js'));
  else root.Kinds = factory(root.Texts);
})(this, function (Texts) {
  'use strict';

  // text: the catalogue key of the kind's name on screen.
  var KINDS = {
    digits: {category: 1, desc: '数字练习', text: 'kind.digits'},
    voucher: {category: 2, desc: '票据金额', text: 'kind.voucher'},
    custom: {category: 3, desc: '自定义数字', text: 'kind.custom'},
    weak: {category: 4, desc: '弱项练习', text: 'kind.weak'},
    timed: {category: 5, desc: '限时测试', text: 'kind.timed'},
    course: {category: 6, desc: '键位课程', text: 'kind.course'},
    flip: {category: 7, desc: '翻打传票', text: 'kind.flip'}
  };
  var CONTENT_DESC = {digits: '', amounts: '金额', mixed: '混合'};
  var LENGTH_DESC = '位';

  // The stored text of a kind whose rows have a set length.
  function withLength(desc, len) { return desc + len + LENGTH_DESC; }

  // A course run's text names its lesson (counted from 1).
  function courseDesc(lesson) { return KINDS.course.desc + ' 第' + lesson + '课'; }

  // A class exam's run: its kind's text after the mark, so that its bests
  // are its own and the length stays at the end.
  var EXAM_MARK = '考试';
  function examDesc(desc) { return EXAM_MARK + desc; }

  function timedDesc(minutes, content, len) {
    var desc = KINDS.timed.desc + minutes + '分钟' + (CONTENT_DESC[content] || '');
    return content === 'amounts' ? desc : withLength(desc, len);
  }

  function kindOf(category) {
    for (var key in KINDS) if (KINDS[key].category === Number(category)) return key;
    return null;
  }

  // What a stored run was, read back from its category and text: {kind
  // (null for a category this edition does not make), text, len, minutes,
  // content}. A text of an older edition has no length.
  function describe(record) {
    var kind = kindOf(record.category);
    var desc = String(record.typedesc || '');
    var len = /([0-9]+)位$/.exec(desc);
    var d = {kind: kind, text: kind ? KINDS[kind].text : 'kind.other', len: len ? Number(len[1]) : null,
             category: record.category === null || record.category === undefined ? '' : String(record.category)};
    if (desc.indexOf(EXAM_MARK) === 0) d.exam = true;
    var lesson = /第([0-9]+)课/.exec(desc);
    if (lesson) d.lesson = Number(lesson[1]);
    if (kind === 'timed') {
      d.minutes = Math.round(Number(record.totalsec) / 60);
      d.content = desc.indexOf(CONTENT_DESC.amounts) >= 0 ? 'amounts' : desc.indexOf(CONTENT_DESC.mixed) >= 0 ? 'mixed' : 'digits';
    }
    return d;
  }

  // A stored text the page made itself, safe inside a where text.
  function plain(desc) { return /^[^'"\\]*$/.test(desc); }

  function where(category, desc) {
    return 'category=' + Number(category) + " AND typedesc='" + desc + "'";
  }

  // The groups the history's bests show: those of the row length and the
  // test content now set, each kind once and a timed test per length.
  function groups(len, content, minutes) {
    var out = [];
    [['digits', withLength(KINDS.digits.desc, len)], ['voucher', KINDS.voucher.desc], ['custom', KINDS.custom.desc],
     ['weak', withLength(KINDS.weak.desc, len)]].forEach(function (g) {
      out.push({record: {category: KINDS[g[0]].category, typedesc: g[1]}, where: where(KINDS[g[0]].category, g[1])});
    });
    minutes.forEach(function (m) {
      var desc = timedDesc(m, content, len);
      out.push({record: {category: KINDS.timed.category, typedesc: desc, totalsec: m * 60},
                where: where(KINDS.timed.category, desc)});
    });
    out.push({record: {category: KINDS.flip.category, typedesc: KINDS.flip.desc},
              where: where(KINDS.flip.category, KINDS.flip.desc)});
    return out;
  }

  // The group a new run is compared in: its kind and its stored text; null
  // for a text that does not fit in a where text.
  function groupOf(record) {
    var desc = String(record.typedesc || '');
    if (!kindOf(record.category) || !plain(desc)) return null;
    return {record: record, where: where(record.category, desc)};
  }

  // The history chart's filter, in the order + steps it: every run, or
  // one kind's.
  var FILTERS = [null, 'digits', 'voucher', 'custom', 'weak', 'course', 'timed', 'flip'];
  function filterWhere(kind) { return kind && KINDS[kind] ? 'category=' + KINDS[kind].category : ''; }

  // A run's kind as the screens name it (the stored text stays Chinese).
  function name(record) {
    var d = describe(record);
    var text = Texts.t(d.text, d);
    if (d.kind === 'timed' && d.content !== 'digits') text += Texts.t(d.content === 'amounts' ? 'kind.contentamounts' : 'kind.contentmixed');
    if (d.lesson) text += Texts.t('kind.lesson', d);
    if (d.len) text += Texts.t('kind.len', d);
    if (d.exam) text += Texts.t('kind.exam');
    return text;
  }

  return {name: name, KINDS: KINDS, FILTERS: FILTERS, withLength: withLength, courseDesc: courseDesc, timedDesc: timedDesc, examDesc: examDesc, kindOf: kindOf,
          describe: describe, groups: groups, groupOf: groupOf, filterWhere: filterWhere};
});
