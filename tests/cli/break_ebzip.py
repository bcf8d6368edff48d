#!/usr/bin/env python3
# break_ebzip.py FILE.ebz FIRST: every slice of an ebzip file from FIRST on
# becomes a zlib stream that does not inflate (the index rebuilt to match).
import sys

f, first = sys.argv[1], int(sys.argv[2])
b = open(f, 'rb').read()
size = int.from_bytes(b[8:14], 'big')
w = 2 if size < 1 << 16 else 3 if size < 1 << 24 else 4 if size < 1 << 32 else 5
level = b[5] & 15
n = (size + (2048 << level) - 1) // (2048 << level)
idx = [int.from_bytes(b[22 + i * w:22 + (i + 1) * w], 'big') for i in range(n + 1)]
turn = 1 << (8 * w)
pos, slices = 22 + (n + 1) * w, []
for i in range(n):
    length = (idx[i + 1] - idx[i]) % turn or turn
    slices.append(b[pos:pos + length] if i < first else b'\x78\x9c\xff\xff')
    pos += length
out = bytearray(b[:22] + bytes((n + 1) * w))
for i, s in enumerate(slices + [b'']):
    out[22 + i * w:22 + (i + 1) * w] = (len(out) % turn).to_bytes(w, 'big')
    out += s
open(f, 'wb').write(out)
