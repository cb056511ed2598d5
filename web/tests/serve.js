// A static file server for the built site, on a free port of this machine: what any static host
// does, with the types browsers want for the wasm and the manifest.
const http = require("http");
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

// Resolves to { url, requests, close() }; `requests` lists the paths asked for, in order.
function serve(folder, port = 0, host = "127.0.0.1") {
  const requests = [];
  const server = http.createServer((request, response) => {
    const pathname = decodeURIComponent(new URL(request.url, "http://host").pathname);
    requests.push(pathname);
    let file = path.join(folder, pathname);
    if (!file.startsWith(path.resolve(folder))) {
      response.writeHead(403).end();
      return;
    }
    if (pathname.endsWith("/")) file = path.join(file, "index.html");
    fs.readFile(file, (error, bytes) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, {
        "Content-Type": TYPES[path.extname(file)] || "application/octet-stream",
        "Cache-Control": "no-cache",
      });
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
