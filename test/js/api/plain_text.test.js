'use strict';
// toPlainText: the text part of an e-mail. What the text keeps of a document is decided by what a
// reader sees: Chromium's innerText of every corpus document, as a set of words, must be found in
// the plain text of the inlined document.

const assert = require('node:assert/strict');
const { test } = require('node:test');

const { inline, inlineReport, inlineReportAsync, toPlainText } = require('parvane');
const { assertThrowsCode } = require('../helpers.js');
const { missingBrowser } = require('../../render/render_check.js');
const { innerTexts, wordsOf } = require('../../render/inner_text.js');

const { corpusDocuments, missingTestData } = require('../../test_data.js');

test('toPlainText options', () => {
  const html = '<p>one two three four</p>';
  assert.equal(toPlainText(html), 'one two three four');
  assert.equal(toPlainText(html, { wordwrap: 9 }), 'one two\nthree\nfour');
  assert.equal(toPlainText(html, { wordwrap: 0 }), 'one two three four');
  assertThrowsCode(() => toPlainText(html, { wordwrap: -1 }), 'NumberExpected',
                   /got number -1 on Options\.wordwrap$/);
  assertThrowsCode(() => toPlainText(html, { wordwrap: '9' }), 'NumberExpected');
  assertThrowsCode(() => toPlainText(html, null), 'ObjectExpected');
  assertThrowsCode(() => toPlainText(5), 'StringExpected');
});

test('inlineReport gives the plain text of the inlined document with plainText', async () => {
  const html = '<style>.preheader { display: none } a { color: red }</style>' +
               '<div class="preheader">Preview</div><p>Hi <a href="https://e.com/">there</a></p>';
  const reported = inlineReport(html, { plainText: true });
  assert.equal(reported.html, inline(html));
  // display: none reaches the text through the inlined style attribute.
  assert.equal(reported.text, 'Hi there (https://e.com/)');
  assert.equal(inlineReport(html).text, undefined);
  assert.equal((await inlineReportAsync(html, { plainText: { wordwrap: 9 } })).text,
               'Hi there\n(https://e.com/)');
  assertThrowsCode(() => inlineReport(html, { plainText: { wordwrap: 1.5 } }), 'NumberExpected',
                   /on Options\.wordwrap on Options\.plainText$/);
});

function missingPrerequisite() {
  return missingTestData('corpus') ?? missingBrowser();
}

test('the plain text keeps every word a reader sees of each corpus document',
     { skip: missingPrerequisite() ?? false, timeout: 120_000 }, async () => {
       const documents = corpusDocuments();
       const seen = await innerTexts(documents.map((document) => document.html));
       const missing = [];
       documents.forEach(({ name, html }, index) => {
         const text = toPlainText(inline(html, { loadRemoteStylesheets: false }));
         const kept = wordsOf(text);
         const lost = [...wordsOf(seen[index])].filter((word) => !kept.has(word));
         if (lost.length > 0) missing.push(`${name}: ${lost.slice(0, 8).join(' ')}`);
       });
       assert.deepEqual(missing, []);
     });
