'use strict';
// invalidStyleAttributes: a style attribute that does not parse fails the call, or is kept.

const assert = require('node:assert/strict');
const { describe, test } = require('node:test');
const { inline } = require('parvane');
const { assertThrowsCode } = require('../helpers.js');
const { corpusDocuments, missingTestData } = require('../../test_data.js');

const css = '<style>p{color:red}</style>';
const inBody = (inner) => `<html><head></head><body>${inner}</body></html>`;

describe('invalidStyleAttributes: "keep"', () => {
  // juice 11 throws on the first case ("Cannot read properties of undefined"), and drops the
  // text it cannot parse in the others, so the template loses its placeholder.
  const cases = [
    {
      name: 'a placeholder as the whole attribute',
      style: '{{extraStyle}}',
      kept: 'color: red;{{extraStyle}}',
      minified: 'color:red;{{extraStyle}}',
      juice: 'throws',
    },
    {
      name: 'declarations before a placeholder are not merged',
      style: 'color: blue; {{extra}}',
      kept: 'color: red;color: blue; {{extra}}',
      minified: 'color:red;color: blue; {{extra}}',
      juice: 'color: blue;',
    },
    {
      name: 'a template block around a declaration',
      style: 'margin:0;{{#if a}}color:blue{{/if}}',
      kept: 'color: red;margin:0;{{#if a}}color:blue{{/if}}',
      minified: 'color:red;margin:0;{{#if a}}color:blue{{/if}}',
      juice: 'color: red; margin: 0; {{#if a}}color: blue{{/if}};',
    },
    {
      name: 'quotes and ampersands are escaped as in any attribute',
      style: 'a &amp; &quot;b&quot;{',
      kept: 'color: red;a &amp; &quot;b&quot;{',
      minified: 'color:red;a &amp; &quot;b&quot;{',
      juice: 'color: red;',
    },
  ];
  for (const { name, style, kept, minified } of cases) {
    test(name, () => {
      const html = `${css}<p style="${style}">x</p>`;
      assert.equal(inline(html, { invalidStyleAttributes: 'keep' }),
                   inBody(`<p style="${kept}">x</p>`));
      assert.equal(inline(html, { invalidStyleAttributes: 'keep', minifyCss: true }),
                   inBody(`<p style="${minified}">x</p>`));
    });
  }

  test('an attribute that parses is merged as before', () => {
    const html = `${css}<p style="margin: 0">x</p>`;
    assert.equal(inline(html, { invalidStyleAttributes: 'keep' }), inline(html));
  });

  test('an element without declarations keeps its attribute untouched either way', () => {
    const html = '<p style="{{a}}">x</p>';
    assert.equal(inline(html), inBody('<p style="{{a}}">x</p>'));
    assert.equal(inline(html, { invalidStyleAttributes: 'keep' }), inline(html));
  });
});

describe('invalidStyleAttributes: "error"', () => {
  test('is the default, and fails the call', () => {
    const html = `${css}<p style="{{extraStyle}}">x</p>`;
    for (const options of [undefined, { invalidStyleAttributes: 'error' }]) {
      assertThrowsCode(() => inline(html, options), 'GenericFailure',
                       'Invalid qualified rule');
    }
  });

  test('another string is refused and named', () => {
    for (const value of ['skip', 'Keep', '']) {
      assertThrowsCode(() => inline('<p>x</p>', { invalidStyleAttributes: value }), 'InvalidArg',
                       `Expected "error" or "keep", got "${value}" on Options.invalidStyleAttributes`);
    }
  });

  test('the corpus, whose attributes all parse, inlines the same with either value', { skip: missingTestData('corpus') ?? false }, () => {
    for (const { name: file, html } of corpusDocuments()) {
      const options = { loadRemoteStylesheets: false };
      const expected = inline(html, options);
      for (const invalidStyleAttributes of ['error', 'keep']) {
        assert.equal(inline(html, { ...options, invalidStyleAttributes }), expected, file);
      }
    }
  });
});
