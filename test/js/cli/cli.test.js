'use strict';
// The parvane command, run as a child process.

const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { describe, test } = require('node:test');
const { repoRoot, tempFolder } = require('../helpers.js');

const cli = path.join(repoRoot, 'bin', 'parvane.js');
const { missingTestData, testDataPath } = require('../../test_data.js');

function parvane(args, { input, cwd } = {}) {
  return spawnSync(process.execPath, [cli, ...args], { input, cwd, encoding: 'utf8' });
}

function assertFails(result, status, message) {
  assert.equal(result.status, status, result.stderr);
  assert.equal(result.stdout, '');
  assert.match(result.stderr, message);
}

const page = '<html><head><style>p{color:red}</style></head><body><p>x</p></body></html>';
const inlined = '<html><head></head><body><p style="color: red;">x</p></body></html>';

describe('one document', () => {
  const folder = tempFolder({
    'page.html': page,
    'linked.html': '<link rel="stylesheet" href="css/site.css"><p>x</p>',
    'css/site.css': 'p{margin:0}',
    'extra.css': 'p{color:green}',
    'bom.css': '\uFEFFp{color:blue}',
    'big.css': 'p{margin:0}',
    'big.html': '<link rel="stylesheet" href="big.css"><p>x</p>',
    'fragment.css': 'b{color:red}',
    'pseudo.css': 'p::before{content:"x"}',
  });

  test('a file to standard output', () => {
    const result = parvane([path.join(folder, 'page.html')]);
    assert.equal(result.stderr, '');
    assert.equal(result.status, 0);
    assert.equal(result.stdout, inlined);
  });

  test('standard input when no input is named and it is not a terminal', () => {
    const result = parvane([], { input: page });
    assert.equal(result.status, 0, result.stderr);
    assert.equal(result.stdout, inlined);
  });

  test('-o names a folder when it ends in / or is one, and a file otherwise', () => {
    const cases = [
      { output: path.join(folder, 'new', 'dir') + path.sep, written: 'new/dir/page.html' },
      { output: path.join(folder, 'css'), written: 'css/page.html' },
      { output: path.join(folder, 'named.html'), written: 'named.html' },
    ];
    for (const { output, written } of cases) {
      const result = parvane(['-o', output, path.join(folder, 'page.html')]);
      assert.equal(result.status, 0, result.stderr);
      assert.equal(fs.readFileSync(path.join(folder, written), 'utf8'), inlined, output);
    }
  });

  test('standard input to a file named by -o', () => {
    const target = path.join(folder, 'out', 'page.html');
    const result = parvane(['-', '-o', target], { input: page });
    assert.equal(result.status, 0, result.stderr);
    assert.equal(result.stdout, '');
    assert.equal(fs.readFileSync(target, 'utf8'), inlined);
  });

  test('flags reach the inliner', () => {
    const cases = [
      { args: ['--minify-css'], expected: '<p style="color:red">x</p>' },
      { args: ['--keep-style-tags'], expected: '<style>p{color:red}</style>' },
      { args: ['--no-inline-style-tags'], expected: '<body><p>x</p></body>' },
      { args: ['--extra-css', path.join(folder, 'extra.css')],
        expected: '<p style="color: green;">x</p>' },
      { args: ['--extra-css', path.join(folder, 'bom.css')],
        expected: '<p style="color: blue;">x</p>' },
      { args: ['--connect-timeout', '0', '--total-timeout', '5000', '--max-stylesheet-size', '1'],
        expected: '<p style="color: red;">x</p>' },
    ];
    for (const { args, expected } of cases) {
      const result = parvane([...args, '-'], { input: page });
      assert.equal(result.status, 0, result.stderr);
      assert.ok(result.stdout.includes(expected), `${args.join(' ')}: ${result.stdout}`);
    }
  });

  test('--apply-attributes and --resolve-css-variables reach the inliner', () => {
    const input = '<style>:root { --w: 80px } img { width: var(--w) }</style><img src="a.png">';
    const cases = [
      { args: [], expected: '<img src="a.png" style="width: var(--w);">' },
      { args: ['--resolve-css-variables'], expected: '<img src="a.png" style="width: 80px;">' },
      { args: ['--resolve-css-variables', '--apply-attributes'],
        expected: '<img src="a.png" style="width: 80px;" width="80">' },
    ];
    for (const { args, expected } of cases) {
      const result = parvane([...args, '-'], { input });
      assert.equal(result.status, 0, result.stderr);
      assert.ok(result.stdout.includes(expected), `${args.join(' ')}: ${result.stdout}`);
    }
  });

  test('the output options reach the inliner', () => {
    const input = '<style>@media print{p{x:y}} @font-face{font-family:F} p{color:red}</style>' +
                  '<p>x</p>';
    const cases = [
      { args: ['--keep-at-rule-names', 'font-face, page'],
        expected: '<head><style>@font-face{font-family:F} </style></head>' },
      { args: ['--excluded-properties', 'margin, color'], expected: '<p>x</p>' },
      { args: ['--inline-pseudo-elements', '--extra-css', path.join(folder, 'pseudo.css')],
        expected: '<p style="color: red;"><span>x</span>x</p>' },
      { args: ['--xml-mode', '--ascii-output'],
        expected: '<html xmlns="http://www.w3.org/1999/xhtml">' },
    ];
    for (const { args, expected } of cases) {
      const result = parvane([...args, '-'], { input });
      assert.equal(result.status, 0, result.stderr);
      assert.ok(result.stdout.includes(expected), `${args.join(' ')}: ${result.stdout}`);
    }
  });

  test('--max-stylesheet-size bounds the linked stylesheets', () => {
    const big = path.join(folder, 'big.html');
    assertFails(parvane(['--max-stylesheet-size', '10', big]), 1,
                /Stylesheet larger than 10 bytes: .*big\.css/);
    assert.equal(parvane(['--max-stylesheet-size', '11', big]).status, 0);
  });

  test('relative stylesheet links are read beside the document', () => {
    const result = parvane([path.join(folder, 'linked.html')], { cwd: repoRoot });
    assert.equal(result.status, 0, result.stderr);
    assert.ok(result.stdout.includes('<p style="margin: 0;">x</p>'), result.stdout);
    const keep = parvane(['--keep-link-tags', path.join(folder, 'linked.html')]);
    assert.ok(keep.stdout.includes('<link rel="stylesheet" href="css/site.css">'), keep.stdout);
    const off = parvane(['--no-load-remote-stylesheets', path.join(folder, 'linked.html')]);
    assert.ok(off.stdout.includes('<body><p>x</p></body>'), off.stdout);
  });

  test('a fragment with its CSS', () => {
    const result = parvane(['--fragment', '--css', path.join(folder, 'fragment.css'), '-'],
                           { input: '<p><b>a</b></p>' });
    assert.equal(result.status, 0, result.stderr);
    assert.equal(result.stdout, '<p><b style="color: red;">a</b></p>');
    const row = parvane(['--fragment', '--fragment-context', 'tbody', '--css',
                         path.join(folder, 'fragment.css'), '-'],
                        { input: '<tr><td><b>a</b></td></tr>' });
    assert.equal(row.stdout, '<tr><td><b style="color: red;">a</b></td></tr>', row.stderr);
  });

  test('a corpus template', { skip: missingTestData('corpus') ?? false }, () => {
    const template = testDataPath('corpus', 'postmark', 'basic-welcome.html');
    const result = parvane(['--keep-at-rules', template]);
    assert.equal(result.status, 0, result.stderr);
    assert.match(result.stdout, /<body[^>]* style="[^"]+"/);
    // The XHTML 1.0 Transitional doctype, identifiers and all: it sets limited-quirks mode.
    const [doctype] = fs.readFileSync(template, 'utf8').match(/^<!DOCTYPE html PUBLIC [^>]*>/);
    assert.ok(result.stdout.startsWith(doctype), result.stdout.slice(0, 200));
  });
});

describe('several documents', () => {
  test('a folder and a file into an output folder, quietly when stderr is no terminal', () => {
    const folder = tempFolder({
      'site/index.html': page,
      'site/mail/welcome.htm': page,
      'site/notes.txt': 'not html',
      'single.html': page,
    });
    const out = path.join(folder, 'out');
    const result = parvane(['-o', out, path.join(folder, 'site'),
                            path.join(folder, 'single.html')]);
    assert.equal(result.status, 0, result.stderr);
    assert.equal(result.stderr, '');
    for (const name of ['index.html', path.join('mail', 'welcome.htm'), 'single.html']) {
      assert.equal(fs.readFileSync(path.join(out, name), 'utf8'), inlined, name);
    }
    assert.equal(fs.existsSync(path.join(out, 'notes.txt')), false);
  });

  test('a failing document is reported and the others are still written', () => {
    const folder = tempFolder({
      'in/good.html': page,
      'in/bad.html': '<link rel="stylesheet" href="missing.css"><p>x</p>',
    });
    const out = path.join(folder, 'out');
    const result = parvane(['-o', out, path.join(folder, 'in')]);
    assert.equal(result.status, 1);
    assert.match(result.stderr, /bad\.html: Missing stylesheet file: missing\.css\n/);
    assert.match(result.stderr, /^parvane: 2 documents, 1 failed, \d+ bytes in, \d+ bytes out, [\d.]+ s\n$/m);
    assert.equal(fs.readFileSync(path.join(out, 'good.html'), 'utf8'), inlined);
  });

  test('a missing input among several is reported and the others are still written', () => {
    const folder = tempFolder({ 'a.html': page, 'c.html': page });
    const out = path.join(folder, 'out');
    const result = parvane(['-o', out, path.join(folder, 'a.html'), path.join(folder, 'b.html'),
                            path.join(folder, 'c.html')]);
    assert.equal(result.status, 1);
    assert.match(result.stderr, new RegExp(
        `^parvane: cannot read the input ${path.join(folder, 'b.html')}: ` +
        'no such file or directory\nparvane: 3 documents, 1 failed, 148 bytes in, ' +
        `${2 * inlined.length} bytes out, [\\d.]+ s\n$`));
    for (const name of ['a.html', 'c.html']) {
      assert.equal(fs.readFileSync(path.join(out, name), 'utf8'), inlined, name);
    }
  });

  test('the progress bar is drawn when stderr is a terminal', (t) => {
    const script = spawnSync('script', ['--version'], { encoding: 'utf8' });
    if (script.error) return t.skip('script(1) is not installed');
    const folder = tempFolder({ 'in/a.html': page, 'in/b.html': page });
    const command = [process.execPath, cli, '-o', path.join(folder, 'out'), path.join(folder, 'in')]
                        .map((word) => `'${word}'`).join(' ');
    const result = spawnSync('script', ['-qec', command, '/dev/null'], { encoding: 'utf8' });
    assert.equal(result.status, 0, result.stdout);
    assert.match(result.stdout, /\[#{15}\.{15}\] 1\/2 .*a\.html/);
    assert.match(result.stdout, /\[#{30}\] 2\/2 .*b\.html/);
    assert.match(result.stdout, /parvane: 2 documents, 0 failed, 148 bytes in, \d+ bytes out, [\d.]+ s/);
  });
});

test('--code-blocks passes the presets\' template code through', () => {
  const template = '<style>td{padding:0}</style><table>{{#each rows}}<tr><td>{{name}}</td></tr>' +
                   '{{/each}}</table><?php echo $footer ?>';
  const result = parvane(['--code-blocks', 'handlebars,php'], { input: template });
  assert.equal(result.status, 0, result.stderr);
  assert.equal(result.stdout, '<html><head></head><body><table>{{#each rows}}<tbody><tr>' +
               '<td style="padding: 0;">{{name}}</td></tr>{{/each}}</tbody></table>' +
               '<?php echo $footer ?></body></html>');
});

// 100 formatting elements recreated in each of 100 blocks: about 10,000 nodes from 1,100 bytes.
const misnested = `<p>${Array.from({ length: 100 }, (_, i) => `<b class=${i}>`).join('')}` +
                  '<p>x'.repeat(100);

describe('errors', () => {
  const folder = tempFolder({ 'a.html': page, 'b.html': page, 'misnested.html': misnested });
  const a = path.join(folder, 'a.html');
  const cases = [
    { args: ['--bogus', a], status: 2,
      message: /^parvane: unknown option '--bogus' \(a file whose name starts with - goes after --, as in: parvane -- --bogus\)\n/ },
    { args: ['-o'], status: 2, message: /^parvane: option -o, --output needs a value\n/ },
    { args: ['--base-url', 'images/', a], status: 2,
      message: /^parvane: --base-url needs an absolute URL .*, got 'images\/' \(relative URL without a base: images\/\)\n/ },
    { args: ['--cache-size', 'many', a], status: 2, message: /--cache-size needs a whole number/ },
    { args: ['--cache-size', '0', a], status: 2, message: /--cache-size needs a whole number/ },
    { args: ['--total-timeout', '2.5', a], status: 2, message: /--total-timeout needs a whole number/ },
    { args: ['--connect-timeout', '1s', a], status: 2,
      message: /--connect-timeout needs a whole number/ },
    { args: ['--max-tree-nodes-per-input-byte', 'x', a], status: 2,
      message: /--max-tree-nodes-per-input-byte needs a whole number/ },
    { args: ['--max-tree-nodes-per-input-byte', '1', path.join(folder, 'misnested.html')],
      status: 1, message: /Document tree exceeds \d+ nodes \(the limit for an input of \d+ bytes\)/ },
    { args: ['--fragment', a], status: 2, message: /--fragment needs the CSS to apply/ },
    { args: ['--code-blocks', 'handlebars,mustache', a], status: 2,
      message: /--code-blocks takes a list of handlebars, liquid, ejs, php, got 'mustache'/ },
    { args: ['--css', a, a], status: 2, message: /--css applies to fragments only/ },
    { args: ['--fragment-context', 'tr', a], status: 2,
      message: /--fragment-context applies to fragments only/ },
    { args: [a, path.join(folder, 'b.html'), path.join(folder, 'b.html')], status: 2,
      message: /need an output folder: -o DIR/ },
    { args: [path.join(folder, 'missing.html')], status: 1,
      message: /^parvane: cannot read the input .*missing\.html: no such file or directory\n$/ },
    { args: ['--extra-css', path.join(folder, 'none.css'), a], status: 1,
      message: /cannot read the extra CSS file .*none\.css: no such file or directory\n$/ },
    { args: ['-o', `${a}/`, path.join(folder, 'b.html')], status: 2,
      message: /names a folder, but .*a\.html is a file/ },
    { args: ['-o', a, a], status: 2, message: /refusing to overwrite the input/ },
    { args: ['-o', folder, folder], status: 2, message: /refusing to overwrite the input/ },
  ];
  for (const { args, status, message } of cases) {
    test(args.map((arg) => path.basename(arg)).join(' ') || '(no arguments)', () => {
      assertFails(parvane(args), status, message);
    });
  }

  test('no input is a usage error when standard input is a terminal', (t) => {
    const script = spawnSync('script', ['--version'], { encoding: 'utf8' });
    if (script.error) return t.skip('script(1) is not installed');
    const command = `'${process.execPath}' '${cli}'; echo "exit status $?"`;
    const result = spawnSync('script', ['-qec', command, '/dev/null'], { encoding: 'utf8' });
    assert.match(result.stdout, /parvane: no input given/);
    assert.match(result.stdout, /exit status 2/);
  });

  test('refusing to overwrite leaves the input as it was', () => {
    parvane(['-o', a, a]);
    assert.equal(fs.readFileSync(a, 'utf8'), page);
  });

  test('--help and --version', () => {
    const help = parvane(['--help']);
    assert.equal(help.status, 0);
    assert.match(help.stdout, /^Usage: parvane \[options\] \[FILE\|-\]/);
    for (const flag of ['--keep-style-tags', '--no-inline-style-tags', '--base-url', '--extra-css',
                        '--fragment', '--css', '--minify-css', '--keep-at-rules',
                        '--keep-link-tags', '--no-load-remote-stylesheets', '--cache-size',
                        '--max-tree-nodes-per-input-byte']) {
      assert.ok(help.stdout.includes(flag), flag);
    }
    assert.equal(parvane(['--version']).stdout, '0.18.0\n');
  });
});

test('--stylesheet-root and --allowed-origins confine the linked stylesheets', () => {
  const folder = tempFolder({ 'a.css': '.a{color:red}' });
  const page = (href) => `<link rel="stylesheet" href="${href}"><p class="a">x</p>`;
  const allowed = parvane(['--stylesheet-root', folder], { input: page(path.join(folder, 'a.css')) });
  assert.equal(allowed.status, 0, allowed.stderr);
  assert.match(allowed.stdout, /style="color: red;"/);
  const outside = parvane(['--stylesheet-root', folder], { input: page('/etc/passwd') });
  assert.equal(outside.status, 1);
  assert.match(outside.stderr, /Stylesheet outside stylesheetRoot: \/etc\/passwd/);
  const url = parvane(['--allowed-origins', ''], { input: page('http://127.0.0.1:9/a.css') });
  assert.equal(url.status, 1);
  assert.match(url.stderr, /Origin not in allowedOrigins: http:\/\/127\.0\.0\.1:9\/a\.css/);
});
