// Quivara offline: every file of this build, kept under a name made of their content, served
// from there before the network is asked. scripts/package-web writes the two lists below.
"use strict";

// The build: its files (relative to this script, so any folder of a server works) and the
// SHA-256 of each; this script cannot name its own. The game's own pictures in fallback/ are
// kept only for a page that needed them (a browser without AVIF or WebP registers this script
// with ?pictures=fallback).
var CACHE = "quivara-@BUILD@";
var FILES = @FILES@;
var FALLBACK = @FALLBACK@;
var KEPT = {};
[FILES, new URL(self.location.href).searchParams.get("pictures") === "fallback" ? FALLBACK : {}]
  .forEach(function (list) {
    Object.keys(list).forEach(function (name) { KEPT[name] = list[name]; });
  });

function address(name) {
  return new URL(name, self.registration.scope).href;
}

// Every file must be this build's to the byte: a server half-way through an update gives no
// build at all here, never a mix of two. The page has just fetched each of them, so the
// browser's own cache is asked first (whatever its age: the digest says whether it is this
// build's); only a file it does not hold, or holds from another build, is fetched again, or
// confirmed unchanged where the server can say so.
function hex(buffer) {
  return Array.prototype.map.call(new Uint8Array(buffer), function (b) {
    return (b < 16 ? "0" : "") + b.toString(16);
  }).join("");
}
function fetchWith(name, sha256, cache) {
  return fetch(new Request(address(name), { cache: cache })).then(function (response) {
    if (!response.ok) throw new Error(name + ": " + response.status);
    return response.clone().arrayBuffer().then(function (body) {
      if (sha256 === null) return response;
      return crypto.subtle.digest("SHA-256", body).then(function (digest) {
        if (hex(digest) !== sha256) throw new Error(name + " is not this build's");
        return response;
      });
    });
  });
}
function fetchChecked(name, sha256) {
  // The worker itself was just fetched by the browser, which checks it for updates by itself.
  if (sha256 === null) return fetchWith(name, sha256, "no-cache");
  return fetchWith(name, sha256, "force-cache").catch(function () {
    return fetchWith(name, sha256, "no-cache");
  });
}

self.addEventListener("install", function (event) {
  var names = Object.keys(KEPT);
  event.waitUntil(Promise.all(names.map(function (name) {
    return fetchChecked(name, KEPT[name]);
  })).then(function (responses) {
    return caches.open(CACHE).then(function (cache) {
      return Promise.all(responses.map(function (response, i) {
        return cache.put(address(names[i]), response);
      }));
    });
  }).then(function () {
    // Kept whole: it serves the next start. A page that runs has loaded all it needs, and one
    // still loading starts again on this build (offline.js).
    return self.skipWaiting();
  }));
});

self.addEventListener("activate", function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.indexOf("quivara-") === 0 && name !== CACHE;
    }).map(function (name) { return caches.delete(name); }));
  }));
});

self.addEventListener("fetch", function (event) {
  var request = event.request;
  if (request.method !== "GET") return;
  var scope = self.registration.scope;
  var url = request.url.split("#")[0].split("?")[0];
  if (url.indexOf(scope) !== 0) return;
  var name = url.slice(scope.length);
  if (name === "" && request.mode === "navigate") name = "index.html";
  if (!Object.prototype.hasOwnProperty.call(KEPT, name)) return;
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(address(name));
  }).then(function (kept) {
    return kept || fetch(request);
  }));
});
