'use strict';
// What the WebAssembly build needs of Node.js: the module file, read and compiled at once so
// that require() returns a ready package; UTS #46 through url.domainToASCII; stylesheet files
// through fs, with the checks the native loader makes of a file before reading it.

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { domainToASCII } = require('node:url');
const { types } = require('node:util');
const files = require('./instance.js');

const wasmPath = path.join(__dirname, '..', '..', 'dist', 'parvane.wasm');

function compileModule() {
  let bytes;
  try {
    bytes = fs.readFileSync(wasmPath);
  } catch (error) {
    const missing = new Error(`parvane: the WebAssembly build ${wasmPath} is missing; ` +
                              'build it with `npm run build:wasm` (needs Emscripten)');
    missing.code = 'PARVANE_WASM_UNAVAILABLE';
    missing.cause = error;
    throw missing;
  }
  return new WebAssembly.Module(bytes);
}

function osError(error) {
  const number = os.constants.errno[error.code] ?? -error.errno;
  return { status: files.FILE_OS_ERROR, error: `${number} ${error.code}` };
}

// Non-blocking, so that a FIFO put in the file's place after the check cannot block the call.
function readFile(filePath, limit) {
  let descriptor;
  try {
    const before = fs.statSync(filePath);
    if (before.isDirectory()) return osError({ code: 'EISDIR' });
    if (!before.isFile()) return { status: files.FILE_NOT_REGULAR };
    descriptor = fs.openSync(filePath, fs.constants.O_RDONLY | fs.constants.O_NONBLOCK);
    const status = fs.fstatSync(descriptor);
    if (!status.isFile()) return { status: files.FILE_NOT_REGULAR };
    if (limit !== 0 && status.size > limit) return { status: files.FILE_TOO_LARGE };
    return { status: files.FILE_READ, bytes: fs.readFileSync(descriptor) };
  } catch (error) {
    if (error.code === 'ENOENT') return { status: files.FILE_MISSING };
    return osError(error);
  } finally {
    if (descriptor !== undefined) fs.closeSync(descriptor);
  }
}

function readlink(linkPath) {
  try {
    return { target: fs.readlinkSync(linkPath) };
  } catch (error) {
    return { errno: files.WASI_ERRNO[error.code] ?? files.WASI_ERRNO.EIO };
  }
}

function nodeHost() {
  const module = compileModule();
  return {
    instantiate: (imports) => new WebAssembly.Instance(module, imports),
    domainToAscii: domainToASCII,
    readFile,
    cwd: () => process.cwd(),
    // As Node-API sees arrays, and the add-on with it: a Proxy of an array is not one.
    isArray: (value) => Array.isArray(value) && !types.isProxy(value),
    readlink,
    latin1Text: (buffer, pointer, length) => Buffer.from(buffer, pointer, length).toString('latin1'),
    utf16Text: (buffer, pointer, length) =>
      Buffer.from(buffer, pointer, 2 * length).toString('utf16le'),
  };
}

module.exports = { nodeHost, wasmPath };
