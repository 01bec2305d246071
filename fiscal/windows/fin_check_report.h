// "Кассовые отчеты": the list of finance check reports, the shift documents of the cashiers on
// their registrars.
#pragma once

#include <flow/windows/flow_doc_lists.h>

#include <forms/grid/grid_types.h>

#include <initializer_list>

class DataGrid;

// A read-only column of the report's grids.
struct TFinReportColumn
{
    const char *field;
    const char *caption;
    GridColumnKind kind;
    int width;
};
void AddFinReportColumns(DataGrid *grid, std::initializer_list<TFinReportColumn> columns);

class TFormFinCheckReport : public TFormFlowDocNumDat
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "12017")
    Q_CLASSINFO("ModuleName", "fin_.bpl")
    Q_CLASSINFO("PDClass", "TpdFinCheckReport")
    Q_CLASSINFO("PDListClass", "TpdFinCheckReportList")
public:
    Q_INVOKABLE explicit TFormFinCheckReport(QWidget *owner = nullptr, const QString &keySuffix = QString());
};
