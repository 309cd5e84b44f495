'use strict';
// The package entry: the native add-on, built from source or prebuilt (lib/native_addon.js), or,
// where none loads, the WebAssembly build (lib/wasm). PARVANE_BACKEND=native or =wasm picks one.

const { loadNativeAddon } = require('./lib/native_addon.js');

const backendChoice = process.env.PARVANE_BACKEND || undefined;
if (backendChoice !== undefined && backendChoice !== 'native' && backendChoice !== 'wasm') {
  throw new Error(`parvane: PARVANE_BACKEND must be native or wasm, not '${backendChoice}'`);
}

// The package's functions over the native add-on or, when PARVANE_BACKEND asks for it or no
// add-on loads, over the WebAssembly build. Without either, the error names both.
function loadBackend() {
  if (backendChoice === 'wasm') return require('./lib/wasm/node.js');
  let nativeError;
  try {
    const addon = loadNativeAddon();
    return require('./lib/package_api.js').packageApi(addon);
  } catch (error) {
    if (backendChoice === 'native' || error.code !== 'PARVANE_NATIVE_UNAVAILABLE') throw error;
    nativeError = error;
  }
  try {
    return require('./lib/wasm/node.js');
  } catch (error) {
    if (error.code !== 'PARVANE_WASM_UNAVAILABLE' && error.code !== 'MODULE_NOT_FOUND') throw error;
    nativeError.message += ` The WebAssembly build, which serves in its place, is missing too: ${
      error.message}`;
    throw nativeError;
  }
}

const api = loadBackend();

// One `exports.name =` line per export: Node finds the named exports of a CommonJS module by
// reading such lines, which makes `import { inlineFragment } from 'parvane'` work.
exports.inline = api.inline;
exports.inlineFragment = api.inlineFragment;
exports.version = api.version;
exports.inlineAsync = api.inlineAsync;
exports.inlineFragmentAsync = api.inlineFragmentAsync;
exports.inlineReport = api.inlineReport;
exports.inlineReportAsync = api.inlineReportAsync;
exports.inlineFragmentReport = api.inlineFragmentReport;
exports.inlineFragmentReportAsync = api.inlineFragmentReportAsync;
exports.toPlainText = api.toPlainText;
