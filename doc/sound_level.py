#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The sound level meter's pictures: doc/weighting.svg, the A and C
weightings' responses beside the standard's formulae and class 1
acceptance limits, and doc/burst.svg, the F, S, VU and peak readings of a
200 ms tone burst.

Reads the measurements from the weighting_levels program (built with the
tests, in build/tests/accuracy/), the host models that the simulated tests
hold to the parts sample for sample. With --svg DIR, draws both pictures
into DIR (plain SVG, no library needed), each with a digest of the
measurements it draws and of the drawing code in its description; with
--check-svg DIR, fails unless both pictures hold the digests of the current
measurements and code.

    doc/sound_level.py build/tests/accuracy/weighting_levels --svg doc
"""
import argparse
import hashlib
import inspect
import math
import os
import re
import subprocess
import sys

RATES = (9600, 16000, 32000, 48000)
COLOURS = {9600: "#1f77b4", 16000: "#2ca02c", 32000: "#ff7f0e", 48000: "#d62728"}
POLES = (20.598997, 107.65265, 737.86223, 12194.217)
# The class 1 acceptance limits of each band: above, below (None: none).
CLASS_1 = {10: (3.5, None), 12.5: (3.0, None), 16: (2.5, 4.5), 20: (2.5, 2.5), 25: (2.5, 2.0), 31.5: (2.0, 2.0),
           40: (1.5, 1.5), 50: (1.5, 1.5), 63: (1.5, 1.5), 80: (1.5, 1.5), 100: (1.5, 1.5), 125: (1.5, 1.5),
           160: (1.5, 1.5), 200: (1.4, 1.4), 250: (1.4, 1.4), 315: (1.4, 1.4), 400: (1.4, 1.4), 500: (1.4, 1.4),
           630: (1.4, 1.4), 800: (1.4, 1.4), 1000: (1.1, 1.1), 1250: (1.4, 1.4), 1600: (1.6, 1.6),
           2000: (1.6, 1.6), 2500: (1.6, 1.6), 3150: (1.6, 1.6), 4000: (1.6, 1.6), 5000: (2.1, 2.1),
           6300: (2.1, 2.6), 8000: (2.1, 3.1), 10000: (2.6, 3.6), 12500: (3.0, 6.0), 16000: (3.5, 17.0),
           20000: (4.0, None)}


def formula(curve, f):
    f1, f2, f3, f4 = POLES
    ff = f * f
    if curve == "C":
        return 20 * math.log10(f4 * f4 * ff / ((ff + f1 * f1) * (ff + f4 * f4))) + 0.062
    ra = f4 * f4 * ff * ff / ((ff + f1 * f1) * math.sqrt((ff + f2 * f2) * (ff + f3 * f3)) * (ff + f4 * f4))
    return 20 * math.log10(ra) + 2.000


def run(program, mode):
    return subprocess.run([program, mode], check=True, capture_output=True, text=True).stdout.splitlines()


class Panel:
    """A plot area of an SVG: data coordinates to the picture's."""

    def __init__(self, out, left, top, width, height, xs, ys, log_x, title, x_label, y_label):
        self.out, self.left, self.top, self.width, self.height = out, left, top, width, height
        self.xs, self.ys, self.log_x = xs, ys, log_x
        out.append(f'<rect x="{left}" y="{top}" width="{width}" height="{height}" fill="none" stroke="black"/>')
        out.append(f'<text x="{left + width / 2:.1f}" y="{top - 8}" text-anchor="middle" font-size="13">{title}</text>')
        out.append(f'<text x="{left + width / 2:.1f}" y="{top + height + 34}" text-anchor="middle" font-size="11">{x_label}</text>')
        out.append(f'<text x="{left - 38}" y="{top + height / 2:.1f}" text-anchor="middle" font-size="11" '
                   f'transform="rotate(-90 {left - 38} {top + height / 2:.1f})">{y_label}</text>')

    def x(self, v):
        lo, hi = self.xs
        if self.log_x:
            v, lo, hi = math.log10(v), math.log10(lo), math.log10(hi)
        return self.left + (v - lo) / (hi - lo) * self.width

    def y(self, v):
        lo, hi = self.ys
        v = min(max(v, lo), hi)
        return self.top + (hi - v) / (hi - lo) * self.height

    def ticks(self, xticks, yticks):
        for v, label in xticks:
            px = self.x(v)
            self.out.append(f'<line x1="{px:.1f}" y1="{self.top}" x2="{px:.1f}" y2="{self.top + self.height}" stroke="#ddd"/>')
            self.out.append(f'<text x="{px:.1f}" y="{self.top + self.height + 14}" text-anchor="middle" font-size="10">{label}</text>')
        for v in yticks:
            py = self.y(v)
            self.out.append(f'<line x1="{self.left}" y1="{py:.1f}" x2="{self.left + self.width}" y2="{py:.1f}" stroke="#ddd"/>')
            self.out.append(f'<text x="{self.left - 5}" y="{py + 3:.1f}" text-anchor="end" font-size="10">{v:g}</text>')

    def line(self, points, colour, width=1.2, dash=None):
        path = " ".join(f"{self.x(px):.1f},{self.y(py):.1f}" for px, py in points)
        style = f' stroke-dasharray="{dash}"' if dash else ""
        self.out.append(f'<polyline points="{path}" fill="none" stroke="{colour}" stroke-width="{width}"{style}/>')

    def dots(self, points, colour):
        for px, py in points:
            self.out.append(f'<circle cx="{self.x(px):.1f}" cy="{self.y(py):.1f}" r="2.2" fill="{colour}"/>')

    def label(self, v_x, v_y, text, colour="black", anchor="start"):
        self.out.append(f'<text x="{self.x(v_x):.1f}" y="{self.y(v_y):.1f}" font-size="10" fill="{colour}" '
                        f'text-anchor="{anchor}">{text}</text>')


def svg(width, height, body, digest, title):
    return "\n".join([f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
                      f'viewBox="0 0 {width} {height}" font-family="sans-serif">',
                      f"<title>{title}</title>", f"<desc>levels {digest}</desc>",
                      f'<rect width="{width}" height="{height}" fill="white"/>', *body, "</svg>", ""])


FREQUENCY_TICKS = [(10, "10"), (31.5, "31.5"), (100, "100"), (315, "315"), (1000, "1k"), (3150, "3.15k"),
                   (10000, "10k"), (20000, "20k")]


def draw_weighting(lines):
    measured = {}
    for line in lines:
        rate, band, f, a, c = line.split()
        measured.setdefault(int(rate), []).append((float(band), float(f), float(a), float(c)))
    body = []
    curve_f = [10 * 10 ** (i / 100) for i in range(0, 334)]
    for column, (curve, index, ys, yticks) in enumerate((("A", 2, (-75, 5), range(-70, 1, 10)),
                                                          ("C", 3, (-16, 4), range(-15, 4, 5)))):
        top = Panel(body, 70 + 420 * column, 40, 350, 230, (10, 24000), ys, True,
                    f"{curve} weighting: measured beside the formula", "Hz", "dB")
        top.ticks(FREQUENCY_TICKS, yticks)
        top.line([(f, formula(curve, f)) for f in curve_f], "black", 1.0)
        for rate in RATES:
            top.dots([(m[1], m[index]) for m in measured[rate]], COLOURS[rate])
        bottom = Panel(body, 70 + 420 * column, 340, 350, 230, (10, 24000), (-4, 4), True,
                       f"{curve}: measured less the formula, class 1 limits", "Hz", "dB")
        bottom.ticks(FREQUENCY_TICKS, range(-4, 5, 1))
        bands = sorted(CLASS_1)
        exact = [1000 * 10 ** ((i - 20) / 10) for i in range(len(bands))]
        bottom.line([(f, CLASS_1[b][0]) for f, b in zip(exact, bands)], "grey", 1.0, "4 3")
        bottom.line([(f, -CLASS_1[b][1]) for f, b in zip(exact, bands) if CLASS_1[b][1] is not None], "grey", 1.0, "4 3")
        for bound in (-0.5, 0.5):
            bottom.line([(10, bound), (24000, bound)], "#999", 0.6, "1 2")
        for rate in RATES:
            points = [(m[1], m[index] - formula(curve, m[1])) for m in measured[rate]]
            bottom.line(points, COLOURS[rate], 1.0)
            bottom.dots(points, COLOURS[rate])
        bottom.label(12, 3.4, "class 1", "grey")
        bottom.label(12, 0.6, "0.5 dB", "#999")
    for i, rate in enumerate(RATES):
        body.append(f'<circle cx="{80 + 130 * i}" cy="600" r="4" fill="{COLOURS[rate]}"/>')
        body.append(f'<text x="{90 + 130 * i}" y="604" font-size="11">{rate} samples/s</text>')
    return body


BURST_COLOURS = (("F", "#1f77b4"), ("S", "#2ca02c"), ("VU", "#ff7f0e"), ("peak", "#d62728"))


def draw_burst(lines):
    rows = [[float(v) for v in line.split()] for line in lines]
    body = []
    panel = Panel(body, 70, 40, 600, 300, (0, 2000), (-40, 3), False,
                  "A 200 ms burst of 1 kHz from silence: each reading against its steady tone's", "ms", "dB")
    panel.ticks([(t, str(t)) for t in range(0, 2001, 200)], range(-40, 1, 5))
    body.append(f'<rect x="{panel.x(200):.1f}" y="{panel.top}" width="{panel.x(400) - panel.x(200):.1f}" '
                f'height="{panel.height}" fill="#f0f0f0"/>')
    for column, (name, colour) in enumerate(BURST_COLOURS, start=1):
        panel.line([(r[0], r[column]) for r in rows], colour, 1.4)
        body.append(f'<line x1="{500}" y1="{60 + 16 * column}" x2="{520}" y2="{60 + 16 * column}" stroke="{colour}" stroke-width="2"/>')
        body.append(f'<text x="{526}" y="{64 + 16 * column}" font-size="11">{name}</text>')
    panel.line([(0, -1.0), (2000, -1.0)], "#1f77b4", 0.6, "2 3")
    panel.line([(0, -7.4), (2000, -7.4)], "#2ca02c", 0.6, "2 3")
    panel.label(1990, -0.6, "F: -1.0 dB, the standard's", "#1f77b4", "end")
    panel.label(1990, -7.0, "S: -7.4 dB, the standard's", "#2ca02c", "end")
    return body


PICTURES = (("weighting.svg", "response", draw_weighting, 840, 620,
             "The A and C weightings measured at four sample rates, beside the formulae and the class 1 limits"),
            ("burst.svg", "burst", draw_burst, 700, 380,
             "The F, S, VU and peak readings of a 200 ms tone burst"))


def digest_of(lines, draw):
    digest = hashlib.sha256()
    for line in lines:
        digest.update(f"{line}\n".encode())
    for code in (draw, Panel, svg, formula):
        digest.update(inspect.getsource(code).encode())
    return digest.hexdigest()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("levels", help="the weighting_levels program")
    parser.add_argument("--svg", metavar="DIR", help="draw the pictures into this folder")
    parser.add_argument("--check-svg", metavar="DIR", help="fail unless the pictures there are drawn from the current measurements")
    args = parser.parse_args()
    status = 0
    for name, mode, draw, width, height, title in PICTURES:
        lines = run(args.levels, mode)
        current = digest_of(lines, draw)
        if args.svg:
            with open(os.path.join(args.svg, name), "w", encoding="utf-8", newline="\n") as out:
                out.write(svg(width, height, draw(lines), current, title))
        if args.check_svg:
            path = os.path.join(args.check_svg, name)
            with open(path, encoding="utf-8") as picture:
                found = re.search(r"<desc>levels ([0-9a-f]{64})</desc>", picture.read())
            if not found or found[1] != current:
                print(f"{path} is not drawn from the current measurements: "
                      f"doc/sound_level.py {args.levels} --svg {args.check_svg}", file=sys.stderr)
                status = 1
            else:
                print(f"{path} is drawn from the current measurements and code")
    return status


if __name__ == "__main__":
    sys.exit(main())
