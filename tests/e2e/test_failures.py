"""Start-up failures: img/ or some of its files missing or damaged, pictures that cannot become
textures, and no display to open (the hostile fonts are test_font_failures.py's). Each ends the
game with status 1 and its message on stderr alone. In the sanitizer build (label sanitized) the
same runs have the leak check on: stderr holding the message alone means no sanitizer report
either."""

import glob
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zlib

from support.game import Game
from support.game_lists import GAME_FILES
from support.processes import run_quiet, sanitizer_runtime
from support.session import BINARY, P, ROOT, SOURCE, sanitized, start_expected, start_mask
from support.xvfb import Xvfb

# Every file the game reads, in the order it reads them.
EVERY_FILE = GAME_FILES
ADVICE = "quivara: built from the sources: run scripts/setup; installed: reinstall the game"
NO_TEXTURE = ("was read but could not be made ready for the screen: the OpenGL driver could "
              "not create a texture (check the graphics driver)")
TEXTURE_SHIM = os.environ.get("QUIVARA_TEXTURE_SHIM",
                              os.path.join(SOURCE, "build", "tests", "shims",
                                           "texture_shim.so"))
PROGRESSIVE_JPEG = os.environ.get("QUIVARA_PROGRESSIVE_JPEG",
                                  os.path.join(SOURCE, "build", "tests", "decode",
                                               "progressive_jpeg"))
# In `replaced`: a FIFO in place of the file, which no one ever writes.
FIFO = object()
# The largest file of the game that is read at all (src/decode/open_file.h).
LARGEST_FILE = 2 * 1024 * 1024


def run_game(folder, env=None, preload=()):
    """(status, stdout, stderr lines) of the game started in `folder`."""
    env, preload = sanitized(env, preload)
    with Xvfb() as x:
        game = Game(x, BINARY, cwd=folder, env=env, preload=preload)
        status = game.wait_exit()
        return status, game.stdout_text(), game.stderr_text().splitlines()


# What starts a game whose peak resident memory is measured. A child's peak starts at its
# parent's (the kernel carries the high-water mark over fork and exec), and this test's own
# outgrows the game's once it has compared a few screenshots: so a Python of a few MB goes
# between, forks the game, and writes the game's peak as wait4 gives it to the file named.
MEASURED = r"""
import os, sys
report, preload, *argv = sys.argv[1:]
if preload:
    os.environ["LD_PRELOAD"] = preload
pid = os.fork()
if pid == 0:
    try:
        os.execv(argv[0], argv)
    finally:
        os._exit(127)
_, status, usage = os.wait4(pid, 0)
with open(report, "w") as f:
    f.write(str(usage.ru_maxrss))
if os.WIFSIGNALED(status):
    os.kill(os.getpid(), os.WTERMSIG(status))
sys.exit(os.WEXITSTATUS(status))
"""


def measured_game(x, folder, env=None, preload=()):
    """The game started in `folder` through MEASURED; wait_with_peak gives its peak."""
    env, preload = sanitized(env, preload)
    libs = [os.path.abspath(p) for p in preload]
    runtime = sanitizer_runtime(BINARY)
    if libs and runtime:
        libs.insert(0, runtime)
    handle, report = tempfile.mkstemp(prefix="quivara-peak-")
    os.close(handle)
    game = Game(x, sys.executable, cwd=folder, env=env,
                args=["-c", MEASURED, report, ":".join(libs), BINARY])
    game.peak_report = report
    return game


def wait_with_peak(game):
    """Waits for the game to end: (exit status, its peak resident memory in kB)."""
    status = game.wait_exit()
    with open(game.peak_report) as f:
        peak = int(f.read())
    os.remove(game.peak_report)
    return status, peak


def run_game_peak(folder):
    """(status, stdout, stderr lines, peak RSS in kB) of the game started in `folder`."""
    status, out, err, peak, _ = run_game_timed(folder)
    return status, out, err, peak


def run_game_timed(folder):
    """run_game_peak's answer and the seconds from the game's start to its end."""
    with Xvfb() as x:
        started = time.monotonic()
        game = measured_game(x, folder)
        status, peak = wait_with_peak(game)
        took = time.monotonic() - started
        return status, game.stdout_text(), game.stderr_text().splitlines(), peak, took


def normal_peak_kb():
    """The peak resident memory of the game that starts with every file sound, once its first
    start screen shows, closed there."""
    with Xvfb() as x:
        game = measured_game(x, ROOT)
        start, mask = start_expected(), start_mask()
        game.wait_screen(lambda s: P.match(s, start, mask) >= 0.97, "the first start screen",
                         timeout=60)
        game.close()
        status, peak = wait_with_peak(game)
        assert status == 0, status
        return peak


def scans_appended(progressive, count):
    """The progressive JPEG with `count` more scans of its luminance's AC coefficients, 12
    bytes each: one end-of-band run over every block, which libjpeg walks block by block."""
    at = progressive.index(b"\xff\xc2")
    height, width = struct.unpack(">HH", progressive[at + 5:at + 9])
    blocks = math.ceil(width / 8) * math.ceil(height / 8)
    run = blocks.bit_length() - 1
    # AC table 1: one code, "0", for a run of 2^run plus `run` bits; padded with ones.
    bits = "0" + format(blocks - (1 << run), f"0{run}b")
    bits += "1" * (-len(bits) % 8)
    data = bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))
    assert len(data) == 2 and b"\xff" not in data
    table = b"\xff\xc4\x00\x14\x11" + bytes([1] + [0] * 15) + bytes([run << 4])
    scan = b"\xff\xda\x00\x08\x01\x01\x01\x01\x3f\x00" + data
    return progressive[:-2] + table + scan * count + b"\xff\xd9"


def png_chunks(data):
    """A PNG file's chunks as [type, data] lists."""
    chunks, at = [], 8
    while at + 12 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        chunks.append([kind, data[at + 8:at + 8 + length]])
        at += 12 + length
    return chunks


def png_file(chunks):
    out = b"\x89PNG\r\n\x1a\n"
    for kind, body in chunks:
        out += struct.pack(">I", len(body)) + kind + body
        out += struct.pack(">I", zlib.crc32(kind + body))
    return out


def with_size(data, width=None, height=None):
    """The PNG file with its header's width or height changed, its CRC made right."""
    chunks = png_chunks(data)
    old_width, old_height = struct.unpack(">II", chunks[0][1][:8])
    size = struct.pack(">II", old_width if width is None else width,
                       old_height if height is None else height)
    chunks[0][1] = size + chunks[0][1][8:]
    return png_file(chunks)


def idat_cut_short(data):
    at = 8
    for kind, body in png_chunks(data):
        if kind == b"IDAT":
            return data[:at + 8 + len(body) // 2]
        at += 12 + len(body)
    raise AssertionError("no IDAT")


def palette_without_plte(data):
    """The picture as an 8-bit palette file (IHDR and IDAT of one), its PLTE left out."""
    chunks = png_chunks(data)
    width, height = struct.unpack(">II", chunks[0][1][:8])
    rows = b"".join(b"\0" + bytes(width) for _ in range(height))
    return png_file([[b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0)],
                     [b"IDAT", zlib.compress(rows)], [b"IEND", b""]])


def huge_chunk(data):
    """A text chunk whose length says nearly 2 GB, right after the header."""
    chunks = png_chunks(data)
    text = bytearray(png_file([[b"tEXt", b"Comment\0" + b"x" * 64]])[8:])
    text[0:4] = struct.pack(">I", 0x7FFFFFF0)
    return png_file(chunks[:1]) + bytes(text) + png_file(chunks[1:])[8:]


class Files(unittest.TestCase):
    def folder_without(self, missing=(), damaged=(), img=True, replaced=None):
        """A folder (its real path, as the game reports it) whose img/ holds the game's files
        but `missing`, with `damaged` ones spoilt: a PNG cut off halfway (its start reads as a
        picture, the rest is gone), a JPEG's data replaced after its first bytes; and the
        files of `replaced` ({path: bytes}) holding those bytes instead, or a FIFO (FIFO)."""
        folder = os.path.realpath(tempfile.mkdtemp(prefix="quivara-img-"))
        self.addCleanup(shutil.rmtree, folder)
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

    def assert_failure(self, folder, expected):
        status, out, err = run_game(folder)
        self.assertEqual(status, 1)
        self.assertEqual(out, "")
        self.assertEqual(err, expected)

    def test_without_img_one_line_names_the_folder(self):
        folder = self.folder_without(img=False)
        self.assert_failure(folder, [
            f"quivara: there is no img folder in {folder} (built from the sources: run "
            f"scripts/setup; installed: reinstall the game)"])

    def test_an_empty_img_lists_all_61_files_in_load_order(self):
        folder = self.folder_without(missing=EVERY_FILE)
        self.assert_failure(folder, [
            f"quivara: 61 of the game's 61 files are missing or cannot be read in {folder}:"]
            + ["  " + path for path in EVERY_FILE] + [ADVICE])

    def test_missing_and_damaged_files_are_listed_in_load_order(self):
        cases = [
            (["img/carregando.png"], [], ["img/carregando.png"]),
            (["img/estados/RS.png"], [], ["img/estados/RS.png"]),
            (["img/estadosRed/AC.png"], [], ["img/estadosRed/AC.png"]),
            (["img/mapaBrasil.jpg"], [], ["img/mapaBrasil.jpg"]),
            (["img/SHOWG.ttf"], [], ["img/SHOWG.ttf"]),
            # Named once each, in the order they are read, whatever order they went in.
            (["img/telaLose.png", "img/estados/CE.png"], ["img/estadosRed/PA.png"],
             ["img/estados/CE.png", "img/estadosRed/PA.png", "img/telaLose.png"]),
            ([], ["img/barraTopo.png", "img/estados/RR.png", "img/pergaminhoEstados.jpg"],
             ["img/estados/RR.png", "img/barraTopo.png", "img/pergaminhoEstados.jpg"]),
        ]
        for missing, damaged, named in cases:
            with self.subTest(missing=missing, damaged=damaged):
                folder = self.folder_without(missing, damaged)
                verb = "is" if len(named) == 1 else "are"
                self.assert_failure(folder, [
                    f"quivara: {len(named)} of the game's 61 files {verb} missing or cannot be "
                    f"read in {folder}:"] + ["  " + path for path in named] + [ADVICE])


    def test_hostile_files_are_named_as_files_that_cannot_be_read(self):
        """Each in place of one of the game's files: status 1, that file named, and a peak
        within 10 MB of a normal start-up's."""
        def original(path):
            with open(os.path.join(ROOT, path), "rb") as f:
                return f.read()
        state, jpeg, font = "img/estados/AC.png", "img/mapaBrasil.jpg", "img/SHOWG.ttf"
        png, jpg = original(state), original(jpeg)
        progressive = os.path.join(tempfile.mkdtemp(prefix="quivara-jpeg-"), "progressive.jpg")
        self.addCleanup(shutil.rmtree, os.path.dirname(progressive))
        subprocess.run([PROGRESSIVE_JPEG, os.path.join(ROOT, jpeg), progressive], check=True)
        with open(progressive, "rb") as f:
            progressive = f.read()
        cases = [
            ("a header claiming 16384 x 16384", state, with_size(png, 16384, 16384)),
            ("one pixel wider than the window", state, with_size(png, 601, 1)),
            ("width 0", state, with_size(png, width=0)),
            ("height 0", state, with_size(png, height=0)),
            ("the image data cut short", state, idat_cut_short(png)),
            ("a palette file without its palette", state, palette_without_plte(png)),
            ("a chunk nearly 2 GB long", state, huge_chunk(png)),
            ("JPEG bytes in a .png", state, jpg),
            ("a JPEG cut short", jpeg, jpg[:len(jpg) // 2]),
            ("a JPEG without its end marker", jpeg, jpg[:-2]),
            ("PNG bytes in a .jpg", jpeg, png),
            ("a progressive JPEG with 1,000 scans appended", jpeg,
             scans_appended(progressive, 1000)),
            ("a progressive JPEG with 400,000 scans appended", jpeg,
             scans_appended(progressive, 400000)),
            ("a PNG over the size cap", state, png + bytes(LARGEST_FILE)),
            ("a FIFO in place of a state picture", state, FIFO),
            ("a FIFO in place of the font", font, FIFO),
        ]
        normal = normal_peak_kb()
        for what, path, data in cases:
            with self.subTest(what):
                folder = self.folder_without(replaced={path: data})
                started = time.monotonic()
                status, out, err, peak = run_game_peak(folder)
                print(f"\n{what}: status {status} after {time.monotonic() - started:.2f} s, "
                      f"peak {peak} kB ({(peak - normal) / 1024:+.1f} MiB over a normal start)")
                self.assertEqual(status, 1)
                self.assertEqual(out, "")
                self.assertEqual(err, [
                    f"quivara: 1 of the game's 61 files is missing or cannot be read in "
                    f"{folder}:", "  " + path, ADVICE])
                self.assertLess(peak, normal + 10 * 1024)

    def test_a_header_claiming_16384_squared_costs_under_10_mb(self):
        """The game's peak resident memory with such a file in place of a state picture, over
        its peak once it has started normally."""
        with open(os.path.join(ROOT, "img/estados/AC.png"), "rb") as f:
            hostile = with_size(f.read(), 16384, 16384)
        folder = self.folder_without(replaced={"img/estados/AC.png": hostile})
        normal = normal_peak_kb()
        status, _, err, peak = run_game_peak(folder)
        self.assertEqual(status, 1, err)
        print(f"\npeak RSS: {peak} kB with the hostile header, {normal} kB started normally "
              f"({(peak - normal) / 1024:+.1f} MiB)")
        self.assertLess(peak, normal + 10 * 1024)


class NoTexture(unittest.TestCase):
    """OpenGL refuses every texture after the first few (tests/shims/texture_shim.c): the canvas
    that keeps the window's frame is the first texture, then one per picture in load order."""

    def test_the_picture_that_could_not_become_a_texture_is_named(self):
        cases = [
            (0, "quivara: could not create the window's frame: the OpenGL driver could not "
                "create a texture (check the graphics driver)"),
            (1, f"quivara: img/carregando.png {NO_TEXTURE}"),
            (2, f"quivara: img/estados/RR.png {NO_TEXTURE}"),
            (28, f"quivara: img/estadosRed/RR.png {NO_TEXTURE}"),
            (54, f"quivara: img/telaInicial.jpg {NO_TEXTURE}"),
            (55, f"quivara: img/barraTopo.png {NO_TEXTURE}"),
        ]
        for allowed, line in cases:
            with self.subTest(textures=allowed):
                status, out, err = run_game(ROOT, env={"QUIVARA_TEST_TEXTURES": str(allowed)},
                                            preload=[TEXTURE_SHIM])
                self.assertEqual(status, 1)
                self.assertEqual(out, "")
                self.assertEqual(err, [line])


class NoDisplay(unittest.TestCase):
    def check(self, display):
        env = dict(os.environ, **sanitized()[0])
        env.pop("DISPLAY", None)
        if display is not None:
            env["DISPLAY"] = display
        status, out, err = run_quiet([BINARY], env=env, cwd=ROOT)
        self.assertEqual(status, 1)
        self.assertEqual(out, "")
        lines = err.splitlines()
        self.assertEqual(len(lines), 1, err)
        self.assertIn("no display", lines[0])
        self.assertIn("DISPLAY must name", lines[0])
        return lines[0]

    def test_display_unset(self):
        self.check(None)

    def test_display_names_no_server(self):
        taken = {os.path.basename(p)[2:] for p in glob.glob("/tmp/.X*-lock")}
        taken |= {os.path.basename(p)[1:] for p in glob.glob("/tmp/.X11-unix/X*")}
        number = next(n for n in range(271, 999) if str(n) not in taken)
        line = self.check(f":{number}")
        self.assertIn(f":{number}", line)


if __name__ == "__main__":
    unittest.main()
