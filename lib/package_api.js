'use strict';
// The package's functions over a backend: the native add-on, or the WebAssembly build
// (lib/wasm), which take the same arguments: the call's own, then the value of every options
// field in the backend's order (`optionFields`, lib/options.js), which it converts by position.

const { hasOptionFields, fieldPassingCalls } = require('./options.js');
const { withEmailSupport } = require('./report.js');
const { wordwrapOf, reportedWordwrap } = require('./plain_text.js');

function named(name, fn) {
  return Object.defineProperty(fn, 'name', { value: name });
}

// { inline, inlineFragment, version, inlineAsync, inlineFragmentAsync, inlineReport,
//   inlineReportAsync, inlineFragmentReport, inlineFragmentReportAsync, toPlainText } over
// `backend`, which has those functions and `optionFields`.
function packageApi(backend) {
  const withFieldValues = fieldPassingCalls(backend.optionFields);

  // The package's form of a backend function taking (html, options).
  const documentCall = (name, native) => {
    const withFields = withFieldValues.document(native);
    return named(name, (html, options) => {
      if (typeof html !== 'string' || !hasOptionFields(options)) return native(html, options);
      return withFields(html, options);
    });
  };

  // The package's form of a backend function taking (html, css, options).
  const fragmentCall = (name, native) => {
    const withFields = withFieldValues.fragment(native);
    return named(name, (html, css, options) => {
      if (typeof html !== 'string' || typeof css !== 'string' || !hasOptionFields(options)) {
        return native(html, css, options);
      }
      return withFields(html, css, options);
    });
  };

  // The report functions add the mail-client support of the used CSS to the backend's report.
  // With the plainText option, the report's result carries the inlined HTML's plain text. The
  // option is the package's own, read once the backend has read the others.
  const withPlainText = (result, wordwrap) => {
    if (wordwrap !== undefined) result.text = backend.toPlainText(result.html, wordwrap);
    return result;
  };
  const reported = (result, options) =>
    withPlainText(withEmailSupport(result), reportedWordwrap(options));
  const reportedLater = (pending, options) => {
    let wordwrap;
    try {
      wordwrap = reportedWordwrap(options);
    } catch (error) {
      pending.catch(() => {});
      throw error;
    }
    return pending.then((result) => withPlainText(withEmailSupport(result), wordwrap));
  };
  const inlineReport = documentCall('inlineReport', backend.inlineReport);
  const inlineReportAsync = documentCall('inlineReportAsync', backend.inlineReportAsync);
  const inlineFragmentReport = fragmentCall('inlineFragmentReport', backend.inlineFragmentReport);
  const inlineFragmentReportAsync =
      fragmentCall('inlineFragmentReportAsync', backend.inlineFragmentReportAsync);

  return {
    inline: documentCall('inline', backend.inline),
    inlineFragment: fragmentCall('inlineFragment', backend.inlineFragment),
    version: backend.version,
    inlineAsync: documentCall('inlineAsync', backend.inlineAsync),
    inlineFragmentAsync: fragmentCall('inlineFragmentAsync', backend.inlineFragmentAsync),
    inlineReport: named('inlineReport', (html, options) => {
      return reported(inlineReport(html, options), options);
    }),
    inlineReportAsync: named('inlineReportAsync', (html, options) => {
      return reportedLater(inlineReportAsync(html, options), options);
    }),
    inlineFragmentReport: named('inlineFragmentReport', (html, css, options) => {
      return reported(inlineFragmentReport(html, css, options), options);
    }),
    inlineFragmentReportAsync: named('inlineFragmentReportAsync', (html, css, options) => {
      return reportedLater(inlineFragmentReportAsync(html, css, options), options);
    }),
    toPlainText: named('toPlainText', (html, options) => {
      return backend.toPlainText(html, wordwrapOf(options, ''));
    }),
  };
}

module.exports = { packageApi };
