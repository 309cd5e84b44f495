#!/usr/bin/env node
'use strict';
// juice's own test cases through parvane/juice: each case's result beside juice's expected
// output, as the pairs that the rendering check compares, and the bytes in which they differ.
//
// A case is NAME.html with NAME.css; NAME.json, where present, holds its options. The cases of
// the top folder are inlined by inlineContent(html, css, options), those of juice-content by
// juiceResources(html, options), their links read from the case's folder, as juice's own tests do.
//
// Usage: node test/render/juice_cases.js   (prints each case that differs by bytes, and why not
// by rendering when the check finds it the same)

const fs = require('node:fs');
const path = require('node:path');

const { testDataPath } = require('../test_data.js');

const casesDir = testDataPath('juice-cases');

// The cases that fetch a stylesheet from the network, which the tests never reach.
const networkCases = new Set(['juice-content/relative-url']);

function read(file) {
  return fs.existsSync(file) ? fs.readFileSync(file, 'utf8') : undefined;
}

function caseNames() {
  if (!fs.existsSync(casesDir)) return [];
  const names = (folder) => fs.readdirSync(path.join(casesDir, folder))
                                .filter((name) => name.endsWith('.html'))
                                .map((name) => path.join(folder, name.slice(0, -'.html'.length)));
  return [...names(''), ...names('juice-content')].sort()
      .filter((name) => !networkCases.has(name));
}

function juiceResourcesAsync(juice, html, options) {
  return new Promise((resolve, reject) => {
    juice.juiceResources(html, options, (error, output) => (error ? reject(error) : resolve(output)));
  });
}

// Each case as { name, written: juice's expected output, inlined: parvane/juice's }.
async function juiceCasePairs(juice) {
  const pairs = [];
  for (const name of caseNames()) {
    const base = path.join(casesDir, name);
    const html = read(`${base}.html`);
    const json = read(`${base}.json`);
    const options = json ? JSON.parse(json) : {};
    let inlined;
    if (name.startsWith('juice-content')) {
      // juice's tests name the folder relative to juice's checkout.
      const { url, ...rest } = options;
      inlined = await juiceResourcesAsync(juice, html, { ...rest, url: path.dirname(base) });
    } else {
      inlined = juice.inlineContent(html, read(`${base}.css`) || '', options);
    }
    pairs.push({ name, written: read(`${base}.out`), inlined });
  }
  return pairs;
}

// Whether two outputs are the same bytes once the line ends and the white space at either end are
// set aside, as juice's tests compare them.
function sameBytes(a, b) {
  const normal = (text) => text.replace(/\r\n/g, '\n').trim();
  return normal(a) === normal(b);
}

module.exports = { juiceCasePairs, sameBytes, casesDir };

if (require.main === module) {
  const juice = require('../../lib/juice.js');
  juiceCasePairs(juice).then((pairs) => {
    const differing = pairs.filter((pair) => !sameBytes(pair.written, pair.inlined));
    for (const pair of differing) {
      console.log(`=== ${pair.name}\n--- juice\n${pair.written.trim()}\n--- parvane/juice\n` +
                  `${pair.inlined.trim()}`);
    }
    console.log(`${pairs.length} cases, ${pairs.length - differing.length} the same bytes`);
  });
}
