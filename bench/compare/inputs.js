'use strict';
// The inputs every tool of the side-by-side benchmark runs on, built the same way on every run:
// the corpus, one template body scaled to larger sizes, a document with a large stylesheet and a
// batch of documents that share one stylesheet.

const fs = require('node:fs');
const path = require('node:path');

const { corpusDir } = require('../../test/test_data.js');
// A template of about 12 KiB with a typical stylesheet; its body is what the scaled inputs repeat.
const scaledTemplate = 'postmark/basic-comment-notification.html';
const KiB = 1024;
const MiB = 1024 * KiB;
const heavyRuleCount = 2000;
const batchSize = 100;

function corpusFiles(dir = corpusDir) {
  if (!fs.existsSync(dir)) return [];
  return fs.readdirSync(dir, { withFileTypes: true })
      .flatMap((entry) => {
        const full = path.join(dir, entry.name);
        if (entry.isDirectory()) return corpusFiles(full);
        return entry.name.endsWith('.html') ? [full] : [];
      })
      .sort();
}

// A document cut around its body's content: what comes before it, the content, what follows.
function splitBody(html) {
  const open = html.search(/<body\b/i);
  const start = open < 0 ? -1 : html.indexOf('>', open);
  const end = html.search(/<\/body\s*>/i);
  if (start < 0 || end < start) return { before: '', body: html, after: '' };
  return { before: html.slice(0, start + 1), body: html.slice(start + 1, end), after: html.slice(end) };
}

// The template with its body repeated until the document has at least `size` bytes.
function scaled(template, size) {
  const { before, body, after } = splitBody(template);
  const fixed = Buffer.byteLength(before) + Buffer.byteLength(after);
  const copies = Math.max(1, Math.ceil((size - fixed) / Buffer.byteLength(body)));
  return before + body.repeat(copies) + after;
}

// Rules of several shapes, so that selection is exercised on classes, types, descendants and
// selectors that match nothing; the classes and types come from the document itself.
function heavyStylesheet(html, count) {
  const classes = [...new Set([...html.matchAll(/class="([^"]+)"/g)]
                                  .flatMap((match) => match[1].split(/\s+/).filter(Boolean)))];
  const types = [...new Set([...html.matchAll(/<([a-z][a-z0-9]*)\b/g)].map((match) => match[1]))];
  const rules = [];
  for (let i = 0; i < count; i++) {
    const cls = classes[i % classes.length];
    const type = types[i % types.length];
    const selector = [`.${cls}`, `${type}.${cls}`, `table .${cls}`, `.unused-${i}`,
                      `${type}`, `td > .${cls}`, `#unused-${i}`, `.${cls} ${type}`][i % 8];
    const colour = (i * 2654435761 % 0xffffff).toString(16).padStart(6, '0');
    rules.push(`${selector} { color: #${colour}; padding-left: ${i % 24}px; }`);
  }
  return rules.join('\n');
}

// Removes what the floor must not see: the CSS, so that only parsing and serializing are left.
function withoutCss(document) {
  return document.replace(/<style\b[^>]*>[\s\S]*?<\/style\s*>/gi, '')
      .replace(/<link\b[^>]*>/gi, '');
}

function withStylesheet(html, css) {
  return html.replace(/<\/head\s*>/i, (end) => `<style type="text/css">\n${css}\n</style>\n${end}`);
}

function documentsInput(name, label, documents, extra = {}) {
  const bytes = documents.reduce((sum, document) => sum + Buffer.byteLength(document), 0);
  return { name, label, documents, bytes, bytesPerDocument: bytes / documents.length, ...extra };
}

// Every input, smallest first: a worker's heap then grows from one input to the next, so the peak
// memory of each input is not inflated by what a larger one left behind.
function buildInputs() {
  const files = corpusFiles();
  if (files.length === 0) {
    throw new Error(`no corpus found at ${corpusDir} (set PARVANE_TEST_DATA to the folder holding it)`);
  }
  const corpus = files.map((file) => fs.readFileSync(file, 'utf8'));
  const template = fs.readFileSync(path.join(corpusDir, scaledTemplate), 'utf8');
  const { before, after } = splitBody(template);
  const batch = Array.from({ length: batchSize },
                           (_, i) => before + splitBody(corpus[i % corpus.length]).body + after);
  const oneMiB = scaled(template, MiB);
  return [
    documentsInput('corpus', `corpus (${corpus.length} documents)`, corpus, { series: true }),
    documentsInput('batch', `batch of ${batchSize}, one stylesheet`, batch),
    documentsInput('scaled-100k', 'template scaled to 100 KiB', [scaled(template, 100 * KiB)],
                   { series: true }),
    documentsInput('scaled-1m', 'template scaled to 1 MiB', [oneMiB], { series: true }),
    documentsInput('heavy', `1 MiB, ${heavyRuleCount} rules`,
                   [withStylesheet(oneMiB, heavyStylesheet(oneMiB, heavyRuleCount))]),
    documentsInput('scaled-10m', 'template scaled to 10 MiB', [scaled(template, 10 * MiB)],
                   { series: true }),
  ];
}

module.exports = { buildInputs, scaled, scaledTemplate, withoutCss, MiB, KiB };
