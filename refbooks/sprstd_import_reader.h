// Reading the rows of a spreadsheet (.xlsx, .xls) or of a DBF table as texts, for the import
// definitions.
#pragma once

#include <QHash>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

// The cells of a file: for a spreadsheet the filled cells of the first sheet, held sparsely by
// row and column; for a table its records, with the field names (upper case) beside them.
struct TImportTable
{
    QStringList fieldNames;
    QList<QStringList> rows;
    QHash<quint64, QString> cells;
    // The highest sheet row holding a filled cell.
    int lastRow = 0;

    // The cell of a sheet row and column (both from 1); empty outside the read area.
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString &text);
    // The value of a record's field (named without regard to case); empty when none.
    QString field(int record, const QString &name) const;
};

// The limits of a sheet: a cell reference past them is refused.
constexpr int kSheetMaxRows = 1048576;
constexpr int kSheetMaxColumns = 16384;
// The characters a cell holds at most; a sheet with a longer cell is refused while it is read.
constexpr int kCellMaxChars = 32767;
// A value quoted in a message: itself, or its first 100 characters followed by "…", so that
// no cell of a file makes a notice of any length.
constexpr int kQuotedValueMax = 100;
QString QuotedValue(const QString &value);

// Each fails with EFWError "Не удалось прочитать файл <path>: <reason>" when the file cannot
// be read as its kind (a missing file says so), and reads nothing then. A sheet reader keeps
// only the columns up to `maxColumn` (0: every column); a reference that does not parse or lies
// past the sheet's limits fails the file. The .xlsx reader inflates each part as it reads it,
// and refuses a cell longer than kCellMaxChars ("ячейка <ref> длиннее 32767 символов") as soon
// as its text passes that length.
TImportTable ReadXlsxRows(const QString &path, int maxColumn = 0);
// Read in a short-lived child process, so that a workbook that breaks the reading library
// fails with a message instead of taking the client down.
TImportTable ReadXlsRows(const QString &path, int maxColumn = 0);
// Called in that child before the workbook is opened (the tests make it break there as the
// library would); none by default. Returns the one it replaces.
using TXlsReadingProbe = void (*)();
TXlsReadingProbe SetXlsReadingProbe(TXlsReadingProbe probe);
// Texts are converted from the table's code page (its language driver, Windows Cyrillic when
// it names none). A header whose records the file cannot hold, or a record that cannot be
// read, fails the file.
TImportTable ReadDbfRows(const QString &path);
// .xls by FreeXL, anything else as .xlsx.
TImportTable ReadSpreadsheetRows(const QString &path, int maxColumn = 0);

// A whole workbook with its types and formats, for the spreadsheet: every sheet, the value of
// each filled cell with its formula as text, and the cell styles where the file stores them.
struct TImportBookBorder
{
    // 0 none, 1 thin, 2 thick
    int style = 0;
    quint32 color = 0; // 0xRRGGBB
};

struct TImportBookStyle
{
    int numberFormat = 0;
    QString formatCode; // a format of the file's own; empty for a built-in one
    QString fontName;
    double fontSize = 0;
    quint32 fontColor = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    // 0 general, 1 left, 2 center, 3 right
    int alignment = 0;
    TImportBookBorder borders[4]; // left, top, right, bottom
};

struct TImportBookCell
{
    enum Type { Number, Text, Boolean, Error, Date };
    int row = 0;    // from 0
    int column = 0; // from 0
    Type type = Text;
    double number = 0; // a number, a date's day number, a boolean as 0 or 1
    QString text;      // a text or an error
    QString formula;   // with its leading "=", empty for a constant
    int style = 0;     // index in TImportBook::styles
};

struct TImportBookSheet
{
    QString name;
    QList<TImportBookCell> cells;
    QList<QRect> merges; // columns and rows from 0
};

struct TImportBook
{
    QList<TImportBookSheet> sheets;
    QList<TImportBookStyle> styles;
};

// The limits of a workbook read whole; past them the file fails like an unreadable one
// ("в книге больше 255 листов", "в книге больше 1000000 заполненных ячеек").
constexpr int kBookMaxSheets = 255;
constexpr int kBookMaxCells = 1000000;

// The .xlsx reader bounds each part as ReadXlsxRows does.
TImportBook ReadXlsxBook(const QString &path);
// Read in a child process as ReadXlsRows; FreeXL gives values and sheet names, no styles.
TImportBook ReadXlsBook(const QString &path);
// .xls by FreeXL, anything else as .xlsx.
TImportBook ReadSpreadsheetBook(const QString &path);
