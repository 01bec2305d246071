// Reading the rows of a spreadsheet (.xlsx, .xls) or of a DBF table as texts, for the import
// definitions.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The cells of a file: for a spreadsheet the first sheet's rows from sheet row 1 (cell c of
// row r at rows[r - 1][c - 1], missing cells empty); for a table its records, with the field
// names (upper case) beside them.
struct TImportTable
{
    QStringList fieldNames;
    QList<QStringList> rows;

    // The cell of a sheet row and column (both from 1); empty outside the read area.
    QString cell(int row, int column) const;
    // The value of a record's field (named without regard to case); empty when none.
    QString field(int record, const QString &name) const;
};

// Each fails with EFWError "Не удалось прочитать файл <path>: <reason>" when the file cannot
// be read as its kind, and reads nothing then.
TImportTable ReadXlsxRows(const QString &path);
TImportTable ReadXlsRows(const QString &path);
// Texts are converted from the table's code page (its language driver, Windows Cyrillic when
// it names none).
TImportTable ReadDbfRows(const QString &path);
// .xls by FreeXL, anything else as .xlsx.
TImportTable ReadSpreadsheetRows(const QString &path);
