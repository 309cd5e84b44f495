'use strict';
// The package entry: the native add-on built by `npm install` into build/.

const path = require('node:path');

const addonPath = path.join(__dirname, 'build', 'parvane.node');

function loadAddon() {
  try {
    return require(addonPath);
  } catch (error) {
    if (error.code !== 'MODULE_NOT_FOUND') throw error;
    const notBuilt = new Error(
      `parvane: the native add-on ${addonPath} is not built. Run \`npm install\` in ` +
        `${__dirname} (it needs cmake, g++ and the libcurl and ICU development packages).`,
    );
    notBuilt.code = 'MODULE_NOT_FOUND';
    notBuilt.cause = error;
    throw notBuilt;
  }
}

const addon = loadAddon();

module.exports = {
  inline: addon.inline,
  inlineFragment: addon.inlineFragment,
  version: addon.version,
  inlineAsync: addon.inlineAsync,
  inlineFragmentAsync: addon.inlineFragmentAsync,
};
