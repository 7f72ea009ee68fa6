"""What each screen of the game should look like, composited from the pictures in img/ (ROOT's):
the expected frames, the masks that leave out what a frame does not decide (the texts, drawn in
the font), and the checks made on a screenshot (shows, prompt_ink, counters). The texts, places
and colours are written here as the game should draw them, as the independent check."""

import numpy as np

from support.game_lists import STATE_NAMES
from support.paths import ROOT
from support.pictures import GREEN, RED, WHITE, Pictures

__all__ = [
    "P", "PICTURES", "COUNTER_ERRORS", "COUNTER_HITS", "COUNTER_TEXT", "START_TEXT",
    "PROMPT_TEXT", "HEADING_TEXT", "PLAY_AGAIN", "PLAY_AGAIN_TEXT", "names_text",
    "loading_first_frame", "start_expected", "start_mask", "memorise_expected", "memorise_mask",
    "map_layers", "map_expected", "map_mask", "win_expected", "lose_expected", "end_mask",
    "shows", "prompt_ink", "counters",
]

PICTURES = Pictures(ROOT)
P = PICTURES

COUNTER_ERRORS = (113, 465)
COUNTER_HITS = (113, 501)
PLAY_AGAIN = "Clique para jogar novamente!"


def _text_mask(*texts):
    return P.box_mask([P.text_box(t, x, y, size) for t, x, y, size in texts])


# (text, x, y, font size) of each text a screen draws.
COUNTER_TEXT = (("00", *COUNTER_ERRORS, 26), ("00", *COUNTER_HITS, 26))
START_TEXT = (("Clique para jogar!", 185, 20, 26),)
PROMPT_TEXT = (("Clique para continuar", 150, 500, 26),)
HEADING_TEXT = (("A lista de estados para memorizar eh:", 50, 20, 26),)
PLAY_AGAIN_TEXT = ((PLAY_AGAIN, 113, 565, 26),)


def names_text(drawn):
    return tuple((STATE_NAMES[s - 1], 100, 100 + 80 * i, 40) for i, s in enumerate(drawn))


def loading_first_frame():
    return P.frame(RED, ["loading"])


def start_expected():
    """The start screen. The first and the later ones differ only outside the two pictures,
    which start_mask(first=False) leaves out."""
    return P.frame(GREEN, ["start", "topbar"])


def start_mask(first=True):
    """Pixels the start screen decides: all of them on the first (green beneath), else those the
    two pictures cover; never the prompt."""
    keep = ~_text_mask(*START_TEXT)
    if not first:
        keep &= P.opaque("start") | P.opaque("topbar")
    return keep


def memorise_expected():
    return P.frame(RED, ["scroll"])


def memorise_mask(drawn=None):
    texts = HEADING_TEXT + PROMPT_TEXT
    if drawn is not None:
        texts += names_text(drawn)
    else:
        texts += tuple(("Rio Grande do Norte", 100, 100 + 80 * i, 40) for i in range(5))
    return ~_text_mask(*texts)


def map_layers(found):
    return ["map"] + [("state", s) for s in found] + ["info"]


def map_expected(found=()):
    return P.frame(RED, map_layers(found))


def map_mask():
    return ~_text_mask(*COUNTER_TEXT)


def win_expected(found):
    return P.frame(RED, map_layers(found) + ["win"])


def lose_expected(found, missed):
    return P.frame(RED, map_layers(found) + [("red", s) for s in missed] + ["lose"])


def end_mask():
    return ~_text_mask(*COUNTER_TEXT, *PLAY_AGAIN_TEXT)


def shows(expected, mask, level=0.97, tol=12):
    return lambda shot: P.match(shot, expected, mask, tol) >= level


def prompt_ink(shot, text=PROMPT_TEXT, colour=WHITE):
    """Pixels of the given colour (within 40) inside the prompt's box."""
    x0, y0, x1, y1 = P.text_box(*text[0][:3], text[0][3])
    a = np.asarray(shot, np.int16)[y0:y1, x0:x1]
    return int((np.abs(a - np.array(colour)).max(axis=2) <= 40).sum())


def counters(shot, background):
    errors, _ = P.read_number(shot, background, *COUNTER_ERRORS)
    hits, _ = P.read_number(shot, background, *COUNTER_HITS)
    return errors, hits
