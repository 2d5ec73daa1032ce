#!/usr/bin/env python3
"""Recomputes the mixer fader and chorus rate-fraction texts of a list written by the importer's
value-text test and compares them. Every step is rounded to a 32-bit float as the C++ code's float
arithmetic is; the pitch table is rebuilt from its definition (2^(j/60 - 20))."""
import math
import struct
import sys


def f32(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


def from_bits(bits):
    return struct.unpack('<f', struct.pack('<I', bits))[0]


def trunc_int(x):
    return int(math.trunc(x))


VALUES = [f32(2.0 ** -20)] + [f32(2.0 ** (j / 60.0 - 20.0)) for j in range(1, 2401)]
STEPS = [f32(VALUES[j + 1] - VALUES[j]) for j in range(2400)] + [0.0]


def volume_text(x):
    scaled = f32(f32(2.37) * x)
    square = f32(x * x)
    fourth = f32(square * square)
    gain = f32(f32(scaled * fourth) + f32(f32(0.7923) * square))
    if not gain > 0.0:
        return '-inf'
    decibels = f32(f32(math.log(gain)) * f32(8.685889))
    return '%2.0f' % decibels


def fraction_text(rate):
    x = f32(f32(f32(math.log(rate)) * f32(17.31234)) - f32(36.37632))
    k = trunc_int(f32(f32(x * f32(0.083333336)) + f32(103.531364)))
    a = f32(f32(k * 12.0) - f32(1236.3763))
    r = f32(x - a)
    b = f32(f32(a * 5.0) + f32(1381.8816))
    i = trunc_int(b)
    i = (i + 0x8000) % 0x10000 - 0x8000
    if i > 2399:
        c = VALUES[2400]
    elif i < 0:
        c = 0.0
    else:
        c = f32(VALUES[i] + f32(f32(b - i) * STEPS[i]))
    if r > 3.0:
        v, form = f32(4.0 * c), '%.0f/%.0f.'
    elif r < -3.0:
        v, form = c, '%.0f/%.0fT'
    else:
        v, form = f32(2.0 * c), '%.0f/%.0f'
    if v >= f32(0.8):
        return form % (1.0, v)
    return form % (f32(1.0 / v), 1.0)


def main():
    mismatches = 0
    count = 0
    with open(sys.argv[1]) as lines:
        for line in lines:
            kind, bits, rest = line.rstrip('\n').split(' ', 2)
            given = rest[1:-1]
            value = from_bits(int(bits))
            expected = volume_text(value) if kind == 'volume' else fraction_text(value)
            count += 1
            if expected != given:
                mismatches += 1
                print('%s %r: C++ %r, Python %r' % (kind, value, given, expected))
    if mismatches:
        print('%d of %d texts differ' % (mismatches, count))
        return 1
    print('%d texts match' % count)
    return 0


if __name__ == '__main__':
    sys.exit(main())
