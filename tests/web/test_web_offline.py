"""The page as an installable app that plays offline: its service worker lists every file of
the build with its digest; after one visit the page starts and plays by taps with the server
stopped; a new build served in place of the old one runs, whole, once it has been fetched, and
a server half-way through an update never gives a start that mixes the two; Chromium reports no
installability errors and the manifest says what the home screen shows; from a sub-folder the
game starts and the worker registers."""

import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

from PIL import Image

from support.waits import wait_until
from touch_page import TouchSession, served_at
from web_common import SOURCE, WEB, copy_of_web, served, unittest, web_main

# The picture generator's (tools/art), on the tests' PYTHONPATH.
import icons

MAKE_SW = os.path.join(SOURCE, "packaging", "web", "make_sw.py")
SW_TEMPLATE = os.path.join(SOURCE, "packaging", "web", "sw.js")


def worker_lists(folder):
    """(cache name, {file: sha256 or None}) that folder/sw.js holds."""
    with open(os.path.join(folder, "sw.js"), encoding="utf-8") as f:
        text = f.read()
    cache = re.search(r'var CACHE = "([^"]+)";', text).group(1)
    files = json.loads(re.search(r"var FILES = (\{.*?\});", text, re.S).group(1))
    return cache, files


def build_files(folder):
    return sorted(os.path.relpath(os.path.join(d, f), folder).replace(os.sep, "/")
                  for d, _, names in os.walk(folder) for f in names)


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def write_worker(folder):
    subprocess.run([sys.executable, MAKE_SW, SW_TEMPLATE, folder], check=True, timeout=60)


def wasm_section(name, payload):
    """A wasm custom section (id 0): a module with one more still loads as before."""
    def leb(n):
        out = bytearray()
        while True:
            byte, n = n & 0x7F, n >> 7
            out.append(byte | (0x80 if n else 0))
            if not n:
                return bytes(out)
    body = leb(len(name)) + name.encode() + payload
    return b"\0" + leb(len(body)) + body


def second_build(folder, mark):
    """Makes the build in folder another one, named mark, in every file the game loads: the
    page, the script, the module and the data each carry the mark; then its own worker."""
    with open(os.path.join(folder, "index.html"), encoding="utf-8") as f:
        page = f.read()
    page = page.replace("<head>", f'<head>\n<meta name="quivara-build" content="{mark}">', 1)
    with open(os.path.join(folder, "index.html"), "w", encoding="utf-8") as f:
        f.write(page)
    with open(os.path.join(folder, "quivara.js"), "a", encoding="utf-8") as f:
        f.write(f'\nwindow.quivaraBuild = "{mark}";\n')
    with open(os.path.join(folder, "quivara.wasm"), "ab") as f:
        f.write(wasm_section("quivara-build", mark.encode()))
    with open(os.path.join(folder, "quivara.data"), "ab") as f:
        f.write(mark.encode())
    write_worker(folder)


def replace_folder(folder, source, keep=()):
    """The served folder becomes source, but for the files named in keep."""
    for name in os.listdir(source):
        if name in keep:
            continue
        path = os.path.join(source, name)
        if os.path.isdir(path):
            shutil.copytree(path, os.path.join(folder, name), dirs_exist_ok=True)
        else:
            shutil.copyfile(path, os.path.join(folder, name))


# The page's own view of its service worker and caches.
WORKER_STATE = """
var done = arguments[arguments.length - 1];
navigator.serviceWorker.getRegistration().then(function (r) {
  return caches.keys().then(function (names) {
    return Promise.all(names.map(function (n) {
      return caches.open(n).then(function (c) { return c.keys(); })
                   .then(function (k) { return [n, k.length]; });
    }));
  }).then(function (caches) {
    done({active: r && r.active ? r.active.scriptURL : null,
          waiting: !!(r && r.waiting), installing: !!(r && r.installing),
          scope: r ? r.scope : null, controlled: !!navigator.serviceWorker.controller,
          caches: caches});
  });
}).catch(function (e) { done({error: String(e)}); });
"""
# The bytes of the page's files as it gets them now (through its worker), as digests.
FETCHED = """
var names = arguments[0], done = arguments[arguments.length - 1];
Promise.all(names.map(function (n) {
  return fetch(n).then(function (r) { return r.arrayBuffer(); })
    .then(function (b) { return crypto.subtle.digest('SHA-256', b); })
    .then(function (d) { return Array.from(new Uint8Array(d)).map(function (x) {
      return ('0' + x.toString(16)).slice(-2); }).join(''); });
})).then(done, function (e) { done(String(e)); });
"""
# Looks for a new build now, as the page does when it starts: "same" (none), "waiting" (kept,
# for the next start) or "refused" (it could not be kept whole).
UPDATE = """
var done = arguments[arguments.length - 1];
navigator.serviceWorker.getRegistration().then(function (r) {
  return r.update().then(function () {
    var w = r.installing;
    if (!w) { done(r.waiting ? 'waiting' : 'same'); return; }
    w.addEventListener('statechange', function () {
      if (w.state === 'installed') done('waiting');
      if (w.state === 'redundant') done('refused');
    });
  });
}).catch(function (e) { done('error: ' + e); });
"""
BUILD_MARK = ("var m = document.querySelector('meta[name=quivara-build]');"
              "return [m ? m.content : null, window.quivaraBuild || null];")


class Offline(unittest.TestCase):
    def worker(self, page):
        return page.js_async(WORKER_STATE)

    def wait_worker(self, page, what, condition):
        state = {}

        def holds():
            state.clear()
            state.update(self.worker(page))
            return condition(state)
        try:
            wait_until(holds, what, 120)
        except AssertionError as e:
            raise AssertionError(f"{e}; the last state seen: {state}") from None
        return state

    def wait_kept(self, page, folder):
        """Until the build in folder is active and its cache holds every one of its files."""
        cache, files = worker_lists(folder)
        return self.wait_worker(
            page, f"{cache} kept, with its {len(files)} files",
            lambda st: st.get("active") and not st.get("installing")
            and [cache, len(files)] in st.get("caches", []))

    def test_the_worker_lists_every_file_of_the_build(self):
        cache, files = worker_lists(WEB)
        # All but the single file, which is for a disk: a visitor never needs its megabytes.
        everything = [f for f in build_files(WEB)
                      if not f.endswith((".gz", ".br")) and f != "quivara.html"]
        # The JPEG screens for a browser without AVIF are kept only where the page needed them.
        with open(os.path.join(WEB, "sw.js"), encoding="utf-8") as f:
            fallback = json.loads(re.search(r"var FALLBACK = (\{.*?\});", f.read(), re.S).group(1))
        self.assertEqual(sorted([*files, *fallback]), everything)
        self.assertEqual(sorted(fallback), [f for f in everything if f.startswith("fallback/")])
        for name in ("index.html", "quivara.js", "quivara.wasm", "quivara.data", "sw.js",
                     "manifest.webmanifest", "icon-192.png", "icon-512.png",
                     "icon-maskable-512.png", "apple-touch-icon.png"):
            self.assertIn(name, files)
        for name, digest in files.items():
            if name != "sw.js":
                self.assertEqual(digest, sha256(os.path.join(WEB, name)), name)
        self.assertRegex(cache, r"^quivara-[0-9a-f]{16}$")
        # Compressed copies beside the files are the server's; the name follows the content.
        folder = copy_of_web(self)
        for name in ("quivara.wasm.gz", "quivara.wasm.br"):
            shutil.copyfile(os.path.join(folder, "quivara.wasm"), os.path.join(folder, name))
        write_worker(folder)
        self.assertEqual(worker_lists(folder), (cache, files))
        with open(os.path.join(folder, "licences", "quivara.txt"), "a") as f:
            f.write(" ")
        write_worker(folder)
        self.assertNotEqual(worker_lists(folder)[0], cache)

    def test_the_worker_keeps_every_file_the_page_names(self):
        # The page comes whole: its style and scripts are in it, and every file it names
        # otherwise (its pictures, icons and manifest) is one the worker keeps.
        with open(os.path.join(WEB, "index.html"), encoding="utf-8") as f:
            page = f.read()
        self.assertEqual(re.findall(r"<script[^>]*\ssrc=[^>]*>|<link[^>]*stylesheet[^>]*>", page),
                         [], "the page sends for its style or a script")
        named = set(re.findall(r'\s(?:src|href)="([^"]+)"', page))
        named |= set(re.findall(r"url\(([^)]+)\)", page))
        self.assertIn("carregando.png", named)
        self.assertEqual(sorted(named - set(worker_lists(WEB)[1])), [])

    def test_installable_with_its_manifest(self):
        s = TouchSession(self)
        page = s.page
        s.wait_start()
        self.wait_kept(page, WEB)
        errors = page.cdp("Page.getInstallabilityErrors")["installabilityErrors"]
        self.assertEqual(errors, [], "Chromium says the page cannot be installed")
        got = page.cdp("Page.getAppManifest")
        self.assertEqual(got["errors"], [])
        self.assertTrue(got["url"].endswith("/manifest.webmanifest"), got["url"])
        manifest = json.loads(got["data"])
        dark = "#%02x%02x%02x" % icons.DARK
        for key, value in (("name", "Quivara"), ("lang", "pt-BR"), ("display", "standalone"),
                           ("orientation", "any"), ("theme_color", dark),
                           ("background_color", dark), ("start_url", "./"),
                           ("scope", "./")):
            self.assertEqual(manifest.get(key), value, key)
        self.assertIn("estados do Brasil", manifest["description"])
        seen = {(i["sizes"], i.get("purpose", "any")): i["src"] for i in manifest["icons"]}
        self.assertEqual(set(seen), {("192x192", "any"), ("512x512", "any"),
                                     ("512x512", "maskable")})
        links = page.js("return [document.querySelector('link[rel=apple-touch-icon]')"
                        ".getAttribute('href'), document.querySelector("
                        "'meta[name=apple-mobile-web-app-capable]').content];")
        self.assertEqual(links[1], "yes")
        committed = os.path.join(SOURCE, "packaging", "icons", "web")
        for (size, purpose), src in list(seen.items()) + [(("180x180", "apple"), links[0])]:
            with self.subTest(icon=src):
                self.assertFalse(src.startswith(("/", "http")), "an icon's address is absolute")
                # The page's copy is recompressed: the committed icon's pixels.
                with Image.open(os.path.join(committed, src)) as im:
                    drawn = im.convert("RGBA").tobytes()
                with Image.open(os.path.join(WEB, src)) as im:
                    self.assertEqual(im.convert("RGBA").tobytes(), drawn,
                                     f"{src} is not the committed icon (tools/art/icons.py's)")
                    self.assertEqual("%dx%d" % im.size, size)
                    if purpose in ("maskable", "apple"):
                        self.assertEqual(im.convert("RGBA").getextrema()[3], (255, 255),
                                         "not opaque")
        s.no_failure()

    def build_mark(self, page, mark):
        """Until the page runs the build of that mark (None: the first), set up as a phone
        again (its own restart is a navigation too)."""
        def runs():
            try:
                return page.js(BUILD_MARK) == [mark, mark]
            except Exception:  # in the middle of a navigation
                return False
        wait_until(runs, f"the build {mark} running", 120)
        page.emulate(page.screen)

    def test_offline_after_one_visit_and_a_new_build_whole(self):
        folder = copy_of_web(self)
        site = served_at(self, folder)
        s = TouchSession(self, site=site)
        page = s.page
        s.wait_start()
        first = self.wait_kept(page, folder)
        print(f"\nfirst visit: {first}")

        # Without a server the page starts again, and plays by taps.
        site.stop()
        page.reload()
        s.to_map()
        s.click_state(s.drawn[0])
        s.wait_map([s.drawn[0]], (0, 1))
        self.assertEqual(page.message(), "")

        # A second build, served in the same place; first half-way through its update (its
        # page, script and worker, the old module).
        old = copy_of_web(self)
        new = copy_of_web(self)
        second_build(new, "second")
        replace_folder(folder, new, keep=("quivara.wasm",))
        served_at(self, folder, site.port)
        page.reload()
        s.wait_start()
        self.assertEqual(page.js(BUILD_MARK), [None, None], "a half-served build ran")
        self.assertEqual(page.js_async(UPDATE), "refused", "a half-served build was kept")
        page.reload()
        s.wait_start()
        self.assertEqual(page.js(BUILD_MARK), [None, None], "a half-served build ran")

        # The update complete: the start that finds it keeps the new build; the next start
        # runs the new one.
        replace_folder(folder, new)
        page.reload()
        s.wait_start()
        # (Found by the page itself already, it may have taken over: "same".)
        self.assertIn(page.js_async(UPDATE), ("waiting", "same"))
        # Once it has taken over (kept whole, the old build's cache gone), the next start runs
        # it; a start before that, as on a slow machine, still runs the old one.
        cache, files = worker_lists(new)
        self.wait_worker(page, "the new build in charge",
                         lambda st: st.get("active") and not st.get("installing")
                         and not st.get("waiting")
                         and st.get("caches") == [[cache, len(files)]])
        page.reload()
        self.build_mark(page, "second")
        s.wait_start()
        state = self.wait_kept(page, new)
        self.assertEqual([c[0] for c in state["caches"]], [cache], "the old build's cache stays")
        names = sorted(n for n in files if n != "sw.js")
        digests = page.js_async(FETCHED, names)
        self.assertEqual(dict(zip(names, digests)), {n: files[n] for n in names})
        self.assertNotEqual(sha256(os.path.join(old, "quivara.wasm")), files["quivara.wasm"])
        s.to_map()
        s.click_state(s.drawn[1])
        s.wait_map([s.drawn[1]], (0, 1))

    def test_from_a_sub_folder(self):
        parent = tempfile.mkdtemp(prefix="quivara-web-folder-")
        self.addCleanup(shutil.rmtree, parent, ignore_errors=True)
        shutil.copytree(WEB, os.path.join(parent, "some", "path"))
        site = served(self, parent)
        s = TouchSession(self, site=site, path="some/path/")
        s.wait_start()
        state = self.wait_kept(s.page, os.path.join(parent, "some", "path"))
        self.assertEqual(state["scope"], site.url("some/path/"))
        self.assertTrue(state["active"].endswith("/some/path/sw.js"))
        s.to_map()
        s.click_state(s.drawn[0])
        s.wait_map([s.drawn[0]], (0, 1))
        s.no_failure()


if __name__ == "__main__":
    web_main()
