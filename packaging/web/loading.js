// Loads the game for the page: its three files fetched at once, a progress bar over the loading
// picture while they come, and the wasm compiled while it downloads.
//
// The loading picture is the canvas's own background (page.css), so it shows as soon as the
// page arrives and the game covers it with its first frame, which is the same picture: nothing
// moves when the game takes over. The bar is a layer of that background too; this file only
// sets its length.
//
// quivaraLoading.start(notLoaded) shows the loading picture, then fetches quivara.wasm,
// quivara.data and quivara.js, and runs quivara.js once the data has arrived (Emscripten's
// data loader takes it from Module.getPreloadedPackage). notLoaded(reason) tells the player
// which file did not come, and how.
// quivaraLoading.stop() takes the picture and the bar away, for a page that ends on its message.
(function () {
  "use strict";
  // Each file's size in build/web, which is what the page counts whether the server gzips it
  // or not: written in by scripts/package-web. A copy without them counts each file's
  // Content-Length instead.
  var expected = {"quivara.js": 0, "quivara.wasm": 0, "quivara.data": 0};
  var received = {};
  for (var file in expected) {
    received[file] = 0;
  }
  var canvas = document.getElementById("canvas");
  var stopped = false;

  function stop() {
    stopped = true;
    canvas.classList.add("quivara-loaded");
  }

  function showProgress() {
    var got = 0, want = 0;
    for (var name in expected) {
      got += received[name];
      want += Math.max(expected[name], received[name]);
    }
    var fraction = want > 0 ? got / want : 0;
    canvas.style.setProperty("--quivara-progress", fraction.toFixed(3));
  }

  function brokenOff(name) {
    return "o arquivo " + name + " não chegou inteiro (a conexão caiu?)";
  }

  // Reads a whole file; a body that breaks off is told as such, whatever the reader says.
  function whole(name, reading) {
    return reading.catch(function (error) {
      var complete = expected[name] > 0 && received[name] >= expected[name];
      throw complete ? error : new Error(brokenOff(name));
    });
  }

  // The file's response with its body counted as it arrives.
  function counted(name, response) {
    if (!expected[name]) {
      var length = Number(response.headers.get("Content-Length"));
      if (!response.headers.get("Content-Encoding") && length > 0) {
        expected[name] = length;
      }
    }
    if (!response.body || typeof ReadableStream !== "function") {
      return response;
    }
    var reader = response.body.getReader();
    var body = new ReadableStream({
      pull: function (controller) {
        return reader.read().then(function (part) {
          if (part.done) {
            controller.close();
            return;
          }
          received[name] += part.value.byteLength;
          showProgress();
          controller.enqueue(part.value);
        }, function () {
          throw new Error(brokenOff(name));
        });
      }
    });
    return new Response(body, {
      status: response.status,
      statusText: response.statusText,
      headers: response.headers
    });
  }

  function fetchFile(name) {
    return fetch(name, {credentials: "same-origin"}).then(function (response) {
      if (!response.ok) {
        throw new Error("falta o arquivo " + name + " neste servidor (" + response.status + ")");
      }
      return counted(name, response);
    }, function () {
      throw new Error(brokenOff(name));
    });
  }

  // Compiled while it downloads where the server says what it is (application/wasm); other
  // servers' copies are compiled once they are all there.
  function compileWasm(response) {
    var type = response.headers.get("Content-Type") || "";
    if (typeof WebAssembly.compileStreaming === "function" &&
        type.split(";")[0].trim() === "application/wasm") {
      return WebAssembly.compileStreaming(response);
    }
    return response.arrayBuffer().then(function (bytes) {
      return WebAssembly.compile(bytes);
    });
  }

  // The game's files are asked for once the loading picture is on the screen, or could not
  // come: on a slow line it comes first, and the player sees the game at once. A picture that
  // takes long holds nothing up for more than a few seconds; a tab in the background, which
  // paints nothing, goes on at once.
  function start(notLoaded) {
    var begun = false;
    function begin() {
      if (!begun) {
        begun = true;
        fetchAll(notLoaded);
      }
    }
    // Where the browser tells when it painted the picture, that is the moment; elsewhere, the
    // frame after it has arrived.
    var types = window.PerformanceObserver && PerformanceObserver.supportedEntryTypes || [];
    var told = types.indexOf("largest-contentful-paint") >= 0;
    if (told) {
      new PerformanceObserver(function (list, observer) {
        list.getEntries().forEach(function (entry) {
          if (/carregando\.png$/.test(entry.url || "")) {
            observer.disconnect();
            begin();
          }
        });
      }).observe({type: "largest-contentful-paint", buffered: true});
    }
    var picture = new Image();
    picture.onload = function () {
      if (!told) {
        requestAnimationFrame(function () { setTimeout(begin, 0); });
      }
    };
    picture.onerror = begin;
    picture.src = "carregando.png";
    if (document.visibilityState === "hidden") {
      begin();
    }
    setTimeout(begin, 3000);
  }

  function fetchAll(notLoaded) {
    function fail(error) {
      if (stopped) {
        return;
      }
      stop();
      notLoaded(error && error.message || error);
    }
    var wasm = fetchFile("quivara.wasm").then(function (r) {
      return whole("quivara.wasm", compileWasm(r));
    });
    var data = fetchFile("quivara.data").then(function (r) {
      return whole("quivara.data", r.arrayBuffer());
    });
    var code = fetchFile("quivara.js").then(function (r) {
      return whole("quivara.js", r.text());
    });
    // A failure of one is told at once, not after the others have come.
    wasm.catch(fail);
    data.catch(fail);
    code.catch(fail);
    var Module = window.Module;
    Module.instantiateWasm = function (imports, done) {
      wasm.then(function (module) {
        return WebAssembly.instantiate(module, imports).then(function (instance) {
          done(instance, module);
        });
      }).catch(fail);
      return {};
    };
    Promise.all([data, code]).then(function (both) {
      Module.getPreloadedPackage = function () { return both[0]; };
      var script = document.createElement("script");
      script.text = both[1];
      document.body.appendChild(script);
    }, fail);
  }

  window.quivaraLoading = {start: start, stop: stop};
})();
