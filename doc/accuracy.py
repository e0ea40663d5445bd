#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The lookup routines' error against the exact level 20*log10(x/db0).

Reads the levels of the host-side routines, which equal the AVR routines
bit for bit, from the accuracy_levels program (built with the tests, in
build/tests/accuracy/). Prints the worst error of each routine in each
table over every 37th db0 from 1280 up (dbmax 65535); with --check
README.md, compares those figures with the README's accuracy table; with
--svg FILE, draws the error of every x from 1 to 65535 for db0 2048 (needs
matplotlib), with a digest of the levels drawn and of the drawing code in
the file's description; with --check-svg FILE, fails unless FILE holds the
digest of the current levels and code (needs no matplotlib).

    doc/accuracy.py build/tests/accuracy/accuracy_levels --svg doc/accuracy.svg
"""
import argparse
import hashlib
import inspect
import math
import re
import subprocess
import sys

DB0_STRIDE = 37
PLOT_DB0 = 2048
# The routines as accuracy_levels and the README name them, in the README's order.
ROUTINES = (("precise", "`log10precise`"), ("lookup", "`log10lookup`"))
TABLES = ((0, "1 to 63"), (1, "64 to 1279"), (2, "1280 to `dbmax`"))


def run(program, *args):
    return subprocess.run([program, *args], check=True, capture_output=True, text=True).stdout.splitlines()


def worst_errors(program, routine):
    """For each table: the largest |error| in dB, every x at which some db0 has its worst,
    and the x and db0 of the largest."""
    largest = [0.0, 0.0, 0.0]
    largest_at = [None, None, None]
    at_x = [set(), set(), set()]
    for line in run(program, routine, "--worst", str(DB0_STRIDE)):
        db0, table, x, error = line.split()
        t = int(table)
        if abs(float(error)) > largest[t]:
            largest[t] = abs(float(error))
            largest_at[t] = (int(x), int(db0))
        at_x[t].add(int(x))
    return [(largest[t], sorted(at_x[t]), largest_at[t]) for t in range(3)]


def x_text(xs):
    words = [str(x) for x in xs]
    return words[0] if len(words) == 1 else ", ".join(words[:-1]) + " or " + words[-1]


def at_text(xs, largest_at):
    """Where the worst lies: the x of every db0's worst where they are a few, else the
    x and db0 of the largest."""
    if len(xs) <= 3:
        return x_text(xs)
    x, db0 = largest_at
    return f"{x} (`db0` {db0})"


def figures(program):
    """Each row as the README gives it: (routine, x range, worst error, at x)."""
    rows = []
    for routine, name in ROUTINES:
        for (t, span), (worst, xs, largest_at) in zip(TABLES, worst_errors(program, routine)):
            rows.append((name, span, f"{worst:.3f} dB", at_text(xs, largest_at)))
    return rows


def readme_rows(path):
    rows = []
    with open(path, encoding="utf-8") as readme:
        for line in readme:
            m = re.fullmatch(r"\| (`log10[a-z]+`) \| ([^|]+) \| ([0-9.]+ dB) \| ([^|]+) \|", line.strip())
            if m:
                rows.append((m[1], m[2], m[3], m[4]))
    return rows


def plot_errors(program, routine):
    xs, errors = [], []
    for line in run(program, routine, str(PLOT_DB0), "65535"):
        x, level = (int(v) for v in line.split())
        xs.append(x)
        errors.append(level / 256.0 - 20.0 * math.log10(x / PLOT_DB0))
    return xs, errors


def plot_digest(program):
    """SHA-256 of the levels that the picture draws and of the code that draws them."""
    digest = hashlib.sha256()
    for routine, _ in ROUTINES:
        for line in run(program, routine, str(PLOT_DB0), "65535"):
            digest.update(f"{routine} {line}\n".encode())
    digest.update(inspect.getsource(draw).encode())
    return digest.hexdigest()


def svg_digest(svg):
    with open(svg, encoding="utf-8") as picture:
        m = re.search(r"<dc:description>levels ([0-9a-f]{64})</dc:description>", picture.read())
    return m[1] if m else None


def draw(program, svg):
    import matplotlib
    matplotlib.use("Agg")  # no display; the file name picks the format
    import matplotlib.pyplot as plt

    matplotlib.rcParams["svg.hashsalt"] = "logtable"  # the same file from the same levels
    # One panel each: log10precise's error is a hundredth of log10lookup's.
    fig, axes = plt.subplots(2, 1, figsize=(8, 6.5), sharex=True)
    for ax, (routine, name) in zip(axes, ROUTINES):
        xs, errors = plot_errors(program, routine)
        ax.plot(xs, errors, linewidth=0.6, color="tab:blue")
        ax.plot(xs[:63], errors[:63], ".", markersize=3, color="tab:blue")  # x is whole: the points are the levels
        ax.set_xscale("log")
        ax.set_xlim(1, 65535)
        for start, end, label in ((1, 64, "table 0, step 2"), (64, 1280, "table 1, step 16"),
                                  (1280, 65535, "table 2, step 256")):
            if start > 1:
                ax.axvline(start, color="grey", linewidth=0.8, linestyle="--")
            ax.text(math.sqrt(start * end), 0.02, label, ha="center", va="bottom", fontsize=9,
                    transform=ax.get_xaxis_transform())
        ax.axhline(0, color="black", linewidth=0.5)
        ax.set_ylabel("level read - exact (dB)")
        ax.set_title(f"{name.strip('`')}, db0 = {PLOT_DB0}, dbmax = 65535")
        ax.grid(True, which="major", linewidth=0.3)
    for bound in (-0.006, 0.006):
        axes[0].axhline(bound, color="tab:red", linewidth=0.8, linestyle=":")
    axes[0].text(1.2, 0.0062, "0.006 dB, the bound for every pair", fontsize=8, color="tab:red", va="bottom")
    axes[0].set_ylim(-0.008, 0.008)
    axes[-1].set_xlabel("x (log scale)")
    fig.tight_layout()
    # The digest lets a check that has no matplotlib tell that the file is current.
    fig.savefig(svg, metadata={"Date": None, "Description": f"levels {plot_digest(program)}"})


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("levels", help="the accuracy_levels program")
    parser.add_argument("--check", metavar="README", help="compare the worst errors with this README's table")
    parser.add_argument("--svg", metavar="FILE", help="draw the error of every x into this file")
    parser.add_argument("--check-svg", metavar="FILE", help="fail unless this picture is drawn from the current levels")
    args = parser.parse_args()

    status = 0
    if args.check_svg:
        found, current = svg_digest(args.check_svg), plot_digest(args.levels)
        if found != current:
            print(f"{args.check_svg} is not drawn from the current levels (levels {found}, now {current}): "
                  f"doc/accuracy.py {args.levels} --svg {args.check_svg}", file=sys.stderr)
            status = 1
        else:
            print(f"{args.check_svg} is drawn from the current levels and code")
        if not (args.check or args.svg):
            return status
    rows = figures(args.levels)
    for name, span, worst, at in rows:
        print(f"{name} (x {span}): worst error {worst} at x = {at}".replace("`", ""))
    if args.check:
        published = readme_rows(args.check)
        if published != rows:
            print(f"{args.check} gives {published}, the routines {rows}", file=sys.stderr)
            status = 1
    if args.svg:
        draw(args.levels, args.svg)
    return status


if __name__ == "__main__":
    sys.exit(main())
