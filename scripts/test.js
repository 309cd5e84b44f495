#!/usr/bin/env node
'use strict';
// `npm test`: builds what changed, then runs the C++ suites (ctest) and the JavaScript tests
// (node --test), once over the native add-on and once over the WebAssembly build
// (PARVANE_BACKEND=wasm), which is built first where Emscripten is installed. Every suite runs;
// the exit status is non-zero when any fails.

const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { buildForDevelopment, buildDir, jobCount } = require('./build.js');

const root = path.resolve(__dirname, '..');

function run(command, args, env = process.env) {
  console.error(`> ${command} ${args.join(' ')}`);
  const result = spawnSync(command, args, { cwd: root, stdio: 'inherit', env });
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

// The WebAssembly build is rebuilt where Emscripten is installed; elsewhere a build already in
// dist/ is tested, or the suite is skipped.
function wasmBuilt() {
  if (spawnSync('emcmake', ['--version']).error === undefined) {
    return run(process.execPath, [path.join('scripts', 'build_wasm.js')]);
  }
  if (fs.existsSync(path.join(root, 'dist', 'parvane.wasm'))) return true;
  console.error('parvane: the WebAssembly suite is skipped: no dist/parvane.wasm, and no ' +
                'Emscripten to build it (on Debian: sudo apt-get install -y emscripten)');
  return null;
}
const wasmReady = wasmBuilt();
// The pass over the add-on also compares it with the WebAssembly build, which is built first.
const jsPassed = run(process.execPath, ['--test', ...jsTests],
                    { ...process.env, PARVANE_BACKEND: 'native' });

const wasmPassed = wasmReady === null ? true : wasmReady &&
    run(process.execPath, ['--test', ...jsTests], { ...process.env, PARVANE_BACKEND: 'wasm' });

if (!cppPassed) console.error('parvane: the C++ tests failed');
if (!jsPassed) console.error('parvane: the JavaScript tests failed');
if (!wasmPassed) console.error('parvane: the JavaScript tests over the WebAssembly build failed');
process.exitCode = cppPassed && jsPassed && wasmPassed ? 0 : 1;
