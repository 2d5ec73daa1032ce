#!/usr/bin/env python3
"""Lists the framing of a compressed document written by the importer's test builder, read with
zlib and struct alone: byte order, type and version, then per chunk its tag, method, uncompressed
size and first payload word."""
import struct
import sys
import zlib

data = open(sys.argv[1], "rb").read()
if data[0:4] == b"-vo-":
    order, name = "<", "little"
elif data[0:4] == b"-ov-":
    order, name = ">", "big"
else:
    sys.exit("no document header")
print("order", name)
_tag, _header_version = struct.unpack(order + "II", data[0:8])
type_name = data[24:56].rstrip(b"\0").decode("ascii")
(version,) = struct.unpack(order + "I", data[56:60])
print("type", type_name, "version", version)


def text(code):
    return struct.pack(">I", code).decode("latin-1")


at = 60
while at + 24 <= len(data):
    intro, _chunk_version, tag, method, stored, size = struct.unpack(order + "6I", data[at:at + 24])
    if text(intro) != "data":
        sys.exit("bad chunk intro at %d" % at)
    payload = data[at + 24:at + 24 + stored]
    if text(method) == "zlib":
        payload = zlib.decompress(payload)
    if len(payload) != size:
        sys.exit("chunk %s: %d bytes, header says %d" % (text(tag), len(payload), size))
    first = struct.unpack(order + "I", payload[0:4])[0] if len(payload) >= 4 else "-"
    print(text(tag), text(method), size, "first", first)
    at += 24 + stored
