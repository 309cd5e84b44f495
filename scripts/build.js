#!/usr/bin/env node
'use strict';
// Builds the native add-on from source with CMake into build/, where it takes precedence over a
// prebuilt binary. Run by `npm install` in a checkout (the prepare script), and in a project
// that depends on parvane by `npx parvane-build`: the package has no install script, so that
// npm, pnpm and bun, which block the install scripts of dependencies, install it alike. Needs
// cmake, make, a C++20 compiler and the development packages of libcurl and ICU. The Node-API
// headers come from the node-api-headers package, so nothing is downloaded here.
//
// Two kinds of build:
// - development (a git checkout, or PARVANE_DEVELOPMENT=1; `npm test` and `npm run bench`
//   always): compiler warnings are errors, the C++ tests and benchmarks are built as well, and
//   build/ is kept for incremental rebuilds;
// - consumer (the package installed from the registry or a tarball, or PARVANE_DEVELOPMENT=0):
//   warnings stay warnings, so that a newer compiler cannot break an install, only the add-on is
//   built, and build/ keeps nothing but the add-on.

const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const root = path.resolve(__dirname, '..');
const buildDir = path.join(root, 'build');
const addonFile = 'parvane.node';
const minimumCmake = [3, 20];

function fail(message) {
  console.error(`parvane: ${message}`);
  process.exit(1);
}

function missing(what, debianPackage) {
  fail(`${what} was not found. On Debian install it with: sudo apt-get install -y ${debianPackage}`);
}

// The first line `command --version` prints, or null when the command cannot be run.
function versionLine(command) {
  const probe = spawnSync(command, ['--version'], { encoding: 'utf8' });
  if (probe.error || probe.status !== 0) return null;
  return probe.stdout.split('\n')[0];
}

function run(command, args) {
  console.error(`> ${command} ${args.join(' ')}`);
  const result = spawnSync(command, args, { cwd: root, stdio: 'inherit' });
  if (result.error) fail(`could not run ${command}: ${result.error.message}`);
  if (result.status !== 0) fail(`${command} failed with exit status ${result.status} (see above)`);
}

// npm's JOBS convention (as node-gyp reads it) limits the parallel compile jobs.
function jobCount() {
  const requested = Number.parseInt(process.env.JOBS ?? '', 10);
  if (Number.isInteger(requested) && requested > 0) return requested;
  return os.availableParallelism ? os.availableParallelism() : os.cpus().length;
}

function isDevelopmentBuild() {
  const setting = process.env.PARVANE_DEVELOPMENT;
  if (setting === '1') return true;
  if (setting === '0') return false;
  if (setting) fail(`PARVANE_DEVELOPMENT must be 0 or 1, not '${setting}'`);
  // A worktree has a .git file, a clone a .git folder; a packed package has neither.
  return fs.existsSync(path.join(root, '.git'));
}

function nodeApiHeadersDir() {
  try {
    return require('node-api-headers').include_dir;
  } catch (error) {
    fail(`the node-api-headers package is missing (${error.message}); run npm install`);
  }
}

// Each missing tool is named with its Debian package before CMake runs; CMake itself names the
// missing libcurl and ICU development packages.
function checkTools() {
  const cmake = versionLine('cmake');
  if (cmake === null) missing('cmake', 'cmake');
  const version = /(\d+)\.(\d+)/.exec(cmake);
  if (version && (Number(version[1]) < minimumCmake[0] ||
                  (Number(version[1]) === minimumCmake[0] && Number(version[2]) < minimumCmake[1]))) {
    fail(`CMake ${minimumCmake.join('.')} or newer is needed, found "${cmake}". ` +
         'On Debian install a newer one with: sudo apt-get install -y cmake');
  }
  // Without CXX, CMake looks for c++ and then g++.
  const compilers = process.env.CXX ? [process.env.CXX] : ['c++', 'g++'];
  if (!compilers.some((compiler) => versionLine(compiler) !== null)) {
    missing(`the C++ compiler ${compilers.join(' or ')}`, 'g++');
  }
  // CMake's default generator on Linux writes Makefiles.
  if (!process.env.CMAKE_GENERATOR && versionLine('make') === null) missing('make', 'make');
}

function configure({ development = isDevelopmentBuild() } = {}) {
  checkTools();
  const onOff = (flag) => (flag ? 'ON' : 'OFF');
  run('cmake', ['-S', root, '-B', buildDir, '-DCMAKE_BUILD_TYPE=Release',
                `-DNODE_API_HEADERS_DIR=${nodeApiHeadersDir()}`,
                `-DPARVANE_WARNINGS_AS_ERRORS=${onOff(development)}`,
                `-DPARVANE_BUILD_TESTS=${onOff(development)}`,
                `-DPARVANE_BUILD_BENCH=${onOff(development)}`]);
}

function build() {
  run('cmake', ['--build', buildDir, '-j', String(jobCount())]);
}

// `npm test` and `npm run bench` need a development build: configured so unless it already is.
function buildForDevelopment() {
  const cache = path.join(buildDir, 'CMakeCache.txt');
  const cached = fs.existsSync(cache) ? fs.readFileSync(cache, 'utf8') : '';
  if (!/^PARVANE_WARNINGS_AS_ERRORS:BOOL=ON$/m.test(cached)) configure({ development: true });
  build();
}

// The static libraries and CMake files are needed only to rebuild.
function keepOnlyTheAddon() {
  for (const entry of fs.readdirSync(buildDir)) {
    if (entry !== addonFile) fs.rmSync(path.join(buildDir, entry), { recursive: true, force: true });
  }
}

module.exports = { buildForDevelopment, buildDir, jobCount };

// The prepare script builds a checkout. npm also runs it before packing, where a build is of no
// use, and may run it for a package installed from a tarball or a folder, which has its
// prebuilt add-on or is built by `npx parvane-build`.
function preparesNothing() {
  if (process.env.npm_lifecycle_event !== 'prepare') return false;
  return ['pack', 'publish'].includes(process.env.npm_command ?? '') ||
         !fs.existsSync(path.join(root, '.git'));
}

if (require.main === module && !preparesNothing()) {
  const development = isDevelopmentBuild();
  configure({ development });
  build();
  if (!development) keepOnlyTheAddon();
}
