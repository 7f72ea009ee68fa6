"""quivara.exe as built: only Windows' own DLLs, its icon, version and manifest inside, and the
zip and the installer byte for byte the same when built again from the same commit."""

import filecmp
import os
import re
import shutil
import subprocess
import tempfile

from support.paths import SOURCE

from wine_common import EXE, OUT, unittest

# What Windows itself has; anything else would have to lie beside the .exe.
WINDOWS_DLLS = {"advapi32.dll", "comdlg32.dll", "gdi32.dll", "kernel32.dll", "msvcrt.dll",
                "ole32.dll", "opengl32.dll", "shell32.dll", "shlwapi.dll", "user32.dll",
                "winmm.dll", "d3d9.dll", "dinput8.dll", "psapi.dll", "comctl32.dll",
                "glu32.dll", "uuid.dll", "imm32.dll", "version.dll"}
VERSION = re.search(r"project\(quivara VERSION (\S+)",
                    open(os.path.join(SOURCE, "CMakeLists.txt")).read()).group(1)


def run(argv, **kw):
    return subprocess.run(argv, capture_output=True, check=True, **kw).stdout


def resource(exe, kind, name=1):
    return run(["wrestool", "-x", f"--type={kind}", f"--name={name}", "--raw", exe])


def utf16_strings(data):
    return data.decode("utf-16-le", errors="ignore")


class Executable(unittest.TestCase):
    def test_it_needs_only_windows_own_dlls(self):
        out = run(["x86_64-w64-mingw32-objdump", "-p", EXE]).decode()
        dlls = {d.lower() for d in re.findall(r"DLL Name: (\S+)", out)}
        self.assertTrue(dlls, "objdump lists no DLL at all")
        self.assertLessEqual(dlls, WINDOWS_DLLS, f"DLLs that are not Windows' own: "
                             f"{sorted(dlls - WINDOWS_DLLS)}")
        for name in ("libstdc++", "libgcc", "libwinpthread", "zlib", "png", "jpeg", "freetype"):
            self.assertNotIn(name, out.lower())

    def test_it_is_a_window_program_with_no_time_stamp(self):
        out = run(["x86_64-w64-mingw32-objdump", "-p", EXE]).decode()
        self.assertRegex(out, r"Subsystem\s+00000002\s+\(Windows GUI\)")
        self.assertRegex(out, r"Time/Date\s+Thu Jan  1 00:00:00 1970")

    def test_the_icon_holds_each_size_from_16_to_256(self):
        with tempfile.TemporaryDirectory() as tmp:
            ico = os.path.join(tmp, "quivara.ico")
            with open(ico, "wb") as f:
                f.write(run(["wrestool", "-x", "--type=group_icon", "--name=1", EXE]))
            listing = run(["icotool", "-l", ico]).decode()
        sizes = sorted({int(w) for w in re.findall(r"--width=(\d+)", listing)})
        source = os.environ.get("QUIVARA_ICON_DIR", os.path.join(SOURCE, "packaging", "icons"))
        made = sorted(n for n in (16, 24, 32, 48, 64, 128, 256)
                      if os.path.exists(os.path.join(source, f"{n}x{n}", "quivara.png")))
        print(f"icon sizes in quivara.exe: {sizes}")
        self.assertIn(256, sizes)
        self.assertEqual(sizes, made, "the .exe's icon lacks a size the art tool made")

    def test_version_information(self):
        text = utf16_strings(resource(EXE, 16))
        for key, value in (("ProductName", "Quivara"), ("FileVersion", VERSION),
                           ("ProductVersion", VERSION), ("OriginalFilename", "quivara.exe")):
            self.assertRegex(text, key + r"\W+" + re.escape(value), key)
        self.assertRegex(text, r"LegalCopyright\W+Copyright \d{4} Quivara developers")

    def test_the_manifest_asks_for_utf8_and_no_dpi_awareness(self):
        manifest = resource(EXE, 24).decode("utf-8")
        self.assertRegex(manifest, r"<activeCodePage[^>]*>UTF-8</activeCodePage>")
        self.assertNotIn("dpiAware", manifest)
        self.assertNotIn("dpiAwareness", manifest)
        self.assertIn('level="asInvoker"', manifest)


class Reproducible(unittest.TestCase):
    def test_a_second_build_gives_the_same_bytes(self):
        """scripts/package windows again, in another build folder, under another umask, time
        zone and locale: the zip and the installer are the same files."""
        names = [f"quivara-{VERSION}-win64.zip", f"quivara-{VERSION}-win64-setup.exe"]
        with tempfile.TemporaryDirectory(prefix="quivara-win-again-") as tmp:
            env = dict(os.environ, QUIVARA_WINDOWS_TREE=os.path.join(tmp, "tree"),
                       QUIVARA_WINDOWS_OUT=tmp, TZ="America/Sao_Paulo", LC_ALL="pt_BR.UTF-8")
            subprocess.run(["sh", "-c", "umask 077; exec scripts/package windows"], cwd=SOURCE,
                           env=env, check=True, capture_output=True, timeout=1800)
            for name in names:
                with self.subTest(file=name):
                    self.assertTrue(filecmp.cmp(os.path.join(OUT, name), os.path.join(tmp, name),
                                                shallow=False), f"{name} differs")
            shutil.rmtree(os.path.join(tmp, "tree"))


if __name__ == "__main__":
    unittest.main()
