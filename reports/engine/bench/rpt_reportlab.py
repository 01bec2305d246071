# The baseline of rpt_bench: draws the placed texts of a prepared report (read from a TSV file
# the bench writes) into a PDF with reportlab, in the same fonts, sizes and places, and prints
# the median milliseconds of the drawing and saving alone (reading the file is not timed).
# Usage: python3 rpt_reportlab.py OBJECTS.tsv OUT.pdf RUNS
import statistics
import sys
import time

from reportlab.lib.units import mm
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas

FONT_DIR = "/usr/share/fonts/truetype/dejavu/"
PADDING = 0.5 * mm
PADDING_V = 0.3 * mm
ALIGN_RIGHT = 0x2
ALIGN_HCENTER = 0x4


def read_pages(path):
    pages = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if parts[0] == "page":
                pages.append((float(parts[1]), float(parts[2]), []))
                continue
            x, y, w, h, size = (float(v) for v in parts[0:5])
            bold, align = parts[5] == "1", int(parts[6])
            pages[-1][2].append((x, y, w, h, size, bold, align, parts[7]))
    return pages


def draw(pages, out):
    c = canvas.Canvas(out, pageCompression=1)
    for width, height, objects in pages:
        c.setPageSize((width * mm, height * mm))
        top = height * mm
        for x, y, w, h, size, bold, align, text in objects:
            c.setFont("DejaVuSans-Bold" if bold else "DejaVuSans", size)
            baseline = top - y * mm - PADDING_V - size * 0.8
            if align & ALIGN_RIGHT:
                c.drawRightString((x + w) * mm - PADDING, baseline, text)
            elif align & ALIGN_HCENTER:
                c.drawCentredString((x + w / 2) * mm, baseline, text)
            else:
                c.drawString(x * mm + PADDING, baseline, text)
        c.showPage()
    c.save()


def main():
    pages = read_pages(sys.argv[1])
    runs = int(sys.argv[3])
    pdfmetrics.registerFont(TTFont("DejaVuSans", FONT_DIR + "DejaVuSans.ttf"))
    pdfmetrics.registerFont(TTFont("DejaVuSans-Bold", FONT_DIR + "DejaVuSans-Bold.ttf"))
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        draw(pages, sys.argv[2])
        times.append((time.perf_counter() - start) * 1000.0)
    print("%.1f" % statistics.median(times))


main()
