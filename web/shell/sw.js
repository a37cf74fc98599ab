// The offline copy of the game: this worker keeps exactly the files of one release in a cache
// named after the release and answers the page from it, so the game starts without a network.
// web/tools/make_release.mjs writes the release's id and files (each with its SHA-256) into the
// copy in web/dist. A new release is a new worker: it fetches the new files in the background and
// checks each against its hash (a host caught half-way through an upload is never cached), then
// waits. It takes over at the next start, once no page of the old release is open, and drops the
// old cache; a page is always served by one worker, from one cache, so it never mixes releases.
const RELEASE = '__EMBERLINE_RELEASE__';
const FILES = __EMBERLINE_FILES__;  // [{ path, sha256 }]
const CACHE = 'emberline-' + RELEASE;
const PAGE = 'index.html';

const urlOf = (path) => new URL(path, self.registration.scope).href;

async function sha256(buffer) {
  const digest = await crypto.subtle.digest('SHA-256', buffer);
  return Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, '0')).join('');
}

async function fetchRelease() {
  // Fetched and checked in full before anything is stored: a failed install leaves no cache.
  const responses = await Promise.all(FILES.map(async ({ path, sha256: want }) => {
    const response = await fetch(urlOf(path), { cache: 'no-store' });
    if (!response.ok) throw new Error(`${path}: HTTP ${response.status}`);
    const got = await sha256(await response.clone().arrayBuffer());
    if (got !== want) throw new Error(`${path} is not the file of release ${RELEASE}`);
    return [path, response];
  }));
  const cache = await caches.open(CACHE);
  await Promise.all(responses.map(([path, response]) => cache.put(urlOf(path), response)));
}

self.addEventListener('install', (event) => {
  event.waitUntil(fetchRelease().catch(async (e) => {
    await caches.delete(CACHE);
    throw e;
  }));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(
    names.filter((n) => n.startsWith('emberline-') && n !== CACHE).map((n) => caches.delete(n)))));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || !request.url.startsWith(self.registration.scope)) return;
  // Every page of the game (whatever its query: ?autoplay, ?seed=3) is the release's page.
  const key = request.mode === 'navigate' ? urlOf(PAGE) : request.url;
  event.respondWith(caches.open(CACHE).then(async (cache) => {
    const hit = await cache.match(key);
    return hit || fetch(request);
  }));
});

// The page asks which release serves it.
self.addEventListener('message', (event) => {
  if (event.data === 'release' && event.source) event.source.postMessage({ release: RELEASE });
});
