'use strict';
// The e-mail templates of test/data/corpus, for tests that run an option over real documents.

const fs = require('node:fs');
const path = require('node:path');
const { repoRoot } = require('./helpers.js');

const corpusRoot = path.join(repoRoot, 'test', 'data', 'corpus');

// [{ file, html }] for every .html file of the corpus, in a stable order.
function corpusDocuments() {
  return fs.readdirSync(corpusRoot, { recursive: true })
      .filter((name) => name.endsWith('.html'))
      .sort()
      .map((name) => ({ file: name, html: fs.readFileSync(path.join(corpusRoot, name), 'utf8') }));
}

module.exports = { corpusDocuments };
