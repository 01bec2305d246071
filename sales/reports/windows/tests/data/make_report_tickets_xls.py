#!/usr/bin/env python3
"""Writes report_tickets.xls, the old-format (BIFF8) workbook of the spreadsheet import tests of
the airline report: one sheet whose text cells are the rows of report_tickets.txt
(tab-separated, UTF-8). The workbook is built by the writer of the web exchange tests' workbook.
Run: python3 make_report_tickets_xls.py (in this folder)."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "../../../../office/tests/data/web_exchange"))
from make_web_sales_xls import compound_file, workbook_stream  # noqa: E402

if __name__ == "__main__":
    with open("report_tickets.txt", encoding="utf-8") as source:
        rows = [line.rstrip("\n").split("\t") for line in source if line.strip()]
    with open("report_tickets.xls", "wb") as out:
        out.write(compound_file(workbook_stream(rows)))
