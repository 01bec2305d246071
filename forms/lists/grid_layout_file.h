// The ".grid" layout files of the list forms: fixed 344-byte records <-> a grid's layout.
#pragma once

#include <forms/grid/grid_layout.h>

#include <QByteArray>
#include <QString>

class DataGrid;

// A file is one header record, then one record per grid column in the grid's column order,
// then one record per band. Numbers are little-endian; the short texts are windows-1251 with a
// length byte, cut at 50 (names, captions) and 250 (filter values) characters.
namespace GridLayoutFile {

constexpr int RecordSize = 344;
enum RecordKind { HeaderRecord = 0, ColumnRecord = 1, BandRecord = 2 };
// Offsets inside a record.
enum Offset {
    OfsFilterActive = 0,
    OfsBandsShown = 1,
    OfsName = 2,
    OfsVisible = 53,
    OfsKind = 56,
    OfsGroupPanel = 60,
    OfsBand = 64,
    OfsPosition = 68,
    OfsGroupIndex = 72,
    OfsRowIndex = 76,
    OfsSort = 80,
    OfsWidth = 84,
    OfsFooterKind = 88,
    OfsHasFilter = 89,
    OfsFilterText = 90,
    OfsFooterShown = 341,
};
constexpr int NameRoom = 50;
constexpr int FilterRoom = 250;

QByteArray toRecords(const GridLayout &layout);
// False for bytes that are not whole records or whose records carry an unknown kind.
bool fromRecords(const QByteArray &bytes, GridLayout *layout);

// Writes the grid's layout; answers false when the file could not be written.
bool save(const DataGrid *grid, const QString &fileName);
// Clears the grid's filter and applies the file: the header flags, then the bands at their
// stored indexes, then the columns matched by field name (or component name for a column
// without a field), then their filter values. Records without a match are skipped. False when
// the file is missing or unreadable (the grid is then left as it was).
bool load(DataGrid *grid, const QString &fileName);

} // namespace GridLayoutFile
