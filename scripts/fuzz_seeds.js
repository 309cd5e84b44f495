'use strict';
// Seed inputs for the fuzz targets, laid out as each target reads its input (see fuzz/*.cpp):
// the e-mail corpus, the html5lib tree-construction cases, the CSS parsing tests and the URL
// test data, all from the third-party test data beside the checkout (none of it when absent).

const fs = require('node:fs');
const path = require('node:path');

function filesUnder(dir, extension) {
  if (!fs.existsSync(dir)) return [];
  return fs.readdirSync(dir, { recursive: true })
      .filter((name) => name.endsWith(extension))
      .map((name) => path.join(dir, name));
}

// The #data sections of html5lib tree-construction files, with the fragment context if any.
function html5libCases(dataDir) {
  const cases = [];
  for (const file of filesUnder(path.join(dataDir, 'conformance/html5lib/tree-construction'), '.dat')) {
    for (const block of fs.readFileSync(file, 'utf8').split(/^#data\n/m).slice(1)) {
      const data = block.split(/\n#errors\n/)[0];
      const fragment = /^#document-fragment\n(.*)$/m.exec(block);
      cases.push({ data, context: fragment ? fragment[1] : null });
    }
  }
  return cases;
}

function styleTexts(html) {
  return [...html.matchAll(/<style[^>]*>([\s\S]*?)<\/style>/gi)].map((match) => match[1]);
}

function cssTestInputs(dataDir) {
  const inputs = [];
  for (const file of filesUnder(path.join(dataDir, 'conformance/css-parsing-tests'), '.json')) {
    const tests = JSON.parse(fs.readFileSync(file, 'utf8'));
    if (!Array.isArray(tests)) continue;
    for (let i = 0; i < tests.length; i += 2) {
      if (typeof tests[i] === 'string') inputs.push(tests[i]);
    }
  }
  return inputs;
}

function urlTestInputs(dataDir) {
  const file = path.join(dataDir, 'conformance/url/urltestdata.json');
  if (!fs.existsSync(file)) return [];
  return JSON.parse(fs.readFileSync(file, 'utf8'))
      .filter((test) => typeof test === 'object')
      .map((test) => `${test.base ?? ''}\0${test.input}`);
}

function writeSeeds(dataDir, seedsDir) {
  const corpus = filesUnder(path.join(dataDir, 'corpus'), '.html')
                     .map((file) => fs.readFileSync(file, 'utf8'));
  const cases = html5libCases(dataDir);
  const styles = corpus.flatMap(styleTexts);
  const selectors = [...new Set(styles.flatMap(
      (css) => [...css.matchAll(/([^{}@;]+)\{/g)].map((match) => match[1].trim())))];
  const cssInputs = [...cssTestInputs(dataDir), ...styles];

  const seeds = {
    html_parser: [
      ...corpus.map((html) => `\x00${html}`),
      ...cases.map(({ data, context }) => (context === null ? `\x00${data}` : `\x02${context}\0${data}`)),
    ],
    css: cssInputs.map((css, i) => `${String.fromCharCode(i % 8)}${css}\0color: red; margin: 0\0${cssInputs[(i + 1) % cssInputs.length]}`),
    selector: selectors.map((selector, i) => `\x00${selector}\0${cases[i % cases.length].data}`),
    url: urlTestInputs(dataDir),
    inline: [
      ...corpus.map((html) => `\x00\x00\x07${html}\0p { color: red }\0\0`),
      ...cases.map(({ data }, i) => `${String.fromCharCode(i % 256)}\x03\x07${data}\0${styles[i % styles.length] ?? ''}\0https://example.com/a/\0a { b: c }`),
    ],
    // Flags, then the document cut at its tags, each piece followed by the choice of a block.
    code_blocks: corpus.map((html, i) => String.fromCharCode(i % 32) +
        html.slice(0, 4096).split(/(?=<)/).map((piece, j) => `${piece}\0${String.fromCharCode(j % 10)}`).join('')),
  };
  for (const [name, inputs] of Object.entries(seeds)) {
    const dir = path.join(seedsDir, name);
    fs.rmSync(dir, { recursive: true, force: true });
    fs.mkdirSync(dir, { recursive: true });
    inputs.forEach((input, i) => fs.writeFileSync(path.join(dir, `seed-${i}`), input));
  }
}

module.exports = { writeSeeds };
