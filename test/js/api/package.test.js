'use strict';
// The published package: `npm pack` gives a tarball that installs and works in an empty project
// with nothing but registry packages: built from source, and, once `npm run prebuild` has put a
// prebuilt binary for this platform into prebuilds/, installed by npm, pnpm and bun on a PATH
// without compilers, where nothing may compile.

const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const { prebuildPath } = require('../../../lib/native_addon.js');
const { nativeOnly, repoRoot, tempFolder } = require('../helpers.js');

const npm = process.platform === 'win32' ? 'npm.cmd' : 'npm';
const hasPrebuild = fs.existsSync(prebuildPath());
const packagingOnly = nativeOnly('packs and installs the package, the same in either pass: ' +
                                 'runs in the pass over the add-on');

// The child npm must not inherit the settings of an `npm test` that runs this file, nor a
// PARVANE_DEVELOPMENT that would turn the consumer's install into a development build.
function cleanEnvironment(extra = {}) {
  const environment = {};
  for (const [name, value] of Object.entries(process.env)) {
    if (!/^(npm_|PARVANE_)/i.test(name)) environment[name] = value;
  }
  return { ...environment, ...extra };
}

function run(command, args, cwd, environment = cleanEnvironment()) {
  const result = spawnSync(command, args, { cwd, encoding: 'utf8', env: environment });
  assert.ifError(result.error);
  assert.equal(result.status, 0,
               `${command} ${args.join(' ')}\n${result.stdout}\n${result.stderr}`);
  return result.stdout;
}

let packed;
function packedTarball() {
  if (!packed) {
    const folder = tempFolder();
    const [entry] = JSON.parse(run(npm, ['pack', '--json', '--pack-destination', folder],
                                   repoRoot));
    packed = { tarball: path.join(folder, entry.filename), files: entry.files.map((f) => f.path) };
  }
  return packed;
}

function emptyProject() {
  const folder = tempFolder({ 'package.json': '{ "name": "consumer", "private": true }' });
  return folder;
}

// Every export, through an ES module import, in the installed project: the results are printed
// one per line. Linked stylesheets: a file loads; an http link, with no libcurl to be had, fails
// naming the library, after its host went through UTS #46 (a joiner between letters is refused).
const smokeScript = `
  import parvane, { inline, inlineFragment, inlineReport, version, inlineAsync,
                    inlineFragmentAsync, inlineReportAsync, toPlainText } from 'parvane';
  import fs from 'node:fs';
  const doc = '<style>p{color:red}.x{color:blue}</style><p>a</p>';
  fs.writeFileSync('a.css', 'b{color:green}');
  const failure = (href) => {
    try {
      inline('<link rel="stylesheet" href="' + href + '">', { loadRemoteStylesheets: true });
      return 'loaded';
    } catch (error) {
      return error.message;
    }
  };
  const lines = [
    version() + ' ' + (parvane.inline === inline),
    inline(doc),
    inlineFragment('<b>a</b>', 'b{color:red}'),
    JSON.stringify(inlineReport(doc).report.unmatched),
    await inlineAsync(doc),
    await inlineFragmentAsync('<b>a</b>', 'b{color:red}'),
    JSON.stringify((await inlineReportAsync(doc)).report.properties),
    inline('<link rel="stylesheet" href="a.css"><b>c</b>'),
    JSON.stringify(toPlainText('<p>a <b>b</b></p><p>c</p>')),
    failure('http://b\\u00FCcher.invalid/a.css'),
    failure('http://a\\u200Db.invalid/a.css'),
  ];
  process.stdout.write(lines.join('\\n'));
`;

function checkExports(project, environment) {
  const output = run(process.execPath, ['--input-type=module', '-e', smokeScript], project,
                     { ...environment, PARVANE_LIBCURL: 'libcurl-missing.so.9' });
  const body = (html) => `<html><head></head><body>${html}</body></html>`;
  const lines = output.split('\n');
  assert.deepEqual(lines.slice(0, 9), [
    '0.18.0 true',
    body('<p style="color: red;">a</p>'),
    '<b style="color: red;">a</b>',
    '[{"selector":".x","source":{"type":"style","index":0}}]',
    body('<p style="color: red;">a</p>'),
    '<b style="color: red;">a</b>',
    '[{"name":"color","uses":1}]',
    body('<b style="color: green;">c</b>'),
    JSON.stringify('a b\n\nc'),
  ]);
  const missingLibcurl = '^http\\(s\\) stylesheets need libcurl 7\\.85 or newer, which could not ' +
                         'be loaded \\(tried libcurl-missing\\.so\\.9; .*: ' +
                         'http://bücher\\.invalid/a\\.css$';
  assert.match(lines[9], new RegExp(missingLibcurl));
  assert.doesNotMatch(lines[10], /libcurl/);
  const cli = run(path.join(project, 'node_modules', '.bin', 'parvane'), ['--version'], project,
                  environment);
  assert.equal(cli, '0.18.0\n');
}

test('the tarball holds the sources and the prebuilt binaries, and no build output or tests',
     { skip: packagingOnly }, () => {
  const { files } = packedTarball();
  for (const required of ['package.json', 'LICENSE', 'CMakeLists.txt', 'index.js', 'index.d.ts',
                          'bin/parvane.js', 'scripts/build.js',
                          'lib/native_addon.js', 'binding/module.cpp']) {
    assert.ok(files.includes(required), `${required} is packed`);
  }
  const prebuild = path.relative(repoRoot, prebuildPath());
  assert.equal(files.includes(prebuild), hasPrebuild, `${prebuild} is packed when it is built`);
  for (const file of ['dist/parvane.wasm', 'dist/parvane.mjs']) {
    assert.equal(files.includes(file), fs.existsSync(path.join(repoRoot, file)),
                 `${file} is packed when it is built`);
  }
  const unwanted = files.filter((file) => /^(build|test|bench|examples|tools|\.ci)\//.test(file));
  assert.deepEqual(unwanted, [], 'no build output, tests, benchmarks or examples are packed');
});

test('in an empty project, the packed package builds from source with npx parvane-build',
     { timeout: 30 * 60 * 1000, skip: packagingOnly }, () => {
  const project = emptyProject();
  run(npm, ['install', '--no-audit', '--no-fund', '--prefer-offline', packedTarball().tarball],
      project);
  run(npm, ['exec', '--no', '--', 'parvane-build'], project);
  assert.deepEqual(fs.readdirSync(path.join(project, 'node_modules', 'parvane', 'build')),
                   ['parvane.node'], 'only the add-on is left in build/');
  checkExports(project, cleanEnvironment());
});

// A PATH with node, the package managers and sh, where every build tool is a stand-in that
// records that it was called.
function pathWithoutCompilers(tools) {
  const bin = tempFolder();
  const called = path.join(bin, 'called.log');
  for (const [name, target] of Object.entries({ node: process.execPath, sh: '/bin/sh', ...tools })) {
    fs.symlinkSync(target, path.join(bin, name));
  }
  for (const name of ['cmake', 'make', 'cc', 'c++', 'gcc', 'g++', 'clang', 'clang++', 'ld',
                      'node-gyp', 'python3']) {
    fs.writeFileSync(path.join(bin, name), `#!/bin/sh\necho ${name} >> '${called}'\nexit 127\n`,
                     { mode: 0o755 });
  }
  return { PATH: bin, called };
}

test('with the prebuilt binary, npm, pnpm and bun install the tarball without a compiler',
     { skip: packagingOnly || (!hasPrebuild && 'no prebuilt binary for this platform (npm run prebuild)'),
       timeout: 10 * 60 * 1000 }, (t) => {
  const managers = tempFolder({ 'package.json': '{ "private": true }' });
  run(npm, ['install', '--no-audit', '--no-fund', '--prefer-offline', 'pnpm', 'bun'], managers);
  const managerBin = (name) => fs.realpathSync(path.join(managers, 'node_modules', '.bin', name));
  const { PATH, called } = pathWithoutCompilers({
    npm: fs.realpathSync(spawnSync('sh', ['-c', 'command -v npm'], { encoding: 'utf8' })
                           .stdout.trim()),
    pnpm: managerBin('pnpm'),
    bun: managerBin('bun'),
  });
  const environment = cleanEnvironment({ PATH });
  const { tarball } = packedTarball();
  const installs = {
    npm: ['install', '--no-audit', '--no-fund', '--prefer-offline', tarball],
    pnpm: ['add', tarball],
    bun: ['add', tarball],
  };
  for (const [manager, args] of Object.entries(installs)) {
    const project = emptyProject();
    const started = process.hrtime.bigint();
    run(manager, args, project, environment);
    t.diagnostic(`${manager}: installed in ${Number(process.hrtime.bigint() - started) / 1e6} ms`);
    assert.equal(fs.existsSync(called) ? fs.readFileSync(called, 'utf8') : '', '',
                 `${manager} ran no build tool`);
    assert.ok(!fs.existsSync(path.join(project, 'node_modules', 'parvane', 'build')),
              `${manager} built nothing`);
    checkExports(project, environment);
  }
});
