'use strict';
// The memory of one call: the peak resident growth of a single inline() on one scaled document,
// each measured in a fresh process so that no earlier call's heap hides the growth. Run as a
// script it prints one table; run with --one it measures one call and prints one JSON line.
//
//   node bench/memory_per_call.js                      the table, both templates, every size
//   node bench/memory_per_call.js --one FILE SIZE      one measurement (what the table runs)

const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { corpusDir } = require('../test/test_data.js');
const { scaled, KiB, MiB } = require('./compare/inputs.js');

const templates = ['mailchimp/responsive-templates-base_boxed_2column_query.html',
                   'postmark/basic-full-receipt.html'];
const sizes = [100 * KiB, MiB, 10 * MiB];

function statusKiB(field) {
  const match = fs.readFileSync('/proc/self/status', 'utf8').match(new RegExp(`^${field}:\\s+(\\d+)`, 'm'));
  return Number(match[1]);
}

// The document is built, encoded and the add-on loaded before the peak is reset, so only the
// call itself is counted: the growth is its buffers, the tree, the CSS and the output string.
// A second call on the same document, once the first one's result is collected, tells what a
// call peaks at after one of its size, with what that one left resident (againGrowthBytes, from
// the same start).
function measureOne(file, size) {
  const parvane = require('..');
  const html = scaled(fs.readFileSync(path.join(corpusDir, file), 'utf8'), size);
  const bytes = Buffer.byteLength(html);
  const options = { loadRemoteStylesheets: false };
  parvane.inline('<p>warm-up</p>', options);
  global.gc?.();
  fs.writeFileSync('/proc/self/clear_refs', '5');
  const startKiB = statusKiB('VmRSS');
  let output = parvane.inline(html, options);
  const peakKiB = statusKiB('VmHWM');
  const outputBytes = Buffer.byteLength(output);
  output = null;
  global.gc?.();
  parvane.inline(html, options);
  const againKiB = statusKiB('VmHWM');
  return { file, bytes, outputBytes, growthBytes: (peakKiB - startKiB) * 1024,
           againGrowthBytes: (againKiB - startKiB) * 1024 };
}

function table() {
  const rows = [];
  for (const file of templates) {
    for (const size of sizes) {
      const child = spawnSync(process.execPath, ['--expose-gc', __filename, '--one', file, String(size)],
                              { encoding: 'utf8' });
      if (child.status !== 0) throw new Error(`memory_per_call: ${file} ${size}: ${child.stderr}`);
      rows.push(JSON.parse(child.stdout));
    }
  }
  return rows;
}

function markdown(rows) {
  const lines = ['| Document | Input | Output | Peak growth | Growth ÷ input | After a call of its size ÷ input |',
                 '|---|---:|---:|---:|---:|---:|'];
  for (const row of rows) {
    lines.push(`| ${row.file} | ${(row.bytes / KiB).toFixed(0)} KiB | ${(row.outputBytes / KiB).toFixed(0)} KiB | ` +
               `${(row.growthBytes / MiB).toFixed(1)} MiB | ${(row.growthBytes / row.bytes).toFixed(2)} × | ` +
               `${(row.againGrowthBytes / row.bytes).toFixed(2)} × |`);
  }
  return lines.join('\n');
}

module.exports = { memoryPerCall: table, memoryMarkdown: markdown };

if (require.main === module) {
  const args = process.argv.slice(2);
  if (args[0] === '--one') {
    console.log(JSON.stringify(measureOne(args[1], Number(args[2]))));
  } else {
    console.log(markdown(table()));
  }
}
