'use strict';
// Inlining must not change the rendering: every corpus document and every fixture of
// test/render/fixtures is compared in headless Chromium as written and as inlined. Documents
// listed in test/render/known_failures.json are expected to differ until their fault is mended;
// the list can only shrink, since a listed document that renders the same fails too.

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const { checkDocuments, report, chromiumPath, repoRoot } =
    require('../../render/render_check.js');

function missingPrerequisite() {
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

const knownFailures = new Set(
    JSON.parse(fs.readFileSync(path.join(repoRoot, 'test', 'render', 'known_failures.json'))));

test('inlined documents render like the documents as written',
     { skip: missingPrerequisite() ?? false, timeout: 120_000 }, async () => {
       const results = await checkDocuments();
       const unexpected = results.filter(
           (result) => (result.differing > 0) !== knownFailures.has(result.name));
       assert.deepEqual(unexpected.map((result) => result.name), [], report(unexpected));
     });
