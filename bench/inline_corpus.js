#!/usr/bin/env node
'use strict';
// Throughput of inline() through the add-on over the e-mail template corpus, binding included:
// each template is inlined repeatedly for about half a second.

const fs = require('node:fs');
const path = require('node:path');
const { inline } = require('..');

const corpus = path.resolve(__dirname, '..', 'test', 'data', 'corpus');
const budgetNs = 500_000_000n;

function templates() {
  if (!fs.existsSync(corpus)) return [];
  return fs.readdirSync(corpus, { withFileTypes: true })
      .filter((entry) => entry.isDirectory())
      .flatMap((folder) => fs.readdirSync(path.join(corpus, folder.name))
                               .filter((name) => name.endsWith('.html'))
                               .map((name) => path.join(corpus, folder.name, name)))
      .sort();
}

function measure(html) {
  inline(html);  // warm-up
  let runs = 0;
  const start = process.hrtime.bigint();
  let elapsed = 0n;
  while (elapsed < budgetNs) {
    inline(html);
    runs += 1;
    elapsed = process.hrtime.bigint() - start;
  }
  return { runs, seconds: Number(elapsed) / 1e9 };
}

const files = templates();
if (files.length === 0) {
  console.error(`parvane: no corpus found at ${corpus}`);
  process.exit(1);
}

let totalBytes = 0;
let totalSeconds = 0;
console.log('template'.padEnd(48) + 'KiB'.padStart(8) + 'µs/call'.padStart(12) +
            'MiB/s'.padStart(10));
for (const file of files) {
  const html = fs.readFileSync(file, 'utf8');
  const bytes = Buffer.byteLength(html);
  const { runs, seconds } = measure(html);
  totalBytes += bytes * runs;
  totalSeconds += seconds;
  console.log(path.relative(corpus, file).padEnd(48) + (bytes / 1024).toFixed(1).padStart(8) +
              ((seconds / runs) * 1e6).toFixed(1).padStart(12) +
              (bytes * runs / seconds / 1048576).toFixed(1).padStart(10));
}
console.log(`all templates: ${(totalBytes / totalSeconds / 1048576).toFixed(1)} MiB/s`);
