'use strict';
// Which elements a stylesheet's selectors reach, seen through the inlined output.

const { describe } = require('node:test');
const { checkInlinedBodies } = require('../helpers.js');

describe('selector lists split only between selectors', () => {
  checkInlinedBodies([
    { css: ':is(h1, h2){a:1}', body: '<h1></h1><h2></h2>',
      expected: '<h1 style="a: 1;"></h1><h2 style="a: 1;"></h2>' },
    { css: 'p:where(.x, .y){a:1}', body: '<p class="y"></p>',
      expected: '<p class="y" style="a: 1;"></p>' },
    { css: 'p:not(.x, .y){a:1}', body: '<p class="x"></p><p></p>',
      expected: '<p class="x"></p><p style="a: 1;"></p>' },
    { css: 'div:has(a, b){a:1}', body: '<div><b></b></div>',
      expected: '<div style="a: 1;"><b></b></div>' },
    { css: '[title="a,b"]{a:1}', body: '<p title="a,b"></p>',
      expected: '<p title="a,b" style="a: 1;"></p>' },
    { css: 'h1,h2{a:1}', body: '<h2></h2>', expected: '<h2 style="a: 1;"></h2>' },
  ]);
});

describe('attribute selectors see the class attribute as written', () => {
  checkInlinedBodies([
    { css: '[class]{a:1}', body: '<p class=""></p><p></p>',
      expected: '<p class="" style="a: 1;"></p><p></p>' },
    { css: 'table[class=body]{a:1}', body: '<table class="body"></table><table class="body x"></table>',
      expected: '<table class="body" style="a: 1;"></table><table class="body x"></table>' },
    { css: '[class~=x]{a:1}', body: '<p class=" y  x "></p>',
      expected: '<p class=" y  x " style="a: 1;"></p>' },
    { css: '[class*=col-]{a:1}', body: '<div class="a col-6"></div>',
      expected: '<div class="a col-6" style="a: 1;"></div>' },
    { css: '[class^="a b"]{a:1}', body: '<p class="a b c"></p>',
      expected: '<p class="a b c" style="a: 1;"></p>' },
    { css: '[class=X i]{a:1}', body: '<p class="x"></p>',
      expected: '<p class="x" style="a: 1;"></p>' },
    { css: '[*|class=x]{a:1}', body: '<p class="x"></p>',
      expected: '<p class="x" style="a: 1;"></p>' },
    { css: '[class=x]{a:1}', body: '<p class="y"></p>', expected: '<p class="y"></p>' },
  ]);
});

describe('class and id selectors ignore ASCII case in quirks mode only', () => {
  const html401 = '<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01 Transitional//EN">';
  const xhtml = '<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Transitional//EN" ' +
                '"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd">';
  const css = '.Foo{a:1}#Main{b:2}';
  const body = '<p class="foo"></p><div id="main"></div>';
  const matched = '<p class="foo" style="a: 1;"></p><div id="main" style="b: 2;"></div>';
  checkInlinedBodies([
    { doctype: html401, css, body, expected: matched },
    { doctype: '', css, body, expected: matched },
    { doctype: '<!DOCTYPE html>', css, body, expected: body },
    { doctype: xhtml, css, body, expected: body },
    { doctype: html401, css: '[class=Foo]{a:1}', body, expected: body },
  ]);
});

// The bidirectional classes come from a generated table and a number's validity from the
// library's number reading, which differ between the add-on and the WebAssembly build.
describe('pseudo-classes the document decides match in either build', () => {
  checkInlinedBodies([
    { css: ':dir(rtl){a:1}', body: '<p dir="auto">1 \u{10800}</p><p dir="auto">\u202b x</p>',
      expected: '<p dir="auto" style="a: 1;">1 \u{10800}</p><p dir="auto">\u202b x</p>' },
    { css: 'p:dir(rtl){a:1}', body: '<div dir="rtl"><p>x</p><p dir="ltr">x</p></div>',
      expected: '<div dir="rtl"><p style="a: 1;">x</p><p dir="ltr">x</p></div>' },
    { css: ':placeholder-shown{a:1}',
      body: '<input type="number" placeholder="" value="1e999"><input type="number" ' +
            'placeholder="" value="1E+5"><input type="number" placeholder="" value="1.">',
      expected: '<input type="number" placeholder="" value="1e999" style="a: 1;"><input ' +
                'type="number" placeholder="" value="1E+5"><input type="number" ' +
                'placeholder="" value="1." style="a: 1;">' },
    { css: 'p:lang(de){a:1}', body: '<p lang="de-CH">x</p><p lang="de-">x</p>',
      expected: '<p lang="de-CH" style="a: 1;">x</p><p lang="de-">x</p>' },
    { css: 'p, x-y:not(:defined), b:not(:target){a:1}', body: '<x-y></x-y><b></b>',
      expected: '<x-y style="a: 1;"></x-y><b style="a: 1;"></b>' },
  ]);
});
