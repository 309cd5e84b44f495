'use strict';
// The WebAssembly module's instance and the calls into it, for any JavaScript host. The host
// passes what differs between Node and a browser: how the module is instantiated, how a domain
// goes to ASCII (UTS #46), and how a stylesheet file is read.
//
// The module (wasm/api.cpp) is a standalone one: it imports the few WASI functions its C library
// reaches and, from "parvane", what the host does for it. A host function that produces bytes
// keeps them as `hostResult` until the module takes them.

const encoder = new TextEncoder();
const decoder = new TextDecoder();

// Statuses of the module's host imports, as wasm/ and src/ number them.
const FILE_READ = 0;
const FILE_MISSING = 1;
const FILE_OS_ERROR = 2;
const FILE_NOT_REGULAR = 3;
const FILE_TOO_LARGE = 4;
const FILE_UNAVAILABLE = 5;
const FETCH_LOADED = 0;
const FETCH_FAILED = 1;

// WASI's error numbers, which the module's C library uses.
const WASI_ERRNO = { EACCES: 2, EINVAL: 28, EIO: 29, ELOOP: 32, ENAMETOOLONG: 37, ENOENT: 44,
                     ENOTDIR: 54, EPERM: 63, ERANGE: 68 };
const { ENOENT, ERANGE } = WASI_ERRNO;

// The handle of an undefined value, which the module knows without asking (kUndefinedHandle in
// wasm/host_value_source.h); it reads as undefined here too.
const UNDEFINED_HANDLE = 0xFFFFFFFF;

// The forms of an output that parvane_prepare_output chooses.
const OUTPUT_LATIN1 = 0;
const OUTPUT_UTF8 = 2;

const CALL_DOCUMENT = 0;
const CALL_FRAGMENT = 1;
const CALL_DOCUMENT_WITH_REPORT = 2;
const CALL_FRAGMENT_WITH_REPORT = 3;

class WasmInstance {
  // host: { instantiate(imports) -> WebAssembly.Instance, domainToAscii(domain) -> string
  //         ('' on failure), readFile(path, limit) -> { status, bytes?, error? },
  //         cwd() -> string or null, readlink(path) -> { target } or { errno } (WASI's),
  //         isArray(value) -> boolean, and optionally latin1Text and utf16Text(buffer, pointer,
  //         length) -> string, which make a string of Latin-1 bytes or UTF-16 units in memory }
  constructor(host) {
    this.host = host;
    this.hostResult = null;
    // The loader of http(s) stylesheets for the running call: (url) -> Uint8Array | string.
    this.fetchStylesheet = null;
    // The running conversion's values, which the module reads through handles (indexes), and the
    // exception that a getter among them threw.
    this.values = [];
    this.thrown = undefined;
    this.exports = null;
    this.start();
    this.optionFields = this.readOptionFields();
  }

  start() {
    const instance = this.host.instantiate(this.imports());
    this.exports = instance.exports;
    this.generation = (this.generation ?? 0) + 1;
    this.exports._initialize();
  }

  bytes(pointer, size) {
    return new Uint8Array(this.exports.memory.buffer, pointer, size);
  }

  text(pointer, size) {
    return decoder.decode(this.bytes(pointer, size));
  }

  // The last call's output as a string. A host that makes strings from Latin-1 bytes and UTF-16
  // units has the module turn the UTF-8 into one of those where it can: they are copied as they
  // are, where UTF-8 is decoded a character at a time past its first non-ASCII byte.
  outputText() {
    const { exports } = this;
    if (this.host.latin1Text && this.host.utf16Text) {
      const form = exports.parvane_prepare_output();
      if (form !== OUTPUT_UTF8) {
        const make = form === OUTPUT_LATIN1 ? this.host.latin1Text : this.host.utf16Text;
        return make(exports.memory.buffer, exports.parvane_prepared_data(),
                    exports.parvane_prepared_length());
      }
    }
    return this.text(exports.parvane_output(), exports.parvane_output_size());
  }

  keep(result) {
    this.hostResult = typeof result === 'string' ? encoder.encode(result) : result;
  }

  imports() {
    const wasi = {
      // Only abort() writes, to stderr, just before it traps; the trap is what is reported.
      fd_write: (fd, iovs, count, written) => {
        const view = new DataView(this.exports.memory.buffer);
        let total = 0;
        for (let i = 0; i < count; i++) total += view.getUint32(iovs + i * 8 + 4, true);
        view.setUint32(written, total, true);
        return 0;
      },
      // Nanoseconds: the real-time clock (0) as the time of day, the others from a monotonic one.
      clock_time_get: (id, precision, into) => {
        const nanoseconds = id === 0 ? BigInt(Date.now()) * 1000000n :
          BigInt(Math.round(performance.now() * 1e6));
        new DataView(this.exports.memory.buffer).setBigUint64(into, nanoseconds, true);
        return 0;
      },
      fd_close: () => 0,
      fd_seek: () => 70, // ESPIPE
      proc_exit: (code) => {
        throw new WebAssembly.RuntimeError(`parvane: the WebAssembly module exited (${code})`);
      },
    };
    const value = (handle) => this.values[handle];
    // A handle of a value that reading may produce by running code (a getter, a proxy), or -1
    // when that code threw.
    const read = (get) => {
      try {
        this.values.push(get());
        return this.values.length - 1;
      } catch (error) {
        this.thrown = { error };
        return -1;
      }
    };
    const parvane = {
      value_kind: (handle) => kindOf(value(handle)),
      value_boolean: (handle) => (value(handle) ? 1 : 0),
      value_number: (handle) => value(handle),
      value_text: (handle) => this.keep(String(value(handle))),
      value_is_array: (handle) => (this.host.isArray(value(handle)) ? 1 : 0),
      value_array_length: (handle) => {
        try {
          return value(handle).length >>> 0;
        } catch (error) {
          this.thrown = { error };
          return -1;
        }
      },
      value_element: (handle, index) => read(() => value(handle)[index]),
      value_property: (handle, name, size) => {
        const key = this.text(name, size);
        return read(() => value(handle)[key]);
      },
      value_is_abort_signal: (handle) =>
        (typeof AbortSignal === 'function' && value(handle) instanceof AbortSignal ? 1 : 0),
      result_size: () => this.hostResult.length,
      take_result: (into) => {
        this.bytes(into, this.hostResult.length).set(this.hostResult);
        this.hostResult = null;
      },
      domain_to_ascii: (pointer, size) => {
        const ascii = this.host.domainToAscii(this.text(pointer, size));
        if (!ascii) return 0;
        this.keep(ascii);
        return 1;
      },
      read_file: (pointer, size, limit) => {
        const read = this.host.readFile(this.text(pointer, size), limit);
        if (read.status === FILE_READ) this.keep(read.bytes);
        else if (read.status === FILE_OS_ERROR || read.status === FILE_UNAVAILABLE) {
          this.keep(read.error);
        }
        return read.status;
      },
      fetch: (pointer, size) => {
        const url = this.text(pointer, size);
        try {
          this.keep(this.fetchStylesheet(url));
          return FETCH_LOADED;
        } catch (error) {
          this.keep(String(error && error.message !== undefined ? error.message : error));
          return FETCH_FAILED;
        }
      },
    };
    // What the C library asks of the system beyond WASI: the working directory and symbolic
    // links, for confining stylesheet files to a folder (negative WASI error numbers), and
    // random bytes.
    const env = {
      emscripten_notify_memory_growth() {},
      __syscall_getcwd: (into, size) => {
        const cwd = this.host.cwd();
        if (cwd === null) return -ENOENT;
        const bytes = encoder.encode(`${cwd}\0`);
        if (bytes.length > size) return -ERANGE;
        this.bytes(into, bytes.length).set(bytes);
        return bytes.length;
      },
      __syscall_readlink: (path, into, size) => {
        const read = this.host.readlink(this.cString(path));
        if (read.errno !== undefined) return -read.errno;
        const bytes = encoder.encode(read.target).subarray(0, size);
        this.bytes(into, bytes.length).set(bytes);
        return bytes.length;
      },
      getentropy: (into, size) => {
        globalThis.crypto.getRandomValues(this.bytes(into, size));
        return 0;
      },
    };
    return { wasi_snapshot_preview1: wasi, env, parvane };
  }

  // Copies `text` into the module's memory as UTF-8; returns [pointer, size]. A lone surrogate
  // becomes U+FFFD, as it does on its way into the native add-on.
  writeText(text) {
    const capacity = text.length * 3;
    const pointer = this.exports.parvane_alloc(capacity);
    if (pointer === 0) throw notEnoughMemory();
    const { written } = encoder.encodeInto(text, this.bytes(pointer, capacity));
    return [pointer, written];
  }

  version() {
    return this.cString(this.exports.parvane_version());
  }

  readOptionFields() {
    const fields = [];
    const count = this.exports.parvane_option_field_count();
    for (let i = 0; i < count; i++) fields.push(this.cString(this.exports.parvane_option_field_name(i)));
    return fields;
  }

  cString(pointer) {
    const end = this.bytes(pointer, this.exports.memory.buffer.byteLength - pointer).indexOf(0);
    return this.text(pointer, end);
  }

  // The last call's failure as the Error it throws: a getter's own exception as it was thrown.
  failure() {
    const message = this.text(this.exports.parvane_output(), this.exports.parvane_output_size());
    const code = this.text(this.exports.parvane_error_code(), this.exports.parvane_error_code_size());
    if (code === 'PendingException' && this.thrown !== undefined) return this.thrown.error;
    return Object.assign(new Error(message), { code });
  }

  // Runs `convert` over the values, with their table in place for the module, and clears it.
  withValues(values, convert) {
    this.values = values;
    this.thrown = undefined;
    try {
      return convert();
    } finally {
      this.values = [];
      this.thrown = undefined;
    }
  }

  // Throws the Error of a text argument that is not a string.
  refuseText(value) {
    this.withValues([value], () => {
      this.exports.parvane_refuse_text(0);
      throw this.failure();
    });
  }

  // Converts the options and their fields' values (all of them, or none to have them read by
  // name) into a handle for run() and free(); throws the conversion's Error. Also gives the
  // AbortSignal among the fields, if any.
  convertOptions(options, fields) {
    return this.withValues([options, ...fields], () => {
      const count = fields.length;
      const handles = this.exports.parvane_alloc(4 * count);
      try {
        const view = new Uint32Array(this.exports.memory.buffer, handles, count);
        for (let i = 0; i < count; i++) view[i] = fields[i] === undefined ? UNDEFINED_HANDLE : i + 1;
        const converted = this.exports.parvane_convert_options(0, handles, count);
        if (converted === 0) throw this.failure();
        const signalHandle = this.exports.parvane_options_signal(converted);
        return { converted, generation: this.generation,
                 signal: signalHandle < 0 ? undefined : this.values[signalHandle] };
      } finally {
        this.exports.parvane_free(handles);
      }
    });
  }

  freeOptions(options) {
    if (options.generation === this.generation) this.exports.parvane_options_free(options.converted);
  }

  // The plain text of `html`, lines wrapped at `wordwrap` code points.
  plainText(html, wordwrap) {
    const [pointer, size] = this.writeText(html);
    try {
      if (this.exports.parvane_to_plain_text(pointer, size, wordwrap) !== 0) throw this.failure();
      return this.outputText();
    } finally {
      this.exports.parvane_free(pointer);
    }
  }

  // Runs one call of `kind` with converted options on texts; returns { html, report? } or throws
  // the call's Error. The module is started afresh after a trap (memory exhausted, a fault),
  // which leaves its state unknown; the options' handle is then gone.
  run(kind, options, html, css, fetchStylesheet) {
    if (options.generation !== this.generation) {
      throw Object.assign(new Error('The WebAssembly module was started afresh after a failure ' +
                                    'of another call, which took this call\'s options with it'),
                          { code: 'GenericFailure' });
    }
    const blocks = [];
    try {
      const [htmlPointer, htmlSize] = this.writeText(html);
      blocks.push(htmlPointer);
      let cssPointer = 0;
      let cssSize = 0;
      if (css !== undefined) {
        [cssPointer, cssSize] = this.writeText(css);
        blocks.push(cssPointer);
      }
      this.fetchStylesheet = fetchStylesheet;
      const status = this.exports.parvane_inline(kind, options.converted, htmlPointer, htmlSize,
                                                 cssPointer, cssSize);
      if (status !== 0) throw this.failure();
      const output = this.outputText();
      if (kind !== CALL_DOCUMENT_WITH_REPORT && kind !== CALL_FRAGMENT_WITH_REPORT) {
        return { html: output };
      }
      const report = JSON.parse(this.text(this.exports.parvane_report(),
                                          this.exports.parvane_report_size()));
      return { html: output, report };
    } catch (error) {
      if (!(error instanceof WebAssembly.RuntimeError)) throw error;
      blocks.length = 0;
      this.start();
      throw Object.assign(new Error(`The WebAssembly module failed (${error.message}), most ` +
                                    'likely out of memory; it was started afresh'),
                          { code: 'GenericFailure', cause: error });
    } finally {
      this.fetchStylesheet = null;
      for (const block of blocks) this.exports.parvane_free(block);
    }
  }
}

function notEnoughMemory() {
  return Object.assign(new Error('Not enough memory to complete the call'),
                       { code: 'GenericFailure' });
}

// The module's number for the kind of a value (ValueKind in binding/options.h).
const KINDS = ['undefined', 'null', 'boolean', 'number', 'string', 'symbol', 'object', 'function',
               'external', 'bigint'];
function kindOf(value) {
  return value === null ? 1 : KINDS.indexOf(typeof value);
}

module.exports = {
  WasmInstance,
  WASI_ERRNO,
  CALL_DOCUMENT,
  CALL_FRAGMENT,
  CALL_DOCUMENT_WITH_REPORT,
  CALL_FRAGMENT_WITH_REPORT,
  FILE_READ,
  FILE_MISSING,
  FILE_OS_ERROR,
  FILE_NOT_REGULAR,
  FILE_TOO_LARGE,
  FILE_UNAVAILABLE,
};
