'use strict';
// The WebAssembly module's own byte functions (memcpy, memmove, memset, memchr, memcmp) against
// a plain reference, byte for byte over a region larger than the call: every size around their
// steps (16, 32 and the bulk size, 512), at several alignments, and for memmove every overlap.

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { describe, test } = require('node:test');
const { nativeOnly, repoRoot } = require('../helpers.js');

const skip = nativeOnly('tests parvane/wasm itself, the same in either pass') ||
    (fs.existsSync(path.join(repoRoot, 'dist', 'parvane.wasm')) ? false :
      'the WebAssembly build is not built (npm run build:wasm)');

const sizes = [...Array(70).keys(), 127, 128, 129, 255, 256, 257,
               ...Array.from({ length: 20 }, (_, i) => 500 + i), 1024, 1500];
const offsets = [0, 1, 3, 8, 15];
const regionSize = 4096;

describe('the WebAssembly module\'s byte functions', { skip }, () => {
  const { WasmInstance } = require('../../../lib/wasm/instance.js');
  const { nodeHost } = require('../../../lib/wasm/node_host.js');
  const instance = skip ? null : new WasmInstance(nodeHost());
  const exports = instance?.exports;
  const base = exports?.parvane_alloc(regionSize);
  const region = () => new Uint8Array(exports.memory.buffer, base, regionSize);
  // Fills the region with bytes that differ from their neighbours, high ones among them, and
  // returns a copy for the reference to work on.
  const fill = (seed) => {
    const bytes = region();
    for (let i = 0; i < regionSize; i++) bytes[i] = (i * 131 + seed * 29 + (i >> 7)) & 0xff;
    return bytes.slice();
  };
  const same = (expected, what) => {
    const actual = region();
    const at = expected.findIndex((byte, i) => byte !== actual[i]);
    assert.equal(at, -1, `${what}: byte ${at} is ${actual[at]}, not ${expected[at]}`);
  };

  test('memcpy copies exactly the bytes asked for, at any alignment', () => {
    for (const size of sizes) {
      for (const from of offsets) {
        for (const to of offsets) {
          const expected = fill(size);
          const target = 2048 + to;
          expected.copyWithin(target, from, from + size);
          assert.equal(exports.memcpy(base + target, base + from, size), base + target);
          same(expected, `memcpy of ${size} from ${from} to ${target}`);
        }
      }
    }
  });

  test('memmove copies overlapping ranges as if through a buffer, both ways', () => {
    for (const size of sizes) {
      for (const distance of [0, 1, 2, 7, 15, 16, 17, 31, 32, 33, 100, 511, 513]) {
        for (const [from, to] of [[100, 100 + distance], [100 + distance, 100]]) {
          const expected = fill(size + distance);
          expected.copyWithin(to, from, from + size);
          assert.equal(exports.memmove(base + to, base + from, size), base + to);
          same(expected, `memmove of ${size} from ${from} to ${to}`);
        }
      }
    }
  });

  test('memset writes the low byte of its value over exactly the bytes asked for', () => {
    for (const size of sizes) {
      for (const to of offsets) {
        for (const value of [0, 0xab, 0x1ff]) {
          const expected = fill(size);
          expected.fill(value & 0xff, 100 + to, 100 + to + size);
          assert.equal(exports.memset(base + 100 + to, value, size), base + 100 + to);
          same(expected, `memset of ${size} at ${100 + to} to ${value}`);
        }
      }
    }
  });

  test('memchr finds the first match within its range and none outside it', () => {
    const start = 101;
    for (const size of sizes) {
      const bytes = region();
      bytes.fill(0x61);
      // Matches just outside the range must not be found.
      bytes[start - 1] = 0xe9;
      bytes[start + size] = 0xe9;
      assert.equal(exports.memchr(base + start, 0xe9, size), 0, `memchr over ${size}, no match`);
      for (const at of new Set([0, 1, 15, 16, 17, size >> 1, size - 17, size - 16, size - 1])) {
        if (at < 0 || at >= size) continue;
        bytes[start + at] = 0xe9;
        if (at + 3 < size) bytes[start + at + 3] = 0xe9;
        assert.equal(exports.memchr(base + start, 0x1e9, size), base + start + at,
                     `memchr over ${size}, match at ${at}`);
        bytes[start + at] = 0x61;
        if (at + 3 < size) bytes[start + at + 3] = 0x61;
      }
    }
  });

  test('memcmp orders by the first differing byte, as unsigned, and sees equal ranges equal', () => {
    for (const size of sizes) {
      const bytes = region();
      for (let i = 0; i < size + 1; i++) bytes[i] = bytes[2048 + i] = (i * 7) & 0xff;
      // A difference just past the range does not count.
      bytes[2048 + size] ^= 1;
      assert.equal(exports.memcmp(base, base + 2048, size), 0, `memcmp of ${size} equal bytes`);
      for (const at of new Set([0, 1, 15, 16, 17, size >> 1, size - 1])) {
        if (at < 0 || at >= size) continue;
        const kept = bytes[at];
        bytes[at] = 0x10;
        bytes[2048 + at] = 0xf0;
        // Later differences the other way do not count either.
        if (at + 1 < size) bytes[at + 1] = 0xff;
        assert.ok(exports.memcmp(base, base + 2048, size) < 0, `memcmp of ${size}, below at ${at}`);
        assert.ok(exports.memcmp(base + 2048, base, size) > 0, `memcmp of ${size}, above at ${at}`);
        bytes[at] = bytes[2048 + at] = kept;
        if (at + 1 < size) bytes[at + 1] = bytes[2048 + at + 1];
      }
    }
  });
});
