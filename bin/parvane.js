#!/usr/bin/env node
'use strict';
// The parvane command: inlines the CSS of HTML documents from files, folders or standard input.

const fs = require('node:fs');
const path = require('node:path');
const { parseArgs } = require('node:util');

const USAGE_ERROR = 2;
const INLINE_ERROR = 1;

const HELP = `Usage: parvane [options] FILE|-
       parvane [options] -o DIR FILE|FOLDER...

Writes the CSS rules that apply to each element of an HTML document into the element's
style attribute. One input is written to standard output (or to -o FILE); several inputs
or a folder are written into the output folder -o DIR, a folder's .html and .htm files
with their relative paths. Stylesheet links with relative file paths are read relative to
the folder of the document that names them (for standard input, the current folder).

Input and output:
  FILE | -                      an HTML document; - reads standard input
  FOLDER                        every .html and .htm file in the folder and its subfolders
  -o, --output PATH             the output file, or the output folder for several inputs
  --fragment                    inline HTML fragments instead of documents (needs --css)
  --css FILE                    the CSS applied to each fragment, after all other CSS

Inlining options:
  --no-inline-style-tags        do not use the CSS of the documents' <style> elements
  --keep-style-tags             keep the <style> elements in the output
  --keep-link-tags              keep the <link rel="stylesheet"> elements in the output
  --keep-at-rules               keep @media and other block at-rules in a <style> element
                                at the start of <head>
  --minify-css                  write style attributes in the compact form color:red
  --base-url URL                resolve relative stylesheet links against this absolute URL
  --no-load-remote-stylesheets  do not read linked stylesheets, neither files nor URLs
                                (use this for HTML you do not trust)
  --cache-size N                cache up to N loaded stylesheets per document
  --extra-css FILE              CSS applied after the documents' own CSS
  --preallocate-node-capacity N
                                document nodes to reserve before parsing (default 32)
  --max-tree-nodes-per-input-byte N
                                fail a document whose tree needs more than 4096 nodes plus N
                                per input byte (default 8; 0 for no limit)

  -h, --help                    show this help
  -V, --version                 show the version

Exit status: 0 on success, 1 when a document could not be inlined or written, 2 for a
usage error.
`;

const OPTION_SPEC = {
  output: { type: 'string', short: 'o' },
  fragment: { type: 'boolean' },
  css: { type: 'string' },
  'no-inline-style-tags': { type: 'boolean' },
  'keep-style-tags': { type: 'boolean' },
  'keep-link-tags': { type: 'boolean' },
  'keep-at-rules': { type: 'boolean' },
  'minify-css': { type: 'boolean' },
  'base-url': { type: 'string' },
  'no-load-remote-stylesheets': { type: 'boolean' },
  'cache-size': { type: 'string' },
  'extra-css': { type: 'string' },
  'preallocate-node-capacity': { type: 'string' },
  'max-tree-nodes-per-input-byte': { type: 'string' },
  help: { type: 'boolean', short: 'h' },
  version: { type: 'boolean', short: 'V' },
};

class UsageError extends Error {}
// A named input or CSS file that cannot be read.
class InputError extends Error {}

function readTextFile(file, role) {
  try {
    return fs.readFileSync(file, 'utf8');
  } catch (error) {
    throw new InputError(`cannot read the ${role} ${file}: ${error.message}`);
  }
}

function wholeNumber(text, flag, minimum) {
  if (!/^\d+$/.test(text) || Number(text) < minimum || Number(text) > 0xffffffff) {
    throw new UsageError(
      `${flag} needs a whole number from ${minimum} to 4294967295, got '${text}'`);
  }
  return Number(text);
}

function inlinerOptions(values) {
  const options = {
    inlineStyleTags: !values['no-inline-style-tags'],
    keepStyleTags: Boolean(values['keep-style-tags']),
    keepLinkTags: Boolean(values['keep-link-tags']),
    keepAtRules: Boolean(values['keep-at-rules']),
    minifyCss: Boolean(values['minify-css']),
    loadRemoteStylesheets: !values['no-load-remote-stylesheets'],
  };
  if (values['base-url'] !== undefined) options.baseUrl = values['base-url'];
  if (values['cache-size'] !== undefined) {
    options.cache = { size: wholeNumber(values['cache-size'], '--cache-size', 1) };
  }
  if (values['extra-css'] !== undefined) {
    options.extraCss = readTextFile(values['extra-css'], 'extra CSS file');
  }
  if (values['preallocate-node-capacity'] !== undefined) {
    options.preallocateNodeCapacity =
        wholeNumber(values['preallocate-node-capacity'], '--preallocate-node-capacity', 0);
  }
  if (values['max-tree-nodes-per-input-byte'] !== undefined) {
    options.maxTreeNodesPerInputByte = wholeNumber(values['max-tree-nodes-per-input-byte'],
                                                   '--max-tree-nodes-per-input-byte', 0);
  }
  return options;
}

function isHtmlFile(name) {
  return /\.html?$/i.test(name);
}

// The HTML files below `folder`, in a stable order, as paths relative to it.
function htmlFilesIn(folder) {
  const found = [];
  const walk = (relative) => {
    const entries = fs.readdirSync(path.join(folder, relative), { withFileTypes: true });
    entries.sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
    for (const entry of entries) {
      const child = path.join(relative, entry.name);
      if (entry.isDirectory()) walk(child);
      else if (entry.isFile() && isHtmlFile(entry.name)) found.push(child);
    }
  };
  walk('');
  return found;
}

// One job per document: where it comes from and where it goes (null: standard output).
function planJobs(inputs, output) {
  if (inputs.length === 0) throw new UsageError('no input given: name an HTML file, a folder or -');
  const stdinCount = inputs.filter((input) => input === '-').length;
  if (stdinCount > 0 && inputs.length > 1) {
    throw new UsageError('- (standard input) cannot be combined with other inputs');
  }
  const stats = inputs.map((input) => {
    if (input === '-') return null;
    try {
      return fs.statSync(input);
    } catch (error) {
      throw new InputError(`cannot read the input ${input}: ${error.message}`);
    }
  });
  const folderInput = stats.some((stat) => stat && stat.isDirectory());
  const outputIsFolder = output !== undefined && isExistingFolder(output);

  if (inputs.length === 1 && !folderInput) {
    const input = inputs[0];
    let target = output === undefined ? null : path.resolve(output);
    if (outputIsFolder) {
      if (input === '-') {
        throw new UsageError(`-o ${output} is a folder; name an output file for standard input`);
      }
      target = path.resolve(output, path.basename(input));
    }
    return [{ source: input === '-' ? null : path.resolve(input), label: input, target }];
  }

  if (output === undefined) {
    throw new UsageError('several inputs or a folder need an output folder: -o DIR');
  }
  if (fs.existsSync(output) && !outputIsFolder) {
    throw new UsageError(`-o ${output} must be a folder when there are several inputs`);
  }
  const jobs = [];
  inputs.forEach((input, index) => {
    if (stats[index].isDirectory()) {
      for (const relative of htmlFilesIn(input)) {
        jobs.push({
          source: path.resolve(input, relative),
          label: path.join(input, relative),
          target: path.resolve(output, relative),
        });
      }
    } else {
      jobs.push({
        source: path.resolve(input),
        label: input,
        target: path.resolve(output, path.basename(input)),
      });
    }
  });
  const targets = new Map();
  for (const job of jobs) {
    if (targets.has(job.target)) {
      throw new UsageError(
        `${targets.get(job.target)} and ${job.label} would both be written to ${job.target}`);
    }
    targets.set(job.target, job.label);
  }
  return jobs;
}

function isExistingFolder(file) {
  try {
    return fs.statSync(file).isDirectory();
  } catch {
    return false;
  }
}

function refuseToOverwriteInputs(jobs) {
  for (const job of jobs) {
    if (job.source !== null && job.target === job.source) {
      throw new UsageError(`refusing to overwrite the input ${job.label} with its output`);
    }
  }
}

// A one-line progress bar, drawn only on an interactive standard error.
class Progress {
  constructor(total) {
    this.total = total;
    this.done = 0;
    this.active = total > 1 && process.stderr.isTTY;
  }

  advance(label) {
    this.done += 1;
    if (!this.active) return;
    const width = 30;
    const filled = Math.round((this.done / this.total) * width);
    const bar = `[${'#'.repeat(filled)}${'.'.repeat(width - filled)}] ${this.done}/${this.total} `;
    // The end of a long path names the file; its start is cut to fit the line.
    const room = Math.max((process.stderr.columns || 80) - 1 - bar.length, 2);
    const shown = label.length > room ? `…${label.slice(-(room - 1))}` : label;
    process.stderr.write(`\r\x1b[K${bar}${shown}`);
  }

  // Clears the bar so that a message starts on a clean line.
  clear() {
    if (this.active) process.stderr.write('\r\x1b[K');
  }
}

function inlineOne(parvane, job, settings) {
  const html = fs.readFileSync(job.source === null ? 0 : job.source, 'utf8');
  const previousDirectory = process.cwd();
  // Relative stylesheet paths of a document name files beside it.
  if (job.source !== null) process.chdir(path.dirname(job.source));
  try {
    return settings.fragmentCss === undefined
      ? parvane.inline(html, settings.options)
      : parvane.inlineFragment(html, settings.fragmentCss, settings.options);
  } finally {
    process.chdir(previousDirectory);
  }
}

function writeResult(job, result) {
  if (job.target === null) {
    process.stdout.write(result);
    return;
  }
  fs.mkdirSync(path.dirname(job.target), { recursive: true });
  fs.writeFileSync(job.target, result);
}

// Errors of the inliner carry a Node-API status name (GenericFailure, InvalidArg, ...) as their
// code; system errors (ENOENT, ...) already name theirs in the message.
function describeFailure(error) {
  const fromInliner = typeof error.code === 'string' && /^[A-Z][a-z]/.test(error.code);
  return fromInliner ? `${error.message} (${error.code})` : error.message;
}

function main(argv) {
  let parsed;
  try {
    parsed = parseArgs({ args: argv, options: OPTION_SPEC, allowPositionals: true, strict: true });
  } catch (error) {
    throw new UsageError(error.message);
  }
  const { values, positionals } = parsed;
  if (values.help) {
    process.stdout.write(HELP);
    return 0;
  }
  const parvane = require('..');
  if (values.version) {
    process.stdout.write(`${parvane.version()}\n`);
    return 0;
  }
  if (values.fragment && values.css === undefined) {
    throw new UsageError('--fragment needs the CSS to apply: --css FILE');
  }
  if (!values.fragment && values.css !== undefined) {
    throw new UsageError('--css applies to fragments only: add --fragment');
  }

  const settings = {
    options: inlinerOptions(values),
    fragmentCss: values.fragment ? readTextFile(values.css, 'CSS file') : undefined,
  };
  // The options are the same for every document: an invalid one is reported once, up front.
  try {
    parvane.inline('', settings.options);
  } catch (error) {
    throw new UsageError(describeFailure(error));
  }

  const jobs = planJobs(positionals, values.output);
  refuseToOverwriteInputs(jobs);
  const progress = new Progress(jobs.length);
  let failures = 0;
  for (const job of jobs) {
    try {
      writeResult(job, inlineOne(parvane, job, settings));
    } catch (error) {
      failures += 1;
      progress.clear();
      process.stderr.write(`parvane: ${job.label}: ${describeFailure(error)}\n`);
    }
    progress.advance(job.label);
  }
  progress.clear();
  if (failures > 0 && jobs.length > 1) {
    process.stderr.write(`parvane: ${failures} of ${jobs.length} documents failed\n`);
  }
  return failures > 0 ? INLINE_ERROR : 0;
}

process.stdout.on('error', (error) => {
  // A closed pipe (parvane page.html | head) ends the output, not the program with a trace.
  if (error.code !== 'EPIPE') throw error;
});

try {
  process.exitCode = main(process.argv.slice(2));
} catch (error) {
  if (error instanceof UsageError) {
    process.stderr.write(`parvane: ${error.message}\nRun 'parvane --help' for usage.\n`);
    process.exitCode = USAGE_ERROR;
  } else {
    process.stderr.write(`parvane: ${describeFailure(error)}\n`);
    process.exitCode = INLINE_ERROR;
  }
}
