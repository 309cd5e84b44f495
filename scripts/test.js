#!/usr/bin/env node
'use strict';
// `npm test`: builds what changed, then runs the C++ suites (ctest) and the JavaScript tests
// (node --test). Both suites run; the exit status is non-zero when either fails.

const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { buildForDevelopment, buildDir, jobCount } = require('./build.js');

const root = path.resolve(__dirname, '..');

function run(command, args) {
  console.error(`> ${command} ${args.join(' ')}`);
  const result = spawnSync(command, args, { cwd: root, stdio: 'inherit' });
  if (result.error) {
    console.error(`parvane: could not run ${command}: ${result.error.message}`);
    return false;
  }
  return result.status === 0;
}

buildForDevelopment();

const cppPassed = run('ctest', ['--test-dir', buildDir, '--output-on-failure', '-j',
                                String(jobCount())]);

// The files are named one by one: how `node --test` expands a folder differs between releases.
// The tests stand in test/js and the folders below it (api, options, cli, loading).
function jsTestsIn(folder) {
  return fs.readdirSync(path.join(root, folder), { withFileTypes: true })
      .flatMap((entry) => {
        const relative = path.join(folder, entry.name);
        if (entry.isDirectory()) return jsTestsIn(relative);
        return /\.test\.m?js$/.test(entry.name) ? [relative] : [];
      });
}
const jsTests = jsTestsIn(path.join('test', 'js')).sort();
const jsPassed = run(process.execPath, ['--test', ...jsTests]);

if (!cppPassed) console.error('parvane: the C++ tests failed');
if (!jsPassed) console.error('parvane: the JavaScript tests failed');
process.exitCode = cppPassed && jsPassed ? 0 : 1;
