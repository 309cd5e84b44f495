'use strict';
// parvane/juice: juice's API, option names and defaults over parvane's inliner, so that a build
// moves from juice by changing the module it requires.

const fs = require('node:fs');
const path = require('node:path');
const { pathToFileURL } = require('node:url');

const parvane = require('../index.js');
const { closestName } = require('./closest_name.js');

// juice's options with its defaults. A value of the wrong type is refused, as is a name that is
// not here: juice passes both over in silence.
const defaults = {
  extraCss: '',
  insertPreservedExtraCss: true,
  applyStyleTags: true,
  removeStyleTags: true,
  removeInlinedSelectors: false,
  preserveMediaQueries: true,
  preserveContainerQueries: true,
  preserveLayers: true,
  preserveFontFaces: true,
  preserveKeyFrames: true,
  preservePseudos: true,
  preservedSelectors: [],
  preserveImportant: false,
  applyWidthAttributes: true,
  applyHeightAttributes: true,
  applyAttributesTableElements: true,
  resolveCSSVariables: true,
  inlineDuplicateProperties: false,
  addImportantToPseudoClasses: false,
  inlinePseudoElements: false,
  decodeStyleAttributes: false,
  xmlMode: false,
  webResources: {},
  url: '',
  codeBlocks: {},
};
const webResourceDefaults = {
  fileContent: '',
  images: 8,
  svgs: 8,
  scripts: true,
  links: true,
  relativeTo: '',
  rebaseRelativeTo: '',
  inlineAttribute: 'data-inline',
  strict: false,
};

// The at-rules each preserve option keeps, by parvane's at-rule names.
const preservedAtRules = [
  ['preserveMediaQueries', 'media'],
  ['preserveFontFaces', 'font-face'],
  ['preserveKeyFrames', 'keyframes'],
  ['preserveContainerQueries', 'container'],
  ['preserveLayers', 'layer'],
];

function refuseUnknown(given, known, where) {
  const names = Object.keys(known);
  for (const name of Object.keys(given)) {
    if (!Object.hasOwn(known, name)) {
      throw new TypeError(`parvane/juice: unknown option ${where}${name}; ` +
                          `did you mean ${where}${closestName(name, names)}?`);
    }
  }
}

function typeName(value) {
  if (value === null) return 'null';
  return Array.isArray(value) ? 'array' : typeof value;
}

function refuseWrongTypes(options, known, where) {
  for (const [name, value] of Object.entries(options)) {
    if (value === undefined) continue;
    const expected = typeName(known[name]);
    const acceptsNumber = expected === 'number' || typeof known[name] === 'boolean';
    const matches = typeName(value) === expected ||
        (acceptsNumber && typeof value === 'number') ||
        (name === 'insertPreservedExtraCss' && typeof value === 'string');
    if (!matches) {
      throw new TypeError(`parvane/juice: option ${where}${name} takes a ${expected}, ` +
                          `got ${typeName(value)}`);
    }
  }
}

// juice's options, checked and with juice's defaults filled in.
function juiceOptions(options) {
  if (options === undefined || options === null) options = {};
  if (typeof options !== 'object') {
    throw new TypeError(`parvane/juice: options must be an object, got ${typeName(options)}`);
  }
  refuseUnknown(options, defaults, '');
  refuseWrongTypes(options, defaults, '');
  const webResources = options.webResources || {};
  refuseUnknown(webResources, webResourceDefaults, 'webResources.');
  refuseWrongTypes(webResources, webResourceDefaults, 'webResources.');
  const filled = { ...defaults };
  for (const [name, value] of Object.entries(options)) {
    if (value !== undefined) filled[name] = value;
  }
  filled.webResources = { ...webResourceDefaults, ...webResources };
  if (filled.preservedSelectors.length > 0) {
    throw new TypeError('parvane/juice: preservedSelectors is not supported; keep those rules ' +
                        'in a <style data-parvane="keep"> element');
  }
  if (filled.removeInlinedSelectors) {
    throw new TypeError('parvane/juice: removeInlinedSelectors is not supported; leave ' +
                        'removeStyleTags on to drop the inlined rules');
  }
  return filled;
}

// The code blocks of juice's table, as parvane's { start, end } items.
function codeBlockItems(table) {
  return Object.values(table).map(({ start, end }) => ({ start, end }));
}

// parvane's options for juice's, filled.
function parvaneOptions(juice) {
  const keptAtRules = preservedAtRules.filter(([name]) => juice[name]).map(([, rule]) => rule);
  const options = {
    inlineStyleTags: juice.applyStyleTags,
    keepStyleTags: !juice.removeStyleTags,
    keepAtRules: keptAtRules,
    keepUninlinable: juice.preservePseudos,
    importantUninlinable: juice.addImportantToPseudoClasses,
    // juice writes every declaration of a property in the winning rule, not only the last.
    keepFallbacks: true,
    applyAttributes: juice.applyWidthAttributes || juice.applyHeightAttributes ||
        juice.applyAttributesTableElements,
    resolveCssVariables: juice.resolveCSSVariables,
    invalidStyleAttributes: 'keep',
    xmlMode: juice.xmlMode,
    inlinePseudoElements: juice.inlinePseudoElements,
    codeBlocks: codeBlockItems({ ...juiceApi.codeBlocks, ...juice.codeBlocks }),
  };
  if (juice.extraCss) options.extraCss = juice.extraCss;
  if (juiceApi.excludedProperties.length > 0) {
    options.excludedProperties = [...juiceApi.excludedProperties];
  }
  return options;
}

// juice's <style data-embed> is parvane's <style data-parvane="embed">: kept as written, not used.
const embeddedStyle = /(<style\b[^>]*?\s)data-embed(?:\s*=\s*(?:"[^"]*"|'[^']*'|[^\s>]*))?(?=[\s/>])/gi;

function withEmbedMarks(html) {
  return html.replace(embeddedStyle, '$1data-parvane="embed"');
}

// juice leaves a document's markup as it was written, adding no html, head or body a partial did
// not have. A partial is inlined as a fragment in a template, where rows, cells and options stay;
// one whose kept rules need a <style> element is inlined as a document, whose head and body
// contents stand in its place.
const documentMarkup = /<(?:!doctype|html|head|body)[\s/>]/i;
const inlinedDocument =
    /^(?:<!DOCTYPE[^>]*>)?<html[^>]*><head[^>]*>([\s\S]*?)<\/head><body[^>]*>([\s\S]*)<\/body><\/html>$/;

function keepsRules(html, options) {
  const keepsAtRules = Array.isArray(options.keepAtRules) ? options.keepAtRules.length > 0
    : options.keepAtRules;
  return (keepsAtRules || options.keepUninlinable) &&
      (/<style/i.test(html) || Boolean(options.extraCss));
}

function inlineAsWritten(written, options, calls) {
  const html = withEmbedMarks(written);
  if (documentMarkup.test(html)) return calls.inline(html, options);
  if (!keepsRules(html, options)) {
    return calls.inlineFragment(html, '', { ...options, fragmentContext: 'template' });
  }
  return calls.then(calls.inline(html, options), (output) => {
    const parts = inlinedDocument.exec(output);
    return parts ? parts[1] + parts[2] : output;
  });
}

const now = { inline: parvane.inline, inlineFragment: parvane.inlineFragment,
              then: (value, next) => next(value) };
const later = { inline: parvane.inlineAsync, inlineFragment: parvane.inlineFragmentAsync,
                then: (promise, next) => promise.then(next) };

function requireString(html) {
  if (typeof html !== 'string') {
    throw new TypeError(`parvane/juice: html must be a string, got ${typeName(html)}`);
  }
}

function juiceApi(html, options) {
  requireString(html);
  const juice = juiceOptions(options);
  return inlineAsWritten(html, { ...parvaneOptions(juice), loadRemoteStylesheets: false,
                                 keepLinkTags: true }, now);
}

// The CSS of `css` only: the document's own <style> elements stay as they are, neither used nor
// removed, as juice's inlineContent leaves them.
function inlineContent(html, css, options) {
  requireString(html);
  if (typeof css !== 'string') {
    throw new TypeError(`parvane/juice: css must be a string, got ${typeName(css)}`);
  }
  const juice = juiceOptions(options);
  const extraCss = juice.extraCss ? `${css}\n${juice.extraCss}` : css;
  return inlineAsWritten(html, {
    ...parvaneOptions(juice),
    inlineStyleTags: false,
    keepStyleTags: true,
    keepAtRules: juice.insertPreservedExtraCss !== false && juice.extraCss
      ? preservedAtRules.filter(([name]) => juice[name]).map(([, rule]) => rule)
      : false,
    keepUninlinable: false,
    extraCss,
    loadRemoteStylesheets: false,
    keepLinkTags: true,
  }, now);
}

// For a cheerio document, as juice takes it: the document is replaced by its inlined form.
function inlineDocument($, css, options) {
  if (typeof $ === 'string') return inlineContent($, css, options);
  if (typeof $ !== 'function' || typeof $.html !== 'function' || typeof $.root !== 'function') {
    throw new TypeError('parvane/juice: inlineDocument takes a cheerio document or a string');
  }
  $.root().html(inlineContent($.html(), css, options));
  return $;
}

// Where juice's web resources are read from, as a base URL for the linked stylesheets.
function baseUrlOf(juice) {
  const relativeTo = juice.webResources.relativeTo || juice.url;
  if (!relativeTo) return undefined;
  if (/^[a-z][a-z0-9+.-]*:/i.test(relativeTo)) {
    return relativeTo.endsWith('/') ? relativeTo : `${relativeTo}/`;
  }
  return `${pathToFileURL(path.resolve(relativeTo)).href}/`;
}

function isMissingStylesheet(error) {
  return /^(Missing stylesheet file|Not a regular file)/.test(error.message);
}

// Linked stylesheets are read (unless webResources.links is false) and inlined. Without
// webResources.strict, as juice does, a stylesheet that cannot be found is passed over and its
// link stays.
function juiceResources(html, options, callback) {
  if (typeof callback !== 'function') {
    throw new TypeError('parvane/juice: juiceResources needs a callback');
  }
  let juice;
  let settings;
  try {
    requireString(html);
    juice = juiceOptions(options);
    settings = { ...parvaneOptions(juice), loadRemoteStylesheets: Boolean(juice.webResources.links),
                 keepLinkTags: !juice.webResources.links };
    const baseUrl = baseUrlOf(juice);
    if (baseUrl !== undefined) settings.baseUrl = baseUrl;
  } catch (error) {
    process.nextTick(callback, error);
    return;
  }
  inlineAsWritten(html, settings, later)
      .catch((error) => {
        if (juice.webResources.strict || !isMissingStylesheet(error)) throw error;
        return inlineAsWritten(html, { ...settings, loadRemoteStylesheets: false,
                                       keepLinkTags: true }, later);
      })
      .then((output) => callback(null, output), (error) => callback(error));
}

function juiceFile(filePath, options, callback) {
  if (typeof callback !== 'function') {
    throw new TypeError('parvane/juice: juiceFile needs a callback');
  }
  fs.readFile(filePath, 'utf8', (error, content) => {
    if (error) return callback(error);
    const given = options || {};
    const webResources = { ...given.webResources };
    if (!webResources.relativeTo && !given.url) webResources.relativeTo = path.dirname(filePath);
    return juiceResources(content, { ...given, webResources }, callback);
  });
}

juiceApi.juiceResources = juiceResources;
juiceApi.juiceFile = juiceFile;
juiceApi.inlineContent = inlineContent;
juiceApi.inlineDocument = inlineDocument;
// Properties never written into style attributes, as juice's list of the same name.
juiceApi.excludedProperties = [];
// juice's table of template code blocks, each passed through unchanged; callers add their own.
juiceApi.codeBlocks = {
  EJS: { start: '<%', end: '%>' },
  HBS: { start: '{{', end: '}}' },
  FTL: { start: '<#', end: '>' },
  FTL_CLOSE: { start: '</#', end: '>' },
  FTL_MACRO: { start: '<@', end: '>' },
  FTL_MACRO_CLOSE: { start: '</@', end: '>' },
};

module.exports = juiceApi;
module.exports.default = juiceApi;
