'use strict';

const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const parvane = require('parvane');
const { nativeOnly, repoRoot, tempFolder } = require('../helpers.js');

const addonOnly = nativeOnly('the add-on\'s own file and loading: the WebAssembly pass does not load it');

const addonPath = path.join(repoRoot, 'build', 'parvane.node');

test('version returns the version of package.json and CMakeLists.txt whatever arguments it gets',
     () => {
  // The add-on's version is CMake's project version; package.json must say the same.
  const packageVersion = require(path.join(repoRoot, 'package.json')).version;
  const cmake = fs.readFileSync(path.join(repoRoot, 'CMakeLists.txt'), 'utf8');
  assert.equal(/project\(parvane VERSION ([0-9.]+)/.exec(cmake)[1], packageVersion);
  for (const args of [[], [1], ['x', {}], [undefined, null, Symbol('s')]]) {
    assert.equal(parvane.version(...args), packageVersion);
  }
});

test('the add-on registers inline, inlineFragment, version, the async forms, the report forms, ' +
     'toPlainText and the option fields in that order', { skip: addonOnly }, () => {
  const addon = require(addonPath);
  const functions = ['inline', 'inlineFragment', 'version', 'inlineAsync', 'inlineFragmentAsync',
                     'inlineReport', 'inlineReportAsync', 'inlineFragmentReport',
                     'inlineFragmentReportAsync', 'toPlainText'];
  assert.deepEqual(Object.keys(addon), [...functions, 'optionFields']);
  assert.ok(Array.isArray(addon.optionFields));
  for (const name of functions) {
    assert.equal(typeof addon[name], 'function');
    assert.equal(addon[name].name, name);
  }
});

test('the package loads by its name in a new process', () => {
  const child = spawnSync(process.execPath,
                          ['-e', "process.stdout.write(require('parvane').version())"],
                          { cwd: repoRoot, encoding: 'utf8' });
  assert.equal(child.stderr, '');
  assert.equal(child.stdout, '0.18.0');
});

test('without a loadable add-on, loading says what it tried and how to build one',
     { skip: addonOnly }, () => {
  const prebuild = path.join('prebuilds', `${process.platform}-${process.arch}-gnu`, 'parvane.node');
  const cases = [
    { files: {},
      tried: /there is no prebuilt native add-on for \S+-gnu and none was built from source/ },
    { files: { [prebuild]: 'not an ELF file' },
      tried: /none of the native add-ons loads \(\S+-gnu\/parvane\.node: file too short\)/ },
  ];
  for (const { files, tried } of cases) {
    const folder = tempFolder(files);
    fs.cpSync(path.join(repoRoot, 'lib'), path.join(folder, 'lib'), { recursive: true });
    fs.copyFileSync(path.join(repoRoot, 'index.js'), path.join(folder, 'index.js'));
    assert.throws(() => require(path.join(folder, 'index.js')), (error) => {
      assert.equal(error.code, 'PARVANE_NATIVE_UNAVAILABLE');
      assert.match(error.message, tried);
      assert.match(error.message, /Build one from source with `npx parvane-build`/);
      return true;
    });
  }
});

test('without the add-on, the package is the WebAssembly build',
     { skip: addonOnly || (fs.existsSync(path.join(repoRoot, 'dist', 'parvane.wasm')) ? false :
       'the WebAssembly build is not built (npm run build:wasm)') }, () => {
  const folder = tempFolder();
  for (const part of ['index.js', 'lib', 'dist']) {
    fs.cpSync(path.join(repoRoot, part), path.join(folder, part), { recursive: true });
  }
  const child = spawnSync(process.execPath, ['-e', `
    const { inline } = require(${JSON.stringify(folder)});
    process.stdout.write(inline('<style>p { color: red }</style><p>x</p>', { minifyCss: true }));`],
                          { encoding: 'utf8', env: { ...process.env, PARVANE_BACKEND: '' } });
  assert.equal(child.stderr, '');
  assert.equal(child.stdout, parvane.inline('<style>p { color: red }</style><p>x</p>',
                                            { minifyCss: true }));
});

test('the add-on exports no symbol but its Node-API entry point', { skip: addonOnly }, (t) => {
  const nm = spawnSync('nm', ['-D', '--defined-only', addonPath], { encoding: 'utf8' });
  if (nm.error) return t.skip('nm is not installed');
  const symbols = nm.stdout.split('\n').filter(Boolean).map((line) => line.split(' ').pop());
  assert.deepEqual(symbols, ['napi_register_module_v1']);
});
