// The list of finance check reports.
#include "fin_check_report.h"

#include <forms/lists/brx_db_grid.h>

// Turns a table of column descriptions into read-only grid columns, and builds the list of cash
// reports from such a table. The field serves as both column name and data field, so it must be
// unique within a grid.
void AddFinReportColumns(DataGrid *grid, std::initializer_list<TFinReportColumn> columns)
{
    for (const TFinReportColumn &c : columns) {
        GridColumn column;
        column.name = QLatin1String(c.field);
        column.fieldName = QLatin1String(c.field);
        // Captions hold Cyrillic text and are decoded as UTF-8, while field names are plain ASCII
        // and go through Latin-1.
        column.caption = QString::fromUtf8(c.caption);
        column.editor.kind = c.kind;
        column.width = c.width;
        column.readOnly = true;
        grid->addColumn(column);
    }
}

TFormFinCheckReport::TFormFinCheckReport(QWidget *owner, const QString &keySuffix)
    : TFormFlowDocNumDat(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Кассовые отчеты"));
    AddFinReportColumns(DBGrid(), {{"Mol.Name", "Кассир (менеджер)", GridColumnKind::Text, 160},
                                   {"FrNum", "Регистратор №", GridColumnKind::Text, 100},
                                   {"FrOpenDat", "Смена открыта", GridColumnKind::DateTime, 120},
                                   {"FrDat", "Смена закрыта", GridColumnKind::DateTime, 120}});
}
