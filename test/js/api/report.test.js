'use strict';
// inlineReport and inlineReportAsync: the same HTML as inline, and what became of the CSS.

const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { describe, test } = require('node:test');
const { inline, inlineReport, inlineReportAsync } = require('parvane');
const { assertThrowsCode, repoRoot, tempFolder } = require('../helpers.js');

const { corpusFiles, missingTestData } = require('../../test_data.js');

describe('dropped rules', () => {
  const cases = [
    { css: '@media (max-width: 600px) { p { color: red } }',
      dropped: [['@media (max-width: 600px)', 'at-rule-not-kept', 'media']] },
    { css: '@import url(fonts.css); p { color: red }', options: { keepAtRules: true },
      dropped: [['@import url(fonts.css)', 'at-rule-not-kept', 'import']] },
    { css: 'p, a::placeholder { color: red }',
      dropped: [['a::placeholder', 'pseudo-element', 'placeholder']] },
    { css: 'a:unheard-of { color: red }',
      dropped: [['a:unheard-of', 'unsupported-pseudo-class', 'unheard-of']] },
    { css: 'p >> a, p { color: red }',
      dropped: [['p >> a', 'invalid-selector', '>'], ['p', 'invalid-selector', '>']] },
    { css: '.card { color: red; & p { margin: 0 } @media print { color: blue } }',
      dropped: [['& p', 'nested-rule', ''], ['@media print', 'nested-rule', 'media']] },
    { css: '@media print { p { color: red } } p { color: blue }', options: { keepAtRules: true },
      dropped: [] },
    { css: '@import url(fonts.css); p { color: red }', options: { keepImports: true },
      dropped: [] },
    { css: 'p, a::placeholder { color: red }', options: { keepUninlinable: true }, dropped: [] },
    { css: '.card { color: red; & p { margin: 0 } @media print { color: blue } }',
      options: { resolveNesting: true }, dropped: [['@media print', 'nested-rule', 'media']] },
    { css: '.card { color: red; & p { margin: 0 } @media print { color: blue } }',
      options: { resolveNesting: true, keepAtRules: true }, dropped: [] },
  ];
  for (const { css, options, dropped } of cases) {
    test(css, () => {
      const html = `<style>${css}</style><p class="card">x</p>`;
      const { report } = inlineReport(html, options);
      assert.deepEqual(report.dropped.map((rule) => [rule.rule, rule.reason, rule.detail]), dropped);
      for (const rule of report.dropped) assert.deepEqual(rule.source, { type: 'style', index: 0 });
    });
  }
});

test('each rule is named with its source: style element, linked href, extraCss', () => {
  const folder = tempFolder({ 'a.css': 'p { color: red } .none { margin: 0 }' });
  const html = '<style>h1 { color: red }</style><style>@font-face { font-family: x }</style>' +
               '<link rel="stylesheet" href="a.css"><p>x</p>';
  const { report } = inlineReport(html, {
    baseUrl: `file://${folder}/`, extraCss: 'p::after { content: "" } #absent { color: red }',
  });
  assert.deepEqual(report.dropped, [
    { rule: '@font-face', reason: 'at-rule-not-kept', detail: 'font-face',
      source: { type: 'style', index: 1 } },
    { rule: 'p::after', reason: 'pseudo-element', detail: 'after', source: { type: 'extraCss' } },
  ]);
  assert.deepEqual(report.unmatched, [
    { selector: 'h1', source: { type: 'style', index: 0 } },
    { selector: '.none', source: { type: 'link', href: 'a.css' } },
    { selector: '#absent', source: { type: 'extraCss' } },
  ]);
});

test('used properties and kept at-rules are counted and mapped to mail-client support', () => {
  const html = '<style>p { color: red; box-shadow: 0 0 1px red; --brand: red } ' +
               '.a { display: flex } @media print { p { color: black } } ' +
               '@media screen { p { color: blue } }</style><p class="a">1</p><p>2</p>';
  const { report } = inlineReport(html, { keepAtRules: true });
  assert.deepEqual(report.properties, [
    { name: 'color', uses: 2 }, { name: 'box-shadow', uses: 2 }, { name: '--brand', uses: 2 },
    { name: 'display', uses: 1 },
  ]);
  assert.deepEqual(report.atRules, [{ name: 'media', uses: 2 }]);
  const support = Object.fromEntries(report.emailSupport.map((entry) => [entry.name, entry]));
  // color is supported everywhere, so it is not listed.
  assert.deepEqual(Object.keys(support), ['box-shadow', '--brand', 'display', 'media']);
  assert.deepEqual(support['box-shadow'].clients,
                   { gmail: 'a', 'outlook-windows': 'n', 'apple-mail': 'y', yahoo: 'n' });
  assert.equal(support['--brand'].feature, 'CSS Variables (Custom Properties)');
  assert.equal(support['--brand'].clients['outlook-windows'], 'n');
  assert.equal(support.media.kind, 'at-rule');
  assert.equal(support.media.uses, 2);
  assert.equal(support.media.url, 'https://www.caniemail.com/features/css-at-media/');
});

test('the HTML is exactly what inline returns, on the corpus, sync and async',
     { skip: missingTestData('corpus') ?? false }, async () => {
  const files = corpusFiles();
  for (const options of [{}, { keepAtRules: true, minifyCss: true }]) {
    for (const file of files) {
      const html = fs.readFileSync(file, 'utf8');
      const all = { ...options, baseUrl: `file://${path.dirname(file)}/`, loadRemoteStylesheets: false };
      const expected = inline(html, all);
      assert.equal(inlineReport(html, all).html, expected, file);
      const later = await inlineReportAsync(html, all);
      assert.equal(later.html, expected, file);
      assert.deepEqual(later.report, inlineReport(html, all).report, file);
    }
  }
});

test('arguments and failures are those of inline', async () => {
  assertThrowsCode(() => inlineReport(1), 'StringExpected');
  assertThrowsCode(() => inlineReport('', { keepAtRules: 1 }), 'BooleanExpected');
  const missing = '<link rel="stylesheet" href="/nonexistent/x.css"><p>x</p>';
  assert.throws(() => inline(missing), (expected) => {
    assert.throws(() => inlineReport(missing), { code: expected.code, message: expected.message });
    return true;
  });
  await assert.rejects(inlineReportAsync(missing), { code: 'GenericFailure' });
});

test('the command prints the report as tables on standard error after the document', () => {
  const folder = tempFolder({
    'page.html': '<style>p { color: red; box-shadow: none } .gone { margin: 0 } ' +
                 '@media print { p { color: black } }</style><p>x</p>',
  });
  const cli = path.join(repoRoot, 'bin', 'parvane.js');
  const result = spawnSync(process.execPath, [cli, '--report', path.join(folder, 'page.html')],
                           { encoding: 'utf8' });
  assert.equal(result.status, 0, result.stderr);
  assert.equal(result.stdout,
               '<html><head></head><body><p style="color: red;box-shadow: none;">x</p></body></html>');
  assert.match(result.stderr, /Dropped rules:\nrule +reason +source\n@media print +at-rule-not-kept \(media\) +<style>\[0\]\n/);
  assert.match(result.stderr, /Selectors that matched no element:\nselector +source\n\.gone +<style>\[0\]\n/);
  assert.match(result.stderr, /feature +uses +Gmail +Outlook for Windows +Apple Mail +Yahoo\nbox-shadow +1 +partial +no +yes +no\n/);
  const fragment = spawnSync(process.execPath, [cli, '--report', '--fragment', '--css', 'x.css'],
                             { encoding: 'utf8', input: '' });
  assert.equal(fragment.status, 2);
  assert.match(fragment.stderr, /--report applies to documents only/);
});
