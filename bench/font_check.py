"""What start-up's font check costs: build/bench/bench_font_check runs the whole check (img/
SHOWG.ttf at both sizes, every character of the game's texts) 50 times in one process and
prints each run's time; the first run, which pays for FreeType's first use, is shown apart."""

import os
import subprocess

from report import Section, row


def measure(bench):
    program = os.path.join(bench.build, "bench", "bench_font_check")
    done = subprocess.run([program, "50"], cwd=bench.img_root, capture_output=True, text=True,
                          timeout=600)
    if done.returncode != 0:
        return Section(notes=[f"font check: not measured: {done.stderr.strip()}"])
    times = [float(line) / 1000 for line in done.stdout.split()]
    return Section(rows=[row("font check", times[1:], " ms", goal="a few ms", met=lambda med, floor, paired: med < 5, fmt="{:.2f}")],
                   notes=[f"font check: the first of {len(times)} runs took {times[0]:.2f} ms"])
