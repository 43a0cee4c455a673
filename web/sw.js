// The service worker: keeps this version of the game for offline play. A new version (its
// name changes with every build) caches its own files on install and deletes the old ones
// once it takes over, so the next visit plays the new version.
"use strict";
var VERSION = "@VERSION@";
var FILES = @FILES@;
var CACHE = "gemlore-" + VERSION;

self.addEventListener("install", function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return cache.addAll(FILES.map(function (f) { return new Request(f, { cache: "reload" }); }));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener("activate", function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) {
      return n.indexOf("gemlore-") === 0 && n !== CACHE;
    }).map(function (n) { return caches.delete(n); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener("fetch", function (event) {
  var request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  // The page itself is one entry whatever its query (?host=demo, ?dev=1).
  var key = request.mode === "navigate" ? "./" : request;
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(key, { ignoreSearch: request.mode === "navigate" }).then(function (hit) {
      return hit || fetch(request);
    });
  }));
});
