'use strict';
// The codeBlocks option: template code passes through inlining unchanged.

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { describe, test } = require('node:test');
const { inline, inlineFragment } = require('parvane');
const { assertThrowsCode, loadJuice, repoRoot } = require('../helpers.js');

const { corpusDocuments, missingTestData } = require('../../test_data.js');
const allPresets = ['handlebars', 'liquid', 'ejs', 'php'];

function bodyOf(html) {
  return html.replace(/^<html><head><\/head><body>/, '').replace(/<\/body><\/html>$/, '');
}

describe('templates pass through, beside what juice writes', () => {
  const juiceLoaded = loadJuice();
  // `juice: 'same'`: juice writes what parvane writes, the tbody that parvane's tree builder adds
  // aside; otherwise juice's own output, where it loses or moves template code.
  const cases = [
    {
      name: 'handlebars rows of a table',
      html: '<style>td{padding:4px}</style>' +
            '<table>{{#each items}}<tr><td>{{name}}</td></tr>{{/each}}</table>',
      parvane: '<table>{{#each items}}<tbody><tr><td style="padding: 4px;">{{name}}</td></tr>' +
               '{{/each}}</tbody></table>',
      juice: 'same',
    },
    {
      name: 'quotes inside a block in an attribute value',
      html: '<style>a{color:red}</style><a href="{{url "x"}}">{{label}}</a>',
      parvane: '<a href="{{url "x"}}" style="color: red;">{{label}}</a>',
      juice: 'same',
    },
    {
      name: 'a block in a stylesheet value is inlined',
      html: '<style>.a{color:{{brand}}}</style><p class="a">a</p>',
      parvane: '<p class="a" style="color: {{brand}};">a</p>',
      juice: 'same',
    },
    {
      name: 'a block after the declarations of a style attribute',
      html: '<style>p{color:red}</style><p style="margin:0;{{x}}">a</p>',
      parvane: '<p style="color: red;margin: 0;{{x}}">a</p>',
      juice: '<p style="color: red; margin:0;{{x}}">a</p>',
    },
    {
      name: 'a style attribute that is one block',
      html: '<style>p{color:red}</style><p style="{{extraStyle}}">a</p>',
      parvane: '<p style="color: red;{{extraStyle}}">a</p>',
      juice: '<p style="color: red; {{extraStyle}}">a</p>',
    },
    {
      name: 'ejs loop and attribute',
      html: '<style>li{margin:0}</style><ul><% items.forEach((item) => { %>' +
            '<li class="<%= item.kind %>"><%= item.name %></li><% }) %></ul>',
      parvane: '<ul><% items.forEach((item) => { %><li class="<%= item.kind %>" ' +
               'style="margin: 0;"><%= item.name %></li><% }) %></ul>',
      juice: 'same',
    },
  ];
  for (const c of cases) {
    test(c.name, async (t) => {
      const options = { codeBlocks: ['handlebars', 'ejs'] };
      assert.equal(bodyOf(inline(c.html, options)), c.parvane);
      const juice = await juiceLoaded;
      if (!juice) return t.skip('juice is not installed in test/peers');
      const expected = c.juice === 'same' ? c.parvane.replace(/<\/?tbody>/g, '') : c.juice;
      assert.equal(juice(c.html), expected);
    });
  }
});

describe('templates of each preset', () => {
  test('liquid, php and handlebars in one document', () => {
    const html = '<html><head><title>{{ shop.name }}</title>' +
                 '<style>.total{font-weight:bold} td{padding:{{ pad }}px}</style></head><body>' +
                 '<table>{% for line in order.lines %}<tr><td>{{ line.title }}</td>' +
                 '<td class="total">{{ line.price | money }}</td></tr>{% endfor %}</table>' +
                 '<p><?php if ($vip): ?>Thanks, <?= $name ?>!<?php endif; ?></p>' +
                 '<img src="<?= $logo ?>" alt="{{{logo_alt}}}"></body></html>';
    assert.equal(inline(html, { codeBlocks: allPresets }),
                 '<html><head><title>{{ shop.name }}</title></head><body><table>' +
                 '{% for line in order.lines %}<tbody><tr><td style="padding: {{ pad }}px;">' +
                 '{{ line.title }}</td><td class="total" style="padding: {{ pad }}px;' +
                 'font-weight: bold;">{{ line.price | money }}</td></tr>{% endfor %}</tbody>' +
                 '</table><p><?php if ($vip): ?>Thanks, <?= $name ?>!<?php endif; ?></p>' +
                 '<img src="<?= $logo ?>" alt="{{{logo_alt}}}"></body></html>');
  });

  test('without the option, the same template is parsed as HTML', () => {
    const html = '<table>{{#each rows}}<tr><td>a</td></tr>{{/each}}</table><?php echo 1 ?>';
    assert.equal(bodyOf(inline(html)),
                 '{{#each rows}}{{/each}}<table><tbody><tr><td>a</td></tr></tbody></table>' +
                 '<!--?php echo 1 ?-->');
    assert.equal(bodyOf(inline(html, { codeBlocks: ['handlebars', 'php'] })),
                 '<table>{{#each rows}}<tbody><tr><td>a</td></tr>{{/each}}</tbody></table>' +
                 '<?php echo 1 ?>');
  });

  test('custom delimiters, and the css of a fragment', () => {
    assert.equal(inlineFragment('<p title="[% t %]">[% body %]</p>', 'p{color:[% c %]}',
                                { codeBlocks: [{ start: '[%', end: '%]' }] }),
                 '<p title="[% t %]" style="color: [% c %];">[% body %]</p>');
  });
});

describe('codeBlocks is checked item by item', () => {
  const cases = [
    ['handlebars', 'ObjectExpected', 'Expected an array, got string on Options.codeBlocks'],
    [null, 'ObjectExpected', 'Expected an array, got null on Options.codeBlocks'],
    [['php', 'mustache'], 'InvalidArg',
     'Unknown code block preset "mustache" (handlebars, liquid, ejs or php) on Options.codeBlocks[1]'],
    [[7], 'ObjectExpected',
     'Expected a preset name or an object { start, end }, got number on Options.codeBlocks[0]'],
    [['ejs', 'php', { start: '[[' }], 'InvalidArg', 'Missing field `end` on Options.codeBlocks[2]'],
    [[{ start: '', end: ']]' }], 'InvalidArg',
     'Empty string in field `start` on Options.codeBlocks[0]'],
    [[{ start: '[[', end: 5 }], 'StringExpected',
     'Expected a string, got number 5 on CodeBlock.end on Options.codeBlocks[0]'],
  ];
  for (const [codeBlocks, code, message] of cases) {
    test(message, () => {
      assertThrowsCode(() => inline('<p>x</p>', { codeBlocks }), code, message);
    });
  }
});

describe('over the corpus', { skip: missingTestData('corpus') ?? false }, () => {
  const documents = corpusDocuments().map(({ name, html }) => [name, html]);
  const offline = { loadRemoteStylesheets: false };

  test('off, or with no delimiter in the document, the output is unchanged', () => {
    for (const [name, html] of documents) {
      const plain = inline(html, offline);
      assert.equal(inline(html, { ...offline, codeBlocks: [] }), plain, name);
      if (!/\{\{|\{%|<%|<\?/.test(html)) {
        // Code blocks keep the attributes in source order.
        assert.equal(inline(html, { ...offline, codeBlocks: allPresets }),
                     inline(html, { ...offline, keepAttributeOrder: true }), name);
      }
    }
  });

  test('with keepAttributeOrder, inlining the output again changes nothing', () => {
    let stable = 0;
    const unstable = [];
    for (const [name, html] of documents) {
      const once = inline(html, { ...offline, keepAttributeOrder: true });
      if (inline(once, { ...offline, keepAttributeOrder: true }) === once) stable += 1;
      else unstable.push(name);
    }
    assert.deepEqual(unstable, [], `${stable} of ${documents.length} stable`);
  });

  test('every block outside the style elements reaches the output as often as it was written',
       () => {
    let checked = 0;
    for (const [name, html] of documents) {
      const output = inline(html, { ...offline, codeBlocks: ['handlebars'] });
      const outsideStyle = html.replace(/<style[\s\S]*?<\/style>/gi, '');
      const counts = new Map();
      for (const block of outsideStyle.match(/\{\{\{[\s\S]*?\}\}\}|\{\{[\s\S]*?\}\}/g) ?? []) {
        counts.set(block, (counts.get(block) ?? 0) + 1);
      }
      for (const [block, count] of counts) {
        assert.ok(output.split(block).length - 1 >= count, `${name}: ${block}`);
        checked += 1;
      }
    }
    assert.ok(checked > 0, 'the corpus holds Handlebars templates');
  });
});

describe('keepAttributeOrder', () => {
  const style = '<style>.c{color:red}</style>';
  const cases = [
    ['class in the middle', '<p id=a class="c" title=t>x</p>',
     '<p id="a" class="c" title="t" style="color: red;">x</p>'],
    ['class last', '<p id=a title=t class="c">x</p>',
     '<p id="a" title="t" class="c" style="color: red;">x</p>'],
    ['own style attribute in its place', '<p style="margin:0" id=a class="c">x</p>',
     '<p style="color: red;margin: 0" id="a" class="c">x</p>'],
    ['no class', '<p title=t id=a>x</p>', '<p title="t" id="a">x</p>'],
  ];
  for (const [name, html, expected] of cases) {
    test(name, () => {
      assert.equal(bodyOf(inline(style + html, { keepAttributeOrder: true })), expected);
    });
  }
  test('off, the class attribute comes first', () => {
    assert.equal(bodyOf(inline(`${style}<p id=a title=t class="c">x</p>`)),
                 '<p class="c" id="a" title="t" style="color: red;">x</p>');
  });
});
