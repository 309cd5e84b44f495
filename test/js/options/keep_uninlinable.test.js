'use strict';
// keepUninlinable and importantUninlinable: the rules only a reader's browser can match are
// kept in the <style> element that opens the head.

const assert = require('node:assert/strict');
const { describe, test } = require('node:test');
const { inline } = require('parvane');
const { corpusDocuments, missingTestData } = require('../../test_data.js');

const head = (kept) => `<html><head>${kept ? `<style>${kept}</style>` : ''}</head>`;

// `kept` is the head's <style> text with keepUninlinable and keepAtRules, `important` with
// keepUninlinable and importantUninlinable. `juice` is what juice 11 keeps with its defaults
// (where it keeps the rules in their own <style> element, pretty-printed).
const cases = [
  {
    name: 'a :hover rule beside an inlined rule',
    html: '<style>a{color:red} a:hover{color:blue}</style><a href="#">x</a>',
    kept: 'a:hover{color: blue} ',
    important: 'a:hover{color: blue !important} ',
    body: '<body><a href="#" style="color: red;">x</a></body></html>',
    juice: 'a:hover {\n  color: blue;\n}',
  },
  {
    name: 'only the uninlinable selectors of a list are kept; the others are inlined',
    html: '<style>a:hover, p{color:blue}</style><a href="#">x</a><p>y</p>',
    kept: 'a:hover{color: blue} ',
    important: 'a:hover{color: blue !important} ',
    body: '<body><a href="#">x</a><p style="color: blue;">y</p></body></html>',
    juice: 'a:hover,\np {\n  color: blue;\n}',
  },
  {
    name: 'pseudo-elements',
    html: '<style>input::placeholder{color:gray} p::before{content:"*"}</style><input><p>y</p>',
    kept: 'input::placeholder{color: gray} p::before{content: "*"} ',
    important: 'input::placeholder{color: gray !important} p::before{content: "*" !important} ',
    body: '<body><input><p>y</p></body></html>',
    juice: 'dropped',
  },
  {
    name: 'in source order with the kept at-rules',
    html: '<style>a:focus{outline:0} @media (max-width:500px){a{color:green}} ' +
          'a:active{color:red}</style><a>x</a>',
    kept: 'a:focus{outline: 0} @media (max-width:500px){a{color:green}} a:active{color: red} ',
    important: 'a:focus{outline: 0 !important} a:active{color: red !important} ',
    body: '<body><a>x</a></body></html>',
    juice: 'a:focus {\n  outline: 0;\n}\n@media (max-width:500px) {\n  a {\n    color: green;\n' +
           '  }\n}\na:active {\n  color: red;\n}',
  },
  {
    name: 'a dynamic pseudo-class inside :not() matches statically, and is only inlined',
    html: '<style>a:not(:hover){color:red}</style><a>x</a>',
    kept: '',
    important: '',
    body: '<body><a style="color: red;">x</a></body></html>',
    juice: 'a:not(:hover) {\n  color: red;\n}',
  },
  {
    name: 'an important declaration stays as it is',
    html: '<style>a:hover{color:blue !important;margin:0}</style><a>x</a>',
    kept: 'a:hover{color: blue !important;margin: 0} ',
    important: 'a:hover{color: blue !important;margin: 0 !important} ',
    body: '<body><a>x</a></body></html>',
    juice: 'a:hover {\n  color: blue !important;\n  margin: 0;\n}',
  },
];

describe('keepUninlinable', () => {
  for (const { name, html, kept, important, body } of cases) {
    test(name, () => {
      assert.equal(inline(html, { keepUninlinable: true, keepAtRules: true }), head(kept) + body);
      assert.equal(inline(html, { keepUninlinable: true, importantUninlinable: true }),
                   head(important) + body);
    });
  }

  test('the <style> element is written into a head the document lacks', () => {
    assert.equal(inline('<html><body><style>a:hover{color:blue}</style><a>x</a></body></html>',
                        { keepUninlinable: true }),
                 '<html><head><style>a:hover{color: blue} </style></head><body><a>x</a></body>' +
                 '</html>');
  });

  test('importantUninlinable alone keeps nothing', () => {
    const html = '<style>a:hover{color:blue}</style><a>x</a>';
    assert.equal(inline(html, { importantUninlinable: true }), inline(html));
  });
});

describe('the corpus', { skip: missingTestData('corpus') ?? false }, () => {
  // Off or absent, the options change nothing; on, they add one <style> element at the start of
  // head, holding the rules that could not be inlined, and change nothing else. Where a template
  // has no such rule, no empty <style> element appears.
  test('inlines the same with the options off or absent, and on adds just the kept rules', () => {
    let kept = 0;
    for (const { name, html } of corpusDocuments()) {
      const options = { loadRemoteStylesheets: false };
      const expected = inline(html, options);
      assert.equal(inline(html, { ...options, keepUninlinable: false, importantUninlinable: true }),
                   expected, name);
      const on = inline(html, { ...options, keepUninlinable: true, importantUninlinable: true });
      if (on === expected) continue;
      const added = /^(.*?<head\b[^>]*>)<style>([^<]+)<\/style>/s.exec(on);
      assert.ok(added, name);
      assert.equal(on.slice(0, added[1].length) + on.slice(added[0].length), expected, name);
      ++kept;
    }
    assert.ok(kept > 0, 'some templates of the corpus have :hover rules');
  });
});
