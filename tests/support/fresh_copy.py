"""Fresh copies of the checkout for the install and reproducibility tests: a clone at the
checkout's commit (with its changes to tracked files), or the same files without git, and the
pictures that tools/build-img made in the checkout, so that a copy need not build them again;
and two clean builds of one commit, for the tests that compare their bytes."""

import os
import shutil
import subprocess
import tempfile
from concurrent.futures import ThreadPoolExecutor

__all__ = ["SOURCE", "BUILD_SETTINGS", "clone", "export", "git", "the_commit",
           "two_clean_builds"]

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.environ.get("QUIVARA_SOURCE_DIR", os.path.dirname(os.path.dirname(HERE)))


def git(*args, cwd=SOURCE):
    done = subprocess.run(["git", *args], cwd=cwd, capture_output=True, text=True, timeout=300,
                          stdin=subprocess.DEVNULL)
    if done.returncode != 0:
        raise AssertionError(f"git {' '.join(args)} failed in {cwd} with status "
                             f"{done.returncode}: {done.stderr}")
    return done.stdout


def the_commit():
    """The checkout's commit, with the changes to its tracked files if there are any."""
    head = git("rev-parse", "HEAD").strip()
    # Only a checkout with changes needs a stash commit: `git stash create` takes the index's
    # lock and, being quiet, fails without a word when another git holds it.
    changed = subprocess.run(["git", "diff", "--quiet", "HEAD", "--"], cwd=SOURCE,
                             stdin=subprocess.DEVNULL).returncode != 0
    return (git("stash", "create").strip() or head) if changed else head


def add_pictures(folder):
    """img/ and build/art/ as the checkout has them (build-img finds them up to date), and a link
    to the map data in case it has to build them after all."""
    shutil.copytree(os.path.join(SOURCE, "img"), os.path.join(folder, "img"), symlinks=True)
    shutil.copytree(os.path.join(SOURCE, "build", "art"), os.path.join(folder, "build", "art"),
                    symlinks=True)
    modules = os.path.join(SOURCE, "tools", "mapdata", "node_modules")
    if os.path.isdir(modules):
        os.symlink(modules, os.path.join(folder, "tools", "mapdata", "node_modules"))


def clone(commit, folder):
    """A git clone of the commit in folder, with the pictures."""
    git("clone", "--quiet", "--shared", "--no-checkout", SOURCE, folder)
    git("checkout", "--quiet", "--detach", commit, cwd=folder)
    add_pictures(folder)


def export(commit, folder):
    """The commit's files in folder, without git, with the pictures."""
    os.makedirs(folder)
    archive = subprocess.Popen(["git", "archive", commit], cwd=SOURCE, stdout=subprocess.PIPE)
    subprocess.run(["tar", "-x", "-C", folder], stdin=archive.stdout, check=True, timeout=300)
    archive.stdout.close()
    if archive.wait(300) != 0:
        raise AssertionError(f"git archive {commit} failed")
    add_pictures(folder)


# The two builds differ in all that a build must not depend on: the folder's name and depth
# (under the scratch folder), the umask, the time zone and the locale. They run side by side.
BUILD_SETTINGS = ((("one", "quivara"), 0o022, "UTC", "C.UTF-8"),
                  (("two", "a-longer", "folder", "quivara-again"), 0o002, "JST-9", "C"))


def two_clean_builds(test, prefix, build):
    """Two clones of the checkout's commit in a scratch folder (removed after the test), then
    build(folder, umask, zone, locale) in each, side by side, as BUILD_SETTINGS says (a build
    that leans on the other's files or on the order would show in their bytes). Returns
    (commit, scratch folder, the two folders, the two results of build)."""
    scratch = tempfile.mkdtemp(prefix=prefix)
    test.addCleanup(shutil.rmtree, scratch, ignore_errors=True)
    commit = the_commit()
    folders = [os.path.join(scratch, *where) for where, *_ in BUILD_SETTINGS]
    for folder in folders:
        clone(commit, folder)
    with ThreadPoolExecutor(len(folders)) as pool:
        running = [pool.submit(build, folder, *how)
                   for folder, (_, *how) in zip(folders, BUILD_SETTINGS)]
        results = [r.result() for r in running]
    return commit, scratch, folders, results
