"""Lighthouse's view of the game's page, served with gzip: its mobile scores and times (its
default emulation: a mid-range phone on slow 4G, the CPU slowed 4 times), from the pinned
version, installed by npm into a folder of its own on the first run, and its rows."""

import json
import os
import subprocess

from processes import REPO, progress
from report import row
from web_pages import WEB
from web_server import Server

LIGHTHOUSE_DIR = os.path.join(REPO, "build", "bench-lighthouse")
LIGHTHOUSE = "lighthouse@12.2.3"


def lighthouse(url, runs):
    """Each run's scores and times, from the pinned version (installed when missing)."""
    cli = os.path.join(LIGHTHOUSE_DIR, "node_modules", ".bin", "lighthouse")
    if not os.path.exists(cli):
        progress(f"browser: installing {LIGHTHOUSE} into {LIGHTHOUSE_DIR}")
        os.makedirs(LIGHTHOUSE_DIR, exist_ok=True)
        subprocess.run(["npm", "install", "--no-audit", "--no-fund", "--loglevel=error",
                        "--prefix", LIGHTHOUSE_DIR, LIGHTHOUSE], check=True,
                       stdout=subprocess.DEVNULL)
    results = []
    for run in range(runs):
        progress(f"browser: Lighthouse {run + 1} of {runs}")
        out = os.path.join(LIGHTHOUSE_DIR, "report.json")
        done = subprocess.run(
            [cli, url, "--output=json", f"--output-path={out}", "--quiet",
             "--chrome-flags=--headless=new --no-sandbox --use-angle=swiftshader "
             "--enable-unsafe-swiftshader"],
            env=dict(os.environ, CHROME_PATH="/usr/bin/chromium"), capture_output=True,
            text=True, timeout=600)
        if done.returncode != 0 or not os.path.exists(out):
            progress(f"browser: Lighthouse failed: {done.stderr[-400:]}")
            continue
        with open(out) as f:
            report = json.load(f)
        os.remove(out)
        cats, audits = report["categories"], report["audits"]
        results.append({
            "performance": 100 * (cats["performance"]["score"] or 0),
            "accessibility": 100 * (cats["accessibility"]["score"] or 0),
            "best practices": 100 * (cats["best-practices"]["score"] or 0),
            "SEO": 100 * (cats["seo"]["score"] or 0),
            "FCP": audits["first-contentful-paint"]["numericValue"],
            "LCP": audits["largest-contentful-paint"]["numericValue"],
            "TBT": audits["total-blocking-time"]["numericValue"],
            "TTI": audits["interactive"]["numericValue"],
        })
    return results


def lighthouse_rows(bench):
    """The rows of bench.args.lighthouse_runs runs, and a note when none finished."""
    server = Server(WEB, "gzip")
    try:
        results = lighthouse(server.url("index.html"), bench.args.lighthouse_runs)
    finally:
        server.stop()
    if not results:
        return [], ["Lighthouse: no run finished"]
    goals = {"performance": (">= 85", lambda m: m >= 85), "TBT": ("<= 600 ms", lambda m: m <= 600),
             "accessibility": ("= 100", lambda m: m >= 100),
             "best practices": ("= 100", lambda m: m >= 100), "SEO": ("= 100", lambda m: m >= 100)}
    rows = []
    for key in ("performance", "accessibility", "best practices", "SEO", "FCP", "LCP", "TBT",
                "TTI"):
        goal, check = goals.get(key, ("", None))
        unit = " ms" if key in ("FCP", "LCP", "TBT", "TTI") else ""
        rows.append(row(f"Lighthouse {LIGHTHOUSE.split('@')[1]} mobile, gzip: {key}",
                        [r[key] for r in results], unit, goal=goal,
                        met=(lambda m, f, p, c=check: c(m)) if check else None, fmt="{:.0f}"))
    return rows, []
