"""A click storm: thousands of presses of every button anywhere in the window (edges and
corners too), pointer moves and rapid double clicks, across every screen. The game must stay
up, show only its own screens, and play a known game exactly right afterwards.

By default it plays one storm for each seed of SEEDS, so that every run of a commit plays the
same presses (as long as the game shows the same screens). QUIVARA_STORM_SEED=<number> plays
that seed alone (to replay one); QUIVARA_STORM_SEED=random draws a new seed and prints it. The
seed is printed at the start of each storm and in every failure. QUIVARA_STORM_PRESSES sets the
number of presses of each storm (1000 by default)."""

import os
import random
import time
import unittest

import numpy as np

from support.pictures import GREEN, RED
from support.processes import run_quiet
from support.draw import POINTS, not_drawn
from support.paths import PRINT_DRAW, save
from support.screens import (P, START_TEXT, end_mask, map_mask, memorise_expected, memorise_mask,
                             prompt_ink, start_expected, win_expected)
from support.session import Session

# The storms of every run.
SEEDS = (20261216, 1700000000)

EDGES = ([(x, y) for x in (0, 599) for y in (0, 599)]
         + [(x, e) for x in range(0, 600, 37) for e in (0, 599)]
         + [(e, y) for y in range(0, 600, 37) for e in (0, 599)])


class Signatures:
    """Tells which screen of the game a screenshot shows, or None when it shows none."""

    def __init__(self, drawn):
        self.start = (start_expected(), ~P.box_mask([P.text_box(*START_TEXT[0][:3], 26)]))
        self.loading = (P.frame(GREEN, ["start", "topbar", "loading"]),
                        self.start[1] | P.opaque("loading"))
        self.memorise = (memorise_expected(), memorise_mask())
        # A pixel of the map, an end screen or a lose screen in the making shows the map, one
        # drawn state lit or in red, or both, then the panel and perhaps an overlay.
        kinds = [[]] + [[("state", s)] for s in drawn] + [[("red", s)] for s in drawn] + [
            [("state", s), ("red", s)] for s in drawn]
        self.map_mask = map_mask() & end_mask()
        self.families = {}
        for name, overlay in (("map", []), ("win", ["win"]), ("lose", ["lose"])):
            self.families[name] = np.stack([
                P.frame(RED, ["map"] + k + ["info"] + overlay).astype(np.int16) for k in kinds])

    def classify(self, shot, tol=14):
        for name in ("start", "loading", "memorise"):
            expected, mask = getattr(self, name)
            if P.match(shot, expected, mask, tol) >= 0.97:
                return name
        a = np.asarray(shot, np.int16)
        best, best_score = None, 0.0
        for name, frames in self.families.items():
            near = (np.abs(frames - a).max(axis=3) <= tol).any(axis=0)
            score = near[self.map_mask].mean()
            if score > best_score:
                best, best_score = name, score
        return best if best_score >= 0.97 else None


def storm_seeds(wanted):
    """The seeds to play for QUIVARA_STORM_SEED's value: SEEDS when it is unset or empty, a
    new one for "random", else the number given."""
    wanted = (wanted or "").strip()
    if not wanted:
        return list(SEEDS)
    if wanted == "random":
        return [random.SystemRandom().randrange(2 ** 32)]
    if wanted.isdigit():
        return [int(wanted)]
    raise ValueError(f"QUIVARA_STORM_SEED={wanted!r}: give a number or random")


class ClickStorm(unittest.TestCase):
    def test_storm_then_a_known_game(self):
        presses = int(os.environ.get("QUIVARA_STORM_PRESSES", "1000"))
        for seed in storm_seeds(os.environ.get("QUIVARA_STORM_SEED")):
            with self.subTest(seed=seed):
                # Flushed at once, so that the seed is there even when the run is killed.
                print(f"\nstorm: {presses} presses, seed {seed} "
                      f"(replay: QUIVARA_STORM_SEED={seed})", flush=True)
                try:
                    self.storm(presses, seed)
                except AssertionError as e:
                    raise AssertionError(f"{e}\n(storm seed {seed}: replay with "
                                         f"QUIVARA_STORM_SEED={seed})") from e

    def test_the_seeds_a_run_plays(self):
        self.assertEqual(storm_seeds(None), list(SEEDS))
        self.assertEqual(storm_seeds(""), list(SEEDS))
        self.assertEqual(storm_seeds("1234"), [1234])
        drawn = storm_seeds("random")
        self.assertEqual(len(drawn), 1)
        self.assertNotIn(drawn[0], SEEDS)
        with self.assertRaises(ValueError):
            storm_seeds("soon")

    def storm(self, presses, seed):
        rng = random.Random(seed)
        _, out, _ = run_quiet([PRINT_DRAW, "--outside", "7"])
        outside = [tuple(int(v) for v in line.split()) for line in out.splitlines()]

        s = Session(self)
        g = s.game
        sig = Signatures(s.drawn)
        s.wait_start()
        seen = {}
        sent = 0
        batches = 0
        screen = "start"
        while sent < presses:
            lines = []
            # On the map most presses land outside the states, so that a game lasts long
            # enough for the storm to be thick there; elsewhere each press moves the game on.
            count = 150 if screen == "map" else 2
            for _ in range(count):
                # Every press takes the same draws, whatever the screen, so that one seed gives
                # one stream of presses.
                roll = rng.random()
                anywhere = (rng.randrange(600), rng.randrange(600))
                edge, off_states = rng.choice(EDGES), rng.choice(outside)
                button = rng.choice((1, 2, 3))
                kind = rng.random()
                moved_to = (rng.randrange(600), rng.randrange(600))
                if roll < 0.05 or screen != "map":
                    x, y = anywhere
                elif roll < 0.35:
                    x, y = edge
                else:
                    x, y = off_states
                if kind < 0.25:
                    lines.append(f"mousemove --window %W {moved_to[0]} {moved_to[1]}")
                    continue
                if kind < 0.4:
                    lines.append(f"mousemove --window %W {x} {y} mousedown {button} mouseup "
                                 f"{button} sleep 0.015 mousedown {button} mouseup {button}")
                    sent += 2
                else:
                    lines.append(f"mousemove --window %W {x} {y} mousedown {button} mouseup "
                                 f"{button}")
                    sent += 1
            t0 = time.monotonic()
            g.xdotool_script(lines)
            if os.environ.get("QUIVARA_STORM_TRACE"):
                print(screen, len(lines), round(time.monotonic() - t0, 2))
            batches += 1
            if screen != "map":
                # Off the map each press moves the game on: wait for that before the next, so
                # that presses made in the memorise pause do not pile up.
                before = np.asarray(g.screenshot())
                until = time.monotonic() + 3
                while time.monotonic() < until and np.array_equal(np.asarray(g.screenshot()),
                                                                  before):
                    time.sleep(0.05)
            else:
                time.sleep(0.05)
            self.assertTrue(g.alive(), f"the game died (status {g.proc.returncode})")
            shot = g.screenshot()
            screen = sig.classify(shot)
            if screen is None:
                save(shot, "storm-unknown")
                self.fail(f"after {sent} presses the window shows no screen of the game "
                          f"(saved storm-unknown.png; seed {seed})")
            seen[screen] = seen.get(screen, 0) + 1
        print(f"storm: {sent} presses in {batches} batches; screens seen: {seen}")

        # Let the queue drain, then bring the game back to a start screen.
        deadline = time.monotonic() + 120
        while True:
            self.assertLess(time.monotonic(), deadline, "the game did not settle after the storm")
            shot = g.wait_stable(quiet=0.4, timeout=60)
            screen = sig.classify(shot)
            self.assertIsNotNone(screen, "an unknown screen after the storm")
            if screen == "start":
                break
            if screen == "memorise":
                if prompt_ink(shot) > 150:
                    g.click(300, 300)
            elif screen == "map":
                g.click(*POINTS[not_drawn(s.drawn, 1)[0]])
            elif screen in ("win", "lose"):
                g.click(300, 300)
            time.sleep(0.1)

        # A known game right after: counters from 0, each state lit in turn, then the win.
        s.to_map(first=False)
        s.wait_map((), (0, 0))
        for count, state in enumerate(s.drawn[:4], start=1):
            s.click_state(state)
            s.wait_map(s.drawn[:count], (0, count))
        s.click_state(s.drawn[4])
        s.wait(win_expected(s.drawn), end_mask(), "the win after the storm")
        self.assertEqual(s.close_and_status(), 0)
        self.assertEqual(g.stderr_text(), "")
        s.x.stop()


if __name__ == "__main__":
    unittest.main()
