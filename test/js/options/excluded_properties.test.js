'use strict';
// excludedProperties: properties never written into style attributes.

const assert = require('node:assert/strict');
const { test } = require('node:test');
const { inline, inlineFragment } = require('parvane');
const { assertThrowsCode } = require('../helpers.js');

test('excluded properties are left out of the inlined styles, and nothing else', () => {
  const css = 'td{color:red;Line-Height:1;padding:0} .x{line-height:2 !important}';
  const html = '<table><tr><td class=x style="line-height: 3">a</td></tr></table>';
  assert.equal(inlineFragment(html, css, { excludedProperties: ['line-height', 'COLOR'] }),
               '<table><tbody><tr><td class="x" style="padding: 0;line-height: 3">a</td></tr>' +
               '</tbody></table>');
  assert.equal(inlineFragment(html, css, { excludedProperties: [] }), inlineFragment(html, css));
});

test('excludedProperties must be an array of strings', () => {
  assertThrowsCode(() => inline('<p>x</p>', { excludedProperties: 'color' }), 'ObjectExpected',
                   'Expected an array, got string on Options.excludedProperties');
  assertThrowsCode(() => inline('<p>x</p>', { excludedProperties: ['color', 2] }),
                   'StringExpected', /on Options\.excludedProperties\[1\]$/);
});
