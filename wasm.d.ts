// `parvane/wasm`: the package over its WebAssembly build, with the native package's functions.
export * from './index.js';

// The loader of http(s) stylesheets: called with the URL, it returns the body, as text or bytes,
// or (in the asynchronous functions only) a Promise of it; it throws, or rejects, to fail the
// load. null restores the default: fetch() in the asynchronous functions, a failed load in the
// synchronous ones.
export type HttpLoader = (
  url: string,
) => string | Uint8Array | ArrayBuffer | Promise<string | Uint8Array | ArrayBuffer>;
export function setHttpLoader(loader: HttpLoader | null): void;
