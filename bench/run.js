#!/usr/bin/env node
'use strict';
// `npm run bench`: runs every benchmark tool built from bench/*.cpp, one after the other, then
// the add-on's own throughput benchmarks (synchronous and async) and the side-by-side parse
// comparison with parse5.
// Arguments are passed on to each C++ tool, for example --benchmark_filter=Serialize.

const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { buildForDevelopment, buildDir } = require('../scripts/build.js');

buildForDevelopment();

const entries = fs.readdirSync(__dirname).sort();
const sources = entries.filter((name) => name.endsWith('.cpp'));
const scripts = ['inline_corpus.js', 'async_throughput.js', 'compare_parse5.js'];

let failed = false;
for (const source of sources) {
  const tool = path.join(buildDir, path.basename(source, '.cpp'));
  if (!fs.existsSync(tool)) {
    console.error(`parvane: ${tool} was not built (is Google Benchmark installed? ` +
                  'Debian: libbenchmark-dev)');
    failed = true;
    continue;
  }
  console.error(`> ${tool}`);
  const result = spawnSync(tool, process.argv.slice(2), { stdio: 'inherit' });
  if (result.error || result.status !== 0) {
    console.error(`parvane: ${path.basename(tool)} failed`);
    failed = true;
  }
}
for (const script of scripts) {
  console.error(`> node ${script}`);
  const result = spawnSync(process.execPath, [path.join(__dirname, script)], { stdio: 'inherit' });
  if (result.error || result.status !== 0) {
    console.error(`parvane: ${script} failed`);
    failed = true;
  }
}
process.exitCode = failed ? 1 : 0;
