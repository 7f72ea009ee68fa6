"""Idle CPU: what the game costs while it waits for the player, on the start screen and on the
map screen, against the bare floor waiting in the same seconds. Nothing may poll."""

import os
import statistics
import time

from play import Player
from processes import CLK_TCK, in_parallel, progress
from report import Section, row

KINDS = ("floor", "start", "map")
# The same two screens of the compared build, when there is one.
COMPARED = ("compared start", "compared map")


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        after_name = f.read().rsplit(")", 1)[1].split()
    return int(after_name[11]) + int(after_name[12])  # utime + stime


def per_thread(pid, name, read):
    total = 0
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/{name}") as f:
                total += read(f.read())
        except OSError:
            pass
    return total


def run_ns(pid):
    return per_thread(pid, "schedstat", lambda text: int(text.split()[0]))


def wake_ups(pid):
    """Voluntary and involuntary context switches of all the process's threads."""
    return per_thread(pid, "status", lambda text: sum(
        int(line.split()[1]) for line in text.splitlines() if "ctxt_switches:" in line))


def sample(pid):
    return cpu_ticks(pid), run_ns(pid), wake_ups(pid)


def measure(bench):
    runs, seconds = bench.args.idle_runs, bench.args.idle_seconds
    player = Player(bench)
    kinds = KINDS + (COMPARED if "compared" in bench.programs_by_kind else ())
    slots = [(kind, bench.server()) for _ in range(runs) for kind in kinds]

    def program(kind):
        return "floor" if kind == "floor" else "compared" if "compared" in kind else "game"
    started = [(kind, bench.start(program(kind), server.display)) for kind, server in slots]
    for kind, program in started:
        program.wait_blocked_after_flips(1 if kind == "floor" else 2, timeout=120)

    def go_to_map(program):
        program.find_window()
        player.to_map(program)
    in_parallel(go_to_map, [p for k, p in started if k.endswith("map")])
    time.sleep(1.0)  # let the last button releases and exposures go by
    before = {id(p): sample(p.proc.pid) for _, p in started}
    progress(f"idle CPU: {len(started)} processes waiting for {seconds:g} s")
    time.sleep(seconds)
    result = {kind: [] for kind in kinds}
    for kind, program in started:
        if program.proc.poll() is not None:
            raise RuntimeError("a process ended while waiting")
        ticks, ns, switches = (a - b for a, b in zip(sample(program.proc.pid),
                                                     before[id(program)]))
        result[kind].append({"cpu_ms": ticks * 1000.0 / CLK_TCK, "run_ms": ns / 1e6,
                             "switches": switches})
        program.stop()
    for _, server in slots:
        bench.release(server)
    rows = []
    for key, text, unit, fmt in (("cpu_ms", "CPU, utime+stime", " ms", "{:.0f}"),
                                 ("run_ms", "CPU, threads' run time", " ms", "{:.2f}"),
                                 ("switches", "wake-ups (context switches)", "", "{:.0f}")):
        floor = statistics.median(r[key] for r in result["floor"])
        for screen in kinds[1:]:
            label = f" ({bench.args.compare})" if "compared" in screen else ""
            rows.append(row(f"idle {seconds:g} s on the {screen.split()[-1]} screen: {text}"
                            f"{label}", [r[key] for r in result[screen]], unit, floor,
                            goal="<= floor", met=lambda m, f, p: m <= f, fmt=fmt))
    notes = [f"Idle: {runs} processes of each kind (floor, game on the start screen, game on "
             f"the map screen) all waiting in the same {seconds:g} s, each on its own Xvfb, "
             f"with nothing else of the benchmark running; utime+stime counts "
             f"{1000 // CLK_TCK} ms ticks, the run time is the sum of /proc/PID/task/*/schedstat,"
             f" the wake-ups the sum of the threads' context switches."]
    return Section(rows, notes, data=result)
