#!/usr/bin/env node
'use strict';
// Side by side in one run: parvane's HTML parser (the parse_bench tool) against parse5, on the
// same bytes of the corpus templates, reported as a ratio. parse5 is a dev dependency of this
// folder only: `npm install --prefix bench` first.

const fs = require('node:fs');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { performance } = require('node:perf_hooks');

const root = path.resolve(__dirname, '..');
const corpusDir = path.resolve(root, 'test', 'data', 'corpus');
const parseBench = path.join(root, 'build', 'parse_bench');

function corpus() {
  return fs.readdirSync(corpusDir, { withFileTypes: true })
      .filter((entry) => entry.isDirectory())
      .flatMap((folder) => fs.readdirSync(path.join(corpusDir, folder.name))
                               .filter((name) => name.endsWith('.html'))
                               .map((name) => path.join(corpusDir, folder.name, name)))
      .sort()
      .map((file) => fs.readFileSync(file, 'utf8'));
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function parse5Speed(parse5, docs, bytes) {
  const rounds = [];
  for (let i = 0; i < 9; i++) {
    const start = performance.now();
    for (const doc of docs) parse5.parse(doc);
    rounds.push(performance.now() - start);
  }
  return bytes / (median(rounds) / 1000);
}

function parvaneSpeed() {
  const result = spawnSync(parseBench, ['--benchmark_filter=BM_ParseCorpus$',
                                        '--benchmark_format=json'], { encoding: 'utf8' });
  if (result.status !== 0) return null;
  const run = JSON.parse(result.stdout).benchmarks.find((b) => b.bytes_per_second);
  return run ? run.bytes_per_second : null;
}

let parse5;
try {
  parse5 = require(require.resolve('parse5', { paths: [__dirname] }));
} catch {
  console.log('compare_parse5: parse5 is not installed; run `npm install --prefix bench` first');
  process.exit(0);
}
if (!fs.existsSync(parseBench)) {
  console.log('compare_parse5: build/parse_bench is missing (needs Google Benchmark)');
  process.exit(0);
}

const docs = corpus();
const bytes = docs.reduce((sum, doc) => sum + Buffer.byteLength(doc), 0);
// Alternate the two so that machine noise falls on both alike.
const theirs = [];
const ours = [];
for (let i = 0; i < 3; i++) {
  theirs.push(parse5Speed(parse5, docs, bytes));
  ours.push(parvaneSpeed());
}
const mib = (speed) => (speed / 1048576).toFixed(1).padStart(8);
console.log(`Parsing the corpus (${docs.length} documents, ${(bytes / 1024).toFixed(0)} KiB)`);
console.log(`  parse5   ${mib(median(theirs))} MiB/s`);
console.log(`  parvane  ${mib(median(ours))} MiB/s   ${(median(ours) / median(theirs)).toFixed(1)}x`);
