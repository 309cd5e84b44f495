'use strict';
// The options' fields are read here, every one in the add-on's order, and their values passed
// after the call's own arguments; the add-on converts them by position. Through Node-API each read
// makes a string of the field's name and looks it up without the engine's caches, several
// microseconds a call; read here, a field costs a few nanoseconds. The add-on refuses a call
// before it reads options when a text argument is not a string, or when the options are not an
// object, so those are passed on as they are.

// Whether the add-on reads fields of this value: an object or a function. Anything else is
// converted, or refused, by the add-on alone.
function hasOptionFields(options) {
  return (typeof options === 'object' && options !== null) || typeof options === 'function';
}

// Given the add-on's field names, the makers of the calls that pass every field's value after a
// document's (html, options) or a fragment's (html, css, options). Each call is written out once,
// so that every read is a property access the engine caches and the arguments a fixed list: a
// loop over the names into an array spread into the call costs a third of a microsecond more.
function fieldPassingCalls(fieldNames) {
  const values = fieldNames.map((name) => `options[${JSON.stringify(name)}]`).join(', ');
  return {
    document: new Function('native', `return (html, options) => native(html, options, ${values});`),
    fragment: new Function('native',
                           `return (html, css, options) => native(html, css, options, ${values});`),
  };
}

module.exports = { hasOptionFields, fieldPassingCalls };
