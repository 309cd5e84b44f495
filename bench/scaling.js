#!/usr/bin/env node
'use strict';
// How parvane's throughput scales with threads, on one template of about 20 KB: inlineAsync()
// with N calls in flight on a pool of N threads (UV_THREADPOOL_SIZE=N), and N
// worker_threads each calling inline() in a loop, for N = 1, 2, 4, 8 and the core count. Each
// pool size runs in a process of its own (the pools read the size once), timing the synchronous
// inline() there first and then the asynchronous form, so that each ratio is taken in one
// process a second apart. The cost of a hand-over is shown beside them: the round trip of an
// empty job through libuv's pool (crypto.pbkdf2 of one iteration), and inlineAsync() of an
// empty document, one in flight.
//
//   node bench/scaling.js            the table
//   node bench/scaling.js --json     the figures as JSON

const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { Worker, isMainThread, parentPort, workerData } = require('node:worker_threads');
const { corpusDir } = require('../test/test_data.js');

const template = 'mailchimp/responsive-templates-base_boxed_2column_query.html';
const options = { loadRemoteStylesheets: false };
const budgetMs = 1000;
const warmupCalls = 200;

function cores() {
  return os.availableParallelism ? os.availableParallelism() : os.cpus().length;
}

function threadCounts() {
  const counts = [1, 2, 4, 8].filter((count) => count <= cores());
  if (!counts.includes(cores())) counts.push(cores());
  return counts;
}

function readTemplate() {
  return fs.readFileSync(path.join(corpusDir, template), 'utf8');
}

// Calls of `call` for budgetMs, after a warm-up: documents a second.
function syncRate(call) {
  for (let i = 0; i < warmupCalls; i++) call();
  let calls = 0;
  const start = performance.now();
  while (performance.now() - start < budgetMs) {
    call();
    calls++;
  }
  return calls / ((performance.now() - start) / 1000);
}

// The CPU time of the calling thread so far, in microseconds (Linux: the scheduler's own count);
// NaN elsewhere.
function threadCpuMicros() {
  try {
    return Number(fs.readFileSync('/proc/thread-self/schedstat', 'utf8').split(' ')[0]) / 1000;
  } catch {
    return NaN;
  }
}

// `inFlight` lanes, each starting its next call when its last one has resolved: documents a
// second, and the JavaScript thread's CPU time per call and busy share over the timed calls.
async function asyncRate(call, inFlight) {
  const lanes = async (until) => {
    let calls = 0;
    const lane = async () => {
      while (performance.now() < until) {
        await call();
        calls++;
      }
    };
    await Promise.all(Array.from({ length: inFlight }, lane));
    return calls;
  };
  await lanes(performance.now() + budgetMs / 5);
  const cpuBefore = threadCpuMicros();
  const start = performance.now();
  const calls = await lanes(start + budgetMs);
  const elapsedMs = performance.now() - start;
  const cpu = threadCpuMicros() - cpuBefore;
  return { rate: calls / (elapsedMs / 1000), cpuMicrosPerCall: cpu / calls,
           busy: cpu / (elapsedMs * 1000) };
}

// The round trip of a job that does nothing through libuv's pool, in microseconds.
async function poolRoundTripMicros() {
  const crypto = require('node:crypto');
  const job = () => new Promise((resolve, reject) => {
    crypto.pbkdf2('', '', 1, 1, 'sha1', (error) => (error ? reject(error) : resolve()));
  });
  return 1e6 / (await asyncRate(job, 1)).rate;
}

// In a process of its own, with UV_THREADPOOL_SIZE set: sync, then N in flight, with the
// JavaScript thread's CPU time: whether that thread is what limits the calls.
async function measurePool(inFlight) {
  const { inline, inlineAsync } = require('..');
  const html = readTemplate();
  const sync = syncRate(() => inline(html, options));
  const measured = await asyncRate(() => inlineAsync(html, options), inFlight);
  const roundTrip = inFlight === 1 ? await poolRoundTripMicros() : undefined;
  // The hand-over alone: an empty document, one in flight, against the same call made at once.
  const emptyCall = inFlight === 1 ? {
    syncMicros: 1e6 / syncRate(() => inline('', options)),
    asyncMicros: 1e6 / (await asyncRate(() => inlineAsync('', options), 1)).rate,
  } : undefined;
  return { inFlight, sync, async: measured.rate, roundTripMicros: roundTrip, emptyCall,
           jsThreadMicrosPerCall: measured.cpuMicrosPerCall, jsThreadBusy: measured.busy };
}

function runPool(inFlight) {
  const child = spawnSync(process.execPath, [__filename, '--pool', String(inFlight)],
                          { encoding: 'utf8', env: { ...process.env, UV_THREADPOOL_SIZE: String(inFlight) } });
  if (child.status !== 0) throw new Error(`scaling: pool of ${inFlight}: ${child.stderr}`);
  return JSON.parse(child.stdout);
}

// N workers that start together (a shared counter is the barrier) and each call inline() for
// budgetMs: their documents a second, summed.
function runWorkers(count) {
  const ready = new Int32Array(new SharedArrayBuffer(8));
  return new Promise((resolve, reject) => {
    const rates = [];
    for (let i = 0; i < count; i++) {
      const worker = new Worker(__filename, { workerData: { ready, count } });
      worker.on('message', (rate) => {
        rates.push(rate);
        if (rates.length === count) resolve(rates.reduce((sum, rate) => sum + rate, 0));
      });
      worker.on('error', reject);
    }
  });
}

function workerMain() {
  const { inline } = require('..');
  const html = readTemplate();
  const { ready, count } = workerData;
  for (let i = 0; i < warmupCalls; i++) inline(html, options);
  Atomics.add(ready, 0, 1);
  Atomics.notify(ready, 0);
  for (let seen; (seen = Atomics.load(ready, 0)) < count;) Atomics.wait(ready, 0, seen, 100);
  parentPort.postMessage(syncRate(() => inline(html, options)));
}

async function scaling() {
  const pools = threadCounts().map(runPool);
  const workers = [];
  for (const count of threadCounts()) workers.push({ count, rate: await runWorkers(count) });
  const oneWorker = workers[0].rate;
  return {
    template,
    cores: cores(),
    loadAverage: os.loadavg()[0],
    pools: pools.map((pool) => ({ ...pool, ratio: pool.async / pool.sync,
                                  efficiency: pool.async / (pool.inFlight * pool.sync) })),
    workers: workers.map(({ count, rate }) => ({ count, rate, ratio: rate / oneWorker,
                                                 efficiency: rate / (count * oneWorker) })),
  };
}

function scalingMarkdown(result) {
  const lines = [
    `On \`${result.template}\`, ${result.cores} cores, load average ${result.loadAverage.toFixed(1)} ` +
        'at the end. N in flight on a pool of N (UV_THREADPOOL_SIZE=N), each N in a process of ' +
        'its own, against the synchronous inline() timed in that process, with the CPU time of ' +
        'the JavaScript thread per asynchronous call and the share of the time it was busy (it ' +
        'polls while calls are in flight); N worker_threads against one.',
    '',
    '| N | inline() docs/s | inlineAsync() docs/s | ÷ sync | ÷ (N × sync) | JS thread µs/call | JS thread busy | workers docs/s | ÷ one | ÷ (N × one) |',
    '| ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: |',
  ];
  const figure = (value, digits, suffix = '') =>
    (Number.isFinite(value) ? `${value.toFixed(digits)}${suffix}` : '–');
  result.pools.forEach((pool, i) => {
    const worker = result.workers[i];
    lines.push(`| ${pool.inFlight} | ${pool.sync.toFixed(0)} | ${pool.async.toFixed(0)} | ` +
               `${pool.ratio.toFixed(2)}× | ${pool.efficiency.toFixed(2)} | ` +
               `${figure(pool.jsThreadMicrosPerCall, 1)} | ${figure(pool.jsThreadBusy * 100, 0, ' %')} | ` +
               `${worker.rate.toFixed(0)} | ${worker.ratio.toFixed(2)}× | ${worker.efficiency.toFixed(2)} |`);
  });
  const roundTrip = result.pools[0].roundTripMicros;
  lines.push('', `libuv's own round trip for an empty job, one in flight on a pool of 1: ` +
                 `${roundTrip.toFixed(1)} µs (one inline() takes ${(1e6 / result.pools[0].sync).toFixed(1)} µs).`);
  const { emptyCall } = result.pools[0];
  lines.push('', `An empty document, one in flight on a pool of 1: inlineAsync() ` +
                 `${emptyCall.asyncMicros.toFixed(1)} µs a call, inline() ${emptyCall.syncMicros.toFixed(1)} µs.`);
  return lines.join('\n');
}

module.exports = { scaling, scalingMarkdown };

if (!isMainThread) {
  workerMain();
} else if (require.main === module) {
  const args = process.argv.slice(2);
  if (args[0] === '--pool') {
    measurePool(Number(args[1])).then((result) => console.log(JSON.stringify(result)));
  } else {
    scaling().then((result) => console.log(args.includes('--json') ? JSON.stringify(result, null, 2)
                                                                    : scalingMarkdown(result)));
  }
}
