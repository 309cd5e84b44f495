'use strict';
// How inline and inlineFragment read their arguments and report failures.

const assert = require('node:assert/strict');
const path = require('node:path');
const { describe, test } = require('node:test');
const { inline, inlineFragment } = require('parvane');
const { assertThrowsCode, tempFolder } = require('../helpers.js');

const notStrings = [
  { value: 42, message: 'Expected a string, got number 42' },
  { value: -1.5, message: 'Expected a string, got number -1.5' },
  { value: undefined, message: 'Expected a string, got undefined' },
  { value: null, message: 'Expected a string, got null' },
  { value: true, message: 'Expected a string, got boolean true' },
  { value: 7n, message: 'Expected a string, got bigint 7' },
  { value: Symbol('s'), message: 'Expected a string, got symbol' },
  { value: {}, message: 'Expected a string, got object' },
  { value: ['<p>'], message: 'Expected a string, got object' },
  { value: new String('<p>'), message: 'Expected a string, got object' },
  { value: () => '<p>', message: 'Expected a string, got function' },
];

describe('a non-string HTML or CSS argument throws StringExpected', () => {
  for (const { value, message } of notStrings) {
    test(`${message.slice('Expected a string, got '.length)}`, () => {
      assertThrowsCode(() => inline(value), 'StringExpected', message);
      assertThrowsCode(() => inlineFragment(value, ''), 'StringExpected', message);
      assertThrowsCode(() => inlineFragment('<p>x</p>', value), 'StringExpected', message);
    });
  }

  test('no arguments at all read as undefined', () => {
    assertThrowsCode(() => inline(), 'StringExpected', 'Expected a string, got undefined');
    assertThrowsCode(() => inlineFragment(), 'StringExpected', 'Expected a string, got undefined');
    assertThrowsCode(() => inlineFragment('<p>x</p>'), 'StringExpected',
                     'Expected a string, got undefined');
  });

  test('arguments are checked in order: html, then css, then options', () => {
    const badOptions = { keepStyleTags: null };
    assertThrowsCode(() => inline(1, badOptions), 'StringExpected',
                     'Expected a string, got number 1');
    assertThrowsCode(() => inlineFragment(1, 2, badOptions), 'StringExpected',
                     'Expected a string, got number 1');
    assertThrowsCode(() => inlineFragment('', 2, badOptions), 'StringExpected',
                     'Expected a string, got number 2');
  });
});

describe('arguments past the last one are ignored', () => {
  test('a fourth argument of inlineFragment', () => {
    const expected = inlineFragment('<p>a</p>', 'p{color:red}');
    assert.equal(inlineFragment('<p>a</p>', 'p{color:red}', undefined, { keepStyleTags: null }),
                 expected);
    assert.equal(inlineFragment('<p>a</p>', 'p{color:red}', {}, 'anything'), expected);
  });

  test('a third argument of inline', () => {
    const html = '<style>p{color:red}</style><p>a</p>';
    assert.equal(inline(html, undefined, { keepStyleTags: null }), inline(html));
  });
});

describe('an exception raised while reading the options reaches the caller unchanged', () => {
  const thrown = new RangeError('from the getter');
  const cases = [
    { name: 'a getter of a boolean field', options: { get keepStyleTags() { throw thrown; } } },
    { name: 'a getter of baseUrl', options: { get baseUrl() { throw thrown; } } },
    { name: 'a getter of cache.size', options: { cache: { get size() { throw thrown; } } } },
    { name: 'a getter of the last field',
      options: { get preallocateNodeCapacity() { throw thrown; } } },
    {
      name: 'a proxy that refuses every read',
      options: new Proxy({}, { get() { throw thrown; } }),
    },
  ];
  for (const { name, options } of cases) {
    test(name, () => {
      assert.throws(() => inline('<p>x</p>', options), (error) => error === thrown);
      assert.throws(() => inlineFragment('<p>x</p>', '', options), (error) => error === thrown);
    });
  }

  test('a thrown value that is not an Error', () => {
    const options = { get minifyCss() { throw 'plain string'; } };
    assert.throws(() => inline('<p>x</p>', options), (error) => error === 'plain string');
  });
});

describe('failures of the inliner throw GenericFailure with the failure text', () => {
  test('a missing linked stylesheet file', () => {
    const folder = tempFolder();
    const missing = path.join(folder, 'missing.css');
    const html = `<link rel="stylesheet" href="${missing}"><p>x</p>`;
    assertThrowsCode(() => inline(html), 'GenericFailure', `Missing stylesheet file: ${missing}`);
    assertThrowsCode(() => inlineFragment(html, ''), 'GenericFailure',
                     `Missing stylesheet file: ${missing}`);
  });

  test('a style attribute that cannot be parsed, on an element that receives declarations', () => {
    const cases = [
      { style: 'color', message: 'End of input' },
      { style: '@x y', message: 'Invalid @ rule: x' },
    ];
    for (const { style, message } of cases) {
      assertThrowsCode(() => inline(`<style>p{color:red}</style><p style="${style}">x</p>`),
                       'GenericFailure', message);
    }
  });

  test('the same style attribute on an element that matches nothing is no failure', () => {
    const output = inline('<style>h1{color:red}</style><p style="color">x</p>');
    assert.match(output, /<p style="color">x<\/p>/);
  });
});
