'use strict';
// The text a reader sees of each document: Chromium's innerText of its body, rendered on a
// desktop screen with every request other than the document's blocked.

const { chromiumPath } = require('./render_check.js');

const documentUrl = 'http://inner-text.invalid/document.html';
const parallelPages = 4;

async function innerTexts(documents, options = {}) {
  const { chromium } = require('playwright-core');
  const browser = await chromium.launch({ executablePath: options.chromiumPath || chromiumPath });
  try {
    const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
    const texts = new Array(documents.length);
    let nextIndex = 0;
    const worker = async () => {
      const page = await context.newPage();
      let html = '';
      await page.route('**/*', (route) => {
        if (route.request().url() !== documentUrl) return route.abort();
        return route.fulfill({ contentType: 'text/html; charset=utf-8', body: html });
      });
      for (let index = nextIndex++; index < documents.length; index = nextIndex++) {
        html = documents[index];
        await page.goto(documentUrl, { waitUntil: 'load' });
        texts[index] = await page.evaluate(() => (document.body ? document.body.innerText : ''));
      }
      await page.close();
    };
    await Promise.all(Array.from({ length: parallelPages }, worker));
    return texts;
  } finally {
    await browser.close();
  }
}

// The words of a text, lower case, with the characters that take no room left out: the set a
// plain text must keep of what a reader sees.
function wordsOf(text) {
  const visible = text.normalize('NFC').toLowerCase()
                      .replace(/[\u00ad\u034f\u200b\u200c\u2060\ufeff]/g, '');
  return new Set(visible.split(/[^\p{L}\p{N}]+/u).filter(Boolean));
}

module.exports = { innerTexts, wordsOf };
