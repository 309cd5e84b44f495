'use strict';
// xmlMode and asciiOutput: XHTML that an XML parser reads, and output of ASCII bytes only.

const assert = require('node:assert/strict');
const fs = require('node:fs');
const { test } = require('node:test');
const { inline, inlineFragment } = require('parvane');
const { corpusDocuments, missingTestData } = require('../../test_data.js');
const { chromiumPath } = require('../../render/render_check.js');

const document = '<!DOCTYPE html><html><head><style>p{font-family:"Café"}' +
                 '@media print{p::after{content:"«»"} a>b{c:d}}</style></head>' +
                 '<body><p title="&copy;&nbsp;x">Grüße&nbsp;<br></p></body></html>';

test('the head\'s kept at-rules and the inlined styles take the form too', () => {
  const options = { keepAtRules: true };
  assert.equal(inline(document, { ...options, asciiOutput: true }),
               '<!DOCTYPE html><html><head><style>@media print{p::after{content:"\\AB \\BB "} ' +
               'a>b{c:d}} </style></head><body><p title="&#xA9;&nbsp;x" ' +
               'style="font-family: \'Caf&#xE9;\';">Gr&#xFC;&#xDF;e&nbsp;<br></p>' +
               '</body></html>');
  assert.equal(inline(document, { ...options, xmlMode: true }),
               '<!DOCTYPE html><html xmlns="http://www.w3.org/1999/xhtml"><head><style>' +
               '@media print{p::after{content:"«»"} a>b{c:d}} </style></head><body>' +
               '<p title="©&#160;x" style="font-family: \'Café\';">Grüße&#160;<br /></p>' +
               '</body></html>');
  assert.equal(inline(document, { ...options, xmlMode: false, asciiOutput: false }),
               inline(document, options));
});

test('a fragment takes the form', () => {
  assert.equal(inlineFragment('<td>é<br></td>', 'td{color:red}',
                              { fragmentContext: 'tr', xmlMode: true, asciiOutput: true }),
               '<td style="color: red;" xmlns="http://www.w3.org/1999/xhtml">&#xE9;<br /></td>');
});

test('every corpus document is all ASCII with asciiOutput',
     { skip: missingTestData('corpus') ?? false }, () => {
  for (const { name, html } of corpusDocuments()) {
    const output = inline(html, { keepAtRules: true, loadRemoteStylesheets: false,
                                  asciiOutput: true });
    assert.doesNotMatch(output, /[^\x00-\x7F]/, name);
  }
});

// Chromium's XML parser is the referee.
test('every corpus document is read by an XML parser with xmlMode',
     { skip: missingTestData('corpus') ??
               (fs.existsSync(chromiumPath) ? false : `no Chromium at ${chromiumPath}`) },
     async () => {
       const outputs = corpusDocuments().map(({ name, html }) => ({
         name,
         xml: inline(html, { keepAtRules: true, loadRemoteStylesheets: false, xmlMode: true }),
       }));
       const { chromium } = require('playwright-core');
       const browser = await chromium.launch({ executablePath: chromiumPath });
       try {
         const page = await browser.newPage();
         const errors = await page.evaluate((texts) => texts.map((text) => {
           const parsed = new DOMParser().parseFromString(text, 'application/xhtml+xml');
           const error = parsed.getElementsByTagName('parsererror')[0];
           return error ? error.textContent : null;
         }), outputs.map((output) => output.xml));
         const failures = outputs.map((output, i) => errors[i] && `${output.name}: ${errors[i]}`)
             .filter(Boolean);
         assert.deepEqual(failures, []);
       } finally {
         await browser.close();
       }
     });
