#!/usr/bin/env node
'use strict';
// Builds the native add-on (and, in a source checkout, the C++ tests and benchmarks) with CMake
// into build/. Run by `npm install`; needs cmake, a C++20 compiler and the development packages
// of libcurl and ICU. The Node-API headers come from the node-api-headers package, so nothing
// is downloaded here.

const { spawnSync } = require('node:child_process');
const os = require('node:os');
const path = require('node:path');

const root = path.resolve(__dirname, '..');
const buildDir = path.join(root, 'build');
const debianPackages = 'g++ make cmake libcurl4-openssl-dev libicu-dev';

function fail(message) {
  console.error(`parvane: ${message}`);
  process.exit(1);
}

function commandExists(command) {
  const probe = spawnSync(command, ['--version'], { stdio: 'ignore' });
  return !probe.error;
}

function run(command, args) {
  console.error(`> ${command} ${args.join(' ')}`);
  const result = spawnSync(command, args, { cwd: root, stdio: 'inherit' });
  if (result.error) fail(`could not run ${command}: ${result.error.message}`);
  if (result.status !== 0) fail(`${command} failed with exit status ${result.status}`);
}

// npm's JOBS convention (as node-gyp reads it) limits the parallel compile jobs.
function jobCount() {
  const requested = Number.parseInt(process.env.JOBS ?? '', 10);
  if (Number.isInteger(requested) && requested > 0) return requested;
  return os.availableParallelism ? os.availableParallelism() : os.cpus().length;
}

function nodeApiHeadersDir() {
  try {
    return require('node-api-headers').include_dir;
  } catch (error) {
    fail(`the node-api-headers package is missing (${error.message}); run npm install`);
  }
}

function configure() {
  if (!commandExists('cmake')) {
    fail(`cmake was not found. Install the build tools first, for example on Debian:\n` +
         `  sudo apt-get install -y ${debianPackages}`);
  }
  const compiler = process.env.CXX || 'g++';
  if (!commandExists(compiler)) {
    fail(`the C++ compiler ${compiler} was not found. Install it first, for example on Debian:\n` +
         `  sudo apt-get install -y ${debianPackages}`);
  }
  // CMake's default generator on Linux writes Makefiles.
  if (!process.env.CMAKE_GENERATOR && !commandExists('make')) {
    fail(`make was not found. Install it first, for example on Debian:\n` +
         `  sudo apt-get install -y ${debianPackages}`);
  }
  run('cmake', ['-S', root, '-B', buildDir, '-DCMAKE_BUILD_TYPE=Release',
                `-DNODE_API_HEADERS_DIR=${nodeApiHeadersDir()}`]);
}

function build() {
  run('cmake', ['--build', buildDir, '-j', String(jobCount())]);
}

module.exports = { configure, build, buildDir, jobCount };

if (require.main === module) {
  configure();
  build();
}
