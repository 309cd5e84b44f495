'use strict';
// The WebAssembly build against the native add-on: the same bytes for every document of the
// corpus and of this repository, with options that change what is written, and the same report.
// Runs where both backends are there, in the pass over the native add-on.

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { describe, test } = require('node:test');
const { missingTestData, ownDocuments, corpusDocuments, repoRoot } =
    require('../../test_data.js');

function missingBackend() {
  if (process.env.PARVANE_BACKEND === 'wasm') {
    return 'compares the two backends: runs in the pass over the native add-on';
  }
  if (!fs.existsSync(path.join(repoRoot, 'dist', 'parvane.wasm'))) {
    return 'the WebAssembly build is not built (npm run build:wasm)';
  }
  return null;
}

const skip = missingBackend();
const optionSets = [
  { loadRemoteStylesheets: false },
  { loadRemoteStylesheets: false, keepAtRules: true, keepUninlinable: true, minifyCss: true },
  { loadRemoteStylesheets: false, resolveCssVariables: true, applyAttributes: true,
    keepFallbacks: true, resolveNesting: true },
];

// The result of a call, or the code and message it failed with.
function outcome(call) {
  try {
    return { value: call() };
  } catch (error) {
    return { code: error.code, message: error.message };
  }
}

function compareOver(documents) {
  const native = require('parvane');
  const wasm = require('parvane/wasm');
  const differing = [];
  for (const { name, html } of documents) {
    for (const options of optionSets) {
      const expected = outcome(() => native.inline(html, options));
      if (JSON.stringify(outcome(() => wasm.inline(html, options))) !== JSON.stringify(expected)) {
        differing.push(`${name} ${JSON.stringify(options)}`);
      }
    }
    const report = (parvane) => outcome(() => parvane.inlineReport(html, optionSets[0]));
    assert.deepEqual(report(wasm), report(native), `report of ${name}`);
  }
  assert.deepEqual(differing, []);
}

describe('the WebAssembly build writes what the add-on writes', { skip: skip ?? false }, () => {
  test('this repository\'s documents', () => compareOver(ownDocuments()));

  test('the corpus', { skip: missingTestData('corpus') ?? false }, () => {
    compareOver(corpusDocuments());
  });

  test('fragments, and failures with their codes and messages', () => {
    const native = require('parvane');
    const wasm = require('parvane/wasm');
    const calls = [
      (p) => p.inlineFragment('<td class="a">x</td>', '.a { color: red }'),
      (p) => p.inlineFragment('<p>x</p>', 'p { color: red }', { extraCss: 'p { margin: 0 }' }),
      (p) => p.inline('<p style="color: red; @x">x</p><style>p{margin:0}</style>'),
      (p) => p.inline('<link rel="stylesheet" href="/nonexistent/a.css"><p>x</p>'),
      (p) => p.inline(`<link rel="stylesheet" href="${repoRoot}"><p>x</p>`),
      (p) => p.inline('<a href="http://xn--nxasmq6b.example/">x</a><style>a{color:red}</style>',
                      { baseUrl: 'http://Bücher.example/a/' }),
      (p) => p.inline('<p>x</p>', { baseUrl: 'http://a b/' }),
      (p) => p.inline('<p>x</p>', { keepStyleTags: 1 }),
      (p) => p.inline(42),
    ];
    for (const call of calls) assert.deepEqual(outcome(() => call(wasm)), outcome(() => call(native)), call.toString());
  });
});
