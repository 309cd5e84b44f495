'use strict';
// The add-on reads the fields of an options object one by one, in a fixed order, and stops at the
// first that fails to convert. Through Node-API each read makes a string of the field's name and
// looks it up without the engine's caches, a fifth of a microsecond a field and several
// microseconds a call; read here, a field costs a few nanoseconds. So the fields are read here in
// the add-on's order and their values passed along with the call, the add-on converting them as
// if it had read them itself.
//
// Reading must stop where the add-on would: after a field whose conversion could fail or read
// further properties (the items of codeBlocks, a signal). A field is read past only when its
// value is one whose conversion cannot fail and reads nothing more, or, for a cache, when it is an
// object whose size, read next as the add-on would, is a number; the values up to and including
// the first other one are passed, and the add-on reads the rest.

// Every field in the add-on's order, with what settles it besides undefined: given the field's
// value and the values read so far, whether converting it cannot fail, after adding whatever it
// reads further.
const isBoolean = (value) => typeof value === 'boolean';
const isString = (value) => typeof value === 'string';
const isNumber = (value) => typeof value === 'number';
const isNever = () => false;
const isInvalidStyleAttributesChoice = (value) => value === 'error' || value === 'keep';
const isCacheWithSize = (value, values) => {
  if (!hasOptionFields(value)) return false;
  const size = value.size;
  values.push(size);
  return isNumber(size);
};

const fields = [
  ['inlineStyleTags', isBoolean],
  ['keepStyleTags', isBoolean],
  ['keepLinkTags', isBoolean],
  ['keepAtRules', isBoolean],
  ['minifyCss', isBoolean],
  ['baseUrl', isString],
  ['loadRemoteStylesheets', isBoolean],
  ['cache', isCacheWithSize],
  ['extraCss', isString],
  ['preallocateNodeCapacity', isNumber],
  ['connectTimeout', isNumber],
  ['totalTimeout', isNumber],
  ['maxStylesheetSize', isNumber],
  ['signal', isNever],
  ['invalidStyleAttributes', isInvalidStyleAttributesChoice],
  ['keepUninlinable', isBoolean],
  ['importantUninlinable', isBoolean],
  ['keepImports', isBoolean],
  ['keepFallbacks', isBoolean],
  ['resolveNesting', isBoolean],
  ['codeBlocks', isNever],
  ['applyAttributes', isBoolean],
  ['resolveCssVariables', isBoolean],
  ['maxTreeNodesPerInputByte', isNumber],
  ['fragmentContext', isNever],
  ['keepAttributeOrder', isBoolean],
  ['excludedProperties', isNever],
  ['stylesheetRoot', isString],
  ['allowedOrigins', isNever],
  ['validateValues', isBoolean],
  ['xmlMode', isBoolean],
  ['asciiOutput', isBoolean],
  ['inlinePseudoElements', isBoolean],
];
const fieldNames = fields.map(([name]) => name);
const fieldChecks = fields.map(([, settles]) => settles);

// The values read from the options to pass to the add-on, up to and including the first field
// that does not settle, or all of them.
function readOptionFields(options) {
  const values = [];
  for (let index = 0; index < fieldNames.length; index++) {
    const value = options[fieldNames[index]];
    values.push(value);
    if (value !== undefined && !fieldChecks[index](value, values)) break;
  }
  return values;
}

// Whether the add-on reads fields of this value, as it does of the options and of a cache: an
// object or a function. Anything else is converted, or refused, by the add-on alone.
function hasOptionFields(value) {
  return (typeof value === 'object' && value !== null) || typeof value === 'function';
}

module.exports = { readOptionFields, hasOptionFields, optionNames: fieldNames };
