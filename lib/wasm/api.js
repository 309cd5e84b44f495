'use strict';
// The package over the WebAssembly build, with the native add-on's API: inline, inlineFragment,
// inlineReport, inlineFragmentReport, version, toPlainText and the asynchronous forms, which run
// on the calling thread. The module takes the add-on's arguments (lib/package_api.js): its
// options are converted by the add-on's own conversion, compiled in, so that both accept, refuse
// and word alike. The host (node_host.js, or the browser's) is what differs.
//
// http(s) stylesheets come through a loader: the one given to setHttpLoader, called with the URL
// and returning the body (a string or bytes), or a Promise of it in the asynchronous forms;
// without one, the asynchronous forms use fetch() and the synchronous ones fail the load.

const { packageApi } = require('../package_api.js');
const {
  WasmInstance, CALL_DOCUMENT, CALL_FRAGMENT, CALL_DOCUMENT_WITH_REPORT,
  CALL_FRAGMENT_WITH_REPORT,
} = require('./instance.js');

const NO_SYNC_LOADER = 'No loader for http(s) stylesheets: the WebAssembly build loads them ' +
  'through the function given to setHttpLoader, or with fetch() in the asynchronous forms';
const PROMISE_IN_SYNC_CALL = 'The http(s) loader returned a Promise: a loader that loads ' +
  'asynchronously serves the asynchronous forms (inlineAsync) only';

function isThenable(value) {
  return value !== null && (typeof value === 'object' || typeof value === 'function') &&
    typeof value.then === 'function';
}

// A loaded body as the module takes it: a string or bytes.
function bodyBytes(body) {
  if (typeof body === 'string' || body instanceof Uint8Array) return body;
  if (body instanceof ArrayBuffer) return new Uint8Array(body);
  if (ArrayBuffer.isView(body)) return new Uint8Array(body.buffer, body.byteOffset, body.byteLength);
  throw new TypeError(`The http(s) loader returned ${body === null ? 'null' : typeof body}, ` +
                      'not a string or bytes');
}

async function fetchBody(url, signal) {
  let response;
  try {
    response = await fetch(url, { redirect: 'follow', signal });
  } catch (error) {
    throw new Error(error.cause ? `${error.message}: ${error.cause.message}` : error.message);
  }
  return new Uint8Array(await response.arrayBuffer());
}

// The error an aborted call fails with, as the add-on makes it.
function abortError(signal) {
  return Object.assign(new DOMException('The operation was aborted', 'AbortError'),
                       { cause: signal.reason });
}

// `promise`, or the call's abort error as soon as `signal` aborts: a load the host never answers
// must not keep an aborted call waiting.
function untilAborted(promise, signal) {
  if (!signal) return promise;
  return new Promise((resolve, reject) => {
    const onAbort = () => reject(abortError(signal));
    if (signal.aborted) return onAbort();
    signal.addEventListener('abort', onAbort, { once: true });
    Promise.resolve(promise).then(resolve, reject)
        .finally(() => signal.removeEventListener('abort', onAbort));
  });
}

// The calls that take a CSS text of their own.
const fragmentKinds = new Set([CALL_FRAGMENT, CALL_FRAGMENT_WITH_REPORT]);

// A load that waits for a Promise: the call is run again once it settled.
class PendingLoad extends Error {}

function createPackage(host) {
  const instance = new WasmInstance(host);
  let httpLoader = null;

  function loadNow(url) {
    if (httpLoader === null) throw new Error(NO_SYNC_LOADER);
    const body = httpLoader(url);
    if (isThenable(body)) {
      Promise.resolve(body).catch(() => {});
      throw new Error(PROMISE_IN_SYNC_CALL);
    }
    return bodyBytes(body);
  }

  // The call's arguments checked and its options converted, in the add-on's order; throws what
  // the add-on throws.
  function prepare(html, css, fragment, options, fields) {
    if (typeof html !== 'string') instance.refuseText(html);
    if (fragment && typeof css !== 'string') instance.refuseText(css);
    return instance.convertOptions(options, fields);
  }

  function runNow(kind, html, css, options, fields) {
    const converted = prepare(html, css, fragmentKinds.has(kind), options, fields);
    try {
      if (converted.signal?.aborted) throw abortError(converted.signal);
      return instance.run(kind, converted, html, css, loadNow);
    } finally {
      instance.freeOptions(converted);
    }
  }

  // The core loads synchronously: a load that returns a Promise fails the run, and the call is
  // run again with the settled body once it is in, as often as a run meets another such load.
  async function runLater(converted, kind, html, css) {
    const { signal } = converted;
    const settled = new Map();
    try {
      await null;
      for (;;) {
        if (signal?.aborted) throw abortError(signal);
        let pending = null;
        const load = (url) => {
          if (settled.has(url)) {
            const { body, error } = settled.get(url);
            if (error !== undefined) throw error;
            return body;
          }
          const body = httpLoader ? httpLoader(url) : fetchBody(url, signal);
          if (!isThenable(body)) return bodyBytes(body);
          pending = { url, body };
          throw new PendingLoad();
        };
        try {
          return instance.run(kind, converted, html, css, load);
        } catch (error) {
          if (pending === null) throw error;
        }
        try {
          settled.set(pending.url, { body: bodyBytes(await untilAborted(pending.body, signal)) });
        } catch (error) {
          settled.set(pending.url, { error });
        }
      }
    } finally {
      instance.freeOptions(converted);
    }
  }

  function later(kind, html, css, options, fields) {
    const converted = prepare(html, css, fragmentKinds.has(kind), options, fields);
    return runLater(converted, kind, html, css);
  }

  const backend = {
    optionFields: instance.optionFields,
    inline: (html, options, ...fields) =>
      runNow(CALL_DOCUMENT, html, undefined, options, fields).html,
    inlineFragment: (html, css, options, ...fields) =>
      runNow(CALL_FRAGMENT, html, css, options, fields).html,
    inlineReport: (html, options, ...fields) =>
      runNow(CALL_DOCUMENT_WITH_REPORT, html, undefined, options, fields),
    version: () => instance.version(),
    toPlainText: (html, wordwrap) => {
      if (typeof html !== 'string') instance.refuseText(html);
      return instance.plainText(html, wordwrap);
    },
    inlineAsync: (html, options, ...fields) =>
      later(CALL_DOCUMENT, html, undefined, options, fields).then((result) => result.html),
    inlineFragmentAsync: (html, css, options, ...fields) =>
      later(CALL_FRAGMENT, html, css, options, fields).then((result) => result.html),
    inlineReportAsync: (html, options, ...fields) =>
      later(CALL_DOCUMENT_WITH_REPORT, html, undefined, options, fields),
    inlineFragmentReport: (html, css, options, ...fields) =>
      runNow(CALL_FRAGMENT_WITH_REPORT, html, css, options, fields),
    inlineFragmentReportAsync: (html, css, options, ...fields) =>
      later(CALL_FRAGMENT_WITH_REPORT, html, css, options, fields),
  };
  Object.defineProperty(backend.version, 'name', { value: 'version' });

  function setHttpLoader(loader) {
    if (loader !== null && typeof loader !== 'function') {
      throw new TypeError('setHttpLoader takes a function (url) => body, or null');
    }
    httpLoader = loader;
  }
  return { ...packageApi(backend), setHttpLoader };
}

module.exports = { createPackage };
