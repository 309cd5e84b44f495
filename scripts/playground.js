#!/usr/bin/env node
'use strict';
// `npm run playground`: serves the playground page and the WebAssembly build (dist/, from
// `npm run build:wasm`) on 127.0.0.1. PORT picks the port (default 8089; 0 for any free one).

const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');

const root = path.resolve(__dirname, '..');
const served = ['playground', 'dist'];
const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
};

// The file a request path names, or null outside the served folders.
function fileOf(urlPath) {
  const relative = path.normalize(decodeURIComponent(urlPath)).replace(/^[/\\]+/, '');
  const [folder] = relative.split(path.sep);
  if (!served.includes(folder)) return null;
  const file = path.join(root, relative);
  return file.startsWith(root + path.sep) ? file : null;
}

function serve(port = Number(process.env.PORT ?? 8089)) {
  if (!fs.existsSync(path.join(root, 'dist', 'parvane.wasm'))) {
    console.error('parvane: dist/parvane.wasm is missing; build it with `npm run build:wasm`');
    process.exit(1);
  }
  const server = http.createServer((request, response) => {
    const { pathname } = new URL(request.url, 'http://127.0.0.1');
    if (pathname === '/') {
      response.writeHead(302, { location: '/playground/' });
      response.end();
      return;
    }
    let file = fileOf(pathname.endsWith('/') ? `${pathname}index.html` : pathname);
    if (file !== null && !(fs.statSync(file, { throwIfNoEntry: false })?.isFile())) file = null;
    if (file === null) {
      response.writeHead(404, { 'content-type': 'text/plain' });
      response.end('Not found');
      return;
    }
    response.writeHead(200, {
      'content-type': types[path.extname(file)] ?? 'application/octet-stream',
      'cache-control': 'no-cache',
    });
    fs.createReadStream(file).pipe(response);
  });
  server.listen(port, '127.0.0.1', () => {
    console.log(`parvane playground: http://127.0.0.1:${server.address().port}/playground/`);
  });
  return server;
}

if (require.main === module) serve();

module.exports = { serve };
