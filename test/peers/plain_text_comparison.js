#!/usr/bin/env node
'use strict';
// The plain text of every corpus document from parvane, html-to-text and premailer, measured
// against what a reader sees (Chromium's innerText of the document as written): the words each
// loses and adds, the addresses written, the lines over 78 characters and the runs of blank lines.
//
// Usage: node test/peers/plain_text_comparison.js   (after `npm install` here; premailer from
// Debian's ruby-premailer, left out when ruby cannot load it)

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const parvane = require('../..');
const { convert } = require('html-to-text');
const { innerTexts, wordsOf } = require('../render/inner_text.js');
const { corpusDocuments } = require('../test_data.js');

// premailer's converter, on the body of each inlined document, as premailer's to_plain_text
// converts the body of the document it has inlined.
const premailerScript = `
require 'premailer/html_to_plain_text'
require 'json'
include HtmlToPlainText
puts JSON.generate(JSON.parse(STDIN.read).map { |f| convert_to_text(File.read(f, encoding: 'UTF-8'), 78) })`;

function premailerTexts(documents) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'parvane-premailer-'));
  try {
    const files = documents.map((html, index) => {
      const file = path.join(folder, `${index}.html`);
      const body = /<body[^>]*>([\s\S]*)<\/body>/.exec(html);
      fs.writeFileSync(file, body ? body[1] : html);
      return file;
    });
    const output = execFileSync('ruby', ['-e', premailerScript],
                                { input: JSON.stringify(files), maxBuffer: 1 << 28 });
    return JSON.parse(output.toString());
  } catch (error) {
    console.error(`premailer left out: ${error.message.split('\n')[0]}`);
    return null;
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

const addressPattern = /(https?:|mailto:|tel:)[^\s\])>]*/g;

function measure(texts, seen) {
  const figures = { losing: 0, lost: 0, adding: 0, added: 0, addresses: 0, long: 0, blankRuns: 0 };
  texts.forEach((text, index) => {
    const visible = wordsOf(seen[index]);
    const kept = wordsOf(text);
    const lost = [...visible].filter((word) => !kept.has(word));
    const added = [...wordsOf(text.replace(addressPattern, ' '))].filter((word) => !visible.has(word));
    if (lost.length > 0) figures.losing += 1;
    figures.lost += lost.length;
    if (added.length > 0) figures.adding += 1;
    figures.added += added.length;
    figures.addresses += (text.match(/https?:\/\/[^\s\])>]+/g) || []).length;
    figures.long += text.split('\n').filter((line) => [...line].length > 78).length;
    figures.blankRuns += (text.match(/\n[ \t]*\n[ \t]*\n/g) || []).length;
  });
  return figures;
}

async function main() {
  const documents = corpusDocuments();
  const inlined = documents.map(({ html }) => parvane.inline(html, { loadRemoteStylesheets: false }));
  const seen = await innerTexts(documents.map(({ html }) => html));
  const tools = [
    ['parvane', inlined.map((html) => parvane.toPlainText(html))],
    ['html-to-text', inlined.map((html) => convert(html, { wordwrap: 78 }))],
  ];
  const premailer = premailerTexts(inlined);
  if (premailer) tools.push(['premailer', premailer]);
  console.log(`${documents.length} documents`);
  console.log('tool | documents losing words a reader sees (words) | documents adding words a ' +
              'reader does not see, addresses aside (words) | addresses | lines over 78 | ' +
              'runs of two or more blank lines');
  for (const [name, texts] of tools) {
    const f = measure(texts, seen);
    console.log(`${name} | ${f.losing} (${f.lost}) | ${f.adding} (${f.added}) | ${f.addresses} | ` +
                `${f.long} | ${f.blankRuns}`);
  }
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
