// Offline: after one visit the page starts and plays with no network. sw.js keeps every file
// of the build. A new build it has kept takes over at once; a page that has not shown the game
// yet may have loaded files of the older one, so it starts again, on the new one alone.
// quivaraOffline.started() is called by the game's start (messages.js's Module.postRun) once
// it shows its first frame. A page that carries the game's files inside it (loading.js's
// inPage, the single file) keeps itself and registers no worker: from a disk it could not,
// and on a server the worker's build is not its own.
(function () {
  "use strict";
  var workers = "serviceWorker" in navigator ? navigator.serviceWorker : null;
  var shown = false;
  if (workers) {
    workers.addEventListener("controllerchange", function () {
      if (!shown) location.reload();
    });
  }
  // Registered once the game shows, so that a first visit loads the game first; registering
  // again looks for a new build. Without a network that look fails, and nothing is lost.
  function started() {
    shown = true;
    if (!workers || window.quivaraLoading.inPage) return;
    // A page that took the game's own pictures for want of AVIF or WebP keeps them too.
    var pictures = window.Module && window.Module.quivaraPictures;
    var register = function () {
      (pictures ? pictures.fellBack : Promise.resolve(false)).then(function (back) {
        return workers.register(back ? "sw.js?pictures=fallback" : "sw.js");
      }).catch(function () {});
    };
    if (document.readyState === "complete") {
      setTimeout(register, 0);
    } else {
      window.addEventListener("load", register);
    }
  }
  window.quivaraOffline = { started: started };
})();
