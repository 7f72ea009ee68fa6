"""The game's own colours, places and texts that the screens' pictures are
drawn around, from its lists (src/model/screen_layout.def and
game_texts.def, through tools/game_files.py, on the path through
catalogue)."""

import catalogue  # noqa: F401  (puts tools/ on the path)
import game_files  # noqa: E402

GOLD = game_files.COLOURS["kGold"]
WHITE = game_files.COLOURS["kWhite"]
DARK_RED = game_files.COLOURS["kDarkRed"]
GAME_RED = game_files.COLOURS["kBackgroundRed"]
GAME_GREEN = game_files.COLOURS["kStartGreen"]
# Where the game draws the start picture, and its texts in their fonts
# and colours.
START_PLACE = game_files.PLACES["kStartPicturePlace"]
TEXTS = game_files.TEXTS
NAME_LINES = game_files.LINES["kStateNameLines"]
# The game's fixed texts, each with its place: {"kStartPrompt": GameText}.
FIXED_TEXTS = game_files.FIXED_TEXTS
