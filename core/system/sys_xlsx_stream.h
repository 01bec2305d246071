// A spreadsheet (.xlsx) of one sheet written row by row in one pass: the sheet's XML is
// deflated while it is made, so that memory stays flat however many rows are written.
#pragma once

#include <QString>
#include <QStringView>

#include <memory>

class QIODevice;

// How a cell looks: number format, font, fill, border and horizontal alignment.
struct XlsxCellFormat
{
    enum Border { NoBorder, ThinBorder, TopThinBorder };
    enum Align { GeneralAlign, LeftAlign, CenterAlign, RightAlign };

    QString numberFormat; // empty: the general format
    bool bold = false;
    int background = -1; // 0xRRGGBB, or -1 for none
    int fontColor = -1;  // 0xRRGGBB, or -1 for the default
    Border border = NoBorder;
    Align align = GeneralAlign;

    bool operator==(const XlsxCellFormat &other) const = default;
};

// Writes into a seekable device open for writing (a QSaveFile, say): the column widths first,
// then the rows in increasing order and the cells of a row from left to right, then `finish`.
// Strings are written inline, numbers as the shortest text that reads back to the same double.
// A failed write makes every later call do nothing and `finish` answer false.
class XlsxStreamWriter
{
public:
    explicit XlsxStreamWriter(QIODevice *device);
    ~XlsxStreamWriter();
    XlsxStreamWriter(const XlsxStreamWriter &) = delete;
    XlsxStreamWriter &operator=(const XlsxStreamWriter &) = delete;

    // The index of a format for the cells (0 is the default format); equal formats share one.
    int addFormat(const XlsxCellFormat &format);
    // A column's width in characters, as the spreadsheet's column width dialog counts them;
    // only before the first row.
    void setColumnWidth(int column, double width);

    // Starts a row (0 is the first), with its outline level (0–7) for grouped rows.
    void beginRow(int row, int outlineLevel = 0);
    void writeNumber(int column, double value, int format = 0);
    // Texts longer than a cell holds (32,767 characters) are cut there.
    void writeString(int column, QStringView text, int format = 0);
    void writeBlank(int column, int format);
    // Merges the cells of a row from `firstColumn` to `lastColumn`; the first cell's content
    // shows over the range.
    void mergeCells(int row, int firstColumn, int lastColumn);

    // Ends the sheet and writes the rest of the workbook; false when anything failed.
    bool finish();
    QString errorString() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
