# SPDX-License-Identifier: MIT
# The README's program for each way in, as files to build: between
# "<!-- way in: WAY FILE -->" and "<!-- end way in -->", the first fenced
# block is FILE and the second the lines that build it, written to
# DIR/WAY/FILE and DIR/WAY/lines.sh (DIR/WAY made here). Used by
# .ci/fresh-machine.sh against the package and by the suite against the
# build tree (tests/readme).
#   awk -v dir=DIR -f tools/readme_ways_in.awk README.md
index($0, "<!-- way in: ") == 1 {
    split(substr($0, 14), w, " ")
    way = dir "/" w[1]
    file = w[2]
    system("mkdir '" way "'")
    block = 0
    next
}
way && $0 == "<!-- end way in -->" { way = ""; next }
way && /^```/ { if (inside) block++; inside = !inside; next }
way && inside { print > (way "/" (block == 0 ? file : "lines.sh")) }
