#!/usr/bin/env python3
"""What an SVG picture of ours draws, read from rsvg-convert's PNG of it and from the SVG's
own elements (as XML): the marks of a scan's band by kind and row, or the moments of an
analysis by kind and time. Prints what it found; exit 1 when it is not what was wanted.

  svg_picture.py band SVG PNG --locked N --no-lock N --not-receivable N --repeats N --within LO HI
  svg_picture.py rates SVG PNG --duration S --lines N [--moment KIND@SECONDS ...]
"""
import argparse
import struct
import sys
import xml.etree.ElementTree as ET
import zlib

NS = '{http://www.w3.org/2000/svg}'

# The colours the pictures draw with (tools/picture): every pixel of a mark's inside is one.
QUALITY = ['#d7191c', '#f07c1a', '#e0c100', '#8cc63f', '#1a9641']
KINDS = {'locked': QUALITY, 'no-lock': ['#5a6b7d'], 'not-receivable': ['#3a6fb0'], 'repeat': ['#c026d3']}
MOMENTS = {'continuity': '#e4002b', 'pcr': '#ff8c00', 'sync': '#7b2fbe'}


def rgb(hex_colour):
    return tuple(int(hex_colour[i:i + 2], 16) for i in (1, 3, 5))


def read_png(path):
    """(width, height, rows of (r, g, b) tuples) of an 8-bit RGB or RGBA PNG, not interlaced."""
    data = open(path, 'rb').read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise ValueError(path + ': not a PNG')
    at, idat, header = 8, b'', None
    while at < len(data):
        length, kind = struct.unpack('>I4s', data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b'IHDR':
            header = struct.unpack('>IIBBBBB', body)
        elif kind == b'IDAT':
            idat += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError('%s: PNG form %d/%d/%d not read here' % (path, depth, colour, interlace))
    bpp = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - bpp] if i >= bpp else 0
            up = previous[i]
            corner = previous[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append([tuple(line[x * bpp:x * bpp + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def near(a, b):
    return all(abs(x - y) <= 2 for x, y in zip(a, b))


def column_runs(rows, x_from, x_to, y_from, y_to, colours):
    """The runs of neighbouring columns that hold a pixel of one of the colours: one a mark."""
    wanted = [rgb(c) for c in colours]
    runs, inside = [], False
    for x in range(max(0, int(x_from)), min(len(rows[0]), int(x_to) + 1)):
        hit = any(any(near(rows[y][x], w) for w in wanted) for y in range(max(0, int(y_from)), min(len(rows), int(y_to) + 1)))
        if hit and not inside:
            runs.append([x, x])
        if hit:
            runs[-1][1] = x
        inside = hit
    return runs


def svg_elements(path):
    root = ET.parse(path).getroot()
    if root.tag != NS + 'svg':
        raise ValueError(path + ': not an SVG document')
    if any(True for _ in root.iter(NS + 'script')):
        raise ValueError(path + ': holds a script')
    return root


def small_text(root, least=10):
    return [t.text for t in root.iter(NS + 'text') if float(t.get('font-size', '0')) < least]


def band(args):
    root = svg_elements(args.svg)
    _, _, rows = read_png(args.png)
    problems = ['text too small to read: %r' % small_text(root)] if small_text(root) else []
    # The rows are the panels' grey grounds, H above V.
    grounds = [r for r in root.iter(NS + 'rect') if r.get('fill') == '#f6f6f6']
    row_tops = sorted({float(r.get('y')) for r in grounds})
    height = float(grounds[0].get('height'))
    left = min(float(r.get('x')) for r in grounds)
    right = max(float(r.get('x')) + float(r.get('width')) for r in grounds)
    found = {}
    for kind, colours in KINDS.items():
        found[kind] = sum(len(column_runs(rows, left, right, top - 8, top + height, colours)) for top in row_tops)
    ticks = [float(t.text) for t in root.iter(NS + 'text') if t.get('class') == 'tick']
    print('marks: %s; rows %d; frequency ticks %g to %g MHz' % (
        ', '.join('%s %d' % kv for kv in found.items()), len(row_tops), min(ticks), max(ticks)))
    for kind, want in (('locked', args.locked), ('no-lock', args.no_lock), ('not-receivable', args.not_receivable),
                       ('repeat', args.repeats)):
        if found[kind] != want:
            problems.append('%d %s marks drawn, wanted %d' % (found[kind], kind, want))
    if len(row_tops) != 2:
        problems.append('%d rows, wanted one for H and one for V' % len(row_tops))
    low, high = args.within
    if not (min(ticks) <= low and max(ticks) >= high and max(ticks) - min(ticks) < 4 * (high - low + 1000)):
        problems.append('the axis %g..%g does not fit the band %g..%g' % (min(ticks), max(ticks), low, high))
    return problems


def rates(args):
    root = svg_elements(args.svg)
    _, _, rows = read_png(args.png)
    problems = ['text too small to read: %r' % small_text(root)] if small_text(root) else []
    x_axis = [g for g in root.iter(NS + 'g') if g.get('class') == 'x-axis'][0]
    ticks = [(float(t.get('x')), float(t.text)) for t in x_axis.iter(NS + 'text')]
    (x0, s0), (x1, s1) = ticks[0], ticks[-1]
    plot = [r for r in root.iter(NS + 'rect') if r.get('stroke') == '#333'][0]
    top = float(plot.get('y'))
    lines = len(list(root.iter(NS + 'polyline')))
    print('x axis %g to %g s; %d lines' % (s0, s1, lines))
    if not (s0 == 0 and s1 >= args.duration and s1 < 2 * args.duration + 1):
        problems.append('the time axis %g..%g s does not fit %g s' % (s0, s1, args.duration))
    if lines != args.lines:
        problems.append('%d lines drawn, wanted %d' % (lines, args.lines))
    seconds_at = lambda x: s0 + (x - x0) * (s1 - s0) / (x1 - x0)
    drawn = {}
    for kind, colour in MOMENTS.items():
        # The ticks' strip above the chart, where each moment is drawn solid.
        drawn[kind] = [seconds_at((a + b) / 2) for a, b in column_runs(rows, x0, x1, top - 10, top - 3, [colour])]
        print('%s marks at %s s' % (kind, ', '.join('%.3f' % s for s in drawn[kind]) or 'none'))
    for want in args.moment:
        kind, at = want.split('@')
        if not any(abs(s - float(at)) <= args.duration / 100 for s in drawn[kind]):
            problems.append('no %s mark at %s s' % (kind, at))
    for kind in MOMENTS:
        if drawn[kind] and not any(w.startswith(kind + '@') for w in args.moment):
            problems.append('%s marks drawn where none was planted' % kind)
    return problems


def main():
    parser = argparse.ArgumentParser()
    sub = parser.add_subparsers(dest='picture', required=True)
    b = sub.add_parser('band')
    r = sub.add_parser('rates')
    for p in (b, r):
        p.add_argument('svg')
        p.add_argument('png')
    for name in ('--locked', '--no-lock', '--not-receivable', '--repeats'):
        b.add_argument(name, type=int, required=True)
    b.add_argument('--within', type=float, nargs=2, required=True)
    r.add_argument('--duration', type=float, required=True)
    r.add_argument('--lines', type=int, required=True)
    r.add_argument('--moment', action='append', default=[])
    args = parser.parse_args()
    problems = band(args) if args.picture == 'band' else rates(args)
    for p in problems:
        print('wrong: ' + p)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
