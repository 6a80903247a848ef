#!/usr/bin/python3
# Prints a PE file's version resource as Debian's pefile reads it: the fixed file and product
# versions, then each StringFileInfo value, one "NAME: VALUE" line each.
import sys

import pefile

pe = pefile.PE(sys.argv[1], fast_load=True)
pe.parse_data_directories(directories=[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_RESOURCE"]])
if not getattr(pe, "VS_FIXEDFILEINFO", None):
    sys.exit(f"{sys.argv[1]}: no version resource")


def dotted(ms, ls):
    return f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"


fixed = pe.VS_FIXEDFILEINFO[0]
print("fixed file version:", dotted(fixed.FileVersionMS, fixed.FileVersionLS))
print("fixed product version:", dotted(fixed.ProductVersionMS, fixed.ProductVersionLS))
for info in getattr(pe, "FileInfo", [[]])[0]:
    for table in getattr(info, "StringTable", []):
        for name, value in table.entries.items():
            print(f"{name.decode()}: {value.decode()}")
