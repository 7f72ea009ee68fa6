"""Waits: a condition polled until it holds, and the game's five waits (its screens that wait
for a click), each reached from the start screen on a Session."""

import time

from support.draw import not_drawn
from support.processes import allowed

__all__ = ["WAITS", "wait_until"]


def wait_until(condition, what, timeout=None):
    """Polls condition() until it holds; a wait for what must happen (MUST_HAPPEN at least)."""
    timeout = allowed(timeout)
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return
        time.sleep(0.05)
    raise AssertionError(f"{what} within {timeout:.0f} s")


def _at_start(s):
    s.wait_start()


def _at_memorise(s):
    s.wait_start()
    s.game.click(300, 300)
    s.wait_memorise(prompt=True)


def _at_map(s):
    s.to_map()


def _at_win(s):
    s.to_map()
    for state in s.drawn:
        s.click_state(state)
    s.wait_win(s.drawn)


def _at_lose(s):
    s.to_map()
    s.click_state(s.drawn[0])
    for state in not_drawn(s.drawn, 4):
        s.click_state(state)
    s.wait_lose(s.drawn[:1], s.drawn[1:])


# (name, reach(session)): each wait of the game, reached from the start.
WAITS = (("start", _at_start), ("memorise", _at_memorise), ("map", _at_map), ("win", _at_win),
         ("lose", _at_lose))
