// A static file server for the built site, on a free port of this machine: what any static host
// does, with the types browsers want for the wasm and the manifest.
const http = require("http");
const crypto = require("crypto");
const fs = require("fs");
const path = require("path");

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".webmanifest": "application/manifest+json",
  ".png": "image/png",
  ".json": "application/json",
};

// Resolves to { url, requests, close() }; `requests` lists what was asked for, in order:
// { path, status } (200 for bytes sent, 304 for "unchanged").
function serve(folder, port = 0, host = "127.0.0.1") {
  const requests = [];
  const server = http.createServer((request, response) => {
    const pathname = decodeURIComponent(new URL(request.url, "http://host").pathname);
    const served = { path: pathname, status: 0 };
    requests.push(served);
    let file = path.join(folder, pathname);
    if (!file.startsWith(path.resolve(folder))) {
      response.writeHead(403).end();
      return;
    }
    if (pathname.endsWith("/")) file = path.join(file, "index.html");
    fs.readFile(file, (error, bytes) => {
      if (error) {
        served.status = 404;
        response.writeHead(404).end();
        return;
      }
      // Revalidated at every use, as most static hosts do: an unchanged file costs a 304.
      const tag = `"${crypto.createHash("sha256").update(bytes).digest("hex").slice(0, 16)}"`;
      const headers = { "Cache-Control": "no-cache", ETag: tag };
      if (request.headers["if-none-match"] === tag) {
        served.status = 304;
        response.writeHead(304, headers).end();
        return;
      }
      headers["Content-Type"] = TYPES[path.extname(file)] || "application/octet-stream";
      served.status = 200;
      response.writeHead(200, headers);
      response.end(bytes);
    });
  });
  return new Promise((resolve) => {
    server.listen(port, host, () => {
      const url = `http://${host === "0.0.0.0" ? "localhost" : host}:${server.address().port}/`;
      resolve({ url, requests, close: () => new Promise((done) => { server.closeAllConnections(); server.close(done); }) });
    });
  });
}

module.exports = { serve };

// As a command, for playing: node web/tests/serve.js build/web/site [port]. It listens on every
// interface, so a phone on the same network can open it too.
if (require.main === module) {
  const folder = path.resolve(process.argv[2] || "build/web/site");
  serve(folder, Number(process.argv[3] || 8000), "0.0.0.0").then(({ url }) => console.log(`serving ${folder} at ${url}`));
}
