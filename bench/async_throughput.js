#!/usr/bin/env node
'use strict';
// Throughput of inlineAsync() over the e-mail template corpus with 1, 2, 4 and 8 calls in flight
// at once, beside the synchronous inline() on the JavaScript thread. Each level runs for about a
// second. The calls share libuv's thread pool, UV_THREADPOOL_SIZE threads (4 unless set).

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { inline, inlineAsync } = require('..');

const { corpusDir: corpus } = require('../test/test_data.js');
const budgetNs = 1_000_000_000n;
const concurrencies = [1, 2, 4, 8];

function templates() {
  if (!fs.existsSync(corpus)) return [];
  return fs.readdirSync(corpus, { withFileTypes: true })
      .filter((entry) => entry.isDirectory())
      .flatMap((folder) => fs.readdirSync(path.join(corpus, folder.name))
                               .filter((name) => name.endsWith('.html'))
                               .map((name) => path.join(corpus, folder.name, name)))
      .sort()
      .map((file) => fs.readFileSync(file, 'utf8'));
}

function measureSync(documents) {
  let runs = 0;
  const start = process.hrtime.bigint();
  while (process.hrtime.bigint() - start < budgetNs) inline(documents[runs++ % documents.length]);
  return { runs, seconds: Number(process.hrtime.bigint() - start) / 1e9 };
}

// `concurrency` loops, each starting its next call when the previous one has resolved.
async function measureAsync(documents, concurrency) {
  let runs = 0;
  const start = process.hrtime.bigint();
  const worker = async () => {
    while (process.hrtime.bigint() - start < budgetNs) {
      await inlineAsync(documents[runs++ % documents.length]);
    }
  };
  await Promise.all(Array.from({ length: concurrency }, worker));
  return { runs, seconds: Number(process.hrtime.bigint() - start) / 1e9 };
}

async function main() {
  const documents = templates();
  if (documents.length === 0) {
    console.error(`parvane: no corpus found at ${corpus}`);
    process.exit(1);
  }
  const bytes = documents.reduce((sum, html) => sum + Buffer.byteLength(html), 0);
  const meanBytes = bytes / documents.length;
  const threads = process.env.UV_THREADPOOL_SIZE ?? '4';
  console.log(`${documents.length} templates, ${os.availableParallelism?.() ?? os.cpus().length}` +
              ` cores, thread pool of ${threads}`);
  const report = (label, { runs, seconds }) => {
    const perSecond = runs / seconds;
    console.log(`${label.padEnd(18)} ${perSecond.toFixed(0).padStart(8)} documents/s ` +
                `${(perSecond * meanBytes / 1e6).toFixed(1).padStart(7)} MB/s`);
  };
  for (const html of documents) await inlineAsync(html);  // warm-up
  report('inline (sync)', measureSync(documents));
  for (const concurrency of concurrencies) {
    report(`inlineAsync x${concurrency}`, await measureAsync(documents, concurrency));
  }
}

main();
