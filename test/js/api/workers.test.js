'use strict';
// The add-on in worker threads: calls from several workers at once, synchronous and
// asynchronous, and workers that are terminated while they wait on a stylesheet load or have
// asynchronous calls in flight.

const assert = require('node:assert/strict');
const net = require('node:net');
const { once } = require('node:events');
const { describe, test } = require('node:test');
const { Worker } = require('node:worker_threads');
const { inline, inlineFragment, inlineAsync } = require('parvane');
const { nativeOnly, tempFolder } = require('../helpers.js');

const { sampleDocuments } = require('../../test_data.js');

// The calls each worker makes: corpus documents, a fragment, linked files through a shared
// cache, and a call that fails; each result is the output or the error's code and message.
function callsFor(folder) {
  const documents = sampleDocuments().slice(0, 12).map(({ html }) => html);
  return [
    ...documents.map((html) => ({ kind: 'document', html, options: { loadRemoteStylesheets: false } })),
    { kind: 'fragment', html: '<p class=a>x</p><p>y</p>', css: '.a{color:red} p{margin:0}' },
    { kind: 'document', html: '<link rel=stylesheet href=a.css><link rel=stylesheet href=b.css><p>x',
      options: { baseUrl: `file://${folder}/`, cache: { size: 1 } } },
    { kind: 'document', html: '<link rel=stylesheet href=missing.css><p>x',
      options: { baseUrl: `file://${folder}/` } },
  ];
}

const workerSource = `
  const { parentPort, workerData } = require('node:worker_threads');
  const { inline, inlineFragment } = require(workerData.module);
  const results = [];
  for (let round = 0; round < workerData.rounds; round++) {
    for (const call of workerData.calls) {
      try {
        results.push(call.kind === 'fragment' ? inlineFragment(call.html, call.css, call.options)
                                              : inline(call.html, call.options));
      } catch (error) {
        results.push(\`\${error.code}: \${error.message}\`);
      }
    }
  }
  parentPort.postMessage(results);
`;

// The same calls, all in flight at once in each round, through the asynchronous forms.
const asyncWorkerSource = `
  const { parentPort, workerData } = require('node:worker_threads');
  const { inlineAsync, inlineFragmentAsync } = require(workerData.module);
  (async () => {
    const results = [];
    for (let round = 0; round < workerData.rounds; round++) {
      results.push(...await Promise.all(workerData.calls.map((call) =>
          (call.kind === 'fragment' ? inlineFragmentAsync(call.html, call.css, call.options)
                                    : inlineAsync(call.html, call.options))
              .catch((error) => \`\${error.code}: \${error.message}\`))));
    }
    parentPort.postMessage(results);
  })();
`;

function runOnMainThread(calls) {
  return calls.map((call) => {
    try {
      return call.kind === 'fragment' ? inlineFragment(call.html, call.css, call.options)
                                      : inline(call.html, call.options);
    } catch (error) {
      return `${error.code}: ${error.message}`;
    }
  });
}

describe('worker threads', () => {
  // Each worker makes the calls one at a time through the synchronous forms, or all in flight at
  // once through the asynchronous ones.
  for (const [name, source] of [['eight workers at once get what the main thread gets', workerSource],
                                ['eight workers with their calls in flight at once get what the ' +
                                 'main thread gets', asyncWorkerSource]]) {
    test(name, async () => {
      const folder = tempFolder({ 'a.css': 'p { color: red }', 'b.css': 'p { margin: 0 }' });
      const calls = callsFor(folder);
      const expected = runOnMainThread(calls);
      assert.match(expected.at(-1), /^GenericFailure: Missing stylesheet file: /);
      assert.match(expected.at(-2), /style="color: red;margin: 0;"/);

      const rounds = 3;
      const workers = Array.from({ length: 8 }, () => new Worker(source, {
        eval: true, workerData: { module: require.resolve('parvane'), calls, rounds },
      }));
      // Both events are awaited from the start: a worker's exit can follow its message at once.
      const results = await Promise.all(workers.map(async (worker) => {
        const [[message]] = await Promise.all([once(worker, 'message'), once(worker, 'exit')]);
        return message;
      }));
      for (const result of results) {
        assert.deepEqual(result, Array.from({ length: rounds }, () => expected).flat());
      }
    });
  }

  // The calls' threads finish them after the worker has gone; their results are dropped, and
  // the calls of the main thread and of other workers go on.
  test('workers terminated with asynchronous calls in flight', async () => {
    const html = '<style>td{color:red}.c{padding:1px}</style><table>' +
                 '<tr><td class=c>cell</td></tr>'.repeat(20000);
    const workers = Array.from({ length: 4 }, () => new Worker(`
      const { parentPort } = require('node:worker_threads');
      const { inlineAsync } = require(${JSON.stringify(require.resolve('parvane'))});
      for (let i = 0; i < 8; i++) inlineAsync(${JSON.stringify(html)});
      parentPort.postMessage('started');
    `, { eval: true }));
    await Promise.all(workers.map(async (worker) => {
      await once(worker, 'message');
      await worker.terminate();
    }));
    const [result, fromWorker] = await Promise.all([
      inlineAsync(html),
      new Promise((resolve, reject) => {
        const worker = new Worker(asyncWorkerSource, {
          eval: true,
          workerData: { module: require.resolve('parvane'), rounds: 1,
                        calls: [{ kind: 'document', html }] },
        });
        worker.once('message', resolve);
        worker.once('error', reject);
      }),
    ]);
    assert.equal(result, inline(html));
    assert.deepEqual(fromWorker, [result]);
  });

  // A load blocks inside the add-on, where termination cannot reach until the load returns; the
  // load's time limit bounds how long that is.
  test('a worker waiting on a stylesheet that never arrives ends within the load limit',
       { skip: nativeOnly('a load that blocks inside the add-on: the WebAssembly build has no ' +
                          'loader of its own for http(s) in synchronous calls') }, async () => {
    // A server that accepts connections and never answers them.
    const sockets = [];
    const server = net.createServer((socket) => sockets.push(socket));
    server.listen(0, '127.0.0.1');
    await once(server, 'listening');
    const connected = once(server, 'connection');
    const href = `http://127.0.0.1:${server.address().port}/never.css`;
    const worker = new Worker(`
      const { inline } = require(${JSON.stringify(require.resolve('parvane'))});
      try {
        inline('<link rel=stylesheet href="${href}"><p>x', { totalTimeout: 500 });
      } catch {}
    `, { eval: true });
    const exited = once(worker, 'exit');
    try {
      await connected;
      const started = Date.now();
      worker.terminate();
      const promptly = await Promise.race([
        exited.then(() => true),
        new Promise((resolve) => setTimeout(resolve, 2000, false)),
      ]);
      assert.ok(promptly, 'the worker was still running 2 s after terminate()');
      assert.ok(Date.now() - started < 2000);
    } finally {
      // Closing the connection ends the load, so the worker ends even when termination waited.
      for (const socket of sockets) socket.destroy();
      server.close();
      await exited;
    }
  });
});
