#!/usr/bin/env node
'use strict';
// Renders every corpus document, every case of juice's own tests and every fixture twice in
// headless Chromium, as written and as inlined with `keepAtRules: true`, and compares the computed
// style of each element outside `head`. Inlining must not change what the reader sees; any
// element-property pair whose value differs is a fault of the inliner.
//
// Usage: node test/render/render_check.js [file.html ...]
//        (default: the corpus and juice's cases, found through PARVANE_TEST_DATA, and the fixtures)
// CHROMIUM_PATH names the browser binary (default /usr/bin/chromium). PARVANE_ADDON names another
// build of the add-on (a parvane.node file) to inline with, so that two builds can be compared on
// the same documents; by default the package's own build inlines. RENDER_CHECK_OPTIONS holds
// further inlining options as JSON ('{"validateValues":true}'), for checking an option's output.

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { corpusDir, filesBelow, repoRoot, testDataDir, testDataPath } = require('../test_data.js');

const fixturesDir = path.join(__dirname, 'fixtures');
const juiceCasesDir = testDataPath('juice-cases');
const chromiumPath = process.env.CHROMIUM_PATH || '/usr/bin/chromium';
const addonPath = process.env.PARVANE_ADDON;
// The document is served from this origin; every other request is aborted, so nothing leaves
// the machine and blocked images settle before the load event.
const documentUrl = 'http://render-check.invalid/document.html';
const parallelPages = Math.max(2, Math.min(8, os.availableParallelism?.() ?? os.cpus().length));
// The corpus's media queries select on width and colour scheme: each document is rendered on a
// desktop screen in light mode and on a phone screen in dark mode.
const views = [
  { name: 'desktop light', viewport: { width: 1280, height: 720 }, colorScheme: 'light' },
  { name: 'phone dark', viewport: { width: 375, height: 667 }, colorScheme: 'dark' },
];
const differencesShown = Number(process.env.RENDER_DIFFERENCES_SHOWN) || 5;

function fixtureDocuments() {
  return filesBelow(fixturesDir, '.html');
}

// The third-party documents: the corpus, and juice's cases that have a stylesheet beside them.
function sharedDocuments() {
  const juiceCases = filesBelow(juiceCasesDir, '.html')
                         .filter((file) => fs.existsSync(file.replace(/\.html$/, '.css')));
  return [...filesBelow(corpusDir, '.html'), ...juiceCases];
}

// The name a document is listed under: its path below the test data folder, or in the checkout.
function documentName(file) {
  const below = path.relative(testDataDir, file);
  return below.startsWith('..') || path.isAbsolute(below) ? path.relative(repoRoot, file) : below;
}

// Runs in the page: the computed style of every element outside head, in document order.
// `style` and stylesheet `link` elements are left out wherever they stand, since inlining removes
// them by design; no other element is added or removed outside head.
function computedStyles() {
  // Animations are held at their start, so that both renders are read at the same moment.
  for (const animation of document.getAnimations()) {
    animation.pause();
    animation.currentTime = 0;
  }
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
// A juice case is a document with a stylesheet beside it, which juice applies after the
// document's own: as written, the stylesheet follows the document in a style element; as
// inlined, it is passed as `extraCss`. A fixture with a folder of its name beside it links the
// stylesheets in that folder: the page as written is served them, and the inliner loads them
// from the folder.
function documentPair(file, parvane, extraOptions) {
  const source = fs.readFileSync(file, 'utf8');
  const options = { ...inlineOptions, ...extraOptions, ...fixtureOptions(file) };
  if (file.startsWith(juiceCasesDir + path.sep)) {
    const css = fs.readFileSync(file.replace(/\.html$/, '.css'), 'utf8');
    return { written: `${source}<style>${css}</style>`,
             inlined: parvane.inline(source, { ...options, extraCss: css }) };
  }
  const linkedFolder = file.replace(/\.html$/, '');
  if (fs.existsSync(linkedFolder) && fs.statSync(linkedFolder).isDirectory()) {
    const stylesheets = Object.fromEntries(fs.readdirSync(linkedFolder).map(
        (name) => [name, fs.readFileSync(path.join(linkedFolder, name), 'utf8')]));
    const baseUrl = require('node:url').pathToFileURL(`${linkedFolder}/`).href;
    const inlined =
        parvane.inline(source, { ...options, loadRemoteStylesheets: true, baseUrl });
    return { written: source, inlined, stylesheets };
  }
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
  const counts = result.views[view.name];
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
    counts.differing += 1;
  }
  const count = Math.min(before.elements.length, after.elements.length);
  for (let i = 0; i < count; i += 1) {
    const a = before.elements[i];
    const b = after.elements[i];
    if (a.tag !== b.tag) {
      note(`element ${i}: <${a.tag}> → <${b.tag}>`);
      counts.differing += before.names.length;
      continue;
    }
    for (let p = 0; p < before.names.length; p += 1) {
      counts.compared += 1;
      if (a.values[p] === b.values[p]) continue;
      counts.differing += 1;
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

async function checkDocuments(files, options = {}) {
  const parvane = addonPath ? require(path.resolve(addonPath)) : require('parvane');
  return checkPairs(files.map((file) => ({ name: documentName(file),
                                           ...documentPair(file, parvane, options.inlineOptions) })),
                    options);
}

// Renders each { name, written, inlined } pair in both views and compares them. A result counts
// the element-property pairs compared and differing per view, and in all views together.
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
      let stylesheets = {};
      await page.route('**/*', (route) => {
        const url = route.request().url();
        const linked = url.startsWith(new URL('.', documentUrl).href) &&
                       Object.hasOwn(stylesheets, url.slice(url.lastIndexOf('/') + 1));
        if (linked) {
          const body = stylesheets[url.slice(url.lastIndexOf('/') + 1)];
          return route.fulfill({ contentType: 'text/css; charset=utf-8', body });
        }
        if (url !== documentUrl) return route.abort();
        return route.fulfill({ contentType: 'text/html; charset=utf-8', body: html });
      });
      for (let pair = queue.shift(); pair !== undefined; pair = queue.shift()) {
        const result = { name: pair.name, compared: 0, differing: 0, views: {}, differences: [] };
        stylesheets = pair.stylesheets ?? {};
        for (const view of views) {
          result.views[view.name] = { compared: 0, differing: 0 };
          html = pair.written;
          const before = await render(page, view);
          html = pair.inlined;
          const after = await render(page, view);
          compare(view, before, after, result);
          result.compared += result.views[view.name].compared;
          result.differing += result.views[view.name].differing;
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

// The documents of `results` that differ in a view, by view name.
function differingByView(results) {
  return Object.fromEntries(views.map((view) => [
    view.name,
    results.filter((result) => result.views[view.name].differing > 0).map((result) => result.name),
  ]));
}

// One line per differing document, with its first differences, then a line per view.
function report(results) {
  const lines = [];
  for (const result of results) {
    const differing = views.filter((view) => result.views[view.name].differing > 0);
    if (differing.length === 0) continue;
    lines.push(`${result.name}: ` + differing.map((view) => {
      const counts = result.views[view.name];
      return `${view.name} ${counts.differing} of ${counts.compared} differing`;
    }).join(', '));
    for (const difference of result.differences) lines.push(`    ${difference}`);
  }
  for (const view of views) {
    let compared = 0;
    let differing = 0;
    let documents = 0;
    for (const result of results) {
      compared += result.views[view.name].compared;
      differing += result.views[view.name].differing;
      if (result.views[view.name].differing > 0) documents += 1;
    }
    lines.push(`${view.name}: ${results.length - documents} of ${results.length} documents ` +
               `identical; ${compared} element-property pairs compared, ${differing} differing`);
  }
  return lines.join('\n');
}

// Why the browser cannot be driven, or null when it can: a test that renders skips with it.
function missingBrowser() {
  if (!fs.existsSync(chromiumPath)) {
    return `no Chromium at ${chromiumPath} (install Debian's chromium or set CHROMIUM_PATH)`;
  }
  try {
    require.resolve('playwright-core');
  } catch {
    return 'playwright-core is not installed (npm install)';
  }
  return null;
}

module.exports = {
  checkDocuments,
  missingBrowser,
  checkPairs,
  differingByView,
  fixtureDocuments,
  report,
  sharedDocuments,
  chromiumPath,
  repoRoot,
  views,
};

if (require.main === module) {
  const files = process.argv.slice(2).map((file) => path.resolve(file));
  const inlineOptions = JSON.parse(process.env.RENDER_CHECK_OPTIONS || '{}');
  checkDocuments(files.length ? files : [...sharedDocuments(), ...fixtureDocuments()],
                 { inlineOptions })
      .then((results) => {
        console.log(report(results));
        const differing = Object.values(differingByView(results)).flat();
        if (differing.length > 0) process.exitCode = 1;
      })
      .catch((error) => {
        console.error(`render check: ${error.message}`);
        process.exitCode = 2;
      });
}
