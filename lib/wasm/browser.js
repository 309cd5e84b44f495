'use strict';
// The WebAssembly package in a browser, or another host without Node's modules (Deno, Bun,
// an edge worker): UTS #46 through the URL parser, and no stylesheet files.

const { createPackage } = require('./api.js');
const { FILE_UNAVAILABLE, WASI_ERRNO } = require('./instance.js');

const NO_FILES = 'Stylesheet files cannot be read here: this JavaScript host has no file system';

// The host parser percent-decodes the domain, maps it to ASCII and refuses forbidden code points,
// as the core does around its own call; the failures are the same.
function domainToAscii(domain) {
  try {
    return new URL(`http://${encodeURIComponent(domain)}/`).hostname;
  } catch {
    return '';
  }
}

async function compile(source) {
  if (source instanceof WebAssembly.Module) return source;
  const response = fetch(source);
  if (WebAssembly.compileStreaming) {
    try {
      return await WebAssembly.compileStreaming(response);
    } catch (error) {
      // A server that does not send application/wasm: compiled from the bytes instead.
      if (!(error instanceof TypeError)) throw error;
    }
  }
  const body = await response;
  if (!body.ok) throw new Error(`parvane: could not load ${source}: HTTP ${body.status}`);
  return WebAssembly.compile(await body.arrayBuffer());
}

// The package over the module at `source` (a URL, or a compiled WebAssembly.Module).
async function instantiatePackage(source) {
  const module = await compile(source);
  return createPackage({
    instantiate: (imports) => new WebAssembly.Instance(module, imports),
    domainToAscii,
    readFile: () => ({ status: FILE_UNAVAILABLE, error: NO_FILES }),
    cwd: () => null,
    isArray: Array.isArray,
    readlink: () => ({ errno: WASI_ERRNO.ENOENT }),
  });
}

module.exports = { instantiatePackage };
