'use strict';
// Stylesheet servers for the loading tests, each on 127.0.0.1 and an ephemeral port.

const http = require('node:http');
const net = require('node:net');

// Starts `server`, runs `body(baseUrl)` and closes the server and its connections afterwards.
async function withServer(server, body) {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  try {
    return await body(`http://127.0.0.1:${server.address().port}`);
  } finally {
    server.closeAllConnections?.();
    for (const socket of server.openSockets ?? []) socket.destroy();
    await new Promise((resolve) => server.close(resolve));
  }
}

// Accepts connections and never answers; `openSockets` holds them until the server closes.
function silentServer() {
  const server = net.createServer((socket) => {
    server.openSockets.add(socket);
    // Reads the request, so that the client closing its end is seen.
    socket.resume();
  });
  server.openSockets = new Set();
  return server;
}

// Answers every request with `css`.
function cssServer(css) {
  return http.createServer((request, response) => {
    response.writeHead(200, { 'Content-Type': 'text/css' });
    response.end(css);
  });
}

// Sends a body without end, 64 KiB at a time, until the client goes away.
function endlessServer() {
  const chunk = Buffer.alloc(64 * 1024, 'a');
  return http.createServer((request, response) => {
    response.writeHead(200, { 'Content-Type': 'text/css' });
    const write = () => {
      while (!response.destroyed && response.write(chunk));
    };
    response.on('drain', write);
    write();
  });
}

// Sends one byte of a body every `intervalMs` until the client goes away.
function drippingServer(intervalMs) {
  return http.createServer((request, response) => {
    response.writeHead(200, { 'Content-Type': 'text/css' });
    const timer = setInterval(() => response.write(' '), intervalMs);
    response.on('close', () => clearInterval(timer));
  });
}

module.exports = { withServer, silentServer, cssServer, endlessServer, drippingServer };
