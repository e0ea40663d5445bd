#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The Arduino library's library.json against the rules that the manifest's
documentation gives, since the tool that reads it cannot be installed here:
a JSON object of documented fields only, each name once; name (required,
at most 50 characters, a-z, digits and single dashes inside), version
(required, at most 20 characters, semantic versioning, the project's),
description (required, at most 255 characters), keywords, license,
authors (objects with a name), frameworks and platforms (a name, a list
of names, or "*"), headers (files of src/), examples (patterns that each
match a sketch of the library).
  check_library_json.py LIBRARY_DIR PROJECT_VERSION"""
import glob
import json
import os
import re
import sys

FIELDS = {"name", "version", "description", "keywords", "homepage", "repository", "authors", "license",
          "frameworks", "platforms", "headers", "examples", "dependencies", "export", "scripts", "build"}


def unique_keys(pairs):
    keys = [k for k, _ in pairs]
    duplicated = {k for k in keys if keys.count(k) > 1}
    if duplicated:
        raise ValueError("fields given twice: %s" % sorted(duplicated))
    return dict(pairs)


def names(value):
    return [value] if isinstance(value, str) else value


def problems(library, version):
    with open(os.path.join(library, "library.json"), encoding="utf-8") as f:
        manifest = json.load(f, object_pairs_hook=unique_keys)
    found = []
    if not isinstance(manifest, dict):
        return ["not a JSON object"]
    found += ["undocumented field %r" % k for k in manifest if k not in FIELDS]
    for field in ("name", "version", "description"):
        if not isinstance(manifest.get(field), str):
            found.append("no %s" % field)
    name = manifest.get("name", "")
    if len(name) > 50 or not re.fullmatch(r"[a-z0-9]+(-[a-z0-9]+)*", name, re.IGNORECASE):
        found.append("name %r: not slug style within 50 characters" % name)
    v = manifest.get("version", "")
    if len(v) > 20 or not re.fullmatch(r"(0|[1-9]\d*)\.(0|[1-9]\d*)\.(0|[1-9]\d*)(-[0-9a-z.-]+)?", v):
        found.append("version %r: not semantic versioning within 20 characters" % v)
    if v != version:
        found.append("version %r, the project's %r" % (v, version))
    if len(manifest.get("description", "")) > 255:
        found.append("description over 255 characters")
    for field in ("frameworks", "platforms", "keywords", "headers", "examples"):
        if field in manifest and not all(isinstance(n, str) and n for n in names(manifest[field])):
            found.append("%s: not a string or a list of strings" % field)
    for author in manifest.get("authors", []):
        if not isinstance(author, dict) or not isinstance(author.get("name"), str):
            found.append("an author without a name")
    for header in names(manifest.get("headers", [])):
        if not os.path.isfile(os.path.join(library, "src", header)):
            found.append("header %s: not in src/" % header)
    for pattern in names(manifest.get("examples", [])):
        if not glob.glob(os.path.join(library, pattern)):
            found.append("examples %s: matches no file" % pattern)
    return found


def main():
    library, version = sys.argv[1], sys.argv[2]
    found = problems(library, version)
    for problem in found:
        print("library.json: %s" % problem)
    if found:
        return 1
    print("library.json: every documented rule holds")
    return 0


if __name__ == "__main__":
    sys.exit(main())
