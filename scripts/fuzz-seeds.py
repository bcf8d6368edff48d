#!/usr/bin/env python3
"""Writes the seed corpora of the fuzzers whose inputs are laid out from
whole books: the prebuilt test books (features, its EXTRA subbook) and the
sample book made by mkbook without its sounds (to stay small), in each
fuzzer's input layout (see the comment at the top of fuzz/<name>.cpp).

  scripts/fuzz-seeds.py [--books DIR] [--mkbook PROGRAM]

DIR defaults to ../shared/books/prebuilt beside the checkout, PROGRAM to
build/native/bin/mkbook. Run it again when an input layout changes; the
seeds are committed.
"""
import argparse
import os
import re
import struct
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CORPUS = os.path.join(ROOT, 'fuzz', 'corpus')


def chunk(tag, data):
    return tag.encode() + len(data).to_bytes(3, 'big') + data


def read(path):
    with open(path, 'rb') as f:
        return f.read()


def write(fuzzer, name, data, max_len):
    if len(data) > max_len:
        sys.exit(f'fuzz-seeds: {fuzzer}/{name} is {len(data)} bytes, more than {max_len}')
    folder = os.path.join(CORPUS, fuzzer)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)
    print(f'{fuzzer}/{name}: {len(data)} bytes')


def sample_book(mkbook, out):
    """The sample book without sounds (their marks keep their labels)."""
    with open(os.path.join(ROOT, 'sample', 'sample-dict.txt'), encoding='utf-8') as f:
        lines = f.read().split('\n')
    kept = [re.sub(r'\{snd:[^|}]*\|([^}]*)\}', r'\1', line) for line in lines if not line.startswith('@sound')]
    source = os.path.join(out, 'sample.txt')
    with open(source, 'w', encoding='utf-8') as f:
        f.write('\n'.join(kept))
    book = os.path.join(out, 'book')
    subprocess.run([mkbook, source, book], check=True, stdout=subprocess.DEVNULL)
    return book


def catalogs_of(path, subbooks):
    data = read(path)
    count = int.from_bytes(data[0:2], 'big')
    return data[:16 + 164 * min(count, subbooks)]


def sjis(text):
    return text.encode('cp932')


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--books', default=os.path.join(os.path.dirname(ROOT), 'shared', 'books', 'prebuilt'))
    parser.add_argument('--mkbook', default=os.path.join(ROOT, 'build', 'native', 'bin', 'mkbook'))
    args = parser.parse_args()
    features = os.path.join(args.books, 'features')
    f_text = read(os.path.join(features, 'FEATURES', 'DATA', 'HONMON'))
    e_text = read(os.path.join(features, 'EXTRA', 'DATA', 'HONMON'))
    f_wide = read(os.path.join(features, 'FEATURES', 'GAIJI', 'GAI16F'))
    f_narrow = read(os.path.join(features, 'FEATURES', 'GAIJI', 'GAI16H'))
    with tempfile.TemporaryDirectory() as tmp:
        sample = sample_book(args.mkbook, tmp)
        s_catalogs = read(os.path.join(sample, 'CATALOGS'))
        je_text = read(os.path.join(sample, 'SAMPLEJE', 'DATA', 'HONMON'))
        je_wide = read(os.path.join(sample, 'SAMPLEJE', 'GAIJI', 'GAI16F'))
        je_narrow = read(os.path.join(sample, 'SAMPLEJE', 'GAIJI', 'GAI16H'))

    # whole_book_fuzzer: options, display width / 2, height - 16, chunks.
    gaiji_map = b'# features\nhA121\tu00E9\nhA122\tu00FC\nzA121\tu9AD9\nzA123\tu2460,u20DD\nzA125\t[note]\n'
    whole = 131072
    write('whole_book_fuzzer', 'features', bytes([0x09, 100, 200]) +
          chunk('C', catalogs_of(os.path.join(features, 'CATALOGS'), 2)) + chunk('T', f_text) + chunk('T', e_text) +
          chunk('W', f_wide) + chunk('N', f_narrow) + chunk('S', 'apple\nりんご\npicture'.encode()) +
          chunk('M', gaiji_map), whole)
    write('whole_book_fuzzer', 'features-json-lower-case', bytes([0x74, 30, 40]) +
          chunk('C', catalogs_of(os.path.join(features, 'CATALOGS'), 2)) + chunk('T', f_text) + chunk('T', e_text) +
          chunk('W', f_wide) + chunk('S', 'sound\nはし\nmice'.encode()), whole)
    write('whole_book_fuzzer', 'extra-only', bytes([0x08, 60, 16]) +
          chunk('C', catalogs_of(os.path.join(features, 'CATALOGS'), 2)) + chunk('T', e_text) +
          chunk('S', 'run\nコーヒー'.encode()), whole)
    # The sample's Japanese-English subbook (its second entry) alone.
    je_catalogs = (1).to_bytes(2, 'big') + s_catalogs[2:16] + s_catalogs[16 + 164:16 + 2 * 164]
    write('whole_book_fuzzer', 'sample-je', bytes([0x0B, 120, 120]) + chunk('C', je_catalogs) + chunk('T', je_text) +
          chunk('W', je_wide) + chunk('N', je_narrow) + chunk('S', 'りんご\n赤\nさくら'.encode()), whole)

    # keyword_search_fuzzer: words (nine grid edits, five conditions), text file.
    def keyword(grid, conditions, text):
        words = '\n'.join(grid + [''] * (9 - len(grid)) + conditions)
        data = sjis(words)
        return len(data).to_bytes(2, 'big') + data + text
    write('keyword_search_fuzzer', 'features', keyword(['fruit', '', '', 'red'], [], f_text), whole)
    write('keyword_search_fuzzer', 'features-rows', keyword(['fruit', 'drink', '', 'red', 'hot'], [], f_text), whole)
    write('keyword_search_fuzzer', 'sample-multi', keyword(['果物', '', '', '赤'], ['名詞', '食べ物'], je_text), whole)
    write('keyword_search_fuzzer', 'sample-candidates', keyword([], ['', '', 'り'], je_text), whole)

    # display_model_fuzzer: position, width / 2, height / 2, line height,
    # character width, flags, steps, three bytes per step, text file.
    def display(position, serial, steps, text):
        head = struct.pack('>I', position) + bytes([120, 60, 15, 15, 1 if serial else 0, len(steps)])
        return head + b''.join(bytes(s) for s in steps) + text
    scroll = [(0, 128 + 3, 0), (0, 128 + 40, 0), (1, 3, 0), (0, 128 - 90, 0), (1, 5, 50), (2, 0, 0), (2, 200, 0),
              (3, 40, 30), (4, 0, 0), (5, 0, 0), (6, 0, 0), (0, 255, 0), (1, 2, 0)]
    f_texts = f_text[:6 * 2048]  # the index table, the entries, the menu and copyright
    write('display_model_fuzzer', 'features-serial', display(1360 + 2048, True, scroll, f_texts), 65536)
    write('display_model_fuzzer', 'features-pages', display(142 + 2048, False, scroll, f_texts), 65536)
    write('display_model_fuzzer', 'extra-serial', display(48 + 2048, True, scroll, e_text), 65536)

    # settings_fuzzer: drive mask, a type nibble per drive letter, values
    # (selector, type, 2-byte length, data).
    def settings(drives, types, values):
        mask = sum(1 << (ord(d) - ord('A')) for d in drives)
        nibbles = [types.get(chr(ord('A') + i), 0) for i in range(26)]
        data = struct.pack('>I', mask) + bytes((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, 26, 2))
        for selector, kind, value in values:
            data += bytes([selector, kind]) + len(value).to_bytes(2, 'big') + value
        return data
    dword = lambda v: struct.pack('<I', v & 0xFFFFFFFF)
    sz = lambda text: sjis(text) + b'\0'
    TEST_MODE, TEST_DRIVES, HD_OK, NO_DRIVE_SEARCH, LIMIT, KEYS, KEYWORD, MULTI = range(8)
    SZ, BINARY, DWORD = 1, 3, 4
    fixed, remote, cdrom = 3, 4, 5
    write('settings_fuzzer', 'test-drives', settings('CDQ', {'C': fixed, 'D': cdrom, 'Q': remote}, [
        (TEST_MODE, DWORD, dword(1)), (HD_OK, DWORD, dword(1)), (NO_DRIVE_SEARCH, DWORD, dword(1)),
        (TEST_DRIVES, SZ, sz('C:\\BOOKS\\A\\,C:\\BOOKS\\B,,C:\\表\\')), (LIMIT, DWORD, dword(3)),
        (KEYS, SZ, sz('apple/りんご//run/表')), (KEYWORD, SZ, sz('1013:fruit/1016:red/1013:apple/')),
        (MULTI, SZ, sz('1018:名詞/1019:食べ物/1018:動詞/'))]), 8192)
    write('settings_fuzzer', 'drive-search', settings('CDQ', {'C': fixed, 'D': cdrom, 'Q': remote}, [
        (TEST_MODE, DWORD, dword(0)), (LIMIT, DWORD, dword(-1)), (KEYS, BINARY, b'a/b/c')]), 8192)
    write('settings_fuzzer', 'cdrom-only', settings('CD', {'C': fixed, 'D': cdrom}, [
        (TEST_MODE, DWORD, dword(1)), (NO_DRIVE_SEARCH, DWORD, dword(1)),
        (TEST_DRIVES, SZ, sz('D:\\,C:\\BOOKS\\A\\,d:/')), (LIMIT, SZ, sz('12'))]), 8192)

    # hit_list_fuzzer: steps of an operation, a count and (position, subbook)
    # pairs. Operations: 0 concat, 1 concat in front, 2 intersect, 3 unite,
    # 4 sort, 5 limit.
    def hits(*steps):
        data = b''
        for operation, records in steps:
            data += bytes([operation, len(records)]) + b''.join(bytes(r) for r in records)
        return data
    write('hit_list_fuzzer', 'keyword-rows', hits(
        (0, [(3, 0), (1, 0), (7, 1), (1, 0)]), (3, [(1, 0), (9, 0), (0x80, 2)]),
        (2, [(9, 0), (1, 0), (7, 0), (0x90, 2)]), (4, []), (5, [(0, 0)] * 2)), 4096)
    write('hit_list_fuzzer', 'several-books', hits(
        (0, [(5, 1), (5, 2), (5, 3), (2, 0)]), (1, [(5, 2), (2, 0)]), (3, []), (2, [(5, 3), (5, 1), (2, 0)]),
        (3, [(6, 0), (6, 1), (5, 1), (0xFF, 0), (0x81, 1)]), (4, []), (5, [(0, 0)] * 3)), 4096)

    # gaiji_map_fuzzer: a 2-byte length and a map, then items (code bytes,
    # format, layout byte).
    items = [(0x82, 0xA0, 0, 0), (0x41, 0, 0, 0), (0xA1, 0x21, 0x80, 0), (0xA1, 0x21, 0x83, 0),
             (0x0A, 0, 0, 0), (0x09, 0, 0, 0x42), (0x82, 0x60, 0x23, 0), (0x82, 0x60, 0x01, 0), (0x81, 0xA8, 0x10, 0),
             (0xA1, 0x23, 0x82, 0), (0x20, 0, 0, 0), (0x0A, 0, 0, 0), (0, 0, 0, 0)]
    write('gaiji_map_fuzzer', 'features-map', len(gaiji_map).to_bytes(2, 'big') + gaiji_map +
          b''.join(bytes(i) for i in items), 8192)
    bad_map = b'\xEF\xBB\xBFhA121\tu00E9\r\nzA12\tx\n'
    write('gaiji_map_fuzzer', 'malformed-map', len(bad_map).to_bytes(2, 'big') + bad_map +
          b''.join(bytes(i) for i in items), 8192)


if __name__ == '__main__':
    main()
