'use strict';
// Inlining must not change the rendering: every corpus document, every case of juice's own tests
// and every fixture of test/render/fixtures is compared in headless Chromium as written and as
// inlined, on a desktop screen in light mode and on a phone screen in dark mode. A document
// listed in test/render/known_failures.json under a view, with the reason, is expected to differ
// there until its fault is mended; the list can only shrink, since a listed document that renders
// the same fails too. The corpus and juice's cases are checked once more with preserveCascade,
// against a list of their own.

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const { checkDocuments, differingByView, fixtureDocuments, missingBrowser, report,
        sharedDocuments, repoRoot, views } = require('../../render/render_check.js');
const { missingTestData } = require('../../test_data.js');
const { nativeOnly } = require('../helpers.js');

const knownFailuresIn = (file) =>
  JSON.parse(fs.readFileSync(path.join(repoRoot, 'test', 'render', file)));
const knownFailures = knownFailuresIn('known_failures.json');

// Each view's differing documents must be exactly those listed for it.
function checkAgainstKnownFailures(results, list = knownFailures) {
  const differing = differingByView(results);
  const names = new Set(results.map((result) => result.name));
  for (const view of views) {
    const listed = Object.keys(list[view.name] ?? {}).filter((name) => names.has(name));
    const unexpected = differing[view.name].filter((name) => !listed.includes(name));
    const mended = listed.filter((name) => !differing[view.name].includes(name));
    assert.deepEqual(unexpected, [], `${view.name}: new differences\n${report(results)}`);
    assert.deepEqual(mended, [],
                     `${view.name}: these render the same now: remove them from the list`);
  }
}

const browserMissing = nativeOnly(
    'renders the add-on\'s output; the WebAssembly build writes the same bytes (test/js/wasm)') ||
    missingBrowser();

test('the fixtures render like the documents as written',
     { skip: browserMissing ?? false, timeout: 120_000 }, async () => {
       checkAgainstKnownFailures(await checkDocuments(fixtureDocuments()));
     });

test('the corpus and juice\'s cases render like the documents as written',
     { skip: browserMissing ?? missingTestData('corpus') ?? false, timeout: 900_000 }, async () => {
       const results = await checkDocuments(sharedDocuments());
       // The figures of each view, for the run's log.
       console.log(report(results).split('\n').filter((line) => !line.startsWith(' ')).slice(-2)
                       .join('\n'));
       checkAgainstKnownFailures(results);
     });

test('with preserveCascade, the corpus and juice\'s cases render like the documents as written',
     { skip: browserMissing ?? missingTestData('corpus') ?? false, timeout: 900_000 }, async () => {
       const results = await checkDocuments(sharedDocuments(),
                                            { inlineOptions: { preserveCascade: true } });
       console.log(report(results).split('\n').filter((line) => !line.startsWith(' ')).slice(-2)
                       .join('\n'));
       checkAgainstKnownFailures(results, knownFailuresIn('known_failures_preserve_cascade.json'));
     });
