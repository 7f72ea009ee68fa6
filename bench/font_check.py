"""What start-up's font check costs: build/bench/bench_font_check runs the whole check (every
text of the game where its screen draws it, at both sizes) 50 times in one process and prints
each run's time; the first run, which pays for FreeType's first use, is shown apart. It runs on
img/SHOWG.ttf, and on fonts the check accepts that would cost it the most, which
build/tests/decode/write_fonts makes from it: the font at every bound of the check, the one
whose hinting runs as long as FreeType lets it, and the one whose every glyph loops SHZ over
1,024 twilight points (seconds a glyph, were its programs run; without write_fonts, a note says
so)."""

import os
import shutil
import subprocess
import tempfile

from report import Section, row

# The fonts of write_fonts measured beside the shipped one, each with its row's name.
COSTLIEST = (("a font at every bound", "font check, font at every bound"),
             ("hinting that runs as long as FreeType lets it", "font check, longest hinting"),
             ("each letter's program loops SHZ over 1024 twilight points, with a 32,000-entry cvt",
              "font check, SHZ loops in every glyph"))


def times(bench, font=None):
    """The runs' times in ms, or the error."""
    program = os.path.join(bench.build, "bench", "bench_font_check")
    done = subprocess.run([program, "50", *([font] if font else [])], cwd=bench.img_root,
                          capture_output=True, text=True, timeout=600)
    if done.returncode != 0:
        return None, done.stderr.strip()
    return [float(line) / 1000 for line in done.stdout.split()], None


def costliest_fonts(bench, folder):
    """{what: path} of the fonts in COSTLIEST, written into folder; {} without write_fonts."""
    program = os.path.join(bench.build, "tests", "decode", "write_fonts")
    if not os.path.exists(program):
        return {}
    done = subprocess.run([program, folder], cwd=bench.img_root, capture_output=True, text=True,
                          timeout=600, check=True)
    written = {}
    for line in done.stdout.splitlines():
        name, _, what, _ = line.split("\t")
        written[what] = os.path.join(folder, name)
    return written


def measure(bench):
    rows, notes = [], []
    shipped, error = times(bench)
    if shipped is None:
        return Section(notes=[f"font check: not measured: {error}"])
    rows.append(row("font check", shipped[1:], " ms", goal="a few ms",
                    met=lambda med, floor, paired: med < 5, fmt="{:.2f}"))
    notes.append(f"font check: the first of {len(shipped)} runs took {shipped[0]:.2f} ms")
    folder = tempfile.mkdtemp(prefix="bench-fonts-")
    try:
        fonts = costliest_fonts(bench, folder)
        if not fonts:
            notes.append("font check: the costliest accepted fonts not measured: no "
                         "build/tests/decode/write_fonts (a build with the tests)")
        for what, name in COSTLIEST:
            if what in fonts:
                runs, error = times(bench, fonts[what])
                if runs is None:
                    notes.append(f"{name}: not measured: {error}")
                else:
                    rows.append(row(name, runs[1:], " ms", fmt="{:.2f}"))
    finally:
        shutil.rmtree(folder)
    return Section(rows=rows, notes=notes)
