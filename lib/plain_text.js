'use strict';
// toPlainText's options, and the plain text that inlineReport adds when asked.

const { hasOptionFields } = require('./options.js');

function optionsError(code, message) {
  return Object.assign(new Error(message), { code });
}

function typeOf(value) {
  return value === null ? 'null' : typeof value;
}

// The line width that the options ask for: options.wordwrap, 78 when it is left out.
function wordwrapOf(options, where) {
  if (options === undefined) return 78;
  if (typeof options !== 'object' || options === null) {
    throw optionsError('ObjectExpected', `Expected an object, got ${typeOf(options)}${where}`);
  }
  const { wordwrap } = options;
  if (wordwrap === undefined) return 78;
  if (!Number.isInteger(wordwrap) || wordwrap < 0 || wordwrap > 0xffffffff) {
    throw optionsError('NumberExpected', 'Expected a whole number of columns from 0 to ' +
                       `4294967295, got ${typeOf(wordwrap)} ${String(wordwrap)} on ` +
                       `Options.wordwrap${where}`);
  }
  return wordwrap;
}

// inlineReport's plainText option: true, or the options of toPlainText; the width to use, or
// undefined when no plain text is asked for.
function reportedWordwrap(options) {
  if (!hasOptionFields(options)) return undefined;
  const { plainText } = options;
  if (plainText === undefined || plainText === false) return undefined;
  if (plainText === true) return 78;
  return wordwrapOf(plainText, ' on Options.plainText');
}

module.exports = { wordwrapOf, reportedWordwrap };
