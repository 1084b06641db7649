// The service worker: keeps every file of the site, fetched on the first
// visit, and serves the page from them from then on, with a network or
// without one.
//
// The files are kept under the name of the release they belong to. A new
// release is a new service worker: it fetches its own files, takes over at
// once and deletes the old ones. A page of the old release that is open
// then plays on with the program it has loaded, and loads itself anew before
// its next game (page.js), so that it never mixes the files of two releases.
const kCache = 'paddleball-@PROJECT_VERSION@';
const kFiles = [@SITE_FILES@];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(kFiles)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(names
      .filter((name) => name.startsWith('paddleball-') && name !== kCache)
      .map((name) => caches.delete(name)))).then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') {
    return;
  }
  event.respondWith(caches.open(kCache)
      .then((cache) => cache.match(event.request, {ignoreSearch: true}))
      .then((kept) => kept || fetch(event.request)));
});
