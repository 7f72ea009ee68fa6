#!/usr/bin/python3
"""Quivara's benchmark: start-up time, click latency, idle CPU and memory of the real game.

Runs build/quivara and the floor program build/bench/bench_floor under Xvfb servers of its
own, with build/bench/flip_shim.so preloaded into both. The shim writes a timestamp for each
al_flip_display and al_wait_for_event call to a log file; this script reads those logs, drives
the game with xdotool clicks and prints one table of medians with their min and max.

Run it through bench/run, which builds what it needs first.
"""

import argparse
import ctypes
import datetime
import os
import platform
import re
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools",
                                "harness"))
import quivara_harness as harness  # noqa: E402

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TITLE_PATTERN = r"^Quivara - ED \(Lista\)$"  # xdotool matches a regular expression

EV_MOUSE_DOWN = 21
START_BUTTON = (300, 300)  # anywhere on the start screen starts a game
OUTSIDE = (5, 5)  # on the map, inside no state's click area

CLK_TCK = os.sysconf("SC_CLK_TCK")
SETTLE_SECONDS = 0.3


# ---------------------------------------------------------------------------------------------
# The game's own data, read from its sources so that the benchmark follows them.


def read_map_regions():
    text = open(os.path.join(REPO, "src/model/map_regions.cpp")).read()
    rows = re.findall(r"\{\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)\s*\}", text)
    regions = {}
    for state, x0, x1, y0, y1 in rows:
        regions[int(state)] = (int(x0), int(x1), int(y0), int(y1))
    if len(regions) != 26:
        sys.exit("bench: could not read the 26 click areas from src/model/map_regions.cpp")
    return regions


def hit_test(regions, x, y):
    """The game's hitTestMap: the first area, in table order, that holds the point."""
    for state in sorted(regions):
        x0, x1, y0, y1 = regions[state]
        if x0 <= x <= x1 and y0 <= y <= y1:
            return state
    return 0


def click_point(regions, state):
    """A point of the state's area that the hit test gives to that state (its centre if it can)."""
    x0, x1, y0, y1 = regions[state]
    centre = ((x0 + x1) // 2, (y0 + y1) // 2)
    if hit_test(regions, *centre) == state:
        return centre
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            if hit_test(regions, x, y) == state:
                return (x, y)
    raise RuntimeError(f"state {state} cannot be clicked")


_libc = ctypes.CDLL("libc.so.6")
_rand_lock = threading.Lock()


class DrawTool:
    """The game's own draw and click points through build/tools/print_draw when it is built;
    otherwise the same draw through glibc's srand and rand here, and the areas' centres."""

    def __init__(self, build, regions):
        self.print_draw = os.path.join(build, "tools", "print_draw")
        self.time_shim = os.path.join(build, "tools", "time_shim.so")
        self.regions = regions
        self.available = os.access(self.print_draw, os.X_OK) and os.path.exists(self.time_shim)
        self.cache = {}
        self.points = {}
        if self.available:
            out = subprocess.run([self.print_draw, "--points"], capture_output=True, text=True,
                                 check=True).stdout
            for row in out.split("\n"):
                if row.strip():
                    state, x, y = (int(v) for v in row.split())
                    if state:
                        self.points[state] = (x, y)

    def drawn(self, seed):
        if not self.available:
            return drawn_states(seed)
        with _rand_lock:
            if seed not in self.cache:
                env = dict(os.environ, LD_PRELOAD=self.time_shim, QUIVARA_TEST_TIME=str(seed))
                env.pop("QUIVARA_TEST_TIME_FILE", None)
                out = subprocess.run([self.print_draw], env=env, capture_output=True, text=True,
                                     check=True).stdout
                self.cache[seed] = [int(v) for v in out.split()]
            return self.cache[seed]

    def point(self, state):
        if state in self.points:
            return self.points[state]
        return click_point(self.regions, state)


def drawn_states(seed_seconds):
    """The five states the game draws for that time() value (glibc's srand and rand, as the game)."""
    with _rand_lock:
        _libc.srand(ctypes.c_uint(seed_seconds & 0xFFFFFFFF))
        drawn = []
        while len(drawn) < 5:
            candidate = _libc.rand() % 26 + 1
            if candidate not in drawn:
                drawn.append(candidate)
    return drawn


# ---------------------------------------------------------------------------------------------
# Processes: Xvfb servers, the game and the floor.


def Xvfb():
    """A private X server on a free display (the window tests' own)."""
    return harness.Xvfb(width=800, height=640)


def stop_process(proc):
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(timeout=3)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


class ShimLog:
    """The records a flip_shim log holds so far, read incrementally."""

    def __init__(self, path):
        self.path = path
        self.records = []  # (kind, ns, value or None)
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
        data = self._partial + data
        lines = data.split(b"\n")
        self._partial = lines.pop()
        for line in lines:
            parts = line.split()
            value = int(parts[2]) if len(parts) > 2 else None
            self.records.append((parts[0].decode(), int(parts[1]), value))

    def indices(self, kind, value=None, start=0):
        return [i for i in range(start, len(self.records))
                if self.records[i][0] == kind and (value is None or self.records[i][2] == value)]


class Program:
    """One run of the game or the floor under the shim, with its log."""

    def __init__(self, argv, display, cwd, log_path, shim):
        self.log = ShimLog(log_path)
        env = dict(os.environ)
        env.update(DISPLAY=display, QUIVARA_BENCH_LOG=log_path, LD_PRELOAD=shim)
        env.pop("XAUTHORITY", None)
        self.display = display
        self.exec_ns = time.monotonic_ns()
        self.stderr_path = log_path + ".stderr"
        with open(self.stderr_path, "wb") as stderr:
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
        """Clicks and waits for the game to answer and wait again; returns the answer's records."""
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
        stop_process(self.proc)


def startup_points(records, exec_ns):
    """Times from exec, in ms, of the start-up points the shim saw, and a few call lengths."""
    def first(kind):
        for _, ns, _ in (r for r in records if r[0] == kind):
            return (ns - exec_ns) / 1e6
        return None

    def spent(enter, leave):
        total = 0
        for i in range(len(records) - 1):
            if records[i][0] == enter and records[i + 1][0] == leave:
                total += records[i + 1][1] - records[i][1]
        return total / 1e6
    flip_returns = [i for i, r in enumerate(records) if r[0] == "F"]
    calls = [(records[i][1] - records[i - 1][1]) / 1e6 for i in flip_returns]
    points = {
        "shim_loaded_ms": first("L"),
        "init_done_ms": first("I"),
        "display_done_ms": first("D"),
        "first_flip_ms": (records[flip_returns[0]][1] - exec_ns) / 1e6,
        "first_flip_call_ms": calls[0],
        "pictures_ms": spent("b", "B"),
        "fonts_ms": spent("o", "O"),
    }
    loads = [i for i, r in enumerate(records) if r[0] == "b"]
    if loads and loads[0] + 1 < len(records) and loads[0] < flip_returns[0]:
        points["first_load_call_ms"] = (records[loads[0] + 1][1] - records[loads[0]][1]) / 1e6
    if len(flip_returns) > 1:
        points["ready_ms"] = (records[flip_returns[1]][1] - exec_ns) / 1e6
        points["second_flip_call_ms"] = calls[1]
    return points


def proc_status(pid, field):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])  # kB
    raise RuntimeError(f"no {field} for {pid}")


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        after_name = f.read().rsplit(")", 1)[1].split()
    return int(after_name[11]) + int(after_name[12])  # utime + stime


def context_switches(pid):
    """Voluntary and involuntary context switches of all the process's threads: its wake-ups."""
    total = 0
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/status") as f:
                for line in f:
                    if "ctxt_switches:" in line:
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def cpu_run_ns(pid):
    total = 0
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                total += int(f.read().split()[0])
        except OSError:
            pass
    return total


# ---------------------------------------------------------------------------------------------
# The measurements.


class Bench:
    def __init__(self, args):
        self.args = args
        self.build = os.path.abspath(args.build)
        self.game = os.path.join(self.build, "quivara")
        self.floor = os.path.join(self.build, "bench", "bench_floor")
        self.shim = os.path.join(self.build, "bench", "flip_shim.so")
        self.img_root = os.path.abspath(args.img_root)
        self.tmp = tempfile.mkdtemp(prefix="quivara-bench-")
        self.log_count = 0
        self.servers = []
        self.programs = []
        self.regions = read_map_regions()
        self.draw = DrawTool(self.build, self.regions)
        self.lock = threading.Lock()

    def new_log(self, name):
        with self.lock:
            self.log_count += 1
            return os.path.join(self.tmp, f"{self.log_count:04d}-{name}.log")

    def server(self):
        server = Xvfb()
        self.servers.append(server)
        return server

    def start(self, which, display):
        argv = [self.game] if which == "game" else [self.floor]
        program = Program(argv, display, self.img_root, self.new_log(which), self.shim)
        with self.lock:
            self.programs.append(program)
        return program

    def cleanup(self):
        for program in self.programs:
            stop_process(program.proc)
        for server in self.servers:
            server.stop()
        if not self.args.keep_logs:
            shutil.rmtree(self.tmp, ignore_errors=True)

    # -- start-up and clicks, one process at a time on one server ---------------------------

    def run_floor_once(self, display):
        floor = self.start("floor", display)
        floor.wait_blocked_after_flips(1)
        result = startup_points(floor.log.records, floor.exec_ns)
        result["hwm_kb"] = proc_status(floor.proc.pid, "VmHWM")
        floor.stop()
        return result

    def run_game_once(self, display, clicks):
        game = self.start("game", display)
        game.wait_blocked_after_flips(2)
        result = startup_points(game.log.records, game.exec_ns)
        result.update({
            "hwm_kb": proc_status(game.proc.pid, "VmHWM"),
            "hit_ms": [], "miss_ms": [], "outside_ms": [], "hit_flip_calls_ms": [],
        })
        if clicks:
            self.play_map_clicks(game, result)
        game.stop()
        return result

    def to_map(self, game):
        """From the start screen to the map screen; returns the five drawn states."""
        game.click(*START_BUTTON)
        drawn = self.draw.drawn(game.last_seed())
        answer = game.click(*START_BUTTON)
        if not any(kind == "F" for kind, _, _ in answer):
            raise RuntimeError("the map screen did not show")
        return drawn

    def map_click(self, game, state_or_point):
        point = (self.draw.point(state_or_point) if isinstance(state_or_point, int)
                 else state_or_point)
        answer = game.click(*point)
        press_ns = answer[0][1]
        flip_returns = [ns for kind, ns, _ in answer if kind == "F"]
        flip_calls = [answer[i + 1][1] - answer[i][1] for i in range(len(answer) - 1)
                      if answer[i][0] == "f" and answer[i + 1][0] == "F"]
        return (flip_returns[-1] - press_ns) / 1e6 if flip_returns else None, len(
            flip_returns), flip_calls

    def play_map_clicks(self, game, result):
        game.find_window()
        drawn = self.to_map(game)
        missing = [s for s in range(1, 27) if s not in drawn]
        # Four hits (the fifth would end the game), three misses (a fourth would), two outside.
        plan = [("outside", OUTSIDE), ("miss", missing[0]), ("hit", drawn[0]),
                ("outside", OUTSIDE), ("miss", missing[1]), ("hit", drawn[1]),
                ("miss", missing[2]), ("hit", drawn[2]), ("hit", drawn[3])]
        expected_flips = {"hit": 2, "miss": 1, "outside": 1}
        for kind, target in plan:
            latency, flips, flip_calls = self.map_click(game, target)
            if flips != expected_flips[kind]:
                raise RuntimeError(f"a {kind} click gave {flips} flips, not "
                                   f"{expected_flips[kind]}")
            result[kind + "_ms"].append(latency)
            if kind == "hit":
                result["hit_flip_calls_ms"].extend(ns / 1e6 for ns in flip_calls)

    def startup_phase(self, runs):
        server = self.server()
        floors, games = [], []
        # One of each first, not counted: it fills the page cache and Xvfb's first-client work.
        self.run_floor_once(server.display)
        self.run_game_once(server.display, clicks=False)
        for i in range(runs):
            # Each start waits until the process before it has gone and the X server had a
            # moment to free its window, so that neither kind pays for the other's exit.
            time.sleep(SETTLE_SECONDS)
            floors.append(self.run_floor_once(server.display))
            time.sleep(SETTLE_SECONDS)
            games.append(self.run_game_once(server.display, clicks=True))
            progress(f"start-up and clicks: run {i + 1}/{runs}")
        server.stop()
        self.servers.remove(server)
        return floors, games

    # -- idle CPU, all processes at once, each on its own server -----------------------------

    def idle_phase(self, runs, seconds):
        kinds = ["floor", "start", "map"]
        slots = []
        for _ in range(runs):
            for kind in kinds:
                slots.append((kind, self.server()))
        started = []
        for kind, server in slots:
            program = self.start("floor" if kind == "floor" else "game", server.display)
            started.append((kind, program))
        for kind, program in started:
            program.wait_blocked_after_flips(1 if kind == "floor" else 2, timeout=120)
        threads = []
        errors = []

        def go_to_map(program):
            try:
                program.find_window()
                self.to_map(program)
            except Exception as error:  # reported below
                errors.append(error)
        for kind, program in started:
            if kind == "map":
                thread = threading.Thread(target=go_to_map, args=(program,))
                thread.start()
                threads.append(thread)
        for thread in threads:
            thread.join()
        if errors:
            raise errors[0]
        time.sleep(1.0)  # let the last button releases and exposures go by
        before = {id(p): (cpu_ticks(p.proc.pid), cpu_run_ns(p.proc.pid),
                          context_switches(p.proc.pid)) for _, p in started}
        progress(f"idle CPU: {len(started)} processes waiting for {seconds:g} s")
        t0 = time.monotonic()
        time.sleep(seconds)
        elapsed = time.monotonic() - t0
        result = {kind: [] for kind in kinds}
        for kind, program in started:
            if program.proc.poll() is not None:
                raise RuntimeError("a process ended while waiting")
            ticks0, ns0, switches0 = before[id(program)]
            result[kind].append({
                "switches": context_switches(program.proc.pid) - switches0,
                "cpu_ms": (cpu_ticks(program.proc.pid) - ticks0) * 1000.0 / CLK_TCK,
                "run_ms": (cpu_run_ns(program.proc.pid) - ns0) / 1e6,
                "elapsed_s": elapsed,
            })
            program.stop()
        for _, server in slots:
            server.stop()
            self.servers.remove(server)
        return result

    # -- memory over 20 games, the games in parallel, each on its own server -----------------

    def play_one_game(self, game, win):
        drawn = self.to_map(game)
        if win:
            for state in drawn:
                game.click(*self.draw.point(state))
        else:
            missing = [s for s in range(1, 27) if s not in drawn]
            game.click(*self.draw.point(drawn[0]))
            for state in missing[:4]:
                game.click(*self.draw.point(state))
        answer = game.click(*START_BUTTON)  # the end screen's click, back to the start screen
        if not any(kind == "F" for kind, _, _ in answer):
            raise RuntimeError("the start screen did not come back")

    def memory_phase(self, runs, games):
        servers = [self.server() for _ in range(runs)]
        results = [None] * runs
        errors = []

        def play(index, server):
            try:
                game = self.start("game", server.display)
                game.wait_blocked_after_flips(2, timeout=120)
                game.find_window()
                after_start = proc_status(game.proc.pid, "VmHWM")
                for number in range(games):
                    self.play_one_game(game, win=number % 2 == 0)
                results[index] = {"start_kb": after_start,
                                  "games_kb": proc_status(game.proc.pid, "VmHWM"),
                                  "rss_kb": proc_status(game.proc.pid, "VmRSS")}
                game.stop()
            except Exception as error:
                errors.append(error)
        threads = [threading.Thread(target=play, args=(i, s)) for i, s in enumerate(servers)]
        progress(f"memory: {runs} processes playing {games} games each")
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        if errors:
            raise errors[0]
        for server in servers:
            server.stop()
            self.servers.remove(server)
        return results


    # -- ways of holding the pictures, compared by the probe program ------------------------

    def picture_paths(self, root):
        """The info bar and the map (drawn by the probe's hits), then the game's other pictures."""
        catalogue = open(os.path.join(REPO, "src/model/state_catalogue.cpp")).read()
        codes = re.findall(r'QUIVARA_STATE\("[^"]+",\s*"(\w+)"\)', catalogue)
        img = os.path.join(root, "img")
        others = ["carregando.png", "telaInicial.jpg", "barraTopo.png", "pergaminhoEstados.jpg",
                  "telaWin.png", "telaLose.png"]
        return ([os.path.join(img, "barraInfo.png"), os.path.join(img, "mapaBrasil.jpg")] +
                [os.path.join(img, name) for name in others] +
                [os.path.join(img, folder, code + ".png")
                 for folder in ("estados", "estadosRed") for code in codes])

    def cropped_copy(self):
        """The state pictures cut to their visible part, in a folder of their own (needs PIL)."""
        try:
            from PIL import Image
        except ImportError:
            return None
        root = os.path.join(self.tmp, "cropped")
        for path in self.picture_paths(self.img_root):
            target = os.path.join(root, os.path.relpath(path, self.img_root))
            os.makedirs(os.path.dirname(target), exist_ok=True)
            if "/estados" in path:
                picture = Image.open(path).convert("RGBA")
                box = picture.getchannel("A").getbbox() or (0, 0, 1, 1)
                picture.crop(box).save(target)
            else:
                shutil.copyfile(path, target)
        return root

    def probe_phase(self, runs):
        probe = os.path.join(self.build, "bench", "bench_load_probe")
        if not os.path.exists(probe):
            return None
        variants = [("textures, as the game", "video", self.img_root),
                    ("memory bitmaps", "memory", self.img_root),
                    ("textures, ALLEGRO_NO_PRESERVE_TEXTURE", "nopreserve", self.img_root)]
        cropped = self.cropped_copy()
        if cropped:
            variants.append(("textures, state pictures cropped", "video", cropped))
            variants.append(("cropped and ALLEGRO_NO_PRESERVE_TEXTURE", "nopreserve", cropped))
        server = self.server()
        env = dict(os.environ, DISPLAY=server.display)
        results = {name: [] for name, _, _ in variants}
        renderer = "?"
        for i in range(runs + 1):
            for name, mode, root in variants:
                out = subprocess.run([probe, mode] + self.picture_paths(root), env=env,
                                     capture_output=True, text=True, timeout=120)
                if out.returncode != 0:
                    raise RuntimeError(f"the probe failed: {out.stderr.strip()}")
                fields = dict(item.split("=", 1) for item in out.stdout.strip().split("|"))
                renderer = fields["renderer"]
                if i > 0:  # the first round only warms the page cache
                    results[name].append(fields)
            if i > 0:
                progress(f"picture variants: run {i}/{runs}")
        server.stop()
        self.servers.remove(server)
        pictures = len(self.picture_paths(self.img_root))
        return {"renderer": renderer, "variants": variants, "results": results,
                "pictures": pictures}


# ---------------------------------------------------------------------------------------------
# The report.


def progress(text):
    print(f"[{time.strftime('%H:%M:%S')}] {text}", file=sys.stderr, flush=True)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", head[16:24])


def image_bytes(img):
    total = 0
    state_total = 0
    state_count = 0
    state_pixels = 0
    for folder, _, files in os.walk(img):
        for name in files:
            path = os.path.join(folder, name)
            size = os.path.getsize(path)
            total += size
            if os.path.basename(folder) in ("estados", "estadosRed") and name.endswith(".png"):
                state_total += size
                state_count += 1
                dims = png_size(path)
                if dims:
                    state_pixels += dims[0] * dims[1]
    return total, state_total, state_count, state_pixels


def stats(values):
    return statistics.median(values), min(values), max(values), len(values)


def machine_line():
    model = "?"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    return (f"{datetime.date.today().isoformat()}, {platform.node() or 'host'}: "
            f"nproc {os.cpu_count()}, {model}, Linux {platform.release()}, "
            f"Xvfb with Mesa software rendering")


def probe_report(probe):
    lines = [f"Ways of holding the pictures (bench_load_probe, a program of Allegro's core and "
             f"image addon alone, loads the game's {probe['pictures']} pictures, then draws one "
             f"hit for each state picture: picture, flip, info bar, flip; "
             f"{len(next(iter(probe['results'].values())))} runs each, alternated, one at a "
             f"time; OpenGL renderer: {probe['renderer']}):", ""]
    header = ("variant", "load ms", "RSS added MiB", "peak RSS MiB", "hit ms (draw+2 flips)")
    rows = []
    if not probe["results"]:
        return ""
    for name, _, _ in probe["variants"]:
        runs = probe["results"][name]

        def cell(values, fmt="{:.1f}"):
            med, lo, hi, _ = stats(values)
            return f"{fmt.format(med)} ({fmt.format(lo)}-{fmt.format(hi)})"
        rows.append((name,
                     cell([float(r["load_ms"]) for r in runs]),
                     cell([(int(r["rss_after_kb"]) - int(r["rss_before_kb"])) / 1024
                           for r in runs]),
                     cell([int(r["hwm_after_kb"]) / 1024 for r in runs]),
                     cell([float(r["hit_ms"]) for r in runs], "{:.2f}")))
    lines.extend(table(header, rows))
    lines.append("(median, min-max in brackets)")
    return "\n".join(lines)


def table(header, rows):
    widths = [max(len(str(r[i])) for r in rows + [header]) for i in range(len(header))]

    def line(cells):
        return "| " + " | ".join(str(c).ljust(w) for c, w in zip(cells, widths)) + " |"
    return [line(header), "|" + "|".join("-" * (w + 2) for w in widths) + "|"] + [
        line(r) for r in rows]


def report(bench, args, floors, games, idle, memory, loads):
    rows = []
    header = ("figure", "median", "min", "max", "n", "floor", "ratio", "goal", "met")

    def add(name, values, unit, floor=None, goal_text="", goal_ok=None, fmt="{:.1f}",
            paired=None):
        med, lo, hi, n = stats(values)
        ratio = ""
        if paired:
            pm, plo, phi, _ = stats(paired)
            ratio = f"{pm:.2f} ({plo:.2f}-{phi:.2f})"
        elif floor is not None and floor > 0:
            ratio = f"{med / floor:.2f}"
        met = ""
        if goal_ok is not None:
            met = "yes" if goal_ok(med, floor, paired) else "NO"
        rows.append((name, fmt.format(med) + unit, fmt.format(lo), fmt.format(hi), str(n),
                     "" if floor is None else fmt.format(floor) + unit, ratio, goal_text, met))

    def median_of(items, key):
        return statistics.median(item[key] for item in items)

    floor_first = median_of(floors, "first_flip_ms")
    floor_flip_call = median_of(floors, "first_flip_call_ms")
    floor_hwm = median_of(floors, "hwm_kb") / 1024
    pairs = list(zip(games, floors))
    add("first frame: exec -> loading picture's flip", [g["first_flip_ms"] for g in games],
        " ms", floor_first, "<= 1.1 x floor", lambda m, f, p: statistics.median(p) <= 1.1,
        paired=[g["first_flip_ms"] / f["first_flip_ms"] for g, f in pairs])
    add("ready: exec -> start screen's flip", [g["ready_ms"] for g in games], " ms",
        floor_first, "<= 2.0 x floor", lambda m, f, p: statistics.median(p) <= 2.0,
        paired=[g["ready_ms"] / f["first_flip_ms"] for g, f in pairs])
    pooled = {k: [v for g in games for v in g[k + "_ms"]] for k in ("hit", "miss", "outside")}
    for kind, text in (("hit", "hit (2 flips)"), ("miss", "miss (1 flip)"),
                       ("outside", "outside (1 flip)")):
        add(f"click latency, {text}: press taken -> last flip", pooled[kind], " ms",
            floor_flip_call, "<= 10 ms", lambda m, f, p: m <= 10, fmt="{:.2f}")
    seconds = args.idle_seconds
    for key, text, unit, fmt in (("cpu_ms", "CPU, utime+stime", " ms", "{:.0f}"),
                                 ("run_ms", "CPU, threads' run time", " ms", "{:.2f}"),
                                 ("switches", "wake-ups (context switches)", "", "{:.0f}")):
        floor_value = median_of(idle["floor"], key)
        for screen in ("start", "map"):
            add(f"idle {seconds:g} s on the {screen} screen: {text}",
                [r[key] for r in idle[screen]], unit, floor_value, "<= floor",
                lambda m, f, p: m <= f, fmt=fmt)
    add("peak RSS (VmHWM) after start-up", [m["start_kb"] / 1024 for m in memory], " MiB",
        floor_hwm, "<= 1.6 x floor", lambda m, f, p: m <= 1.6 * f)
    add(f"peak RSS (VmHWM) after {args.games} games", [m["games_kb"] / 1024 for m in memory],
        " MiB", floor_hwm, "<= 1.6 x floor", lambda m, f, p: m <= 1.6 * f)

    out = [f"Quivara benchmark, {machine_line()}",
           f"load average before/after the run: {loads[0]} / {loads[1]}", ""]
    out.extend(table(header, rows))
    total, state_total, state_count, state_pixels = image_bytes(os.path.join(bench.img_root,
                                                                             "img"))
    out.append("")
    out.append(f"img/: {total} bytes in all; the {state_count} state pictures: {state_total} "
               f"bytes on disk, {state_pixels * 4} bytes as RGBA pixels once decoded")
    out.append("")
    out.append("Where start-up time goes (medians, ms from exec):")
    steps = [("shim_loaded_ms", "libraries loaded (the shim's constructor)"),
             ("init_done_ms", "al_init returned"),
             ("display_done_ms", "al_create_display returned"),
             ("first_flip_ms", "first flip returned")]
    breakdown = []
    for key, text in steps:
        breakdown.append((text, f"{median_of(floors, key):.1f}", f"{median_of(games, key):.1f}"))
    breakdown.append(("  of which the first al_flip_display call",
                      f"{floor_flip_call:.1f}", f"{median_of(games, 'first_flip_call_ms'):.1f}"))
    breakdown.append(("  of which al_load_bitmap of the loading picture", "",
                      f"{median_of(games, 'first_load_call_ms'):.1f}"))
    breakdown.append(("al_load_bitmap, its 60 calls (time inside)", "",
                      f"{median_of(games, 'pictures_ms'):.1f}"))
    breakdown.append(("al_load_font, its 2 calls (time inside)", "",
                      f"{median_of(games, 'fonts_ms'):.1f}"))
    breakdown.append(("start screen's flip returned (ready)", "",
                      f"{median_of(games, 'ready_ms'):.1f}"))
    out.extend(table(("point", "floor", "game"), breakdown))
    hit_calls = [v for g in games for v in g["hit_flip_calls_ms"]]
    if hit_calls:
        out.append(f"One al_flip_display call during a hit: {statistics.median(hit_calls):.2f} ms "
                   f"(the floor's only flip call: {floor_flip_call:.2f} ms).")
    out.append("")
    out.append(
        f"How: start-up: {len(games)} game and {len(floors)} floor runs, alternated, one at a "
        f"time on one Xvfb, after one uncounted run of each; 'ratio' for the start-up rows is "
        f"the median (min-max) of each game run over the floor run just before it, elsewhere "
        f"median over floor median. Clicks: pooled over those game runs ({len(pooled['hit'])} "
        f"hits, {len(pooled['miss'])} misses, {len(pooled['outside'])} outside); the floor "
        f"there is the floor's al_flip_display call. Idle: {len(idle['floor'])} processes of "
        f"each kind (floor, game on the start screen, game on the map screen) all waiting in "
        f"the same {seconds:g} s, each on its own Xvfb, with nothing else of the benchmark "
        f"running; utime+stime from /proc/PID/stat counts {1000 // CLK_TCK} ms ticks, the run "
        f"time is the sum of /proc/PID/task/*/schedstat in ns, the wake-ups the sum of the "
        f"threads' context switches. Memory: {len(memory)} game processes playing "
        f"{args.games} games each (alternately won and lost) at the same time, each on its own "
        f"Xvfb; the floor's VmHWM is read once it waits. Draw and click points: "
        f"{'build/tools/print_draw' if bench.draw.available else 'glibc rand in bench.py'}.")
    return "\n".join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(REPO, "build"),
                        help="build folder that holds quivara and bench/ (default: build)")
    parser.add_argument("--img-root", default=REPO,
                        help="folder that holds img/, where the game runs (default: repo root)")
    parser.add_argument("--runs", type=int, default=15, help="start-up and click runs (>= 9)")
    parser.add_argument("--idle-runs", type=int, default=9, help="processes of each kind for "
                        "idle CPU")
    parser.add_argument("--idle-seconds", type=float, default=10.0)
    parser.add_argument("--memory-runs", type=int, default=9)
    parser.add_argument("--games", type=int, default=20)
    parser.add_argument("--probe-runs", type=int, default=9,
                        help="runs of each picture variant (0: none)")
    parser.add_argument("--keep-logs", action="store_true")
    args = parser.parse_args()

    if min(args.runs, args.idle_runs, args.memory_runs) < 9:
        print("bench: fewer than 9 runs: the medians are less steady", file=sys.stderr)
    img = os.path.join(os.path.abspath(args.img_root), "img")
    if not os.path.isdir(img):
        sys.exit(f"bench: no {img}: build it (tools/build-img) or pass --img-root")
    for tool in ("Xvfb", "xdotool"):
        if shutil.which(tool) is None:
            sys.exit(f"bench: {tool} is not installed")

    bench = Bench(args)
    for path in (bench.game, bench.floor, bench.shim):
        if not os.path.exists(path):
            sys.exit(f"bench: {path} is missing: build first (bench/run does)")

    def on_signal(signum, frame):
        raise KeyboardInterrupt
    signal.signal(signal.SIGTERM, on_signal)
    started = time.monotonic()
    loads = [" ".join(open("/proc/loadavg").read().split()[:3])]
    try:
        floors, games = bench.startup_phase(args.runs)
        idle = bench.idle_phase(args.idle_runs, args.idle_seconds)
        memory = bench.memory_phase(args.memory_runs, args.games)
        probe = bench.probe_phase(args.probe_runs) if args.probe_runs > 0 else None
    finally:
        bench.cleanup()
    loads.append(" ".join(open("/proc/loadavg").read().split()[:3]))
    print(report(bench, args, floors, games, idle, memory, loads))
    if probe:
        print()
        print(probe_report(probe))
    print(f"\n(benchmark took {time.monotonic() - started:.0f} s)")


if __name__ == "__main__":
    main()
