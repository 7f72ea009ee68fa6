"""The game's states, the files it reads, the map's click areas, the screens' layout and the
game's texts, taken from the model's lists in src/model (states.def, game_files.def,
map_regions.def, screen_layout.def and game_texts.def), so that tools and tests name no state,
file, click area, place, colour or text of their own.

    STATES      [(name, code, picture path, red picture path)] in StateId order, 1 first
    STATE_NAMES, STATE_CODES   the names and codes in the same order
    FILES       the 61 paths the game reads at start-up, in load order ("img/...")
    NAMED       {constant: path} for the files directly in img/ ("kFontPath": "img/SHOWG.ttf")
    REGIONS     {state id: (x from, x to, y from, y to)} the click areas of the map, inclusive
                window pixels, in StateId order: the first that holds a point wins
    COLOURS     {name: (red, green, blue)} the screens' colours ("kGold": (255, 204, 51))
    FONTS       {name: pixel size} the fonts' sizes ("kSmallFontSize": 26)
    TEXTS       {name: Text(size, colour, x, y)} where a text is drawn left-aligned from, with its
                font's size and its colour as values ("kStartPromptPlace")
    LINES       {name: Lines(size, colour, x, y, step)} texts one a line, the first from (x, y),
                each next one step pixels lower ("kStateNameLines"); .line(k) is line k
    PLACES      {name: (x, y)} a picture's top-left corner ("kStartPicturePlace")
    BOXES       {name: (x from, x to, y from, y to)} a rectangle, inclusive ("kLoadingBarBox")
    GAME_TEXTS  [GameText(kind, name, text, place)] every place of the screens where a text
                stands, in the list's order: kind "fixed" (name the constant, "kStartPrompt",
                text the text, place a Text), "state names" (place the Lines), "error count" or
                "hit count" (place a Text); name and text are None but for a fixed text
    FIXED_TEXTS {name: GameText} the fixed texts ("kStartPrompt")

Run as a program it prints FILES, one path a line (tools/build-img uses that)."""

import collections
import os
import re

MODEL = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "src", "model")

_STRING = r'"([^"\\]*)"'
_STATE_ROW = re.compile(r"^QUIVARA_STATE\(" + r",\s*".join([_STRING] * 4) + r"\)\s*$")
_FILE_ROW = re.compile(r"^QUIVARA_FILE\((\w+),\s*" + _STRING + r"\)\s*$")
_STATE_FILES_ROW = re.compile(r"^QUIVARA_STATE_FILES\((\w+)\)\s*$")
_REGION_ROW = re.compile(r"^QUIVARA_MAP_REGION\(" + r",\s*".join([r"(-?\d+)"] * 5) + r"\)\s*$")
_NAME = r"(k[A-Za-z0-9]+)"
_NUMBER = r"(-?\d+)"


def _layout_row(kind, *columns):
    return re.compile(r"^QUIVARA_" + kind + r"\(" + r",\s*".join((_NAME,) + columns) + r"\)\s*$")


_LAYOUT_ROWS = {
    "colour": _layout_row("COLOUR", _NUMBER, _NUMBER, _NUMBER),
    "font": _layout_row("FONT", _NUMBER),
    "text": _layout_row("TEXT", _NAME, _NAME, _NUMBER, _NUMBER),
    "lines": _layout_row("LINES", _NAME, _NAME, _NUMBER, _NUMBER, _NUMBER),
    "place": _layout_row("PLACE", _NUMBER, _NUMBER),
    "box": _layout_row("BOX", _NUMBER, _NUMBER, _NUMBER, _NUMBER),
}
Text = collections.namedtuple("Text", "size colour x y")
GameText = collections.namedtuple("GameText", "kind name text place")
_GAME_TEXT_ROWS = {
    "fixed": re.compile(r"^QUIVARA_FIXED\(" + _NAME + r",\s*" + _STRING + r",\s*" + _NAME
                        + r"\)\s*$"),
    "state names": re.compile(r"^QUIVARA_STATE_NAMES\(" + _NAME + r"\)\s*$"),
    "error count": re.compile(r"^QUIVARA_ERROR_COUNT\(" + _NAME + r"\)\s*$"),
    "hit count": re.compile(r"^QUIVARA_HIT_COUNT\(" + _NAME + r"\)\s*$"),
}


class Lines(collections.namedtuple("Lines", "size colour x y step")):
    def line(self, k):
        """Line k (0 first) as a Text."""
        return Text(self.size, self.colour, self.x, self.y + self.step * k)


# The columns of a states.def row, as the catalogue names them.
_COLUMNS = ("name", "code", "picturePath", "redPicturePath")


def _rows(name):
    """The lines of a list that are not comments or blank; any other line is an error."""
    with open(os.path.join(MODEL, name), encoding="ascii") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if line and not line.startswith("//"):
                yield number, line


def _states():
    states = []
    for number, line in _rows("states.def"):
        m = _STATE_ROW.match(line)
        if not m:
            raise ValueError(f"states.def:{number}: not a QUIVARA_STATE row: {line}")
        states.append(m.groups())
    return states


def _files(states):
    files, named = [], {}
    for number, line in _rows("game_files.def"):
        m = _FILE_ROW.match(line)
        if m:
            named[m.group(1)] = m.group(2)
            files.append(m.group(2))
            continue
        m = _STATE_FILES_ROW.match(line)
        if not m or m.group(1) not in _COLUMNS:
            raise ValueError(f"game_files.def:{number}: not a file entry: {line}")
        column = _COLUMNS.index(m.group(1))
        files.extend(state[column] for state in states)
    return files, named


def _regions(states):
    regions = {}
    for number, line in _rows("map_regions.def"):
        m = _REGION_ROW.match(line)
        if not m:
            raise ValueError(f"map_regions.def:{number}: not a QUIVARA_MAP_REGION row: {line}")
        state, *bounds = (int(v) for v in m.groups())
        # The game tests the rows in their order: that order is StateId order, one row a state.
        if state != len(regions) + 1:
            raise ValueError(f"map_regions.def:{number}: state {state} where state "
                             f"{len(regions) + 1} is next")
        regions[state] = tuple(bounds)
    if len(regions) != len(states):
        raise ValueError(f"map_regions.def: {len(regions)} rows for {len(states)} states")
    return regions


def _layout():
    kinds = {kind: {} for kind in _LAYOUT_ROWS}
    for number, line in _rows("screen_layout.def"):
        where = f"screen_layout.def:{number}"
        for kind, row in _LAYOUT_ROWS.items():
            m = row.match(line)
            if m:
                break
        else:
            raise ValueError(f"{where}: not a screen layout row: {line}")
        name, *values = m.groups()
        if any(name in rows for rows in kinds.values()):
            raise ValueError(f"{where}: {name} is listed twice")
        if kind in ("text", "lines"):
            # The game compiles the rows in order: a font or a colour is listed before a text
            # names it.
            font, colour, *values = values
            if font not in kinds["font"]:
                raise ValueError(f"{where}: {font} is not a font listed above")
            if colour not in kinds["colour"]:
                raise ValueError(f"{where}: {colour} is not a colour listed above")
            value = (Text if kind == "text" else Lines)(
                kinds["font"][font], kinds["colour"][colour], *(int(v) for v in values))
        else:
            value = tuple(int(v) for v in values)
            if kind == "colour" and not all(0 <= v <= 255 for v in value):
                raise ValueError(f"{where}: {name} is not an 8-bit colour")
            if kind == "font":
                value = value[0]
        kinds[kind][name] = value
    return kinds


def _game_texts(texts, lines):
    rows, names = [], set()
    for number, line in _rows("game_texts.def"):
        where = f"game_texts.def:{number}"
        for kind, row in _GAME_TEXT_ROWS.items():
            m = row.match(line)
            if m:
                break
        else:
            raise ValueError(f"{where}: not a game text row: {line}")
        name, text = (m.group(1), m.group(2)) if kind == "fixed" else (None, None)
        place = m.groups()[-1]
        # The names stand on lines; every other text at one place.
        places = lines if kind == "state names" else texts
        if place not in places:
            raise ValueError(f"{where}: {place} is not a {'lines' if places is lines else 'text'}"
                             " row of screen_layout.def")
        if name is not None:
            if name in names:
                raise ValueError(f"{where}: {name} is listed twice")
            names.add(name)
        rows.append(GameText(kind, name, text, places[place]))
    return rows


STATES = _states()
STATE_NAMES = [s[0] for s in STATES]
STATE_CODES = [s[1] for s in STATES]
FILES, NAMED = _files(STATES)
REGIONS = _regions(STATES)
_LAYOUT = _layout()
COLOURS, FONTS, TEXTS, LINES, PLACES, BOXES = (
    _LAYOUT[kind] for kind in ("colour", "font", "text", "lines", "place", "box"))
GAME_TEXTS = _game_texts(TEXTS, LINES)
FIXED_TEXTS = {t.name: t for t in GAME_TEXTS if t.kind == "fixed"}

if __name__ == "__main__":
    print("\n".join(FILES))
