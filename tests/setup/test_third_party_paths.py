"""The third-party scripts on paths with a space and an accent: the clone, the archives and the
cache each in such a folder. third_party/unpack unpacks a pinned archive from there and names
a cache folder under it; third_party/build-win64 --dry-run sets up every build step there and
prints each CMake command, whose every path must come through whole. Skipped (status 77) when
the archives or mingw-w64 are not here."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.environ.get("QUIVARA_SOURCE_DIR",
                        os.path.dirname(os.path.dirname(os.path.dirname(
                            os.path.abspath(__file__)))))
LIBRARIES = ("libpng", "libjpeg-turbo", "freetype", "allegro")


def run(argv, env):
    return subprocess.run(argv, env=env, capture_output=True, text=True, timeout=1800,
                          stdin=subprocess.DEVNULL)


class ThirdPartyPaths(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        archives = subprocess.run([os.path.join(SOURCE, "third_party", "unpack"), "--dir"],
                                  capture_output=True, text=True, check=True).stdout.strip()
        check = subprocess.run([os.path.join(SOURCE, "third_party", "unpack"), "--check",
                                *LIBRARIES], capture_output=True, text=True)
        if check.returncode != 0:
            raise unittest.SkipTest(check.stderr.strip())
        cls.top = tempfile.mkdtemp(prefix="quivara paths é ")
        # A clone of the scripts, the archives and the cache, each under a space and an accent.
        cls.clone = os.path.join(cls.top, "clone é")
        for folder in ("third_party", "cmake"):
            shutil.copytree(os.path.join(SOURCE, folder), os.path.join(cls.clone, folder))
        cls.archives = os.path.join(cls.top, "archives é")
        os.mkdir(cls.archives)
        for name in os.listdir(archives):
            if name.endswith(".tar.gz"):
                os.symlink(os.path.join(archives, name), os.path.join(cls.archives, name))
        cls.env = dict(os.environ, QUIVARA_THIRD_PARTY=cls.archives,
                       XDG_CACHE_HOME=os.path.join(cls.top, "cache é"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.top, ignore_errors=True)

    def script(self, name):
        return os.path.join(self.clone, "third_party", name)

    def test_unpack_unpacks_and_names_the_cache(self):
        into = os.path.join(self.top, "unpacked é")
        done = run([self.script("unpack"), "libpng", into], self.env)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertTrue(os.path.isfile(os.path.join(into, "libpng-1.6.58", "png.h")))
        done = run([self.script("unpack"), "--cache", "win64", self.script("build-win64")],
                   self.env)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertTrue(done.stdout.startswith(os.path.join(self.top, "cache é", "quivara",
                                                            "win64-")), done.stdout)

    def test_unpack_refuses_an_archive_that_is_not_the_pinned_one(self):
        archives = os.path.join(self.top, "wrong é")
        os.mkdir(archives)
        with open(os.path.join(archives, "libpng-1.6.58.tar.gz"), "wb") as f:
            f.write(b"not the archive")
        into = os.path.join(self.top, "not unpacked é")
        done = run([self.script("unpack"), "libpng", into],
                   dict(self.env, QUIVARA_THIRD_PARTY=archives))
        self.assertEqual(done.returncode, 3)
        self.assertIn("is not the pinned archive", done.stderr)
        self.assertFalse(os.path.exists(os.path.join(into, "libpng-1.6.58")))

    def test_build_win64_dry_run_keeps_every_path_whole(self):
        if shutil.which("x86_64-w64-mingw32-g++-posix") is None:
            self.skipTest("mingw-w64 is not installed (scripts/setup --for-windows)")
        done = run([self.script("build-win64"), "--dry-run"], self.env)
        self.assertEqual(done.returncode, 0, done.stderr)
        commands, current = [], []
        for line in done.stdout.splitlines():
            if line == "--":
                commands.append(current)
                current = []
            else:
                current.append(line)
        # Configure, build and install of each of the four libraries.
        self.assertEqual(len(commands), 3 * len(LIBRARIES), done.stdout)
        toolchain = os.path.join(self.clone, "cmake", "toolchain-mingw64.cmake")
        for command in commands:
            self.assertEqual(command[0], "cmake")
            for argument in command[1:]:
                # Flags are split at spaces by CMake: none may hold one.
                if argument.startswith(("-DCMAKE_C_FLAGS", "-DCMAKE_CXX_FLAGS")):
                    self.assertNotIn(" ", argument.split("=", 1)[1].replace(" -", "\0-"),
                                     argument)
                    self.assertNotIn("é", argument)
            paths = [a.split("=", 1)[1] if a.startswith("-D") else a for a in command[1:]]
            for path in paths:
                if path.startswith("/"):
                    self.assertTrue(os.path.exists(path) or path == toolchain or
                                    "-build" in path or "dry-run" in path, path)
        configure = commands[0]
        self.assertIn(f"-DCMAKE_TOOLCHAIN_FILE={toolchain}", configure)
        source = configure[configure.index("-S") + 1]
        self.assertTrue(source.endswith("libpng-1.6.58"), source)
        self.assertNotIn(" ", source)
        prefix = next(a for a in configure if a.startswith("-DCMAKE_INSTALL_PREFIX="))
        self.assertNotIn(" ", prefix)
        # The folder without spaces was only a link, and is gone with the script.
        self.assertFalse(os.path.exists(source))


if __name__ == "__main__":
    result = unittest.main(exit=False, verbosity=2).result
    if result.wasSuccessful() and result.testsRun and len(result.skipped) == result.testsRun:
        sys.exit(77)
    sys.exit(0 if result.wasSuccessful() else 1)
