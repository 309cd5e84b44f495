'use strict';
// Loading linked stylesheets: time and size limits, irregular files, byte-order marks, file URLs.

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { describe, test } = require('node:test');
const { inline, inlineAsync } = require('parvane');
const { assertThrowsCode, nativeOnly, tempFolder } = require('../helpers.js');
const servers = require('../servers.js');

const linking = (href) => `<link rel="stylesheet" href="${href}"><p class="a">x</p>`;
const red = '<html><head></head><body><p class="a" style="color: red;">x</p></body></html>';

async function assertRejectsCode(promise, code, message) {
  await assert.rejects(promise, (error) => {
    assert.ok(error instanceof Error, `expected an Error, got ${String(error)}`);
    assert.equal(error.code, code, `code of "${error.message}"`);
    assert.match(error.message, message);
    return true;
  });
}

describe('HTTP limits end a load with an error that names the location',
         { skip: nativeOnly('libcurl\'s limits on a synchronous load: the WebAssembly build loads ' +
                            'http(s) through a loader of the caller\'s (test/js/wasm)') }, () => {
  test('a server that never answers: the total time-out', async () => {
    await servers.withServer(servers.silentServer(), async (base) => {
      const location = `${base}/a.css`;
      const timedOut = new RegExp(`timed out after \\d+ milliseconds.*: ${location}$`);
      assertThrowsCode(() => inline(linking(location), { totalTimeout: 200 }), 'GenericFailure',
                       timedOut);
      await assertRejectsCode(inlineAsync(linking(location), { totalTimeout: 200 }),
                              'GenericFailure', timedOut);
    });
  });

  test('a body that never ends: the size limit', async () => {
    await servers.withServer(servers.endlessServer(), async (base) => {
      const location = `${base}/a.css`;
      await assertRejectsCode(inlineAsync(linking(location), { maxStylesheetSize: 1 << 20 }),
                              'GenericFailure',
                              new RegExp(`^Stylesheet larger than 1048576 bytes: ${location}$`));
    });
  });

  test('a body that drips in byte by byte: the total time-out', async () => {
    await servers.withServer(servers.drippingServer(20), async (base) => {
      const location = `${base}/a.css`;
      await assertRejectsCode(inlineAsync(linking(location), { totalTimeout: 300 }),
                              'GenericFailure',
                              new RegExp(`timed out after \\d+ milliseconds.*: ${location}$`));
    });
  });

  test('a page that links a stylesheet served by the same process', async () => {
    await servers.withServer(servers.cssServer('\uFEFF.a { color: red }'), async (base) => {
      const html = linking(`${base}/a.css`);
      // The async form leaves the event loop free to answer its own request.
      assert.equal(await inlineAsync(html), red);
      // The synchronous form blocks the server that would answer it, until the time-out.
      assertThrowsCode(() => inline(html, { totalTimeout: 200 }), 'GenericFailure',
                       /timed out/);
    });
  });

  test('the scheme of a URL is matched in any case', async () => {
    await servers.withServer(servers.cssServer('.a { color: red }'), async (base) => {
      assert.equal(await inlineAsync(linking(base.replace('http', 'HTTP') + '/a.css')), red);
    });
  });
});

describe('files', () => {
  const folder = tempFolder({
    'bom.css': '\uFEFF.a { color: red }',
    'big.css': `.a { color: red }${' '.repeat(100)}`,
    'my dir/a.css': '.a { color: red }',
    'café/ü.css': '.a { color: red }',
  });

  test('a byte-order mark at the start is dropped, so the first rule applies', () => {
    assert.equal(inline(linking('bom.css'), { baseUrl: pathToFileURL(folder + '/').href }), red);
  });

  test('a file larger than the size limit is refused', () => {
    const big = path.join(folder, 'big.css');
    assertThrowsCode(() => inline(linking(big), { maxStylesheetSize: 100 }), 'GenericFailure',
                     `Stylesheet larger than 100 bytes: ${big}`);
    assert.equal(inline(linking(big), { maxStylesheetSize: 117 }), red);
  });

  test('FIFOs and devices are refused without blocking', (t) => {
    const fifo = path.join(folder, 'pipe.css');
    try {
      execFileSync('mkfifo', [fifo]);
    } catch {
      return t.skip('mkfifo is not available');
    }
    for (const file of [fifo, '/dev/zero']) {
      assertThrowsCode(() => inline(linking(file)), 'GenericFailure',
                       `Not a regular file: ${file}`);
    }
  });

  test('file URLs are percent-decoded: folders with spaces and non-ASCII names', async () => {
    for (const sub of ['my dir', 'café']) {
      const baseUrl = pathToFileURL(path.join(folder, sub) + '/').href;
      const href = sub === 'café' ? 'ü.css' : 'a.css';
      assert.equal(inline(linking(href), { baseUrl }), red);
      assert.equal(await inlineAsync(linking(href), { baseUrl }), red);
    }
    assert.equal(inline(linking(pathToFileURL(path.join(folder, 'my dir', 'a.css')).href)), red);
  });

  test('a file URL may name localhost as its host, and no other', () => {
    const file = path.join(folder, 'my dir', 'a.css');
    const local = `file://localhost${pathToFileURL(file).pathname}`;
    assert.equal(inline(linking(local)), red);
    const remote = `file://example.com${pathToFileURL(file).pathname}`;
    assertThrowsCode(() => inline(linking(remote)), 'GenericFailure',
                     `file URL host must be "localhost" or empty: ${remote}`);
  });

  test('a missing file is named by its decoded path', () => {
    const baseUrl = pathToFileURL(path.join(folder, 'my dir') + '/').href;
    assertThrowsCode(() => inline(linking('no such.css'), { baseUrl }), 'GenericFailure',
                     `Missing stylesheet file: ${path.join(folder, 'my dir', 'no such.css')}`);
  });
});

describe('confined loading', () => {
  const folder = tempFolder({ 'site/a.css': '.a { color: red }', 'secret.js': 'const k = 1; a{}' });
  const root = path.join(folder, 'site');

  test('stylesheetRoot: files beneath it load, the others fail before they are read', () => {
    assert.equal(inline(linking(path.join(root, 'a.css')), { stylesheetRoot: root }), red);
    assert.equal(inline(linking('a.css'), { stylesheetRoot: root,
                                            baseUrl: pathToFileURL(root + '/').href }), red);
    for (const href of [path.join(folder, 'secret.js'), '/etc/passwd', 'file:///proc/self/environ',
                        `${pathToFileURL(root).href}/../secret.js`]) {
      assertThrowsCode(() => inline(linking(href), { stylesheetRoot: root }), 'GenericFailure',
                       `Stylesheet outside stylesheetRoot: ${href}`);
    }
  });

  test('allowedOrigins: other origins fail before any connection, error statuses fail', async () => {
    await servers.withServer(servers.cssServer('.a { color: red }'), async (base) => {
      const location = `${base}/a.css`;
      assert.equal(await inlineAsync(linking(location), { allowedOrigins: [base] }), red);
      for (const allowedOrigins of [[], ['https://cdn.example']]) {
        await assertRejectsCode(inlineAsync(linking(location), { allowedOrigins }),
                                'GenericFailure',
                                new RegExp(`^Origin not in allowedOrigins: ${location}$`));
      }
    });
  });

  test('an allowedOrigins entry must be an origin', () => {
    for (const origin of ['cdn.example', 'https://cdn.example/', 'https://cdn.example/css',
                          'ftp://cdn.example', 'https://user@cdn.example']) {
      assertThrowsCode(() => inline('<p>x</p>', { allowedOrigins: [origin] }), 'InvalidArg',
                       `Expected an origin such as https://cdn.example or http://127.0.0.1:8080 ` +
                       `in allowedOrigins, got "${origin}"`);
    }
    assertThrowsCode(() => inline('<p>x</p>', { allowedOrigins: ['https://a', 1] }),
                     'StringExpected', /on Options\.allowedOrigins\[1\]$/);
    // Written as a browser writes an origin.
    assert.equal(inline('<p>x</p>', { allowedOrigins: ['https://CDN.example:443'] }),
                 inline('<p>x</p>'));
  });
});
