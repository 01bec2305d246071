#!/usr/bin/env python3
"""Writes web_sales.xls, the internet-sale workbook of the web exchange tests: an old-format
(BIFF8) workbook of one sheet whose text cells are the rows of web_sales.txt (tab-separated,
UTF-8). The compound file holds one stream, "Workbook", padded to the size that keeps it out
of the mini stream. Run: python3 make_web_sales_xls.py (in this folder)."""
import struct

ENDOFCHAIN, FREESECT, FATSECT, NOSTREAM = 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFD, 0xFFFFFFFF


def record(kind, data=b""):
    return struct.pack("<HH", kind, len(data)) + data


def bof(kind):
    return record(0x0809, struct.pack("<HHHHII", 0x0600, kind, 0x0DBB, 0x07CC, 0, 6))


def unicode_string(text):
    raw = text.encode("utf-16-le")
    return struct.pack("<HB", len(text), 1) + raw


def workbook_stream(rows):
    strings, index = [], {}
    for row in rows:
        for cell in row:
            if cell not in index:
                index[cell] = len(strings)
                strings.append(cell)
    total = sum(len(row) for row in rows)
    sst = record(0x00FC, struct.pack("<II", total, len(strings)) + b"".join(unicode_string(s) for s in strings))
    name = "Sheet1".encode("latin-1")

    def globals_part(sheet_offset):
        sheet = record(0x0085, struct.pack("<IBB", sheet_offset, 0, 0) + struct.pack("<BB", len(name), 0) + name)
        return bof(0x0005) + record(0x0042, struct.pack("<H", 1200)) + sheet + sst + record(0x000A)

    head = globals_part(0)
    head = globals_part(len(head))
    columns = max(len(row) for row in rows)
    sheet = bof(0x0010) + record(0x0200, struct.pack("<IIHHH", 0, len(rows), 0, columns, 0))
    for r, row in enumerate(rows):
        for c, cell in enumerate(row):
            sheet += record(0x00FD, struct.pack("<HHHI", r, c, 0x0F, index[cell]))
    sheet += record(0x000A)
    stream = head + sheet
    return stream + b"\0" * max(0, 4096 - len(stream))


def compound_file(stream):
    sectors = (len(stream) + 511) // 512
    data = stream + b"\0" * (sectors * 512 - len(stream))
    directory_sector = 1 + sectors
    fat = [FATSECT] + [i + 1 for i in range(1, sectors)] + [ENDOFCHAIN, ENDOFCHAIN]
    fat += [FREESECT] * (128 - len(fat))
    header = b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + b"\0" * 16
    header += struct.pack("<HHHHH", 0x003E, 0x0003, 0xFFFE, 9, 6) + b"\0" * 6
    header += struct.pack("<IIIIIIIII", 0, 1, directory_sector, 0, 4096, ENDOFCHAIN, 0, ENDOFCHAIN, 0)
    header += struct.pack("<I", 0) + struct.pack("<I", FREESECT) * 108

    def entry(name, kind, child, start, size):
        raw = (name + "\0").encode("utf-16-le") if name else b""
        return (raw + b"\0" * (64 - len(raw)) + struct.pack("<HBB", len(raw), kind, 1 if name else 0)
                + struct.pack("<III", NOSTREAM, NOSTREAM, child) + b"\0" * 16 + struct.pack("<I", 0)
                + b"\0" * 16 + struct.pack("<IIi", start, size, 0))

    directory = entry("Root Entry", 5, 1, ENDOFCHAIN, 0) + entry("Workbook", 2, NOSTREAM, 1, len(stream))
    directory += entry("", 0, NOSTREAM, 0, 0) * 2
    return header + struct.pack("<128I", *fat) + data + directory


if __name__ == "__main__":
    with open("web_sales.txt", encoding="utf-8") as source:
        rows = [line.rstrip("\n").split("\t") for line in source if line.strip()]
    with open("web_sales.xls", "wb") as out:
        out.write(compound_file(workbook_stream(rows)))
