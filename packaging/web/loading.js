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
// data loader takes it from Module.getPreloadedPackage). notLoaded(error) tells the player
// which file did not come, and how: the error's message, in Portuguese, where its forPlayer
// is true; any other error (a browser's, in its own words) is no text for the player.
// quivaraLoading.stop() takes the picture and the bar away, for a page that ends on its message.
// quivaraLoading.inPage: the page carries the game's files inside it (the single file,
// quivara.html, made by make_page.py --single), each in a data block of base64 at the end of
// its body, listed by its <meta name="quivara-files">; it fetches nothing.
(function () {
  "use strict";
  var listed = document.querySelector('meta[name="quivara-files"]');
  var inPage = listed ? listed.content.split(" ") : [];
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

  function forPlayer(text) {
    var error = new Error(text);
    error.forPlayer = true;
    return error;
  }

  function brokenOff(name) {
    return forPlayer("o arquivo " + name + " não chegou inteiro (a conexão caiu?)");
  }

  // Reads a whole file; a body that breaks off is told as such, whatever the reader says.
  function whole(name, reading) {
    return reading.catch(function (error) {
      var complete = expected[name] > 0 && received[name] >= expected[name];
      throw complete ? error : brokenOff(name);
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
          throw brokenOff(name);
        });
      }
    });
    return new Response(body, {
      status: response.status,
      statusText: response.statusText,
      headers: response.headers
    });
  }

  // A file inside the page, as fetch would give it, with no type: the wasm is compiled whole
  // (compileWasm), which leaves the page no long task when every byte is there at once. The
  // page comes from a disk: a block that is missing or short is a copy that was cut off.
  function cutOff(name) {
    return forPlayer("o quivara.html está incompleto (a cópia dele foi interrompida?): " +
                     "falta parte do arquivo " + name + ", que vem dentro dele");
  }
  function fromPage(name) {
    var block = document.querySelector('script[data-file="' + name + '"]');
    var text;
    try {
      text = atob(block.textContent);
    } catch (e) {
      throw cutOff(name);
    }
    var bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; i++) {
      bytes[i] = text.charCodeAt(i);
    }
    if (expected[name] > 0 && bytes.length !== expected[name]) {
      throw cutOff(name);
    }
    return new Response(bytes);
  }

  function fetchFile(name) {
    if (inPage.indexOf(name) >= 0) {
      return Promise.resolve(name).then(fromPage).then(function (response) {
        return counted(name, response);
      });
    }
    return fetch(name, {credentials: "same-origin"}).then(function (response) {
      if (!response.ok) {
        throw forPlayer("falta o arquivo " + name + " neste servidor (" +
                        response.status + ")");
      }
      return counted(name, response);
    }, function () {
      throw brokenOff(name);
    });
  }

  // Compiled while it downloads where the server says what it is (application/wasm); other
  // servers' copies, and the page's own, are compiled once they are all there.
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
    // The picture is inside the page too: the files are read from it once the page has been
    // read to its end (its data blocks) and has shown its first frame; a tab in the
    // background, which paints nothing, goes on at once.
    if (inPage.length) {
      var read = function () {
        if (document.visibilityState === "hidden") {
          begin();
        }
        requestAnimationFrame(function () { setTimeout(begin, 0); });
        setTimeout(begin, 3000);
      };
      if (document.readyState === "loading") {
        document.addEventListener("DOMContentLoaded", read);
      } else {
        read();
      }
      return;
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
      notLoaded(error);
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

  window.quivaraLoading = {start: start, stop: stop, inPage: inPage.length > 0};
})();
