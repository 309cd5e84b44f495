'use strict';
// The package entry: the native add-on built by `npm install` into build/.

const path = require('node:path');

const addonPath = path.join(__dirname, 'build', 'parvane.node');

function loadAddon() {
  try {
    return require(addonPath);
  } catch (error) {
    if (error.code !== 'MODULE_NOT_FOUND') throw error;
    const notBuilt = new Error(
      `parvane: the native add-on ${addonPath} is not built. Run \`npm rebuild parvane\` in ` +
        'the project that depends on parvane (in a checkout of parvane itself: `npm install`); ' +
        'the build needs cmake, a C++20 compiler and the libcurl and ICU development packages.',
    );
    notBuilt.code = 'MODULE_NOT_FOUND';
    notBuilt.cause = error;
    throw notBuilt;
  }
}

const addon = loadAddon();

// The options' fields are read here and passed along with the call (lib/option_fields.js), unless
// the add-on refuses the call before it reads them: a text argument that is not a string, or
// options that are not an object.
const { readOptionFields, hasOptionFields } = require('./lib/option_fields.js');

// inlineReport and inlineReportAsync add the mail-client support of the used CSS to the
// add-on's report.
const { withEmailSupport } = require('./lib/report.js');

// One `exports.name =` line per export: Node finds the named exports of a CommonJS module by
// reading such lines, which makes `import { inlineFragment } from 'parvane'` work.
exports.inline = function inline(html, options) {
  if (typeof html !== 'string' || !hasOptionFields(options)) return addon.inline(html, options);
  return addon.inline(html, options, ...readOptionFields(options));
};
exports.inlineFragment = function inlineFragment(html, css, options) {
  if (typeof html !== 'string' || typeof css !== 'string' || !hasOptionFields(options)) {
    return addon.inlineFragment(html, css, options);
  }
  return addon.inlineFragment(html, css, options, ...readOptionFields(options));
};
exports.version = addon.version;
exports.inlineAsync = function inlineAsync(html, options) {
  if (typeof html !== 'string' || !hasOptionFields(options)) return addon.inlineAsync(html, options);
  return addon.inlineAsync(html, options, ...readOptionFields(options));
};
exports.inlineFragmentAsync = function inlineFragmentAsync(html, css, options) {
  if (typeof html !== 'string' || typeof css !== 'string' || !hasOptionFields(options)) {
    return addon.inlineFragmentAsync(html, css, options);
  }
  return addon.inlineFragmentAsync(html, css, options, ...readOptionFields(options));
};
exports.inlineReport = function inlineReport(html, options) {
  if (typeof html !== 'string' || !hasOptionFields(options)) {
    return withEmailSupport(addon.inlineReport(html, options));
  }
  return withEmailSupport(addon.inlineReport(html, options, ...readOptionFields(options)));
};
exports.inlineReportAsync = function inlineReportAsync(html, options) {
  const report = typeof html !== 'string' || !hasOptionFields(options)
                     ? addon.inlineReportAsync(html, options)
                     : addon.inlineReportAsync(html, options, ...readOptionFields(options));
  return report.then(withEmailSupport);
};
