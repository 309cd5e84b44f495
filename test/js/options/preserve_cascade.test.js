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
  // An inlined important declaration must lose to the kept rule on the div but beat a less
  // specific kept important one, which applies without the first on wider screens: the style
  // attribute cannot do both, and the kept rule that must win is reported.
  const html = '<style>.a { color: red !important; } @media (max-width: 600px) { ' +
               '.a.b { color: blue !important; } } @media (max-width: 800px) { ' +
               'div { color: green !important; } }</style><div class="a b">x</div>';
  const { report } = inlineReport(html, { keepAtRules: true, preserveCascade: true });
  assert.deepEqual(report.cascade, [{ selector: '.a.b', property: 'color', elements: [4] }]);
  assert.deepEqual(inlineReport(responsive, { keepAtRules: true, preserveCascade: true })
                       .report.cascade, []);
});

test('an inversion that cannot show is not reported', () => {
  // The inlined `.w` width must beat the `*` rule and lose to the `table` one; written normal,
  // it loses to both, which shows only where the `*` rule applies without the `table` one.
  const cases = [
    // A narrower width implies the wider one: the table rule applies wherever the * rule does.
    { narrow: '*[class*=w]', wide: 'table[class*=w]', widths: ['300px', '320px'], cascade: [] },
    // Reversed, the * rule alone applies between 505px and 650px, where it must lose.
    { narrow: 'table[class*=w]', wide: '*[class*=w]', widths: ['320px', '300px'],
      cascade: [{ selector: 'table[class*=w]', property: 'width', elements: [4] }] },
    // Of one value, which of the two wins does not show.
    { narrow: 'table[class*=w]', wide: '*[class*=w]', widths: ['320px', '100%'], cascade: [] },
  ];
  for (const { narrow, wide, widths, cascade } of cases) {
    const html = `<style>
      @media (max-width: 505px) { ${narrow} { width: ${widths[0]} !important; } }
      @media (max-width: 650px) { ${wide} { width: ${widths[1]} !important; } }
      .w { width: 100% !important; }
      </style><table class="w"><tr><td>x</td></tr></table>`;
    const { report } = inlineReport(html, { keepAtRules: true, preserveCascade: true });
    assert.deepEqual(report.cascade, cascade, `${narrow} ${widths}`);
  }
});

test('past its work allowance the analysis gives up, writes the kept rules as they are and ' +
     'reports every kept declaration on its elements', () => {
  // Each kept rule meets every other on the one paragraph; their pairs grow with the square of
  // the rules, which a hostile stylesheet could make arbitrarily many.
  const colour = (i) => `#${(i % 4096).toString(16).padStart(3, '0')}`;
  const rules = (count) => Array.from({ length: count }, (_, i) =>
    `@media (max-width: ${600 + i}px) { .a { color: ${colour(i)}; } }`).join(' ');
  const options = { keepAtRules: true, preserveCascade: true };
  const few = inlineReport(`<style>p { color: red; } ${rules(10)}</style><p class="a">x</p>`,
                           options);
  assert.match(few.html, /max-width: 600px\) \{ \.a \{ color: #000 !important; \}/);

  const count = 6000;
  const html = `<style>p { color: red; } ${rules(count)}</style><p class="a">x</p>`;
  const many = inlineReport(html, options);
  assert.doesNotMatch(many.html.slice(0, many.html.indexOf('</style>')), /#[0-9a-f]{3} !important/);
  assert.equal(many.report.cascade.length, count);
  assert.deepEqual(many.report.cascade[0], { selector: '.a', property: 'color', elements: [4] });
  assert.equal(many.html, inline(html, { keepAtRules: true, preserveCascade: true }));
});

test('--preserve-cascade', () => {
  const cli = path.join(repoRoot, 'bin', 'parvane.js');
  const run = spawnSync(process.execPath, [cli, '--keep-at-rules', '--preserve-cascade'],
                        { input: responsive, encoding: 'utf8' });
  assert.equal(run.status, 0, run.stderr);
  assert.match(run.stdout, /width: 100% !important/);
});
