#!/usr/bin/env python3
"""What showing the frame again costs the game, and that it costs nothing while nobody plays.

    /usr/bin/python3 bench/expose.py [--covers N] [--pauses N] [--idle SECONDS] [--runs N]

figures(...) returns the figures (a dict, milliseconds and counts); run alone, the module
prints them; measure(bench) gives bench/run its rows. It uses the tests' support package (tests/support) and the timing shim
(build/tests/shims/flip_shim.so), and needs build/quivara and build/bench/bench_floor (bench/run
builds them). Each process has an Xvfb of its own, without a window manager; a window put over
the game and taken away again (xmessage) makes the exposures.

- expose -> flip at a wait: on the map screen, from al_wait_for_event returning the exposure
  that the game answers to the return of the flip that shows the frame again; also from the
  moment the covering window is ended (just before its process is killed) to that flip's return.
- expose -> flip in the pause: the same in the memorise screen's 2 s pause, from
  al_wait_for_event_timed returning the exposure; one sample per game started.
- idle: utime+stime (10 ms ticks), the threads' run time (schedstat) and their wake-ups
  (context switches) over the same seconds, for the floor program and for games waiting on the
  start screen and on the map screen, all at once.
"""

import argparse
import os
import statistics
import time

from support.desktop import Cover
from support.game import Game
from support.processes import HarnessError
from support.xvfb import Xvfb

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

EXPOSE, CLICK = 40, 21
START_FLIPS = 2  # the loading picture, the start screen


class Log:
    """The shim's records: (kind, seconds on the monotonic clock, value or None)."""

    def __init__(self, path):
        self.path = path

    def records(self):
        out = []
        if not os.path.exists(self.path):  # the shim opens it when the process starts
            return out
        with open(self.path) as f:
            for line in f:
                parts = line.split()
                if len(parts) >= 2 and line.endswith("\n"):
                    out.append((parts[0], int(parts[1]) / 1e9,
                                int(parts[2]) if len(parts) > 2 else None))
        return out

    def wait_idle(self, after, quiet=0.3, timeout=30):
        """Waits until the game blocks in its wait (a 'W' is the last record, after record
        number `after`) for `quiet` seconds; returns the number of records."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            records = self.records()
            if len(records) > after and records[-1][0] == "W":
                time.sleep(quiet)
                if len(self.records()) == len(records):
                    return len(records)
            else:
                time.sleep(0.02)
        raise HarnessError(f"the game did not settle in its wait within {timeout} s")

    def wait_flips(self, count, timeout=30):
        deadline = time.monotonic() + timeout
        while sum(r[0] == "F" for r in self.records()) < count:
            if time.monotonic() > deadline:
                raise HarnessError(f"fewer than {count} flips within {timeout} s")
            time.sleep(0.02)


def answered(records, start, kind):
    """For each flip after record `start` that answers an exposure taken by a wait of `kind`
    ('E': al_wait_for_event, 'P': the pause's al_wait_for_event_timed): (seconds the last
    exposure before it was taken, seconds the flip returned)."""
    pairs = []
    last_expose = None
    for k, t, v in records[start:]:
        if k == kind and v == EXPOSE:
            last_expose = t
        elif k == "F" and last_expose is not None:
            pairs.append((last_expose, t))
            last_expose = None
    return pairs


def spawn(x, binary, cwd, shim, log_path, window=True):
    if os.path.exists(log_path):
        os.remove(log_path)
    game = Game(x, binary, cwd=cwd, env={"QUIVARA_BENCH_LOG": log_path}, preload=[shim])
    if window:  # the floor's window has no title of its own
        game.wait_window()
    return game, Log(log_path)


def cover_and_uncover(x, game, log, settle):
    """Puts a window over the game and ends it; returns (its end time, the record count
    before)."""
    with Cover(x, game.geometry()) as cover:
        time.sleep(settle)
        before = len(log.records())
        removed = cover.remove()
    return removed, before


def exposures_at_wait(binary, cwd, shim, tmp, covers):
    taken, end_to_end, counts = [], [], []
    with Xvfb() as x:
        game, log = spawn(x, binary, cwd, shim, os.path.join(tmp, "expose-map.log"))
        log.wait_flips(START_FLIPS)
        n = log.wait_idle(0)
        game.click(300, 300)  # start
        n = log.wait_idle(n)  # the pause and the prompt
        game.click(300, 300)  # to the map
        n = log.wait_idle(n)
        for _ in range(covers):
            removed, before = cover_and_uncover(x, game, log, 0.15)
            n = log.wait_idle(before)
            records = log.records()
            pairs = answered(records, before, "E")
            counts.append(sum(1 for r in records[before:] if r[0] == "E" and r[2] == EXPOSE))
            if pairs:
                taken.append((pairs[-1][1] - pairs[-1][0]) * 1e3)
                end_to_end.append((pairs[-1][1] - removed) * 1e3)
        game.kill()
    return taken, end_to_end, counts


def exposures_in_pause(binary, cwd, shim, tmp, pauses):
    taken, end_to_end = [], []
    with Xvfb() as x:
        for i in range(pauses):
            game, log = spawn(x, binary, cwd, shim, os.path.join(tmp, "expose-pause.log"))
            log.wait_flips(START_FLIPS)
            log.wait_idle(0)
            with Cover(x, game.geometry()) as cover:
                time.sleep(0.15)
                game.click(20, 580)  # beside the covering window: the pause begins
                log.wait_flips(START_FLIPS + 2)  # the loading picture, the names
                time.sleep(0.3)
                before = len(log.records())
                removed = cover.remove()
            log.wait_flips(START_FLIPS + 3)  # the prompt, once the pause is over
            pairs = answered(log.records(), before, "P")
            if pairs:
                taken.append((pairs[0][1] - pairs[0][0]) * 1e3)
                end_to_end.append((pairs[0][1] - removed) * 1e3)
            game.kill()
            game.release()
            x.games.remove(game)
    return taken, end_to_end


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def run_ns_and_switches(pid):
    run, switches = 0, 0
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/schedstat") as f:
            run += int(f.read().split()[0])
        with open(f"/proc/{pid}/task/{task}/status") as f:
            for line in f:
                if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                    switches += int(line.split()[1])
    return run, switches


def idle(binary, floor, cwd, shim, tmp, seconds, runs):
    """{'floor'|'start'|'map': [(cpu ms, run ms, wake-ups), ...]} over the same seconds."""
    servers, procs = [], []
    try:
        for i in range(runs):
            for kind in ("floor", "start", "map"):
                x = Xvfb()
                servers.append(x)
                path = os.path.join(tmp, f"idle-{kind}-{i}.log")
                program = floor if kind == "floor" else binary
                game, log = spawn(x, program, cwd, shim, path, window=kind != "floor")
                log.wait_flips(1 if kind == "floor" else START_FLIPS)
                n = log.wait_idle(0)
                if kind == "map":
                    game.click(300, 300)
                    n = log.wait_idle(n)
                    game.click(300, 300)
                    log.wait_idle(n)
                procs.append((kind, game))
        time.sleep(1.0)
        first = {id(g): (cpu_ticks(g.proc.pid), *run_ns_and_switches(g.proc.pid))
                 for _, g in procs}
        time.sleep(seconds)
        figures = {"floor": [], "start": [], "map": []}
        tick_ms = 1000 / os.sysconf("SC_CLK_TCK")
        for kind, g in procs:
            ticks, run, switches = first[id(g)]
            ticks2, run2, switches2 = cpu_ticks(g.proc.pid), *run_ns_and_switches(g.proc.pid)
            figures[kind].append(((ticks2 - ticks) * tick_ms, (run2 - run) / 1e6,
                                  switches2 - switches))
        return figures
    finally:
        for x in servers:
            x.stop()


def figures(binary=None, floor=None, shim=None, root=REPO, covers=20, pauses=6,
            idle_seconds=10, runs=3, tmp=None):
    """The exposure figures: {'wait': ms list, 'wait_from_uncover': ms list, 'exposures': count
    list, 'pause': ms list, 'pause_from_uncover': ms list, 'idle': {...}}."""
    build = os.path.join(REPO, "build")
    binary = binary or os.path.join(build, "quivara")
    floor = floor or os.path.join(build, "bench", "bench_floor")
    shim = shim or os.path.join(build, "tests", "shims", "flip_shim.so")
    tmp = tmp or os.path.join(build, "bench", "expose")
    os.makedirs(tmp, exist_ok=True)
    wait, wait_e2e, counts = exposures_at_wait(binary, root, shim, tmp, covers)
    pause, pause_e2e = exposures_in_pause(binary, root, shim, tmp, pauses)
    return {"wait": wait, "wait_from_uncover": wait_e2e, "exposures": counts,
            "pause": pause, "pause_from_uncover": pause_e2e,
            "idle": idle(binary, floor, root, shim, tmp, idle_seconds, runs)}


def measure(bench):
    """bench/run's rows: exposure -> flip at the map's wait and in the pause. Idle CPU is the
    idle concern's own rows, so it is not measured twice here."""
    from report import Section, row

    build = bench.build
    tmp = os.path.join(bench.tmp, "expose")
    os.makedirs(tmp, exist_ok=True)
    binary = os.path.join(build, "quivara")
    wait, _, counts = exposures_at_wait(binary, bench.img_root, bench.shim, tmp, 20)
    pause, _ = exposures_in_pause(binary, bench.img_root, bench.shim, tmp, 6)
    rows = [row("frame shown again: exposure taken -> flip returned, at a wait", wait, " ms",
                goal="one canvas flip"),
            row("frame shown again: exposure taken -> flip returned, in the pause", pause, " ms",
                goal="one canvas flip")]
    return Section(rows, [f"exposures per uncovering: {sorted(set(counts))}"])


def summary(values, unit="ms"):
    if not values:
        return "no samples"
    return (f"{statistics.median(values):.2f} {unit} (min {min(values):.2f}, "
            f"max {max(values):.2f}, n {len(values)})")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--covers", type=int, default=20)
    parser.add_argument("--pauses", type=int, default=6)
    parser.add_argument("--idle", type=float, default=10)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    f = figures(covers=args.covers, pauses=args.pauses, idle_seconds=args.idle, runs=args.runs)
    print("expose -> flip returned, map screen's wait:", summary(f["wait"]))
    print("  covering window ended -> flip returned:  ", summary(f["wait_from_uncover"]))
    print("  exposures per uncovering:", sorted(set(f["exposures"])))
    print("expose -> flip returned, memorise pause:   ", summary(f["pause"]))
    print("  covering window ended -> flip returned:  ", summary(f["pause_from_uncover"]))
    for kind in ("floor", "start", "map"):
        rows = f["idle"][kind]
        print(f"idle {args.idle:g} s, {kind:5}: utime+stime {summary([r[0] for r in rows])}; "
              f"run time {summary([r[1] for r in rows])}; "
              f"wake-ups {summary([r[2] for r in rows], '')}")


if __name__ == "__main__":
    main()
