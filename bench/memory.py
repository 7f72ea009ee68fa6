"""Peak memory (VmHWM) of the game once its start screen waits and after many games, against
the bare floor's once it waits."""

import statistics

from play import Player
from processes import in_parallel, progress, proc_status
from report import Section, row

GOAL = 1.35


def floor_peak_kb(bench):
    server = bench.server()
    peaks = []
    for _ in range(3):
        floor = bench.start("floor", server.display)
        floor.wait_blocked_after_flips(1)
        peaks.append(proc_status(floor.proc.pid, "VmHWM"))
        floor.stop()
    bench.release(server)
    return statistics.median(peaks)


def measure(bench):
    runs, games = bench.args.memory_runs, bench.args.games
    player = Player(bench)
    floor_kb = floor_peak_kb(bench)
    kinds = ["game"] + (["compared"] if "compared" in bench.programs_by_kind else [])
    slots = [(kind, bench.server()) for kind in kinds for _ in range(runs)]
    results = [None] * len(slots)

    def play(index):
        kind, server = slots[index]
        game = bench.start(kind, server.display)
        game.wait_blocked_after_flips(2, timeout=120)
        game.find_window()
        after_start = proc_status(game.proc.pid, "VmHWM")
        for number in range(games):
            player.play_one_game(game, win=number % 2 == 0)
        results[index] = {"kind": kind, "start_kb": after_start,
                          "games_kb": proc_status(game.proc.pid, "VmHWM")}
        game.stop()
    progress(f"memory: {runs} processes playing {games} games each")
    in_parallel(play, range(len(slots)))
    for _, server in slots:
        bench.release(server)
    floor = floor_kb / 1024
    goal = f"<= {GOAL} x floor"
    rows = []
    for kind in kinds:
        label = "" if kind == "game" else f" ({bench.args.compare})"
        mine = [m for m in results if m["kind"] == kind]
        rows += [row(f"peak RSS (VmHWM) after start-up{label}",
                     [m["start_kb"] / 1024 for m in mine], " MiB", floor, goal=goal,
                     met=lambda m, f, p: m <= GOAL * f),
                 row(f"peak RSS (VmHWM) after {games} games{label}",
                     [m["games_kb"] / 1024 for m in mine], " MiB", floor, goal=goal,
                     met=lambda m, f, p: m <= GOAL * f)]
    notes = [f"Memory: {runs} game processes playing {games} games each (won and lost by "
             f"turns) at the same time, each on its own Xvfb; the floor's VmHWM is the median "
             f"of 3 bare floors, read once each waits."]
    return Section(rows, notes, data=results)
