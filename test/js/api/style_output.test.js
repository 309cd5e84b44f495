'use strict';
// What the written style attribute says once read back: the cascade's result.

const assert = require('node:assert/strict');
const { describe, test } = require('node:test');
const { inline } = require('parvane');
const { checkInlinedBodies } = require('../helpers.js');

describe('declarations are written in the cascade order of the winners', () => {
  checkInlinedBodies([
    { css: '.b{padding:20px;padding-top:10px} .a{padding-top:0;padding:10px}',
      body: '<div class="a b"></div>',
      expected: '<div class="a b" style="padding-top: 0;padding: 10px;"></div>' },
    { css: 'p{margin-top:1px} p{margin:0}', body: '<p></p>',
      expected: '<p style="margin-top: 1px;margin: 0;"></p>' },
    { css: '#x{margin-top:1px} p{margin:0}', body: '<p id="x"></p>',
      expected: '<p id="x" style="margin: 0;margin-top: 1px;"></p>' },
    { css: '.a{padding-top:5px !important} .a.b{padding:10px}', body: '<p class="a b"></p>',
      expected: '<p class="a b" style="padding-top: 5px !important;padding: 10px;"></p>' },
  ]);
});

describe('merged into an existing attribute', () => {
  checkInlinedBodies([
    { css: 'p{color:red !important}', body: '<p style="COLOR: blue"></p>',
      expected: '<p style="color: red"></p>' },
    { css: 'p{color:red !important}', body: '<p style="color: blue; color: green"></p>',
      expected: '<p style="color: red"></p>' },
    { css: 'p{color:red !important}', body: '<p style="color: blue !important"></p>',
      expected: '<p style="color: blue !important"></p>' },
    { css: '.a{padding-top:5px !important}', body: '<p class="a" style="padding: 10px"></p>',
      expected: '<p class="a" style="padding: 10px;padding-top: 5px"></p>' },
    { css: 'p{font-family:\'a"b\'}', body: '<p></p>',
      expected: '<p style="font-family: \'a&quot;b\';"></p>' },
    { css: 'p{color:red}', body: '<p style="font-family:\'a&quot;b\'"></p>',
      expected: '<p style="color: red;font-family: \'a&quot;b\'"></p>' },
    { css: 'p{font-family:"A B"}', body: '<p></p>',
      expected: '<p style="font-family: \'A B\';"></p>' },
  ]);
});

test('a rule without declarations writes no style attribute', () => {
  assert.equal(inline('<style>p{} .a{}</style><p class="a">x</p><p style="color:red">y</p>'),
               '<html><head></head><body><p class="a">x</p><p style="color:red">y</p>' +
               '</body></html>');
});
