// The service worker: keeps every file of the site so the game plays offline once opened. Each
// file is kept under its name and a hash of its bytes (written by web/make_site.py), so a new
// version of the site fetches only the files whose bytes changed.
const FILES = /*FILES*/{};
const CACHE = "relay-files";

function keyOf(name) { return name + "?v=" + FILES[name]; }

async function hashOf(bytes) {
  const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes));
  return Array.from(digest.slice(0, 8), (b) => b.toString(16).padStart(2, "0")).join("");
}

// The page has just fetched these files itself: the browser's HTTP cache usually has them, so
// the first visit downloads each once. A copy whose bytes are not the ones listed (an older one
// the cache kept) is fetched again past the cache.
async function fetchListed(name) {
  for (const [url, mode] of [[name, "default"], [keyOf(name), "no-cache"]]) {
    const response = await fetch(url, { cache: mode });
    if (response.ok && (await hashOf(await response.clone().arrayBuffer())) === FILES[name]) return response;
  }
  throw new Error("cannot fetch " + name + " as listed");
}

async function keepAll() {
  const cache = await caches.open(CACHE);
  for (const name of Object.keys(FILES)) {
    const key = keyOf(name);
    if (!(await cache.match(key))) await cache.put(key, await fetchListed(name));
  }
}

async function dropOld() {
  const cache = await caches.open(CACHE);
  const wanted = new Set(Object.keys(FILES).map((name) => new URL(keyOf(name), self.registration.scope).href));
  for (const request of await cache.keys())
    if (!wanted.has(request.url)) await cache.delete(request);
}

self.addEventListener("install", (event) => {
  event.waitUntil(keepAll().then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(dropOld().then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") return;
  const url = new URL(event.request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  let name = url.pathname.slice(scope.pathname.length);
  if (name === "") name = "index.html";
  if (!(name in FILES)) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const kept = await cache.match(keyOf(name));
    return kept || fetch(event.request);
  })());
});
