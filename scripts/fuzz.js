#!/usr/bin/env node
'use strict';
// `npm run fuzz -- [SECONDS] [TARGET...]`: builds the libFuzzer targets with clang into
// build-fuzz/, writes seed inputs from the third-party test data (PARVANE_TEST_DATA, by default
// ../shared), and runs every target (or the named ones) for SECONDS each (60 by default), at most JOBS (default 4) at a time. Exits non-zero when any
// target reports a finding; the failing input is kept in build-fuzz/findings/TARGET/.

const { spawn, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { writeSeeds } = require('./fuzz_seeds.js');
const { testDataDir } = require('../test/test_data.js');

const root = path.resolve(__dirname, '..');
const buildDir = path.join(root, 'build-fuzz');
const targets = ['html_parser_fuzzer', 'css_fuzzer', 'selector_fuzzer', 'url_fuzzer',
                 'inline_fuzzer', 'code_blocks_fuzzer'];

function run(command, args) {
  console.error(`> ${command} ${args.join(' ')}`);
  const result = spawnSync(command, args, { cwd: root, stdio: 'inherit' });
  if (result.error || result.status !== 0) {
    console.error(`parvane: ${command} failed`);
    process.exit(1);
  }
}

function parseArguments(argv) {
  let seconds = 60;
  const chosen = [];
  for (const argument of argv) {
    if (/^\d+$/.test(argument)) seconds = Number(argument);
    else if (targets.includes(argument)) chosen.push(argument);
    else {
      console.error(`parvane: unknown fuzz target ${argument}; the targets are ${targets.join(', ')}`);
      process.exit(2);
    }
  }
  return { seconds, chosen: chosen.length ? chosen : targets };
}

function parallelJobs() {
  const requested = Number.parseInt(process.env.JOBS ?? '', 10);
  return Number.isInteger(requested) && requested > 0 ? Math.min(requested, 4) : 4;
}

function build(jobs, chosen) {
  run('cmake', ['-S', root, '-B', buildDir, '-DCMAKE_BUILD_TYPE=RelWithDebInfo',
                '-DCMAKE_CXX_COMPILER=clang++', '-DPARVANE_BUILD_FUZZ=ON',
                '-DPARVANE_BUILD_ADDON=OFF', '-DPARVANE_BUILD_TESTS=OFF',
                '-DPARVANE_BUILD_BENCH=OFF']);
  run('cmake', ['--build', buildDir, '-j', String(jobs), '--target', ...chosen]);
}

// Runs one target; resolves to true when it ended without a finding.
function fuzz(target, seconds) {
  const name = target.replace(/_fuzzer$/, '');
  const corpus = path.join(buildDir, 'corpus', name);
  const seeds = path.join(buildDir, 'seeds', name);
  const findings = path.join(buildDir, 'findings', name);
  for (const dir of [corpus, findings]) fs.mkdirSync(dir, { recursive: true });
  const log = path.join(buildDir, `${name}.log`);
  const args = [`-max_total_time=${seconds}`, `-dict=${path.join(root, 'fuzz', `${name}.dict`)}`,
                '-timeout=20', '-rss_limit_mb=2560', '-max_len=65536', '-print_final_stats=1',
                `-artifact_prefix=${findings}/`, corpus, seeds];
  console.error(`> ${target} ${args.join(' ')}  (log: ${path.relative(root, log)})`);
  return new Promise((resolve) => {
    const out = fs.openSync(log, 'w');
    const child = spawn(path.join(buildDir, target), args, { stdio: ['ignore', out, out] });
    child.on('close', (status) => {
      fs.closeSync(out);
      const passed = status === 0;
      console.error(`${passed ? 'ok' : 'FINDING'}  ${target}` +
                    (passed ? '' : `: see ${path.relative(root, log)} and ${path.relative(root, findings)}`));
      resolve(passed);
    });
  });
}

async function main() {
  const { seconds, chosen } = parseArguments(process.argv.slice(2));
  const jobs = parallelJobs();
  build(jobs, chosen);
  writeSeeds(testDataDir, path.join(buildDir, 'seeds'));
  const queue = [...chosen];
  let allPassed = true;
  const worker = async () => {
    while (queue.length) {
      if (!(await fuzz(queue.shift(), seconds))) allPassed = false;
    }
  };
  await Promise.all(Array.from({ length: Math.min(jobs, chosen.length) }, worker));
  process.exitCode = allPassed ? 0 : 1;
}

main();
