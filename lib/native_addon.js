'use strict';
// Finds the native add-on: the one built from source into build/ when there is one (a checkout,
// or `npx parvane-build` in a project), else the package's prebuilt binary for this platform,
// prebuilds/<platform>-<arch>-gnu/parvane.node (glibc-based Linux only).

const fs = require('node:fs');
const path = require('node:path');

const root = path.join(__dirname, '..');
const sourceBuild = path.join(root, 'build', 'parvane.node');

function prebuildFolderName(platform = process.platform, arch = process.arch) {
  return `${platform}-${arch}-gnu`;
}

function prebuildPath(platform, arch) {
  return path.join(root, 'prebuilds', prebuildFolderName(platform, arch), 'parvane.node');
}

// The candidates that exist, in the order they are tried.
function addonCandidates() {
  const candidates = [sourceBuild];
  if (process.platform === 'linux') candidates.push(prebuildPath());
  return candidates.filter((file) => fs.existsSync(file));
}

// The add-on, or an error with the code PARVANE_NATIVE_UNAVAILABLE that says what was tried.
function loadNativeAddon() {
  const failures = [];
  let lastError;
  for (const file of addonCandidates()) {
    try {
      return require(file);
    } catch (error) {
      // The dynamic linker's messages name the file already.
      const reason = error.message.split('\n')[0];
      failures.push(reason.includes(file) ? reason : `${file}: ${reason}`);
      lastError = error;
    }
  }
  const tried = failures.length > 0
    ? `none of the native add-ons loads (${failures.join('; ')})`
    : `there is no prebuilt native add-on for ${prebuildFolderName()} and none was built ` +
      `from source into ${sourceBuild}`;
  const unavailable = new Error(
    `parvane: ${tried}. Build one from source with \`npx parvane-build\` in the project that ` +
      'depends on parvane (in a checkout of parvane itself: `npm install`); that needs cmake, a ' +
      'C++20 compiler and the libcurl and ICU development packages.',
  );
  unavailable.code = 'PARVANE_NATIVE_UNAVAILABLE';
  if (lastError) unavailable.cause = lastError;
  throw unavailable;
}

module.exports = { loadNativeAddon, prebuildFolderName, prebuildPath };
