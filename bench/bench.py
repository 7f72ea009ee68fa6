#!/usr/bin/python3
"""Quivara's benchmark: start-up time, click latency, idle CPU and memory of the real game.

Runs build/quivara and the floor programs under Xvfb servers of their own, with
build/tests/shims/flip_shim.so preloaded, and prints one table of medians with their min and max,
each set against a floor measured in the same run. Run it through bench/run, which builds what
it needs first. Each measurement is a module with measure(bench) -> report.Section.
"""

import argparse
import os
import shutil
import signal
import sys
import tempfile
import time

import clicks
import expose
import font_check
import idle
import img_size
import instructions
import memory
import startup
import web
import web_context
import windows
from processes import REPO, Bench
from report import page

# The measurements, in the order they run and their rows show. Another one is a module with a
# function measure(bench) returning a report.Section, added here.
CONCERNS = [startup, clicks, idle, memory, img_size, font_check, expose, windows, web,
            web_context]
# Slow (valgrind), so run only when asked for with --only.
ON_REQUEST = [instructions]


def options():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(REPO, "build"),
                        help="build folder that holds quivara, bench/ and tools/ "
                             "(default: build)")
    parser.add_argument("--img-root", default=REPO,
                        help="folder that holds img/, where the game runs (default: repo root)")
    parser.add_argument("--runs", type=int, default=15, help="start-up and click runs")
    parser.add_argument("--idle-runs", type=int, default=9,
                        help="processes of each kind for idle CPU")
    parser.add_argument("--idle-seconds", type=float, default=10.0)
    parser.add_argument("--memory-runs", type=int, default=9)
    parser.add_argument("--games", type=int, default=20)
    parser.add_argument("--compare", metavar="BINARY",
                        help="another build of the game, run in turn with the game in the "
                             "start-up runs (before and after a change, in one run)")
    parser.add_argument("--only", action="append", default=[],
                        help="run only this measurement (startup, clicks, idle, memory, "
                             "img_size, font_check, expose, windows, web, web_context, "
                             "instructions); may be given more than once")
    parser.add_argument("--web-runs", type=int, default=5,
                        help="page loads of the browser version (build/web)")
    parser.add_argument("--web-phone-runs", type=int, default=3,
                        help="loads of each page (game, floor, static) under each network "
                             "condition of the browser rows")
    parser.add_argument("--lighthouse-runs", type=int, default=3,
                        help="Lighthouse runs against the page served with gzip (0: none)")
    parser.add_argument("--keep-logs", action="store_true")
    return parser.parse_args()


def main():
    args = options()
    if min(args.runs, args.idle_runs, args.memory_runs) < 9:
        print("bench: fewer than 9 runs: the medians are less steady", file=sys.stderr)
    img = os.path.join(os.path.abspath(args.img_root), "img")
    if not os.path.isdir(img):
        sys.exit(f"bench: no {img}: build it (tools/build-img) or pass --img-root")
    for tool in ("Xvfb", "xdotool"):
        if shutil.which(tool) is None:
            sys.exit(f"bench: {tool} is not installed")
    tmp = tempfile.mkdtemp(prefix="quivara-bench-")
    bench = Bench(args, tmp)
    for path in bench.required_files():
        if not os.path.exists(path):
            sys.exit(f"bench: {path} is missing: build first (bench/run does)")

    def on_signal(signum, frame):
        raise KeyboardInterrupt
    signal.signal(signal.SIGTERM, on_signal)
    started = time.monotonic()
    loads = [" ".join(open("/proc/loadavg").read().split()[:3])]
    chosen = [c for c in CONCERNS + ON_REQUEST
              if c.__name__ in args.only or (not args.only and c in CONCERNS)]
    try:
        sections = [concern.measure(bench) for concern in chosen]
    finally:
        bench.cleanup()
        if not args.keep_logs:
            shutil.rmtree(tmp, ignore_errors=True)
    loads.append(" ".join(open("/proc/loadavg").read().split()[:3]))
    print(page(sections, loads))
    print(f"\n(benchmark took {time.monotonic() - started:.0f} s)")


if __name__ == "__main__":
    main()
