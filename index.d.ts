/**
 * parvane: writes the CSS rules that apply to each element of an HTML document into that
 * element's `style` attribute. The synchronous functions either return the complete result or
 * throw a {@link ParvaneError}; the `...Async` forms run on a thread pool and return a
 * Promise of the same result.
 *
 * The package is a CommonJS module that ES modules import as well:
 * `const { inline } = require('parvane')`, `import { inline } from 'parvane'` and
 * `import parvane from 'parvane'` (the default import is the whole module) all work.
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
   * no rule is inlined at all. A list of names (`['media', 'font-face']`, letter case aside, each
   * also with a vendor prefix: `'keyframes'` keeps `@-webkit-keyframes`) keeps only the at-rules
   * of those names; an empty list is `false`.
   * @defaultValue false
   */
  keepAtRules?: boolean | string[];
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
   * Milliseconds to establish the connection of an `http`/`https` stylesheet request. Converted
   * to an unsigned 32-bit integer; 0 means no limit of its own (the total time-out still applies).
   * @defaultValue 10000
   */
  connectTimeout?: number;
  /**
   * Milliseconds for a whole `http`/`https` stylesheet request, redirects included. Converted to
   * an unsigned 32-bit integer; 0 means no limit.
   * @defaultValue 30000
   */
  totalTimeout?: number;
  /**
   * Largest size in bytes of one linked stylesheet, read from a file or an HTTP body. Converted
   * to an unsigned 32-bit integer; 0 means no limit.
   * @defaultValue 16777216 (16 MiB)
   */
  maxStylesheetSize?: number;
  /**
   * Aborts the call: {@link inlineAsync} and {@link inlineFragmentAsync} reject at once with a
   * `DOMException` named `"AbortError"` and their pending stylesheet loads stop. A synchronous
   * call only checks it when it starts.
   * @defaultValue none
   */
  signal?: AbortSignal;
  /**
   * What to do with a `style` attribute that does not parse (a template placeholder such as
   * `{{extraStyle}}`, say) on an element that receives declarations: `"error"` fails the call,
   * `"keep"` writes the inlined declarations and then the attribute's text as it was.
   * @defaultValue "error"
   */
  invalidStyleAttributes?: 'error' | 'keep';
  /**
   * Keep the rules that only a reader's browser can match, those whose selectors hold a
   * pseudo-element (`::before`, `::placeholder`, ...) or a pseudo-class of user action or
   * navigation (`:hover`, `:focus`, `:active`, `:visited`, `:target`, `:focus-within`, ...), in
   * the `<style>` element at the start of `<head>` where `keepAtRules` writes the at-rules, in
   * source order among them; the element is written when there is anything to keep. Of a
   * selector list only those selectors are kept; the others are inlined as usual.
   * @defaultValue false
   */
  keepUninlinable?: boolean;
  /**
   * With `keepUninlinable`, write the kept rules' declarations with `!important`, so that in
   * the mail client they win over the declarations inlined into `style` attributes.
   * @defaultValue false
   */
  importantUninlinable?: boolean;
  /**
   * Keep the `@import` rules (web fonts, say), as written, at the start of the `<style>`
   * element where `keepAtRules` writes the at-rules; the element is written when there is
   * anything to keep. The imported stylesheets are not loaded or inlined.
   * @defaultValue false
   */
  keepImports?: boolean;
  /**
   * When the winning rule declares a property more than once, write its earlier declarations
   * of that property, in order, before the winner: `background: #333` stays before
   * `background: linear-gradient(...)` for the clients that reject gradients.
   * @defaultValue false
   */
  keepFallbacks?: boolean;
  /**
   * Read nested style rules (CSS Nesting: `.card { & p { ... } }`, `.card { p { ... } }`,
   * `.card { .dark & { ... } }`) as the rules they stand for, and inline them like any other;
   * without it they are skipped. Nested `@media`, `@supports`, `@container`, `@layer` and
   * `@scope` blocks are written, flattened, among the kept at-rules when `keepAtRules` is set.
   * @defaultValue false
   */
  resolveNesting?: boolean;
  /**
   * Template code blocks to pass through unchanged: each item is a preset name or a
   * `{ start, end }` pair of non-empty strings. What stands from a start to the next end is
   * written to the output byte for byte where it was written: in text, tag and attribute names,
   * attribute values (quotes inside the block included), `style` attributes, `<style>` text,
   * comments, and between table rows. Applies to `html` and to the `css` of `inlineFragment`.
   * @defaultValue none
   */
  codeBlocks?: CodeBlock[];
  /**
   * Write the presentational attributes that mail clients such as Outlook read in place of
   * styles: `width` and `height` on `img`, `table`, `td` and `th` from a `width` or `height` in
   * `px` (written as the bare number) or `%`; `bgcolor` on table elements from a
   * `background-color` or a `background` colour (`#rgb`, `#rrggbb` or a colour name); `align`
   * from `text-align` and `valign` from `vertical-align` on `thead`, `tbody`, `tfoot`, `tr`,
   * `td` and `th`. An attribute the element already has is never written over.
   * @defaultValue false
   */
  applyAttributes?: boolean;
  /**
   * Replace each `var()` in the inlined values with the value of its custom property on that
   * element (its own, else inherited from its ancestors), or with its fallback; a declaration
   * left with neither is left out, as a browser treats it as unset. The custom property
   * declarations (`--x: ...`) are then left out of the `style` attributes. A reference that would
   * expand to more than 64 KiB, or that is nested more than 128 deep in references and
   * fallbacks, has no value.
   * @defaultValue false
   */
  resolveCssVariables?: boolean;
  /**
   * The document tree may hold 4096 nodes plus this many per byte of the HTML input; a document
   * whose tree needs more fails ("Document tree exceeds N nodes ...") instead of exhausting
   * memory. Every 16 bytes of an element's attribute values count as one more node. Real documents stay far below one node per byte. Converted to an unsigned 32-bit
   * integer; 0 means no limit.
   * @defaultValue 8
   */
  maxTreeNodesPerInputByte?: number;
  /**
   * The element a fragment is parsed in, as the context element of the HTML fragment parsing
   * algorithm (letter case does not matter): in `'tbody'` a partial of table rows keeps its rows
   * and cells, in `'tr'` cells, in `'select'` options, in `'template'` any one kind of partial.
   * The element itself is not written, and is no ancestor in selectors. Documents ignore it.
   * @defaultValue `'body'`
   */
  fragmentContext?: string;
  /**
   * Write each element's attributes in the order they were written, `class` where it stood,
   * instead of `class` first; a `style` attribute the element did not have comes after the
   * others. Inlining the output again then gives the same output. Always on with `codeBlocks`.
   * @defaultValue false
   */
  keepAttributeOrder?: boolean;
  /**
   * Properties whose declarations in the CSS are never written into `style` attributes (nor into
   * the attributes of `applyAttributes`); a `style` attribute already in the HTML keeps what it
   * says. Letter case does not matter, except in custom property names (`--x`).
   * @defaultValue none
   */
  excludedProperties?: string[];
  /**
   * A folder: linked stylesheets are read from files beneath it only, once `..` and symbolic
   * links are resolved. Any other file location, absolute paths and `file:` URLs included, fails
   * the call with `Stylesheet outside stylesheetRoot: <href>` before the file system is looked
   * at. A relative folder is relative to the working directory. URLs are bounded by
   * `allowedOrigins` alone.
   * @defaultValue none: any file the process can read
   */
  stylesheetRoot?: string;
  /**
   * The origins linked stylesheets may be fetched from, each `scheme://host` or
   * `scheme://host:port` (`https://cdn.example`, `http://127.0.0.1:8080`); redirects are followed
   * only to these. Any other URL fails the call as a `Network` error before any connection is
   * made. `[]` allows no URL at all. Files are bounded by `stylesheetRoot` alone.
   * @defaultValue none: any URL
   */
  allowedOrigins?: string[];
  /**
   * Check each declaration of a known property, in the stylesheets and in the `style`
   * attributes that receive declarations, against the property's value grammar (from the CSS
   * specifications), and drop one that does not match before the cascade, as a browser drops
   * it, so that the valid declaration it would have beaten wins. CSS-wide keywords are valid
   * everywhere and a value with `var()` is valid; custom properties, vendor-prefixed and unknown
   * properties (`mso-*`, `-webkit-*`) are kept as written.
   * @defaultValue false
   */
  validateValues?: boolean;
  /**
   * Write XHTML that an XML parser reads: void elements closed (`<br />`), a namespace declared
   * on each element whose namespace differs from its parent's (`xmlns` on `<html>`, `<svg>`), the
   * prefixes HTML leaves undeclared (`mc:edit`, `o:p`) declared, numeric references where HTML
   * names one (`&#160;`), `<` escaped in attribute values, the text of `<style>` and `<script>`
   * in a CDATA section behind comments when it holds `<`, `&` or `]]>`, and no `--` in comments.
   * An attribute whose name XML cannot hold (`0"` from a stray quote) is left out.
   * @defaultValue false
   */
  xmlMode?: boolean;
  /**
   * Write only ASCII: every other character as a character reference (`&#xE9;`) in text,
   * attribute values and comments, and as a CSS escape (`\E9 `) in `<style>` elements. Element
   * and attribute names, doctypes and the text of `<script>` are left as written.
   * @defaultValue false
   */
  asciiOutput?: boolean;
  /**
   * Write each `::before` and `::after` (or `:before`, `:after`) whose `content` is text (one or
   * more strings) as a `<span>` holding that text and, in its `style` attribute, the
   * pseudo-element's other declarations, as the element's first or last child. A rule whose
   * `content` is anything else (`counter()`, `attr()`, `url()`, quotes) is left as it is, and the
   * report lists it as `unsupported-pseudo-content`. No span is written in `<head>`, in void,
   * raw-text, table-structure and `<select>` elements.
   * @defaultValue false
   */
  inlinePseudoElements?: boolean;
  /**
   * With `keepAtRules`: write the kept rules and the inlined declarations so that the mail
   * client's cascade gives, whenever the conditions of the kept `@media`, `@supports` and
   * `@container` rules hold, what the source's cascade gave. A declaration in a kept rule that
   * beats an element's inlined one in the source is written `!important` (a `style` attribute
   * beats every normal stylesheet declaration); an inlined declaration that must still beat a
   * kept `!important` one is written `!important` on the elements where it must. What no writing
   * can express is listed in the report's `cascade`.
   * @defaultValue false
   */
  preserveCascade?: boolean;
  /**
   * The output may hold 16 MiB plus this many bytes per byte of the inputs (the HTML, the CSS of
   * `inlineFragment`, `extraCss` and the linked stylesheets); a call whose output would be longer
   * fails (`Output exceeds N bytes ...`) instead of exhausting memory. Real e-mails stay below 3
   * bytes per byte; `var()` resolution, nested rules and code blocks written into many elements
   * can multiply a small input many thousand times. Converted to an unsigned 32-bit integer; 0
   * means no limit.
   * @defaultValue 256
   */
  maxOutputBytesPerInputByte?: number;
}

/**
 * A kind of template code block: `"handlebars"` (`{{ }}` and `{{{ }}}`), `"liquid"` (`{% %}`
 * and `{{ }}`), `"ejs"` (`<% %>`), `"php"` (`<?php ?>` and `<?= ?>`), or a pair of
 * delimiters of its own.
 */
export type CodeBlock = 'handlebars' | 'liquid' | 'ejs' | 'php' | { start: string; end: string };

/**
 * The `code` of a {@link ParvaneError}, a Node-API status name:
 * - `"GenericFailure"`: every inlining failure (a missing or unreadable stylesheet file, a failed
 *   HTTP request, an unparsable `style` attribute, a cache size of 0);
 * - `"InvalidArg"`: a `baseUrl` that is not an absolute URL, a `cache` without `size`, or a
 *   `codeBlocks` item that is no preset name or has a missing or empty `start` or `end`;
 * - `"StringExpected"`, `"BooleanExpected"`, `"NumberExpected"`, `"ObjectExpected"`: an argument
 *   or option field of the wrong type.
 */
export type ParvaneErrorCode =
  | 'GenericFailure'
  | 'InvalidArg'
  | 'StringExpected'
  | 'BooleanExpected'
  | 'NumberExpected'
  | 'ObjectExpected';

/**
 * What every function of this module throws. An exception thrown by a getter of the options
 * object is not wrapped: it reaches the caller unchanged.
 */
export interface ParvaneError extends Error {
  code: ParvaneErrorCode;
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

/**
 * {@link inline} on a thread pool. Arguments and options are converted, and their errors
 * thrown, before this returns; then the JavaScript thread stays free while the document is
 * inlined and its stylesheets are loaded.
 * @returns a Promise of the result; it rejects with the {@link ParvaneError} that `inline` would
 * throw, or with an `AbortError` `DOMException` when `options.signal` aborts
 * @throws {ParvaneError} for arguments and options of the wrong type or value
 */
export function inlineAsync(html: string, options?: Options | null): Promise<string>;

/**
 * {@link inlineFragment} on a thread pool, as {@link inlineAsync} is to `inline`.
 * @throws {ParvaneError} for arguments and options of the wrong type or value
 */
export function inlineFragmentAsync(
  html: string,
  css: string,
  options?: Options | null,
): Promise<string>;

/** Where a rule of a report is written. */
export type RuleSource =
  | { type: 'style'; /** Position among the document's `<style>` elements, from 0. */ index: number }
  | { type: 'link'; /** The stylesheet link's href as written. */ href: string }
  | { type: 'extraCss' }
  | { /** The CSS text of {@link inlineFragmentReport}. */ type: 'css' };

/**
 * Why a rule, or one selector of a rule's selector list, never reaches a style attribute. More
 * reasons may be added in later versions.
 */
export type DropReason =
  | 'at-rule-not-kept'
  | 'unsupported-pseudo-content'
  | 'unsupported-pseudo-class'
  | 'pseudo-element'
  | 'invalid-selector'
  | 'nested-rule'
  | 'nesting-limit';

export interface DroppedRule {
  /** The at-rule's or nested rule's prelude (`@media (max-width: 600px)`), or the one selector. */
  rule: string;
  reason: DropReason;
  /** The at-rule's, pseudo-class's or pseudo-element's name, or the offending token; may be empty. */
  detail: string;
  source: RuleSource;
}

export interface UnmatchedSelector {
  selector: string;
  source: RuleSource;
}

export interface FeatureUse {
  /** A property in lower case (custom properties as written), or an at-rule's name without `@`. */
  name: string;
  /** Properties: the elements it was inlined on; at-rules: the kept rules of that name. */
  uses: number;
}

/** `y` supported, `n` not supported, `a` partial, `u` unknown, as caniemail records them. */
export type ClientSupport = 'y' | 'n' | 'a' | 'u';

/** The mail clients of the report. */
export type EmailClient =
  | 'gmail'
  | 'outlook-windows'
  | 'outlook-com'
  | 'apple-mail'
  | 'yahoo'
  | 'samsung-email';

export interface EmailSupportEntry {
  kind:
    | 'property'
    | 'value'
    | 'function'
    | 'unit'
    | 'important'
    | 'at-rule'
    | 'media-feature'
    | 'pseudo-class'
    | 'pseudo-element'
    | 'selector'
    | 'element'
    | 'attribute';
  /** `box-shadow`, `display:grid`, `linear-gradient()`, `rem`, `:hover`, `<svg>`, `srcset`, ... */
  name: string;
  uses: number;
  /** The caniemail feature's title and page. */
  feature: string;
  url: string;
  clients: Record<EmailClient, ClientSupport>;
  /** Per client, the notes of caniemail's latest tests; clients without notes are absent. */
  notes: Partial<Record<EmailClient, string[]>>;
  /** caniemail's note on the feature, when it has one. */
  note?: string;
}

/** A declaration a browser ignores, and where it is written. */
export type DeclarationProblem = {
  kind: 'invalid-value' | 'unknown-property';
  property: string;
  /** Trimmed. */
  value: string;
  /** unknown-property: the nearest known property, or `''`. */
  suggestion?: string;
} & (
  | { selector: string; source: RuleSource }
  | { /** The element's local name. */ element: string; /** From 0, in document order. */ elementIndex: number }
);

/** What became of a document's CSS; every list is in source order. */
export interface InlineReport {
  dropped: DroppedRule[];
  unmatched: UnmatchedSelector[];
  /** The properties inlined from the CSS, in first-use order. */
  properties: FeatureUse[];
  /** The at-rules kept in the output (with `keepAtRules`). */
  atRules: FeatureUse[];
  /** Declarations with invalid values or unknown properties, in style rules and attributes. */
  declarations: DeclarationProblem[];
  /** The features of the output that a big mail client lacks in whole or in part. */
  emailSupport: EmailSupportEntry[];
  /** The output's size in bytes of UTF-8, against Gmail's clipping threshold (102 KB). */
  size: { bytes: number; gmailClipBytes: number; overGmailClip: boolean };
  /** Such as the output being over Gmail's clipping threshold. */
  warnings: string[];
}

export interface ReportedInline {
  /** Exactly what {@link inline} (or {@link inlineFragment}) returns for the same arguments. */
  html: string;
  report: InlineReport;
  /** With {@link ReportOptions.plainText}: {@link toPlainText} of `html`. */
  text?: string;
}

export interface PlainTextOptions {
  /** Lines are wrapped at this many characters; 0 leaves them whole. @defaultValue `78` */
  wordwrap?: number;
}

export interface ReportOptions extends Options {
  /** Also give the plain text of the inlined document, as {@link toPlainText} makes it. */
  plainText?: boolean | PlainTextOptions;
}

/**
 * {@link inline}, with a report of the rules dropped, the selectors that matched no element, and
 * the mail-client support of the properties and at-rules used.
 * @throws {ParvaneError}
 */
export function inlineReport(html: string, options?: ReportOptions | null): ReportedInline;

/** {@link inlineReport} on a thread pool, as {@link inlineAsync} is to `inline`. */
export function inlineReportAsync(html: string, options?: ReportOptions | null): Promise<ReportedInline>;

/**
 * {@link inlineFragment}, with the report that {@link inlineReport} gives of a document: its
 * `html` is exactly what `inlineFragment` returns, and the fragment's own CSS, applied last, is
 * the source `{ type: 'css' }`.
 * @throws {ParvaneError}
 */
export function inlineFragmentReport(
  html: string,
  css: string,
  options?: ReportOptions | null,
): ReportedInline;

/** {@link inlineFragmentReport} on a thread pool, as {@link inlineAsync} is to `inline`. */
export function inlineFragmentReportAsync(
  html: string,
  css: string,
  options?: ReportOptions | null,
): Promise<ReportedInline>;

/**
 * The text part of an e-mail from its HTML: blocks on their own lines, headings and paragraphs
 * set apart, links as `text (address)`, list items with bullets or numbers, table rows on their
 * own lines, image alt texts; hidden elements (`hidden`, `display: none` in a `style` attribute)
 * left out. Give it inlined HTML for the stylesheet's `display: none` to count.
 * @throws {ParvaneError}
 */
export function toPlainText(html: string, options?: PlainTextOptions): string;

/** The version of the library, `"0.18.0"`. */
export function version(): string;
