"""Byte surgery on the game's pictures: a PNG's chunks taken apart and put together with their
CRCs made right (a header claiming another size, the image data cut short, a palette file
without its palette, a chunk whose length says nearly 2 GB), and a progressive JPEG given more
scans than any picture needs."""

import math
import struct
import zlib

__all__ = ["huge_chunk", "idat_cut_short", "palette_without_plte", "png_chunks", "png_file",
           "scans_appended", "with_size"]


def scans_appended(progressive, count):
    """The progressive JPEG with `count` more scans of its luminance's AC coefficients, 12
    bytes each: one end-of-band run over every block, which libjpeg walks block by block."""
    at = progressive.index(b"\xff\xc2")
    height, width = struct.unpack(">HH", progressive[at + 5:at + 9])
    blocks = math.ceil(width / 8) * math.ceil(height / 8)
    run = blocks.bit_length() - 1
    # AC table 1: one code, "0", for a run of 2^run plus `run` bits; padded with ones.
    bits = "0" + format(blocks - (1 << run), f"0{run}b")
    bits += "1" * (-len(bits) % 8)
    data = bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))
    assert len(data) == 2 and b"\xff" not in data
    table = b"\xff\xc4\x00\x14\x11" + bytes([1] + [0] * 15) + bytes([run << 4])
    scan = b"\xff\xda\x00\x08\x01\x01\x01\x01\x3f\x00" + data
    return progressive[:-2] + table + scan * count + b"\xff\xd9"


def png_chunks(data):
    """A PNG file's chunks as [type, data] lists."""
    chunks, at = [], 8
    while at + 12 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        chunks.append([kind, data[at + 8:at + 8 + length]])
        at += 12 + length
    return chunks


def png_file(chunks):
    out = b"\x89PNG\r\n\x1a\n"
    for kind, body in chunks:
        out += struct.pack(">I", len(body)) + kind + body
        out += struct.pack(">I", zlib.crc32(kind + body))
    return out


def with_size(data, width=None, height=None):
    """The PNG file with its header's width or height changed, its CRC made right."""
    chunks = png_chunks(data)
    old_width, old_height = struct.unpack(">II", chunks[0][1][:8])
    size = struct.pack(">II", old_width if width is None else width,
                       old_height if height is None else height)
    chunks[0][1] = size + chunks[0][1][8:]
    return png_file(chunks)


def idat_cut_short(data):
    at = 8
    for kind, body in png_chunks(data):
        if kind == b"IDAT":
            return data[:at + 8 + len(body) // 2]
        at += 12 + len(body)
    raise AssertionError("no IDAT")


def palette_without_plte(data):
    """The picture as an 8-bit palette file (IHDR and IDAT of one), its PLTE left out."""
    chunks = png_chunks(data)
    width, height = struct.unpack(">II", chunks[0][1][:8])
    rows = b"".join(b"\0" + bytes(width) for _ in range(height))
    return png_file([[b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0)],
                     [b"IDAT", zlib.compress(rows)], [b"IEND", b""]])


def huge_chunk(data):
    """A text chunk whose length says nearly 2 GB, right after the header."""
    chunks = png_chunks(data)
    text = bytearray(png_file([[b"tEXt", b"Comment\0" + b"x" * 64]])[8:])
    text[0:4] = struct.pack(">I", 0x7FFFFFF0)
    return png_file(chunks[:1]) + bytes(text) + png_file(chunks[1:])[8:]
