"""The pages the browser rows load, each a folder to serve with its index.html:
- the game: build/web, made by scripts/package web;
- the floor page: floor.cpp for a browser, in web_floor.html (Emscripten, Allegro on SDL, a
  600x600 display showing one picture from its own small .data), linked as the game is:
  CMake's target bench_web_floor in the browser build that scripts/package web configures,
  built here when it is missing or older than its sources;
- a static page (web_static.html) that shows one 600x600 JPEG, the telaInicial picture.
"""

import os
import shutil
import subprocess

from processes import REPO, progress

HERE = os.path.dirname(os.path.abspath(__file__))
# Another build's folders may be measured instead (QUIVARA_BENCH_WEB and QUIVARA_BENCH_WEB_BUILD:
# the build/web and build/web-build of another checkout), to set two builds side by side.
WEB = os.environ.get("QUIVARA_BENCH_WEB", os.path.join(REPO, "build", "web"))
# The browser build's CMake tree, left by scripts/package web.
WEB_BUILD = os.environ.get("QUIVARA_BENCH_WEB_BUILD", os.path.join(REPO, "build", "web-build"))
FLOOR = os.path.join(WEB_BUILD, "bench", "floor-page")


def floor_page():
    """The floor page's folder, brought up to date by its CMake target (quick when it is)."""
    if not os.path.exists(os.path.join(WEB_BUILD, "CMakeCache.txt")):
        raise RuntimeError(f"no browser build in {WEB_BUILD}: run scripts/package web")
    progress("browser: building the floor page")
    env = dict(os.environ, EMSDK_PYTHON="/usr/bin/python3", NODE_PATH="/usr/share/nodejs")
    done = subprocess.run(["nice", "cmake", "--build", WEB_BUILD, "--target", "bench_web_floor",
                           "-j2"], env=env, capture_output=True, text=True)
    if done.returncode != 0:
        raise RuntimeError(f"the floor page did not build:\n{done.stdout[-2000:]}"
                           f"{done.stderr[-2000:]}")
    return FLOOR


def static_page(tmp):
    """The static page's folder, made under `tmp`."""
    folder = os.path.join(tmp, "static")
    os.makedirs(folder, exist_ok=True)
    shutil.copy(os.path.join(REPO, "img", "telaInicial.jpg"), os.path.join(folder, "picture.jpg"))
    shutil.copy(os.path.join(HERE, "web_static.html"), os.path.join(folder, "index.html"))
    return folder
