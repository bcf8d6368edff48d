#!/usr/bin/env python3
"""Fails when a shipped source folder includes a header against the layer order.

    check-layers.py [SOURCE_ROOT]     (default: the checkout holding this script)
    check-layers.py --self-test

Reads every `#include "folder/..."` line of the shipped folders. A folder may
include its own headers and those of lower layers, never of a higher layer or
of another folder of its own layer. A win/ sub-folder belongs to its parent's
layer; code outside win/ folders never includes a win/ header. Tools, tests,
fuzzers and benchmarks may include anything and are not read. A folder with
sources that is in neither list fails the check until it is placed.
"""
import os
import re
import sys
import tempfile

# Lowest first. Folders of one layer do not include each other.
LAYERS = [
    ["resources"],             # resource ids, plain #defines
    ["platform"],
    ["settings", "wordflex"],
    ["book"],
    ["search"],
    ["text"],                  # decoded text is read for a search hit
    ["media", "history"],
    ["app"],
    ["cli"],
]
# wordflex.dll links nothing of the program: it takes only the inline helpers of platform/.
ONLY = {"wordflex": {"platform"}}
UNCHECKED = {"tools", "tests", "fuzz", "bench"}
# Edges that are being removed; each names the files on both sides.
KNOWN_EXCEPTIONS = []

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c", ".rc")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
RANK = {folder: rank for rank, layer in enumerate(LAYERS) for folder in layer}


def is_win(path):
    return "win" in path.split("/")[:-1]


def check_edge(source, target):
    """None when `source` (a file) may include `target` (a header path), else why not."""
    src, dst = source.split("/")[0], target.split("/")[0]
    if is_win(target) and not is_win(source):
        return "code outside win/ includes a win/ header"
    if dst in UNCHECKED:
        return f"shipped code includes {dst}/"
    if src == dst:
        return None
    if src in ONLY and dst not in ONLY[src]:
        return f"{src}/ includes only {', '.join(sorted(ONLY[src]))}/"
    if dst not in RANK:
        return None  # not a folder of the project (a system or library header)
    if RANK[dst] > RANK[src]:
        return f"{src}/ is below {dst}/"
    if RANK[dst] == RANK[src]:
        return f"{src}/ and {dst}/ are one layer and do not include each other"
    return None


def shipped_files(root):
    folders = []
    unknown = []
    for name in sorted(os.listdir(root)):
        path = os.path.join(root, name)
        if not os.path.isdir(path) or name.startswith(".") or name == "build" or name in UNCHECKED:
            continue
        has_sources = any(f.endswith(SOURCE_SUFFIXES) for _, _, files in os.walk(path) for f in files)
        if name in RANK:
            folders.append(name)
        elif has_sources:
            unknown.append(name)
    files = []
    for folder in folders:
        for base, dirs, names in os.walk(os.path.join(root, folder)):
            dirs.sort()
            for name in sorted(names):
                if name.endswith(SOURCE_SUFFIXES):
                    files.append(os.path.relpath(os.path.join(base, name), root).replace(os.sep, "/"))
    return files, unknown


def check(root, out=sys.stdout):
    files, unknown = shipped_files(root)
    problems = [f"{name}/: a source folder outside the layer order; add it to LAYERS or UNCHECKED"
                for name in unknown]
    used_exceptions = set()
    edges = 0
    for source in files:
        with open(os.path.join(root, source), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                match = INCLUDE.match(line)
                if not match or "/" not in match.group(1):
                    continue
                target = match.group(1)
                if target.split("/")[0] != source.split("/")[0]:
                    edges += 1
                why = check_edge(source, target)
                if why and (source, target) in KNOWN_EXCEPTIONS:
                    used_exceptions.add((source, target))
                    continue
                if why:
                    problems.append(f"{source}:{number}: #include \"{target}\": {why}")
    for source, target in used_exceptions:
        print(f"check-layers: known exception, being removed: {source} includes {target}", file=out)
    order = " < ".join(", ".join(layer) for layer in LAYERS)
    if problems:
        for problem in problems:
            print(f"check-layers: {problem}", file=out)
        print(f"check-layers: {len(problems)} include(s) against the order {order}", file=out)
        return 1
    print(f"check-layers: {len(files)} files, {edges} includes between folders, all with the order",
          file=out)
    return 0


def self_test():
    """The check on small trees: a clean one passes, each kind of back edge fails."""
    cases = [
        ("clean", {"book/a.cpp": '#include "platform/file.h"\n#include "book/book.h"\n',
                   "app/win/w.cpp": '#include "platform/win/cp932.h"\n#include "text/text.h"\n',
                   "tests/t.cpp": '#include "app/win/app.h"\n'}, 0),
        ("upward", {"book/gaiji.cpp": '#include "text/text.h"\n'}, 1),
        ("sideways", {"media/m.cpp": '  #  include "history/history.h"\n'}, 1),
        ("win header outside win/", {"text/t.cpp": '#include "book/win/gaiji_draw.h"\n'}, 1),
        ("wordflex beyond platform", {"wordflex/w.cpp": '#include "settings/settings.h"\n'}, 1),
        ("shipped code includes tests", {"cli/c.cpp": '#include "tests/support/x.h"\n'}, 1),
        ("unplaced folder", {"lookup/l.cpp": '#include "app/a.h"\n'}, 1),
        ("known exception", {"text/win/known.cpp": '#include "app/win/app.h"\n'}, 0),
        ("known exception names one file", {"text/win/other.cpp": '#include "app/win/app.h"\n'}, 1),
    ]
    # The exception mechanism is tried with an exception of the test's own.
    saved = list(KNOWN_EXCEPTIONS)
    KNOWN_EXCEPTIONS[:] = [("text/win/known.cpp", "app/win/app.h")]
    failed = 0
    for name, tree, expected in cases:
        with tempfile.TemporaryDirectory() as root:
            for path, text in tree.items():
                os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                    f.write(text)
            with open(os.devnull, "w") as quiet:
                code = check(root, quiet)
        if code != expected:
            print(f"check-layers self-test: {name}: exit {code}, expected {expected}")
            failed += 1
    KNOWN_EXCEPTIONS[:] = saved
    print(f"check-layers self-test: {len(cases) - failed} of {len(cases)} cases as expected")
    return 1 if failed else 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) > 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root = argv[1] if len(argv) == 2 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    return check(root)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
