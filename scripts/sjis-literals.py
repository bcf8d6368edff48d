#!/usr/bin/env python3
"""Mirrors C++ sources with their narrow literals in Shift JIS (code page 932).

    sjis-literals.py SOURCE_ROOT MIRROR_ROOT

GCC compiles the project with -fexec-charset=CP932; clang (the fuzz build)
knows only UTF-8. For clang the sources are mirrored under MIRROR_ROOT with
every non-ASCII character of an ordinary narrow string or character literal
written as octal escapes of its CP932 bytes, so the compiled bytes are the
same as GCC's. Wide and Unicode literals (L, u, U, u8), raw strings, comments
and code stay as written. Each mirrored file starts with a #line directive
naming the original, so diagnostics and __FILE__ point there, and lines keep
their numbers. Only files whose mirrored text changes are rewritten, so
unchanged files keep their times and are not rebuilt; mirrored files whose
original is gone (moved or deleted) are removed, so nothing builds from them.
"""
import os
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".hh", ".inc", ".cpp", ".cc", ".cxx", ".c", ".ipp")
SKIP_DIRS = {".git", "build", "Testing"}
PREFIX_CHARS = set("LuU8R")


def literal_prefix(text, quote):
    """The identifier characters right before a quote (L, u8, R, ...)."""
    i = quote
    while i > 0 and text[i - 1] in PREFIX_CHARS:
        i -= 1
    # Part of a longer identifier (e.g. a macro argument 'xL"..."')? Then no prefix.
    if i > 0 and (text[i - 1].isalnum() or text[i - 1] == "_"):
        return None
    return text[i:quote]


def escape_cp932(ch):
    try:
        data = ch.encode("cp932")
    except UnicodeEncodeError:
        return ch  # GCC rejects it too; leave it for the compiler to report
    return "".join("\\%03o" % b for b in data)


def convert(text):
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c == "/" and text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(text[i:j])
            i = j
        elif c == "/" and text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(text[i:j])
            i = j
        elif c in "\"'":
            prefix = literal_prefix(text, i)
            if prefix is not None and prefix.endswith("R") and c == '"':
                # Raw string: copied unchanged up to )delim".
                k = text.find("(", i)
                delim = text[i + 1:k]
                end = text.find(")" + delim + '"', k)
                j = n if end < 0 else end + len(delim) + 2
                out.append(text[i:j])
                i = j
                continue
            if prefix is None and c == "'":
                out.append(c)  # a digit separator (1'000) or part of a name
                i += 1
                continue
            narrow = prefix is not None and prefix == ""
            j = i + 1
            piece = [c]
            while j < n and text[j] != c and text[j] != "\n":
                if text[j] == "\\" and j + 1 < n:
                    piece.append(text[j:j + 2])
                    j += 2
                    continue
                ch = text[j]
                piece.append(escape_cp932(ch) if narrow and ord(ch) > 0x7F else ch)
                j += 1
            if j < n and text[j] == c:
                piece.append(c)
                j += 1
            out.append("".join(piece))
            i = j
        else:
            # Copy a run of ordinary characters at once.
            j = i + 1
            while j < n and text[j] not in "\"'/":
                j += 1
            out.append(text[i:j])
            i = j
    return "".join(out)


def mirror(source_root, mirror_root):
    source_root = os.path.abspath(source_root)
    mirror_root = os.path.abspath(mirror_root)
    written = 0
    mirrored = set()
    for dirpath, dirnames, filenames in os.walk(source_root):
        dirnames[:] = [d for d in dirnames
                       if d not in SKIP_DIRS and not d.startswith("build-")
                       and os.path.join(dirpath, d) != mirror_root]
        for name in filenames:
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            src = os.path.join(dirpath, name)
            rel = os.path.relpath(src, source_root)
            dst = os.path.join(mirror_root, rel)
            try:
                with open(src, encoding="utf-8") as f:
                    text = f.read()
            except (UnicodeDecodeError, OSError):
                continue
            mirrored.add(rel)
            quoted = src.replace("\\", "\\\\").replace('"', '\\"')
            result = '#line 1 "%s"\n%s' % (quoted, convert(text))
            try:
                with open(dst, encoding="utf-8") as f:
                    if f.read() == result:
                        continue
            except (OSError, UnicodeDecodeError):
                pass
            os.makedirs(os.path.dirname(dst), exist_ok=True)
            tmp = dst + ".tmp%d" % os.getpid()
            with open(tmp, "w", encoding="utf-8") as f:
                f.write(result)
            os.replace(tmp, dst)
            written += 1
    prune(mirror_root, mirrored)
    return written


def prune(mirror_root, mirrored):
    """Removes the mirror's sources that have no original any more."""
    for dirpath, dirnames, filenames in os.walk(mirror_root, topdown=False):
        for name in filenames:
            path = os.path.join(dirpath, name)
            if name.endswith(SOURCE_SUFFIXES) and os.path.relpath(path, mirror_root) not in mirrored:
                os.remove(path)
        if dirpath != mirror_root and not os.listdir(dirpath):
            os.rmdir(dirpath)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    mirror(sys.argv[1], sys.argv[2])
