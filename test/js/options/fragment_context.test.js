'use strict';
// fragmentContext: the element a fragment is parsed in.

const assert = require('node:assert/strict');
const { test } = require('node:test');
const { inlineFragment, inline } = require('parvane');
const { assertThrowsCode } = require('../helpers.js');

test('a row partial keeps its row and cell in a tbody, and loses them in a body', () => {
  const partial = '<tr><td class="x">a</td></tr>';
  assert.equal(inlineFragment(partial, '.x{color:red}', { fragmentContext: 'tbody' }),
               '<tr><td class="x" style="color: red;">a</td></tr>');
  assert.equal(inlineFragment(partial, '.x{color:red}'), 'a');
  assert.equal(inlineFragment(partial, '.x{color:red}', { fragmentContext: 'body' }), 'a');
  // Names are matched as HTML matches tag names.
  assert.equal(inlineFragment(partial, '', { fragmentContext: 'TBody' }), partial);
});

test('a name that cannot be an element is refused', () => {
  for (const name of ['', 'my row', 'tr>', 'a/b']) {
    assertThrowsCode(() => inlineFragment('<p>a</p>', '', { fragmentContext: name }),
                     'InvalidArg', `Expected an element name, got "${name}" on Options.fragmentContext`);
  }
  assertThrowsCode(() => inlineFragment('<p>a</p>', '', { fragmentContext: 1 }), 'StringExpected',
                   /on Options\.fragmentContext$/);
});

test('a document is parsed as a document whatever the context', () => {
  const document = '<table><tr><td>a</td></tr></table>';
  assert.equal(inline(document, { fragmentContext: 'tr' }), inline(document));
});
