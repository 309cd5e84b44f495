'use strict';
// End-to-end inlining through the JavaScript functions: every option reaches the pipeline.

const assert = require('node:assert/strict');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { describe, test } = require('node:test');
const { inline, inlineFragment } = require('parvane');
const { assertThrowsCode, tempFolder } = require('../helpers.js');

const wrap = (head, body) => `<html><head>${head}</head><body>${body}</body></html>`;

describe('inline', () => {
  test('writes the declarations of a style element into the style attribute', () => {
    assert.equal(inline('<style>p{color:red}</style><p>x</p>'),
                 wrap('', '<p style="color: red;">x</p>'));
  });

  const styled = '<style>p{color:red;margin:0}@media print{p{color:blue}}</style><p>x</p>';
  const cases = [
    { options: { minifyCss: true }, expected: wrap('', '<p style="color:red;margin:0">x</p>') },
    {
      options: { keepStyleTags: true },
      expected: wrap('<style>p{color:red;margin:0}@media print{p{color:blue}}</style>',
                     '<p style="color: red;margin: 0;">x</p>'),
    },
    {
      options: { keepAtRules: true },
      expected: wrap('<style>@media print{p{color:blue}} </style>',
                     '<p style="color: red;margin: 0;">x</p>'),
    },
    { options: { inlineStyleTags: false }, expected: wrap('', '<p>x</p>') },
    {
      // In cascade order: extraCss comes after the style element, so its color follows margin.
      options: { extraCss: 'p{color:green}' },
      expected: wrap('', '<p style="margin: 0;color: green;">x</p>'),
    },
    {
      options: { inlineStyleTags: false, extraCss: 'p{color:green}' },
      expected: wrap('', '<p style="color: green;">x</p>'),
    },
  ];
  for (const { options, expected } of cases) {
    test(`with ${JSON.stringify(options)}`, () => {
      assert.equal(inline(styled, options), expected);
    });
  }
});

describe('linked stylesheets', () => {
  const folder = tempFolder({ 'a.css': 'p{color:red}', 'css/b.css': 'p{margin:0}' });
  const aCss = path.join(folder, 'a.css');

  test('a linked file is read and its link removed', () => {
    assert.equal(inline(`<link rel="stylesheet" href="${aCss}"><p>x</p>`),
                 wrap('', '<p style="color: red;">x</p>'));
  });

  test('keepLinkTags keeps the link element', () => {
    const output = inline(`<link rel="stylesheet" href="${aCss}"><p>x</p>`, { keepLinkTags: true });
    assert.equal(output, wrap(`<link rel="stylesheet" href="${aCss}">`,
                              '<p style="color: red;">x</p>'));
  });

  test('loadRemoteStylesheets false reads nothing, so a missing file is no failure', () => {
    const html = '<link rel="stylesheet" href="/nonexistent/x.css"><p>x</p>';
    assert.equal(inline(html, { loadRemoteStylesheets: false }), wrap('', '<p>x</p>'));
    assertThrowsCode(() => inline(html), 'GenericFailure',
                     'Missing stylesheet file: /nonexistent/x.css');
  });

  test('relative hrefs resolve against a file baseUrl, through the cache', () => {
    const baseUrl = pathToFileURL(folder + path.sep).href;
    const html = '<link rel="stylesheet" href="css/b.css">' +
                 '<link rel="stylesheet" href="./css/b.css"><p>x</p>';
    for (const options of [{ baseUrl }, { baseUrl, cache: { size: 1 } }]) {
      assert.equal(inline(html, options), wrap('', '<p style="margin: 0;">x</p>'));
    }
  });
});

describe('inlineFragment', () => {
  test('returns the fragment without document markup', () => {
    assert.equal(inlineFragment('<p>a</p><p>b</p>', 'p{color:red}'),
                 '<p style="color: red;">a</p><p style="color: red;">b</p>');
  });

  test('its CSS wins over extraCss and the fragment\'s style elements', () => {
    assert.equal(inlineFragment('<style>p{color:red}</style><p>a</p>', 'p{color:blue}',
                                { extraCss: 'p{color:green}' }),
                 '<p style="color: blue;">a</p>');
  });

  test('takes options like inline', () => {
    assert.equal(inlineFragment('<p>a</p>', 'p{color:red;margin:0}', { minifyCss: true }),
                 '<p style="color:red;margin:0">a</p>');
  });

  test('the parser\'s html root stays out; an html element inside svg is content', () => {
    assert.equal(inlineFragment('<html lang=en><p>a</p><svg><html><circle/></html></svg>', 'p{a:1}'),
                 '<p style="a: 1;">a</p><svg><html><circle></circle></html></svg>');
  });

  const structural = [
    [':first-child{a:1}', '<p>x</p><p>y</p>', '<p style="a: 1;">x</p><p>y</p>'],
    [':nth-child(1){a:1}', '<p>x</p><p>y</p>', '<p style="a: 1;">x</p><p>y</p>'],
    [':only-child{a:1}', '<p>x</p>', '<p style="a: 1;">x</p>'],
    ['* + p{a:1}', '<p>x</p><p>y</p>', '<p>x</p><p style="a: 1;">y</p>'],
    ['* ~ p{a:1}', '<p>x</p>', '<p>x</p>'],
    [':root{a:1}', '<p>x</p><i>y</i>', '<p style="a: 1;">x</p><i style="a: 1;">y</i>'],
  ];
  for (const [css, html, expected] of structural) {
    test(`top-level nodes are siblings with none before them: ${css}`, () => {
      assert.equal(inlineFragment(html, css), expected);
    });
  }
});

test('non-ASCII text survives the round trip', () => {
  assert.equal(inline('<style>p{font-family:"Vazirmatn"}</style><p>پروانه 🦋</p>'),
               wrap('', '<p style="font-family: \'Vazirmatn\';">پروانه 🦋</p>'));
});
