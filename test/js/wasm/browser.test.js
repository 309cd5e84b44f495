'use strict';
// The WebAssembly build in headless Chromium: imported as an ES module with parvane.wasm beside
// it, it writes for the corpus the bytes the native add-on writes; and the playground page loads,
// inlines its examples and shows what the add-on writes for them.

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { describe, test, before, after } = require('node:test');
const { missingTestData, ownDocuments, corpusDocuments, repoRoot } =
    require('../../test_data.js');

const { chromiumPath, missingBrowser } = require('../../render/render_check.js');
const origin = 'http://parvane-wasm.invalid';
const served = { '.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript',
                 '.css': 'text/css', '.wasm': 'application/wasm' };

function missingPrerequisite() {
  if (process.env.PARVANE_BACKEND === 'wasm') {
    return 'compares the browser with the native add-on: runs in the pass over the add-on';
  }
  if (!fs.existsSync(path.join(repoRoot, 'dist', 'parvane.mjs'))) {
    return 'the WebAssembly build is not built (npm run build:wasm)';
  }
  return missingBrowser();
}

const skip = missingPrerequisite();

describe('the WebAssembly build in Chromium', { skip: skip ?? false, timeout: 120_000 }, () => {
  let browser;
  let page;

  // Files of playground/ and dist/ come from the checkout; every other request is refused, so
  // nothing leaves the machine.
  before(async () => {
    const { chromium } = require('playwright-core');
    browser = await chromium.launch({ executablePath: chromiumPath });
    page = await browser.newPage();
    page.on('pageerror', (error) => { throw error; });
    await page.route('**/*', (route) => {
      const url = new URL(route.request().url());
      const relative = url.pathname.replace(/^\//, '');
      const file = path.join(repoRoot, relative);
      if (url.origin !== origin || !/^(playground|dist)\//.test(relative) || !fs.existsSync(file)) {
        return route.abort();
      }
      return route.fulfill({ body: fs.readFileSync(file),
                             contentType: served[path.extname(file)] ?? 'text/plain' });
    });
  });

  after(async () => browser?.close());

  async function inlineInBrowser(documents, options) {
    await page.goto(`${origin}/playground/examples.js`);
    return page.evaluate(async ({ htmls, options }) => {
      const parvane = await import('/dist/parvane.mjs');
      return htmls.map((html) => {
        try {
          return { value: parvane.inline(html, options) };
        } catch (error) {
          return { code: error.code, message: error.message };
        }
      });
    }, { htmls: documents.map((document) => document.html), options });
  }

  function nativeOutcome(html, options) {
    const { inline } = require('parvane');
    try {
      return { value: inline(html, options) };
    } catch (error) {
      return { code: error.code, message: error.message };
    }
  }

  function checkSame(documents, results, options) {
    const differing = documents.filter((document, i) =>
      JSON.stringify(results[i]) !== JSON.stringify(nativeOutcome(document.html, options)));
    assert.deepEqual(differing.map((document) => document.name), []);
  }

  test('this repository\'s documents come out as the add-on writes them', async () => {
    const options = { keepAtRules: true, loadRemoteStylesheets: false };
    const documents = ownDocuments();
    checkSame(documents, await inlineInBrowser(documents, options), options);
  });

  test('the corpus comes out as the add-on writes it',
       { skip: missingTestData('corpus') ?? false }, async () => {
         const options = { keepAtRules: true, loadRemoteStylesheets: false };
         const documents = corpusDocuments();
         checkSame(documents, await inlineInBrowser(documents, options), options);
       });

  test('a stylesheet file, which a browser cannot read, fails the call and says why', async () => {
    await page.goto(`${origin}/playground/examples.js`);
    const failure = await page.evaluate(async () => {
      const parvane = await import('/dist/parvane.mjs');
      try {
        return parvane.inline('<link rel="stylesheet" href="a.css"><p>x</p>');
      } catch (error) {
        return { code: error.code, message: error.message };
      }
    });
    assert.deepEqual(failure, { code: 'GenericFailure', message: 'Stylesheet files cannot be ' +
                                'read here: this JavaScript host has no file system: a.css' });
  });

  test('the playground inlines its examples as the add-on does', async () => {
    const { inlineReport } = require('parvane');
    await page.goto(`${origin}/playground/index.html`);
    await page.waitForSelector('body[data-inlined="1"]');
    assert.match(await page.textContent('#status'), /^parvane \d+\.\d+\.\d+, WebAssembly/);
    const count = await page.$$eval('#example option', (options) => options.length);
    assert.ok(count >= 3, `${count} examples`);
    for (let index = 0; index < count; index++) {
      const runs = await page.evaluate(() => Number(document.body.dataset.inlined));
      await page.selectOption('#example', String(index));
      await page.waitForFunction((before) => Number(document.body.dataset.inlined) > before, runs);
      const shown = await page.evaluate(() => ({
        html: document.getElementById('html').value,
        output: document.getElementById('output').value,
        after: document.getElementById('after').srcdoc,
        error: document.getElementById('error').hidden ? null : document.getElementById('error').textContent,
        options: Object.fromEntries([...document.querySelectorAll('#options input')]
                                        .map((box) => [box.name, box.checked])),
        dropped: document.querySelectorAll('#dropped tbody tr').length,
        support: document.querySelectorAll('#support tbody tr').length,
      }));
      assert.equal(shown.error, null);
      const expected = inlineReport(shown.html, { loadRemoteStylesheets: false, ...shown.options });
      assert.equal(shown.output, expected.html);
      assert.equal(shown.after, expected.html);
      assert.equal(shown.dropped, expected.report.dropped.length);
      assert.equal(shown.support, expected.report.emailSupport.length);
    }
  });
});
