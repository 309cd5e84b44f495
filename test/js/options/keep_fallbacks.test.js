'use strict';
// keepFallbacks: the earlier declarations of a property in the winning rule are written before
// the winner, for clients that reject the winning value.

const assert = require('node:assert/strict');
const { test } = require('node:test');
const { inline } = require('parvane');
const { corpusDocuments, missingTestData } = require('../../test_data.js');

const inBody = (inner) => `<html><head></head><body>${inner}</body></html>`;

// `juice` is what juice 11 writes by default: it keeps every declaration of the winning rule in
// source order, and drops !important where the element had a style attribute.
const cases = [
  {
    name: 'a colour before a gradient',
    html: '<style>p{background:#333;color:red;background:linear-gradient(#000,#fff)}</style>' +
          '<p>x</p>',
    expected: '<p style="color: red;background: #333;background: linear-gradient(#000,#fff);">' +
              'x</p>',
    minified: '<p style="color:red;background:#333;background:linear-gradient(#000,#fff)">x</p>',
    juice: '<p style="background: #333; color: red; background: linear-gradient(#000,#fff);">' +
           'x</p>',
  },
  {
    name: 'only the winning rule gives fallbacks',
    html: '<style>p{color:red;color:-x-unknown} p.a{color:blue}</style><p class=a>x</p><p>y</p>',
    expected: '<p class="a" style="color: blue;">x</p><p style="color: red;color: -x-unknown;">' +
              'y</p>',
    minified: '<p class="a" style="color:blue">x</p><p style="color:red;color:-x-unknown">y</p>',
    juice: '<p class="a" style="color: blue;">x</p><p style="color: red; color: -x-unknown;">y</p>',
  },
  {
    name: 'merged into a style attribute, !important removed from fallbacks and winner alike',
    html: '<style>p{color:red !important;color:blue !important}</style>' +
          '<p style="color:green;margin:0">y</p>',
    expected: '<p style="margin: 0;color: red;color: blue">y</p>',
    minified: '<p style="margin:0;color:red;color:blue">y</p>',
    juice: '<p style="margin: 0; color: red; color: blue;">y</p>',
  },
  {
    name: 'a property written once has no fallback',
    html: '<style>p{color:red;margin:0}</style><p>y</p>',
    expected: '<p style="color: red;margin: 0;">y</p>',
    minified: '<p style="color:red;margin:0">y</p>',
    juice: '<p style="color: red; margin: 0;">y</p>',
  },
];

for (const { name, html, expected, minified } of cases) {
  test(name, () => {
    assert.equal(inline(html, { keepFallbacks: true }), inBody(expected));
    assert.equal(inline(html, { keepFallbacks: true, minifyCss: true }), inBody(minified));
  });
}

test('without keepFallbacks only the winner is written', () => {
  assert.equal(inline(cases[0].html),
               inBody('<p style="color: red;background: linear-gradient(#000,#fff);">x</p>'));
});

test('the corpus inlines the same with keepFallbacks off as with no option', { skip: missingTestData('corpus') ?? false }, () => {
  for (const { name: file, html } of corpusDocuments()) {
    const options = { loadRemoteStylesheets: false };
    assert.equal(inline(html, { ...options, keepFallbacks: false }), inline(html, options), file);
  }
});
