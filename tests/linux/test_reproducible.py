"""scripts/package with the archives is reproducible: two fresh clones of one commit, in folders
of different names and depths, under a different umask, time zone and locale, give the same
bytes in the portable build's .tar.gz and in the Debian package made from it. The libraries
and the Debian 11 tree come from the machine's cache (made once)."""

import filecmp
import hashlib
import os
import subprocess
import tarfile

from support.fresh_copy import SOURCE, two_clean_builds

from linux_common import VERSION, linux_main, unittest

DOWNLOADS = (f"quivara-{VERSION}-linux-x86_64.tar.gz", f"quivara_{VERSION}-1_amd64.deb")


def package(folder, umask, tz, lang):
    env = dict(os.environ, TZ=tz, LANG=lang, LC_ALL=lang)
    env.pop("SOURCE_DATE_EPOCH", None)
    for name in ("QUIVARA_LINUX_TREE", "QUIVARA_LINUX_OUT"):
        env.pop(name, None)
    # The clone has no ../shared beside it: the archives are the checkout's.
    env["QUIVARA_THIRD_PARTY"] = subprocess.run(
        [os.path.join(SOURCE, "third_party", "unpack"), "--dir"], capture_output=True,
        text=True, check=True).stdout.strip()
    done = subprocess.run(["bash", "-c", f"umask {umask:03o} && exec nice scripts/package"],
                          cwd=folder, env=env, capture_output=True, text=True, timeout=3600,
                          stdin=subprocess.DEVNULL)
    if done.returncode != 0:
        raise AssertionError(f"scripts/package failed in {folder}:\n{done.stdout[-3000:]}\n"
                             f"{done.stderr[-3000:]}")
    return done.stdout


def members_that_differ(a, b):
    with tarfile.open(a) as ta, tarfile.open(b) as tb:
        left = {m.name: (m.mode, m.mtime, m.uid, m.gid, ta.extractfile(m).read()
                         if m.isfile() else b"") for m in ta}
        right = {m.name: (m.mode, m.mtime, m.uid, m.gid, tb.extractfile(m).read()
                          if m.isfile() else b"") for m in tb}
    if list(left) != list(right):
        return ["the members or their order differ"]
    return [name for name in left if left[name] != right[name]] or ["the compression differs"]


class ReproducibleLinux(unittest.TestCase):
    def test_two_clean_builds_give_the_same_bytes(self):
        _, _, folders, outputs = two_clean_builds(self, "quivara-linux-package-", package)
        for name in DOWNLOADS:
            a, b = (os.path.join(folder, "build", name) for folder in folders)
            with self.subTest(name):
                self.assertTrue(os.path.isfile(a), outputs[0])
                if filecmp.cmp(a, b, shallow=False):
                    continue
                why = members_that_differ(a, b) if name.endswith(".tar.gz") else []
                self.fail(f"two builds of one commit give two {name}: {why}")
            # The SHA-256 printed and written beside it is the file's.
            with open(a + ".sha256") as f:
                digest, written = f.read().split()
            self.assertEqual(written, name)
            with open(a, "rb") as f:
                self.assertEqual(digest, hashlib.sha256(f.read()).hexdigest())
            self.assertIn(f"{digest}  {name}", outputs[0])


if __name__ == "__main__":
    linux_main()
