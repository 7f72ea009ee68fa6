"""A contact sheet: the game's screens put together from the pictures
as the game draws them (same order, positions and texts), for a look
at everything at once."""

import numpy as np
from PIL import Image, ImageDraw, ImageFont

from canvas import FONT
from catalogue import WINDOW
from game_layout import FIXED_TEXTS, GAME_GREEN, GAME_RED, NAME_LINES, START_PLACE, TEXTS

TILE = 300


def _text(img, place, s):
    """s where the game draws that text (a game_layout.TEXTS entry), in
    its font and colour."""
    f = ImageFont.truetype(FONT, place.size)
    ImageDraw.Draw(img).text((place.x, place.y), s, font=f, fill=place.colour,
                             anchor="la")


def _say(img, name):
    """The game's fixed text `name` ("kStartPrompt") where it draws it."""
    text = FIXED_TEXTS[name]
    _text(img, text.place, text.text)


def _window(colour):
    return Image.new("RGBA", (WINDOW, WINDOW), colour + (255,))


def _put(win, pic, xy=(0, 0)):
    win.alpha_composite(pic.convert("RGBA"), xy)


def loading_screen(p):
    w = _window(GAME_RED)
    _put(w, p["carregando"])
    return w


def start_screen(p, under=None):
    w = under.copy() if under is not None else _window(GAME_GREEN)
    _put(w, p["telaInicial"], START_PLACE)
    _put(w, p["barraTopo"])
    _say(w, "kStartPrompt")
    return w


def memorise_screen(p, names):
    w = _window(GAME_RED)
    _put(w, p["pergaminho"])
    _say(w, "kMemorizeHeading")
    for k, name in enumerate(names):
        _text(w, NAME_LINES.line(k), name)
    _say(w, "kContinuePrompt")
    return w


def _counters(w, p, found, errors):
    _put(w, p["barraInfo"])
    _text(w, TEXTS["kErrorCountPlace"], str(errors))
    _text(w, TEXTS["kHitCountPlace"], str(len(found)))


def map_screen(p, found, errors):
    w = _window(GAME_RED)
    _put(w, p["mapa"])
    _counters(w, p, found, errors)
    for code in found:
        _put(w, p["estados"][code])
    return w


def end_screen(p, found, missed, errors):
    w = map_screen(p, found, errors)
    _counters(w, p, found, errors)
    for code in missed:
        _put(w, p["estadosRed"][code])
    _put(w, p["telaLose"] if missed else p["telaWin"])
    _say(w, "kPlayAgainPrompt")
    return w


def screens(p):
    """(title, 600x600 picture) of every screen worth a look."""
    lose = end_screen(p, ["AM", "BA"], ["PB", "RS", "GO"], 4)
    win = end_screen(p, ["AM", "BA", "PB", "SP", "RO"], [], 2)
    return [
        ("loading", loading_screen(p)),
        ("start", start_screen(p)),
        ("memorise", memorise_screen(p, ["Amazonas", "Rio Grande do Norte",
                                         "Paraiba", "Sao Paulo",
                                         "Espirito Santo"])),
        ("map", map_screen(p, [], 0)),
        ("playing", map_screen(p, ["PB", "MG", "AC"], 1)),
        ("win", win),
        ("lose", lose),
        ("start again", start_screen(p, lose)),
    ]


def _chequered(pic):
    bg = Image.new("RGBA", (WINDOW, WINDOW), (255, 255, 255, 255))
    d = ImageDraw.Draw(bg)
    for y in range(0, WINDOW, 20):
        for x in range(0, WINDOW, 20):
            if (x + y) // 20 % 2:
                d.rectangle([x, y, x + 19, y + 19], fill=(205, 205, 205))
    bg.alpha_composite(pic)
    return bg


def simulated(pic, deficiency):
    """pic as seen with a colour-vision deficiency at full severity."""
    from colorspacious import cspace_convert
    rgb = np.asarray(pic.convert("RGB"), np.float64) / 255.0
    space = {"name": "sRGB1+CVD", "cvd_type": deficiency, "severity": 100}
    out = np.clip(cspace_convert(rgb, space, "sRGB1"), 0, 1)
    return Image.fromarray(np.round(out * 255).astype(np.uint8), "RGB")


def colour_vision_row(p):
    """The map with found and missed states, as seen normally and with
    each of the three colour-vision deficiencies."""
    pic = end_screen(p, ["AM", "BA", "SP", "PB"], ["MG", "PR", "GO", "PE"],
                     4)
    return [("found and missed", pic)] + [
        (d, simulated(pic, d)) for d in ("protanomaly", "deuteranomaly",
                                         "tritanomaly")]


def sheet(p, states=(("estados", "AM"), ("estados", "PB"),
                     ("estados", "RJ"), ("estadosRed", "RS"))):
    cells = list(screens(p)) + colour_vision_row(p)
    # Last row: a few state pictures alone on a chequered ground.
    for folder, code in states:
        pic = p[folder][code]
        cells.append(("%s/%s.png %dx%d" % ((folder, code) + pic.size),
                      _chequered(pic)))
    cols = 4
    rows = (len(cells) + cols - 1) // cols
    out = Image.new("RGB", (cols * (TILE + 10) + 10,
                            rows * (TILE + 32) + 10), (40, 40, 40))
    d = ImageDraw.Draw(out)
    label = ImageFont.truetype(FONT, 18)
    for k, (title, im) in enumerate(cells):
        x = 10 + (k % cols) * (TILE + 10)
        y = 10 + (k // cols) * (TILE + 32)
        out.paste(im.convert("RGB").resize((TILE, TILE), Image.LANCZOS),
                  (x, y + 24))
        d.text((x, y), title, font=label, fill=(240, 240, 240))
    return out
