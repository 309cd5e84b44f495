// Types of parvane/juice: juice's API, option names and defaults over parvane's inliner.

declare namespace juice {
  type Callback = (error: Error | null, html?: string) => void;

  /** juice's options; each takes juice's default when it is left out. */
  interface Options {
    /** CSS applied after the document's own (default `''`). */
    extraCss?: string;
    /** keep the preserved at-rules of `extraCss` (default `true`). */
    insertPreservedExtraCss?: boolean | string;
    /** use the CSS of the `<style>` elements (default `true`). */
    applyStyleTags?: boolean;
    /** remove the `<style>` elements, keeping the rules that cannot be inlined (default `true`). */
    removeStyleTags?: boolean;
    /** only `false` (the default) is supported. */
    removeInlinedSelectors?: boolean;
    /** keep `@media` rules (default `true`). */
    preserveMediaQueries?: boolean;
    /** keep `@container` rules (default `true`). */
    preserveContainerQueries?: boolean;
    /** keep `@layer` rules (default `true`). */
    preserveLayers?: boolean;
    /** keep `@font-face` rules (default `true`). */
    preserveFontFaces?: boolean;
    /** keep `@keyframes` rules (default `true`). */
    preserveKeyFrames?: boolean;
    /** keep `:hover` and the other rules only a reader's browser matches (default `true`). */
    preservePseudos?: boolean;
    /** only the empty list (the default) is supported. */
    preservedSelectors?: string[];
    /** accepted; the inlined `!important` follows parvane's rule (default `false`). */
    preserveImportant?: boolean;
    /** write `width` attributes (default `true`). */
    applyWidthAttributes?: boolean;
    /** write `height` attributes (default `true`). */
    applyHeightAttributes?: boolean;
    /** write `bgcolor`, `align` and `valign` attributes (default `true`). */
    applyAttributesTableElements?: boolean;
    /** replace `var()` with the custom properties' values (default `true`). */
    resolveCSSVariables?: boolean;
    /** accepted; the winning rule's declarations of a property are all written (default `false`). */
    inlineDuplicateProperties?: boolean;
    /** mark the kept `:hover` rules' declarations `!important` (default `false`). */
    addImportantToPseudoClasses?: boolean;
    /** make `::before` and `::after` rules with a `content` into elements (default `false`). */
    inlinePseudoElements?: boolean;
    /** accepted; style attributes are always read with their entities decoded (default `false`). */
    decodeStyleAttributes?: boolean;
    /** XHTML output, as parvane's `xmlMode` writes it (default `false`). */
    xmlMode?: boolean;
    /** where juiceResources and juiceFile read linked stylesheets. */
    webResources?: WebResourcesOptions;
    /** the folder or URL that relative links are read from, if `webResources.relativeTo` is not given. */
    url?: string;
    /** code blocks added to {@link Juice.codeBlocks} for the call. */
    codeBlocks?: { [name: string]: { start: string; end: string } };
  }

  interface WebResourcesOptions {
    fileContent?: string;
    images?: boolean | number;
    svgs?: boolean | number;
    scripts?: boolean | number;
    /** read the linked stylesheets (default `true`). */
    links?: boolean | number;
    /** the folder or URL that relative links are read from. */
    relativeTo?: string;
    rebaseRelativeTo?: string;
    inlineAttribute?: string;
    /** fail on a linked stylesheet that cannot be found instead of leaving its link (default `false`). */
    strict?: boolean;
  }

  /** A document as cheerio holds it: inlineDocument replaces its content. */
  interface CheerioDocument {
    (...args: never[]): unknown;
    html(): string;
    root(): { html(html: string): unknown };
  }
}

interface Juice {
  (html: string, options?: juice.Options): string;
  juiceResources(html: string, options: juice.Options, callback: juice.Callback): void;
  juiceFile(filePath: string, options: juice.Options, callback: juice.Callback): void;
  inlineContent(html: string, css: string, options?: juice.Options): string;
  inlineDocument(html: string, css: string, options?: juice.Options): string;
  inlineDocument<D extends juice.CheerioDocument>(document: D, css: string,
                                                   options?: juice.Options): D;
  codeBlocks: { [name: string]: { start: string; end: string } };
}

declare const juice: Juice;

export = juice;
