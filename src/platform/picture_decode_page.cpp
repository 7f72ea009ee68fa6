// The page's picture decoders: the browser decodes the game's PNG and JPEG files (and the AVIF
// copies the page carries of the JPEG screens), so that the page's wasm carries no decoder of
// its own and the decoding leaves the main thread. The files are still read from the game's
// img/ (the page's data package), in the game's order; what comes back is the same
// DecodedPicture the desktop's decoders give.
//
// At the first picture the page asks for, every picture file of the game is handed to a few
// workers, which decode it (createImageBitmap), read its pixels (an OffscreenCanvas) and send
// back the part that is not fully transparent. A browser that cannot do that in a worker does
// it on the main thread. The three JPEG screens come as AVIF and the PNG pictures as WebP where
// the browser shows those, and as the game's own files otherwise, fetched beside the page
// (fallback/) or taken from inside it (the single file).
#include "decoded_picture.h"
#include "game_files.h"
#include "jpeg_decoder.h"
#include "png_decoder.h"

#include <emscripten.h>

#include <cstddef>

namespace {

// clang-format off: the JavaScript of EM_JS is kept as it is written.

// The game's files in load order, for the page's decoders to begin with: the order the game
// asks for them, so that the first ones come first.
EM_JS(void, startPictureDecoding, (const char* const* paths, int count), {
    if (Module["quivaraPictures"]) {
        return;
    }
    var names = [];
    for (var i = 0; i < count; i++) {
        names.push(UTF8ToString(HEAP32[(paths >> 2) + i]));
    }
    names = names.filter(function(name) {
        var end = name.slice(-4);
        return end === ".png" || end === ".jpg";
    });
    // The worker: a file's bytes in, its pixels out (straight alpha), cut to the rectangle of
    // its pixels that are not fully transparent, or "unable" where it has no OffscreenCanvas.
    var workerCode = [
        "onmessage = function (event) {",
        "  var job = event.data;",
        "  if (typeof OffscreenCanvas !== \"function\" || typeof createImageBitmap !== \"function\") {",
        "    postMessage({\"id\": job[\"id\"], \"unable\": true});",
        "    return;",
        "  }",
        "  (" + readPixels.toString() + ")(job[\"bytes\"], function (size) {",
        "    return new OffscreenCanvas(size[0], size[1]);",
        "  }).then(function (answer) {",
        "    answer[\"id\"] = job[\"id\"];",
        "    postMessage(answer, answer[\"pixels\"] ? [answer[\"pixels\"].buffer] : []);",
        "  });",
        "};"
    ].join("\n");
    // The same work for a worker and for the main thread: written without anything of the
    // page's, since a worker gets it as text. Resolves to width, height, opaque, the kept
    // rectangle (left, top, width, height) and its pixels; or failed, or unable.
    function readPixels(bytes, makeCanvas) {
        var options = {"premultiplyAlpha" : "none", "colorSpaceConversion" : "none"};
        return createImageBitmap(new Blob([bytes]), options)
            .then(
                function(bitmap) {
                    var w = bitmap.width, h = bitmap.height;
                    var canvas = makeCanvas([ w, h ]);
                    var context = canvas.getContext("2d", {"willReadFrequently" : true});
                    if (!context) {
                        return {"unable" : true};
                    }
                    context.drawImage(bitmap, 0, 0);
                    if (bitmap.close) {
                        bitmap.close();
                    }
                    var all = context.getImageData(0, 0, w, h).data;
                    var left = w, top = h, right = -1, bottom = -1, opaque = true;
                    for (var y = 0; y < h; y++) {
                        var row = y * w * 4;
                        for (var x = 0; x < w; x++) {
                            var alpha = all[row + x * 4 + 3];
                            if (alpha !== 255) {
                                opaque = false;
                            }
                            if (alpha !== 0) {
                                left = Math.min(left, x);
                                right = Math.max(right, x);
                                top = Math.min(top, y);
                                bottom = y;
                            }
                        }
                    }
                    var kept = right < 0 ? [ 0, 0, 0, 0 ]
                                         : [ left, top, right - left + 1, bottom - top + 1 ];
                    var pixels = new Uint8Array(kept[2] * kept[3] * 4);
                    for (var k = 0; k < kept[3]; k++) {
                        var from = ((kept[1] + k) * w + kept[0]) * 4;
                        pixels.set(all.subarray(from, from + kept[2] * 4), k * kept[2] * 4);
                    }
                    return {
                        "width" : w,
                        "height" : h,
                        "opaque" : opaque,
                        "kept" : kept,
                        "pixels" : pixels
                    };
                })
            .catch(function() { return {"failed" : true}; });
    }

    // The pictures may come in a smaller format under the game's names (tools/web_pictures.py):
    // the JPEG screens as AVIF, the PNG pictures as WebP. A browser that does not show a format
    // gets the game's own files instead, each fetched beside the page (fallback/, the same
    // paths) or taken from inside it (the single file).
    function formatOf(bytes) {
        var text = String.fromCharCode.apply(null, bytes.subarray(0, 12));
        if (text.slice(4, 12) === "ftypavif") {
            return "avif";
        }
        return text.slice(0, 4) === "RIFF" && text.slice(8, 12) === "WEBP" ? "webp" : "";
    }
    // A one-pixel picture of each format: whether this browser shows it.
    var probes = {
        "avif" : "AAAAIGZ0eXBhdmlmAAAAAGF2aWZtaWYxbWlhZk1BMUEAAADybWV0YQAAAAAAAAAoaGRscgAAAAAAAAAA" +
                     "cGljdAAAAAAAAAAAAAAAAGxpYmF2aWYAAAAADnBpdG0AAAAAAAEAAAAeaWxvYwAAAABEAAABAAEAAAAB" +
                     "AAABGgAAACAAAAAoaWluZgAAAAAAAQAAABppbmZlAgAAAAABAABhdjAxQ29sb3IAAAAAamlwcnAAAABL" +
                     "aXBjbwAAABRpc3BlAAAAAAAAAAEAAAABAAAAEHBpeGkAAAAAAwgICAAAAAxhdjFDgSAAAAAAABNjb2xy" +
                     "bmNseAABAA0ABoAAAAAXaXBtYQAAAAAAAAABAAEEAQKDBAAAAChtZGF0EgAKBzgABhAQ0GkyExZABhhh" +
                     "hABGae3vUnxmRdVC8oA=",
        // lossless, as the page's WebP pictures are
        "webp" : "UklGRhwAAABXRUJQVlA4TA8AAAAvAAAAEAcQ/Y8CBiKi/wEA"
    };
    function fromBase64(text) {
        var chars = atob(text), bytes = new Uint8Array(chars.length);
        for (var i = 0; i < chars.length; i++) {
            bytes[i] = chars.charCodeAt(i);
        }
        return bytes;
    }
    function shown(format) {
        if (typeof createImageBitmap !== "function") {
            return Promise.resolve(false);
        }
        return createImageBitmap(new Blob([fromBase64(probes[format])], { "type" : "image/" + format }))
            .then(
                function(bitmap) { return bitmap.width === 1; }, function() { return false; });
    }
    function fallbackBytes(name) {
        var file = "fallback/" + (name.indexOf("img/") === 0 ? name.slice(4) : name);
        var block = document.querySelector("script[data-file=\"" + file + "\"]");
        if (block) {
            return Promise.resolve(fromBase64(block.textContent));
        }
        return fetch(file, {"credentials" : "same-origin"})
            .then(function(response) {
                if (!response.ok) {
                    throw new Error(file + ": " + response.status);
                }
                return response.arrayBuffer();
            })
            .then(function(buffer) { return new Uint8Array(buffer); });
    }
    var formats = {};
    names.forEach(function(name) {
        var format = FS.analyzePath(name).exists ? formatOf(FS.readFile(name)) : "";
        if (format) {
            formats[name] = format;
        }
    });
    var fallbacks = {};
    var asked = {};
    Object.keys(formats).forEach(function(name) {
        var format = formats[name];
        asked[format] = asked[format] || shown(format);
    });
    var kinds = Object.keys(asked);
    var fellBack = Promise.all(kinds.map(function(format) { return asked[format]; }))
        .then(function(answers) {
            var lacking = kinds.filter(function(format, i) { return !answers[i]; });
            // Fetched at once, beside the game's own loads, not when the game comes to them.
            Object.keys(formats).forEach(function(name) {
                if (lacking.indexOf(formats[name]) >= 0) {
                    fallbacks[name] = fallbackBytes(name);
                }
            });
            return lacking.length > 0;
        });
    // A file that is missing is a failed picture, as on the desktop.
    function bytesOf(name) {
        return fellBack.then(function() { return fallbacks[name] || FS.readFile(name); });
    }

    var workers = [];
    var pending = {};
    var serial = 0;
    function onMainThread(bytes) {
        return readPixels(
            bytes, function(size) {
                var canvas = document.createElement("canvas");
                canvas.width = size[0];
                canvas.height = size[1];
                return canvas;
            });
    }
    function withoutWorkers() {
        workers.forEach(function(worker) { worker.terminate(); });
        workers = [];
        var left = pending;
        pending = {};
        Object.keys(left).forEach(
            function(id) { onMainThread(left[id].bytes).then(left[id].done); });
    }
    try {
        var url = URL.createObjectURL(new Blob([workerCode], { "type" : "text/javascript" }));
        var count = Math.max(1, Math.min(3, (navigator.hardwareConcurrency || 2) - 1));
        for (var w = 0; w < count; w++) {
            var worker = new Worker(url);
            worker.onmessage = function(event) {
                var answer = event.data, job = pending[answer["id"]];
                if (!job) {
                    return;
                }
                if (answer["unable"]) {
                    withoutWorkers();
                    return;
                }
                delete pending[answer["id"]];
                if (answer["failed"]) {
                    // WebKit's workers cannot read a Blob in a page opened from a disk: the
                    // main thread tries the file again, and takes every other one once it can.
                    onMainThread(job.bytes).then(function(again) {
                        if (!again["failed"]) {
                            withoutWorkers();
                        }
                        job.done(again);
                    });
                    return;
                }
                job.done(answer);
            };
            worker.onerror = withoutWorkers;
            workers.push(worker);
        }
    } catch (e) {
        workers = [];
    }
    function decode(bytes) {
        return new Promise(function(done) {
            if (!workers.length) {
                onMainThread(bytes).then(done);
                return;
            }
            var id = ++serial;
            // A copy stays here for the main thread, should the workers fail.
            pending[id] = {bytes : bytes, done : done};
            workers[id % workers.length].postMessage({"id" : id, "bytes" : bytes.slice()});
        });
    }
    // At most this many pictures decoded ahead of the one the game waits for: a phone keeps a
    // few megabytes of pixels, not all of them at once.
    var ahead = 6;
    var jobs = {};
    var queued = names.slice();
    function begin(name) {
        if (!jobs[name]) {
            jobs[name] = bytesOf(name).then(
                decode, function() { return {"failed" : true}; });
        }
        return jobs[name];
    }
    function fill() {
        while (queued.length && Object.keys(jobs).length < ahead) {
            begin(queued.shift());
        }
    }
    Module["quivaraPictures"] = {
        // Whether the page took the game's own files for want of a format: its offline copy
        // keeps them.
        "fellBack" : fellBack,
        // The picture of that file, taken: once the game has it, its pixels are let go. The
        // first file asked for again (a display made again) starts the list again.
        "take" : function(name) {
            if (name === names[0]) {
                queued = names.slice(1);
            }
            var done = begin(name);
            queued = queued.filter(function(other) { return other !== name; });
            return done.then(function(answer) {
                delete jobs[name];
                fill();
                return answer;
            });
        },
        "taken" : null
    };
    fill();
});

// Waits for the browser's picture of `path` and gives its size (width, height, opaque) in
// `size`: false when the file is missing, cannot be decoded or is larger than the limits.
EM_ASYNC_JS(int, browserPicture, (const char* path, int maxWidth, int maxHeight, int* size), {
    var pictures = Module["quivaraPictures"];
    var answer = await pictures["take"](UTF8ToString(path));
    if (answer["failed"] || answer["width"] > maxWidth || answer["height"] > maxHeight ||
        answer["width"] < 1 || answer["height"] < 1) {
        return 0;
    }
    HEAP32[size >> 2] = answer["width"];
    HEAP32[(size >> 2) + 1] = answer["height"];
    HEAP32[(size >> 2) + 2] = answer["opaque"] ? 1 : 0;
    pictures["taken"] = answer;
    return 1;
});

// The kept rectangle of the picture just given into `into` (width * height * 4 bytes, zeroed).
EM_JS(void, takeBrowserPixels, (unsigned char* into), {
    var pictures = Module["quivaraPictures"];
    var answer = pictures["taken"];
    pictures["taken"] = null;
    var kept = answer["kept"], pixels = answer["pixels"], width = answer["width"];
    for (var y = 0; y < kept[3]; y++) {
        var at = into + ((kept[1] + y) * width + kept[0]) * 4;
        HEAPU8.set(pixels.subarray(y * kept[2] * 4, (y + 1) * kept[2] * 4), at);
    }
});

// clang-format on

bool decodeInBrowser(const char* path, const PictureLimits& limits, DecodedPicture& out) {
    static const char* paths[kGameFileCount];
    if (paths[0] == nullptr) {
        for (int i = 0; i < kGameFileCount; ++i) {
            paths[i] = gameFilePath(i);
        }
    }
    startPictureDecoding(paths, kGameFileCount);
    int size[3] = {};
    if (!browserPicture(path, limits.width, limits.height, size)) {
        return false;
    }
    out.width = size[0];
    out.height = size[1];
    out.opaque = size[2] != 0;
    out.indexed = false;
    out.pixels.assign(std::size_t(out.width) * std::size_t(out.height) * 4, 0);
    takeBrowserPixels(out.pixels.data());
    return true;
}

} // namespace

bool decodePngFile(const char* path, const PictureLimits& limits, DecodedPicture& out) {
    return decodeInBrowser(path, limits, out);
}

bool decodeJpegFile(const char* path, const PictureLimits& limits, DecodedPicture& out) {
    return decodeInBrowser(path, limits, out);
}
