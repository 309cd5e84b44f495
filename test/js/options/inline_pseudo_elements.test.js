'use strict';
// inlinePseudoElements: ::before and ::after whose content is text written as <span> elements.

const assert = require('node:assert/strict');
const { test } = require('node:test');
const { inline, inlineReport } = require('parvane');

const document = '<style>.price::before{content:"\\20AC  ";color:#090} .price::after{content:"*"}' +
                 ' .n::before{content:counter(item)}</style>' +
                 '<p class="price">10</p><p class="n">x</p>';

test('text content becomes the first and last span of the element', () => {
  assert.equal(inline(document, { inlinePseudoElements: true }),
               '<html><head></head><body><p class="price"><span style="color: #090;">€ </span>10' +
               '<span>*</span></p><p class="n">x</p></body></html>');
  assert.equal(inline(document),
               '<html><head></head><body><p class="price">10</p><p class="n">x</p></body></html>');
});

test('the report names the rules left as they are', () => {
  const { report } = inlineReport(document, { inlinePseudoElements: true });
  assert.deepEqual(report.dropped.map(({ rule, reason, detail }) => [rule, reason, detail]),
                   [['.n::before', 'unsupported-pseudo-content', 'counter(item)']]);
});
