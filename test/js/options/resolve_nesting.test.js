'use strict';
// resolveNesting: nested style rules inlined as the rules they stand for.

const assert = require('node:assert/strict');
const { test } = require('node:test');
const { inline } = require('parvane');
const { corpusDocuments, missingTestData } = require('../../test_data.js');

const document = (head, body) => `<html><head>${head}</head><body>${body}</body></html>`;

// juice 11 throws on every case here ("Cannot read properties of undefined (reading 'match')").
const cases = [
  {
    name: '& and relative selectors, declarations after a nested rule',
    html: '<style>.card { color: red; & p { margin: 0 } > b { font-weight: bold } color: blue }' +
          '</style><div class=card><p>x</p><b>y</b></div>',
    head: '',
    body: '<div class="card" style="color: blue;"><p style="margin: 0;">x</p>' +
          '<b style="font-weight: bold;">y</b></div>',
  },
  {
    name: '& after an ancestor, and a parent list',
    html: '<style>h1, h2 { margin: 0; &.big { font-size: 30px } .dark & { color: white } }' +
          '</style><h1 class=big>a</h1><div class=dark><h2>b</h2></div>',
    head: '',
    body: '<h1 class="big" style="margin: 0;font-size: 30px;">a</h1>' +
          '<div class="dark"><h2 style="margin: 0;color: white;">b</h2></div>',
  },
  {
    name: 'a complex parent keeps its meaning under & in the middle',
    html: '<style>.a .b { .c & { color: red } }</style>' +
          '<div class=c><div class=a><p class=b>x</p></div></div><div class=a><p class=b>y</p></div>',
    head: '',
    body: '<div class="c"><div class="a"><p class="b" style="color: red;">x</p></div></div>' +
          '<div class="a"><p class="b">y</p></div>',
  },
  {
    name: 'nested @media kept flattened with keepAtRules',
    html: '<style>.card { padding: 4px; @media (max-width: 500px) { padding: 0; & p { margin: 1px } } }' +
          '</style><div class=card><p>x</p></div>',
    options: { keepAtRules: true },
    head: '<style>@media (max-width: 500px){.card{padding: 0}} ' +
          '@media (max-width: 500px){.card p{margin: 1px}} </style>',
    body: '<div class="card" style="padding: 4px;"><p>x</p></div>',
  },
  {
    name: 'a nested :hover rule kept with keepUninlinable',
    html: '<style>a { color: red; &:hover { color: blue } }</style><a>x</a>',
    options: { keepUninlinable: true },
    head: '<style>a:hover{color: blue} </style>',
    body: '<a style="color: red;">x</a>',
  },
];

for (const { name, html, options, head, body } of cases) {
  test(name, () => {
    assert.equal(inline(html, { ...options, resolveNesting: true }), document(head, body));
  });
}

test('without resolveNesting nested rules are skipped', () => {
  assert.equal(inline('<style>div { color: red; & p { margin: 0 } }</style><div><p>x</p></div>'),
               document('', '<div style="color: red;"><p>x</p></div>'));
});

test('nesting deeper than the reader follows is skipped, not a crash', () => {
  const depth = 200;
  const css = `${'div { '.repeat(depth)}color: red${' }'.repeat(depth)} p { margin: 0 }`;
  const result = inline(`<style>${css}</style><p>x</p>`, { resolveNesting: true });
  assert.ok(result.includes('<p style="margin: 0;">x</p>'), result);
});

test('the corpus, which has no nesting, inlines the same with resolveNesting off or on', { skip: missingTestData('corpus') ?? false }, () => {
  for (const { name: file, html } of corpusDocuments()) {
    const options = { loadRemoteStylesheets: false };
    const expected = inline(html, options);
    for (const resolveNesting of [false, true]) {
      assert.equal(inline(html, { ...options, resolveNesting }), expected, file);
    }
  }
});
