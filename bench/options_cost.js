#!/usr/bin/env node
'use strict';
// What an options object adds to a call: inline() on a one-paragraph document and on a corpus
// template without options and with several options objects, in microseconds per call. The
// package reads the fields in JavaScript and hands their values to the add-on; the same objects
// read by the add-on alone, field by field through Node-API, are timed beside it.

const fs = require('node:fs');
const path = require('node:path');
const { corpusDir } = require('../test/test_data.js');
const parvane = require('..');

const addon = require(path.join(__dirname, '..', 'build', 'parvane.node'));
const template = fs.readFileSync(
    path.join(corpusDir, 'postmark', 'basic-welcome.html'), 'utf8');
const documents = { 'one paragraph': '<p class="a">x</p>', 'a corpus template': template };
const optionSets = {
  'no options': undefined,
  '{}': {},
  'two fields': { keepStyleTags: false, minifyCss: true },
  'six fields': { inlineStyleTags: true, keepStyleTags: false, keepLinkTags: false,
                  keepAtRules: true, minifyCss: true, baseUrl: 'https://example.com/' },
  'a cache': { cache: { size: 50 }, minifyCss: true },
};
const rounds = 31;

function microsecondsPerCall(inline, html, options) {
  const calls = Math.max(20, Math.round(20000 / (1 + html.length / 512)));
  const start = process.hrtime.bigint();
  for (let i = 0; i < calls; i++) inline(html, options);
  return Number(process.hrtime.bigint() - start) / calls / 1000;
}

// The median of rounds that alternate the two ways, so that a burst of load on the machine falls
// on both.
function compare(html, options) {
  const viaPackage = [];
  const viaAddon = [];
  for (let round = 0; round < rounds; round++) {
    viaPackage.push(microsecondsPerCall(parvane.inline, html, options));
    viaAddon.push(microsecondsPerCall(addon.inline, html, options));
  }
  const median = (values) => values.sort((a, b) => a - b)[values.length >> 1];
  return { viaPackage: median(viaPackage), viaAddon: median(viaAddon) };
}

console.log('| document | options | µs per call | read by the add-on alone |');
console.log('| --- | --- | ---: | ---: |');
for (const [documentName, html] of Object.entries(documents)) {
  for (const [optionsName, options] of Object.entries(optionSets)) {
    const { viaPackage, viaAddon } = compare(html, options);
    console.log(`| ${documentName} | ${optionsName} | ${viaPackage.toFixed(2)} | ` +
                `${viaAddon.toFixed(2)} |`);
  }
}
