"""The benchmark's table: rows built by the measurements, and the page that shows them."""

import datetime
import os
import platform
import statistics

HEADER = ("figure", "median", "min", "max", "n", "floor", "ratio", "goal", "met")


class Section:
    """What one measurement gives the report: rows of the main table, and lines shown under it."""

    def __init__(self, rows=(), notes=(), data=None):
        self.rows = list(rows)
        self.notes = list(notes)
        self.data = data


def stats(values):
    return statistics.median(values), min(values), max(values), len(values)


def spread(values, fmt="{:.2f}"):
    med, lo, hi, _ = stats(values)
    return f"{fmt.format(med)} ({fmt.format(lo)}-{fmt.format(hi)})"


def row(name, values, unit="", floor=None, paired=None, goal="", met=None, fmt="{:.1f}"):
    """One line of the table. `paired`: each run's ratio to its own floor run, shown as
    median (min-max); otherwise the ratio is the median over `floor`. `met` is called with
    (median, floor, median of paired) and tells whether the goal is met."""
    med, lo, hi, n = stats(values)
    ratio, paired_median = "", None
    if paired:
        paired_median = statistics.median(paired)
        ratio = spread(paired)
    elif floor:
        ratio = f"{med / floor:.2f}"
    verdict = "" if met is None else ("yes" if met(med, floor, paired_median) else "NO")
    return (name, fmt.format(med) + unit, fmt.format(lo), fmt.format(hi), str(n),
            "" if floor is None else fmt.format(floor) + unit, ratio, goal, verdict)


def table(header, rows):
    widths = [max(len(str(r[i])) for r in list(rows) + [header]) for i in range(len(header))]

    def line(cells):
        return "| " + " | ".join(str(c).ljust(w) for c, w in zip(cells, widths)) + " |"
    return [line(header), "|" + "|".join("-" * (w + 2) for w in widths) + "|"] + [
        line(r) for r in rows]


def machine_line():
    model = "?"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    return (f"{datetime.date.today().isoformat()}, {platform.node() or 'host'}: "
            f"nproc {os.cpu_count()}, {model}, Linux {platform.release()}, "
            f"Xvfb with Mesa software rendering")


def page(sections, loads):
    """The whole report: the machine, one table of every section's rows, then their notes."""
    out = [f"Quivara benchmark, {machine_line()}",
           f"load average before/after the run: {loads[0]} / {loads[1]}", ""]
    out.extend(table(HEADER, [r for s in sections for r in s.rows]))
    for section in sections:
        if section.notes:
            out.append("")
            out.extend(section.notes)
    return "\n".join(out)
