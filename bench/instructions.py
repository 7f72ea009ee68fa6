"""Start-up in instructions rather than milliseconds: on a machine shared with other work the
wall clock moves by tens of percent from run to run, the count of instructions hardly at all.
Each program runs once under valgrind's callgrind (after one uncounted run that fills Mesa's
shader cache for valgrind's CPU), which writes a count at the end of each al_flip_display:
first frame is the count to the first flip, ready to the second (the start screen's)."""

import glob
import os
import subprocess
import time

from processes import progress
from report import Section, row


def total(path):
    with open(path) as f:
        for line in f:
            if line.startswith(("totals:", "summary:")):
                return int(line.split()[1])
    raise RuntimeError(f"no count in {path}")


def counted_run(bench, kind, server, flips, name):
    out = os.path.join(bench.tmp, f"callgrind-{name}.out")
    env = server.env()
    proc = subprocess.Popen(["valgrind", "--tool=callgrind", "--dump-after=al_flip_display",
                             f"--callgrind-out-file={out}", bench.programs_by_kind[kind]],
                            cwd=bench.img_root, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 300
    while not os.path.exists(f"{out}.{flips}"):
        if proc.poll() is not None or time.monotonic() > deadline:
            proc.kill()
            raise RuntimeError(f"{kind} under callgrind did not reach flip {flips}")
        time.sleep(0.2)
    time.sleep(1.0)  # the dump is written whole before the next part begins
    proc.terminate()
    proc.wait(60)
    counts = [total(f"{out}.{i}") for i in range(1, flips + 1)]
    for path in glob.glob(out + "*"):
        os.remove(path)
    return [sum(counts[:i + 1]) for i in range(flips)]


def measure(bench):
    kinds = [("floor", 1), ("picture floor", 1), ("game", 2)]
    if "compared" in bench.programs_by_kind:
        kinds.append(("compared", 2))
    server = bench.server()
    counts = {}
    for kind, flips in kinds:
        counted_run(bench, kind, server, flips, kind.replace(" ", "-") + "-warm")
        counts[kind] = counted_run(bench, kind, server, flips, kind.replace(" ", "-"))
        progress(f"instructions: {kind} done")
    bench.release(server)
    floor, picture = counts["floor"][0] / 1e6, counts["picture floor"][0] / 1e6
    rows = []
    for kind, _ in kinds[2:]:
        label = "" if kind == "game" else f" ({bench.args.compare})"
        first, ready = (c / 1e6 for c in counts[kind])
        # A guide to where the time goes, not the goals: those are on the wall-clock rows.
        rows.append(row(f"first frame in instructions{label}", [first], " M", picture,
                        fmt="{:.0f}"))
        rows.append(row(f"ready in instructions{label}", [ready], " M", floor, fmt="{:.0f}"))
    notes = ["Instructions: millions executed by all threads under callgrind from exec to the "
             "end of the first al_flip_display (first frame; the floors' only flip) and of the "
             "second (ready); one counted run of each program after an uncounted one."]
    return Section(rows, notes, data=counts)
