'use strict';
// Large results reach JavaScript in a buffer the string adopts where Node offers that (external
// strings), small ones as a copy. Either way the string holds the text as written, whatever the
// size about the point where the one gives way to the other, and an adopted buffer is freed
// with its string: when it is collected, and when its worker goes.

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const { describe, test } = require('node:test');
const { Worker } = require('node:worker_threads');
const { inlineFragment, inlineFragmentAsync } = require('parvane');
const { repoRoot } = require('../helpers.js');

const MiB = 1 << 20;

// A fragment without CSS comes back as written: a text of exactly `bytes` UTF-8 bytes, `wide`
// characters at both ends and, for a long one, all through it, the rest ASCII.
function textOf(wide, bytes, spread) {
  const wideBytes = Buffer.byteLength(wide);
  if (!spread) return wide + 'x'.repeat(bytes - 2 * wideBytes) + wide;
  // The unit's length is prime to every power of two, so that the wide characters fall at every
  // offset from the edges of the pieces the output is read in.
  const unit = `${wide}abcdefg`;
  const unitBytes = Buffer.byteLength(unit);
  const units = Math.floor((bytes - wideBytes) / unitBytes);
  return unit.repeat(units) + 'y'.repeat(bytes - wideBytes - units * unitBytes) + wide;
}

const forms = [
  ['ASCII', 'z'],
  ['Latin-1', '\u00e9\u00ff'],
  ['characters above U+00FF', '\u2019\u4e2d'],
  ['characters above U+FFFF', '\u{1F600}\u{10FFFF}'],
  ['every length of UTF-8 sequence', 'a\u00e9\u2019\u{1F600}'],
];
// About the size from which a result is adopted, and above the size whose buffers a thread
// keeps, where the output's pages go back while it is read.
const sizes = [MiB - 1, MiB, MiB + 1, 2 * MiB + 3, 9 * MiB + 5];

describe('result strings', () => {
  for (const [name, wide] of forms) {
    test(`${name} come back as written at every size about the adopted size`, async () => {
      for (const bytes of sizes) {
        const text = textOf(wide, bytes, bytes > 2 * MiB);
        assert.equal(Buffer.byteLength(text), bytes);
        assert.ok(inlineFragment(text, '') === text, `${bytes} bytes`);
        assert.ok((await inlineFragmentAsync(text, '')) === text, `${bytes} bytes, async`);
      }
    });
  }

  // Without their buffers freed, forty 6 MiB results would leave 240 MiB behind.
  test('the buffers of collected results are freed', () => {
    const output = execFileSync(process.execPath, ['--expose-gc', '-e', `
        const { inlineFragment, inlineFragmentAsync } = require('parvane');
        const texts = ['\\u00e9x'.repeat(2 << 20), '\\u2019x'.repeat(3 << 19),
                       '\\u{1F600}x'.repeat(1 << 20)];
        const rss = () => process.memoryUsage().rss;
        const settle = () => new Promise((resolve) => setImmediate(resolve));
        (async () => {
          let before;
          for (let round = 0; round < 16; round++) {
            for (const text of texts) {
              if (inlineFragment(text, '') !== text) throw new Error('sync result differs');
              if ((await inlineFragmentAsync(text, '')) !== text) throw new Error('async differs');
              global.gc();
              await settle();
            }
            if (round === 2) before = rss();
          }
          global.gc();
          await settle();
          process.stdout.write(String((rss() - before) / (1 << 20)));
        })();`], { cwd: repoRoot, encoding: 'utf8' });
    assert.ok(Number(output) < 48, `resident size grew by ${output} MiB`);
  });

  test('workers terminated while they hold adopted results', async () => {
    const source = `
        const { parentPort } = require('node:worker_threads');
        const { inlineFragment, inlineFragmentAsync } = require(${JSON.stringify(repoRoot)});
        (async () => {
          globalThis.held = [inlineFragment('\\u00e9x'.repeat(1 << 20), ''),
                             await inlineFragmentAsync('\\u{1F600}'.repeat(1 << 19), ''),
                             inlineFragment('\\u2019'.repeat(1 << 19), '')];
          parentPort.postMessage(globalThis.held.map((text) => text.length));
          setInterval(() => {}, 1000);
        })();`;
    for (let round = 0; round < 3; round++) {
      const workers = Array.from({ length: 4 }, () => new Worker(source, { eval: true }));
      const lengths = await Promise.all(workers.map((worker) => new Promise((resolve, reject) => {
        worker.once('message', resolve);
        worker.once('error', reject);
      })));
      for (const length of lengths) assert.deepEqual(length, [2 << 20, 1 << 20, 1 << 19]);
      await Promise.all(workers.map((worker) => worker.terminate()));
    }
    const text = '\u2019'.repeat(MiB);
    assert.ok(inlineFragment(text, '') === text);
  });
});
