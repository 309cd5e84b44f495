'use strict';
// inlineReport, inlineFragmentReport and their async forms: the same HTML as inline and
// inlineFragment, and what became of the CSS.

const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { describe, test } = require('node:test');
const {
  inline, inlineFragment, inlineReport, inlineReportAsync, inlineFragmentReport,
  inlineFragmentReportAsync,
} = require('parvane');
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
  // color is supported everywhere, so it is not listed; display:flex is a feature of its own, and
  // the output's <body>, kept <style> and its type selectors are features too.
  assert.deepEqual(Object.keys(support).sort(),
                   ['--brand', '<body>', '<style>', 'box-shadow', 'display', 'display:flex', 'media',
                    'type selector']);
  assert.deepEqual(support['box-shadow'].clients,
                   { gmail: 'a', 'outlook-windows': 'n', 'outlook-com': 'y', 'apple-mail': 'y',
                     yahoo: 'n', 'samsung-email': 'y' });
  assert.deepEqual(support['display:flex'].notes, {
    gmail: ['Not supported with non Google accounts.'],
    yahoo: ['`display:inline-flex` is not supported.'],
  });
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

test('a fragment is reported as a document is, its own CSS last as { type: "css" }',
     async () => {
  const html = '<style>h1 { color: red }</style><p class="a">x</p>';
  const css = 'p { color: blue; box-shadow: 0 0 1px red } li { margin: 0 } a::after { content: "" }';
  const options = { extraCss: '.absent { top: 0 }', plainText: true };
  const result = inlineFragmentReport(html, css, options);
  assert.equal(result.html, inlineFragment(html, css, { extraCss: options.extraCss }));
  assert.equal(result.text, 'x');
  assert.deepEqual(result.report.unmatched, [
    { selector: 'h1', source: { type: 'style', index: 0 } },
    { selector: '.absent', source: { type: 'extraCss' } },
    { selector: 'li', source: { type: 'css' } },
  ]);
  assert.deepEqual(result.report.dropped, [
    { rule: 'a::after', reason: 'pseudo-element', detail: 'after', source: { type: 'css' } },
  ]);
  assert.deepEqual(result.report.properties,
                   [{ name: 'color', uses: 1 }, { name: 'box-shadow', uses: 1 }]);
  assert.ok(result.report.emailSupport.some((entry) => entry.name === 'box-shadow'));
  assert.deepEqual(await inlineFragmentReportAsync(html, css, options), result);

  assertThrowsCode(() => inlineFragmentReport('<p>x</p>', 1), 'StringExpected');
  assertThrowsCode(() => inlineFragmentReport('', '', { keepAtRules: 1 }), 'BooleanExpected');
  const missing = '<link rel="stylesheet" href="/nonexistent/x.css"><p>x</p>';
  assert.throws(() => inlineFragment(missing, ''), (expected) => {
    assert.throws(() => inlineFragmentReport(missing, ''),
                  { code: expected.code, message: expected.message });
    return true;
  });
  await assert.rejects(inlineFragmentReportAsync(missing, ''), { code: 'GenericFailure' });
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
  assert.match(result.stderr, /Outlook for Windows: features missing or partial:\nfeature +uses +support +notes\nbox-shadow +1 +no\n/);
  assert.match(result.stderr, /Apple Mail: features missing or partial: none\n/);
  assert.match(result.stderr, /Size: 84 bytes of HTML\n/);
  const json = spawnSync(process.execPath, [cli, '--report-json', path.join(folder, 'page.html')],
                         { encoding: 'utf8' });
  const printed = JSON.parse(json.stderr);
  assert.equal(printed.document, path.join(folder, 'page.html'));
  assert.deepEqual(printed.report, inlineReport(fs.readFileSync(path.join(folder, 'page.html'), 'utf8')).report);
  const fragment = spawnSync(process.execPath, [cli, '--report', '--fragment', '--css', 'x.css'],
                             { encoding: 'utf8', input: '' });
  assert.equal(fragment.status, 2);
  assert.match(fragment.stderr, /--report applies to documents only/);
});

test('declarations a browser ignores are listed with where they are written', () => {
  const html = '<style>p { text-align: left; text-align: top; font-weigth: bold } ' +
               '.a, .b { colour: red; mso-line-height-rule: exactly; -webkit-x: 1 }</style>' +
               '<p class="a" style="width: 10px !ie; --x: {}">x</p>';
  for (const options of [{}, { validateValues: true }]) {
    assert.deepEqual(inlineReport(html, options).report.declarations, [
      { kind: 'invalid-value', property: 'text-align', value: 'top', selector: 'p',
        source: { type: 'style', index: 0 } },
      { kind: 'unknown-property', property: 'font-weigth', value: 'bold', suggestion: 'font-weight',
        selector: 'p', source: { type: 'style', index: 0 } },
      { kind: 'unknown-property', property: 'colour', value: 'red', suggestion: 'color',
        selector: '.a, .b', source: { type: 'style', index: 0 } },
      { kind: 'invalid-value', property: 'width', value: '10px !ie', element: 'p', elementIndex: 4 },
    ]);
  }
});

test('each kind of mail-client feature is found in the output', () => {
  // [kind, name, html, options]
  const cases = [
    ['value', 'display:grid', '<style>p { display: grid }</style><p>x</p>'],
    ['function', 'linear-gradient()', '<p style="background-image: linear-gradient(red, blue)">x</p>'],
    ['unit', 'rem', '<style>p { margin: 1rem }</style><p>x</p>'],
    ['important', '!important', '<p style="color: red !important">x</p>'],
    ['at-rule', 'font-face', '<style>@font-face { font-family: x; src: url(x.woff) }</style><p>x</p>',
     { keepAtRules: true }],
    ['media-feature', 'prefers-color-scheme',
     '<style>@media (prefers-color-scheme: dark) { p { color: white } }</style><p>x</p>',
     { keepAtRules: true }],
    ['pseudo-class', ':hover', '<style>a:hover { color: red }</style><a>x</a>', { keepUninlinable: true }],
    ['pseudo-element', '::before', '<style>p::before { content: "" }</style><p>x</p>',
     { keepUninlinable: true }],
    ['selector', 'attribute selector', '<style>a[href]:hover { color: red }</style><a>x</a>',
     { keepUninlinable: true }],
    ['element', '<svg>', '<p><svg></svg></p>'],
    ['element', '<input type=checkbox>', '<input type="checkbox">'],
    ['attribute', 'srcset', '<img srcset="a.png 2x">'],
  ];
  for (const [kind, name, html, options] of cases) {
    const entry = inlineReport(html, options).report.emailSupport.find((e) => e.name === name);
    assert.ok(entry, `${name} in ${html}`);
    assert.equal(entry.kind, kind);
    assert.ok(Object.values(entry.clients).some((letter) => letter === 'n' || letter === 'a'));
    assert.match(entry.url, /^https:\/\/www\.caniemail\.com\/features\//);
  }
  const plain = inlineReport('<style>p { display: block; margin: 1px }</style><p>x</p>').report;
  assert.deepEqual(plain.emailSupport.filter((e) => ['display:grid', 'rem'].includes(e.name)), []);
});

test('the size of the HTML is given, with a warning past Gmail\'s clipping threshold', () => {
  const small = inlineReport('<p>x</p>');
  assert.deepEqual(small.report.size,
                   { bytes: Buffer.byteLength(small.html), gmailClipBytes: 104448, overGmailClip: false });
  assert.deepEqual(small.report.warnings, []);
  const large = inlineReport(`<p>${'é'.repeat(60000)}</p>`);
  assert.equal(large.report.size.bytes, Buffer.byteLength(large.html));
  assert.ok(large.report.size.bytes > 104448 && large.html.length < 104448);
  assert.equal(large.report.size.overGmailClip, true);
  assert.match(large.report.warnings[0], /over the 104448 bytes \(102 KB\) past which Gmail clips/);
});
