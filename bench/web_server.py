"""The browser rows' own small web server: a folder on 127.0.0.1 at a free port, sending each
file gzipped when the request accepts it and a static host would gzip it, or always as it is.
Python's http.server sends no gzip, and most hosts do."""

import functools
import gzip
import http.server
import os
import threading

# What a static host gzips (nginx's gzip_types and the like): text, scripts, wasm, data.
GZIPPED = (".html", ".js", ".wasm", ".data", ".css", ".json", ".txt", ".md", ".webmanifest")


class _Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".js": "text/javascript",
                             ".data": "application/octet-stream"})
    compress = False

    def log_message(self, *args):
        pass

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def do_GET(self):
        path = self.translate_path(self.path)
        wants = "gzip" in self.headers.get("Accept-Encoding", "")
        if not (self.compress and wants and os.path.isfile(path) and path.endswith(GZIPPED)):
            return super().do_GET()
        with open(path, "rb") as f:
            body = gzip.compress(f.read(), 6, mtime=0)
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


class Server:
    """A folder on 127.0.0.1 at a free port, gzipping as a static host does when asked."""

    def __init__(self, folder, compress):
        handler = type("Handler", (_Handler,), {"compress": compress})
        self.server = http.server.ThreadingHTTPServer(
            ("127.0.0.1", 0), functools.partial(handler, directory=folder))
        self.server.daemon_threads = True
        # A page closed in the middle of a file breaks the connection: nothing to report.
        self.server.handle_error = lambda request, address: None
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def url(self, path):
        return f"http://127.0.0.1:{self.server.server_address[1]}/{path}"

    def stop(self):
        self.server.shutdown()
        self.server.server_close()
