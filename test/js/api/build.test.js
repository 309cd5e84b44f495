'use strict';
// A missing build dependency is reported in one message that names the Debian package to install.

const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const { nativeOnly, repoRoot, tempFolder } = require('../helpers.js');

const buildOnly = 'the native build\'s, the same in either pass: runs in the pass over the add-on';

// scripts/build.js run from a copy, so that nothing it might configure touches this checkout.
function buildScript(environment) {
  const folder = tempFolder();
  fs.mkdirSync(path.join(folder, 'scripts'));
  fs.copyFileSync(path.join(repoRoot, 'scripts', 'build.js'),
                  path.join(folder, 'scripts', 'build.js'));
  fs.mkdirSync(path.join(folder, 'bin'));
  fs.symlinkSync(process.execPath, path.join(folder, 'bin', 'node'));
  return spawnSync(process.execPath, [path.join(folder, 'scripts', 'build.js')],
                   { encoding: 'utf8', env: { ...process.env, ...environment(folder) } });
}

test('missing tools are named before CMake runs', { skip: nativeOnly(buildOnly) }, () => {
  const cases = [
    { environment: (folder) => ({ PATH: path.join(folder, 'bin') }),
      message: /^parvane: cmake was not found\. .*apt-get install -y cmake\n$/ },
    { environment: () => ({ CXX: 'no-such-compiler++' }),
      message: /^parvane: the C\+\+ compiler no-such-compiler\+\+ was not found\. .*apt-get install -y g\+\+\n$/ },
  ];
  for (const { environment, message } of cases) {
    const result = buildScript(environment);
    assert.equal(result.status, 1);
    assert.match(result.stderr, message);
  }
});

test('missing libraries are named by CMake with their Debian packages',
     { skip: nativeOnly(buildOnly) }, (t) => {
  if (spawnSync('cmake', ['--version']).error) return t.skip('cmake is not installed');
  const cases = [
    { findPackage: 'CURL', debianPackage: 'libcurl4-openssl-dev' },
    { findPackage: 'ICU', debianPackage: 'libicu-dev' },
  ];
  for (const { findPackage, debianPackage } of cases) {
    const result = spawnSync('cmake', ['-S', repoRoot, '-B', path.join(tempFolder(), 'build'),
                                       '-DPARVANE_BUILD_ADDON=OFF', '-DPARVANE_BUILD_TESTS=OFF',
                                       '-DPARVANE_BUILD_BENCH=OFF',
                                       `-DCMAKE_DISABLE_FIND_PACKAGE_${findPackage}=ON`],
                             { encoding: 'utf8' });
    assert.notEqual(result.status, 0);
    assert.match(result.stderr, new RegExp(`apt-get install -y ${debianPackage}`));
    assert.doesNotMatch(result.stdout + result.stderr, /Could NOT find/);
  }
});
