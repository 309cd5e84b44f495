#!/usr/bin/env node
'use strict';
// How soon an aborted async call gives its libuv thread back: for calls that compute (large or
// hostile documents, aborted at several points of their run) and for a call stuck in a
// stylesheet transfer that a local server never answers. Each case runs in a fresh process whose
// thread pool has one thread, so the time from abort() to a queued fs.readFile completing is the
// time the aborted call kept that thread.
//
//   node bench/abort_latency.js

const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');

function repeated(count, piece) {
  return Array.from({ length: count }, (_, i) => piece(i)).join('');
}

const computing = [
  { name: '10 MB of table rows', abortAfterMs: [5, 40, 150],
    html: () => '<style>td{color:red}.c{padding:1px}</style><table>' +
                '<tr><td class=c>cell</td><td>text</td></tr>'.repeat(250000) + '</table>' },
  { name: '100,000 rules, 100,000 elements', abortAfterMs: [5, 40, 150],
    html: () => `<style>${repeated(100000, (i) => `.c${i}{color:red}`)}</style>` +
                repeated(100000, (i) => `<p class=c${i}>x</p>`) },
  { name: 'style attribute, 2.3M declarations', abortAfterMs: [5, 40, 150],
    html: () => `<style>p{color:blue}</style><p style="${'x:1;'.repeat(2300000)}">x</p>` },
];

function statusOf(child, name) {
  if (child.status !== 0) throw new Error(`abort_latency: ${name}: ${child.stderr}`);
  return JSON.parse(child.stdout);
}

// In the child: starts the call, aborts it after `abortAfterMs`, and measures from the abort to
// the completion of a read queued right after it.
async function measureComputing({ index, abortAfterMs }) {
  const parvane = require('..');
  const html = computing[index].html();
  await parvane.inlineAsync('<p>warm-up</p>');
  const controller = new AbortController();
  const call = parvane.inlineAsync(html, { signal: controller.signal }).then(() => 'finished',
                                                                           () => 'aborted');
  await new Promise((resolve) => setTimeout(resolve, abortAfterMs));
  const start = process.hrtime.bigint();
  controller.abort();
  await fs.promises.readFile(__filename);
  const freedMs = Number(process.hrtime.bigint() - start) / 1e6;
  return { freedMs, outcome: await call };
}

async function measureTransfer() {
  const parvane = require('..');
  const sockets = [];
  const server = http.createServer(() => {});  // accepts, reads the request, never answers
  server.on('connection', (socket) => sockets.push(socket));
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const href = `http://127.0.0.1:${server.address().port}/never.css`;
  const controller = new AbortController();
  const call = parvane.inlineAsync(`<link rel="stylesheet" href="${href}"><p>x</p>`,
                                   { signal: controller.signal, loadRemoteStylesheets: true })
      .then(() => 'finished', () => 'aborted');
  await new Promise((resolve) => setTimeout(resolve, 300));
  const start = process.hrtime.bigint();
  controller.abort();
  await fs.promises.readFile(__filename);
  const freedMs = Number(process.hrtime.bigint() - start) / 1e6;
  const outcome = await call;
  for (const socket of sockets) socket.destroy();
  server.close();
  return { freedMs, outcome };
}

function inChild(spec) {
  const child = spawnSync(process.execPath, [__filename, '--child'],
                          { input: JSON.stringify(spec), encoding: 'utf8', timeout: 120000,
                            env: { ...process.env, UV_THREADPOOL_SIZE: '1' } });
  return statusOf(child, spec.kind);
}

function abortLatencyTable() {
  const rows = [];
  computing.forEach((c, index) => {
    for (const abortAfterMs of c.abortAfterMs) {
      rows.push({ name: c.name, abortAfterMs, ...inChild({ kind: 'computing', index, abortAfterMs }) });
    }
  });
  for (let i = 0; i < 3; i += 1) {
    rows.push({ name: 'transfer never answered', abortAfterMs: 300, ...inChild({ kind: 'transfer' }) });
  }
  return rows;
}

function abortLatencyMarkdown(rows) {
  const lines = ['| Call | Aborted after | Thread free after abort | Outcome |', '|---|---:|---:|---|'];
  for (const row of rows) {
    lines.push(`| ${row.name} | ${row.abortAfterMs} ms | ${row.freedMs.toFixed(1)} ms | ${row.outcome} |`);
  }
  return lines.join('\n');
}

module.exports = { abortLatencyTable, abortLatencyMarkdown };

if (process.argv[2] === '--child') {
  const spec = JSON.parse(fs.readFileSync(0, 'utf8'));
  (spec.kind === 'transfer' ? measureTransfer() : measureComputing(spec))
      .then((result) => process.stdout.write(JSON.stringify(result)));
} else if (require.main === module) {
  console.log(abortLatencyMarkdown(abortLatencyTable()));
}
