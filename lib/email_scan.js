'use strict';
// Finds in an inlined document what mail clients may lack: the elements and attributes of its
// markup, the declarations of its style attributes and kept style elements, and the at-rules,
// media features and selectors kept for the reader's browser. A reading for a report, not a
// parser: it looks at the output as written, which the inliner has already made well formed.

// Splits a declaration list on the ";" outside brackets and strings.
function declarationsOf(text, out) {
  let depth = 0;
  let quote = '';
  let start = 0;
  const add = (end) => {
    const item = text.slice(start, end);
    const colon = item.indexOf(':');
    if (colon > 0) {
      out.push({ property: item.slice(0, colon).trim().toLowerCase(), value: item.slice(colon + 1).trim() });
    }
  };
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (quote) {
      if (c === '\\') i++;
      else if (c === quote) quote = '';
    } else if (c === '"' || c === '\'') {
      quote = c;
    } else if (c === '(' || c === '[') {
      depth++;
    } else if ((c === ')' || c === ']') && depth > 0) {
      depth--;
    } else if (c === ';' && depth === 0) {
      add(i);
      start = i + 1;
    }
  }
  add(text.length);
}

const decode = (text) => text.replace(/&quot;/g, '"').replace(/&#39;/g, '\'').replace(/&amp;/g, '&');

function scanOutput(html) {
  const found = { elements: [], attributes: [], declarations: [], atRules: [], mediaFeatures: [],
                  selectors: [] };
  const markup = html.replace(/<!--[\s\S]*?-->/g, '');
  let css = '';
  for (const match of markup.matchAll(/<style\b[^>]*>([\s\S]*?)<\/style\s*>/gi)) css += `${match[1]}\n`;
  const tags = markup.replace(/<(style|script)\b[^>]*>[\s\S]*?<\/\1\s*>/gi, '<$1>');
  for (const tag of tags.matchAll(/<([a-zA-Z][a-zA-Z0-9-]*)(\s[^>]*)?>/g)) {
    const element = { name: tag[1].toLowerCase(), attributes: {} };
    for (const attribute of (tag[2] || '').matchAll(/([^\s=/"'>]+)(?:\s*=\s*("[^"]*"|'[^']*'|[^\s>]+))?/g)) {
      const name = attribute[1].toLowerCase();
      const value = decode((attribute[2] || '').replace(/^["']|["']$/g, ''));
      element.attributes[name] = value;
      found.attributes.push(name);
      if (name === 'style') declarationsOf(value, found.declarations);
    }
    found.elements.push(element);
  }
  css = css.replace(/\/\*[\s\S]*?\*\//g, '');
  for (const match of css.matchAll(/@([a-zA-Z-]+)([^{;]*)/g)) {
    const name = match[1].toLowerCase();
    found.atRules.push(name);
    if (name === 'media') {
      for (const feature of match[2].matchAll(/\(\s*([a-zA-Z-]+)/g)) {
        found.mediaFeatures.push(feature[1].toLowerCase().replace(/^(min|max)-/, ''));
      }
    }
  }
  // The innermost blocks: a style rule's selector and declarations.
  for (const match of css.matchAll(/([^{}]*)\{([^{}]*)\}/g)) {
    const prelude = match[1].trim();
    if (prelude.startsWith('@')) continue;
    if (prelude && !/^(from|to|\d+%)(\s*,\s*(from|to|\d+%))*$/i.test(prelude)) found.selectors.push(prelude);
    declarationsOf(match[2], found.declarations);
  }
  return found;
}

// How many times each feature of a selector appears in it.
function selectorFeatures(selector) {
  const plain = selector.replace(/"[^"]*"|'[^']*'/g, '""');
  const outside = plain.replace(/\[[^\]]*\]/g, '[]').replace(/\([^()]*\)/g, '()');
  const count = (regex) => (outside.match(regex) || []).length;
  return {
    attribute: count(/\[\]/g),
    child: count(/>/g),
    'adjacent-sibling': count(/\+/g),
    'general-sibling': count(/~/g),
    descendant: count(/[^\s>+~,(]\s+(?=[^\s>+~,)])/g),
    universal: count(/\*/g),
    grouping: count(/,/g),
    id: count(/#[\w-]/g),
    class: count(/\.[a-zA-Z_-]/g),
    type: count(/(^|[\s>+~,(])[a-zA-Z][\w-]*/g),
    chaining: count(/[\w\])][.#[:]/g),
    pseudoClasses: [...outside.matchAll(/(?<!:):([a-zA-Z-]+)/g)].map((m) => m[1].toLowerCase()),
    pseudoElements: [...outside.matchAll(/::([a-zA-Z-]+)/g)].map((m) => m[1].toLowerCase()),
  };
}

module.exports = { scanOutput, selectorFeatures };
