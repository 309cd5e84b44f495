/**
 * parvane: writes the CSS rules that apply to each element of an HTML document into that
 * element's `style` attribute. Every call runs synchronously and either returns the complete
 * result or throws a {@link ParvaneError}.
 */

/**
 * Asks for a cache of loaded stylesheet texts, keyed by their location. The cache lives for one
 * call only: it saves a load when two different `href` texts of one document resolve to the
 * same location.
 */
export interface StylesheetCache {
  /**
   * The largest number of stylesheets the cache holds; the least recently used one is evicted
   * when it is full. Required; must be at least 1. Converted to an unsigned 32-bit integer.
   */
  size: number;
}

/** Switches for one call; every field is optional and `undefined` means its default. */
export interface Options {
  /**
   * Use the CSS of the document's `<style>` elements.
   * @defaultValue true
   */
  inlineStyleTags?: boolean;
  /**
   * Keep the `<style>` elements in the output. A `<style data-parvane="keep">` element is kept
   * whatever this says.
   * @defaultValue false
   */
  keepStyleTags?: boolean;
  /**
   * Keep the `<link rel="stylesheet">` elements in the output.
   * @defaultValue false
   */
  keepLinkTags?: boolean;
  /**
   * Keep block at-rules (`@media`, `@font-face`, ...), which cannot be inlined, in a `<style>`
   * element at the start of the document's `<head>`. With this set and `inlineStyleTags` off,
   * no rule is inlined at all.
   * @defaultValue false
   */
  keepAtRules?: boolean;
  /**
   * Write the `style` attributes in the compact form `color:red;margin:0` instead of
   * `color: red;margin: 0;`.
   * @defaultValue false
   */
  minifyCss?: boolean;
  /**
   * Absolute URL against which stylesheet links that are not absolute URLs are resolved, for
   * example `https://example.com/mail/` or `file:///srv/site/`. No base URL: an `href` is used as
   * written, a relative file path being relative to the process's working directory.
   * @defaultValue no base URL
   */
  baseUrl?: string;
  /**
   * Load the stylesheets named by `<link rel="stylesheet">` elements: `http`/`https` locations
   * are fetched, every other location is read from disk. Turn this off for untrusted HTML.
   * @defaultValue true
   */
  loadRemoteStylesheets?: boolean;
  /**
   * Cache loaded stylesheets during the call.
   * @defaultValue no cache
   */
  cache?: StylesheetCache;
  /**
   * CSS applied after the document's own CSS, so it wins ties of equal specificity.
   * @defaultValue none
   */
  extraCss?: string;
  /**
   * Number of nodes the document arena reserves before parsing: a hint, larger documents grow
   * as needed. Converted to an unsigned 32-bit integer; 0 reserves nothing.
   * @defaultValue 32
   */
  preallocateNodeCapacity?: number;
  /**
   * The document tree may hold 4096 nodes plus this many per byte of the HTML input; a document
   * whose tree needs more fails ("Document tree exceeds N nodes ...") instead of exhausting
   * memory. Every 16 bytes of an element's attribute values count as one more node. Real documents stay far below one node per byte. Converted to an unsigned 32-bit
   * integer; 0 means no limit.
   * @defaultValue 8
   */
  maxTreeNodesPerInputByte?: number;
}

/** What every function of this module throws. */
export interface ParvaneError extends Error {
  /**
   * The Node-API status name: `"GenericFailure"` for every inlining failure (a missing or
   * unreadable stylesheet file, a failed HTTP request, an unparsable `style` attribute, a cache
   * size of 0), `"InvalidArg"` for an invalid `baseUrl` or a cache without `size`,
   * `"StringExpected"`, `"BooleanExpected"`, `"NumberExpected"` and `"ObjectExpected"` for
   * arguments and option fields of the wrong type.
   */
  code: string;
}

/**
 * Inlines a complete HTML document.
 * @param html the document
 * @param options switches for this call; `undefined` and `null` mean all defaults
 * @returns the document with the applying declarations in `style` attributes
 * @throws {ParvaneError}
 */
export function inline(html: string, options?: Options | null): string;

/**
 * Inlines an HTML fragment with a CSS text of its own, which is applied after all other CSS.
 * The result has no `html`, `head` or `body` markup around the fragment.
 * @param html the fragment
 * @param css the CSS to apply (may be empty)
 * @param options switches for this call; `undefined` and `null` mean all defaults
 * @throws {ParvaneError}
 */
export function inlineFragment(html: string, css: string, options?: Options | null): string;

/** The version of the library, `"0.18.0"`. */
export function version(): string;
