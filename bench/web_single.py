"""The single file (build/web/quivara.html, made by scripts/package web) beside the hosted page:
its size, raw and as a host sends it with gzip, against the files of the hosted page a player
downloads; and the time to the start screen opened from a file (file://, no server) against the
hosted page served from 127.0.0.1 by Python's http.server, loaded in turns, no throttling, the
cache off. Times are read from the page's own hooks (web_hooks.py), from the navigation's
start."""

import gzip
import os
import pathlib

from processes import progress
from report import row
from web_hooks import HOOKS, start_screen
from web_pages import WEB
from web_server import GZIPPED

SINGLE = os.path.join(WEB, "quivara.html")
# What a player's browser downloads of the hosted page to reach the start screen.
HOSTED = ("index.html", "carregando.png", "quivara.js", "quivara.wasm", "quivara.data")


def sent(path):
    """(raw bytes, bytes a host sends with gzip -6 where it gzips that kind of file)."""
    with open(path, "rb") as f:
        data = f.read()
    return len(data), len(gzip.compress(data, 6, mtime=0)) if path.endswith(GZIPPED) else len(data)


def start_time(url, second):
    """One load of the page at url to its start screen (ms on the page's clock)."""
    from support.web_page import Page
    page = Page("about:blank", second=second, before_load=HOOKS)
    try:
        page.driver.execute_cdp_cmd("Network.enable", {})
        page.driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
        page.driver.get(url)
        return start_screen(page)
    finally:
        page.quit()


def single_rows(bench, second):
    """The rows and the notes of the single file, or a note that there is none."""
    if not os.path.exists(SINGLE):
        return [], ["browser: no build/web/quivara.html (scripts/package web makes it): "
                    "the single file's rows not run"]
    from support.web_page import Site
    single = sent(SINGLE)
    hosted = [sum(sizes) for sizes in zip(*(sent(os.path.join(WEB, n)) for n in HOSTED))]
    runs = bench.args.web_runs
    from_file, served = [], []
    with Site(WEB) as site:
        for run in range(runs):
            progress(f"browser: single file and hosted page, {run + 1} of {runs}")
            served.append(start_time(site.url("index.html"), second))
            from_file.append(start_time(pathlib.Path(SINGLE).as_uri(), second))
    served_median = sorted(served)[len(served) // 2]
    rows = [
        row("browser: start screen, hosted page (http.server)", served, " ms", fmt="{:.0f}"),
        row("browser: start screen, single file from a disk", from_file, " ms",
            floor=served_median, fmt="{:.0f}"),
        row("browser: single file's size, raw", [single[0] / 1e6], " MB", floor=hosted[0] / 1e6,
            fmt="{:.3f}"),
        row("browser: single file's size, gzip", [single[1] / 1e6], " MB",
            floor=hosted[1] / 1e6, fmt="{:.3f}"),
    ]
    notes = [f"single file (quivara.html): {single[0]} bytes raw, {single[1]} with gzip; the "
             f"hosted page's {len(HOSTED)} files ({', '.join(HOSTED)}): {hosted[0]} raw, "
             f"{hosted[1]} with gzip (the floor of the size rows); the hosted page's start "
             f"screen is the floor of the single file's"]
    return rows, notes


def main():
    """Run alone (PYTHONPATH=tests /usr/bin/python3 bench/web_single.py [--runs N]): the rows
    and notes, as the table shows them."""
    import argparse
    import types

    from report import HEADER, table
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=5, help="loads of each page")
    bench = types.SimpleNamespace(args=types.SimpleNamespace(web_runs=parser.parse_args().runs))
    rows, notes = single_rows(bench, 1700000000)
    print("\n".join(table(HEADER, rows) + [""] + notes))


if __name__ == "__main__":
    main()
