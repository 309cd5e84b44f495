'use strict';
// Conversion and validation of the Options object.

const assert = require('node:assert/strict');
const { describe, test } = require('node:test');
const path = require('node:path');
const parvane = require('parvane');
const { assertThrowsCode, repoRoot } = require('../helpers.js');

const { inline, inlineFragment } = parvane;

const booleanFields = ['inlineStyleTags', 'keepStyleTags', 'keepLinkTags', 'keepAtRules',
                       'minifyCss', 'loadRemoteStylesheets', 'keepUninlinable',
                       'importantUninlinable', 'keepImports', 'keepFallbacks',
                       'resolveNesting', 'applyAttributes', 'resolveCssVariables',
                       'keepAttributeOrder', 'validateValues', 'xmlMode', 'asciiOutput',
                       'inlinePseudoElements', 'preserveCascade'];
const allFields = ['inlineStyleTags', 'keepStyleTags', 'keepLinkTags', 'keepAtRules', 'minifyCss',
                   'baseUrl', 'loadRemoteStylesheets', 'cache', 'extraCss',
                   'preallocateNodeCapacity', 'connectTimeout', 'totalTimeout',
                   'maxStylesheetSize', 'signal', 'invalidStyleAttributes', 'keepUninlinable',
                   'importantUninlinable', 'keepImports', 'keepFallbacks', 'resolveNesting',
                   'codeBlocks', 'applyAttributes', 'resolveCssVariables',
                   'maxTreeNodesPerInputByte', 'fragmentContext',
                   'keepAttributeOrder', 'excludedProperties',
                   'stylesheetRoot', 'allowedOrigins', 'validateValues',
                   'xmlMode', 'asciiOutput', 'inlinePseudoElements',
                   'preserveCascade',
                   'maxOutputBytesPerInputByte'];
const html = '<p>x</p>';

describe('absent options mean the defaults', () => {
  const document = '<html><head><style>p{color:red}@media print{p{color:blue}}</style>' +
                   '<link rel="stylesheet" href="/nonexistent/parvane.css"></head>' +
                   '<body><p>x</p></body></html>';
  test('no options, undefined, null and {} are the same', () => {
    // The link names a missing file: loading linked stylesheets is on by default.
    for (const options of [[], [undefined], [null], [{}], [{ keepStyleTags: undefined }]]) {
      assertThrowsCode(() => inline(document, ...options), 'GenericFailure',
                       'Missing stylesheet file: /nonexistent/parvane.css');
    }
    const withoutLink = document.replace(/<link[^>]*>/, '');
    const expected = inline(withoutLink);
    for (const options of [undefined, null, {}]) {
      assert.equal(inline(withoutLink, options), expected);
    }
    // Style tags inlined and removed, at-rules dropped, not minified.
    assert.equal(expected,
                 '<html><head></head><body><p style="color: red;">x</p></body></html>');
  });
});

describe('a field of the wrong type fails and names the field', () => {
  const cases = [];
  for (const field of booleanFields) {
    for (const value of [null, 'true', 1, {}]) {
      const base = field === 'keepAtRules'
        ? /^Expected a boolean or an array of at-rule names, got \w+$/
        : /^Expected a boolean, got \w+$/;
      cases.push({ field, value, code: 'BooleanExpected', base });
    }
  }
  for (const field of ['baseUrl', 'extraCss', 'stylesheetRoot']) {
    for (const value of [null, 42, true, {}]) {
      cases.push({ field, value, code: 'StringExpected', base: /^Expected a string, got .+$/ });
    }
  }
  for (const field of ['preallocateNodeCapacity', 'connectTimeout', 'totalTimeout',
                       'maxStylesheetSize', 'maxTreeNodesPerInputByte',
                       'maxOutputBytesPerInputByte']) {
    for (const value of [null, '32', true, {}]) {
      cases.push({ field, value, code: 'NumberExpected',
                   base: /^Expected a number \(an unsigned 32-bit integer\), got \w+$/ });
    }
  }
  for (const value of [null, 'signal', 1, {}, new AbortController()]) {
    cases.push({ field: 'signal', value, code: 'ObjectExpected',
                 base: /^Expected an AbortSignal, got \w+$/ });
  }
  for (const value of [null, 1, true, {}]) {
    cases.push({ field: 'invalidStyleAttributes', value, code: 'StringExpected',
                 base: /^Expected a string, got .+$/ });
  }
  for (const { field, value, code, base } of cases) {
    test(`${field}: ${value === null ? 'null' : typeof value}`, () => {
      assert.throws(() => inline(html, { [field]: value }), (error) => {
        assert.equal(error.code, code);
        const suffix = ` on Options.${field}`;
        assert.ok(error.message.endsWith(suffix), error.message);
        assert.match(error.message.slice(0, -suffix.length), base);
        return true;
      });
    });
  }

  test('the base message names the type found', () => {
    assertThrowsCode(() => inline(html, { keepStyleTags: null }), 'BooleanExpected',
                     'Expected a boolean, got null on Options.keepStyleTags');
    assertThrowsCode(() => inline(html, { minifyCss: 'yes' }), 'BooleanExpected',
                     'Expected a boolean, got string on Options.minifyCss');
    assertThrowsCode(() => inline(html, { preallocateNodeCapacity: '32' }), 'NumberExpected',
                     'Expected a number (an unsigned 32-bit integer), got string ' +
                     'on Options.preallocateNodeCapacity');
    assertThrowsCode(() => inline(html, { extraCss: 5 }), 'StringExpected',
                     'Expected a string, got number 5 on Options.extraCss');
  });

  test('inlineFragment converts its options the same way', () => {
    assertThrowsCode(() => inlineFragment(html, '', { keepLinkTags: null }), 'BooleanExpected',
                     'Expected a boolean, got null on Options.keepLinkTags');
  });
});

describe('options and cache must be objects', () => {
  for (const value of [5, 'keepStyleTags', true, Symbol('o')]) {
    test(`options given as ${typeof value}`, () => {
      assertThrowsCode(() => inline(html, value), 'ObjectExpected',
                       `Expected an object, got ${typeof value}`);
    });
  }
  for (const value of [null, 10, 'size']) {
    test(`cache given as ${value === null ? 'null' : typeof value}`, () => {
      assertThrowsCode(() => inline(html, { cache: value }), 'ObjectExpected',
                       `Expected an object, got ${value === null ? 'null' : typeof value}` +
                       ' on Options.cache');
    });
  }
});

describe('the cache', () => {
  test('without size', () => {
    for (const cache of [{}, { size: undefined }, { capacity: 4 }]) {
      assertThrowsCode(() => inline(html, { cache }), 'InvalidArg',
                       'Missing field `size` on Options.cache');
    }
  });

  test('size of 0, and numbers that Node-API turns into 0', () => {
    for (const size of [0, -0, NaN, 2 ** 32, 0.5]) {
      assertThrowsCode(() => inline(html, { cache: { size } }), 'GenericFailure',
                       'Cache size must be an integer greater than zero');
    }
  });

  test('size of the wrong type', () => {
    const wrongTypes = [['1', 'string'], [null, 'null'], [true, 'boolean'], [{}, 'object']];
    for (const [size, type] of wrongTypes) {
      assertThrowsCode(() => inline(html, { cache: { size } }), 'NumberExpected',
                       `Expected a number (an unsigned 32-bit integer), got ${type}` +
                       ' on StylesheetCache.size on Options.cache');
    }
  });

  test('valid sizes, a huge one included, are accepted', () => {
    for (const size of [1, 16, 2 ** 32 - 1, -1, 1.9]) {
      assert.doesNotThrow(() => inline(html, { cache: { size } }), `size ${size}`);
    }
  });
});

describe('baseUrl', () => {
  const invalid = [
    ['images/', 'relative URL without a base'],
    ['', 'relative URL without a base'],
    ['//cdn.example.com/', 'relative URL without a base'],
    ['http://', 'empty host'],
    ['http://example.com:99999/', 'invalid port number'],
    ['http://[::1/', 'invalid IPv6 address'],
    ['http://1.2.3.256/', 'invalid IPv4 address'],
    ['http://exa mple.com/', 'invalid domain character'],
  ];
  for (const [baseUrl, reason] of invalid) {
    test(`invalid: ${JSON.stringify(baseUrl)}`, () => {
      assertThrowsCode(() => inline(html, { baseUrl }), 'InvalidArg', `${reason}: ${baseUrl}`);
    });
  }

  test('absolute URLs are accepted', () => {
    const accepted = ['https://example.com/mail/', 'http://127.0.0.1:8080/a/b',
                      'file:///srv/site/'];
    for (const baseUrl of accepted) {
      assert.doesNotThrow(() => inline(html, { baseUrl }), baseUrl);
    }
  });
});

describe('the first failure is the one reported', () => {
  test('an invalid baseUrl wins over a cache size of 0', () => {
    assertThrowsCode(() => inline(html, { baseUrl: 'images/', cache: { size: 0 } }), 'InvalidArg',
                     'relative URL without a base: images/');
  });

  test('every field is type-checked before baseUrl is parsed', () => {
    assertThrowsCode(() => inline(html, { baseUrl: 'images/', keepLinkTags: 'no' }),
                     'BooleanExpected', 'Expected a boolean, got string on Options.keepLinkTags');
    assertThrowsCode(() => inline(html, { baseUrl: 'images/', preallocateNodeCapacity: 'x' }),
                     'NumberExpected', /on Options\.preallocateNodeCapacity$/);
  });

  test('every field is read once, in the fixed order, before any is converted', () => {
    const read = [];
    const recording = (values) => new Proxy(values, {
      get(target, name) {
        read.push(name);
        return target[name];
      },
    });
    inline(html, recording({}));
    assert.deepEqual(read, allFields);

    read.length = 0;
    assert.throws(() => inline(html, recording({ keepAtRules: 1, extraCss: 2 })),
                  /on Options\.keepAtRules$/);
    assert.deepEqual(read, allFields);
  });

  test('nothing is read from a field\'s value after the first failure', () => {
    const read = [];
    const cache = new Proxy({ size: 2 }, {
      get(target, name) {
        read.push(name);
        return target[name];
      },
    });
    assert.throws(() => inline(html, { keepAtRules: 1, cache }), /on Options\.keepAtRules$/);
    assert.deepEqual(read, []);
    inline(html, { cache });
    assert.deepEqual(read, ['size']);
  });

  test('the add-on exports the fields in the order it reads them', () => {
    const addon = require(path.join(repoRoot, 'build', 'parvane.node'));
    assert.deepEqual(addon.optionFields, allFields);
    assert.ok(Object.isFrozen(addon.optionFields));
  });
});

describe('accepted values', () => {
  test('maxTreeNodesPerInputByte bounds the tree of misnested formatting elements', () => {
    // 200 open formatting elements recreated in each of 200 blocks: about 40,000 nodes.
    let document = '<p>';
    for (let i = 0; i < 200; i++) document += `<b class=${i}>`;
    document += '<p>x'.repeat(200);
    const limit = 4096 + 8 * document.length;
    assertThrowsCode(() => inline(document), 'GenericFailure',
                     `Document tree exceeds ${limit} nodes (the limit for an input of ` +
                     `${document.length} bytes)`);
    assert.equal(inline(document, { maxTreeNodesPerInputByte: 0 }),
                 inline(document, { maxTreeNodesPerInputByte: 32 }));
    assert.equal(inline('<p>x</p>', { maxTreeNodesPerInputByte: 1 }), inline('<p>x</p>'));
  });

  test('preallocateNodeCapacity of 0 gives the same output as the default', () => {
    const document = '<style>p{color:red}</style><div><p>a</p><p>b</p></div>';
    assert.equal(inline(document, { preallocateNodeCapacity: 0 }), inline(document));
    assert.equal(inline(document, { preallocateNodeCapacity: 1 }), inline(document));
  });

  test('preallocateNodeCapacity is a hint: a huge one inlines like the default', () => {
    const document = '<style>p{color:red}</style><p>a</p>';
    assert.equal(inline(document, { preallocateNodeCapacity: 2 ** 32 - 1 }), inline(document));
  });

  test('an empty extraCss is present and changes nothing', () => {
    const document = '<style>p{color:red}</style><p>a</p>';
    assert.equal(inline(document, { extraCss: '' }), inline(document));
  });
});

describe('options read by the package give what the add-on reading them alone gives', () => {
  // The package reads the fields itself and passes their values on; the add-on, called directly,
  // reads each by name. Results, failures and the reads made, getters of nested objects
  // included, must be the same.
  const addon = require(path.join(repoRoot, 'build', 'parvane.node'));
  const document = '<html><head><style>:root{--c:green} p{color:red} .x{color:var(--c)}' +
                   '@media print{p{color:blue}} a{color:#00f !important}</style></head><body>' +
                   '<table width="10"><tr><td style="width:20px">{{ a & b }}</td></tr></table>' +
                   '<p class="x" style="margin:0">a &amp; b</p><a href="x">l</a></body></html>';
  const everyField = {
    inlineStyleTags: true, keepStyleTags: true, keepLinkTags: true, keepAtRules: true,
    minifyCss: true, baseUrl: 'https://example.com/mail/', loadRemoteStylesheets: false,
    extraCss: 'td{padding:1px}', preallocateNodeCapacity: 0, connectTimeout: 1000,
    totalTimeout: 2000, maxStylesheetSize: 65536, invalidStyleAttributes: 'keep',
    keepUninlinable: true, importantUninlinable: true, keepImports: true, keepFallbacks: true,
    resolveNesting: true, applyAttributes: true, resolveCssVariables: true,
    maxTreeNodesPerInputByte: 64,
  };
  const cases = [
    ['every settled field set', () => ({ ...everyField })],
    ['each boolean off', () => Object.fromEntries(
        booleanFields.map((field) => [field, false]))],
    ['a cache and its size', () => ({ ...everyField, cache: { size: 2 } })],
    ['a signal', () => ({ ...everyField, signal: new AbortController().signal })],
    ['code blocks', () => ({ ...everyField, codeBlocks: ['handlebars', { start: '<%', end: '%>' }] })],
    ['code blocks with a bad item', () => ({ ...everyField, codeBlocks: ['handlebars', 'jinja'] })],
    ['a field undefined between set ones', () => ({ keepStyleTags: true, keepAtRules: undefined,
                                                   minifyCss: true })],
    ['an invalidStyleAttributes choice that is refused', () => ({ ...everyField,
                                                                  invalidStyleAttributes: 'drop' })],
    ['an invalid baseUrl', () => ({ ...everyField, baseUrl: 'images/' })],
    ['a cache of size 0', () => ({ ...everyField, cache: { size: 0 } })],
    ['a cache without size', () => ({ ...everyField, cache: {} })],
    ['a negative number', () => ({ ...everyField, preallocateNodeCapacity: -1 })],
    ['a function as options', () => Object.assign(() => {}, { minifyCss: true })],
    ['options inherited from a prototype', () => Object.create({ keepStyleTags: true })],
    ...allFields.map((field) => [`${field} of a wrong type`,
                                 () => ({ ...everyField, [field]: Symbol.iterator })]),
    ...allFields.map((field) => [`${field} null`, () => ({ ...everyField, [field]: null })]),
  ];

  // Every property read, of the options and of any object value in them, in order.
  function recorded(options, reads) {
    const wrap = (target, name) => new Proxy(target, {
      get(object, key, receiver) {
        reads.push(`${name}.${String(key)}`);
        const value = Reflect.get(object, key, receiver);
        const nested = typeof value === 'object' && value !== null && !(value instanceof AbortSignal);
        return nested ? wrap(value, `${name}.${String(key)}`) : value;
      },
    });
    return wrap(options, 'options');
  }

  function outcome(call) {
    try {
      return { value: call() };
    } catch (error) {
      return { code: error.code, message: error.message };
    }
  }

  const calls = [
    ['inline', (module, options) => module.inline(document, options)],
    ['inlineFragment', (module, options) => module.inlineFragment(document, 'p{margin:1px}', options)],
    ['inlineReport', (module, options) => {
      const result = module.inlineReport(document, options);
      return { html: result.html, dropped: result.report.dropped };
    }],
  ];
  for (const [name, makeOptions] of cases) {
    test(name, () => {
      for (const [callName, call] of calls) {
        const packageReads = [];
        const addonReads = [];
        const throughPackage = outcome(() => call(parvane, recorded(makeOptions(), packageReads)));
        const throughAddon = outcome(() => call(addon, recorded(makeOptions(), addonReads)));
        assert.deepEqual(throughPackage, throughAddon, callName);
        // The package's own option of inlineReport is read once the add-on has read the others.
        const ownReads = callName === 'inlineReport' && throughAddon.code === undefined
          ? ['options.plainText'] : [];
        assert.deepEqual(packageReads, [...addonReads, ...ownReads], callName);
      }
    });
  }

  test('random options objects', () => {
    // Most fields absent or valid, so that reading goes deep, and now and then any value. The
    // package stops reading at an object value, so those are rarer.
    let seed = 20261221;
    const random = (n) => {
      seed = (seed * 1103515245 + 12345) % 2147483648;
      return (seed >>> 12) % n;
    };
    const valid = (field) => {
      if (field === 'keepAtRules') return [true, false, ['media'], [], ['@media']];
      if (booleanFields.includes(field)) return [true, false];
      if (field === 'baseUrl') return ['https://a.example/', 'images/'];
      if (field === 'extraCss') return ['', 'p{color:red}'];
      if (field === 'cache') return [{ size: 3 }, { size: 0 }];
      if (field === 'signal') return [new AbortController().signal];
      if (field === 'invalidStyleAttributes') return ['keep', 'error', 'drop'];
      if (field === 'codeBlocks') return [['handlebars'], [{ start: '[[', end: ']]' }]];
      if (field === 'excludedProperties') return [['color'], [], [1]];
      if (field === 'fragmentContext') return ['tbody', 'TR', ''];
      return [0, 7, 1.5, -1];
    };
    const wild = [undefined, null, true, 0, '', 'keep', {}, [], ['nope'], Symbol.iterator];
    for (let round = 0; round < 300; round++) {
      const make = () => {
        const options = {};
        for (const field of allFields) {
          const pick = random(20);
          if (pick < (['cache', 'signal', 'codeBlocks'].includes(field) ? 16 : 8)) continue;
          const choices = pick < 18 ? valid(field) : wild;
          options[field] = choices[random(choices.length)];
        }
        return options;
      };
      const saved = seed;
      const packageReads = [];
      const throughPackage = outcome(() => inline(document, recorded(make(), packageReads)));
      seed = saved;
      const addonReads = [];
      const throughAddon = outcome(() => addon.inline(document, recorded(make(), addonReads)));
      assert.deepEqual(throughPackage, throughAddon, `round ${round}`);
      assert.deepEqual(packageReads, addonReads, `round ${round}`);
    }
  });

  test('the async forms agree too', async () => {
    for (const [, makeOptions] of cases) {
      const settle = (promise) => promise.then((value) => ({ value }),
                                               (error) => ({ code: error.code,
                                                             message: error.message }));
      const run = (module) => {
        const reads = [];
        let result;
        try {
          result = settle(module.inlineAsync(document, recorded(makeOptions(), reads)));
        } catch (error) {
          result = Promise.resolve({ thrown: error.code, message: error.message });
        }
        return result.then((settled) => ({ settled, reads }));
      };
      assert.deepEqual(await run(parvane), await run(addon));
    }
  });
});
