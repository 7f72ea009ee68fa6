"""The processes the benchmark measures: the game and the floor programs, each run under
build/tests/shims/flip_shim.so on an Xvfb of the tests' support package, with the shim's log read as
the process runs, and what /proc tells about them."""

import os
import subprocess
import sys
import threading
import time

from support.game import TITLE
from support.processes import stop
from support.xvfb import Xvfb

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TITLE_PATTERN = "^" + TITLE.replace("(", r"\(").replace(")", r"\)") + "$"
EV_MOUSE_DOWN = 21  # ALLEGRO_EVENT_MOUSE_BUTTON_DOWN
CLK_TCK = os.sysconf("SC_CLK_TCK")


def progress(text):
    print(f"[{time.strftime('%H:%M:%S')}] {text}", file=sys.stderr, flush=True)


class ShimLog:
    """The records a flip_shim log holds so far, read incrementally: (kind, ns, value)."""

    def __init__(self, path):
        self.path = path
        self.records = []
        self._offset = 0
        self._partial = b""

    def refresh(self):
        try:
            with open(self.path, "rb") as f:
                f.seek(self._offset)
                data = f.read()
        except FileNotFoundError:
            return
        self._offset += len(data)
        lines = (self._partial + data).split(b"\n")
        self._partial = lines.pop()
        for line in lines:
            parts = line.split()
            value = int(parts[2]) if len(parts) > 2 else None
            self.records.append((parts[0].decode(), int(parts[1]), value))

    def indices(self, kind, value=None, start=0):
        return [i for i in range(start, len(self.records))
                if self.records[i][0] == kind and (value is None or self.records[i][2] == value)]


class Program:
    """One run of the game or a floor under the shim, with its log."""

    def __init__(self, argv, display, cwd, log_path, shim):
        self.log = ShimLog(log_path)
        env = dict(os.environ)
        env.update(DISPLAY=display, QUIVARA_BENCH_LOG=log_path, LD_PRELOAD=shim)
        env.pop("XAUTHORITY", None)
        self.display = display
        self.stderr_path = log_path + ".stderr"
        with open(self.stderr_path, "wb") as stderr:
            self.exec_ns = time.monotonic_ns()
            self.proc = subprocess.Popen(argv, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                                         stdout=subprocess.DEVNULL, stderr=stderr)
        self.window = None

    def stderr_text(self):
        try:
            with open(self.stderr_path, "rb") as f:
                return f.read().decode(errors="replace")
        except OSError:
            return ""

    def wait_until(self, condition, timeout, what):
        deadline = time.monotonic() + timeout
        while True:
            self.log.refresh()
            result = condition()
            if result is not None:
                return result
            if self.proc.poll() is not None:
                raise RuntimeError(f"the program ended while waiting for {what}: "
                                   f"{self.stderr_text().strip()}")
            if time.monotonic() > deadline:
                raise RuntimeError(f"timed out waiting for {what}")
            time.sleep(0.002)

    def wait_blocked_after_flips(self, flips, timeout=60):
        """Waits for the n-th flip and a wait on the queue after it; returns the flip's index."""
        def condition():
            returns = self.log.indices("F")
            if len(returns) < flips:
                return None
            waits = self.log.indices("W", start=returns[flips - 1])
            return returns[flips - 1] if waits else None
        return self.wait_until(condition, timeout, f"flip {flips} and a wait")

    def find_window(self):
        def condition():
            out = subprocess.run(["xdotool", "search", "--name", TITLE_PATTERN],
                                 env=dict(os.environ, DISPLAY=self.display),
                                 capture_output=True, text=True).stdout.split()
            return out[0] if out else None
        self.window = self.wait_until(condition, 20, "the game's window")
        return self.window

    def click(self, x, y, timeout=30):
        """Clicks and waits for the game to answer and wait again; returns the answer's records,
        from the press taken to the next wait."""
        presses_before = len(self.log.indices("E", EV_MOUSE_DOWN))
        subprocess.run(["xdotool", "mousemove", "--window", self.window, str(x), str(y),
                        "click", "1"], env=dict(os.environ, DISPLAY=self.display), check=True)

        def condition():
            presses = self.log.indices("E", EV_MOUSE_DOWN)
            if len(presses) <= presses_before:
                return None
            press = presses[presses_before]
            waits = self.log.indices("W", start=press)
            if not waits:
                return None
            return self.log.records[press:waits[0] + 1]
        return self.wait_until(condition, timeout, f"the answer to a click at ({x},{y})")

    def last_seed(self):
        seeds = self.log.indices("T")
        if not seeds:
            raise RuntimeError("the game never read the clock")
        return self.log.records[seeds[-1]][2]

    def stop(self):
        stop(self.proc, timeout=3)


class Bench:
    """What every measurement shares: the paths, the options, and the servers and processes it
    started (all stopped by cleanup)."""

    def __init__(self, args, tmp):
        self.args = args
        self.build = os.path.abspath(args.build)
        self.programs_by_kind = {
            "game": os.path.join(self.build, "quivara"),
            "floor": os.path.join(self.build, "bench", "bench_floor"),
            "picture floor": os.path.join(self.build, "bench", "bench_picture_floor"),
        }
        if args.compare:
            self.programs_by_kind["compared"] = os.path.abspath(args.compare)
        self.shim = os.path.join(self.build, "tests", "shims", "flip_shim.so")
        self.print_draw = os.path.join(self.build, "tests", "support", "print_draw")
        self.time_shim = os.path.join(self.build, "tests", "shims", "time_shim.so")
        self.img_root = os.path.abspath(args.img_root)
        self.tmp = tmp
        self.servers = []
        self.programs = []
        self._count = 0
        self._lock = threading.Lock()

    def required_files(self):
        return list(self.programs_by_kind.values()) + [self.shim, self.print_draw,
                                                       self.time_shim]

    def server(self):
        server = Xvfb(width=800, height=640)
        with self._lock:
            self.servers.append(server)
        return server

    def release(self, server):
        server.stop()
        with self._lock:
            self.servers.remove(server)

    def start(self, kind, display):
        with self._lock:
            self._count += 1
            log = os.path.join(self.tmp, f"{self._count:04d}-{kind.replace(' ', '-')}.log")
        program = Program([self.programs_by_kind[kind]], display, self.img_root, log, self.shim)
        with self._lock:
            self.programs.append(program)
        return program

    def cleanup(self):
        for program in self.programs:
            stop(program.proc, timeout=3)
        for server in list(self.servers):
            server.stop()


def in_parallel(function, items):
    """Calls function(item) for every item at once, one thread each; raises the first error."""
    errors = []

    def run(item):
        try:
            function(item)
        except Exception as error:  # raised below, on the caller's thread
            errors.append(error)
    threads = [threading.Thread(target=run, args=(item,)) for item in items]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    if errors:
        raise errors[0]


def proc_status(pid, field):
    """A field of /proc/PID/status in kB (VmHWM, VmRSS)."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise RuntimeError(f"no {field} for {pid}")
