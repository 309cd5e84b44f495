'use strict';
// `require('parvane/wasm')`: the package over the WebAssembly build, in Node.js.

const { createPackage } = require('./api.js');
const { nodeHost } = require('./node_host.js');

const api = createPackage(nodeHost());

// One `exports.name =` line per export, for the named exports of `import ... from`.
exports.inline = api.inline;
exports.inlineFragment = api.inlineFragment;
exports.inlineReport = api.inlineReport;
exports.version = api.version;
exports.inlineAsync = api.inlineAsync;
exports.inlineFragmentAsync = api.inlineFragmentAsync;
exports.inlineReportAsync = api.inlineReportAsync;
exports.inlineFragmentReport = api.inlineFragmentReport;
exports.inlineFragmentReportAsync = api.inlineFragmentReportAsync;
exports.toPlainText = api.toPlainText;
exports.setHttpLoader = api.setHttpLoader;
