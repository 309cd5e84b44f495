#!/usr/bin/env node
'use strict';
// Renders every corpus document and every fixture twice in headless Chromium, as written and as
// inlined with `keepAtRules: true`, and compares the computed style of each element outside
// `head`. Inlining must not change what the reader sees; any element-property pair whose value
// differs is a fault of the inliner.
//
// Usage: node test/render/render_check.js [file.html ...]   (default: corpus + fixtures)
// CHROMIUM_PATH names the browser binary (default /usr/bin/chromium). PARVANE_ADDON names another
// build of the add-on (a parvane.node file) to inline with, so that two builds can be compared on
// the same documents; by default the package's own build inlines.

const fs = require('node:fs');
const path = require('node:path');

const repoRoot = path.resolve(__dirname, '..', '..');
const corpusDir = path.join(repoRoot, 'test', 'data', 'corpus');
const fixturesDir = path.join(__dirname, 'fixtures');
const chromiumPath = process.env.CHROMIUM_PATH || '/usr/bin/chromium';
const addonPath = process.env.PARVANE_ADDON;
// The document is served from this origin; every other request is aborted, so nothing leaves
// the machine and blocked images settle before the load event.
const documentUrl = 'http://render-check.invalid/document.html';
const parallelPages = 4;
// The corpus's media queries select on width and colour scheme: each document is rendered on a
// desktop screen in light mode and on a phone screen in dark mode.
const views = [
  { name: 'desktop light', viewport: { width: 1280, height: 720 }, colorScheme: 'light' },
  { name: 'phone dark', viewport: { width: 375, height: 667 }, colorScheme: 'dark' },
];
const differencesShown = 5;

// Walked by hand: recursive readdir is newer than the oldest Node release the package supports.
function htmlFilesBelow(folder) {
  if (!fs.existsSync(folder)) return [];
  return fs.readdirSync(folder, { withFileTypes: true })
      .flatMap((entry) => {
        const full = path.join(folder, entry.name);
        if (entry.isDirectory()) return htmlFilesBelow(full);
        return entry.isFile() && entry.name.endsWith('.html') ? [full] : [];
      })
      .sort();
}

function defaultDocuments() {
  return [...htmlFilesBelow(corpusDir), ...htmlFilesBelow(fixturesDir)];
}

// Runs in the page: the computed style of every element outside head, in document order.
// `style` and stylesheet `link` elements are left out wherever they stand, since inlining removes
// them by design; no other element is added or removed outside head.
function computedStyles() {
  const elements = [...document.querySelectorAll('*')].filter(
      (element) => !element.closest('head') && element.localName !== 'style' &&
                   !(element.localName === 'link' && /\bstylesheet\b/i.test(element.rel)));
  // Custom properties are not seen themselves, only through the properties that use them, and
  // resolving var() leaves them out.
  const names = elements.length ?
      [...getComputedStyle(elements[0])].filter((name) => !name.startsWith('--')) : [];
  return {
    compatMode: document.compatMode,
    names,
    elements: elements.map((element) => {
      const style = getComputedStyle(element);
      return { tag: element.localName, values: names.map((name) => style.getPropertyValue(name)) };
    }),
  };
}

const inlineOptions = { keepAtRules: true, loadRemoteStylesheets: false };

// The document as written and as inlined. A fixture named *.fragment.html is a fragment whose CSS
// stands beside it in *.fragment.css: as written, the page holds that CSS in its head and the
// fragment as its body; as inlined, the page is what inlineFragment returns. The fragment's
// top-level elements must then match sibling and child-index selectors as the body's children do.
function documentPair(file, parvane) {
  const source = fs.readFileSync(file, 'utf8');
  const options = { ...inlineOptions, ...fixtureOptions(file) };
  if (!file.endsWith('.fragment.html')) {
    return { written: source, inlined: parvane.inline(source, options) };
  }
  const css = fs.readFileSync(file.replace(/\.html$/, '.css'), 'utf8');
  return {
    written: `<style>${css}</style>${source}`,
    inlined: parvane.inlineFragment(source, css, options),
  };
}

async function render(page, view) {
  await page.setViewportSize(view.viewport);
  await page.emulateMedia({ colorScheme: view.colorScheme });
  await page.goto(documentUrl, { waitUntil: 'load' });
  return page.evaluate(computedStyles);
}

// Adds the element-property pairs of one view to `result`.
function compare(view, before, after, result) {
  const note = (text) => {
    if (result.differences.length < differencesShown) {
      result.differences.push(`${view.name}: ${text}`);
    }
  };
  if (before.compatMode !== after.compatMode) {
    note(`document mode ${before.compatMode} → ${after.compatMode}`);
  }
  if (before.elements.length !== after.elements.length) {
    note(`${before.elements.length} elements → ${after.elements.length}`);
    result.differing += 1;
  }
  const count = Math.min(before.elements.length, after.elements.length);
  for (let i = 0; i < count; i += 1) {
    const a = before.elements[i];
    const b = after.elements[i];
    if (a.tag !== b.tag) {
      note(`element ${i}: <${a.tag}> → <${b.tag}>`);
      result.differing += before.names.length;
      continue;
    }
    for (let p = 0; p < before.names.length; p += 1) {
      result.compared += 1;
      if (a.values[p] === b.values[p]) continue;
      result.differing += 1;
      note(`element ${i} <${a.tag}> ${before.names[p]}: ${a.values[p]} → ${b.values[p]}`);
    }
  }
}

// Options a fixture inlines with besides the check's own, from FIXTURE.options.json beside it:
// a fixture of an option shows that the option keeps the rendering.
function fixtureOptions(file) {
  const optionsFile = file.replace(/\.html$/, '.options.json');
  return fs.existsSync(optionsFile) ? JSON.parse(fs.readFileSync(optionsFile, 'utf8')) : {};
}

async function checkDocuments(files = defaultDocuments(), options = {}) {
  const parvane = addonPath ? require(path.resolve(addonPath)) : require('parvane');
  return checkPairs(files.map((file) => ({ name: path.relative(repoRoot, file),
                                           ...documentPair(file, parvane) })), options);
}

// Renders each { name, written, inlined } pair in both views and compares them.
async function checkPairs(pairs, options = {}) {
  const { chromium } = require('playwright-core');
  const browser = await chromium.launch({ executablePath: options.chromiumPath || chromiumPath });
  try {
    const context = await browser.newContext();
    const queue = [...pairs];
    const results = [];
    const worker = async () => {
      const page = await context.newPage();
      let html = '';
      await page.route('**/*', (route) => {
        if (route.request().url() !== documentUrl) return route.abort();
        return route.fulfill({ contentType: 'text/html; charset=utf-8', body: html });
      });
      for (let pair = queue.shift(); pair !== undefined; pair = queue.shift()) {
        const result = { name: pair.name, compared: 0, differing: 0, differences: [] };
        for (const view of views) {
          html = pair.written;
          const before = await render(page, view);
          html = pair.inlined;
          const after = await render(page, view);
          compare(view, before, after, result);
        }
        results.push(result);
      }
      await page.close();
    };
    await Promise.all(Array.from({ length: parallelPages }, worker));
    return results.sort((a, b) => a.name.localeCompare(b.name));
  } finally {
    await browser.close();
  }
}

function report(results) {
  const lines = [];
  let compared = 0;
  let differing = 0;
  for (const result of results) {
    compared += result.compared;
    differing += result.differing;
    lines.push(`${result.name}: ${result.compared} compared, ${result.differing} differing`);
    for (const difference of result.differences) lines.push(`    ${difference}`);
  }
  lines.push(`total: ${results.length} documents, ${compared} element-property pairs compared, ` +
             `${differing} differing`);
  return lines.join('\n');
}

module.exports = { checkDocuments, checkPairs, report, chromiumPath, repoRoot };

if (require.main === module) {
  const files = process.argv.slice(2).map((file) => path.resolve(file));
  checkDocuments(files.length ? files : undefined)
      .then((results) => {
        console.log(report(results));
        if (results.some((result) => result.differing > 0)) process.exitCode = 1;
      })
      .catch((error) => {
        console.error(`render check: ${error.message}`);
        process.exitCode = 2;
      });
}
