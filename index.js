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

// One `exports.name =` line per export: Node finds the named exports of a CommonJS module by
// reading such lines, which makes `import { inlineFragment } from 'parvane'` work.
exports.inline = addon.inline;
exports.inlineFragment = addon.inlineFragment;
exports.version = addon.version;
exports.inlineAsync = addon.inlineAsync;
exports.inlineFragmentAsync = addon.inlineFragmentAsync;

// inlineReport and inlineReportAsync add the mail-client support of the used CSS to the
// add-on's report.
const { withEmailSupport } = require('./lib/report.js');

exports.inlineReport = function inlineReport(html, options) {
  return withEmailSupport(addon.inlineReport(html, options));
};
exports.inlineReportAsync = function inlineReportAsync(html, options) {
  return addon.inlineReportAsync(html, options).then(withEmailSupport);
};
