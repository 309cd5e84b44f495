'use strict';
// The package entry: the native add-on, built from source or prebuilt (lib/native_addon.js).

const { loadNativeAddon } = require('./lib/native_addon.js');

const addon = loadNativeAddon();

// The options' fields are read in JavaScript and passed by position (lib/options.js).
const { hasOptionFields, fieldPassingCalls } = require('./lib/options.js');
const withFieldValues = fieldPassingCalls(addon.optionFields);

function named(name, fn) {
  return Object.defineProperty(fn, 'name', { value: name });
}

// The package's form of an add-on function taking (html, options).
function documentCall(name, native) {
  const withFields = withFieldValues.document(native);
  return named(name, (html, options) => {
    if (typeof html !== 'string' || !hasOptionFields(options)) return native(html, options);
    return withFields(html, options);
  });
}

// The package's form of an add-on function taking (html, css, options).
function fragmentCall(name, native) {
  const withFields = withFieldValues.fragment(native);
  return named(name, (html, css, options) => {
    if (typeof html !== 'string' || typeof css !== 'string' || !hasOptionFields(options)) {
      return native(html, css, options);
    }
    return withFields(html, css, options);
  });
}

// inlineReport and inlineReportAsync add the mail-client support of the used CSS to the
// add-on's report.
const { withEmailSupport } = require('./lib/report.js');
const inlineReport = documentCall('inlineReport', addon.inlineReport);
const inlineReportAsync = documentCall('inlineReportAsync', addon.inlineReportAsync);

// One `exports.name =` line per export: Node finds the named exports of a CommonJS module by
// reading such lines, which makes `import { inlineFragment } from 'parvane'` work.
exports.inline = documentCall('inline', addon.inline);
exports.inlineFragment = fragmentCall('inlineFragment', addon.inlineFragment);
exports.version = addon.version;
exports.inlineAsync = documentCall('inlineAsync', addon.inlineAsync);
exports.inlineFragmentAsync = fragmentCall('inlineFragmentAsync', addon.inlineFragmentAsync);
// With the plainText option, the report's result carries the inlined document's plain text. The
// option is the package's own, read once the add-on has read the others.
const { wordwrapOf, reportedWordwrap } = require('./lib/plain_text.js');
const withPlainText = (result, wordwrap) => {
  if (wordwrap !== undefined) result.text = addon.toPlainText(result.html, wordwrap);
  return result;
};
exports.inlineReport = named('inlineReport', (html, options) => {
  const result = withEmailSupport(inlineReport(html, options));
  return withPlainText(result, reportedWordwrap(options));
});
exports.inlineReportAsync = named('inlineReportAsync', (html, options) => {
  const pending = inlineReportAsync(html, options);
  let wordwrap;
  try {
    wordwrap = reportedWordwrap(options);
  } catch (error) {
    pending.catch(() => {});
    throw error;
  }
  return pending.then((result) => withPlainText(withEmailSupport(result), wordwrap));
});
exports.toPlainText = named('toPlainText', (html, options) => {
  return addon.toPlainText(html, wordwrapOf(options, ''));
});
