'use strict';
// parvane/juice: juice's API and option names over parvane. Its results must render as juice's
// own expected outputs do, on juice's test cases, in headless Chromium.

const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { test } = require('node:test');

const juice = require('parvane/juice');
const { juiceCasePairs } = require('../../render/juice_cases.js');
const { missingTestData } = require('../../test_data.js');
const { checkPairs, missingBrowser, report } = require('../../render/render_check.js');

// The cases whose rendering differs from juice's expected output, and why. The list can only
// shrink: a listed case that renders the same fails too.
const renderedOtherwise = new Map([
  // juice never matches :link; a browser, and parvane, match it on an a with an href.
  ['ignore-pseudos', 'a:link is matched'],
  // juice gives :not(div) the specificity of a pseudo-class and ranks .a:first-child below
  // span.b; Selectors 4 gives :not() its argument's and ranks them the other way.
  ['pseudo-specificity', 'specificity of :not() and of pseudo-classes'],
  // juice matches a:first-child once it has taken out the <style> element before the link; with
  // inlinePseudoElements, parvane leaves ::before rules of counters, attr() and images to the
  // kept <style> element (juice makes elements of them), and the kept ::before rules draw their
  // content again beside the elements made of them (keepUninlinable keeps pseudo-element rules;
  // juice never keeps them).
  ['juice-content/pseudo-elements', 'a:first-child; generated content left to the browser'],
  ['juice-content/pseudo-elements-and-width-attr', 'a:first-child; kept ::before rules'],
]);

test('juice-style calls', async (t) => {
  await t.test('juice(html) inlines with juice defaults, keeping the markup as written', () => {
    const html = '<style>@media (max-width: 1px) { p { color: red } } a:hover { color: red }' +
                 ' td { width: 20px; background-color: #fff }</style>' +
                 '<table><tr><td>{{name}}</td></tr></table>';
    assert.equal(juice(html),
                 '<style>@media (max-width: 1px) { p { color: red } } a:hover{color: red}' +
                 ' </style><table><tbody><tr><td style="width: 20px;background-color: #fff;"' +
                 ' width="20" bgcolor="#fff">{{name}}</td></tr></tbody></table>');
    const preserveNone = { preserveMediaQueries: false, preserveFontFaces: false,
                           preserveKeyFrames: false, preserveContainerQueries: false,
                           preserveLayers: false };
    assert.equal(juice(html, { ...preserveNone, preservePseudos: false,
                               applyWidthAttributes: false, applyHeightAttributes: false,
                               applyAttributesTableElements: false }),
                 '<table><tbody><tr><td style="width: 20px;background-color: #fff;">{{name}}' +
                 '</td></tr></tbody></table>');
  });

  await t.test('each preserve option keeps its at-rules', () => {
    const html = '<style>@media print { p { color: red } } @font-face { font-family: x }' +
                 ' @keyframes k { to { opacity: 0 } } p { margin: 0 }</style><p>a</p>';
    assert.equal(juice(html, { preserveFontFaces: false, preserveKeyFrames: false }),
                 '<style>@media print { p { color: red } } </style><p style="margin: 0;">a</p>');
    assert.equal(juice(html, { preserveMediaQueries: false }),
                 '<style>@font-face { font-family: x } @keyframes k { to { opacity: 0 } } </style>' +
                 '<p style="margin: 0;">a</p>');
  });

  await t.test('<style data-embed> stays as written and is not used', () => {
    assert.equal(juice('<style data-embed>p { color: red }</style><style>p { margin: 0 }</style>' +
                       '<p>a</p>'),
                 '<style data-parvane="embed">p { color: red }</style><p style="margin: 0;">a</p>');
  });

  await t.test('juice.excludedProperties are never written', () => {
    juice.excludedProperties.push('margin');
    try {
      assert.equal(juice.inlineContent('<p>a</p>', 'p { margin: 0; color: red }'),
                   '<p style="color: red;">a</p>');
    } finally {
      juice.excludedProperties.length = 0;
    }
  });

  await t.test('xmlMode writes XHTML', () => {
    assert.equal(juice('<p>a<br>b</p>', { xmlMode: true }),
                 '<p xmlns="http://www.w3.org/1999/xhtml">a<br />b</p>');
  });

  await t.test('a document keeps its html, head and body', () => {
    assert.equal(juice('<html><head><style>p{color:red}</style></head><body><p>a</p></body></html>'),
                 '<html><head></head><body><p style="color: red;">a</p></body></html>');
  });

  await t.test('inlineContent uses the css argument and leaves the <style> elements alone', () => {
    assert.equal(juice.inlineContent('<style>p { color: blue }</style><p>a</p>', 'p { margin: 0 }'),
                 '<style>p { color: blue }</style><p style="margin: 0;">a</p>');
  });

  await t.test('a partial of rows keeps its rows and cells', () => {
    assert.equal(juice.inlineContent('<tr><td class="x">a</td></tr>', '.x { color: red }'),
                 '<tr><td class="x" style="color: red;">a</td></tr>');
  });

  await t.test('inlineDocument takes a string or a cheerio-like document', () => {
    assert.equal(juice.inlineDocument('<p>a</p>', 'p { margin: 0 }'),
                 '<p style="margin: 0;">a</p>');
    let replaced;
    const $ = Object.assign(() => {}, {
      html: () => '<p>a</p>',
      root: () => ({ html: (text) => { replaced = text; } }),
    });
    assert.equal(juice.inlineDocument($, 'p { margin: 0 }'), $);
    assert.equal(replaced, '<p style="margin: 0;">a</p>');
  });

  await t.test('codeBlocks: juice\'s table, to which callers add their own', () => {
    assert.deepEqual(Object.keys(juice.codeBlocks),
                     ['EJS', 'HBS', 'FTL', 'FTL_CLOSE', 'FTL_MACRO', 'FTL_MACRO_CLOSE']);
    juice.codeBlocks.MINE = { start: '[[', end: ']]' };
    try {
      assert.equal(juice.inlineContent('<p class="[[x]]">a</p>', '.\\[\\[x\\]\\] { margin: 0 }'),
                   '<p class="[[x]]">a</p>');
      assert.equal(juice.inlineContent('<p style="[[x]]">a</p>', 'p { margin: 0 }'),
                   '<p style="margin: 0;[[x]]">a</p>');
    } finally {
      delete juice.codeBlocks.MINE;
    }
  });

  await t.test('unknown options and wrong types are TypeErrors naming the closest option', () => {
    const cases = [
      [{ resolveCssVariables: true }, /unknown option resolveCssVariables; did you mean resolveCSSVariables\?/],
      [{ preserveMediaQuery: true }, /did you mean preserveMediaQueries\?/],
      [{ webResources: { relativeto: '.' } }, /webResources\.relativeto; did you mean webResources\.relativeTo\?/],
      [{ removeStyleTags: 'yes' }, /removeStyleTags takes a boolean, got string/],
      [{ preservedSelectors: ['.x'] }, /preservedSelectors is not supported/],
    ];
    for (const [options, message] of cases) {
      assert.throws(() => juice('<p>a</p>', options), (error) =>
        error instanceof TypeError && message.test(error.message));
    }
    assert.throws(() => juice(5), TypeError);
  });

  await t.test('juiceResources reads the links; juiceFile relative to the file', async () => {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'parvane-juice-'));
    try {
      fs.writeFileSync(path.join(folder, 'a.css'), 'p { color: red }');
      const page = path.join(folder, 'page.html');
      fs.writeFileSync(page, '<link rel="stylesheet" href="a.css"><p>a</p>' +
                             '<link rel="stylesheet" href="missing.css">');
      const viaFile = await new Promise((resolve, reject) => juice.juiceFile(
          page, {}, (error, html) => (error ? reject(error) : resolve(html))));
      assert.equal(viaFile, '<link rel="stylesheet" href="a.css"><p>a</p>' +
                            '<link rel="stylesheet" href="missing.css">');
      fs.rmSync(path.join(folder, 'missing.css'), { force: true });
      fs.writeFileSync(page, '<link rel="stylesheet" href="a.css"><p>a</p>');
      const html = fs.readFileSync(page, 'utf8');
      const resolved = await new Promise((resolve, reject) => juice.juiceResources(
          html, { webResources: { relativeTo: folder } },
          (error, out) => (error ? reject(error) : resolve(out))));
      assert.equal(resolved, '<p style="color: red;">a</p>');
      const strict = await new Promise((resolve) => juice.juiceResources(
          '<link rel="stylesheet" href="nothing.css">',
          { webResources: { relativeTo: folder, strict: true } }, resolve));
      assert.match(strict.message, /Missing stylesheet file/);
      const refused = await new Promise((resolve) => juice.juiceResources('', { x: 1 }, resolve));
      assert.ok(refused instanceof TypeError);
    } finally {
      fs.rmSync(folder, { recursive: true, force: true });
    }
  });
});

function missingPrerequisite() {
  return missingTestData('juice-cases') ?? missingBrowser();
}

// Animations are held at their start, so that a kept @keyframes is compared at one moment.
const still = (html) => `<style>* { animation-play-state: paused !important }</style>${html}`;

test('juice\'s cases through parvane/juice render as juice\'s expected outputs',
     { skip: missingPrerequisite() ?? false, timeout: 120_000 }, async () => {
       const pairs = await juiceCasePairs(juice);
       const results = await checkPairs(pairs.map((pair) => (
         { name: pair.name, written: still(pair.written), inlined: still(pair.inlined) })));
       const unexpected = results.filter(
           (result) => (result.differing > 0) !== renderedOtherwise.has(result.name));
       assert.deepEqual(unexpected.map((result) => result.name), [], report(unexpected));
     });
