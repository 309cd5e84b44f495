'use strict';
// validateValues: a declaration of a known property whose value its grammar rejects is dropped
// before the cascade, in stylesheets and in style attributes, as a browser drops it. The table
// of values per syntax feature (test/values/value_cases.tsv, whose verdicts the C++ tests
// check) is asked of Chromium's CSS.supports, the referee of what is valid.

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { describe, test } = require('node:test');
const { inline, inlineFragment } = require('parvane');
const { repoRoot } = require('../helpers.js');
const { checkDocuments, missingBrowser, report } = require('../../render/render_check.js');
const { missingTestData, testDataPath } = require('../../test_data.js');

const on = { validateValues: true };

describe('validateValues', () => {
  // [what, html, css, written without the option, written with it]
  const cases = [
    ['a later invalid value in one rule no longer replaces the valid one',
     '<p>x</p>', 'p { text-align: left; text-align: top }',
     '<p style="text-align: top;">x</p>', '<p style="text-align: left;">x</p>'],
    ['a later rule\'s invalid value no longer wins over an earlier rule',
     '<div class="a">x</div>', 'div { font-weight: bold } .a { font-weight: regular }',
     '<div class="a" style="font-weight: regular;">x</div>',
     '<div class="a" style="font-weight: bold;">x</div>'],
    ['a style attribute\'s invalid declaration is left out and the stylesheet\'s wins',
     '<p style="width:10px !ie; color: blue">x</p>', 'p { width: 20px }',
     '<p style="width: 10px !ie;color: blue">x</p>', '<p style="width: 20px;color: blue">x</p>'],
    ['!important in any letter case and spacing is a valid end of a value',
     '<p>x</p>', 'p { color: red ! IMPORTANT }',
     '<p style="color: red ! IMPORTANT;">x</p>', '<p style="color: red ! IMPORTANT;">x</p>'],
    ['CSS-wide keywords, var() and custom properties are kept',
     '<p>x</p>', 'p { color: inherit; width: var(--w) bogus; --w: {;} }',
     '<p style="color: inherit;width: var(--w) bogus;--w: {;};">x</p>',
     '<p style="color: inherit;width: var(--w) bogus;--w: {;};">x</p>'],
    ['vendor-prefixed, mso- and unknown properties are kept as written',
     '<p>x</p>', 'p { -webkit-text-size-adjust: none; mso-line-height-rule: exactly; colour: 1 }',
     '<p style="-webkit-text-size-adjust: none;mso-line-height-rule: exactly;colour: 1;">x</p>',
     '<p style="-webkit-text-size-adjust: none;mso-line-height-rule: exactly;colour: 1;">x</p>'],
    ['property names are matched in any letter case',
     '<p>x</p>', 'p { COLOR: red; Color: 12px }',
     '<p style="COLOR: red;Color: 12px;">x</p>', '<p style="COLOR: red;">x</p>'],
  ];
  for (const [what, html, css, off, validated] of cases) {
    test(what, () => {
      assert.equal(inlineFragment(html, css), off);
      assert.equal(inlineFragment(html, css, on), validated);
    });
  }

  test('a parsed stylesheet is not shared between calls with and without the option', () => {
    const html = '<style>p{text-align:left;text-align:top}</style><p>x</p>';
    const off = inline(html);
    assert.notEqual(inline(html, on), off);
    assert.equal(inline(html), off);
  });
});

test('the table of values per syntax feature agrees with Chromium\'s CSS.supports',
     { skip: missingBrowser() ?? false, timeout: 60_000 }, async () => {
       const rows = fs.readFileSync(path.join(repoRoot, 'test', 'values', 'value_cases.tsv'), 'utf8')
           .split('\n')
           .filter((line) => line && !line.startsWith('#'))
           .map((line) => line.split('\t'))
           .filter(([, , verdict]) => verdict !== 'not-checked');
       const { supportsOf, withoutImportant } = require('../../values/supports_check.js');
       const answers = await supportsOf(rows.map(([property, value]) => [property, withoutImportant(value)]));
       const disagreements = rows.filter(([, , verdict], i) => (verdict === 'valid') !== answers[i][0])
           .map(([property, value, verdict]) => `${property}: ${value} (${verdict} here)`);
       assert.deepEqual(disagreements, []);
     });

// The documents the rendering check lists as differing because an invalid value won the cascade.
function invalidValueDocuments(list = 'known_failures.json') {
  const known = JSON.parse(fs.readFileSync(path.join(repoRoot, 'test', 'render', list)));
  const names = Object.values(known).flatMap((listed) => Object.entries(listed))
      .filter(([, reason]) => /invalid/.test(reason))
      .map(([name]) => name);
  return [...new Set(names)].sort().map((name) => testDataPath(name));
}

test('with validateValues, the documents an invalid value broke render as written',
     { skip: missingBrowser() ?? missingTestData('corpus') ?? false, timeout: 300_000 },
     async () => {
       const files = invalidValueDocuments();
       assert.ok(files.length > 0);
       const results = await checkDocuments(files, { inlineOptions: on });
       const differing = results.filter((result) =>
         Object.values(result.views).some((view) => view.differing > 0));
       assert.deepEqual(differing.map((result) => result.name), [], report(differing));
     });

// With both options every document of the corpus renders as written on the phone in dark mode.
test('with validateValues and preserveCascade, the documents an invalid value broke render as written',
     { skip: missingBrowser() ?? missingTestData('corpus') ?? false, timeout: 300_000 },
     async () => {
       const files = invalidValueDocuments('known_failures_preserve_cascade.json');
       assert.ok(files.length > 0);
       const results = await checkDocuments(files,
                                            { inlineOptions: { ...on, preserveCascade: true } });
       const differing = results.filter((result) =>
         Object.values(result.views).some((view) => view.differing > 0));
       assert.deepEqual(differing.map((result) => result.name), [], report(differing));
     });
