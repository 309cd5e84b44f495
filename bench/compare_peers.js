#!/usr/bin/env node
'use strict';
// Side-by-side comparison with other tools, in one process and one run, reported as ratios:
//   inlining the corpus templates: parvane against juice and inline-css;
//   parsing the same bytes: parvane's HTML parser (the parse_bench tool) against parse5.
// The peers are dev dependencies of this folder only: `npm install --prefix bench` first.

const fs = require('node:fs');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { performance } = require('node:perf_hooks');

const root = path.resolve(__dirname, '..');
const corpusDir = path.resolve(root, '..', 'shared', 'corpus');
const buildDir = path.join(root, 'build');

function requirePeer(name) {
  try {
    return require(require.resolve(name, { paths: [__dirname] }));
  } catch {
    return null;
  }
}

function corpus() {
  const files = [];
  for (const vendor of fs.readdirSync(corpusDir).sort()) {
    const dir = path.join(corpusDir, vendor);
    if (!fs.statSync(dir).isDirectory()) continue;
    for (const name of fs.readdirSync(dir).sort()) {
      if (name.endsWith('.html')) files.push(fs.readFileSync(path.join(dir, name), 'utf8'));
    }
  }
  return files;
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// Interleaves the tools round by round so that machine noise falls on all of them alike.
async function measure(tools, docs, rounds) {
  const times = new Map(tools.map(([name]) => [name, []]));
  for (let round = 0; round < rounds; round++) {
    for (const [name, run] of tools) {
      const start = performance.now();
      for (const doc of docs) await run(doc);
      times.get(name).push(performance.now() - start);
    }
  }
  return new Map([...times].map(([name, list]) => [name, median(list)]));
}

function report(title, medians, docs, bytes) {
  const base = medians.get('parvane');
  console.log(`\n${title} (${docs} documents, ${(bytes / 1024).toFixed(0)} KiB, median of rounds)`);
  for (const [name, ms] of medians) {
    const ratio = name === 'parvane' ? '' : `   parvane is ${(ms / base).toFixed(1)}x faster`;
    console.log(`  ${name.padEnd(12)} ${(ms / docs).toFixed(3).padStart(9)} ms/document${ratio}`);
  }
}

function parvaneParseSpeed() {
  const tool = path.join(buildDir, 'parse_bench');
  if (!fs.existsSync(tool)) return null;
  const result = spawnSync(tool, ['--benchmark_filter=Corpus', '--benchmark_format=json'], {
    encoding: 'utf8',
  });
  if (result.status !== 0) return null;
  const runs = JSON.parse(result.stdout).benchmarks.filter((b) => b.bytes_per_second);
  return runs.length ? runs[0].bytes_per_second : null;
}

async function main() {
  const juice = requirePeer('juice');
  const inlineCss = requirePeer('inline-css');
  const parse5 = requirePeer('parse5');
  if (!juice && !inlineCss && !parse5) {
    console.log('compare_peers: no peers installed; run `npm install --prefix bench` first');
    return;
  }
  const parvane = require(root);
  const docs = corpus();
  const bytes = docs.reduce((sum, doc) => sum + Buffer.byteLength(doc), 0);

  const tools = [['parvane', (html) => parvane.inline(html, { loadRemoteStylesheets: false })]];
  if (juice) tools.push(['juice', (html) => juice(html)]);
  if (inlineCss) {
    tools.push(['inline-css', (html) => inlineCss(html, { url: 'file://' + corpusDir + '/' })]);
  }
  await measure(tools, docs, 2);
  report('Inlining', await measure(tools, docs, 7), docs.length, bytes);

  if (parse5) {
    const rounds = [];
    for (let i = 0; i < 7; i++) {
      const start = performance.now();
      for (const doc of docs) parse5.parse(doc);
      rounds.push(performance.now() - start);
    }
    const parse5Speed = bytes / (median(rounds) / 1000);
    const ours = parvaneParseSpeed();
    console.log('\nParsing the corpus bytes');
    console.log(`  parse5       ${(parse5Speed / 1048576).toFixed(1).padStart(8)} MiB/s`);
    if (ours) {
      console.log(`  parvane      ${(ours / 1048576).toFixed(1).padStart(8)} MiB/s   ` +
                  `${(ours / parse5Speed).toFixed(1)}x parse5`);
    } else {
      console.log('  parvane: build/parse_bench is missing (Google Benchmark needed)');
    }
  }
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
