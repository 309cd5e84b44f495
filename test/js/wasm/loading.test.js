'use strict';
// Linked stylesheets in the WebAssembly build: http(s) through the caller's loader, or fetch()
// in the asynchronous forms, never skipped in silence; the checks of a loaded body stay the
// add-on's.

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { afterEach, describe, test } = require('node:test');
const { assertThrowsCode, nativeOnly, repoRoot } = require('../helpers.js');
const servers = require('../servers.js');

const skip = nativeOnly('tests parvane/wasm itself, the same in either pass') ||
    (fs.existsSync(path.join(repoRoot, 'dist', 'parvane.wasm')) ? false :
      'the WebAssembly build is not built (npm run build:wasm)');

const linking = (...hrefs) =>
  `${hrefs.map((href) => `<link rel="stylesheet" href="${href}">`).join('')}<p class="a">x</p>`;

describe('http(s) stylesheets in the WebAssembly build', { skip }, () => {
  const wasm = skip ? null : require('parvane/wasm');
  const native = require('parvane');
  afterEach(() => wasm.setHttpLoader(null));

  test('without a loader, a synchronous call fails naming setHttpLoader and the URL', () => {
    assertThrowsCode(() => wasm.inline(linking('https://cdn.example/a.css')), 'GenericFailure',
                     /setHttpLoader.*: https:\/\/cdn\.example\/a\.css$/);
    // Not loading them is still the caller's choice.
    assert.equal(wasm.inline(linking('https://cdn.example/a.css'), { loadRemoteStylesheets: false }),
                 native.inline(linking('https://cdn.example/a.css'), { loadRemoteStylesheets: false }));
  });

  test('a loader gets the URL resolved against baseUrl and its body is inlined', () => {
    const asked = [];
    const bodies = { 'https://cdn.example/css/a.css': '.a { color: red }',
                     'https://cdn.example/b.css': new TextEncoder().encode('\uFEFF.a { margin: 0 }') };
    wasm.setHttpLoader((url) => {
      asked.push(url);
      return bodies[url];
    });
    const html = linking('a.css', '/b.css');
    const output = wasm.inline(html, { baseUrl: 'https://cdn.example/css/' });
    assert.deepEqual(asked.sort(), ['https://cdn.example/b.css', 'https://cdn.example/css/a.css']);
    assert.equal(output, '<html><head></head><body><p class="a" style="color: red;margin: 0;">x</p>' +
                         '</body></html>');
  });

  test('a failing loader, a body too large, a body of the wrong type: the load fails', () => {
    wasm.setHttpLoader(() => {
      throw new Error('refused by the test');
    });
    assertThrowsCode(() => wasm.inline(linking('https://cdn.example/a.css')), 'GenericFailure',
                     'refused by the test: https://cdn.example/a.css');
    wasm.setHttpLoader(() => 'x'.repeat(101));
    assertThrowsCode(() => wasm.inline(linking('https://cdn.example/a.css'), { maxStylesheetSize: 100 }),
                     'GenericFailure', 'Stylesheet larger than 100 bytes: https://cdn.example/a.css');
    wasm.setHttpLoader(() => 42);
    assertThrowsCode(() => wasm.inline(linking('https://cdn.example/a.css')), 'GenericFailure',
                     /^The http\(s\) loader returned number, not a string or bytes/);
    assert.throws(() => wasm.setHttpLoader('https://cdn.example/'), TypeError);
  });

  test('a loader that returns Promises serves the asynchronous forms, not the synchronous', async () => {
    wasm.setHttpLoader(async (url) => (url.endsWith('a.css') ? '.a { color: red }' : '.a { margin: 0 }'));
    const html = linking('https://cdn.example/a.css', 'https://cdn.example/b.css');
    assert.match(await wasm.inlineAsync(html), /<p class="a" style="color: red;margin: 0;">/);
    const { report } = await wasm.inlineReportAsync(html);
    assert.deepEqual(report.properties.map((use) => use.name), ['color', 'margin']);
    assertThrowsCode(() => wasm.inline(html), 'GenericFailure',
                     /^The http\(s\) loader returned a Promise: .*: https:\/\/cdn\.example\/a\.css$/);
    wasm.setHttpLoader(() => Promise.reject(new Error('offline')));
    await assert.rejects(wasm.inlineAsync(html), { code: 'GenericFailure',
                                                   message: 'offline: https://cdn.example/a.css' });
  });

  test('without a loader, the asynchronous forms fetch, as the add-on loads', async () => {
    await servers.withServer(servers.cssServer('.a { color: red }'), async (base) => {
      const html = linking(`${base}/a.css`);
      assert.equal(await wasm.inlineAsync(html), await native.inlineAsync(html));
    });
  });

  test('an aborted signal ends an asynchronous call that waits for its loader', async () => {
    const controller = new AbortController();
    wasm.setHttpLoader(() => new Promise((resolve) => setTimeout(resolve, 50, '.a{}')));
    const pending = wasm.inlineAsync(linking('https://cdn.example/a.css'), { signal: controller.signal });
    controller.abort();
    await assert.rejects(pending, { name: 'AbortError', message: 'The operation was aborted' });
  });
});
