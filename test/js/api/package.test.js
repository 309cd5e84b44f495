'use strict';
// The published package: `npm pack` gives a tarball that installs, builds and works in an empty
// project, with nothing but registry packages.

const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const { repoRoot, tempFolder } = require('../helpers.js');

const npm = process.platform === 'win32' ? 'npm.cmd' : 'npm';

// The child npm must not inherit the settings of an `npm test` that runs this file, nor a
// PARVANE_DEVELOPMENT that would turn the consumer's install into a development build.
function cleanEnvironment() {
  const environment = {};
  for (const [name, value] of Object.entries(process.env)) {
    if (!/^(npm_|PARVANE_)/i.test(name)) environment[name] = value;
  }
  return environment;
}

function run(command, args, cwd) {
  const result = spawnSync(command, args, { cwd, encoding: 'utf8', env: cleanEnvironment() });
  assert.ifError(result.error);
  assert.equal(result.status, 0,
               `${command} ${args.join(' ')}\n${result.stdout}\n${result.stderr}`);
  return result.stdout;
}

test('the packed package installs and builds in an empty project', { timeout: 30 * 60 * 1000 },
     () => {
  const folder = tempFolder({ 'project/package.json': '{ "name": "consumer", "private": true }' });
  const packed = JSON.parse(run(npm, ['pack', '--json', '--pack-destination', folder], repoRoot));
  const tarball = path.join(folder, packed[0].filename);
  const files = packed[0].files.map((file) => file.path);
  for (const required of ['package.json', 'LICENSE', 'CMakeLists.txt', 'index.js', 'index.d.ts',
                          'bin/parvane.js', 'scripts/build.js', 'binding/module.cpp']) {
    assert.ok(files.includes(required), `${required} is packed`);
  }
  const unwanted = files.filter((file) => /^(build|test|bench|examples|tools|\.ci)\//.test(file));
  assert.deepEqual(unwanted, [], 'no build output, tests, benchmarks or examples are packed');

  const project = path.join(folder, 'project');
  run(npm, ['install', '--no-audit', '--no-fund', '--prefer-offline', tarball], project);
  const output = run(process.execPath, ['-e', `
    const parvane = require('parvane');
    process.stdout.write(parvane.version() + '\\n' +
                         parvane.inline('<style>p{color:red}</style><p>x</p>'));
  `], project);
  assert.equal(output,
               '0.18.0\n<html><head></head><body><p style="color: red;">x</p></body></html>');
  assert.deepEqual(fs.readdirSync(path.join(project, 'node_modules', 'parvane', 'build')),
                   ['parvane.node'], 'only the add-on is left in build/');
  const imported = run(process.execPath, ['--input-type=module', '-e', `
    import parvane, { inlineFragment, version } from 'parvane';
    process.stdout.write(version() + ' ' + (parvane.version === version) + ' ' +
                         inlineFragment('<b>a</b>', 'b{color:red}'));
  `], project);
  assert.equal(imported, '0.18.0 true <b style="color: red;">a</b>');
  const cli = run(path.join(project, 'node_modules', '.bin', 'parvane'), ['--version'], project);
  assert.equal(cli, '0.18.0\n');
});
