'use strict';
// inlineAsync and inlineFragmentAsync: the synchronous results and errors, off the JavaScript
// thread, and abortable.

const assert = require('node:assert/strict');
const { AsyncLocalStorage } = require('node:async_hooks');
const { spawnSync } = require('node:child_process');
const { describe, test } = require('node:test');
const { inline, inlineFragment, inlineAsync, inlineFragmentAsync } = require('parvane');
const { assertThrowsCode, nativeOnly, tempFolder } = require('../helpers.js');
const servers = require('../servers.js');
const { sampleDocuments } = require('../../test_data.js');


// The settled outcome of a call: its value, or the code and message it failed with.
async function outcome(run) {
  try {
    return { value: await run() };
  } catch (error) {
    return { code: error.code, message: error.message };
  }
}

describe('results and errors equal the synchronous ones', () => {
  test('many calls at once over the corpus and the fixtures', async () => {
    const documents = sampleDocuments().map(({ html }) => html);
    const options = { keepAtRules: true, minifyCss: true, loadRemoteStylesheets: false };
    const calls = [];
    for (let round = 0; round < 3; ++round) {
      for (const html of documents) calls.push(inlineAsync(html, options));
    }
    const results = await Promise.all(calls);
    results.forEach((result, i) => {
      assert.equal(result, inline(documents[i % documents.length], options));
    });
  });

  test('each failure rejects with the code and message the call would throw', async () => {
    const folder = tempFolder({ 'a.css': 'p { color: red }' });
    const cases = [
      { html: '<link rel="stylesheet" href="/nonexistent/a.css"><p>x</p>' },
      { html: '<p style="color: red; @x">x</p>', css: 'p { margin: 0 }' },
      { html: '<link rel="stylesheet" href="a.css"><p>x</p>', options: { baseUrl: `file://${folder}/` } },
      { html: '<p>x</p>', css: 'p { color: red }', options: { extraCss: 'p { margin: 0 }' } },
    ];
    for (const { html, css, options } of cases) {
      const sync = await outcome(async () =>
        css === undefined ? inline(html, options) : inlineFragment(html, css, options));
      const async = await outcome(() =>
        css === undefined ? inlineAsync(html, options) : inlineFragmentAsync(html, css, options));
      assert.deepEqual(async, sync, html);
    }
  });

  // Large and small documents, failures and aborted calls in flight together: each settles as
  // the synchronous call would (an aborted one may have finished first).
  test('mixed sizes, failures and aborts in flight at once', async () => {
    const documents = sampleDocuments().slice(0, 8).map(({ html }) => html);
    const large = documents[0].replace(/<body[^>]*>([\s\S]*)<\/body>/i,
                                       (body, inner) => body.replace(inner, inner.repeat(40)));
    const failing = '<link rel="stylesheet" href="/nonexistent/a.css"><p>x</p>';
    const options = { loadRemoteStylesheets: false };
    const calls = [];
    for (let i = 0; i < 48; ++i) {
      const html = [large, failing, ...documents][i % (documents.length + 2)];
      const controller = new AbortController();
      const aborted = i % 5 === 0;
      calls.push({ html, aborted, pending: outcome(() => inlineAsync(html, { ...options, signal: controller.signal })) });
      if (aborted) setImmediate(() => controller.abort());
    }
    for (const { html, aborted, pending } of calls) {
      const result = await pending;
      if (aborted && result.code === 20) continue;  // DOMException's ABORT_ERR
      assert.deepEqual(result, await outcome(async () => inline(html, options)));
    }
  });

  test('each call continues in the async context it was made in', async () => {
    const storage = new AsyncLocalStorage();
    const documents = sampleDocuments().slice(0, 16).map(({ html }) => html);
    const stores = await Promise.all(documents.map((html, i) => storage.run(i, async () => {
      await inlineAsync(html, { loadRemoteStylesheets: false });
      return storage.getStore();
    })));
    assert.deepEqual(stores, documents.map((html, i) => i));
  });

  test('argument and option errors are thrown before a Promise exists', () => {
    assertThrowsCode(() => inlineAsync(42), 'StringExpected', 'Expected a string, got number 42');
    assertThrowsCode(() => inlineFragmentAsync('<p>', undefined), 'StringExpected');
    assertThrowsCode(() => inlineAsync('<p>', { keepStyleTags: null }), 'BooleanExpected',
                     'Expected a boolean, got null on Options.keepStyleTags');
    assertThrowsCode(() => inlineAsync('<p>', { cache: { size: 0 } }), 'GenericFailure',
                     'Cache size must be an integer greater than zero');
    assertThrowsCode(() => inlineAsync('<p>', { baseUrl: 'images/' }), 'InvalidArg',
                     'relative URL without a base: images/');
    const thrown = new Error('from a getter');
    assert.throws(() => inlineAsync('<p>', { get signal() { throw thrown; } }),
                  (error) => error === thrown);
  });
});

describe('an AbortSignal', () => {
  const isAbortError = (error) => {
    assert.ok(error instanceof DOMException, String(error));
    assert.equal(error.name, 'AbortError');
    return true;
  };

  test('already aborted: the Promise rejects and a synchronous call throws', async () => {
    const signal = AbortSignal.abort();
    await assert.rejects(inlineAsync('<p>x</p>', { signal }), isAbortError);
    await assert.rejects(inlineFragmentAsync('<p>x</p>', 'p{}', { signal }), isAbortError);
    assert.throws(() => inline('<p>x</p>', { signal }), isAbortError);
  });

  test('aborted during a load: rejects at once and the load stops', async () => {
    const server = servers.silentServer();
    await servers.withServer(server, async (base) => {
      const controller = new AbortController();
      const connected = new Promise((resolve) => server.once('connection', resolve));
      const pending = inlineAsync(`<link rel="stylesheet" href="${base}/a.css">`,
                                  { signal: controller.signal, totalTimeout: 0 });
      const socket = await connected;
      const closed = new Promise((resolve) => socket.once('close', resolve));
      controller.abort(new Error('no longer needed'));
      await assert.rejects(pending, (error) => isAbortError(error) &&
                                               error.cause.message === 'no longer needed');
      await closed;
    });
  });

  // In a process whose pool has one thread, calls aborted while they parse, match and write
  // must each give that thread back, or the read and the call queued after them would never run.
  test('aborted while computing: rejects, and the pool thread is free for the next task',
       { skip: nativeOnly('the add-on\'s thread pool, which the WebAssembly build does not use') },
       () => {
    const script = `
      const fs = require('node:fs');
      const { inlineAsync } = require(${JSON.stringify(require.resolve('parvane'))});
      const html = '<style>td{color:red}.c{padding:1px}</style><table>' +
                   '<tr><td class=c>cell</td><td style="margin:0">text</td></tr>'.repeat(200000);
      (async () => {
        const outcomes = [];
        for (const afterMs of [0, 5, 20, 60]) {
          const controller = new AbortController();
          const call = inlineAsync(html, { signal: controller.signal });
          await new Promise((resolve) => setTimeout(resolve, afterMs));
          controller.abort();
          outcomes.push(await call.then(() => 'finished', (error) => error.name));
        }
        await fs.promises.readFile(${JSON.stringify(__filename)});
        outcomes.push(await inlineAsync('<p>x</p>').then(() => 'next call ran'));
        console.log(JSON.stringify(outcomes));
      })();`;
    const child = spawnSync(process.execPath, ['-e', script], {
      encoding: 'utf8', timeout: 60000, env: { ...process.env, UV_THREADPOOL_SIZE: '1' },
    });
    assert.equal(child.status, 0, child.stderr);
    assert.deepEqual(JSON.parse(child.stdout),
                     ['AbortError', 'AbortError', 'AbortError', 'AbortError', 'next call ran']);
  });

  test('never aborted: the result is the synchronous one', async () => {
    const { signal } = new AbortController();
    assert.equal(await inlineAsync('<style>p{color:red}</style><p>x</p>', { signal }),
                 inline('<style>p{color:red}</style><p>x</p>'));
  });
});

// A script run in a process of its own, with `env` added to the environment: its status and
// output. A process that does not end is killed, and fails the test.
function runScript(script, env = {}) {
  return spawnSync(process.execPath, ['-e', script], {
    encoding: 'utf8', timeout: 60000, env: { ...process.env, ...env },
  });
}

describe('the process and its event loop', () => {
  const parvane = JSON.stringify(require.resolve('parvane'));

  // The aborted call rejects at once while its thread finishes what it is doing.
  test('a pending call keeps the process alive, and a process whose calls are done exits',
       () => {
    const child = runScript(`
      const { inlineAsync } = require(${parvane});
      const html = '<style>td{color:red}</style><table>' + '<tr><td>cell</td></tr>'.repeat(50000);
      inlineAsync(html).then((result) => console.log('finished', result.length > html.length));
      const controller = new AbortController();
      inlineAsync(html, { signal: controller.signal })
          .catch((error) => console.log('aborted', error.name));
      controller.abort();
      inlineAsync('<p>x', { baseUrl: 'file:///nonexistent/', extraCss: '@import "a.css";' })
          .then(() => console.log('small'), () => console.log('small'));
    `);
    assert.equal(child.status, 0, child.stderr);
    // The WebAssembly build runs its calls on this thread, one after the other: the second call
    // may have run by the time it is aborted.
    const lines = child.stdout.trim().split('\n').sort();
    const racing = process.env.PARVANE_BACKEND === 'wasm' && !lines.includes('aborted AbortError');
    assert.deepEqual(lines, [...(racing ? [] : ['aborted AbortError']), 'finished true', 'small']);
  });

  // A call that waits on a stylesheet load holds its thread: with N threads, N - 1 such calls
  // leave one for the next call.
  test('the pool has UV_THREADPOOL_SIZE threads, 4 when it is unset',
       { skip: nativeOnly('the add-on\'s thread pool, which the WebAssembly build does not use') },
       () => {
    for (const size of [undefined, '1', '3']) {
      const child = runScript(`
        const net = require('node:net');
        const { inlineAsync } = require(${parvane});
        const sockets = [];
        const server = net.createServer((socket) => sockets.push(socket.resume()));
        server.listen(0, '127.0.0.1', async () => {
          const href = 'http://127.0.0.1:' + server.address().port + '/a.css';
          const controller = new AbortController();
          const waiting = Array.from({ length: ${size ?? 4} - 1 }, () =>
              inlineAsync('<link rel=stylesheet href="' + href + '">',
                          { signal: controller.signal, totalTimeout: 0 }).catch(() => {}));
          while (sockets.length < waiting.length) await new Promise((resolve) => setTimeout(resolve, 5));
          const result = await inlineAsync('<p>x</p>');
          controller.abort();
          await Promise.all(waiting);
          server.close();
          console.log(JSON.stringify({ connections: sockets.length, result }));
          for (const socket of sockets) socket.destroy();
        });
      `, size === undefined ? {} : { UV_THREADPOOL_SIZE: size });
      assert.equal(child.status, 0, `UV_THREADPOOL_SIZE=${size}: ${child.stderr}`);
      const { connections, result } = JSON.parse(child.stdout);
      assert.equal(connections, (size ?? 4) - 1);
      assert.equal(result, inline('<p>x</p>'));
    }
  });
});
