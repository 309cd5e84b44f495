'use strict';
// Shared helpers of the JavaScript tests.

const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { test } = require('node:test');

const repoRoot = path.resolve(__dirname, '..', '..');

// Asserts that `call` throws an Error whose `code` is `code` and whose message equals `message`
// (a string) or matches it (a RegExp).
function assertThrowsCode(call, code, message) {
  assert.throws(call, (error) => {
    assert.ok(error instanceof Error, `expected an Error, got ${String(error)}`);
    assert.equal(error.code, code, `code of "${error.message}"`);
    if (message instanceof RegExp) assert.match(error.message, message);
    else if (message !== undefined) assert.equal(error.message, message);
    return true;
  });
}

// A fresh folder holding `files` ({ 'a.css': 'p{color:red}' }); removed when the process exits.
function tempFolder(files = {}) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'parvane-test-'));
  for (const [name, content] of Object.entries(files)) {
    fs.mkdirSync(path.dirname(path.join(folder, name)), { recursive: true });
    fs.writeFileSync(path.join(folder, name), content);
  }
  process.on('exit', () => fs.rmSync(folder, { recursive: true, force: true }));
  return folder;
}

// One test per case: inlining `css` (a style element) and `body`, after `doctype` when given,
// must give a body of `expected`; `options` go to inline().
function checkInlinedBodies(cases) {
  const { inline } = require('parvane');
  for (const { css, body, expected, doctype = '', options } of cases) {
    test(`${css} on ${body}`, () => {
      const output = inline(`${doctype}<style>${css}</style>${body}`, options);
      assert.equal(/<body>(.*)<\/body>/s.exec(output)[1], expected);
    });
  }
}

// juice, a dev dependency of test/peers only (npm install there), for the tests that show what
// it writes beside parvane's output; null when it is not installed.
function loadJuice() {
  return import(path.join(repoRoot, 'test', 'peers', 'node_modules', 'juice', 'index.js'))
      .then((module) => module.default, () => null);
}

// A test's `skip` for what is the native add-on's own (its file, its build) or does not depend
// on the backend: in the pass over the WebAssembly build (PARVANE_BACKEND=wasm), the reason why
// it does not run there; false otherwise.
function nativeOnly(reason) {
  return process.env.PARVANE_BACKEND === 'wasm' ? reason : false;
}

module.exports = {
  assertThrowsCode, checkInlinedBodies, loadJuice, tempFolder, repoRoot, nativeOnly,
};
