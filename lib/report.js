'use strict';
// Completes the add-on's report with what matters to a mail client: the support of the
// features the output uses (caniemail's data, lib/email_support.js), and the output's size
// against Gmail's clipping threshold.

const support = require('./email_support.js');
const { scanOutput, selectorFeatures } = require('./email_scan.js');

// Gmail shows a message whose HTML part is larger than this only up to that point, with a link
// to "View entire message": 102 KB, as Gmail's clipping is documented by mail developers.
const GMAIL_CLIP_BYTES = 102 * 1024;

const escapeRegExp = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

// Counts, per feature index, how often the output uses it.
function featureUses(report, html) {
  const found = scanOutput(html);
  const uses = new Map();
  const add = (index, name, count) => {
    if (count <= 0) return;
    const key = `${index} ${name}`;
    const entry = uses.get(key) || { index, name, uses: 0 };
    entry.uses += count;
    uses.set(key, entry);
  };
  const countOf = (list, name) => list.filter((item) => item === name).length;
  const selectorCounts = found.selectors.map(selectorFeatures);
  support.features.forEach((feature, index) => {
    switch (feature.kind) {
      case 'property':
        for (const use of report.properties) {
          const wanted = use.name.startsWith('--') ? '--*' : use.name;
          if (feature.names.includes(wanted)) add(index, use.name, use.uses);
        }
        break;
      case 'at-rule':
        for (const name of feature.names) {
          const inlined = report.atRules.find((use) => use.name === name);
          add(index, name, inlined ? inlined.uses : countOf(found.atRules, name));
        }
        break;
      case 'media-feature':
        for (const name of feature.names) add(index, name, countOf(found.mediaFeatures, name));
        break;
      case 'value': {
        const keyword = new RegExp(`(^|[\\s,(])${escapeRegExp(feature.names[0])}($|[\\s,)!])`, 'i');
        const count = found.declarations.filter((d) => d.property === feature.property && keyword.test(d.value)).length;
        add(index, `${feature.property}:${feature.names[0]}`, count);
        break;
      }
      case 'function':
        for (const name of feature.names) {
          const call = new RegExp(`(^|[^\\w-])${escapeRegExp(name)}\\(`, 'i');
          add(index, `${name}()`, found.declarations.filter((d) => call.test(d.value)).length);
        }
        break;
      case 'unit': {
        const unit = feature.names[0];
        const number = new RegExp(`\\d${unit === '%' ? '%' : `${escapeRegExp(unit)}(?![\\w-])`}`, 'i');
        add(index, unit, found.declarations.filter((d) => number.test(d.value.replace(/url\([^)]*\)|"[^"]*"|'[^']*'/g, ''))).length);
        break;
      }
      case 'important':
        add(index, '!important', found.declarations.filter((d) => /!\s*important\s*$/i.test(d.value)).length);
        break;
      case 'pseudo-class':
      case 'pseudo-element': {
        const name = feature.names[0];
        const list = feature.kind === 'pseudo-class' ? 'pseudoClasses' : 'pseudoElements';
        const prefix = feature.kind === 'pseudo-class' ? ':' : '::';
        add(index, `${prefix}${name}`, selectorCounts.reduce((sum, s) => sum + countOf(s[list], name), 0));
        break;
      }
      case 'selector': {
        const name = feature.names[0];
        add(index, `${name} selector`, selectorCounts.reduce((sum, s) => sum + s[name], 0));
        break;
      }
      case 'element': {
        const [attribute, value] = (feature.attribute || '').split('=');
        for (const name of feature.names) {
          const count = found.elements.filter((e) => e.name === name &&
              (!attribute || (e.attributes[attribute] || '').toLowerCase() === value)).length;
          add(index, feature.attribute ? `<${name} ${feature.attribute}>` : `<${name}>`, count);
        }
        break;
      }
      case 'attribute':
        for (const name of feature.names) add(index, name, countOf(found.attributes, name));
        break;
      default:
        break;
    }
  });
  return [...uses.values()];
}

// One entry per used feature whose support is missing ("n") or partial ("a") in at least one of
// the clients, in the order of caniemail's features.
function emailSupportOf(report, html) {
  return featureUses(report, html).flatMap(({ index, name, uses }) => {
    const feature = support.features[index];
    if (!/[na]/.test(feature.support)) return [];
    const clients = {};
    const notes = {};
    support.clients.forEach((client, i) => {
      clients[client.name] = feature.support[i];
      if (feature.notes[i].length > 0) notes[client.name] = feature.notes[i];
    });
    return [{ kind: feature.kind, name, uses, feature: feature.title, url: feature.url, clients,
              notes, ...(feature.note ? { note: feature.note } : {}) }];
  });
}

// UTF-8 bytes, by Node's Buffer where there is one (it does not copy), else by encoding, in a
// browser running the WebAssembly build.
function utf8Length(text) {
  return typeof Buffer === 'function' ? Buffer.byteLength(text, 'utf8') :
    new TextEncoder().encode(text).length;
}

function sizeOf(html) {
  const bytes = utf8Length(html);
  return { bytes, gmailClipBytes: GMAIL_CLIP_BYTES, overGmailClip: bytes > GMAIL_CLIP_BYTES };
}

// The add-on's `{ html, report }` with report.emailSupport, report.size and report.warnings.
function withEmailSupport(result) {
  result.report.emailSupport = emailSupportOf(result.report, result.html);
  result.report.size = sizeOf(result.html);
  result.report.warnings = result.report.size.overGmailClip
    ? [`The HTML is ${result.report.size.bytes} bytes, over the ${GMAIL_CLIP_BYTES} bytes (102 KB) ` +
       'past which Gmail clips a message and hides the rest behind "View entire message"']
    : [];
  return result;
}

module.exports = { withEmailSupport, clients: support.clients, GMAIL_CLIP_BYTES };
