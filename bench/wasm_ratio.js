#!/usr/bin/env node
'use strict';
// The WebAssembly build against the native add-on on the corpus, in one process: each document
// is inlined by the one and then by the other, in turn, so that what the machine does meanwhile
// falls on both alike. Per document the median of its rounds; the ratio of the corpus totals and
// the median of the per-document ratios.
//
//   node bench/wasm_ratio.js            the table
//   node bench/wasm_ratio.js --json     the figures as JSON

const fs = require('node:fs');
const path = require('node:path');
const { repoRoot, corpusDocuments } = require('../test/test_data.js');
const { median, timeOnce } = require('./growth.js');

const options = { loadRemoteStylesheets: false };
const minRounds = 10;
const budgetMs = 4000;

// null when the WebAssembly build or the corpus is not there.
function wasmRatio() {
  if (!fs.existsSync(path.join(repoRoot, 'dist', 'parvane.wasm'))) return null;
  const documents = corpusDocuments().map(({ html }) => html);
  if (documents.length === 0) return null;
  const native = require('..').inline;
  const wasm = require('../lib/wasm/node.js').inline;
  for (const html of documents) {
    native(html, options);
    wasm(html, options);
  }
  const nativeMs = documents.map(() => []);
  const wasmMs = documents.map(() => []);
  const start = performance.now();
  let rounds = 0;
  while (rounds < minRounds || performance.now() - start < budgetMs) {
    documents.forEach((html, i) => {
      nativeMs[i].push(timeOnce(() => native(html, options)));
      wasmMs[i].push(timeOnce(() => wasm(html, options)));
    });
    rounds += 1;
  }
  const nativeEach = nativeMs.map(median);
  const wasmEach = wasmMs.map(median);
  const sum = (values) => values.reduce((total, value) => total + value, 0);
  return {
    documents: documents.length,
    rounds,
    nativeMs: sum(nativeEach),
    wasmMs: sum(wasmEach),
    totalRatio: sum(wasmEach) / sum(nativeEach),
    medianRatio: median(wasmEach.map((ms, i) => ms / nativeEach[i])),
  };
}

function wasmRatioMarkdown(result) {
  if (!result) return 'not measured (no dist/parvane.wasm or no corpus)';
  return '| documents | rounds | native ms | WebAssembly ms | ÷ total | ÷ median per document |\n' +
         '|---:|---:|---:|---:|---:|---:|\n' +
         `| ${result.documents} | ${result.rounds} | ${result.nativeMs.toFixed(1)} | ` +
         `${result.wasmMs.toFixed(1)} | ${result.totalRatio.toFixed(2)} | ` +
         `${result.medianRatio.toFixed(2)} |`;
}

if (require.main === module) {
  const result = wasmRatio();
  console.log(process.argv.includes('--json') ? JSON.stringify(result, null, 2)
                                              : wasmRatioMarkdown(result));
}

module.exports = { wasmRatio, wasmRatioMarkdown };
