"""The tests run side by side (ctest -j), so no two may meet on anything they start or use.
This reads what CTest will run (ctest --show-only=json-v1) and, for each Python test, what its
modules start, from their source: an X server (support.xvfb's Xvfb), a browser (Chromium,
WebKitGTK's driver, Firefox), a Debian chroot. Then each must have its own or a declared share:
- an X server: its own range of display numbers (QUIVARA_TEST_DISPLAYS), which no other test's
  range overlaps;
- a browser: its own temporary folder (TMPDIR), where its fresh profile goes;
- a chroot: the RESOURCE_LOCK of that chroot, so that no two tests are in one at once.
cmake/python.cmake gives them (USES); this holds the declarations against the code.

    QUIVARA_BUILD_DIR=build QUIVARA_CTEST=ctest python3 tests/test_declarations.py"""

import ast
import functools
import json
import os
import re
import subprocess
import sys
import unittest

# What starts each thing, as the support modules do it.
X_SERVER_CALLS = {"Xvfb"}
CHROOT_CALLS = {"Chroot"}
# A browser is started where one of these is named: Chromium's profile flag, WebKitGTK's
# driver, the Firefox driver's script.
BROWSER_MARKS = ("--user-data-dir", "WebKitWebDriver", "firefox_page.js")
CHROOT_NAMES = ("debian11", "debian12", "debian13")


def ctest_tests(build, ctest):
    done = subprocess.run([ctest, "--show-only=json-v1"], cwd=build, capture_output=True,
                          text=True, check=True, timeout=120)
    return json.loads(done.stdout)["tests"]


def properties(test):
    return {p["name"]: p["value"] for p in test.get("properties", [])}


def environment(test):
    return dict(item.split("=", 1) for item in properties(test).get("ENVIRONMENT", []))


def entry_modules(command, search):
    """The Python files a test's command runs: scripts named by path, and the modules named
    after run_tests.py or `-m unittest`, found on the test's PYTHONPATH."""
    files = []
    named = False
    for arg in command[1:]:
        if arg.endswith(".py"):
            files.append(arg)
            named = os.path.basename(arg) == "run_tests.py"
        elif arg == "unittest":
            named = True
        elif named and re.fullmatch(r"[A-Za-z_][\w.]*", arg):
            found = find_module(arg, search)
            if found:
                files.append(found)
    return [f for f in files if os.path.isfile(f)]


@functools.lru_cache(maxsize=None)
def find_module(name, search):
    parts = name.split(".")
    for folder in search:
        for candidate in (os.path.join(folder, *parts) + ".py",
                          os.path.join(folder, *parts, "__init__.py")):
            if os.path.isfile(candidate):
                return candidate
    # unittest's names may end in a class or a test: try the leading parts.
    return find_module(".".join(parts[:-1]), search) if len(parts) > 1 else None


@functools.lru_cache(maxsize=None)
def parsed(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    return text, ast.parse(text, path)


def closure(files, search):
    """The files and every module of the project they import, at any depth."""
    seen, todo = set(), list(files)
    while todo:
        path = os.path.abspath(todo.pop())
        if path in seen:
            continue
        seen.add(path)
        for node in ast.walk(parsed(path)[1]):
            names = []
            if isinstance(node, ast.Import):
                names = [a.name for a in node.names]
            elif isinstance(node, ast.ImportFrom) and node.module and not node.level:
                names = [node.module] + [f"{node.module}.{a.name}" for a in node.names]
            for name in names:
                found = find_module(name, search)
                if found and os.path.abspath(found) not in seen:
                    todo.append(found)
    return seen


def what_it_starts(paths):
    """The kinds of thing the modules start: 'x', 'browser', 'chroot' (and 'chroot:<release>'
    for a release named where it is made)."""
    kinds = set()
    for path in paths:
        if path == os.path.abspath(__file__):  # it names the marks it looks for
            continue
        text, tree = parsed(path)
        if any(mark in text for mark in BROWSER_MARKS):
            kinds.add("browser")
        for node in ast.walk(tree):
            if isinstance(node, ast.Call):
                name = getattr(node.func, "id", getattr(node.func, "attr", None))
                if name in X_SERVER_CALLS:
                    kinds.add("x")
                if name in CHROOT_CALLS:
                    kinds.add("chroot")
                    # A release named in the call: its own lock is wanted.
                    kinds.update(f"chroot:{a.value}" for a in node.args
                                 if isinstance(a, ast.Constant) and a.value in CHROOT_NAMES)
    return kinds


def display_range(text):
    m = re.fullmatch(r"(\d+)-(\d+)", text or "")
    return range(int(m.group(1)), int(m.group(2)) + 1) if m else None


def problems(tests, starts):
    """What is wrong with the declarations: `tests` as CTest lists them, `starts(test)` the
    kinds of thing the test starts. An empty list when every test has its own or a share."""
    found = []
    owners = {}  # display number -> test
    folders = {}  # TMPDIR -> test
    for test in tests:
        name = test["name"]
        kinds = starts(test)
        env = environment(test)
        locks = properties(test).get("RESOURCE_LOCK", [])
        if "x" in kinds:
            numbers = display_range(env.get("QUIVARA_TEST_DISPLAYS"))
            if not numbers:
                found.append(f"{name} starts an X server but has no display range of its own")
            else:
                for n in numbers:
                    if n in owners:
                        found.append(f"{name} and {owners[n]} share the X display :{n}")
                        break
                    owners[n] = name
        if "browser" in kinds:
            tmp = env.get("TMPDIR")
            if not tmp:
                found.append(f"{name} starts a browser but has no temporary folder of its own")
            elif tmp in folders:
                found.append(f"{name} and {folders[tmp]} share the temporary folder {tmp}")
            else:
                folders[tmp] = name
        if "chroot" in kinds:
            wanted = [c for c in CHROOT_NAMES
                      if env.get("QUIVARA_LINUX_CHROOT") == c or c in test.get("command", [])
                      or f"chroot:{c}" in kinds]
            needed = [f"chroot_{c}" for c in wanted] or [lock for lock in locks
                                                         if lock.startswith("chroot_")][:1]
            if not needed or not set(needed) <= set(locks):
                found.append(f"{name} works in a chroot without its lock "
                             f"({', '.join(needed) or 'chroot_<release>'})")
    return found


def starts_from_sources(test):
    command = test.get("command") or []
    if not command or "python" not in os.path.basename(command[0]):
        return set()
    env = environment(test)
    search = [p for p in env.get("PYTHONPATH", "").split(":") if p]
    search = tuple(search + [properties(test).get("WORKING_DIRECTORY", ".")])
    return what_it_starts(closure(entry_modules(command, search), search))


def fake(name, displays=None, tmp=None, locks=(), env=()):
    entries = [f"QUIVARA_TEST_DISPLAYS={displays}"] if displays else []
    entries += [f"TMPDIR={tmp}"] if tmp else []
    entries += list(env)
    props = [{"name": "ENVIRONMENT", "value": entries}]
    if locks:
        props.append({"name": "RESOURCE_LOCK", "value": list(locks)})
    return {"name": name, "command": ["python3", "x.py"], "properties": props}


class Declarations(unittest.TestCase):
    def test_the_suite_declares_what_its_tests_start(self):
        tests = ctest_tests(os.environ["QUIVARA_BUILD_DIR"], os.environ["QUIVARA_CTEST"])
        starting = {t["name"]: starts_from_sources(t) for t in tests}
        # The reading of the sources finds the tests that start things at all.
        for name, kind in (("e2e_play", "x"), ("web_start", "browser"),
                           ("linux_debian11", "chroot")):
            if name in starting:
                self.assertIn(kind, starting[name], f"{name} should be seen to start {kind}")
        self.assertEqual(problems(tests, lambda t: starting[t["name"]]), [])

    def test_each_kind_of_meeting_is_told(self):
        x, browser, chroot = {"x"}, {"browser"}, {"chroot"}
        cases = [
            ("two tests on one display",
             [(fake("a", "100-119"), x), (fake("b", "110-129"), x)],
             ["b and a share the X display :110"]),
            ("an X server without a range",
             [(fake("a"), x)], ["a starts an X server but has no display range of its own"]),
            ("two browsers in one folder",
             [(fake("a", tmp="/t"), browser), (fake("b", tmp="/t"), browser)],
             ["b and a share the temporary folder /t"]),
            ("a browser without a folder",
             [(fake("a"), browser)],
             ["a starts a browser but has no temporary folder of its own"]),
            ("a chroot without its lock",
             [(fake("a", env=["QUIVARA_LINUX_CHROOT=debian13"], locks=["chroot_debian11"]),
               chroot)], ["a works in a chroot without its lock (chroot_debian13)"]),
            ("a chroot named where it is made, without its lock",
             [(fake("a"), chroot | {"chroot:debian13"})],
             ["a works in a chroot without its lock (chroot_debian13)"]),
            ("all declared",
             [(fake("a", "100-119", "/a"), x | browser), (fake("b", "120-139", "/b"), x),
              (fake("c", env=["QUIVARA_LINUX_CHROOT=debian11"], locks=["chroot_debian11"]),
               chroot)], []),
        ]
        for what, table, expected in cases:
            with self.subTest(what):
                kinds = {t["name"]: k for t, k in table}
                self.assertEqual(problems([t for t, _ in table], lambda t: kinds[t["name"]]),
                                 expected)


if __name__ == "__main__":
    unittest.main(verbosity=2, argv=sys.argv[:1])
