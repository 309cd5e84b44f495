#!/usr/bin/env node
'use strict';
// Compares the value check with Chromium's CSS.supports(property, value): on every declaration
// of the corpus's style elements and style attributes, and on generated values. Prints the
// agreement and each kind of disagreement with examples.
//
// Usage: node test/values/supports_check.js [--generated N] [--json FILE]
// The corpus is PARVANE_TEST_DATA/corpus (default ../shared beside the repository); the check's
// verdicts come from build/value-check (VALUE_CHECK names another binary); CHROMIUM_PATH names
// the browser (default /usr/bin/chromium).

const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');

const repoRoot = path.resolve(__dirname, '..', '..');
const { testDataPath } = require('../test_data.js');
const valueCheck = process.env.VALUE_CHECK || path.join(repoRoot, 'build', 'value-check');
const chromiumPath = process.env.CHROMIUM_PATH || '/usr/bin/chromium';

function htmlFilesBelow(folder) {
  if (!fs.existsSync(folder)) return [];
  return fs.readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const full = path.join(folder, entry.name);
    if (entry.isDirectory()) return htmlFilesBelow(full);
    return entry.isFile() && entry.name.endsWith('.html') ? [full] : [];
  }).sort();
}

function decodeAttribute(text) {
  return text.replace(/&(quot|amp|apos|lt|gt|#39|#x27);/g, (_, name) => ({
    quot: '"', amp: '&', apos: '\'', lt: '<', gt: '>', '#39': '\'', '#x27': '\'',
  })[name]);
}

// The records value-check reads: each style element's text and each style attribute's value.
function corpusRecords(files) {
  const records = [];
  for (const file of files) {
    const html = fs.readFileSync(file, 'utf8');
    for (const match of html.matchAll(/<style\b[^>]*>([\s\S]*?)<\/style>/gi)) records.push(`S${match[1]}`);
    for (const match of html.matchAll(/\sstyle\s*=\s*("([^"]*)"|'([^']*)')/gi)) {
      records.push(`A${decodeAttribute(match[2] ?? match[3])}`);
    }
  }
  return records;
}

// Values made of parts that each test a path of the check: numbers of every sign and unit,
// keywords that are and are not in grammars, colours, functions, separators.
const PROPERTIES = ['color', 'background', 'background-color', 'background-image', 'border',
  'border-radius', 'margin', 'padding', 'width', 'max-width', 'height', 'line-height', 'font',
  'font-size', 'font-weight', 'font-family', 'text-align', 'vertical-align', 'display',
  'text-decoration', 'box-shadow', 'opacity', 'z-index', 'position', 'top', 'flex', 'transform',
  'transition', 'list-style', 'border-collapse', 'white-space', 'overflow', 'letter-spacing'];
const PARTS = ['0', '1', '-1', '1.5', '1px', '-2px', '10%', '2em', '3rem', '50vw', '1s', '45deg',
  'red', 'Red', 'reds', '#fff', '#ffff', '#fffff', '#123456', 'transparent', 'currentColor', 'auto',
  'none', 'solid', 'dotted', 'bold', 'normal', 'regular', 'top', 'middle', 'center', 'left',
  'inherit', 'block', 'flex', 'grid', 'inline-block', 'underline', 'inset', 'Arial',
  '"Helvetica Neue"', 'sans-serif', 'url(a.png)', 'rgb(1, 2, 3)', 'rgba(1,2,3,.5)',
  'rgb(1 2 3 / 50%)', 'hsl(0 0% 0%)', 'calc(100% - 10px)', 'calc(1px + 2)', 'min(1px, 2em)',
  'linear-gradient(red, blue)', 'translate(1px, 2px)', 'rotate(45deg)', ',', '/', '!important',
  'no-repeat', 'cover', 'ease-in', 'absolute', 'nowrap', 'hidden', 'calc(10px / 5px)',
  'clamp(1px, 2vw, 3px)', 'hwb(0 0% 0%)', 'color-mix(in srgb, red, blue)', 'oklch(0.5 0.1 20)',
  'light-dark(red, blue)', 'max(1%, 2px)', 'repeating-linear-gradient(red, blue 10%)',
  'radial-gradient(circle, red, blue)', 'scale(2)', '0 0 1px red', 'italic', 'small-caps',
  '100ms', 'infinite', 'rgb(300, 0, 0)', 'rgb(1, 2, 3, 4, 5)', '#12345g', 'url("a b.png")'];

function generatedRecords(count) {
  let seed = 1;
  const random = (n) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed % n;
  };
  const records = [];
  for (let i = 0; i < count; i++) {
    const parts = Array.from({ length: 1 + random(4) }, () => PARTS[random(PARTS.length)]);
    records.push(`D${PROPERTIES[random(PROPERTIES.length)]}\t${parts.join(' ')}`);
  }
  return records;
}

function verdictsOf(records) {
  const output = execFileSync(valueCheck, { input: records.join('\0'), maxBuffer: 1 << 28 });
  return output.toString('utf8').split('\n').filter(Boolean).map((line) => {
    const [verdict, property, value] = line.split('\t');
    return { verdict, property, value: value.trim() };
  });
}

// CSS.supports refuses "!important", which a declaration may carry: it is asked without it.
const withoutImportant = (value) => value.replace(/!\s*important\s*$/i, '').trim();

async function supportsOf(pairs) {
  const { chromium } = require('playwright-core');
  const browser = await chromium.launch({ executablePath: chromiumPath });
  try {
    const page = await browser.newPage();
    return await page.evaluate((list) => list.map(([property, value]) => [
      CSS.supports(property, value), CSS.supports(property, 'inherit')]), pairs);
  } finally {
    await browser.close();
  }
}

// Compares the distinct declarations; the tally counts every declaration.
async function compare(declarations) {
  const distinct = new Map();
  for (const d of declarations) {
    const key = `${d.property.toLowerCase()}\t${d.value}`;
    if (!distinct.has(key)) distinct.set(key, { ...d, count: 0 });
    distinct.get(key).count++;
  }
  const entries = [...distinct.values()];
  const answers = await supportsOf(entries.map((d) => [d.property, withoutImportant(d.value)]));
  const tally = { declarations: declarations.length, checked: 0, agreed: 0, invalid: 0, notChecked: 0,
    notCheckedChromiumImplements: 0, notCheckedChromiumRejects: 0, disagreements: {} };
  entries.forEach((d, i) => {
    const [supported, implemented] = answers[i];
    if (d.verdict === 'not-checked') {
      tally.notChecked += d.count;
      if (implemented) tally.notCheckedChromiumImplements += d.count;
      if (implemented && !supported) tally.notCheckedChromiumRejects += d.count;
      return;
    }
    tally.checked += d.count;
    if (d.verdict === 'invalid') tally.invalid += d.count;
    if ((d.verdict === 'valid') === supported) {
      tally.agreed += d.count;
      return;
    }
    const kind = `${d.verdict === 'valid' ? 'accepted, Chromium rejects' : 'rejected, Chromium accepts'}` +
      `${implemented ? '' : ' (property Chromium does not implement)'}: ${d.property.toLowerCase()}`;
    const entry = (tally.disagreements[kind] ||= { declarations: 0, examples: [] });
    entry.declarations += d.count;
    if (entry.examples.length < 4) entry.examples.push(d.value);
  });
  return tally;
}

function print(title, tally) {
  const rate = tally.checked ? ((100 * tally.agreed) / tally.checked).toFixed(2) : '-';
  console.log(`${title}: ${tally.declarations} declarations, ${tally.checked} checked, ` +
    `${tally.agreed} agreed (${rate}%), ${tally.invalid} of them found invalid; ${tally.notChecked} not checked, of which ` +
    `${tally.notCheckedChromiumImplements} of properties Chromium implements and ` +
    `${tally.notCheckedChromiumRejects} that Chromium rejects`);
  for (const [kind, entry] of Object.entries(tally.disagreements).sort((a, b) => b[1].declarations - a[1].declarations)) {
    console.log(`  ${entry.declarations}  ${kind}  e.g. ${entry.examples.map((v) => JSON.stringify(v)).join(', ')}`);
  }
}

async function main() {
  const args = process.argv.slice(2);
  const generated = args.includes('--generated') ? Number(args[args.indexOf('--generated') + 1]) : 10000;
  const jsonFile = args.includes('--json') ? args[args.indexOf('--json') + 1] : undefined;
  const files = htmlFilesBelow(testDataPath('corpus'));
  const corpus = await compare(verdictsOf(corpusRecords(files)));
  print(`corpus (${files.length} documents)`, corpus);
  const random = await compare(verdictsOf(generatedRecords(generated)));
  print('generated values', random);
  if (jsonFile) fs.writeFileSync(jsonFile, `${JSON.stringify({ corpus, generated: random }, null, 2)}\n`);
}

if (require.main === module) {
  main().catch((error) => {
    console.error(error);
    process.exit(1);
  });
}

module.exports = { compare, verdictsOf, withoutImportant, supportsOf };
