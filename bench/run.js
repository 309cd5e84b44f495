#!/usr/bin/env node
'use strict';
// `npm run bench`: builds, runs every C++ benchmark tool built from bench/*.cpp, then times
// parvane side by side with the other inliners on the same inputs (bench/compare/) and prints
// the tables; the chart and the full results go to bench/results/.
//
//   --json           print the results as JSON on standard output (tool output goes to stderr)
//   --compare-only   skip the C++ tools
//   --cpp-only       skip the side-by-side comparison
// Every --benchmark_* argument is passed on to the C++ tools, for example
// --benchmark_filter=Serialize.

const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { buildDir } = require('../scripts/build.js');
const { buildInputs } = require('./compare/inputs.js');
const { tools } = require('./compare/tools.js');
const { runAll } = require('./compare/runner.js');
const { markdown } = require('./compare/report.js');
const { chart } = require('./compare/chart.js');
const { memoryPerCall, memoryMarkdown } = require('./memory_per_call.js');
const { hostileTable, hostileText } = require('./hostile.js');
const { abortLatencyTable, abortLatencyMarkdown } = require('./abort_latency.js');
const { scaling: measureScaling, scalingMarkdown } = require('./scaling.js');
const { growth: measureGrowth, growthMarkdown } = require('./growth.js');
const { wasmRatio: measureWasmRatio, wasmRatioMarkdown } = require('./wasm_ratio.js');

const args = process.argv.slice(2);
const asJson = args.includes('--json');
const runCpp = !args.includes('--compare-only');
const runCompare = !args.includes('--cpp-only');
const cppArgs = args.filter((arg) => arg.startsWith('--benchmark_'));
const resultsDir = path.join(__dirname, 'results');
const cppResultsDir = path.join(buildDir, 'bench-results');

function machine() {
  const cpuinfo = fs.existsSync('/proc/cpuinfo') ? fs.readFileSync('/proc/cpuinfo', 'utf8') : '';
  const model = cpuinfo.match(/^model name\s*:\s*(.+)$/m)?.[1] ?? os.cpus()[0]?.model ?? 'unknown';
  const cores = os.availableParallelism ? os.availableParallelism() : os.cpus().length;
  return { cpu: model.trim(), cores, node: process.version, platform: `${os.type()} ${os.release()}` };
}

// Runs each C++ tool, its console output shown as it goes and its JSON kept for the report.
function runCppTools() {
  fs.mkdirSync(cppResultsDir, { recursive: true });
  const results = {};
  let failed = false;
  for (const source of fs.readdirSync(__dirname).filter((name) => name.endsWith('.cpp')).sort()) {
    const name = path.basename(source, '.cpp');
    const tool = path.join(buildDir, name);
    if (!fs.existsSync(tool)) {
      console.error(`parvane: ${tool} was not built (is Google Benchmark installed? ` +
                    'Debian: libbenchmark-dev)');
      failed = true;
      continue;
    }
    const out = path.join(cppResultsDir, `${name}.json`);
    fs.rmSync(out, { force: true });
    console.error(`> ${tool}`);
    const result = spawnSync(tool, [...cppArgs, `--benchmark_out=${out}`,
                                    '--benchmark_out_format=json'],
                             { stdio: ['ignore', asJson ? 2 : 'inherit', 'inherit'] });
    if (result.error || result.status !== 0) {
      console.error(`parvane: ${name} failed`);
      failed = true;
      continue;
    }
    // A filter that matches none of a tool's benchmarks leaves its output file empty.
    const text = fs.existsSync(out) ? fs.readFileSync(out, 'utf8') : '';
    if (text) results[name] = JSON.parse(text);
  }
  return { results, failed };
}

async function runComparison(cpp) {
  const inputs = buildInputs();
  console.error('> side by side');
  // The load average at both ends shows how busy the machine was besides this run.
  const loadBefore = os.loadavg()[0];
  const run = await runAll(tools, inputs, (line) => console.error(line));
  console.error('> threads and workers (bench/scaling.js)');
  const scaling = await measureScaling();
  console.error('> growth per template (bench/growth.js)');
  const growth = measureGrowth();
  console.error('> WebAssembly ÷ native, in turn in one process (bench/wasm_ratio.js)');
  const wasmRatio = measureWasmRatio();
  const info = { ...machine(), loadAverage: [loadBefore, os.loadavg()[0]] };
  const report = { inputs, tools, ...run, cpp, scaling, growth, wasmRatio };
  fs.mkdirSync(resultsDir, { recursive: true });
  const title = `Median time per document: ${info.cpu}, ${info.cores} cores`;
  fs.writeFileSync(path.join(resultsDir, 'chart.svg'), chart({ ...report, title }));
  const json = {
    machine: info,
    inputs: inputs.map(({ name, label, bytes, documents }) =>
      ({ name, label, bytes, documents: documents.length })),
    tools: tools.map(({ name, label, role }) => ({ name, label, role })),
    results: run.results,
    unavailable: run.unavailable,
    schedule: run.schedule,
    cpp,
    scaling,
    growth,
    wasmRatio,
  };
  fs.writeFileSync(path.join(resultsDir, 'results.json'), `${JSON.stringify(json, null, 2)}\n`);
  const load = info.loadAverage.map((value) => value.toFixed(1)).join(' → ');
  return { json, text: `Machine: ${info.cpu}, ${info.cores} cores, Node.js ${info.node}, ` +
                       `load average ${load} over the run\n\n` +
                       `${markdown(report)}\n\nChart: ${path.join(resultsDir, 'chart.svg')}\n\n` +
                       `Threads and workers:\n\n${scalingMarkdown(scaling)}\n\n` +
                       `Growth per template, inline() and its floor timed in turn:\n\n` +
                       `${growthMarkdown(growth)}\n\n` +
                       `WebAssembly ÷ native on the corpus, in turn in one process:\n\n` +
                       `${wasmRatioMarkdown(wasmRatio)}` };
}

// Builds in a child process whose output goes to stderr, so that --json leaves stdout clean.
function buildAll() {
  const script = `require(${JSON.stringify(require.resolve('../scripts/build.js'))})
    .buildForDevelopment();`;
  const result = spawnSync(process.execPath, ['-e', script], { stdio: ['ignore', 2, 'inherit'] });
  if (result.status !== 0) process.exit(1);
}

async function main() {
  buildAll();
  const cpp = runCpp ? runCppTools() : { results: {}, failed: false };
  if (runCompare) {
    const { json, text } = await runComparison(cpp.results);
    // Each call in a fresh process: the peak resident growth of one call, which no timing moves.
    const memory = memoryPerCall();
    console.error('> hostile documents');
    const hostile = hostileTable();
    console.error('> abort latency');
    const abortLatency = abortLatencyTable();
    console.log(asJson ? JSON.stringify({ ...json, memory, hostile, abortLatency }, null, 2)
                       : `${text}\n\nMemory of one call (peak resident growth):\n\n${memoryMarkdown(memory)}` +
                         `\n\nHostile documents (time at 1×, 2×, 10×; memory of one call at 10×):\n\n` +
                         `${hostileText(hostile)}\n\nAbort: how soon an aborted call frees its thread:\n\n` +
                         abortLatencyMarkdown(abortLatency));
  } else if (asJson) {
    console.log(JSON.stringify({ machine: machine(), cpp: cpp.results }, null, 2));
  }
  process.exitCode = cpp.failed ? 1 : 0;
}

main();
