"""What the Linux tests share: the portable build and the Debian package (made by the
linux_package test), what a player's system must have for them, the Debian chroots they are
installed and started in, and the skip when they cannot run here.

A chroot is made once per machine with debootstrap --variant=minbase and kept in the cache
folder (third_party/unpack --cache); each case works in a throwaway copy of it, an overlay
whose changes go to a temporary folder (third_party/linux-chroot run --over). Everything a
command in a copy has mounted (the overlay, /proc, the X server's socket folder, the package
cache) lives in the namespaces of that command alone and goes away with it, however it ends.

Each test module ends with `linux_main()`: without the third-party archives, or where chroots
cannot be made (not root, no debootstrap), it prints why and exits with 77, which CTest reports
as skipped."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

# Screenshots go to build/screens/linux-<name>.png (read by support.session when imported).
os.environ.setdefault("QUIVARA_SCREEN_PREFIX", "linux-")

from support.game import Game  # noqa: E402
from support.processes import MUST_HAPPEN  # noqa: E402
from support.session import SOURCE  # noqa: E402

__all__ = ["DEB", "LEAST_VERSIONS", "NEEDED", "OUT", "SKIPPED", "SOURCE", "TARBALL", "TREE",
           "VERSION", "Chroot", "depends", "linux_main", "meets", "run", "unittest"]

# The status ctest takes as "skipped" (SKIP_RETURN_CODE in tests/linux/CMakeLists.txt).
SKIPPED = 77
LIBRARIES = ("allegro", "libpng", "libjpeg-turbo", "freetype")
RUNNER = os.path.join(SOURCE, "third_party", "linux-chroot")
TREE = os.environ.get("QUIVARA_LINUX_TREE", os.path.join(SOURCE, "build", "linux"))
OUT = os.environ.get("QUIVARA_LINUX_OUT", os.path.join(SOURCE, "build"))
VERSION = re.search(r"project\(quivara VERSION (\S+)",
                    open(os.path.join(SOURCE, "CMakeLists.txt")).read()).group(1)
TARBALL = os.path.join(OUT, f"quivara-{VERSION}-linux-x86_64.tar.gz")
DEB = os.path.join(OUT, f"quivara_{VERSION}-1_amd64.deb")

# The shared libraries the portable game may need: glibc's (its loader too), zlib, the X11
# client libraries and libGL. Every desktop has them; everything else is inside the game.
NEEDED = {"libc.so.6", "libm.so.6", "libpthread.so.0", "libdl.so.2", "ld-linux-x86-64.so.2",
          "libz.so.1", "libX11.so.6", "libXcursor.so.1", "libXi.so.6", "libXinerama.so.1",
          "libXrandr.so.2", "libGL.so.1"}
# The packages that hold them, under the same names on each of the six systems the package is
# for: Debian 11, 12 and 13, Ubuntu 20.04, 22.04 and 24.04. With each, a version that the
# oldest of those systems has at least (the upstream version that Debian 11 or Ubuntu 20.04,
# whichever is older, shipped; a Depends of the package must be met by it).
LEAST_VERSIONS = {
    "libc6": "2.31",
    "zlib1g": "1:1.2.11",
    "libx11-6": "2:1.6.9",
    "libxcursor1": "1:1.2.0",
    "libxi6": "2:1.7.10",
    "libxinerama1": "2:1.1.4",
    "libxrandr2": "2:1.5.1",
    "libgl1": "1.3.1",
}
# The chroots' Debian releases: the test's argument names one.
SUITES = {"debian11": "bullseye", "debian12": "bookworm", "debian13": "trixie"}


def run(argv, timeout=600, **kw):
    """(status, stdout, stderr) of a program run to its end."""
    done = subprocess.run(argv, capture_output=True, text=True, timeout=timeout,
                          stdin=subprocess.DEVNULL, **kw)
    return done.returncode, done.stdout, done.stderr


def meets(version, relation, wanted):
    """Whether a package version stands in that relation to another, as dpkg compares them."""
    return subprocess.run(["dpkg", "--compare-versions", version, relation, wanted],
                          timeout=60).returncode == 0


def depends(deb=DEB):
    """The package's Depends as [(name, relation or None, version or None)]."""
    status, out, err = run(["dpkg-deb", "-f", deb, "Depends"])
    if status != 0:
        raise AssertionError(f"dpkg-deb -f {deb} failed: {err}")
    found = []
    for item in out.strip().split(","):
        m = re.fullmatch(r"\s*([a-z0-9.+-]+)(?:\s*\(\s*(<<|<=|=|>=|>>)\s*(\S+)\s*\))?\s*",
                         item)
        if not m:
            raise AssertionError(f"a Depends item this test cannot read: {item!r}")
        found.append(m.groups())
    return found


def why_not_here():
    """Why these tests cannot run on this machine, or None."""
    done = subprocess.run([os.path.join(SOURCE, "third_party", "unpack"), "--check",
                           *LIBRARIES], capture_output=True, text=True, timeout=120)
    if done.returncode == 3:
        return done.stderr.strip().splitlines()[0]
    if os.geteuid() != 0:
        return "making and entering the Debian chroots needs root"
    for tool in ("debootstrap", "unshare"):
        if not shutil.which(tool):
            return f"{tool} is missing (scripts/setup --with-tests installs it)"
    return None


def linux_main():
    reason = why_not_here()
    if reason:
        print(f"skipped: {reason}", flush=True)
        sys.exit(SKIPPED)
    for path in (TARBALL, DEB):
        if not os.path.isfile(path):
            raise AssertionError(f"{path} is missing: the linux_package test makes it "
                                 "(scripts/package)")
    unittest.main(verbosity=2)


def cache_folder(platform, *files):
    done = subprocess.run([os.path.join(SOURCE, "third_party", "unpack"), "--cache", platform,
                           *files], capture_output=True, text=True, check=True, timeout=60)
    return done.stdout.strip()


class Chroot:
    """A minimal Debian tree of one release, made once per machine, and throwaway copies of it.

    chroot = Chroot("debian12")
    copy = chroot.copy(test)                 # removed when the test ends
    copy.run(["apt-get", ...])               # (status, stdout, stderr), as root in the copy
    copy.game(xvfb, ["/usr/games/quivara"])  # a Game whose process is the command in the copy
    """

    def __init__(self, name):
        self.name = name
        self.suite = SUITES[name]
        self.tree = cache_folder(f"chroot-{self.suite}", RUNNER)
        # The packages the copies download, kept for the next copy and the next run.
        self.packages = self.tree + ".apt-archives"
        os.makedirs(os.path.join(self.packages, "partial"), exist_ok=True)
        status, _, err = run([RUNNER, "make", self.tree, self.suite], timeout=3600)
        if status != 0:
            raise AssertionError(f"the {self.suite} chroot could not be made:\n{err}")
        status, _, err = run([RUNNER, "refresh", self.tree], timeout=900)
        if status != 0:
            raise AssertionError(f"apt-get update in the {self.suite} chroot failed:\n{err}")

    def copy(self, test):
        copy = Copy(self, tempfile.mkdtemp(prefix=f"quivara-{self.name}-"))
        test.addCleanup(copy.remove)
        return copy


class Copy:
    """One throwaway copy of a chroot: its changes land in `folder`."""

    def __init__(self, chroot, folder):
        self.chroot = chroot
        self.folder = folder

    def argv(self, command, env=(), display=None):
        binds = ["--bind", f"{self.chroot.packages}:/var/cache/apt/archives",
                 "--bind", f"{OUT}:/mnt/downloads"]
        if display:
            binds += ["--bind", "/tmp/.X11-unix"]
            env = [f"DISPLAY={display}", *env]
        return [RUNNER, "run", "--as-root", "--over", self.folder, *binds, self.chroot.tree,
                *env, "--", *command]

    def run(self, command, timeout=900):
        return run(self.argv(command, env=["DEBIAN_FRONTEND=noninteractive"]), timeout=timeout)

    def must(self, command, timeout=900):
        status, out, err = self.run(command, timeout)
        if status != 0:
            raise AssertionError(f"{' '.join(command)} failed ({status}) in the "
                                 f"{self.chroot.suite} copy:\n{out[-3000:]}\n{err[-3000:]}")
        return out

    def game(self, xvfb, command):
        """The command started in the copy on the tests' own X server (its socket folder
        bound into the copy), as a Game: the screenshots, clicks and close requests are the
        host's, on that server."""
        argv = self.argv(command, display=xvfb.display)
        return Game(xvfb, argv[0], args=argv[1:], cwd="/", env={"LD_PRELOAD": None})

    def remove(self):
        """Removes the folder once no process works in the copy (its namespaces, which hold
        the overlay and the mounts in it, end with the last of them) and nothing is mounted
        under the folder here: a removal never reaches through a mount."""
        deadline = time.monotonic() + MUST_HAPPEN
        while self.users() and time.monotonic() < deadline:
            time.sleep(0.1)
        left = self.users() + self.mounted()
        if left:
            raise AssertionError(f"the copy {self.folder} is still in use: {left}")
        shutil.rmtree(self.folder)

    def users(self):
        """The processes whose root is in the copy."""
        found = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                root = os.readlink(f"/proc/{pid}/root")
            except OSError:
                continue
            if root == self.folder or root.startswith(self.folder + "/"):
                found.append(f"process {pid}")
        return found

    def mounted(self):
        """The mount points under the copy's folder in the tests' own namespace."""
        with open("/proc/self/mountinfo") as f:
            points = [line.split()[4] for line in f]
        return [p for p in points if p == self.folder or p.startswith(self.folder + "/")]
