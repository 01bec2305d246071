// The shown part of a grid as a table of texts, and its writers: spreadsheet (XLSX), HTML,
// tab-separated text, "|"-framed text and XML.
#pragma once

#include <forms/grid/grid_types.h>

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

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

// Takes the rows of an export one at a time; answers false to stop.
using GridExportSink = std::function<bool(const GridExportRow &row)>;

// The rows of an export made one at a time as the writer asks for them, so that an export of
// 100,000 rows never holds them all. `rows` hands every row in order to the sink and answers
// false as soon as the sink does; a writer may walk the rows more than once (the framed text
// measures its columns first).
struct GridExportStream
{
    QString title;
    QList<QList<int>> widths;
    int rowCount = 0; // rows expected, for the progress of the wait window
    std::function<bool(const GridExportSink &sink)> rows;

    // What a writer reads of the cells; a stream may leave out the rest to be quicker.
    enum Need { Texts = 1, Values = 2, Styles = 4, All = Texts | Values | Styles };
    // The rows with only what `needs` asks for: without Values no value or format, without
    // Styles no style, and with Values but without Texts a cell that has a value may have no
    // text. Empty: `rows` serves every writer.
    std::function<bool(const GridExportSink &sink, int needs)> rowsFor;
    // `rowsFor` when there is one, else `rows`.
    bool walk(const GridExportSink &sink, int needs) const;

    // The rows of a table made beforehand.
    static GridExportStream of(const GridExportTable &table);
};

// The wait window of long grid operations (exports), set by the forms: `begin` shows it with
// a caption and the number of steps, `step` moves it on and answers false when the user
// cancelled, `end` closes it. Parts left empty are not called.
struct GridWaitHook
{
    std::function<void(const QString &caption, int total)> begin;
    std::function<bool(int done)> step;
    std::function<void()> end;
};

namespace GridExport {

// The wait window every export reports to (none by default).
void setWaitHook(const GridWaitHook &hook);
const GridWaitHook &waitHook();
// The message of an export the user cancelled.
QString cancelledMessage();

// Writes the rows into a temporary file beside the target and puts it in the target's place
// only when every row was written: a failed or cancelled export leaves no file (and an older
// file of that name as it was). On failure answers false with a message in *error.
bool write(const GridExportStream &stream, const QString &fileName, GridExportFormat format,
           QString *error = nullptr);
bool write(const GridExportTable &table, const QString &fileName, GridExportFormat format, QString *error = nullptr);
QString toHtml(const GridExportTable &table);
QString toText(const GridExportTable &table);
// Every line begins and ends with "|", the columns are padded so that the bars line up.
QString toFramedText(const GridExportTable &table);
QString toXml(const GridExportTable &table);
bool writeXlsx(const GridExportTable &table, const QString &fileName, QString *error = nullptr);

} // namespace GridExport
