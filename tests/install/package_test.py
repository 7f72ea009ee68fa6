"""scripts/package is reproducible: two fresh clones of one commit, in folders of different names
and depths, packed side by side under a different umask, time zone and locale, give the
same .deb bytes. Where they differ, the test names the member of the package (and the file in
it) that differs, and adds diffoscope's account when diffoscope is installed.

    python3 package_test.py

The commit is the checkout's own, with its changes to tracked files (git stash create). Each
clone gets a copy of the checkout's img/ and build/art/ and a link to the map data, so that
tools/build-img finds the pictures up to date and the test builds only the game and the package
(about a minute per clone). Paths come from the environment CTest sets: QUIVARA_SOURCE_DIR.
"""

import filecmp
import os
import shutil
import subprocess
import sys
import tarfile
import tempfile
import unittest

from support.fresh_copy import SOURCE, two_clean_builds


# A package build took over 900 s with the cores oversubscribed: a slow machine is not a fault.
def run(argv, cwd=None, env=None, timeout=3600):
    done = subprocess.run(argv, cwd=cwd, env=env, capture_output=True, text=True,
                          timeout=timeout, stdin=subprocess.DEVNULL)
    if done.returncode != 0:
        raise AssertionError(f"{' '.join(argv)} failed ({done.returncode}) in {cwd}:\n"
                             f"{done.stdout[-3000:]}\n{done.stderr[-3000:]}")
    return done.stdout


def package(folder, umask, zone, locale):
    """Runs scripts/package in folder; returns the path of the .deb it names."""
    env = dict(os.environ, TZ=zone, LC_ALL=locale, LANG=locale)
    env.pop("SOURCE_DATE_EPOCH", None)
    script = f"umask {umask:03o}; exec nice -n 10 scripts/package"
    out = run(["sh", "-c", script], cwd=folder, env=env)
    last = out.strip().splitlines()[-1]
    prefix = "package: "
    if not last.startswith(prefix):
        raise AssertionError(f"scripts/package did not name its .deb:\n{out}")
    return os.path.join(folder, last[len(prefix):])


def ar_members(path):
    """{name: bytes} of a .deb (an ar archive), in order."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"!<arch>\n", path
    members, at = {}, 8
    while at < len(data):
        header = data[at:at + 60]
        name = header[:16].decode().strip().rstrip("/")
        size = int(header[48:58].decode().strip())
        members[name] = (header, data[at + 60:at + 60 + size])
        at += 60 + size + (size % 2)
    return members


def tar_entries(blob, folder):
    """[(name, type, mode, owner, mtime, content)] of a compressed tar member."""
    path = os.path.join(folder, "member")
    with open(path, "wb") as f:
        f.write(blob)
    entries = []
    with tarfile.open(path) as tar:
        for info in tar:
            content = tar.extractfile(info).read() if info.isfile() else b""
            entries.append((info.name, info.type, info.mode, (info.uname, info.gname,
                            info.uid, info.gid), info.mtime, content))
    return entries


def what_differs(a, b, scratch):
    """Lines naming the members of two .deb files, and the files inside them, that differ."""
    found = []
    left, right = ar_members(a), ar_members(b)
    if list(left) != list(right):
        found.append(f"the members differ: {list(left)} vs {list(right)}")
    for name in left:
        if name not in right or left[name] == right[name]:
            continue
        if left[name][1] == right[name][1]:
            found.append(f"member {name}: same content, different ar header")
            continue
        found.append(f"member {name} differs")
        named = len(found)
        if ".tar" not in name:
            continue
        ea = tar_entries(left[name][1], tempfile.mkdtemp(dir=scratch))
        eb = tar_entries(right[name][1], tempfile.mkdtemp(dir=scratch))
        if [e[0] for e in ea] != [e[0] for e in eb]:
            found.append(f"  {name}: the files or their order differ")
        fields = ("type", "mode", "owner", "mtime", "content")
        by_name = {e[0]: e for e in eb}
        for entry in ea:
            other = by_name.get(entry[0])
            if other is None:
                found.append(f"  {name}: {entry[0]} only in the first")
                continue
            bad = [field for field, x, y in zip(fields, entry[1:], other[1:]) if x != y]
            if bad:
                found.append(f"  {name}: {entry[0]}: {', '.join(bad)}")
        if len(found) == named:
            found.append(f"  {name}: same files, different compression")
    return found


class ReproduciblePackage(unittest.TestCase):
    def test_two_clean_builds_give_the_same_bytes(self):
        commit, scratch, (first, second), (deb_a, deb_b) = two_clean_builds(
            self, "quivara-package-", package)

        version = run(["git", "show", f"{commit}:CMakeLists.txt"], cwd=SOURCE)
        version = version.split("project(quivara VERSION ", 1)[1].split()[0]
        arch = run(["dpkg", "--print-architecture"]).strip()
        self.assertEqual(os.path.relpath(deb_a, first), f"build/quivara_{version}-1_{arch}.deb")
        self.assertEqual(os.path.basename(deb_a), os.path.basename(deb_b))

        if not filecmp.cmp(deb_a, deb_b, shallow=False):
            report = what_differs(deb_a, deb_b, scratch)
            if shutil.which("diffoscope"):
                done = subprocess.run(["diffoscope", "--no-progress", "--text", "-", deb_a,
                                       deb_b], capture_output=True, text=True, timeout=600)
                report.append("diffoscope:\n" + done.stdout[-6000:])
            self.fail("two builds of one commit differ:\n" + "\n".join(report))

        # The reproducible package is also a clean one.
        done = subprocess.run(["lintian", "--no-tag-display-limit", deb_a],
                              capture_output=True, text=True, timeout=300)
        report = done.stdout + done.stderr
        self.assertEqual([l for l in report.splitlines() if l.startswith(("E:", "W:"))], [],
                         report)
        print(f"\n{os.path.basename(deb_a)}: the same {os.path.getsize(deb_a)} bytes from "
              f"{os.path.dirname(os.path.dirname(deb_a))} and "
              f"{os.path.dirname(os.path.dirname(deb_b))}", file=sys.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
