#!/usr/bin/env python3
"""Pixel difference of two PNG screenshots of the same size (8-bit RGB or RGBA, as the game
writes them), with nothing but Python's standard library.

Usage: tools/pngdiff.py A.png B.png [--tolerance N]
Prints the share of pixels whose red, green or blue differ by more than N (default 0), the
largest difference of a channel and the mean difference over all colour channels. Exits 1 when
a pixel differs by more than the tolerance, 2 when the files cannot be compared.
"""
import struct
import sys
import zlib


def read_png(path):
    with open(path, 'rb') as f:
        data = f.read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise ValueError(f'{path}: not a PNG file')
    pos, idat, header = 8, [], None
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            header = struct.unpack('>IIBBBBB', body)
        elif kind == b'IDAT':
            idat.append(body)
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError(f'{path}: only 8-bit RGB or RGBA without interlacing is read')
    channels = 4 if colour == 6 else 3
    raw = zlib.decompress(b''.join(idat))
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, row = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = row[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                row[i] = (row[i] + left) & 0xFF
            elif kind == 2:
                row[i] = (row[i] + up) & 0xFF
            elif kind == 3:
                row[i] = (row[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                row[i] = (row[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append(row)
        previous = row
    return width, height, channels, rows


def main(argv):
    args = [a for a in argv[1:] if not a.startswith('--')]
    tolerance = 0
    if '--tolerance' in argv:
        tolerance = int(argv[argv.index('--tolerance') + 1])
        args.remove(str(tolerance))
    if len(args) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        wa, ha, ca, a = read_png(args[0])
        wb, hb, cb, b = read_png(args[1])
    except (OSError, ValueError, zlib.error) as e:
        print(e, file=sys.stderr)
        return 2
    if (wa, ha) != (wb, hb):
        print(f'sizes differ: {wa}x{ha} and {wb}x{hb}', file=sys.stderr)
        return 2
    over, largest, total = 0, 0, 0
    for ra, rb in zip(a, b):
        for x in range(wa):
            d = max(abs(ra[x * ca + k] - rb[x * cb + k]) for k in range(3))
            total += sum(abs(ra[x * ca + k] - rb[x * cb + k]) for k in range(3))
            largest = max(largest, d)
            over += d > tolerance
    pixels = wa * ha
    print(f'{100.0 * over / pixels:.3f}% of pixels differ by more than {tolerance}; '
          f'largest {largest}, mean {total / (3 * pixels):.4f}')
    return 1 if over else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
