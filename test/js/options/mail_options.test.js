'use strict';
// applyAttributes and resolveCssVariables: a table of cases each, with what juice writes for the
// same input where juice has the feature, and a corpus run showing that each changes nothing
// when it is off.

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { describe, test } = require('node:test');
const { inline, inlineFragment } = require('parvane');
const { loadJuice, repoRoot } = require('../helpers.js');

const { corpusDocuments, missingTestData } = require('../../test_data.js');

const tableOf = (cell) => `<table><tr>${cell}</tr></table>`;
const tableOut = (cell) => `<table><tbody><tr>${cell}</tr></tbody></table>`;

// `parvane` is what parvane writes with applyAttributes; `juice` what juice writes with
// applyWidthAttributes, applyHeightAttributes and applyAttributesTableElements, with the table
// markup juice does not repair. Where they differ, `why` says why parvane's is kept.
const attributeCases = [
  { name: 'px width and height on an image become bare numbers',
    css: 'img { width: 600px; height: 300px }', html: '<img src="a.png">',
    parvane: '<img src="a.png" style="width: 600px;height: 300px;" width="600" height="300">',
    juice: '<img src="a.png" style="width: 600px; height: 300px;" width="600" height="300">' },
  { name: 'a percentage width on an image',
    css: 'img { width: 50% }', html: '<img src="a.png">',
    parvane: '<img src="a.png" style="width: 50%;" width="50%">',
    juice: '<img src="a.png" style="width: 50%;">',
    why: 'browsers and Outlook read width="50%" on images as on table cells' },
  { name: 'auto and other units give no attribute',
    css: 'img { width: auto; height: 10em }', html: '<img src="a.png">',
    parvane: '<img src="a.png" style="width: auto;height: 10em;">',
    juice: '<img src="a.png" style="width: auto; height: 10em;" width="auto">',
    why: 'width="auto" is no dimension; browsers ignore it' },
  { name: 'a table takes width and bgcolor, but no align from text-align',
    css: 'table { width: 100%; text-align: center; background-color: #fff }',
    html: '<table><tr><td>x</td></tr></table>',
    parvane: '<table style="width: 100%;text-align: center;background-color: #fff;" ' +
             'width="100%" bgcolor="#fff"><tbody><tr><td>x</td></tr></tbody></table>',
    juice: '<table style="width: 100%; text-align: center; background-color: #fff;" ' +
           'width="100%" align="center" bgcolor="#fff"><tr><td>x</td></tr></table>',
    why: 'a table\'s align moves the table itself, not its text' },
  { name: 'an attribute already written stays',
    css: 'td { width: 600px; background-color: red }', html: tableOf('<td width="10" bgcolor="blue">x</td>'),
    parvane: tableOut('<td width="10" bgcolor="blue" style="width: 600px;background-color: red;">x</td>'),
    juice: tableOf('<td width="600" bgcolor="red" style="width: 600px; background-color: red;">x</td>'),
    why: 'the attribute was written on purpose, for the clients that read it' },
  { name: 'the colour of a background shorthand',
    css: 'td { background: #333 url(x.png) no-repeat }', html: tableOf('<td>x</td>'),
    parvane: tableOut('<td style="background: #333 url(x.png) no-repeat;" bgcolor="#333">x</td>'),
    juice: tableOf('<td style="background: #333 url(x.png) no-repeat;">x</td>') },
  { name: 'a background without a colour, a gradient, or a colour function give none',
    css: 'td { background: url(x.png) } th { background: linear-gradient(red, blue) } ' +
         'tr { background-color: rgb(1, 2, 3) }',
    html: '<table><tr><td>x</td><th>y</th></tr></table>',
    parvane: '<table><tbody><tr style="background-color: rgb(1, 2, 3);">' +
             '<td style="background: url(x.png);">x</td>' +
             '<th style="background: linear-gradient(red, blue);">y</th></tr></tbody></table>',
    juice: '<table><tr style="background-color: rgb(1, 2, 3);" bgcolor="rgb(1, 2, 3)">' +
           '<td style="background: url(x.png);">x</td>' +
           '<th style="background: linear-gradient(red, blue);">y</th></tr></table>',
    why: 'the legacy colour parser of bgcolor reads "rgb(1, 2, 3)" as another colour' },
  { name: 'valign and align take only the keywords the attributes know',
    css: 'td { vertical-align: middle; text-align: start } th { text-align: RIGHT; vertical-align: 2px }',
    html: '<table><tr><td>x</td><th>y</th></tr></table>',
    parvane: '<table><tbody><tr><td style="vertical-align: middle;text-align: start;" valign="middle">x</td>' +
             '<th style="text-align: RIGHT;vertical-align: 2px;" align="right">y</th></tr></tbody></table>',
    juice: '<table><tr><td style="vertical-align: middle; text-align: start;" valign="middle" align="start">x</td>' +
           '<th style="text-align: RIGHT; vertical-align: 2px;" align="RIGHT" valign="2px">y</th></tr></table>',
    why: 'align="start" and valign="2px" mean nothing to a browser or a mail client' },
  { name: 'the declaration that wins: important, then the element\'s own',
    css: 'td { width: 100px !important; height: 10px }',
    html: tableOf('<td style="width: 50px; height: 20px">x</td>'),
    parvane: tableOut('<td style="height: 20px;width: 100px" width="100" height="20">x</td>'),
    juice: tableOf('<td style="height: 20px; width: 100px;" width="100" height="20">x</td>') },
  { name: 'elements that are not images or table parts get nothing',
    css: 'p { width: 100px; background-color: red; text-align: center }', html: '<p>x</p>',
    parvane: '<p style="width: 100px;background-color: red;text-align: center;">x</p>',
    juice: '<p style="width: 100px; background-color: red; text-align: center;">x</p>' },
];

describe('applyAttributes', () => {
  for (const { name, css, html, parvane } of attributeCases) {
    test(name, () => {
      assert.equal(inlineFragment(html, css, { applyAttributes: true }), parvane);
    });
  }

  test('juice writes what the table says it writes', async (t) => {
    const juice = await loadJuice();
    if (!juice) return t.skip('juice is not installed in test/peers');
    const options = { applyWidthAttributes: true, applyHeightAttributes: true,
                      applyAttributesTableElements: true };
    for (const { css, html, juice: expected } of attributeCases) {
      assert.equal(juice(`<style>${css}</style>${html}`, options), expected, css);
    }
  });

  test('an element with a style attribute of its own and no rule gets attributes too', () => {
    assert.equal(inlineFragment('<img style="width:40px">', '', { applyAttributes: true }),
                 '<img style="width:40px" width="40">');
  });

  test('with minifyCss and together with resolveCssVariables', () => {
    assert.equal(inlineFragment(tableOf('<td>x</td>'),
                                ':root { --w: 320px } td { width: var(--w); background: navy }',
                                { applyAttributes: true, resolveCssVariables: true,
                                  minifyCss: true }),
                 tableOut('<td style="width:320px;background:navy" width="320" bgcolor="navy">x</td>'));
  });
});

// `parvane` is what parvane writes with resolveCssVariables; `juice` what juice writes with
// resolveCSSVariables (null: juice does not return).
const variableCases = [
  { name: 'from :root', css: ':root { --c: red } p { color: var(--c) }', html: '<p>x</p>',
    parvane: '<p style="color: red;">x</p>', juice: '<p style="color: red;">x</p>' },
  { name: 'the nearest ancestor\'s value wins, through elements without rules',
    css: ':root { --c: red } .b { --c: blue } p { color: var(--c) }',
    html: '<div class="b"><span><p>x</p></span></div><p>y</p>',
    parvane: '<div class="b"><span><p style="color: blue;">x</p></span></div><p style="color: red;">y</p>',
    juice: '<div class="b"><span><p style="color: blue;">x</p></span></div><p style="color: red;">y</p>' },
  { name: 'the element\'s own style attribute declares custom properties too',
    css: 'p { --c: red; color: var(--c) }', html: '<p style="--c: blue; margin: var(--m, 0)">x</p><p>y</p>',
    parvane: '<p style="color: blue;margin: 0">x</p><p style="color: red;">y</p>',
    juice: '<p style="color: blue; margin: 0;">x</p><p style="color: red;">y</p>' },
  { name: 'fallbacks, nested ones included',
    css: 'p { margin: var(--a, var(--b, 7px)); padding: var(--none,) 1px }', html: '<p>x</p>',
    parvane: '<p style="margin: 7px;padding: 1px;">x</p>',
    juice: '<p style="margin: 7px; padding: var(--none,) 1px;">x</p>' },
  { name: 'custom properties that reference others, resolved where they are declared',
    css: ':root { --a: 1px; --b: var(--a) solid } div { --a: 5px } p { border: var(--b) red }',
    html: '<div><p>x</p></div>',
    parvane: '<div><p style="border: 1px solid red;">x</p></div>',
    juice: '<div><p style="border: 5px solid red;">x</p></div>',
    why: 'a custom property is computed on the element that declares it, and inherited computed' },
  { name: 'an unresolvable reference drops the declaration, which a browser treats as unset',
    css: 'p { color: var(--nope); margin: 0 }', html: '<p>x</p>',
    parvane: '<p style="margin: 0;">x</p>', juice: '<p style="color: var(--nope); margin: 0;">x</p>',
    why: 'left as written, a client without custom properties drops it and one with them unsets it' },
  { name: 'so does one whose custom property is initial',
    css: ':root { --c: red } p.x { --c: initial; color: var(--c) }', html: '<p class="x">x</p>',
    parvane: '<p class="x">x</p>', juice: '<p class="x" style="color: initial;">x</p>' },
  { name: 'a cycle makes every property in it invalid, fallbacks and all',
    css: ':root { --a: var(--b, red); --b: var(--a, blue) } p { color: var(--a, green); ' +
         'background: var(--b) }',
    html: '<p>x</p>', parvane: '<p style="color: green;">x</p>', juice: null },
  { name: 'an own declaration that turns invalid still wins over the stylesheet',
    css: 'p { color: blue }', html: '<p style="color: var(--nope)">x</p>',
    parvane: '<p>x</p>', juice: '<p style="color: var(--nope);">x</p>' },
  { name: 'important custom properties win over the attribute\'s, and var() keeps !important',
    css: 'p { --c: red !important; color: var(--c) !important }', html: '<p style="--c: blue">x</p>',
    parvane: '<p style="color: red">x</p>', juice: '<p style="color: red;">x</p>' },
  { name: 'var() in any letter case, inside other functions',
    css: ':root { --w: 10px } p { width: calc(VAR(--w) * 2) }', html: '<p>x</p>',
    parvane: '<p style="width: calc(10px * 2);">x</p>', juice: '<p style="width: calc(10px * 2);">x</p>' },
];

describe('resolveCssVariables', () => {
  for (const { name, css, html, parvane } of variableCases) {
    test(name, () => {
      assert.equal(inlineFragment(html, css, { resolveCssVariables: true }), parvane);
    });
  }

  test('juice writes what the table says it writes', async (t) => {
    const juice = await loadJuice();
    if (!juice) return t.skip('juice is not installed in test/peers');
    for (const { css, html, juice: expected } of variableCases) {
      if (expected === null) continue;  // juice loops forever on a cycle
      assert.equal(juice(`<style>${css}</style>${html}`, { resolveCSSVariables: true }), expected,
                   css);
    }
  });

  test('a whole document: :root on html, ignored elements, attributes left empty', () => {
    const html = '<html><head><style>:root { --c: red } p { color: var(--c) }</style></head>' +
                 '<body><p data-parvane="ignore" style="--c: blue; color: var(--c)">x</p>' +
                 '<div style="--c: green"><p>y</p></div></body></html>';
    assert.equal(inline(html, { resolveCssVariables: true }),
                 '<html><head></head><body>' +
                 '<p data-parvane="ignore" style="--c: blue; color: var(--c)">x</p>' +
                 '<div><p style="color: green;">y</p></div></body></html>');
  });

  test('a style attribute that does not parse is kept where no rule applies', () => {
    assert.equal(inlineFragment('<p style="{{x}}">x</p>', '', { resolveCssVariables: true }),
                 '<p style="{{x}}">x</p>');
  });

  test('references too deep or too long to expand drop the declaration', () => {
    const declarations = (count, valueOf) =>
      Array.from({ length: count }, (_, i) => `--v${i}: ${valueOf(i)};`).join(' ');
    // Chains 20,000 and 100 deep: each property references the next one.
    const chainOf = (length) =>
      `:root { ${declarations(length, (i) => `var(--v${i + 1})`)} --v${length}: red }`;
    // Each property the previous one twice over: --v60 would be 2^61 - 1 bytes long.
    const twice = (i) => (i === 0 ? 'x' : `var(--v${i - 1}) `.repeat(2));
    const doubling = `:root { ${declarations(61, twice)} }`;
    const cases = [
      [chainOf(20000), '--v0', ''], [chainOf(100), '--v0', 'color: red;'],
      [doubling, '--v60', ''], [doubling, '--v2', 'color: x x x x;'],
    ];
    for (const [css, name, color] of cases) {
      assert.equal(inlineFragment('<p>x</p>', `${css} p { color: var(${name}); margin: 0 }`,
                                  { resolveCssVariables: true }),
                   `<p style="${color}margin: 0;">x</p>`, name);
    }
  });
});

describe('off, the options change nothing in the corpus',
         { skip: missingTestData('corpus') ?? false }, () => {
  const documents = corpusDocuments();
  const added = / (?:width|height|bgcolor|align|valign)="[^"]*"/g;

  test('applyAttributes: off is the default; on, it only adds attributes', () => {
    let addedSome = false;
    for (const { name, html } of documents) {
      const base = inline(html, { loadRemoteStylesheets: false });
      assert.equal(inline(html, { loadRemoteStylesheets: false, applyAttributes: false }), base,
                   name);
      const applied = inline(html, { loadRemoteStylesheets: false, applyAttributes: true });
      addedSome ||= applied !== base;
      assert.equal(applied.replace(added, ''), base.replace(added, ''), name);
    }
    assert.ok(addedSome);
  });

  // Where the rules that match an element declare nothing (`table { background: }`), the
  // default writes an empty style attribute and var() resolution writes none.
  test('resolveCssVariables: off is the default; on, a corpus without var() is unchanged', () => {
    const withoutEmpty = (html) => html.replaceAll(' style=""', '');
    for (const { name, html } of documents) {
      const base = inline(html, { loadRemoteStylesheets: false });
      assert.equal(inline(html, { loadRemoteStylesheets: false, resolveCssVariables: false }),
                   base, name);
      assert.equal(withoutEmpty(inline(html, { loadRemoteStylesheets: false,
                                                resolveCssVariables: true })),
                   withoutEmpty(base), name);
    }
  });
});
