'use strict';
// The package's type declarations, compiled with TypeScript (a dev dependency) against a file that
// imports every export from an ES module: a declaration that does not parse, or an export or
// option the types lack, fails here.

const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const path = require('node:path');
const { test } = require('node:test');
const { repoRoot } = require('../helpers.js');

function typescriptCompiler() {
  try {
    return require.resolve('typescript/bin/tsc');
  } catch {
    return null;
  }
}

test('index.d.ts and juice.d.ts cover every export and option, for ES modules', (t) => {
  const tsc = typescriptCompiler();
  if (!tsc) return t.skip('typescript is not installed (npm install)');
  const result = spawnSync(process.execPath, [
    tsc, '--noEmit', '--strict', '--module', 'nodenext', '--moduleResolution', 'nodenext',
    '--target', 'es2022', '--lib', 'es2022,dom', path.join(repoRoot, 'test', 'types', 'usage.mts'),
  ], { cwd: repoRoot, encoding: 'utf8' });
  assert.equal(result.status, 0, result.stdout + result.stderr);
});
