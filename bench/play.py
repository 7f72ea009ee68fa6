"""Plays the game through the tests' support helpers, which ask the game's own model
(build/tests/support/print_draw): the five states drawn for the second the game read, and a point
inside each state's click area. Nothing of the game's rules is repeated here."""

import threading

from support.game import click_points, print_draw

START_BUTTON = (300, 300)  # anywhere on the start and end screens goes on


class Player:
    def __init__(self, bench):
        self.bench = bench
        self.points = click_points(bench.print_draw)
        self.outside = self.points[0]
        self._drawn = {}
        self._lock = threading.Lock()

    def drawn(self, second):
        """The five StateIds the game draws when time() answers `second`."""
        with self._lock:
            if second not in self._drawn:
                self._drawn[second] = print_draw(self.bench.print_draw, second,
                                                         self.bench.time_shim)
            return self._drawn[second]

    def not_drawn(self, drawn):
        return [s for s in sorted(self.points) if s and s not in drawn]

    def to_map(self, game):
        """From the start screen to the map screen; returns the five drawn states."""
        game.click(*START_BUTTON)
        drawn = self.drawn(game.last_seed())
        answer = game.click(*START_BUTTON)
        if not any(kind == "F" for kind, _, _ in answer):
            raise RuntimeError("the map screen did not show")
        return drawn

    def click_state(self, game, state):
        return game.click(*self.points[state])

    def play_one_game(self, game, win):
        """One whole game from the start screen back to it: won, or lost with one hit."""
        drawn = self.to_map(game)
        if win:
            for state in drawn:
                self.click_state(game, state)
        else:
            self.click_state(game, drawn[0])
            for state in self.not_drawn(drawn)[:4]:
                self.click_state(game, state)
        answer = game.click(*START_BUTTON)  # the end screen's click
        if not any(kind == "F" for kind, _, _ in answer):
            raise RuntimeError("the start screen did not come back")
