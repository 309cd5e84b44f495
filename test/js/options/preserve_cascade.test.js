'use strict';
// preserveCascade: kept conditional rules written so that they still win, and lose, as in the
// source, through the package, the report and the command line.

const assert = require('node:assert/strict');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { test } = require('node:test');
const { inline, inlineReport } = require('parvane');
const { repoRoot } = require('../helpers.js');

const responsive = '<style>.column { width: 300px; } @media (max-width: 600px) ' +
                   '{ .column { width: 100%; } }</style><div class="column">x</div>';
const darkMode = '<style>.text { color: #222; } .brand.text { color: #c00; } ' +
                 '@media (prefers-color-scheme: dark) { .text { color: #eee; } }</style>' +
                 '<p class="text">a</p><p class="brand text">b</p>';

test('a responsive and a dark-mode template', () => {
  const options = { keepAtRules: true, preserveCascade: true };
  assert.equal(inline(responsive, options),
               '<html><head><style>@media (max-width: 600px) { .column { width: 100% ' +
               '!important; } } </style></head><body><div class="column" style="width: 300px;">' +
               'x</div></body></html>');
  assert.match(inline(darkMode, options),
               /\.text \{ color: #eee !important; \}.*<p class="text" style="color: #222;">a<\/p>.*<p class="brand text" style="color: #c00 !important;">b/s);
});

test('off by default, and without keepAtRules there is nothing to preserve', () => {
  assert.equal(inline(responsive, { keepAtRules: true, preserveCascade: false }),
               inline(responsive, { keepAtRules: true }));
  assert.equal(inline(responsive, { preserveCascade: true }), inline(responsive));
});

test('what no writing can preserve is reported with the rule and the elements', () => {
  // An inlined important declaration must lose to the kept rule on the first div but beat a
  // less specific kept important one there too: the style attribute cannot do both, and the
  // kept rule that must win is reported.
  const html = '<style>.a { color: red !important; } @media (max-width: 600px) { ' +
               '.a.b { color: blue !important; } div { color: green !important; } }</style>' +
               '<div class="a b">x</div>';
  const { report } = inlineReport(html, { keepAtRules: true, preserveCascade: true });
  assert.deepEqual(report.cascade, [{ selector: '.a.b', property: 'color', elements: [4] }]);
  assert.deepEqual(inlineReport(responsive, { keepAtRules: true, preserveCascade: true })
                       .report.cascade, []);
});

test('--preserve-cascade', () => {
  const cli = path.join(repoRoot, 'bin', 'parvane.js');
  const run = spawnSync(process.execPath, [cli, '--keep-at-rules', '--preserve-cascade'],
                        { input: responsive, encoding: 'utf8' });
  assert.equal(run.status, 0, run.stderr);
  assert.match(run.stdout, /width: 100% !important/);
});
