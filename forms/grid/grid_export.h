// The shown part of a grid as a table of texts, and its writers: spreadsheet (XLSX), HTML,
// tab-separated text, "|"-framed text and XML.
#pragma once

#include <forms/grid/grid_types.h>

#include <QList>
#include <QString>
#include <QVariant>

struct GridExportCell
{
    QString text;
    QVariant value;        // a number (double) or a date (QDateTime) for spreadsheets
    QString format;        // the display pattern of the number or date
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    int span = 1;
    GridCellStyle style;
};

struct GridExportRow
{
    enum Kind { Band, Header, Data, Group, GroupFooter, Footer, DetailCaption, DetailHeader, DetailData, Category };
    Kind kind = Data;
    int level = 0;   // nesting of groups, or the detail level
    int section = 0; // 0: the main columns; n: the columns of detail level n
    QList<GridExportCell> cells;
    QString preview; // the preview line of a data row
};

struct GridExportTable
{
    QString title;
    // Column widths in screen pixels, per section (0 the main columns, n detail level n).
    QList<QList<int>> widths;
    QList<GridExportRow> rows;

    int dataRowCount() const;
};

enum class GridExportFormat { Xlsx, Html, Text, FramedText, Xml };

namespace GridExport {

// Writes the table; on failure answers false with a message in *error.
bool write(const GridExportTable &table, const QString &fileName, GridExportFormat format, QString *error = nullptr);
QString toHtml(const GridExportTable &table);
QString toText(const GridExportTable &table);
// Every line begins and ends with "|", the columns are padded so that the bars line up.
QString toFramedText(const GridExportTable &table);
QString toXml(const GridExportTable &table);
bool writeXlsx(const GridExportTable &table, const QString &fileName, QString *error = nullptr);

} // namespace GridExport
