"""The game's draw under a fixed clock and where to click each state, as the model itself gives
them (the print_draw test program): the tests play whatever it draws."""

from support.game import click_points, print_draw
from support.paths import PRINT_DRAW, TIME_SHIM

__all__ = ["SECOND", "POINTS", "OUTSIDE", "draw_at", "not_drawn"]

# A calendar second under which the game draws five states; any value works, the tests ask
# print_draw what it draws.
SECOND = 1700000000

# {StateId: (x, y)} a point well inside each click area, and 0: a point outside every area.
POINTS = click_points(PRINT_DRAW)
OUTSIDE = POINTS[0]


def draw_at(second):
    """The five StateIds the game draws at that calendar second."""
    return print_draw(PRINT_DRAW, second, TIME_SHIM)


def not_drawn(drawn, count):
    """The first `count` states that are not among those drawn."""
    return [s for s in range(1, 27) if s not in drawn][:count]
