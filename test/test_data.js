'use strict';
// Where the third-party test data is: the conformance suites, the e-mail corpus and juice's own
// cases are kept beside the checkout, not in it. PARVANE_TEST_DATA names the folder holding
// `conformance/`, `corpus/` and `juice-cases/`; by default it is `../shared` from the repository
// root. Suites that need the data skip with one line when it is not there.

const fs = require('node:fs');
const path = require('node:path');

const repoRoot = path.resolve(__dirname, '..');
const testDataDir = path.resolve(repoRoot, process.env.PARVANE_TEST_DATA || path.join('..', 'shared'));

function testDataPath(...parts) {
  return path.join(testDataDir, ...parts);
}

// Null when `part` of the test data is there, otherwise the line a skipped suite prints.
function missingTestData(part) {
  const folder = testDataPath(part);
  if (fs.existsSync(folder)) return null;
  return `third-party test data not found: ${folder} (set PARVANE_TEST_DATA to the folder ` +
         'holding conformance/, corpus/ and juice-cases/)';
}

// Walked by hand, in a stable order, so that every supported Node release lists the same files.
function filesBelow(folder, extension) {
  if (!fs.existsSync(folder)) return [];
  return fs.readdirSync(folder, { withFileTypes: true })
      .sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0))
      .flatMap((entry) => {
        const full = path.join(folder, entry.name);
        if (entry.isDirectory()) return filesBelow(full, extension);
        return entry.isFile() && entry.name.endsWith(extension) ? [full] : [];
      });
}

const corpusDir = testDataPath('corpus');

// The corpus's templates as paths; none when the corpus is not there.
function corpusFiles() {
  return filesBelow(corpusDir, '.html');
}

// [{ name, file, html }] for every template of the corpus; `name` is its path below corpus/.
function corpusDocuments() {
  return corpusFiles().map((file) => ({
    name: path.relative(corpusDir, file),
    file,
    html: fs.readFileSync(file, 'utf8'),
  }));
}

// Documents this repository wrote itself: the example and the rendering fixtures. Tests whose
// behaviour does not depend on real templates run over these, and over the corpus as well when
// it is there.
function ownDocuments() {
  const files = [path.join(repoRoot, 'examples', 'welcome.html'),
                 ...filesBelow(path.join(repoRoot, 'test', 'render', 'fixtures'), '.html')
                        .filter((file) => !file.endsWith('.fragment.html'))];
  return files.map((file) => ({
    name: path.relative(repoRoot, file),
    file,
    html: fs.readFileSync(file, 'utf8'),
  }));
}

// The corpus and this repository's own documents together.
function sampleDocuments() {
  return [...ownDocuments(), ...corpusDocuments()];
}

module.exports = {
  repoRoot,
  testDataDir,
  testDataPath,
  missingTestData,
  filesBelow,
  corpusDir,
  corpusFiles,
  corpusDocuments,
  ownDocuments,
  sampleDocuments,
};
