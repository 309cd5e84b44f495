#!/usr/bin/env node
'use strict';
// Growth of inlining on hostile documents: shapes hard on selector matching, on the tree builder,
// on code blocks and custom properties, and shapes whose memory once grew far beyond the input.
// Each case is inlined at 1×, 2× and 10× its base size, each run in a child process with a time
// limit so that a case that has gone quadratic reports the limit instead of holding the run.
// Linear cost shows about 2 and 10 in the ratio columns. The last columns are the peak resident
// growth of one call at 10×, measured in a fresh process of its own (as memory_per_call.js does),
// and that growth divided by the input's bytes.
//
//   node bench/hostile.js [--scale F] [--limit SECONDS]
//
// --scale multiplies every base size (e.g. 0.1 to see the growth of a slow build quickly).

const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

const cases = [
  { name: 'body div, nested divs', css: 'body div{color:red}', unit: '<div>', count: 16000 },
  { name: '.nope div, nested divs', css: '.nope div{color:red}', unit: '<div>', count: 100000 },
  { name: '.n ~ p, siblings', css: '.n ~ p{color:red}', unit: '<p>', count: 20000 },
  { name: 'p:has(~ span), siblings', css: 'p:has(~ span){color:red}', unit: '<p>', count: 100000 },
  { name: 'div:has(.n), nested divs', css: 'div:has(.n){color:red}', unit: '<div>', count: 20000 },
  // Tags after one with a huge attribute list, whose duplicate check left a large table behind.
  { name: 'p after 100k attributes', css: 'p{color:red}', unit: '<p>x</p>', count: 20000,
    attributesBefore: 100000 },
  // Tokens that ask whether an element far down the stack is in scope: as many open spans first.
  { name: '</body> under spans', css: 'span{color:red}', opener: '<span>', unit: '</body>',
    count: 20000 },
  { name: '<rb> under ruby and spans', css: 'rb{color:red}', opener: '<span>', unit: '<rb>x',
    count: 20000, before: '<ruby>' },
  // Code block starts without an end, each of which once searched the rest of the document.
  { name: 'unclosed code blocks', css: 'p{color:red}', unit: '<p>{{ x', count: 20000,
    options: { codeBlocks: ['handlebars'] } },
  // Custom properties resolved through var(): a chain of them, each referencing the next, and
  // properties that each reference the previous one twice, whose values would double.
  { name: 'var() chain', unit: '<p>x</p>', count: 20000, options: { resolveCssVariables: true },
    css: (count) => `:root{${chainOfCustomProperties(count)}}p{color:var(--v0)}` },
  { name: 'var() doubling', unit: '<p>x</p>', count: 20000, options: { resolveCssVariables: true },
    css: `:root{${doublingCustomProperties(60)}}p{color:var(--v60)}` },
  // Shapes whose peak memory was many times their input; at 10× each is about a megabyte or more.
  { name: '<style> elements', count: 10000,
    html: (count) => repeated(count, (i) => `<style>.c${i}{color:red}</style>`) + '<p class=c1>x</p>' },
  { name: 'nested table, tr, td', css: 'td{color:red}', unit: '<table><tr><td>', count: 10000 },
  { name: 'keepUninlinable selector list', count: 40000, options: { keepUninlinable: true },
    html: (count) => `<style>${repeated(count, (i) => `.k${i}:hover`, ',')}{color:red}</style><p>x</p>` },
  { name: 'resolveNesting children', count: 20000, options: { resolveNesting: true },
    html: (count) => `<style>.a{${repeated(count, (i) => `& .b${i}{color:red}`)}}</style>` +
                     '<div class=a><p class=b1>x</p></div>' },
  { name: 'inlineReport rules', count: 10000, report: true,
    html: (count) => `<style>${repeated(count, (i) => `.c${i}{color:red}`)}</style>` +
                     repeated(count, (i) => `<p class=c${i * 2}>x</p>`) },
  { name: 'style attribute declarations', count: 230000,
    html: (count) => `<style>p{color:blue}</style><p style="${'x:1;'.repeat(count)}">x</p>` },
  { name: 'plain document', count: 100 * 1024,
    html: (count) => plainDocument(count), options: { loadRemoteStylesheets: false } },
];
const factors = [1, 2, 10];

function repeated(count, piece, separator = '') {
  return Array.from({ length: count }, (_, i) => piece(i)).join(separator);
}

function chainOfCustomProperties(count) {
  let text = '';
  for (let i = 0; i < count; i += 1) text += `--v${i}:var(--v${i + 1});`;
  return `${text}--v${count}:red`;
}

function doublingCustomProperties(count) {
  let text = '--v0:x;';
  for (let i = 1; i <= count; i += 1) text += `--v${i}:var(--v${i - 1}) var(--v${i - 1});`;
  return text;
}

// A corpus template's body repeated to `bytes`, or a document of the same kind made here when
// the third-party test data is absent.
function plainDocument(bytes) {
  const { corpusDir } = require('../test/test_data.js');
  const file = path.join(corpusDir, 'postmark/basic-comment-notification.html');
  if (fs.existsSync(file)) {
    return require('./compare/inputs.js').scaled(fs.readFileSync(file, 'utf8'), bytes);
  }
  const row = '<tr><td class="cell" style="padding:4px">A line of text, <a href="#">a link</a></td></tr>';
  return '<style>.cell{color:#333;font-family:sans-serif}a{color:blue}</style><table>' +
         row.repeat(Math.ceil(bytes / row.length)) + '</table>';
}

function documentOf(c, count) {
  if (c.html) return c.html(count);
  const css = typeof c.css === 'function' ? c.css(count) : c.css;
  const attributes = c.attributesBefore > 0
      ? `<div ${Array.from({ length: c.attributesBefore }, (_, i) => `a${i}=x`).join(' ')}></div>`
      : '';
  return `<style>${css}</style>` + attributes + (c.before ?? '') + (c.opener ?? '').repeat(count) +
         c.unit.repeat(count);
}

function option(name, fallback) {
  const index = process.argv.indexOf(name);
  return index > 0 ? Number(process.argv[index + 1]) : fallback;
}

function statusKiB(field) {
  const status = fs.readFileSync('/proc/self/status', 'utf8');
  return Number(status.match(new RegExp(`^${field}:\\s+(\\d+)`, 'm'))[1]);
}

// Runs in the child: inlines case `index` at `count` and prints, as JSON, either the median of a
// few runs in milliseconds or the peak resident growth of one call. The document is built and
// the add-on warmed up before the peak is reset, so only the call itself is counted.
function runChild({ index, count, measure }) {
  const parvane = require(path.join(__dirname, '..'));
  const c = cases[index];
  const html = documentOf(c, count);
  const call = c.report ? parvane.inlineReport : parvane.inline;
  const options = c.options ?? {};
  if (measure === 'memory') {
    call('<p>warm-up</p>', options);
    global.gc?.();
    fs.writeFileSync('/proc/self/clear_refs', '5');
    const startKiB = statusKiB('VmRSS');
    call(html, options);
    const growthBytes = (statusKiB('VmHWM') - startKiB) * 1024;
    process.stdout.write(JSON.stringify({ bytes: Buffer.byteLength(html), growthBytes }));
    return;
  }
  const runs = [];
  for (let i = 0; i < 3; i += 1) {
    const start = process.hrtime.bigint();
    call(html, options);
    runs.push(Number(process.hrtime.bigint() - start) / 1e6);
    if (runs[0] > 2000) break;  // one run of a slow case is enough
  }
  runs.sort((a, b) => a - b);
  process.stdout.write(JSON.stringify(runs[Math.floor(runs.length / 2)]));
}

function inChild(spec, limitSeconds) {
  const child = spawnSync(process.execPath, ['--expose-gc', __filename, '--child'],
                          { input: JSON.stringify(spec), timeout: limitSeconds * 1000,
                            encoding: 'utf8', maxBuffer: 1 << 20 });
  return child.status === 0 ? JSON.parse(child.stdout) : null;
}

// One row per case: the times at each factor, and the memory of one call at the largest.
function hostileTable({ scale = 1, limitSeconds = 60 } = {}) {
  return cases.map((c, index) => {
    const counts = factors.map((factor) => Math.max(1, Math.round(c.count * scale * factor)));
    const times = [];
    for (const count of counts) {
      const previous = times[times.length - 1];
      const ms = previous === undefined || Number.isFinite(previous)
          ? inChild({ index, count, measure: 'time' }, limitSeconds) : null;
      times.push(ms ?? Infinity);
    }
    const memory = Number.isFinite(times[times.length - 1])
        ? inChild({ index, count: counts[counts.length - 1], measure: 'memory' }, limitSeconds)
        : null;
    return { name: c.name, times, bytes: memory?.bytes ?? null, growthBytes: memory?.growthBytes ?? null };
  });
}

function hostileText(rows, limitSeconds = 60) {
  const MiB = 1024 * 1024;
  const lines = ['case'.padEnd(32) + factors.map((f) => `${f}× ms`.padStart(11)).join('') +
                 '2×/1×'.padStart(7) + '10×/1×'.padStart(7) + '10× input'.padStart(11) +
                 'peak'.padStart(11) + 'peak÷in'.padStart(9)];
  for (const row of rows) {
    const cell = (ms) => (Number.isFinite(ms) ? ms.toFixed(1) : `>${limitSeconds}s`).padStart(11);
    const ratio = (ms) => (Number.isFinite(ms) ? (ms / row.times[0]).toFixed(1) : '-').padStart(7);
    const known = row.growthBytes !== null;
    lines.push(row.name.padEnd(32) + row.times.map(cell).join('') + ratio(row.times[1]) +
               ratio(row.times[2]) +
               (known ? `${(row.bytes / MiB).toFixed(2)} MiB` : '-').padStart(11) +
               (known ? `${(row.growthBytes / MiB).toFixed(1)} MiB` : '-').padStart(11) +
               (known ? `${(row.growthBytes / row.bytes).toFixed(1)}×` : '-').padStart(9));
  }
  return lines.join('\n');
}

module.exports = { hostileTable, hostileText };

if (process.argv[2] === '--child') {
  runChild(JSON.parse(fs.readFileSync(0, 'utf8')));
} else if (require.main === module) {
  const limitSeconds = option('--limit', 60);
  console.log(hostileText(hostileTable({ scale: option('--scale', 1), limitSeconds }), limitSeconds));
}
