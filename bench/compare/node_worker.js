'use strict';
// Times one JavaScript tool in-process for the side-by-side benchmark: `node node_worker.js
// TOOL`. It reads requests from standard input and answers each on standard output, so that
// start-up and module loading are never timed (the protocol is described in bench/README.md).

const fs = require('node:fs');
const path = require('node:path');
const { performance } = require('node:perf_hooks');
const { withoutCss } = require('./inputs.js');

const benchDir = path.resolve(__dirname, '..');
const fromBench = (name) => require(require.resolve(name, { paths: [benchDir] }));

// The async forms keep this many calls in flight.
const asyncConcurrency = { 'parvane-async-1': 1, 'parvane-async-8': 8 };

// The corpus links web fonts: parvane's calls do not fetch them, so that no network is timed.
const offline = { loadRemoteStylesheets: false };

// Each tool: how to prepare the documents outside the timed region, and one call on one of them
// (returning a promise for the async ones).
function loadTool(name) {
  switch (name) {
    case 'parvane': {
      const { inline } = require('../..');
      return { call: (document) => inline(document, offline) };
    }
    case 'parvane-validated': {
      // The cost of checking every declaration's value against its property's grammar.
      const { inline } = require('../..');
      const options = { ...offline, validateValues: true };
      return { call: (document) => inline(document, options) };
    }
    case 'parvane-wasm': {
      const { inline } = require('../../lib/wasm/node.js');
      return { call: (document) => inline(document, offline) };
    }
    case 'parvane-wasm-async-1': {
      const { inlineAsync } = require('../../lib/wasm/node.js');
      return { call: (document) => inlineAsync(document, offline), concurrency: 1 };
    }
    case 'parvane-floor': {
      const { inline } = require('../..');
      const options = { ...offline, inlineStyleTags: false };
      return { prepare: withoutCss, call: (document) => inline(document, options) };
    }
    case 'parvane-async-1':
    case 'parvane-async-8': {
      // Timed only once the add-on offers the async form; until then the tool is reported as
      // not available.
      const { inlineAsync } = require('../..');
      if (typeof inlineAsync !== 'function') throw new Error('inlineAsync is not exported yet');
      return { call: (document) => inlineAsync(document, offline),
               concurrency: asyncConcurrency[name] };
    }
    case 'juice': {
      // juice 12 is an ES module: its function is the default export.
      const { default: juice } = fromBench('juice');
      return { call: (document) => juice(document) };
    }
    case 'inline-css': {
      const inlineCss = fromBench('inline-css');
      const options = { url: 'file:///', applyLinkTags: false };
      return { call: (document) => inlineCss(document, options), concurrency: 1 };
    }
    case 'parse5': {
      const parse5 = fromBench('parse5');
      return { call: (document) => parse5.serialize(parse5.parse(document)) };
    }
    default:
      throw new Error(`unknown tool ${name}`);
  }
}

// Jobs of one round: every document once, repeated until there is one for each call in flight.
function roundJobs(documents, concurrency) {
  const jobs = [...documents];
  while (jobs.length < concurrency) jobs.push(...documents);
  return jobs;
}

function syncRound(tool, jobs) {
  const start = performance.now();
  for (const job of jobs) tool.call(job);
  return performance.now() - start;
}

async function asyncRound(tool, jobs) {
  const start = performance.now();
  let next = 0;
  const lane = async () => {
    while (next < jobs.length) await tool.call(jobs[next++]);
  };
  await Promise.all(Array.from({ length: tool.concurrency }, lane));
  return performance.now() - start;
}

// A warm-up round that counts only when the cap leaves no room for more, then rounds until both
// the minimum count and the time budget are reached, never starting a round that would overrun
// the cap.
async function measure(tool, documents, request) {
  const jobs = roundJobs(documents, tool.concurrency ?? 1);
  const round = tool.concurrency ? () => asyncRound(tool, jobs) : () => syncRound(tool, jobs);
  const started = performance.now();
  const elapsed = () => performance.now() - started;
  const first = await round();
  const counted = { documentsPerRound: jobs.length, warmupCounted: true, roundsMs: [first] };
  if (first * request.minRounds > request.capMs) return counted;
  const roundsMs = [];
  let last = first;
  while (roundsMs.length < request.maxRounds &&
         (roundsMs.length < request.minRounds || elapsed() < request.budgetMs) &&
         elapsed() + last <= request.capMs) {
    last = await round();
    roundsMs.push(last);
  }
  if (roundsMs.length === 0) return counted;
  return { documentsPerRound: jobs.length, roundsMs };
}

// Collects what reading the request left, resets this process's peak resident size and returns
// its resident size in KiB, so that the peak measured from here is the tool's alone (undefined
// where /proc does not allow it).
function startMemory() {
  global.gc?.();
  try {
    fs.writeFileSync('/proc/self/clear_refs', '5');
    const status = fs.readFileSync('/proc/self/status', 'utf8');
    return Number(status.match(/^VmRSS:\s+(\d+) kB/m)[1]);
  } catch {
    return undefined;
  }
}

// Splits standard input into requests: a JSON header line, then the documents' bytes. Chunks
// are joined only once a whole request has arrived, so that a 10 MiB document is copied once.
async function* requests(input) {
  let chunks = [];
  let size = 0;
  let header = null;
  for await (const chunk of input) {
    chunks.push(chunk);
    size += chunk.length;
    for (;;) {
      if (!header) {
        const buffered = Buffer.concat(chunks, size);
        const end = buffered.indexOf(10);
        chunks = [buffered];
        if (end < 0) break;
        header = JSON.parse(buffered.subarray(0, end).toString('utf8'));
        header.total = header.lengths.reduce((sum, length) => sum + length, 0);
        chunks = [buffered.subarray(end + 1)];
        size = chunks[0].length;
      }
      if (size < header.total) break;
      const buffered = Buffer.concat(chunks, size);
      const documents = [];
      let offset = 0;
      for (const length of header.lengths) {
        documents.push(buffered.subarray(offset, offset + length).toString('utf8'));
        offset += length;
      }
      chunks = [buffered.subarray(header.total)];
      size = chunks[0].length;
      yield { request: header, documents };
      header = null;
    }
  }
}

async function main() {
  let tool;
  let loadError = null;
  try {
    tool = loadTool(process.argv[2]);
  } catch (error) {
    loadError = error.message;
  }
  process.stdout.write('{"ready":true}\n');
  for await (const { request, documents } of requests(process.stdin)) {
    let reply;
    if (loadError) {
      reply = { error: loadError };
    } else {
      try {
        const prepared = documents.map(tool.prepare ?? ((d) => d));
        const startKiB = startMemory();
        reply = { ...await measure(tool, prepared, request), startKiB };
      } catch (error) {
        reply = { error: error.message };
      }
    }
    // Return what this input used, so that the next input's peak memory starts from a clean heap.
    global.gc?.();
    process.stdout.write(`${JSON.stringify(reply)}\n`);
  }
}

main();
