// The package imported as an ES module: Node must detect every export of the CommonJS entry.

import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { test } from 'node:test';
import parvane, { inline, inlineFragment, version } from 'parvane';
import * as namespace from 'parvane';

const require = createRequire(import.meta.url);

test('named imports and the default import work', () => {
  assert.equal(version(), '0.18.0');
  assert.equal(inline('<style>p{color:red}</style><p>x</p>'),
               '<html><head></head><body><p style="color: red;">x</p></body></html>');
  assert.equal(inlineFragment('<b>a</b>', 'b{color:red}'), '<b style="color: red;">a</b>');
  assert.equal(parvane, require('parvane'));
});

test('every export of the add-on is a named export', () => {
  const addon = require('../../../build/parvane.node');
  for (const name of Object.keys(addon)) {
    assert.equal(namespace[name], require('parvane')[name], name);
  }
});
