// The list of finance check reports.
#include "fin_check_report.h"

#include <forms/lists/brx_db_grid.h>

TFormFinCheckReport::TFormFinCheckReport(QWidget *owner, const QString &keySuffix)
    : TFormFlowDocNumDat(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Кассовые отчеты"));
    const struct
    {
        const char *field, *caption;
        GridColumnKind kind;
        int width;
    } columns[] = {{"Mol.Name", "Кассир (менеджер)", GridColumnKind::Text, 160},
                   {"FrNum", "Регистратор №", GridColumnKind::Text, 100},
                   {"FrOpenDat", "Смена открыта", GridColumnKind::DateTime, 120},
                   {"FrDat", "Смена закрыта", GridColumnKind::DateTime, 120}};
    for (const auto &c : columns) {
        GridColumn column;
        column.name = QLatin1String(c.field);
        column.fieldName = QLatin1String(c.field);
        column.caption = QString::fromUtf8(c.caption);
        column.editor.kind = c.kind;
        column.width = c.width;
        column.readOnly = true;
        DBGrid()->addColumn(column);
    }
}
