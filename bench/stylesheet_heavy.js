#!/usr/bin/env node
'use strict';
// A stylesheet-heavy call: a 1 MiB document of e-mail-like sections against 200, 400 and 2,000
// rules, each rule naming a class that a few sections carry, plus a few type and descendant rules.
// When selections visit only the elements their rightmost compound can match, the time grows
// with the matching elements (about the same for every rule count here), not with rules × all
// elements.

const { inline } = require('..');

const classCount = 2000;

function document(bytes) {
  let body = '';
  for (let i = 0; body.length < bytes; i += 1) {
    const name = `c${i % classCount}`;
    body += `<table class="${name} row"><tr><td class="cell"><p class="${name}-text">Lorem ` +
            `ipsum dolor sit amet</p><a href="https://example.com/${i}">Read</a></td></tr></table>\n`;
  }
  return `<html><head><style>{{CSS}}</style></head><body>${body}</body></html>`;
}

function stylesheet(rules) {
  let css = 'body{margin:0} td p{line-height:1.4} table.row a{color:blue}\n';
  for (let i = 0; i < rules; i += 1) css += `.c${i}{padding:${i % 9}px}\n`;
  return css;
}

function medianMs(html, runs) {
  const times = [];
  for (let i = 0; i < runs; i += 1) {
    const start = process.hrtime.bigint();
    inline(html);
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  times.sort((a, b) => a - b);
  return times[Math.floor(times.length / 2)];
}

const template = document(1 << 20);
console.log('rules'.padStart(8) + 'ms'.padStart(10));
for (const rules of [200, 400, 2000]) {
  const html = template.replace('{{CSS}}', stylesheet(rules));
  console.log(String(rules).padStart(8) + medianMs(html, 5).toFixed(1).padStart(10));
}
