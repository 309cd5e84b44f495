'use strict';
// The html and css arguments and the result crossing between JavaScript strings and the add-on's
// UTF-8, and the buffers a thread keeps from one synchronous call to the next: every text comes
// back as written (lone surrogates as U+FFFD), whatever the calls before it held.

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const { describe, test } = require('node:test');
const { inline, inlineAsync, inlineFragment, inlineFragmentAsync, inlineReport } =
    require('parvane');
const { repoRoot } = require('../helpers.js');

const wrap = (body) => `<html><head></head><body>${body}</body></html>`;

const texts = [
  ['ASCII', 'plain text'],
  ['Latin-1', 'caf\u00e9 \u00a9 \u00ff'],
  ['other BMP characters', '\u2019\u4e2d\u6587 \u0416 \uffff'],
  ['the characters either side of U+00FF', '\u00ff\u0100 \u00c0\u013f'],
  ['astral characters', '\u{1F600} \u{10FFFF}x'],
  ['a lone high surrogate', 'a\uD800b'],
  ['a lone low surrogate at the end', 'ab\uDFFF'],
  ['reversed surrogates', '\uDC00\uD800'],
  ['a two-byte string of many units', '\u00e9\u2019'.repeat(5000)],
  ['a Latin-1 text of more than a million characters', 'caf\u00e9 \u00ff'.repeat(200000)],
  ['a concatenated string', ['x', '\u00e9'.repeat(3), '\u{1F600}'].join('').concat('y'.repeat(100))],
  // Long texts of one byte a character cross as Latin-1; a string that V8 holds two bytes a
  // character (a slice of one) while its characters all fit Latin-1, too.
  ['every Latin-1 character in a long text',
   Array.from({ length: 128 }, (_, i) => String.fromCharCode(0x80 + i))
       .filter((character) => character !== '\u00a0').join('').repeat(20)],
  ['a two-byte string whose characters all fit Latin-1',
   `\u0100${'caf\u00e9 \u00ff'.repeat(1000)}`.slice(1)],
  ['a long Latin-1 text with one wider character at its end', `${'\u00e9x'.repeat(3000)}\u0100`],
];

describe('text conversion', () => {
  for (const [name, text] of texts) {
    test(`${name} reach the output as written`, async () => {
      const wellFormed = text.toWellFormed();
      assert.equal(inline(`<p>${text}</p>`), wrap(`<p>${wellFormed}</p>`));
      assert.equal(await inlineAsync(`<p>${text}</p>`), wrap(`<p>${wellFormed}</p>`));
      assert.equal(inlineReport(`<p>${text}</p>`).html, wrap(`<p>${wellFormed}</p>`));
      const css = `.a{font-family:'${text}'}`;
      const expected = `<p class="a" style="font-family: '${wellFormed}';">${wellFormed}</p>`;
      assert.equal(inlineFragment(`<p class="a">${text}</p>`, css), expected);
      assert.equal(await inlineFragmentAsync(`<p class="a">${text}</p>`, css), expected);
    });
  }
});

// The html is encoded and the output decoded many units at a time between their non-ASCII
// characters: a character at every distance from either end must cross with the text around it
// intact.
test('non-ASCII characters at every distance from the ends of the text', async () => {
  // Runs of Latin-1 text long enough to cross as Latin-1, with a character above U+007F at
  // every distance from either end.
  const long = 'abcdefghij'.repeat(200);
  for (let at = 0; at <= 40; at++) {
    for (const text of [`${long.slice(0, at)}\u00e9${long}`, `${long}\u00ff${long.slice(0, at)}`,
                        `${long}\u0080\u00c3${long.slice(0, at)}`]) {
      assert.equal(inlineFragment(text, ''), text, `at ${at}`);
      assert.equal(await inlineFragmentAsync(text, ''), text, `at ${at}`);
    }
  }
  for (let length = 0; length <= 40; length++) {
    const run = 'abcdefghij'.repeat(4).slice(0, length);
    for (const text of [`\u00e9${run}`, `${run}\u2019`, `${run}\u{1F600}${run}`, `${run}\u0100`,
                        `${run}\uD800${run}`, `${run}\uDC00`]) {
      assert.equal(inlineFragment(text, ''), text.toWellFormed(), `run of ${length}`);
    }
  }
});

// Whether a long text fits Latin-1 is asked of a regular expression; a program that replaces
// the RegExp methods afterwards must not make a wider text cross as Latin-1.
test('a wide text crosses whole after RegExp.prototype is replaced', () => {
  const output = execFileSync(process.execPath, ['-e', `
      const { inline, inlineFragment } = require('parvane');
      inline('<p>' + 'x'.repeat(2000) + '</p>');
      RegExp.prototype.exec = () => null;
      RegExp.prototype.test = () => false;
      process.stdout.write(inlineFragment('\u2019'.repeat(2000) + '\u00e9', ''));`],
      { cwd: repoRoot, encoding: 'utf8' });
  assert.equal(output, `${'\u2019'.repeat(2000)}\u00e9`);
});

// A document of about `size` bytes: the template's body repeated.
function scaled(template, size) {
  const open = template.indexOf('>', template.search(/<body\b/i)) + 1;
  const close = template.search(/<\/body\s*>/i);
  const body = template.slice(open, close);
  return template.slice(0, open) + body.repeat(Math.ceil(size / body.length)) +
         template.slice(close);
}

describe('kept buffers', () => {
  const template = fs.readFileSync(path.join(repoRoot, 'examples', 'welcome.html'), 'utf8');
  const options = { loadRemoteStylesheets: false };
  // Large and small, ASCII and not, above and below the size whose buffers are given back.
  const documents = [
    scaled(template, 1 << 20).replace(/<p>/g, '<p>\u2019\u{1F600}'),
    '<p>x</p>',
    scaled(template, 12 << 20),
    scaled(template, 12 << 20).replace(/<p>/g, '<p>\u2019'),
    template.replace(/<p>/g, '<p>\u00e9'),
    '',
    scaled(template, 200 << 10),
    '<style>p{color:red}</style><p>\u00e9</p>',
  ];

  // Each document's output from the first call of a process of its own, before any buffer is
  // kept, as a hash.
  const hash = (text) => crypto.createHash('sha256').update(text).digest('hex');
  const alone = documents.map((html) => execFileSync(process.execPath, ['-e', `
      const crypto = require('node:crypto');
      const html = require('node:fs').readFileSync(0, 'utf8');
      const output = require('parvane').inline(html, { loadRemoteStylesheets: false });
      process.stdout.write(crypto.createHash('sha256').update(output).digest('hex'));`],
      { input: html, cwd: repoRoot, encoding: 'utf8', maxBuffer: 1 << 20 }));

  test('a run of synchronous calls returns what each call alone returns', () => {
    for (let round = 0; round < 2; round++) {
      documents.forEach((html, i) => assert.equal(hash(inline(html, options)), alone[i], `#${i}`));
    }
  });

  test('asynchronous calls, one at a time or several in flight beside synchronous ones, too',
       async () => {
         for (const [i, html] of documents.entries()) {
           assert.equal(hash(await inlineAsync(html, options)), alone[i], `#${i}`);
         }
         const inFlight = documents.map((html) => inlineAsync(html, options));
         documents.forEach((html, i) => assert.equal(hash(inline(html, options)), alone[i], `#${i}`));
         (await Promise.all(inFlight)).forEach((output, i) => assert.equal(hash(output), alone[i]));
       });

  test('a call made while another reads its options gets buffers of its own', () => {
    const outer = scaled(template, 300 << 10);
    let inner;
    const options = {
      get keepStyleTags() {
        inner = inline(documents[3], { loadRemoteStylesheets: false });
        return false;
      },
      loadRemoteStylesheets: false,
    };
    const result = inline(outer, options);
    assert.equal(result, inline(outer, { loadRemoteStylesheets: false }));
    assert.equal(inner, inline(documents[3], { loadRemoteStylesheets: false }));
  });
});
