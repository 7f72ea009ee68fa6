"""A start of the game that is meant to fail: a folder holding the game's files with some of
them missing, damaged or replaced (folder_without), the game run there to its end on its own
Xvfb (run_game), and the advice its message about files ends with. In the sanitizer build the
run has the leak check on (support.sanitizer)."""

import os
import shutil
import tempfile

from support.game import Game
from support.game_lists import GAME_FILES
from support.paths import BINARY, ROOT
from support.sanitizer import sanitized
from support.xvfb import Xvfb

__all__ = ["ADVICE", "EVERY_FILE", "FIFO", "folder_without", "run_game"]

# Every file the game reads, in the order it reads them.
EVERY_FILE = GAME_FILES
ADVICE = "quivara: built from the sources: run scripts/setup; installed: reinstall the game"
# In `replaced`: a FIFO in place of the file, which no one ever writes.
FIFO = object()


def folder_without(test, missing=(), damaged=(), img=True, replaced=None):
    """A folder (its real path, as the game reports it), removed when the test ends, whose img/
    holds the game's files but `missing`, with `damaged` ones spoilt: a PNG cut off halfway (its
    start reads as a picture, the rest is gone), a JPEG's data replaced after its first bytes;
    and the files of `replaced` ({path: bytes}) holding those bytes instead, or a FIFO (FIFO).
    With img=False, an empty folder."""
    folder = os.path.realpath(tempfile.mkdtemp(prefix="quivara-img-"))
    test.addCleanup(shutil.rmtree, folder)
    if not img:
        return folder
    os.makedirs(os.path.join(folder, "img"))
    for path in EVERY_FILE:
        if path in missing:
            continue
        os.makedirs(os.path.join(folder, os.path.dirname(path)), exist_ok=True)
        if replaced and replaced.get(path) is FIFO:
            os.mkfifo(os.path.join(folder, path))
        elif replaced and path in replaced:
            with open(os.path.join(folder, path), "wb") as f:
                f.write(replaced[path])
        elif path in damaged:
            with open(os.path.join(ROOT, path), "rb") as f:
                whole = f.read()
            with open(os.path.join(folder, path), "wb") as f:
                if path.endswith(".png"):
                    f.write(whole[:len(whole) // 2])
                else:
                    f.write(whole[:4] + b"not a picture" * 100)
        else:
            os.symlink(os.path.join(ROOT, path), os.path.join(folder, path))
    return folder


def run_game(folder, env=None, preload=()):
    """(status, stdout, stderr lines) of the game started in `folder`."""
    env, preload = sanitized(env, preload)
    with Xvfb() as x:
        game = Game(x, BINARY, cwd=folder, env=env, preload=preload)
        status = game.wait_exit()
        return status, game.stdout_text(), game.stderr_text().splitlines()
