"""scripts/package web is reproducible: two fresh clones of one commit, in folders of different
names and depths, under a different umask, time zone and locale, give the same bytes in
build/web/ (the single file quivara.html too) and in the zip. The libraries come from the
machine's cache (built once)."""

import filecmp
import os
import subprocess

from support.fresh_copy import SOURCE, two_clean_builds

from web_common import unittest, web_main


def package(folder, umask, tz, lang):
    env = dict(os.environ, TZ=tz, LANG=lang, LC_ALL=lang)
    # The clone has no ../shared beside it: the archives are the checkout's.
    env["QUIVARA_THIRD_PARTY"] = subprocess.run(
        [os.path.join(SOURCE, "third_party", "unpack"), "--dir"], capture_output=True,
        text=True, check=True).stdout.strip()
    done = subprocess.run(["bash", "-c", f"umask {umask:03o} && scripts/package web"],
                          cwd=folder, env=env, capture_output=True, text=True, timeout=1800,
                          stdin=subprocess.DEVNULL)
    if done.returncode != 0:
        raise AssertionError(f"scripts/package web failed in {folder}:\n{done.stdout}\n"
                             f"{done.stderr}")


def tree(folder):
    return sorted(os.path.relpath(os.path.join(d, f), folder)
                  for d, _, files in os.walk(folder) for f in files)


class ReproducibleWeb(unittest.TestCase):
    def test_two_clean_builds_give_the_same_bytes(self):
        _, _, (first, second), _ = two_clean_builds(self, "quivara-web-package-", package)
        a, b = os.path.join(first, "build", "web"), os.path.join(second, "build", "web")
        self.assertEqual(tree(a), tree(b))
        for name in ("quivara.wasm", "sw.js", "manifest.webmanifest", "quivara.html"):
            self.assertIn(name, tree(a))
        differ = [f for f in tree(a) if not filecmp.cmp(os.path.join(a, f), os.path.join(b, f),
                                                        shallow=False)]
        self.assertEqual(differ, [], "two builds of one commit differ")
        zips = [f for f in os.listdir(os.path.join(first, "build")) if f.endswith("-web.zip")]
        self.assertEqual(len(zips), 1, zips)
        self.assertTrue(filecmp.cmp(os.path.join(first, "build", zips[0]),
                                    os.path.join(second, "build", zips[0]), shallow=False),
                        f"the two {zips[0]} differ")


if __name__ == "__main__":
    web_main()
