// DBF tables for the exports, on shapelib's DBF API: a table made from a dataset's columns and
// rows, and rows appended to a table of a given structure, columns matched by name.
#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

// The rows of an export as plain values, with the column names and value types of the dataset.
struct TDbfExportData
{
    QStringList names;
    QList<QMetaType> types;
    // Declared text length and decimal places of each column (0 when unknown).
    QList<int> lengths;
    QList<int> decimals;
    QList<QVariantList> rows;
};

// The code page of the tables: Windows Cyrillic, written as language driver 201 in the header.
inline constexpr const char *DbfCodePage = "LDID/201";

// Creates the table anew (an existing file is replaced) with one field per column and writes
// every row. Dates and times are written as text. EFWError when the file cannot be written.
void WriteDbfTable(const QString &path, const TDbfExportData &data);
// Appends the rows to an existing table: each column goes into the table's field of the same
// name (letters compared without regard to case); columns without a field are left out.
void AppendDbfRows(const QString &path, const TDbfExportData &data);
// Creates an empty table with the structure of the template (an existing file is replaced).
void CloneDbfStructure(const QString &templatePath, const QString &path);
// A value as the tables' text: dates "dd.MM.yyyy", date-times with " hh:mm:ss" unless at midnight.
QString DbfValueText(const QVariant &value);
