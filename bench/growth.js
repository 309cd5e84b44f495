#!/usr/bin/env node
'use strict';
// How the time of one inline() grows with the document, and what the CSS work adds to the
// parse: each template of the scaled set with its body repeated to 100 KiB, 1 MiB and 10 MiB,
// inlined, and its floor (the same document with its <style> and <link> elements removed and
// inlineStyleTags: false), the two timed alternately in one process. A growth step is the time
// ratio of one size to the one below, scaled to exactly 10 times the bytes of the documents
// timed (the repeated bodies make the sizes only about 10 times apart); linear cost gives 10.
//
//   node bench/growth.js            the table
//   node bench/growth.js --json     the figures as JSON

const fs = require('node:fs');
const path = require('node:path');
const { corpusDir } = require('../test/test_data.js');
const { scaled, scaledTemplate, withoutCss, KiB, MiB } = require('./compare/inputs.js');

const templates = [scaledTemplate, 'mailchimp/responsive-templates-base_boxed_2column_query.html',
                   'postmark/basic-full-receipt.html'];
const sizes = [100 * KiB, MiB, 10 * MiB];
const inlineOptions = { loadRemoteStylesheets: false };
const floorOptions = { inlineStyleTags: false, loadRemoteStylesheets: false };
const minRounds = 5;
const budgetMs = 1500;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

function timeOnce(call) {
  const start = performance.now();
  call();
  return performance.now() - start;
}

// Inline and floor in turn, after one warm-up call of each, until both have minRounds rounds and
// the budget is spent: the median milliseconds of each.
function measureSize(inline, html) {
  const floorHtml = withoutCss(html);
  const inlineCall = () => inline(html, inlineOptions);
  const floorCall = () => inline(floorHtml, floorOptions);
  inlineCall();
  floorCall();
  const inlineMs = [];
  const floorMs = [];
  const start = performance.now();
  while (inlineMs.length < minRounds || performance.now() - start < budgetMs) {
    inlineMs.push(timeOnce(inlineCall));
    floorMs.push(timeOnce(floorCall));
  }
  return { bytes: Buffer.byteLength(html), floorBytes: Buffer.byteLength(floorHtml),
           inlineMs: median(inlineMs), floorMs: median(floorMs), rounds: inlineMs.length };
}

function growth() {
  const { inline } = require('..');
  return templates.map((template) => {
    const source = fs.readFileSync(path.join(corpusDir, template), 'utf8');
    const rows = sizes.map((size) => measureSize(inline, scaled(source, size)));
    // The floor's documents lack the stylesheet, a larger part of the smaller document: each
    // step is scaled by the bytes of the documents it times.
    const steps = rows.slice(1).map((row, i) => {
      const below = rows[i];
      return { inline: (row.inlineMs / below.inlineMs) * 10 / (row.bytes / below.bytes),
               floor: (row.floorMs / below.floorMs) * 10 / (row.floorBytes / below.floorBytes) };
    });
    return { template, sizes: rows, steps };
  });
}

function sizeText(bytes) {
  return bytes >= MiB ? `${(bytes / MiB).toFixed(1)} MiB` : `${(bytes / KiB).toFixed(0)} KiB`;
}

function growthMarkdown(results) {
  const lines = ['| template | size | inline() ms | floor ms | inline ÷ floor | growth inline | growth floor |',
                 '| --- | ---: | ---: | ---: | ---: | ---: | ---: |'];
  for (const { template, sizes: rows, steps } of results) {
    rows.forEach((row, i) => {
      const step = i === 0 ? null : steps[i - 1];
      lines.push(`| ${i === 0 ? template : ''} | ${sizeText(row.bytes)} | ${row.inlineMs.toFixed(2)} | ` +
                 `${row.floorMs.toFixed(2)} | ${(row.inlineMs / row.floorMs).toFixed(2)}× | ` +
                 `${step ? `${step.inline.toFixed(2)}×` : ''} | ${step ? `${step.floor.toFixed(2)}×` : ''} |`);
    });
  }
  return lines.join('\n');
}

module.exports = { growth, growthMarkdown, growthTemplates: templates, median, timeOnce };

if (require.main === module) {
  const result = growth();
  console.log(process.argv.includes('--json') ? JSON.stringify(result, null, 2) : growthMarkdown(result));
}
