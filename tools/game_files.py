"""The game's states, the files it reads and the map's click areas, taken from the model's
lists in src/model (states.def, game_files.def and map_regions.def), so that tools and tests
name no state, file or click area of their own.

    STATES      [(name, code, picture path, red picture path)] in StateId order, 1 first
    STATE_NAMES, STATE_CODES   the names and codes in the same order
    FILES       the 61 paths the game reads at start-up, in load order ("img/...")
    NAMED       {constant: path} for the files directly in img/ ("kFontPath": "img/SHOWG.ttf")
    REGIONS     {state id: (x from, x to, y from, y to)} the click areas of the map, inclusive
                window pixels, in StateId order: the first that holds a point wins

Run as a program it prints FILES, one path a line (tools/build-img uses that)."""

import os
import re

MODEL = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "src", "model")

_STRING = r'"([^"\\]*)"'
_STATE_ROW = re.compile(r"^QUIVARA_STATE\(" + r",\s*".join([_STRING] * 4) + r"\)\s*$")
_FILE_ROW = re.compile(r"^QUIVARA_FILE\((\w+),\s*" + _STRING + r"\)\s*$")
_STATE_FILES_ROW = re.compile(r"^QUIVARA_STATE_FILES\((\w+)\)\s*$")
_REGION_ROW = re.compile(r"^QUIVARA_MAP_REGION\(" + r",\s*".join([r"(-?\d+)"] * 5) + r"\)\s*$")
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


STATES = _states()
STATE_NAMES = [s[0] for s in STATES]
STATE_CODES = [s[1] for s in STATES]
FILES, NAMED = _files(STATES)
REGIONS = _regions(STATES)

if __name__ == "__main__":
    print("\n".join(FILES))
