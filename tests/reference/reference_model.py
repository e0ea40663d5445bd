#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""An independent model of the generator, written straight from the rules
of the table design and the file layout, for cross-checking the program.

  reference_model.py DB0 DBMAX            print the expected file bytes
  reference_model.py --check EXE [N]      run EXE over many parameter pairs
                                          and argument forms, compare all
"""
import math
import os
import random
import subprocess
import sys
import tempfile

CRLF = "\r\n"


def status_of(args):
    """Expected (status, message) for an argument list."""
    if len(args) != 2:
        return 1, "Error - bad parameter count!\n"
    for index, (text, name) in enumerate(zip(args, ("db0", "dbmax"))):
        value = scan_d(text)
        message = 'Error - invalid "%s" parameter value!\n' % name
        if value is None:
            return 2 + 2 * index, message
        if not 1280 <= value <= 65535:
            return 3 + 2 * index, message
    return 0, "All done ...\n"


def scan_d(text):
    """Decimal conversion with C's "%d" rules; None when no digits."""
    i = 0
    while i < len(text) and text[i] in " \t\n\v\f\r":
        i += 1
    sign = 1
    if i < len(text) and text[i] in "+-":
        sign = -1 if text[i] == "-" else 1
        i += 1
    start = i
    while i < len(text) and text[i] in "0123456789":
        i += 1
    if i == start:
        return None
    return sign * int(text[start:i])


def round_half_up(v):
    f = math.floor(v)
    return math.ceil(v) if v - f >= 0.5 else f


def table_values(db0, dbmax):
    """The three tables as lists of (x, value)."""
    tables = []
    # table 0: x = 0, 2, ..., 64, with the guard; x = 0 from the line
    l1 = math.log10(1 / db0)
    l2 = math.log10(2 / db0)
    zero = int(((l1 - l2) * 2 / (2 - 1) + l2) * 5120)
    zero = max(zero, -32768)
    t0 = [(0, zero)]
    for x in range(2, 65, 2):
        t0.append((x, round_half_up(math.log10(x / db0 + 1e-10) * 20 * 256)))
    tables.append(t0)
    tables.append([(x, round_half_up(math.log10(x / db0) * 20 * 256)) for x in range(64, 1281, 16)])
    top = (dbmax // 256 + 1) * 256
    tables.append([(x, round_half_up(math.log10(x / db0) * 20 * 256)) for x in range(1280, top + 1, 256)])
    return tables


def db(x, db0):
    return 20 * math.log10(x / db0)


def expected_file(db0, dbmax):
    out = []
    out.append("\t.equ\tlog10rm=%d\t;x value for y=0dB\n" % db0)
    out.append("\t.equ\tlog10rs0=2\t;table 0 step\n")
    out.append("\t.equ\tlog10rr0=64\t;table 0 max\n")
    out.append("\t.equ\tlog10rs1=16\t;table 1 step\n")
    out.append("\t.equ\tlog10rr1=1280\t;table 1 max\n")
    out.append("\t.equ\tlog10rr2=%d\t;table 2 max\n\n" % dbmax)
    headers = [
        (0, 32, 15, 1, db(1, db0), db(64, db0)),
        (4, 80, 12, 4, db(64, db0), db(1280, db0)),
        (5, dbmax // 256, 8, 8, db(1280, db0), db(dbmax, db0)),
    ]
    for number, (values, head) in enumerate(zip(table_values(db0, dbmax), headers)):
        first, last, ibits, fbits, low, high = head
        if number:
            out.append("\n\n")
        out.append("\t;y=20*log10(x/%d) [dB] [fx 8.8], for x=%d...%d [fx %d.%d]\n"
                   % (db0, first, last, ibits, fbits))
        out.append("\t;y range: %.2f to %.2fdB\n" % (low, high))
        out.append("TLog10p%d:" % (number + 1))
        for i, (_, v) in enumerate(values):
            if i % 8 == 0:
                out.append(("\n" if i else "") + "\t.dw\t")
            else:
                out.append(",")
            out.append("%6d" % v)
    return "".join(out).replace("\n", CRLF).encode("ascii")


def argument_cases(rng, count):
    """Parameter pairs and argument spellings, valid and invalid."""
    fixed = [
        ["1280", "1280"], ["1280", "65535"], ["65535", "1280"], ["65535", "65535"],
        ["2048", "65535"], ["5000", "1535"], ["65534", "65535"], ["1279", "2000"],
        ["65536", "2000"], ["2000", "1279"], ["2000", "65536"], ["0x500", "2000"],
        ["+1280", " 1536"], ["1280abc", "1280.9"], ["", "2000"], ["2000", ""],
        ["-", "2000"], ["2000", "+"], ["abc", "xyz"], ["4294968576", "2000"],
        ["2000", "4294968576"], ["-4294965016", "2000"], ["99999999999999999999", "2000"],
        ["\t\n 4096", "4096 dB"], [], ["2000"], ["2000", "3000", "4000"],
    ]
    cases = list(fixed)
    for _ in range(count):
        cases.append([str(rng.randint(1280, 65535)), str(rng.randint(1280, 65535))])
    for _ in range(count // 4):
        cases.append([str(rng.randint(-70000, 140000)), str(rng.randint(-70000, 140000))])
    return cases


def check(exe, count):
    rng = random.Random(20261222)
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        target = os.path.join(work, "logarithm.txt")
        for args in argument_cases(rng, count):
            if os.path.exists(target):
                os.remove(target)
            run = subprocess.run([exe] + args, cwd=work, capture_output=True, timeout=30)
            status, message = status_of(args)
            problems = []
            if run.returncode != status:
                problems.append("status %d, expected %d" % (run.returncode, status))
            if run.stdout != message.encode():
                problems.append("stdout %r, expected %r" % (run.stdout, message))
            if status == 0:
                db0, dbmax = scan_d(args[0]), scan_d(args[1])
                with open(target, "rb") as f:
                    if f.read() != expected_file(db0, dbmax):
                        problems.append("file differs from the model")
            elif os.path.exists(target):
                problems.append("file written on a failed run")
            if problems:
                failures += 1
                print("FAIL %r: %s" % (args, "; ".join(problems)))
    print("%d cases, %d failed" % (len(argument_cases(random.Random(20261222), count)), failures))
    return 1 if failures else 0


def main(argv):
    if len(argv) >= 2 and argv[0] == "--check":
        return check(argv[1], int(argv[2]) if len(argv) > 2 else 300)
    if len(argv) == 2:
        sys.stdout.buffer.write(expected_file(int(argv[0]), int(argv[1])))
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
