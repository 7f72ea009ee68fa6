#!/usr/bin/python3
"""Plot the warp fits tried (the log that fit_warp.py --log writes):
share of drawn pixels scoring as another state and as the state itself
against the mean shape IoU, with the goals, so that the trade between
fair clicks and true shapes can be seen.

Run: /usr/bin/python3 tools/art/frontier.py [--log tools/art/fits.jsonl]
     [--out build/art/frontier.png] [--shipped NAME]
tools/art/fits.jsonl holds the fits tried for the shipped warp.json;
--shipped names the fit (its "out") to circle.
Needs python3-matplotlib.
"""

import argparse
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))


def clicks_ok(f):
    return (f["right"] >= 0.80 and f["right_min"] >= 0.70
            and f["wrong"] <= 0.015 and f["wrong_max"] <= 0.08
            and f["stretch"] <= 1.6 and f["deep"] == 26)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--log", default=os.path.join(HERE, "fits.jsonl"))
    ap.add_argument("--out", default=os.path.join(ROOT, "build", "art",
                                                  "frontier.png"))
    ap.add_argument("--shipped", help="name (out) of the shipped fit")
    args = ap.parse_args()
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    fits = [json.loads(line) for line in open(args.log, encoding="utf-8")
            if line.strip()]
    fig, axes = plt.subplots(1, 2, figsize=(11, 4.6))
    panels = [("wrong", "wrong_max", "share scoring as another state",
               0.015, 0.08), ("right", "right_min",
                              "share scoring as the state itself", 0.80,
                              0.70)]
    for ax, (key, worst, label, goal, goal_worst) in zip(axes, panels):
        for f in fits:
            ok = clicks_ok(f)
            ax.scatter(f["iou"], f[key], c="tab:green" if ok else "tab:red",
                       marker="o", s=28, alpha=0.8)
            ax.scatter(f["iou_min"], f[worst], c="tab:green" if ok
                       else "tab:red", marker="x", s=22, alpha=0.6)
            if args.shipped and os.path.basename(f["out"]) == args.shipped:
                ax.scatter(f["iou"], f[key], s=160, facecolors="none",
                           edgecolors="black", linewidths=1.5)
        ax.axhline(goal, color="tab:blue", lw=1, ls="--")
        ax.axhline(goal_worst, color="tab:blue", lw=1, ls=":")
        ax.axvline(0.80, color="tab:purple", lw=1, ls="--")
        ax.axvline(0.65, color="tab:purple", lw=1, ls=":")
        ax.set_xlabel("shape IoU (o: mean, x: worst state)")
        ax.set_ylabel(label + " (o: all, x: worst state)")
        ax.grid(alpha=0.3)
    fig.suptitle("Warp fits tried: green meets every click goal and the "
                 "stretch bound; dashed: goals overall, dotted: per state; "
                 "circled: shipped")
    fig.tight_layout()
    fig.savefig(args.out, dpi=90)
    print("wrote %s (%d fits, %d meet the click goals)"
          % (args.out, len(fits), sum(clicks_ok(f) for f in fits)))


if __name__ == "__main__":
    main()
