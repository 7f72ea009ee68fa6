"""A second DevTools protocol client on a page that chromedriver drives: Selenium's
execute_cdp_cmd answers commands but hands on no events, and a heap snapshot comes only as
events (HeapProfiler.addHeapSnapshotChunk). Chromium takes more than one client on a page; this
one speaks the protocol's WebSocket (RFC 6455, text frames) with the standard library alone.

    devtools = DevTools.of(page.driver)
    devtools.call("HeapProfiler.collectGarbage")
    snapshot = devtools.heap_snapshot()       # the snapshot's JSON, parsed
    devtools.close()
"""

import base64
import json
import os
import socket
import struct
import urllib.request


class DevTools:
    def __init__(self, address):
        host, rest = address[len("ws://"):].split("/", 1)
        name, port = host.rsplit(":", 1)
        self.sock = socket.create_connection((name, int(port)), timeout=300)
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall((f"GET /{rest} HTTP/1.1\r\nHost: {host}\r\nUpgrade: websocket\r\n"
                           f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\n"
                           "Sec-WebSocket-Version: 13\r\n\r\n").encode())
        self.buffer = b""
        while b"\r\n\r\n" not in self.buffer:
            self.buffer += self._read()
        head, self.buffer = self.buffer.split(b"\r\n\r\n", 1)
        if b" 101 " not in head.split(b"\r\n")[0]:
            raise RuntimeError(f"DevTools refused the connection: {head[:200]!r}")
        self.last_id = 0

    @classmethod
    def of(cls, driver):
        """A client on the page that chromedriver's Chromium shows."""
        debugger = driver.capabilities["goog:chromeOptions"]["debuggerAddress"]
        with urllib.request.urlopen(f"http://{debugger}/json") as answer:
            targets = json.load(answer)
        page = next(t for t in targets if t["type"] == "page")
        return cls(page["webSocketDebuggerUrl"])

    def _read(self):
        chunk = self.sock.recv(1 << 20)
        if not chunk:
            raise RuntimeError("DevTools closed the connection")
        return chunk

    def _take(self, count):
        while len(self.buffer) < count:
            self.buffer += self._read()
        taken, self.buffer = self.buffer[:count], self.buffer[count:]
        return taken

    def _message(self):
        """The next whole message from Chromium (its frames are never masked)."""
        parts = []
        while True:
            first, second = self._take(2)
            length = second & 0x7F
            if length == 126:
                length = struct.unpack(">H", self._take(2))[0]
            elif length == 127:
                length = struct.unpack(">Q", self._take(8))[0]
            data = self._take(length)
            if first & 0x0F in (0x9, 0xA):  # ping, pong
                continue
            parts.append(data)
            if first & 0x80:
                return json.loads(b"".join(parts))

    def _send(self, text):
        data = text.encode()
        mask = os.urandom(4)
        if len(data) < 126:
            head = struct.pack(">BB", 0x81, 0x80 | len(data))
        elif len(data) < 1 << 16:
            head = struct.pack(">BBH", 0x81, 0x80 | 126, len(data))
        else:
            head = struct.pack(">BBQ", 0x81, 0x80 | 127, len(data))
        masked = bytes(b ^ mask[i % 4] for i, b in enumerate(data))
        self.sock.sendall(head + mask + masked)

    def call(self, method, params=None, on_event=None):
        """The command's result; each event that comes before it to on_event."""
        self.last_id += 1
        self._send(json.dumps({"id": self.last_id, "method": method, "params": params or {}}))
        while True:
            message = self._message()
            if message.get("id") == self.last_id:
                if "error" in message:
                    raise RuntimeError(f"{method}: {message['error']}")
                return message.get("result", {})
            if on_event:
                on_event(message)

    def heap_snapshot(self):
        chunks = []

        def chunk(event):
            if event.get("method") == "HeapProfiler.addHeapSnapshotChunk":
                chunks.append(event["params"]["chunk"])
        self.call("HeapProfiler.takeHeapSnapshot", {"reportProgress": False}, on_event=chunk)
        return json.loads("".join(chunks))

    def close(self):
        self.sock.close()
