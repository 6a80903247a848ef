#!/usr/bin/python3
# Says whether a shipped PE file is stripped: no COFF symbols and no debugging sections, read by
# Debian's pefile. With DEBUG_DIR, also that its .gnu_debuglink names a file there whose CRC it
# carries, and that this file holds the debugging information, so a backtrace of the shipped
# file can still be read with the build's copy.
# Usage: pe_stripped.py FILE [DEBUG_DIR]; exit 0 when every check holds, 1 otherwise.
import os
import struct
import sys
import zlib

import pefile

SYMBOL_SIZE = 18  # one COFF symbol table entry


def section_names(pe, data):
    """Section names, the long ones ("/N") looked up in the COFF string table."""
    strings_at = pe.FILE_HEADER.PointerToSymbolTable + SYMBOL_SIZE * pe.FILE_HEADER.NumberOfSymbols
    names = {}
    for s in pe.sections:
        name = s.Name.rstrip(b"\0")
        if name.startswith(b"/") and name[1:].isdigit() and pe.FILE_HEADER.PointerToSymbolTable:
            start = strings_at + int(name[1:])
            name = data[start:data.index(b"\0", start)]
        names[name.decode("latin-1")] = s
    return names


def read(path):
    with open(path, "rb") as f:
        return f.read()


def main():
    path = sys.argv[1]
    debug_dir = sys.argv[2] if len(sys.argv) > 2 else None
    data = read(path)
    pe = pefile.PE(data=data, fast_load=True)
    names = section_names(pe, data)
    problems = []
    if pe.FILE_HEADER.NumberOfSymbols:
        problems.append(f"{pe.FILE_HEADER.NumberOfSymbols} COFF symbols")
    debug = sorted(n for n in names if n.startswith((".debug", ".zdebug", ".stab")))
    if debug:
        problems.append("debugging sections " + " ".join(debug))
    if debug_dir is not None:
        problems += debug_link_problems(names.get(".gnu_debuglink"), debug_dir)
    name = os.path.basename(path)
    if problems:
        print(f"{name}: " + "; ".join(problems))
        return 1
    print(f"{name}: stripped, {len(data)} bytes")
    return 0


def debug_link_problems(link, debug_dir):
    if link is None:
        return ["no .gnu_debuglink to its debugging information"]
    raw = link.get_data()
    target = raw[:raw.index(b"\0")].decode()
    crc_at = (len(target) + 1 + 3) // 4 * 4
    (crc,) = struct.unpack_from("<I", raw, crc_at)
    debug_path = os.path.join(debug_dir, target)
    if not os.path.isfile(debug_path):
        return [f".gnu_debuglink names {target}, which is not in {debug_dir}"]
    debug_data = read(debug_path)
    if zlib.crc32(debug_data) != crc:
        return [f"{debug_path} is not the debugging information of this build (CRC differs)"]
    debug_pe = pefile.PE(data=debug_data, fast_load=True)
    if ".debug_info" not in section_names(debug_pe, debug_data):
        return [f"{debug_path} holds no .debug_info"]
    return []


if __name__ == "__main__":
    sys.exit(main())
