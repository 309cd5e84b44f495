#!/usr/bin/env node
'use strict';
// Checks the two output forms on every corpus document: with xmlMode the output must be read by
// Chromium's XML parser (DOMParser, application/xhtml+xml) without an error, and with asciiOutput
// it must hold only ASCII bytes; both must render in Chromium, as HTML, exactly as the plain
// output does.
//
// Usage: node test/render/output_forms_check.js [file.html ...]   (default: the corpus of the
// test data, test/test_data.js)

const fs = require('node:fs');
const path = require('node:path');
const { checkPairs, report, chromiumPath } = require('./render_check.js');
const { corpusFiles, testDataPath } = require('../test_data.js');

const options = { keepAtRules: true, loadRemoteStylesheets: false };

// Runs in the page: the parser's error for each text, or null when it parsed.
function xmlErrors(texts) {
  return texts.map((text) => {
    const parsed = new DOMParser().parseFromString(text, 'application/xhtml+xml');
    const error = parsed.getElementsByTagName('parsererror')[0];
    return error ? error.textContent.replace(/\s+/g, ' ').slice(0, 300) : null;
  });
}

async function xmlCheck(documents) {
  const { chromium } = require('playwright-core');
  const browser = await chromium.launch({ executablePath: chromiumPath });
  try {
    const page = await browser.newPage();
    return await page.evaluate(xmlErrors, documents.map((document) => document.xml));
  } finally {
    await browser.close();
  }
}

function nonAsciiIn(text) {
  const index = text.search(/[^\x00-\x7F]/);
  return index < 0 ? null : text.slice(Math.max(0, index - 40), index + 10);
}

async function main() {
  const parvane = require('parvane');
  const named = process.argv.slice(2).map((file) => path.resolve(file));
  const files = named.length ? named : corpusFiles();
  const documents = [];
  const failed = [];
  for (const file of files) {
    const source = fs.readFileSync(file, 'utf8');
    const name = path.relative(testDataPath('corpus'), file);
    try {
      documents.push({
        name,
        plain: parvane.inline(source, options),
        xml: parvane.inline(source, { ...options, xmlMode: true }),
        ascii: parvane.inline(source, { ...options, asciiOutput: true }),
      });
    } catch (error) {
      failed.push(`${name}: ${error.message}`);
    }
  }
  console.log(`${documents.length} documents inlined, ${failed.length} failed to inline`);
  for (const line of failed) console.log(`    ${line}`);

  const errors = await xmlCheck(documents);
  const notXml = documents.filter((_, i) => errors[i] !== null);
  console.log(`xmlMode: ${documents.length - notXml.length} of ${documents.length} read by the ` +
              'XML parser');
  documents.forEach((document, i) => {
    if (errors[i] !== null) console.log(`    ${document.name}: ${errors[i]}`);
  });

  const notAscii = documents.filter((document) => nonAsciiIn(document.ascii) !== null);
  console.log(`asciiOutput: ${documents.length - notAscii.length} of ${documents.length} all ASCII`);
  for (const document of notAscii) {
    console.log(`    ${document.name}: ${JSON.stringify(nonAsciiIn(document.ascii))}`);
  }

  for (const form of ['xml', 'ascii']) {
    const results = await checkPairs(documents.map((document) => ({
      name: document.name, written: document.plain, inlined: document[form],
    })));
    const differing = results.filter((result) => result.differing > 0);
    console.log(`${form} rendering: ${results.length - differing.length} of ${results.length} ` +
                'render as the plain output');
    if (differing.length) console.log(report(differing));
  }
  if (notXml.length || notAscii.length) process.exitCode = 1;
}

main().catch((error) => {
  console.error(`output forms check: ${error.message}`);
  process.exitCode = 2;
});
