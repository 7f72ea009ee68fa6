"""Start-up time: exec to the loading picture's flip (first frame) and to the start screen's
flip (ready), against two floors run in turn with the game on one Xvfb: the bare window
(bench_floor) and a program that shows the same loading picture (bench_picture_floor)."""

import statistics
import time

from processes import progress
from report import Section, row, table

SETTLE_SECONDS = 0.3
KINDS = ("floor", "picture floor", "game")


def points(records, exec_ns):
    """Times from exec, in ms, of the start-up points the shim saw, and a few call lengths."""
    def first(kind):
        for _, ns, _ in (r for r in records if r[0] == kind):
            return (ns - exec_ns) / 1e6
        return None

    def spent(enter, leave):
        return sum(records[i + 1][1] - records[i][1] for i in range(len(records) - 1)
                   if records[i][0] == enter and records[i + 1][0] == leave) / 1e6
    flips = [i for i, r in enumerate(records) if r[0] == "F"]
    result = {
        "shim_loaded_ms": first("L"),
        "init_done_ms": first("I"),
        "display_done_ms": first("D"),
        "first_flip_ms": (records[flips[0]][1] - exec_ns) / 1e6,
        "first_flip_call_ms": (records[flips[0]][1] - records[flips[0] - 1][1]) / 1e6,
        "pictures_ms": spent("b", "B"),
        "fonts_ms": spent("o", "O"),
    }
    if len(flips) > 1:
        result["ready_ms"] = (records[flips[1]][1] - exec_ns) / 1e6
    return result


def run_once(bench, kind, display):
    program = bench.start(kind, display)
    program.wait_blocked_after_flips(1 if "floor" in kind else 2)
    result = points(program.log.records, program.exec_ns)
    program.stop()
    return result


def measure(bench):
    runs = bench.args.runs
    kinds = KINDS + (("compared",) if "compared" in bench.programs_by_kind else ())
    server = bench.server()
    results = {kind: [] for kind in kinds}
    # One of each first, not counted: it fills the page cache and Xvfb's first-client work.
    for kind in kinds:
        run_once(bench, kind, server.display)
    for i in range(runs):
        # Each start waits until the process before it has gone and the X server had a moment
        # to free its window, so that no kind pays for another's exit.
        for kind in kinds:
            time.sleep(SETTLE_SECONDS)
            results[kind].append(run_once(bench, kind, server.display))
        progress(f"start-up: run {i + 1}/{runs}")
    bench.release(server)
    rows, notes = figures(results, "game", runs)
    if "compared" in results:
        compared, _ = figures(results, "compared", runs)
        rows += [(f"{r[0]} ({bench.args.compare})",) + r[1:] for r in compared]
    return Section(rows, notes, data=results)


def figures(results, kind, runs):
    floors, pictures, games = results["floor"], results["picture floor"], results[kind]

    def median(items, key):
        values = [item[key] for item in items if item.get(key) is not None]
        return statistics.median(values) if values else None
    rows = [
        row("first frame: exec -> loading picture's flip", [g["first_flip_ms"] for g in games],
            " ms", median(pictures, "first_flip_ms"),
            paired=[g["first_flip_ms"] / p["first_flip_ms"] for g, p in zip(games, pictures)],
            goal="<= 1.1 x picture floor", met=lambda m, f, p: p <= 1.1),
        row("ready: exec -> start screen's flip", [g["ready_ms"] for g in games], " ms",
            median(floors, "first_flip_ms"),
            paired=[g["ready_ms"] / f["first_flip_ms"] for g, f in zip(games, floors)],
            goal="<= 2.0 x floor", met=lambda m, f, p: p <= 2.0),
    ]
    steps = [("shim_loaded_ms", "libraries loaded (the shim's constructor)"),
             ("init_done_ms", "al_init returned"),
             ("display_done_ms", "al_create_display returned"),
             ("first_flip_ms", "first flip returned"),
             ("first_flip_call_ms", "  of which the first al_flip_display call"),
             ("pictures_ms", "al_load_bitmap calls (time inside)"),
             ("fonts_ms", "al_load_font calls (time inside)"),
             ("ready_ms", "start screen's flip returned (ready)")]

    def cell(items, key):
        value = median(items, key)
        return "" if value is None or (key.endswith("s_ms") and value == 0) else f"{value:.1f}"
    breakdown = [(text, cell(floors, key), cell(pictures, key), cell(games, key))
                 for key, text in steps]
    notes = ["Where start-up time goes (medians, ms from exec):"]
    notes.extend(table(("point", "floor", "picture floor", "game"), breakdown))
    notes.append(
        f"Start-up: {runs} runs of each of the floor, the picture floor and the game, in turn, "
        f"one at a time on one Xvfb, after one uncounted run of each; the ratio of first frame "
        f"is each game run over the picture floor run just before it, of ready each game run "
        f"over the floor run of the same round.")
    return rows, notes
