#!/usr/bin/env node
'use strict';
// Writes lib/email_support.js, the support of CSS and HTML features in the big mail clients,
// from the data of the caniemail package (a dev dependency; MIT licence): properties, values
// (display:grid), functions, units, !important, at-rules and media features, pseudo-classes,
// pseudo-elements, selectors, HTML elements and attributes. Run it after updating caniemail:
// node tools/gen_email_support.js

const fs = require('node:fs');
const path = require('node:path');

const packageDir = path.dirname(require.resolve('caniemail/package.json'));
const { version } = require('caniemail/package.json');
const data = JSON.parse(fs.readFileSync(path.join(packageDir, 'data', 'caniemail.json'), 'utf8'));
const licence = fs.readFileSync(path.join(packageDir, 'LICENSE'), 'utf8').trim();

// The clients of the report, each with the platforms of caniemail's data that stand for it.
const CLIENTS = [
  { name: 'gmail', title: 'Gmail', family: 'gmail' },
  { name: 'outlook-windows', title: 'Outlook for Windows', family: 'outlook', platforms: ['windows'] },
  { name: 'outlook-com', title: 'Outlook.com', family: 'outlook', platforms: ['outlook-com'] },
  { name: 'apple-mail', title: 'Apple Mail', family: 'apple-mail' },
  { name: 'yahoo', title: 'Yahoo', family: 'yahoo' },
  { name: 'samsung-email', title: 'Samsung Email', family: 'samsung-email' },
];

// The latest tested version on each of the client's platforms: its letter ("y", "n", "a"
// partial, "u" unknown) and the numbers of the notes it cites ("a #1").
function latestResults(stats, client) {
  const platforms = stats[client.family] || {};
  return Object.entries(platforms)
    .filter(([platform]) => !client.platforms || client.platforms.includes(platform))
    .map(([, versions]) => Object.values(versions).at(-1))
    .map((result) => ({ letter: result.charAt(0), notes: [...result.matchAll(/#(\d+)/g)].map((m) => m[1]) }));
}

// A client is partial when its platforms disagree.
function clientSupport(results) {
  const letters = results.map((result) => result.letter).filter((letter) => letter !== 'u');
  if (letters.length === 0) return 'u';
  if (letters.every((letter) => letter === letters[0])) return letters[0];
  return 'a';
}

function clientNotes(feature, results) {
  const numbers = [...new Set(results.flatMap((result) => result.notes))];
  return numbers.map((number) => (feature.notes_by_num || {})[number]).filter(Boolean);
}

// The property names or at-rule a feature's title stands for: "gap, column-gap, row-gap",
// "height property", "@font-face". A lone name must also be the feature's slug, which leaves
// out features of another kind ("inert").
function propertyNamesOf(feature) {
  const parts = feature.title.trim()
    .replace(/ (CSS )?(property|shorthand)$/, '')
    .split(/, | & /);
  const names = parts.filter((part) => /^@?[a-z][a-z-]*$/.test(part));
  if (names.length !== parts.length) return [];
  if (names.length === 1 && feature.slug !== `css-${names[0].replace(/^@/, 'at-')}`) return [];
  return names;
}

// Selectors by slug: what of a kept selector shows the feature.
const SELECTORS = {
  'css-selector-attribute': 'attribute',
  'css-selector-adjacent-sibling': 'adjacent-sibling',
  'css-selector-general-sibling': 'general-sibling',
  'css-selector-child': 'child',
  'css-selector-descendant': 'descendant',
  'css-selector-universal': 'universal',
  'css-selector-id': 'id',
  'css-selector-class': 'class',
  'css-selector-type': 'type',
  'css-selector-grouping': 'grouping',
  'css-selector-chaining': 'chaining',
};

// What a feature is, as the report looks for it: { kind, names[, property][, attribute] }, or
// nothing for a feature the output cannot show (image formats, comments, AMP).
function detectorOf(feature) {
  const slug = feature.slug;
  const title = feature.title.trim();
  if (feature.category === 'css') {
    if (slug === 'css-variables') return { kind: 'property', names: ['--*'] };
    if (slug === 'css-important') return { kind: 'important', names: ['!important'] };
    if (SELECTORS[slug]) return { kind: 'selector', names: [SELECTORS[slug]] };
    if (slug === 'css-pseudo-class-lang') return { kind: 'pseudo-class', names: ['lang'] };
    let match = title.match(/^@media \((.+)\)$/);
    if (match) {
      return { kind: 'media-feature', names: title.match(/\(([a-z-]+)\)/g).map((n) => n.slice(1, -1)) };
    }
    if ((match = title.match(/^::([a-z-]+)$/))) return { kind: 'pseudo-element', names: [match[1]] };
    if ((match = title.match(/^:([a-z-]+)(\(\))?$/))) return { kind: 'pseudo-class', names: [match[1]] };
    if ((match = title.match(/^([a-z-]+):\s*([a-z-]+)$/))) {
      return { kind: 'value', property: match[1], names: [match[2]] };
    }
    if ((match = title.match(/^(%|[a-z]+) unit$/)) && match[1] !== 'initial') {
      return { kind: 'unit', names: [match[1]] };
    }
    const functions = [...title.matchAll(/([a-z-]+)\(\)/g)].map((m) => m[1]);
    if (functions.length > 0) return { kind: 'function', names: functions };
    const names = propertyNamesOf(feature);
    if (names.length > 0 && names[0].startsWith('@')) {
      return { kind: 'at-rule', names: names.map((name) => name.slice(1)) };
    }
    if (names.length > 0) return { kind: 'property', names };
    return null;
  }
  if (feature.category === 'html') {
    let match = title.match(/^<([a-z]+) type="([a-z]+)"> element$/);
    if (match) return { kind: 'element', names: [match[1]], attribute: `type=${match[2]}` };
    if (slug === 'html-h1-h6') return { kind: 'element', names: ['h1', 'h2', 'h3', 'h4', 'h5', 'h6'] };
    if (slug === 'html-srcset') return { kind: 'attribute', names: ['srcset', 'sizes'] };
    const elements = [...title.matchAll(/<([a-z0-9]+)>/g)].map((m) => m[1]);
    if (elements.length > 0) return { kind: 'element', names: elements };
    if ((match = title.match(/^([a-z-]+) attribute$/))) return { kind: 'attribute', names: [match[1]] };
    if (/^[a-z]+$/.test(title) && slug === `html-${title}`) return { kind: 'element', names: [title] };
  }
  return null;
}

const features = [];
for (const feature of data.data) {
  const detector = detectorOf(feature);
  if (!detector) continue;
  const results = CLIENTS.map((client) => latestResults(feature.stats, client));
  features.push({
    title: feature.title.trim(),
    url: feature.url,
    ...detector,
    support: results.map(clientSupport).join(''),
    notes: results.map((clientResults) => clientNotes(feature, clientResults)),
    ...(feature.notes ? { note: feature.notes } : {}),
  });
}

const header = [
  `// Generated by tools/gen_email_support.js from caniemail ${version} (data of ` +
    `${data.last_update_date.slice(0, 10)}); do not edit.`,
  '// The data is caniemail\'s, under its licence:',
  ...licence.split('\n').map((line) => `// ${line}`.trimEnd()),
];
const body = `'use strict';

// The clients, in the order of each feature's support letters and notes.
exports.clients = ${JSON.stringify(CLIENTS.map(({ name, title }) => ({ name, title })))};

// Each feature: its title and url at caniemail; what the report looks for (kind, names, and
// for a value its property, for an element an attribute); one support letter per client (y yes,
// n no, a partial, u unknown); per client the notes its latest tests cite; caniemail's note.
exports.features = [
${features.map((feature) => `  ${JSON.stringify(feature)},`).join('\n')}
];
`;
fs.writeFileSync(path.join(__dirname, '..', 'lib', 'email_support.js'),
                 `${header.join('\n')}\n${body}`);
