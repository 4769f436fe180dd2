#!/usr/bin/env python3
"""version_info.py PROGRAM.exe: prints the version information that Windows
shows in the file's properties (its resources read from the PE file): one
line per text as Key=Value, then Translation=language,code page, then
Icons=N (the icon groups the program carries). Ends with status 1, saying
why, when the file has no version information."""
import struct
import sys


def sections(data):
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE file")
    count = struct.unpack_from("<H", data, pe + 6)[0]
    optional = struct.unpack_from("<H", data, pe + 20)[0]
    table = pe + 24 + optional
    for i in range(count):
        name, vsize, vaddr, rawsize, rawptr = struct.unpack_from("<8sIIII", data, table + 40 * i)
        yield name.rstrip(b"\0"), vaddr, max(vsize, rawsize), rawptr


def resources(data):
    """(type, [(data offset in the file, size)]) for each resource type."""
    for name, vaddr, size, rawptr in sections(data):
        if name != b".rsrc":
            continue
        def at(rva):
            return rawptr + rva - vaddr

        def entries(offset):
            named, numbered = struct.unpack_from("<HH", data, rawptr + offset + 12)
            for i in range(named + numbered):
                ident, target = struct.unpack_from("<II", data, rawptr + offset + 16 + 8 * i)
                yield ident, target

        def leaves(offset):
            for _, target in entries(offset):
                if target & 0x80000000:
                    yield from leaves(target & 0x7FFFFFFF)
                else:
                    rva, length = struct.unpack_from("<II", data, rawptr + target)
                    yield at(rva), length

        found = {}
        for ident, target in entries(0):
            if target & 0x80000000:
                found[ident] = list(leaves(target & 0x7FFFFFFF))
        return found
    return {}


def block(data, offset):
    """A VS_VERSIONINFO-style block: (key, value bytes, children offsets, end)."""
    length, value_length, kind = struct.unpack_from("<HHH", data, offset)
    end = offset + length
    key_end = offset + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[offset + 6:key_end].decode("utf-16-le")
    value_at = (key_end + 2 + 3) & ~3
    value_size = value_length * 2 if kind == 1 else value_length
    value = data[value_at:value_at + value_size]
    child = (value_at + value_size + 3) & ~3
    children = []
    while child < end:
        children.append(child)
        child_length = struct.unpack_from("<H", data, child)[0]
        if child_length == 0:
            break
        child = (child + child_length + 3) & ~3
    return key, value, children


def main():
    data = open(sys.argv[1], "rb").read()
    found = resources(data)
    versions = found.get(16, [])  # RT_VERSION
    if not versions:
        print("no version information")
        return 1
    offset, _ = versions[0]
    key, fixed, children = block(data, offset)
    if key != "VS_VERSION_INFO" or struct.unpack_from("<I", fixed, 0)[0] != 0xFEEF04BD:
        print("version information without its fixed part")
        return 1
    ms, ls = struct.unpack_from("<II", fixed, 8)
    print("FixedFileVersion={}.{}.{}.{}".format(ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF))
    for child in children:
        name, _, tables = block(data, child)
        if name == "StringFileInfo":
            for table in tables:
                _, _, strings = block(data, table)
                for string in strings:
                    k, v, _ = block(data, string)
                    print("{}={}".format(k, v.decode("utf-16-le").rstrip("\0")))
        elif name == "VarFileInfo":
            for var in tables:
                k, v, _ = block(data, var)
                language, code_page = struct.unpack_from("<HH", v, 0)
                print("{}=0x{:04x},{}".format(k, language, code_page))
    print("Icons={}".format(len(found.get(14, []))))  # RT_GROUP_ICON
    return 0


if __name__ == "__main__":
    sys.exit(main())
