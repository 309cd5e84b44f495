'use strict';
// keepImports: @import rules kept at the start of the head's <style> element.

const assert = require('node:assert/strict');
const { test } = require('node:test');
const { inline } = require('parvane');
const { corpusDocuments, missingTestData } = require('../../test_data.js');

const fonts = '@import url(https://fonts.googleapis.com/css?family=Roboto);';
const body = '<body><a style="color: red;">x</a></body></html>';

// juice 11 has no such option: it drops @import in every case here
// ('<a style="color: red;">x</a>').
const cases = [
  {
    name: 'a web font import',
    html: `<style>${fonts} a{color:red}</style><a>x</a>`,
    options: { keepImports: true },
    head: `<style>${fonts} </style>`,
  },
  {
    name: 'imports open the element, before the at-rules and :hover rules that precede them',
    html: `<style>a:hover{color:blue}</style><style>${fonts} @media print{a{color:black}} ` +
          'a{color:red}</style><a>x</a>',
    options: { keepImports: true, keepAtRules: true, keepUninlinable: true },
    head: `<style>${fonts} a:hover{color: blue} @media print{a{color:black}} </style>`,
  },
  {
    name: 'media queries and case are kept as written; @charset is not kept',
    html: '<style>@charset "utf-8"; @IMPORT "print.css" print; a{color:red}</style><a>x</a>',
    options: { keepImports: true },
    head: '<style>@IMPORT "print.css" print; </style>',
  },
];

for (const { name, html, options, head } of cases) {
  test(name, () => {
    assert.equal(inline(html, options), `<html><head>${head}</head>${body}`);
    assert.equal(inline(html, { ...options, keepImports: false }).includes('@import'), false);
  });
}

test('the corpus inlines the same with keepImports off, and with it adds just the imports',
     { skip: missingTestData('corpus') ?? false }, () => {
  let imports = 0;
  for (const { name: file, html } of corpusDocuments()) {
    const options = { loadRemoteStylesheets: false };
    const expected = inline(html, options);
    assert.equal(inline(html, { ...options, keepImports: false }), expected, file);
    const kept = inline(html, { ...options, keepImports: true });
    // A url() may hold semicolons of its own (font queries do).
    const style = /^(.*?<head\b[^>]*>)<style>((?:@import (?:url\([^)]*\)|[^;])+; )+)<\/style>/s.exec(kept);
    if (!style) {
      assert.equal(kept, expected, file);
      continue;
    }
    ++imports;
    assert.equal(kept.slice(0, style[1].length) + kept.slice(style[0].length), expected, file);
  }
  assert.ok(imports > 0, 'some templates of the corpus import web fonts');
});
