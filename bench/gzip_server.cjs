// A static file server for the page's benchmark that compresses what it
// sends with gzip, as the hosts the page is published on do (GitHub Pages
// among them). Python's http.server, which the tests use, sends every file
// raw, and Lighthouse would then time a first visit on 1.9 MB where a
// player's browser fetches 0.9 MB. Run as its own process, so that the
// benchmark waiting on Lighthouse never keeps it from answering:
//
//   node bench/gzip_server.cjs DIR    # prints "serving DIR at http://127.0.0.1:PORT/"
'use strict';

const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const zlib = require('node:zlib');

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.ttf': 'font/ttf',
  '.otf': 'font/otf',
  '.png': 'image/png',
  '.txt': 'text/plain; charset=utf-8',
};

// Serves `dir` on 127.0.0.1 at a free port; resolves to its address and a
// way to stop it. Only files inside `dir` are served.
function serveGzip(dir) {
  const root = fs.realpathSync(dir);
  const compressed = new Map();
  const server = http.createServer((request, response) => {
    let name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(root, path.normalize(name));
    let real;
    try {
      real = fs.realpathSync(file);
    } catch {
      response.writeHead(404).end();
      return;
    }
    if (!real.startsWith(root + path.sep) || !fs.statSync(real).isFile()) {
      response.writeHead(404).end();
      return;
    }
    const headers = { 'Content-Type': TYPES[path.extname(real)] || 'application/octet-stream',
      'Cache-Control': 'no-cache', Vary: 'Accept-Encoding' };
    let body = fs.readFileSync(real);
    if (/\bgzip\b/.test(request.headers['accept-encoding'] || '')) {
      if (!compressed.has(real)) compressed.set(real, zlib.gzipSync(body, { level: 9 }));
      body = compressed.get(real);
      headers['Content-Encoding'] = 'gzip';
    }
    headers['Content-Length'] = body.length;
    response.writeHead(200, headers);
    response.end(request.method === 'HEAD' ? undefined : body);
  });
  return new Promise((resolve, reject) => {
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => resolve({
      url: `http://127.0.0.1:${server.address().port}/`,
      stop: () => {
        server.closeAllConnections();
        server.close();
      },
    }));
  });
}

module.exports = { serveGzip };

if (require.main === module) {
  serveGzip(process.argv[2]).then((server) => console.log(`serving ${process.argv[2]} at ${server.url}`));
}
