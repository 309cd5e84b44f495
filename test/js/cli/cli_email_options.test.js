'use strict';
// The command-line flags of the options for e-mail templates, each beside the option it sets.

const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const path = require('node:path');
const { test } = require('node:test');
const { inline } = require('parvane');
const { repoRoot } = require('../helpers.js');

const cli = path.join(repoRoot, 'bin', 'parvane.js');

function parvane(args, input) {
  return spawnSync(process.execPath, [cli, ...args, '-'], { input, encoding: 'utf8' });
}

const cases = [
  {
    flags: ['--invalid-style-attributes', 'keep'],
    options: { invalidStyleAttributes: 'keep' },
    html: '<style>p{color:red}</style><p style="{{extra}}">x</p>',
  },
  {
    flags: ['--keep-uninlinable'],
    options: { keepUninlinable: true },
    html: '<style>a:hover{color:red}</style><a>x</a>',
  },
  {
    flags: ['--keep-uninlinable', '--important-uninlinable'],
    options: { keepUninlinable: true, importantUninlinable: true },
    html: '<style>a:hover{color:red}</style><a>x</a>',
  },
  {
    flags: ['--keep-imports'],
    options: { keepImports: true },
    html: '<style>@import "fonts.css"; a{color:red}</style><a>x</a>',
  },
  {
    flags: ['--keep-fallbacks'],
    options: { keepFallbacks: true },
    html: '<style>a{color:red;color:-x-new}</style><a>x</a>',
  },
  {
    flags: ['--resolve-nesting'],
    options: { resolveNesting: true },
    html: '<style>div{& a{color:red}}</style><div><a>x</a></div>',
  },
];

for (const { flags, options, html } of cases) {
  test(`${flags.join(' ')} sets ${JSON.stringify(options)}`, () => {
    const result = parvane(flags, html);
    assert.equal(result.status, 0, result.stderr);
    assert.equal(result.stdout, inline(html, options));
    assert.notEqual(result.stdout, parvane([], html).stdout, 'the flag changes the output');
  });
}

test('--invalid-style-attributes takes error or keep only', () => {
  const result = parvane(['--invalid-style-attributes', 'skip'], '<p>x</p>');
  assert.equal(result.status, 2);
  assert.match(result.stderr, /--invalid-style-attributes needs error or keep, got 'skip'/);
  assert.equal(parvane(['--invalid-style-attributes', 'error'], '<p>x</p>').status, 0);
});

test('--help names every flag', () => {
  const help = spawnSync(process.execPath, [cli, '--help'], { encoding: 'utf8' }).stdout;
  for (const flag of ['--invalid-style-attributes', '--keep-uninlinable',
                      '--important-uninlinable', '--keep-imports',
                      '--keep-fallbacks', '--resolve-nesting']) {
    assert.ok(help.includes(flag), flag);
  }
});
