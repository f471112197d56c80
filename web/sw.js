// Keeps the page's files so that it starts offline once loaded. The cache is named after the
// build (scripts/web writes BUILD into this file); a new build replaces the old cache.
var CACHE = 'quaffora-BUILD';
var FILES = ['./', 'index.html', 'loader.js', 'game.js', 'game.wasm', 'game.data', 'game.worker.js',
             'manifest.webmanifest', 'icon-192.png', 'icon-512.png'];
self.addEventListener('install', function (e) {
  e.waitUntil(caches.open(CACHE).then(function (c) { return c.addAll(FILES); }).then(function () { return self.skipWaiting(); }));
});
self.addEventListener('activate', function (e) {
  e.waitUntil(caches.keys().then(function (keys) {
    return Promise.all(keys.filter(function (k) { return k !== CACHE; }).map(function (k) { return caches.delete(k); }));
  }).then(function () { return self.clients.claim(); }));
});
// Cached files first; anything else (an ad, a scenario) from the network, failing as offline.
self.addEventListener('fetch', function (e) {
  if (e.request.method !== 'GET') return;
  e.respondWith(caches.match(e.request, { ignoreSearch: true }).then(function (hit) {
    return hit || fetch(e.request);
  }));
});
