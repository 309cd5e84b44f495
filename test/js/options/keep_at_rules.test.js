'use strict';
// keepAtRules given a list of at-rule names.

const assert = require('node:assert/strict');
const { test } = require('node:test');
const { inline, inlineReport } = require('parvane');
const { assertThrowsCode } = require('../helpers.js');

const document = '<style>@media print{p{color:blue}} @font-face{font-family:F} ' +
                 '@-webkit-keyframes k{} @keyframes k{} p{color:red}</style><p>x</p>';
const head = (kept) => `<html><head>${kept ? `<style>${kept}</style>` : ''}</head>` +
                       '<body><p style="color: red;">x</p></body></html>';

test('a list keeps the at-rules of those names, true all of them, [] none', () => {
  const cases = [
    [['media', 'font-face'], '@media print{p{color:blue}} @font-face{font-family:F} '],
    [['keyframes'], '@-webkit-keyframes k{} @keyframes k{} '],
    [['MEDIA'], '@media print{p{color:blue}} '],
    [true, '@media print{p{color:blue}} @font-face{font-family:F} @-webkit-keyframes k{} ' +
           '@keyframes k{} '],
    [[], ''],
    [false, ''],
  ];
  for (const [keepAtRules, kept] of cases) {
    assert.equal(inline(document, { keepAtRules }), head(kept), String(keepAtRules));
  }
  // An empty list is false: with inlineStyleTags off the linked CSS is still inlined.
  assert.equal(inline('<p>x</p>', { keepAtRules: [], inlineStyleTags: false, extraCss: 'p{a:b}' }),
               inline('<p>x</p>', { inlineStyleTags: false, extraCss: 'p{a:b}' }));
});

test('the report counts the kept at-rules and drops the others', () => {
  const { report } = inlineReport(document, { keepAtRules: ['font-face'] });
  assert.deepEqual(report.atRules, [{ name: 'font-face', uses: 1 }]);
  assert.deepEqual(report.dropped.map((dropped) => dropped.rule),
                   ['@media print', '@-webkit-keyframes k', '@keyframes k']);
});

test('names that are not at-rule names are refused', () => {
  assertThrowsCode(() => inline(document, { keepAtRules: ['media', '@font-face'] }), 'InvalidArg',
                   'Expected an at-rule name without "@", got "@font-face" at index 1 ' +
                   'on Options.keepAtRules');
  assertThrowsCode(() => inline(document, { keepAtRules: [''] }), 'InvalidArg',
                   /got "" at index 0 on Options\.keepAtRules$/);
  assertThrowsCode(() => inline(document, { keepAtRules: ['media', 3] }), 'StringExpected',
                   'Expected a string, got number 3 at index 1 on Options.keepAtRules');
  assertThrowsCode(() => inline(document, { keepAtRules: 'media' }), 'BooleanExpected',
                   'Expected a boolean or an array of at-rule names, got string on ' +
                   'Options.keepAtRules');
});
