'use strict';
// The command's options file, output forms, plain text and watch mode.

const assert = require('node:assert/strict');
const { spawn, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { describe, test } = require('node:test');
const { repoRoot, tempFolder } = require('../helpers.js');

const cli = path.join(repoRoot, 'bin', 'parvane.js');

function parvane(args, { input, cwd } = {}) {
  return spawnSync(process.execPath, [cli, ...args], { input, cwd, encoding: 'utf8' });
}

const page = '<style>p { color: red } @media print { p { color: blue } }</style>' +
             '<h1>Hello</h1><p>Read <a href="https://example.com/a">this</a></p>';
const inlined = '<html><head></head><body><h1>Hello</h1><p style="color: red;">Read ' +
                '<a href="https://example.com/a">this</a></p></body></html>';

describe('--options FILE', () => {
  const folder = tempFolder({
    'page.html': page,
    'options.json': JSON.stringify({ minifyCss: true, keepAtRules: ['media'] }),
    'typo.json': JSON.stringify({ keepAtRule: true }),
    'wrong.json': JSON.stringify({ minifyCss: 'yes' }),
    'broken.json': '{ minifyCss: true',
    'list.json': '[]',
  });
  const file = (name) => path.join(folder, name);

  test('the file\'s options, with the flags given winning over them', () => {
    const result = parvane(['--options', file('options.json'), file('page.html')]);
    assert.equal(result.status, 0, result.stderr);
    assert.equal(result.stdout, '<html><head><style>@media print { p { color: blue } } </style>' +
                 '</head><body><h1>Hello</h1><p style="color:red">Read ' +
                 '<a href="https://example.com/a">this</a></p></body></html>');
    const flagged = parvane(['--options', file('options.json'), '--keep-at-rule-names', 'page',
                             file('page.html')]);
    assert.equal(flagged.stdout, '<html><head></head><body><h1>Hello</h1><p style="color:red">' +
                 'Read <a href="https://example.com/a">this</a></p></body></html>');
  });

  const refusals = [
    ['typo.json', /unknown option keepAtRule in the options file .*typo\.json; did you mean keepAtRules\?/],
    ['wrong.json', /Expected a boolean, got string on Options\.minifyCss/],
    ['broken.json', /the options file .*broken\.json is not JSON/],
    ['list.json', /must hold a JSON object/],
    ['missing.json', /cannot read the options file .*missing\.json: no such file or directory/],
  ];
  for (const [name, message] of refusals) {
    test(`${name} is a usage error`, () => {
      const result = parvane(['--options', file(name), file('page.html')]);
      assert.equal(result.status, 2);
      assert.equal(result.stdout, '');
      assert.match(result.stderr, message);
    });
  }
});

describe('output forms', () => {
  test('-o - writes standard output, and takes one document', () => {
    const folder = tempFolder({ 'a.html': page, 'b.html': page });
    const result = parvane([path.join(folder, 'a.html'), '-o', '-']);
    assert.equal(result.status, 0, result.stderr);
    assert.equal(result.stdout, inlined);
    assert.equal(fs.existsSync(path.join(folder, '-')), false);
    const several = parvane(['-o', '-', path.join(folder, 'a.html'), path.join(folder, 'b.html')]);
    assert.equal(several.status, 2);
    assert.match(several.stderr, /-o - \(standard output\) takes one input document/);
  });

  test('parvane IN.html OUT.html', () => {
    const folder = tempFolder({ 'in.html': page });
    const result = parvane([path.join(folder, 'in.html'), path.join(folder, 'out.html')]);
    assert.equal(result.status, 0, result.stderr);
    assert.equal(result.stdout, '');
    assert.equal(fs.readFileSync(path.join(folder, 'out.html'), 'utf8'), inlined);
  });

  test('--text writes the plain text, as NAME.txt into a folder', () => {
    const folder = tempFolder({ 'in/a.html': page, 'in/sub/b.htm': page });
    const text = 'Hello\n=====\n\nRead this (https://example.com/a)';
    const one = parvane(['--text', path.join(folder, 'in', 'a.html')]);
    assert.equal(one.stdout, text);
    const narrow = parvane(['--text', '--wordwrap', '12', path.join(folder, 'in', 'a.html')]);
    assert.equal(narrow.stdout, 'Hello\n=====\n\nRead this\n(https://example.com/a)');
    const out = path.join(folder, 'out');
    assert.equal(parvane(['--text', '-o', out, path.join(folder, 'in')]).status, 0);
    assert.equal(fs.readFileSync(path.join(out, 'a.txt'), 'utf8'), text);
    assert.equal(fs.readFileSync(path.join(out, 'sub', 'b.txt'), 'utf8'), text);
    const alone = parvane(['--wordwrap', '12', path.join(folder, 'in', 'a.html')]);
    assert.equal(alone.status, 2);
    assert.match(alone.stderr, /--wordwrap applies to the plain text only: add --text/);
  });
});

// Starts the command in watch mode: `started` resolves once it watches, `stop()` interrupts it and
// resolves with its exit status and standard error.
function watching(args) {
  const child = spawn(process.execPath, [cli, '--watch', ...args]);
  let stderr = '';
  let exited;
  const exit = new Promise((resolve) => { exited = resolve; });
  child.on('exit', (status) => exited({ status, stderr }));
  const started = new Promise((resolve, reject) => {
    child.stderr.on('data', (chunk) => {
      stderr += chunk;
      if (/watching/.test(stderr)) resolve();
    });
    exit.then(() => reject(new Error(`watch mode ended before watching: ${stderr}`)));
  });
  const stop = () => {
    child.kill('SIGINT');
    return exit;
  };
  return { started, stop };
}

// Waits until `check` holds, polling.
async function eventually(check) {
  for (let tries = 0; tries < 200; tries++) {
    if (check()) return;
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
  assert.fail('the output was not written again');
}

describe('--watch', () => {
  test('a folder\'s changed and new documents are inlined again until interrupted', async () => {
    const folder = tempFolder({ 'in/a.html': page, 'in/sub/b.html': page });
    const out = path.join(folder, 'out');
    const target = (name) => path.join(out, name);
    const run = watching(['-o', out, path.join(folder, 'in')]);
    try {
      await run.started;
      assert.equal(fs.readFileSync(target('a.html'), 'utf8'), inlined);
      fs.writeFileSync(path.join(folder, 'in', 'sub', 'b.html'), '<style>p{margin:0}</style><p>b</p>');
      await eventually(() => fs.readFileSync(target(path.join('sub', 'b.html')), 'utf8')
                                 .includes('margin: 0'));
      fs.writeFileSync(path.join(folder, 'in', 'c.html'), '<p>c</p>');
      await eventually(() => fs.existsSync(target('c.html')));
    } finally {
      const { status, stderr } = await run.stop();
      assert.equal(status, 0, stderr);
    }
  });

  test('an output inside the watched folder is refused', () => {
    const folder = tempFolder({ 'in/a.html': page });
    const result = parvane(['--watch', '-o', path.join(folder, 'in', 'out'), path.join(folder, 'in')]);
    assert.equal(result.status, 2);
    assert.match(result.stderr, /is inside the watched folder/);
  });
});

test('every flag of --help is in the README\'s command line table, and the exit statuses', () => {
  const help = parvane(['--help']).stdout;
  const readme = fs.readFileSync(path.join(repoRoot, 'README.md'), 'utf8');
  const section = readme.slice(readme.indexOf('## Command line'), readme.indexOf('\n## ', readme.indexOf('## Command line') + 1));
  const tableRows = section.split('\n').filter((line) => line.startsWith('| `-')).join('\n');
  const flags = new Set(help.match(/(?<=^ {2,}|, )--[a-z][a-z-]*/gm));
  assert.ok(flags.size > 30, [...flags].join(' '));
  assert.deepEqual([...flags].filter((flag) => !tableRows.includes(`\`${flag}`) &&
                                               !tableRows.includes(`, ${flag}`)), []);
  for (const status of ['0', '1', '2']) assert.match(section, new RegExp(`^\\| ${status} \\|`, 'm'));
  assert.match(help, /Exit status: 0 on success .*, 1 when .*, 2 for a usage error/s);
});
