// Reading the rows of a spreadsheet (.xlsx, .xls) or of a DBF table as texts, for the import
// definitions.
#pragma once

#include <QHash>
#include <QList>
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
