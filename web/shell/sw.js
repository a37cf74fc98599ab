// The offline copy of the game: this worker keeps exactly the files of one release in a cache
// named after the release and answers the page from it, so the game starts without a network.
// web/tools/make_release.mjs writes the release's id and files (each with its SHA-256) into the
// copy in web/dist. A new release is a new worker: it fetches the new files in the background
// (from the browser's HTTP cache where the copy there is this release's) and checks each against
// its hash (a host caught half-way through an upload is never cached), then waits. It takes over
// at the next start, once no page of the old release is open, and drops the old cache; a page is
// always served by one worker, from one cache, so it never mixes releases.
const RELEASE = '__EMBERLINE_RELEASE__';
const FILES = __EMBERLINE_FILES__;  // [{ path, sha256 }]
const CACHE = 'emberline-' + RELEASE;
const PAGE = 'index.html';

const urlOf = (path) => new URL(path, self.registration.scope).href;

async function sha256(buffer) {
  const digest = await crypto.subtle.digest('SHA-256', buffer);
  return Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, '0')).join('');
}

// One file of the release, checked against its hash. The page has just fetched most of them, so
// the browser's HTTP cache is asked first (on a first visit the release is then downloaded once,
// not twice); a copy there that is not this release's (an older release under the same name) is
// fetched again from the host, past the cache, and must then be this release's.
async function fetchFile(path, want) {
  for (const cache of ['force-cache', 'reload']) {
    const response = await fetch(urlOf(path), { cache });
    if (!response.ok) {
      if (cache === 'reload') throw new Error(`${path}: HTTP ${response.status}`);
      continue;
    }
    if ((await sha256(await response.clone().arrayBuffer())) === want) return response;
  }
  throw new Error(`${path} is not the file of release ${RELEASE}`);
}

async function fetchRelease() {
  // Fetched and checked in full before anything is stored: a failed install leaves no cache.
  const responses = await Promise.all(FILES.map(async ({ path, sha256: want }) => [path, await fetchFile(path, want)]));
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
