"""Reads what the tests need from a Windows shortcut (.lnk, the Shell Link format): its working
folder and the strings it holds."""

import struct

HAS_ID_LIST, HAS_LINK_INFO, HAS_NAME, HAS_RELATIVE_PATH, HAS_WORKING_DIR = 1, 2, 4, 8, 16
HAS_ARGUMENTS, HAS_ICON, IS_UNICODE = 32, 64, 128


def read(path):
    """{"working_dir", "relative_path", "arguments", "icon", "name"} (None when absent) and
    "raw": the file's bytes."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"\x4c\x00\x00\x00":
        raise ValueError(f"{path} is not a shortcut")
    flags = struct.unpack_from("<I", data, 0x14)[0]
    at = 0x4C
    if flags & HAS_ID_LIST:
        at += 2 + struct.unpack_from("<H", data, at)[0]
    if flags & HAS_LINK_INFO:
        at += struct.unpack_from("<I", data, at)[0]
    found = {"raw": data}
    for flag, key in ((HAS_NAME, "name"), (HAS_RELATIVE_PATH, "relative_path"),
                      (HAS_WORKING_DIR, "working_dir"), (HAS_ARGUMENTS, "arguments"),
                      (HAS_ICON, "icon")):
        found[key] = None
        if flags & flag:
            count = struct.unpack_from("<H", data, at)[0]
            at += 2
            if flags & IS_UNICODE:
                found[key] = data[at:at + 2 * count].decode("utf-16-le")
                at += 2 * count
            else:
                found[key] = data[at:at + count].decode("latin-1")
                at += count
    # Wine counts the closing NUL in each string's length.
    for key in ("name", "relative_path", "working_dir", "arguments", "icon"):
        if found[key] is not None:
            found[key] = found[key].rstrip("\0")
    return found
