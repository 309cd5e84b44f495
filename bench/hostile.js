#!/usr/bin/env node
'use strict';
// Growth of inlining on hostile documents, most of them hard on selector matching: each case is
// inlined at 1×, 2× and 10× its base size, each run in a child process with a time limit so that a case that has gone
// quadratic reports the limit instead of holding the run. Linear matching shows about 2 and 10
// in the ratio columns.
//
//   node bench/hostile.js [--scale F] [--limit SECONDS]
//
// --scale multiplies every base size (e.g. 0.1 to see the growth of a slow build quickly).

const { spawnSync } = require('node:child_process');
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
];
const factors = [1, 2, 10];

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

function option(name, fallback) {
  const index = process.argv.indexOf(name);
  return index > 0 ? Number(process.argv[index + 1]) : fallback;
}

// Runs in the child: inlines the document its standard input describes and prints the median of
// a few runs in milliseconds.
function timeOne({ css, unit, count, attributesBefore, before, opener, options }) {
  const { inline } = require(path.join(__dirname, '..'));
  const attributes = attributesBefore > 0
      ? `<div ${Array.from({ length: attributesBefore }, (_, i) => `a${i}=x`).join(' ')}></div>`
      : '';
  const html = `<style>${css}</style>` + attributes + before + opener.repeat(count) +
      unit.repeat(count);
  const runs = [];
  for (let i = 0; i < 3; i += 1) {
    const start = process.hrtime.bigint();
    inline(html, options);
    runs.push(Number(process.hrtime.bigint() - start) / 1e6);
    if (runs[0] > 2000) break;  // one run of a slow case is enough
  }
  runs.sort((a, b) => a - b);
  process.stdout.write(String(runs[Math.floor(runs.length / 2)]));
}

function main() {
  const scale = option('--scale', 1);
  const limitSeconds = option('--limit', 60);
  console.log('case'.padEnd(28) + factors.map((f) => `${f}× ms`.padStart(12)).join('') +
              '2×/1×'.padStart(8) + '10×/1×'.padStart(8));
  for (const c of cases) {
    const times = [];
    for (const factor of factors) {
      const count = Math.max(1, Math.round(c.count * scale * factor));
      const previous = times[times.length - 1];
      if (previous === undefined || Number.isFinite(previous)) {
        const spec = { css: typeof c.css === 'function' ? c.css(count) : c.css, unit: c.unit,
                       count, attributesBefore: c.attributesBefore ?? 0, before: c.before ?? '',
                       opener: c.opener ?? '', options: c.options ?? {} };
        const child = spawnSync(process.execPath, [__filename, '--child'],
                                { input: JSON.stringify(spec), timeout: limitSeconds * 1000,
                                  encoding: 'utf8' });
        times.push(child.status === 0 ? Number(child.stdout) : Infinity);
      } else {
        times.push(Infinity);
      }
    }
    const cell = (ms) => (Number.isFinite(ms) ? ms.toFixed(1) : `>${limitSeconds}s`).padStart(12);
    const ratio = (ms) => (Number.isFinite(ms) ? (ms / times[0]).toFixed(1) : '-').padStart(8);
    console.log(c.name.padEnd(28) + times.map(cell).join('') + ratio(times[1]) + ratio(times[2]));
  }
}

if (process.argv[2] === '--child') {
  timeOne(JSON.parse(require('node:fs').readFileSync(0, 'utf8')));
} else {
  main();
}
