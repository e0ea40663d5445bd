#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The lookup's error against the exact level 20*log10(x/db0).

Reads the levels of the host-side lookup, which equals the AVR routines bit
for bit, from the accuracy_levels program (built with the tests, in
build/tests/accuracy/). Prints the worst error of each table over every
37th db0 from 1280 up (dbmax 65535); with --check README.md, compares those
figures with the README's accuracy table; with --svg FILE, draws the error
of every x from 1 to 65535 for db0 2048 (needs matplotlib).

    doc/accuracy.py build/tests/accuracy/accuracy_levels --svg doc/accuracy.svg
"""
import argparse
import math
import re
import subprocess
import sys

DB0_STRIDE = 37
PLOT_DB0 = 2048
TABLES = ((0, "1 to 63"), (1, "64 to 1279"), (2, "1280 to `dbmax`"))
TABLE_STARTS = (1, 64, 1280)  # of x from 1 up; table 2 runs to 65535


def run(program, *args):
    return subprocess.run([program, *args], check=True, capture_output=True, text=True).stdout.splitlines()


def worst_errors(program):
    """For each table: the largest |error| in dB, and every x at which some db0 has its worst."""
    largest = [0.0, 0.0, 0.0]
    at_x = [set(), set(), set()]
    for line in run(program, "--worst", str(DB0_STRIDE)):
        _, table, x, error = line.split()
        t = int(table)
        largest[t] = max(largest[t], abs(float(error)))
        at_x[t].add(int(x))
    return [(largest[t], sorted(at_x[t])) for t in range(3)]


def x_text(xs):
    words = [str(x) for x in xs]
    return words[0] if len(words) == 1 else ", ".join(words[:-1]) + " or " + words[-1]


def figures(program):
    """Each table's row as the README gives it: (table, x range, worst error, at x)."""
    return [(t, span, f"{worst:.3f} dB", x_text(xs))
            for (t, span), (worst, xs) in zip(TABLES, worst_errors(program))]


def readme_rows(path):
    rows = []
    with open(path, encoding="utf-8") as readme:
        for line in readme:
            m = re.fullmatch(r"\| ([012]) \| ([^|]+) \| ([0-9.]+ dB) \| ([^|]+) \|", line.strip())
            if m:
                rows.append((int(m[1]), m[2], m[3], m[4]))
    return rows


def draw(program, svg):
    import matplotlib
    matplotlib.use("Agg")  # no display; the file name picks the format
    import matplotlib.pyplot as plt

    matplotlib.rcParams["svg.hashsalt"] = "logtable"  # the same file from the same levels
    xs, errors = [], []
    for line in run(program, str(PLOT_DB0), "65535"):
        x, level = (int(v) for v in line.split())
        xs.append(x)
        errors.append(level / 256.0 - 20.0 * math.log10(x / PLOT_DB0))

    fig, ax = plt.subplots(figsize=(8, 4))
    ax.plot(xs, errors, linewidth=0.6, color="tab:blue")
    ax.plot(xs[:63], errors[:63], ".", markersize=3, color="tab:blue")  # x is whole: the points are the levels
    ax.set_xscale("log")
    ax.set_xlim(1, 65535)
    for start, end, name in ((1, 64, "table 0, step 2"), (64, 1280, "table 1, step 16"),
                             (1280, 65535, "table 2, step 256")):
        if start > 1:
            ax.axvline(start, color="grey", linewidth=0.8, linestyle="--")
        ax.text(math.sqrt(start * end), 0.02, name, ha="center", va="bottom", fontsize=9,
                transform=ax.get_xaxis_transform())
    ax.axhline(0, color="black", linewidth=0.5)
    ax.set_xlabel("x (log scale)")
    ax.set_ylabel("level read - exact level (dB)")
    ax.set_title(f"Error of the lookup, db0 = {PLOT_DB0}, dbmax = 65535")
    ax.grid(True, which="major", linewidth=0.3)
    fig.tight_layout()
    fig.savefig(svg, metadata={"Date": None})


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("levels", help="the accuracy_levels program")
    parser.add_argument("--check", metavar="README", help="compare the worst errors with this README's table")
    parser.add_argument("--svg", metavar="FILE", help="draw the error of every x into this file")
    args = parser.parse_args()

    rows = figures(args.levels)
    for t, span, worst, at in rows:
        print(f"table {t} (x {span.replace('`', '')}): worst error {worst} at x = {at}")
    status = 0
    if args.check:
        published = readme_rows(args.check)
        if published != rows:
            print(f"{args.check} gives {published}, the lookup {rows}", file=sys.stderr)
            status = 1
    if args.svg:
        draw(args.levels, args.svg)
    return status


if __name__ == "__main__":
    sys.exit(main())
