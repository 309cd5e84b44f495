'use strict';
// The tools of the side-by-side benchmark: how to start each one's worker, and why a tool that
// cannot run here is left out.

const fs = require('node:fs');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const root = path.resolve(__dirname, '..', '..');
const benchDir = path.resolve(__dirname, '..');
const buildDir = path.join(root, 'build');
const nodeWorker = path.join(__dirname, 'node_worker.js');
// Debian's Go packages (golang-github-aymerick-douceur-dev and its dependencies) live here.
const debianGoPath = '/usr/share/gocode';
const douceurBinary = path.join(buildDir, 'douceur_bench');

function nodeTool(name, label, role, unavailable = () => null) {
  return { name, label, role, command: process.execPath, args: ['--expose-gc', nodeWorker, name],
           unavailable };
}

function benchPackageMissing(name) {
  try {
    require.resolve(name, { paths: [benchDir] });
    return null;
  } catch {
    return `${name} is not installed (npm install --prefix bench)`;
  }
}

function asyncFormMissing() {
  // Hook for the async form: both rows are timed as soon as the add-on exports inlineAsync.
  return typeof require(root).inlineAsync === 'function' ? null : 'no inlineAsync export yet';
}

function wasmMissing() {
  return fs.existsSync(path.join(root, 'dist', 'parvane.wasm')) ?
    null : 'the WebAssembly build is not built (npm run build:wasm)';
}

function premailerMissing() {
  const probe = spawnSync('ruby', ['-e', 'require "premailer"; require "nokogiri"'],
                          { stdio: 'ignore' });
  if (probe.error) return 'ruby is not installed';
  return probe.status === 0 ? null : 'premailer is not importable (Debian: ruby-premailer)';
}

// Builds the douceur worker offline against Debian's Go packages, in GOPATH mode so that no
// module is ever fetched.
function douceurMissing() {
  if (spawnSync('go', ['version'], { stdio: 'ignore' }).error) return 'go is not installed';
  if (!fs.existsSync(path.join(debianGoPath, 'src/github.com/aymerick/douceur'))) {
    return 'douceur is not installed (Debian: golang-github-aymerick-douceur-dev)';
  }
  const env = { ...process.env, GO111MODULE: 'off', GOPATH: debianGoPath, GOPROXY: 'off',
                GOFLAGS: '', GOCACHE: path.join(buildDir, 'go-cache') };
  const result = spawnSync('go', ['build', '-o', douceurBinary, '.'],
                           { cwd: path.join(__dirname, 'douceur'), env, encoding: 'utf8' });
  return result.status === 0 ? null : `the douceur worker did not build: ${result.stderr.trim()}`;
}

// role: 'subject' is what the ratios are taken against, 'peer' another inliner, 'floor' a
// parse and serialize with no CSS.
const tools = [
  nodeTool('parvane', 'parvane inline()', 'subject'),
  nodeTool('parvane-validated', 'parvane inline() validateValues', 'subject'),
  nodeTool('parvane-async-1', 'parvane inlineAsync() ×1', 'subject', asyncFormMissing),
  nodeTool('parvane-async-8', 'parvane inlineAsync() ×8', 'subject', asyncFormMissing),
  nodeTool('parvane-wasm', 'parvane WebAssembly inline()', 'subject', wasmMissing),
  nodeTool('parvane-wasm-async-1', 'parvane WebAssembly inlineAsync() ×1', 'subject', wasmMissing),
  nodeTool('parvane-floor', 'parvane floor: no CSS', 'floor'),
  nodeTool('parse5', 'parse5 parse+serialize', 'floor', () => benchPackageMissing('parse5')),
  nodeTool('juice', 'juice', 'peer', () => benchPackageMissing('juice')),
  nodeTool('inline-css', 'inline-css', 'peer', () => benchPackageMissing('inline-css')),
  { name: 'premailer', label: 'premailer (Ruby)', role: 'peer', command: 'ruby',
    args: [path.join(__dirname, 'premailer_worker.rb')], unavailable: premailerMissing },
  { name: 'douceur', label: 'douceur (Go)', role: 'peer', command: douceurBinary, args: [],
    unavailable: douceurMissing },
];

module.exports = { tools };
