#!/usr/bin/env python3
"""Checks a program built for macOS by its Mach-O header, as the loader reads
it: the processor, the oldest macOS it runs on, and the libraries it loads.

Usage: check-macho.py PROGRAM ARCH MINOS LIBRARY...
  ARCH     x86_64 or arm64
  MINOS    the deployment target, such as 11.0
  LIBRARY  the install names the program must load, and no others
"""
import struct
import sys

CPU_TYPES = {"x86_64": 0x01000007, "arm64": 0x0100000C}
MH_MAGIC_64 = 0xFEEDFACF
MH_EXECUTE = 2
LC_LOAD_DYLIB = 0xC
LC_BUILD_VERSION = 0x32
PLATFORM_MACOS = 1


def version(packed):
    return f"{packed >> 16}.{(packed >> 8) & 0xFF}"


def read_header(data):
    magic, cputype, _, filetype, ncmds, _, _, _ = struct.unpack_from("<8I", data, 0)
    if magic != MH_MAGIC_64:
        raise ValueError("not a 64-bit Mach-O file")
    offset = 32
    minos = None
    libraries = []
    for _ in range(ncmds):
        cmd, size = struct.unpack_from("<2I", data, offset)
        if cmd == LC_BUILD_VERSION:
            platform, packed = struct.unpack_from("<2I", data, offset + 8)
            if platform == PLATFORM_MACOS:
                minos = version(packed)
        elif cmd == LC_LOAD_DYLIB:
            (name_offset,) = struct.unpack_from("<I", data, offset + 8)
            name = data[offset + name_offset : offset + size].split(b"\0", 1)[0]
            libraries.append(name.decode())
        offset += size
    return cputype, filetype, minos, libraries


def main(argv):
    if len(argv) < 4 or argv[2] not in CPU_TYPES:
        sys.exit(__doc__)
    program, arch, minos, expected = argv[1], argv[2], argv[3], sorted(argv[4:])
    with open(program, "rb") as file:
        cputype, filetype, found_minos, libraries = read_header(file.read())
    faults = []
    if cputype != CPU_TYPES[arch] or filetype != MH_EXECUTE:
        faults.append(f"not an {arch} program")
    if found_minos != minos:
        faults.append(f"runs on macOS {found_minos} and later, not {minos}")
    if sorted(libraries) != expected:
        faults.append(f"loads {', '.join(libraries)}, not {', '.join(expected)}")
    for fault in faults:
        print(f"{program}: {fault}", file=sys.stderr)
    if faults:
        return 1
    print(f"{program}: {arch}, macOS {minos} and later, loads {', '.join(libraries)}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
