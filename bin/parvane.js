#!/usr/bin/env node
'use strict';
// The parvane command: inlines the CSS of HTML documents from files, folders or standard input.

const fs = require('node:fs');
const path = require('node:path');
const tty = require('node:tty');
const { parseArgs } = require('node:util');

const { closestName } = require('../lib/closest_name.js');
// The options' names, in the add-on's order, known once the add-on is loaded.
const optionNames = () => require('../lib/native_addon.js').loadNativeAddon().optionFields;
const { formatReport } = require('../lib/report_table.js');

const USAGE_ERROR = 2;
const INLINE_ERROR = 1;

const HELP = `Usage: parvane [options] [FILE|-]
       parvane [options] IN.html OUT.html
       parvane [options] -o DIR FILE|FOLDER...

Writes the CSS rules that apply to each element of an HTML document into the element's
style attribute. One input is written to standard output, to -o FILE, or into -o DIR/ (an
existing folder, or a path ending in /) under its own name; with no input, standard input
is read unless it is a terminal. Several inputs or a folder are written into the output
folder -o DIR, a folder's .html and .htm files with their relative paths; an input that
fails is reported and the others are still written. Stylesheet links with relative file
paths are read relative to the folder of the document that names them (for standard input,
the current folder).

Input and output:
  FILE | -                      an HTML document; - reads standard input
  FOLDER                        every .html and .htm file in the folder and its subfolders
  -o, --output PATH             the output file, or the output folder (DIR/ or an
                                existing folder; always a folder for several inputs);
                                - writes standard output
  --options FILE                read options from the JSON object in FILE, with the names
                                of the API (keepAtRules, codeBlocks, ...); flags given on
                                the command line win over it
  --text                        write the plain text of each inlined document instead of
                                its HTML (into a folder: as NAME.txt)
  --wordwrap N                  with --text, wrap lines at N characters (default 78; 0: no
                                wrapping)
  --watch                       after the first run, inline each input again whenever it
                                changes (for a folder: any of its documents), until
                                interrupted
  --fragment                    inline HTML fragments instead of documents (needs --css)
  --css FILE                    the CSS applied to each fragment, after all other CSS
  --fragment-context NAME       the element the fragments are parsed in (default body;
                                tbody for table rows, template for any partial)

Inlining options:
  --no-inline-style-tags        do not use the CSS of the documents' <style> elements
  --keep-style-tags             keep the <style> elements in the output
  --keep-link-tags              keep the <link rel="stylesheet"> elements in the output
  --keep-at-rules               keep @media and other block at-rules in a <style> element
                                at the start of <head>
  --keep-at-rule-names LIST     keep only the at-rules of these names there; LIST is a
                                comma-separated list such as media,font-face
  --minify-css                  write style attributes in the compact form color:red
  --base-url URL                resolve relative stylesheet links against this absolute URL
  --no-load-remote-stylesheets  do not read linked stylesheets, neither files nor URLs
                                (use this for HTML you do not trust)
  --cache-size N                cache up to N loaded stylesheets per document
  --extra-css FILE              CSS applied after the documents' own CSS
  --preallocate-node-capacity N
                                document nodes to reserve before parsing (default 32)
  --connect-timeout MS          time to connect for an http(s) stylesheet (default 10000;
                                0: no limit of its own)
  --total-timeout MS            time for a whole http(s) stylesheet request (default 30000;
                                0: no limit)
  --max-stylesheet-size BYTES   largest linked stylesheet (default 16777216; 0: no limit)
  --invalid-style-attributes error|keep
                                for a style attribute that does not parse: fail the
                                document (error, the default) or keep its text after the
                                inlined declarations (keep)
  --keep-uninlinable            keep :hover, ::before and other rules only a reader's
                                browser can match in the <style> element of --keep-at-rules
  --important-uninlinable       mark the declarations of those kept rules !important
  --keep-imports                keep @import rules at the start of that <style> element
  --keep-fallbacks              write the earlier declarations of a property in the winning
                                rule before the winner (background: #333 before a gradient)
  --resolve-nesting             inline nested rules (.card { & p { ... } }) instead of
                                skipping them

  --report                      after each document, print to standard error the rules
                                dropped, the selectors that matched nothing, the
                                declarations a browser ignores, the output's size, and per
                                mail client the features it lacks (documents only)
  --report-json                 the same report as JSON, one object per document
  --code-blocks LIST            pass template code blocks through unchanged; LIST is a
                                comma-separated list of handlebars, liquid, ejs, php
  --apply-attributes            write width, height, bgcolor, align and valign attributes
                                from the inlined styles
  --resolve-css-variables       replace var() with the custom properties' values
  --keep-attribute-order        write attributes in source order, class where it stood
  --excluded-properties LIST    never write these properties (comma-separated) into style
                                attributes
  --stylesheet-root DIR         read linked stylesheet files from beneath DIR only
  --allowed-origins LIST        fetch linked stylesheets only from these origins, a
                                comma-separated list such as https://cdn.example; an empty
                                LIST allows none
  --validate-values             drop declarations whose values a browser would reject
  --xml-mode                    write XHTML that an XML parser reads (<br />, namespaces)
  --ascii-output                write only ASCII: other characters as &#x...; references
  --inline-pseudo-elements      write ::before and ::after rules whose content is text as
                                <span> elements
  --preserve-cascade            with --keep-at-rules, write !important where the kept rules
                                must still win (or lose) against the inlined declarations
  --max-output-bytes-per-input-byte N
                                fail a call whose output needs more than 16 MiB plus N
                                bytes per input byte (default 256; 0 for no limit)
  --max-tree-nodes-per-input-byte N
                                fail a document whose tree needs more than 4096 nodes plus N
                                per input byte (default 8; 0 for no limit)

  -h, --help                    show this help
  -V, --version                 show the version

Several documents end with a summary on standard error (when it is a terminal, or when a
document failed): documents, failures, bytes read and written, time.

Exit status: 0 on success (and when --watch is interrupted), 1 when a document could not
be read, inlined or written, 2 for a usage error (an unknown flag, a missing or invalid
value, an unreadable --options file).
`;

const OPTION_SPEC = {
  output: { type: 'string', short: 'o' },
  fragment: { type: 'boolean' },
  css: { type: 'string' },
  'fragment-context': { type: 'string' },
  'no-inline-style-tags': { type: 'boolean' },
  'keep-style-tags': { type: 'boolean' },
  'keep-link-tags': { type: 'boolean' },
  'keep-at-rules': { type: 'boolean' },
  'keep-at-rule-names': { type: 'string' },
  'minify-css': { type: 'boolean' },
  'base-url': { type: 'string' },
  'no-load-remote-stylesheets': { type: 'boolean' },
  'cache-size': { type: 'string' },
  'extra-css': { type: 'string' },
  'preallocate-node-capacity': { type: 'string' },
  'connect-timeout': { type: 'string' },
  'total-timeout': { type: 'string' },
  'max-stylesheet-size': { type: 'string' },
  'invalid-style-attributes': { type: 'string' },
  'keep-uninlinable': { type: 'boolean' },
  'important-uninlinable': { type: 'boolean' },
  'keep-imports': { type: 'boolean' },
  'keep-fallbacks': { type: 'boolean' },
  'resolve-nesting': { type: 'boolean' },
  report: { type: 'boolean' },
  'report-json': { type: 'boolean' },
  'code-blocks': { type: 'string' },
  'apply-attributes': { type: 'boolean' },
  'resolve-css-variables': { type: 'boolean' },
  'excluded-properties': { type: 'string' },
  'validate-values': { type: 'boolean' },
  'xml-mode': { type: 'boolean' },
  'ascii-output': { type: 'boolean' },
  'inline-pseudo-elements': { type: 'boolean' },
  'preserve-cascade': { type: 'boolean' },
  'max-tree-nodes-per-input-byte': { type: 'string' },
  'max-output-bytes-per-input-byte': { type: 'string' },
  'keep-attribute-order': { type: 'boolean' },
  'stylesheet-root': { type: 'string' },
  'allowed-origins': { type: 'string' },
  options: { type: 'string' },
  text: { type: 'boolean' },
  wordwrap: { type: 'string' },
  watch: { type: 'boolean' },
  help: { type: 'boolean', short: 'h' },
  version: { type: 'boolean', short: 'V' },
};

class UsageError extends Error {}
// A named input or CSS file that cannot be read.
class InputError extends Error {}

// The words of a system error: "no such file or directory" for ENOENT, without the code, the
// system call and the path that Node's message starts and ends with.
function inWords(error) {
  const match = /^E[A-Z]+: (.*?), \w+(?: '.*')?$/s.exec(error.message);
  return match ? match[1] : error.message;
}

// Read as the loader reads a linked stylesheet: a leading byte-order mark is not CSS.
function readTextFile(file, role) {
  try {
    return fs.readFileSync(file, 'utf8').replace(/^\uFEFF/, '');
  } catch (error) {
    throw new InputError(`cannot read the ${role} ${file}: ${inWords(error)}`);
  }
}

function wholeNumber(text, flag, minimum) {
  if (!/^\d+$/.test(text) || Number(text) < minimum || Number(text) > 0xffffffff) {
    throw new UsageError(
      `${flag} needs a whole number from ${minimum} to 4294967295, got '${text}'`);
  }
  return Number(text);
}

const CODE_BLOCK_PRESETS = ['handlebars', 'liquid', 'ejs', 'php'];

function codeBlockPresets(text) {
  const names = text.split(',').map((name) => name.trim());
  for (const name of names) {
    if (!CODE_BLOCK_PRESETS.includes(name)) {
      throw new UsageError(
        `--code-blocks takes a list of ${CODE_BLOCK_PRESETS.join(', ')}, got '${name}'`);
    }
  }
  return names;
}

// The options of an --options file: a JSON object with the API's names.
function optionsFile(file) {
  let text;
  try {
    text = fs.readFileSync(file, 'utf8').replace(/^\uFEFF/, '');
  } catch (error) {
    throw new UsageError(`cannot read the options file ${file}: ${inWords(error)}`);
  }
  let options;
  try {
    options = JSON.parse(text);
  } catch (error) {
    throw new UsageError(`the options file ${file} is not JSON: ${error.message}`);
  }
  if (typeof options !== 'object' || options === null || Array.isArray(options)) {
    throw new UsageError(`the options file ${file} must hold a JSON object`);
  }
  for (const name of Object.keys(options)) {
    if (!optionNames().includes(name)) {
      throw new UsageError(`unknown option ${name} in the options file ${file}; did you mean ` +
                           `${closestName(name, optionNames())}?`);
    }
  }
  return options;
}

// The options of the flags given, over those of the --options file.
function inlinerOptions(values) {
  const options = values.options === undefined ? {} : optionsFile(values.options);
  const switches = [
    ['no-inline-style-tags', 'inlineStyleTags', false], ['keep-style-tags', 'keepStyleTags', true],
    ['keep-link-tags', 'keepLinkTags', true], ['keep-at-rules', 'keepAtRules', true],
    ['minify-css', 'minifyCss', true], ['no-load-remote-stylesheets', 'loadRemoteStylesheets', false],
    ['apply-attributes', 'applyAttributes', true],
    ['resolve-css-variables', 'resolveCssVariables', true],
    ['validate-values', 'validateValues', true], ['keep-uninlinable', 'keepUninlinable', true],
    ['important-uninlinable', 'importantUninlinable', true],
    ['keep-imports', 'keepImports', true], ['keep-fallbacks', 'keepFallbacks', true],
    ['resolve-nesting', 'resolveNesting', true],
    ['keep-attribute-order', 'keepAttributeOrder', true],
    ['preserve-cascade', 'preserveCascade', true],
  ];
  for (const [flag, option, value] of switches) {
    if (values[flag]) options[option] = value;
  }
  if (values['keep-at-rule-names'] !== undefined) {
    options.keepAtRules = values['keep-at-rule-names'].split(',').map((name) => name.trim());
  }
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
  const limits = [['connect-timeout', 'connectTimeout'], ['total-timeout', 'totalTimeout'],
                  ['max-stylesheet-size', 'maxStylesheetSize']];
  for (const [flag, option] of limits) {
    if (values[flag] !== undefined) options[option] = wholeNumber(values[flag], `--${flag}`, 0);
  }
  const invalidStyleAttributes = values['invalid-style-attributes'];
  if (invalidStyleAttributes !== undefined) {
    if (invalidStyleAttributes !== 'error' && invalidStyleAttributes !== 'keep') {
      throw new UsageError(
        `--invalid-style-attributes needs error or keep, got '${invalidStyleAttributes}'`);
    }
    options.invalidStyleAttributes = invalidStyleAttributes;
  }
  if (values['stylesheet-root'] !== undefined) options.stylesheetRoot = values['stylesheet-root'];
  if (values['allowed-origins'] !== undefined) {
    options.allowedOrigins = values['allowed-origins'].split(',').map((origin) => origin.trim())
      .filter((origin) => origin !== '');
  }
  if (values['code-blocks'] !== undefined) {
    options.codeBlocks = codeBlockPresets(values['code-blocks']);
  }
  if (values['xml-mode']) options.xmlMode = true;
  if (values['ascii-output']) options.asciiOutput = true;
  if (values['inline-pseudo-elements']) options.inlinePseudoElements = true;
  if (values['excluded-properties'] !== undefined) {
    options.excludedProperties = values['excluded-properties'].split(',').map((name) => name.trim());
  }
  if (values['fragment-context'] !== undefined) {
    options.fragmentContext = values['fragment-context'];
  }
  if (values['max-output-bytes-per-input-byte'] !== undefined) {
    options.maxOutputBytesPerInputByte = wholeNumber(values['max-output-bytes-per-input-byte'],
                                                     '--max-output-bytes-per-input-byte', 0);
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

// The file's stat, or the words saying why it cannot be read.
function statInput(input) {
  try {
    return { stat: fs.statSync(input) };
  } catch (error) {
    return { unreadable: `cannot read the input ${input}: ${inWords(error)}` };
  }
}

// One job per document: where it comes from (null: standard input), where it goes (null:
// standard output), and, for an input that cannot be read, why: that job is reported in its
// turn, so the other documents are still written.
function planJobs(inputs, output, extension) {
  // juice's form: parvane IN.html OUT.html.
  if (output === undefined && inputs.length === 2 && inputs[0] !== '-' && inputs[1] !== '-' &&
      !isExistingFolder(inputs[0]) && !isExistingFolder(inputs[1]) && !/[\\/]$/.test(inputs[1])) {
    return planJobs([inputs[0]], inputs[1], extension);
  }
  if (output === '-') {
    if (inputs.length !== 1 || isExistingFolder(inputs[0])) {
      throw new UsageError('-o - (standard output) takes one input document');
    }
    output = undefined;
  }
  const named = (file) => (extension === undefined ? file : file.replace(/(\.html?)?$/i, extension));
  const stdinCount = inputs.filter((input) => input === '-').length;
  if (stdinCount > 0 && inputs.length > 1) {
    throw new UsageError('- (standard input) cannot be combined with other inputs');
  }
  const found = inputs.map((input) => (input === '-' ? {} : statInput(input)));
  const isFolder = (index) => Boolean(found[index].stat && found[index].stat.isDirectory());
  const folderInput = found.some((_, index) => isFolder(index));
  const outputIsFolder =
      output !== undefined && (/[\\/]$/.test(output) || isExistingFolder(output));
  if (outputIsFolder && fs.existsSync(path.resolve(output)) && !isExistingFolder(output)) {
    throw new UsageError(`-o ${output} names a folder, but ${path.resolve(output)} is a file`);
  }

  if (inputs.length === 1 && !folderInput) {
    const input = inputs[0];
    let target = output === undefined ? null : path.resolve(output);
    if (outputIsFolder) {
      if (input === '-') {
        throw new UsageError(`-o ${output} is a folder; name an output file for standard input`);
      }
      target = path.resolve(output, named(path.basename(input)));
    }
    return [{ source: input === '-' ? null : path.resolve(input), label: input, target,
              unreadable: found[0].unreadable }];
  }

  if (output === undefined) {
    throw new UsageError('several inputs or a folder need an output folder: -o DIR');
  }
  if (fs.existsSync(path.resolve(output)) && !isExistingFolder(output)) {
    throw new UsageError(`-o ${output} must be a folder when there are several inputs`);
  }
  const jobs = [];
  inputs.forEach((input, index) => {
    if (isFolder(index)) {
      for (const relative of htmlFilesIn(input)) {
        jobs.push({
          source: path.resolve(input, relative),
          label: path.join(input, relative),
          target: path.resolve(output, named(relative)),
        });
      }
    } else {
      jobs.push({
        source: path.resolve(input),
        label: input,
        target: path.resolve(output, named(path.basename(input))),
        unreadable: found[index].unreadable,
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

// A one-line progress bar, drawn only on an interactive standard error, at most a few times a
// second (and once more for the last document), so that a batch of small files is not slowed
// by redrawing it.
const REDRAW_INTERVAL_MS = 250;

class Progress {
  constructor(total) {
    this.total = total;
    this.done = 0;
    this.active = total > 1 && Boolean(process.stderr.isTTY);
    this.drawnAt = -Infinity;
  }

  advance(label) {
    this.done += 1;
    if (!this.active) return;
    const now = performance.now();
    if (now - this.drawnAt < REDRAW_INTERVAL_MS && this.done < this.total) return;
    this.drawnAt = now;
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
  if (job.unreadable) throw new InputError(job.unreadable);
  let html;
  try {
    html = fs.readFileSync(job.source === null ? 0 : job.source, 'utf8');
  } catch (error) {
    throw new InputError(`cannot read the input ${job.label}: ${inWords(error)}`);
  }
  const previousDirectory = process.cwd();
  // Relative stylesheet paths of a document name files beside it.
  if (job.source !== null) process.chdir(path.dirname(job.source));
  try {
    const result = settings.report ? parvane.inlineReport(html, settings.options)
      : { html: settings.fragmentCss === undefined
        ? parvane.inline(html, settings.options)
        : parvane.inlineFragment(html, settings.fragmentCss, settings.options) };
    const output = settings.wordwrap === undefined
      ? result.html : parvane.toPlainText(result.html, { wordwrap: settings.wordwrap });
    return { output, report: result.report, bytesIn: Buffer.byteLength(html) };
  } finally {
    process.chdir(previousDirectory);
  }
}

function writeResult(job, result) {
  if (job.target === null) {
    process.stdout.write(result);
    return;
  }
  try {
    fs.mkdirSync(path.dirname(job.target), { recursive: true });
    fs.writeFileSync(job.target, result);
  } catch (error) {
    throw new InputError(`cannot write ${job.target}: ${inWords(error)}`);
  }
}

// parseArgs's messages, in the words of this command.
function describeArgumentError(error) {
  const unknown = /^Unknown option '([^']*)'/.exec(error.message);
  if (unknown) {
    return `unknown option '${unknown[1]}' (a file whose name starts with - goes after --, ` +
           `as in: parvane -- ${unknown[1]})`;
  }
  const noValue = /^Option '(.*) <value>' argument missing$/.exec(error.message);
  if (noValue) return `option ${noValue[1]} needs a value`;
  return error.message;
}

function main(argv) {
  let parsed;
  try {
    parsed = parseArgs({ args: argv, options: OPTION_SPEC, allowPositionals: true, strict: true });
  } catch (error) {
    throw new UsageError(describeArgumentError(error));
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
  if (values.fragment && (values.report || values['report-json'])) {
    throw new UsageError('--report applies to documents only, not to --fragment');
  }
  if (!values.fragment && values.css !== undefined) {
    throw new UsageError('--css applies to fragments only: add --fragment');
  }
  if (!values.fragment && values['fragment-context'] !== undefined) {
    throw new UsageError('--fragment-context applies to fragments only: add --fragment');
  }

  const settings = {
    options: inlinerOptions(values),
    fragmentCss: values.fragment ? readTextFile(values.css, 'CSS file') : undefined,
    report: Boolean(values.report || values['report-json']),
    reportJson: Boolean(values['report-json']),
  };
  // The options are the same for every document: an invalid one is reported once, up front.
  try {
    parvane.inline('', settings.options);
  } catch (error) {
    if (settings.options.baseUrl === undefined) throw new UsageError(error.message);
    throw new UsageError(
      `--base-url needs an absolute URL such as https://example.com/mail/, got ` +
      `'${settings.options.baseUrl}' (${error.message})`);
  }

  if (values.wordwrap !== undefined && !values.text) {
    throw new UsageError('--wordwrap applies to the plain text only: add --text');
  }
  settings.wordwrap = values.text
    ? (values.wordwrap === undefined ? 78 : wholeNumber(values.wordwrap, '--wordwrap', 0))
    : undefined;

  let inputs = positionals;
  if (inputs.length === 0) {
    if (values.watch) throw new UsageError('--watch needs an input file or folder to watch');
    if (tty.isatty(0)) throw new UsageError('no input given: name an HTML file, a folder or -');
    inputs = ['-'];
  }
  if (values.watch && inputs.includes('-')) {
    throw new UsageError('--watch needs input files or folders, not standard input');
  }
  if (values.watch && values.output !== undefined) {
    const output = path.resolve(values.output);
    const inside = inputs.find((input) => isExistingFolder(input) &&
        !path.relative(path.resolve(input), output).startsWith('..'));
    if (inside !== undefined) {
      throw new UsageError(`--watch: the output ${values.output} is inside the watched ` +
                           `folder ${inside}, where each output would start another run`);
    }
  }
  const plan = () => {
    const jobs = planJobs(inputs, values.output, values.text ? '.txt' : undefined);
    refuseToOverwriteInputs(jobs);
    return jobs;
  };
  const jobs = plan();
  const failures = runJobs(parvane, jobs, settings);
  if (values.watch) {
    const changed = changedSince(jobs);
    watchInputs(inputs, () => runJobs(parvane, plan(), settings, changed));
    return undefined;
  }
  return failures > 0 ? INLINE_ERROR : 0;
}

// Inlines the jobs (those `select` keeps), reports each failure, and ends a batch with a summary.
// Returns the number of documents that failed.
function runJobs(parvane, jobs, settings, select = () => true) {
  const chosen = jobs.filter(select);
  const progress = new Progress(chosen.length);
  const started = performance.now();
  let failures = 0;
  let bytesIn = 0;
  let bytesOut = 0;
  for (const job of chosen) {
    try {
      const { output, report, bytesIn: read } = inlineOne(parvane, job, settings);
      bytesIn += read;
      writeResult(job, output);
      bytesOut += Buffer.byteLength(output);
      if (report) {
        progress.clear();
        process.stderr.write(settings.reportJson
          ? `${JSON.stringify({ document: job.label, report })}\n`
          : `parvane: report for ${job.label}\n${formatReport(report)}`);
      }
    } catch (error) {
      failures += 1;
      progress.clear();
      // An input error names the file itself; an inliner error needs the document's name.
      const message = error instanceof InputError ? error.message : `${job.label}: ${error.message}`;
      process.stderr.write(`parvane: ${message}\n`);
    }
    progress.advance(job.label);
  }
  progress.clear();
  if (chosen.length > 1 && (progress.active || failures > 0)) {
    const seconds = ((performance.now() - started) / 1000).toFixed(2);
    process.stderr.write(`parvane: ${chosen.length} documents, ${failures} failed, ` +
                         `${bytesIn} bytes in, ${bytesOut} bytes out, ${seconds} s\n`);
  }
  return failures;
}

// Which jobs of a later plan to run again: those whose input is new or has changed since the
// previous run.
function changedSince(previousJobs) {
  const modified = new Map();
  const stamp = (source) => {
    try {
      return fs.statSync(source).mtimeMs;
    } catch {
      return undefined;
    }
  };
  for (const job of previousJobs) modified.set(job.source, stamp(job.source));
  return (job) => {
    const now = stamp(job.source);
    const changed = !modified.has(job.source) || modified.get(job.source) !== now;
    modified.set(job.source, now);
    return changed;
  };
}

// Calls `rerun` after the inputs change, once a burst of changes has settled, until the process
// is interrupted.
const SETTLE_MS = 100;

function watchInputs(inputs, rerun) {
  let timer;
  const changed = () => {
    clearTimeout(timer);
    timer = setTimeout(() => {
      try {
        rerun();
      } catch (error) {
        process.stderr.write(`parvane: ${error.message}\n`);
      }
    }, SETTLE_MS);
  };
  // Each folder is watched on its own: recursive watching misses subfolders on some releases.
  const watched = new Set();
  const watchFolder = (folder) => {
    if (watched.has(folder)) return;
    watched.add(folder);
    fs.watch(folder, () => {
      watchFoldersBelow(folder);
      changed();
    });
    watchFoldersBelow(folder);
  };
  const watchFoldersBelow = (folder) => {
    let entries = [];
    try {
      entries = fs.readdirSync(folder, { withFileTypes: true });
    } catch {
      return;
    }
    for (const entry of entries) {
      if (entry.isDirectory()) watchFolder(path.join(folder, entry.name));
    }
  };
  for (const input of inputs) {
    if (isExistingFolder(input)) {
      watchFolder(path.resolve(input));
    } else {
      // The folder is watched, not the file: editors save by replacing the file.
      const name = path.basename(input);
      fs.watch(path.dirname(path.resolve(input)), (event, file) => {
        if (file === null || file === name) changed();
      });
    }
  }
  process.stderr.write(`parvane: watching ${inputs.join(', ')} (interrupt to stop)\n`);
  process.on('SIGINT', () => process.exit(0));
  process.on('SIGTERM', () => process.exit(0));
}

process.stdout.on('error', (error) => {
  // A closed pipe (parvane page.html | head) ends the output, not the program with a trace.
  if (error.code !== 'EPIPE') throw error;
});

try {
  const status = main(process.argv.slice(2));
  if (status !== undefined) process.exitCode = status;
} catch (error) {
  if (error instanceof UsageError) {
    process.stderr.write(`parvane: ${error.message}\nRun 'parvane --help' for usage.\n`);
    process.exitCode = USAGE_ERROR;
  } else {
    process.stderr.write(`parvane: ${error.message}\n`);
    process.exitCode = INLINE_ERROR;
  }
}
