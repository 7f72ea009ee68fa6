"""The browser rows' own small web server: a folder on 127.0.0.1 at a free port, serving as a
static host does in one of three modes, and counting every byte it sends:
- "brotli": the build's .br copy of a file where the request accepts br (nginx's
  brotli_static), else as "gzip" does;
- "gzip": the .gz copy where the request accepts gzip, else the file gzipped on the fly at
  level 6 where a static host gzips that kind of file (nginx's gzip_types), else the file;
- "none": every file as it is.
With validators it sends Last-Modified and an ETag and answers a request that names them with
304; without, it sends neither (a host that lets nothing be revalidated). It never sends
Cache-Control, as most static hosts do not."""

import email.utils
import functools
import gzip
import hashlib
import http.server
import os
import threading

# What a static host gzips (nginx's gzip_types and the like): text, scripts, wasm, data.
GZIPPED = (".html", ".js", ".wasm", ".data", ".css", ".json", ".txt", ".md", ".webmanifest")
MODES = ("brotli", "gzip", "none")


class _CountingFile:
    """The connection's output, counting what goes through it into the server's total."""

    def __init__(self, raw, server):
        self.raw, self.server = raw, server

    def write(self, data):
        with self.server.count_lock:
            self.server.bytes_sent += len(data)
        return self.raw.write(data)

    def __getattr__(self, name):
        return getattr(self.raw, name)


class _Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".js": "text/javascript",
                             ".data": "application/octet-stream",
                             ".avif": "image/avif", ".webp": "image/webp",
                             ".webmanifest": "application/manifest+json"})
    mode = "none"
    validators = True
    protocol_version = "HTTP/1.1"

    def setup(self):
        super().setup()
        self.wfile = _CountingFile(self.wfile, self.server)

    def log_message(self, *args):
        pass

    def _copy(self, path):
        """(body, Content-Encoding or None) as this mode sends the file at path."""
        accepts = self.headers.get("Accept-Encoding", "")
        if self.mode == "brotli" and "br" in accepts and os.path.isfile(path + ".br"):
            with open(path + ".br", "rb") as f:
                return f.read(), "br"
        if self.mode in ("brotli", "gzip") and "gzip" in accepts:
            if os.path.isfile(path + ".gz"):
                with open(path + ".gz", "rb") as f:
                    return f.read(), "gzip"
            if path.endswith(GZIPPED):
                with open(path, "rb") as f:
                    return gzip.compress(f.read(), 6, mtime=0), "gzip"
        with open(path, "rb") as f:
            return f.read(), None

    def do_GET(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        if not os.path.isfile(path):
            self.send_error(404)
            return
        stat = os.stat(path)
        tag = '"' + hashlib.sha256(f"{stat.st_mtime_ns}-{stat.st_size}".encode()).hexdigest()[:16]
        tag += '"'
        modified = email.utils.formatdate(stat.st_mtime, usegmt=True)
        if self.validators and (self.headers.get("If-None-Match") == tag or (
                "If-None-Match" not in self.headers and
                self.headers.get("If-Modified-Since") == modified)):
            self.send_response(304)
            self.send_header("ETag", tag)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        body, encoding = self._copy(path)
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        if encoding:
            self.send_header("Content-Encoding", encoding)
        if self.mode != "none":
            self.send_header("Vary", "Accept-Encoding")
        if self.validators:
            self.send_header("ETag", tag)
            self.send_header("Last-Modified", modified)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


class Server:
    """A folder on 127.0.0.1 at a free port, in one of MODES; bytes_sent() counts every byte
    of every response (headers included) since it started or was last reset."""

    def __init__(self, folder, mode, validators=True):
        if mode not in MODES:
            raise ValueError(f"no serving mode {mode!r}")
        handler = type("Handler", (_Handler,), {"mode": mode, "validators": validators})
        self.server = http.server.ThreadingHTTPServer(
            ("127.0.0.1", 0), functools.partial(handler, directory=folder))
        self.server.daemon_threads = True
        self.server.bytes_sent = 0
        self.server.count_lock = threading.Lock()
        # A page closed in the middle of a file breaks the connection: nothing to report.
        self.server.handle_error = lambda request, address: None
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def url(self, path):
        return f"http://127.0.0.1:{self.server.server_address[1]}/{path}"

    def bytes_sent(self):
        with self.server.count_lock:
            return self.server.bytes_sent

    def reset(self):
        with self.server.count_lock:
            self.server.bytes_sent = 0

    def stop(self):
        self.server.shutdown()
        self.server.server_close()
