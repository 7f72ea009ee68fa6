"""Click latency on the map screen: from al_wait_for_event returning the press to the return
of the last flip before the game waits again, for hits, misses and clicks outside every state,
against one al_flip_display call of the bare floor."""

import statistics
import time

from play import Player
from processes import progress
from report import Section, row

EXPECTED_FLIPS = {"hit": 2, "miss": 1, "outside": 1}


def answer_ms(answer):
    """(latency in ms, flips, the length of each flip call in ms) of one click's answer."""
    press_ns = answer[0][1]
    flips = [ns for kind, ns, _ in answer if kind == "F"]
    calls = [(answer[i + 1][1] - answer[i][1]) / 1e6 for i in range(len(answer) - 1)
             if answer[i][0] == "f" and answer[i + 1][0] == "F"]
    return (flips[-1] - press_ns) / 1e6 if flips else None, len(flips), calls


def play_map(player, game, result):
    drawn = player.to_map(game)
    missing = player.not_drawn(drawn)
    # Four hits (the fifth would end the game), three misses (a fourth would), two outside.
    plan = [("outside", None), ("miss", missing[0]), ("hit", drawn[0]), ("outside", None),
            ("miss", missing[1]), ("hit", drawn[1]), ("miss", missing[2]), ("hit", drawn[2]),
            ("hit", drawn[3])]
    for kind, state in plan:
        point = player.outside if state is None else player.points[state]
        latency, flips, calls = answer_ms(game.click(*point))
        if flips != EXPECTED_FLIPS[kind]:
            raise RuntimeError(f"a {kind} click gave {flips} flips, not {EXPECTED_FLIPS[kind]}")
        result[kind].append(latency)
        if kind == "hit":
            result["hit flip calls"].extend(calls)


def measure(bench):
    runs = bench.args.runs
    games = ["game"] + (["compared"] if "compared" in bench.programs_by_kind else [])
    player = Player(bench)
    server = bench.server()
    result = {kind: {"hit": [], "miss": [], "outside": [], "hit flip calls": []}
              for kind in games}
    floor_flips = []
    for i in range(runs):
        time.sleep(0.3)
        floor = bench.start("floor", server.display)
        flip = floor.wait_blocked_after_flips(1)
        floor_flips.append((floor.log.records[flip][1] - floor.log.records[flip - 1][1]) / 1e6)
        floor.stop()
        for kind in games:
            time.sleep(0.3)
            game = bench.start(kind, server.display)
            game.wait_blocked_after_flips(2)
            game.find_window()
            play_map(player, game, result[kind])
            game.stop()
        progress(f"clicks: run {i + 1}/{runs}")
    bench.release(server)
    floor_flip = statistics.median(floor_flips)
    rows = []
    for game in games:
        label = "" if game == "game" else f" ({bench.args.compare})"
        rows += [row(f"click latency, {kind} ({EXPECTED_FLIPS[kind]} flip"
                     f"{'s' if EXPECTED_FLIPS[kind] > 1 else ''}): press taken -> last flip"
                     f"{label}", result[game][kind], " ms", floor_flip, goal="<= 10 ms",
                     met=lambda m, f, p: m <= 10, fmt="{:.2f}")
                 for kind in ("hit", "miss", "outside")]
    hit_flip = statistics.median(result["game"]["hit flip calls"])
    notes = [f"Clicks: {runs} games, each in a fresh process on the map screen: four hits, "
             f"three misses and two clicks outside every state (points from "
             f"build/tests/support/print_draw); the floor is the bare floor's one "
             f"al_flip_display call. "
             f"One flip call during a hit: {hit_flip:.2f} ms."]
    return Section(rows, notes, data=result)
