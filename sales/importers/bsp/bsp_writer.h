// The settlement-file writer: a sales report to an airline into a HOT file.
#pragma once

#include "bsp.h"

#include <QList>
#include <QString>
#include <QStringList>

class TpdSaleList;
class TpdScsReport;

// Cuts a group of sales into office blocks: with first and second both above 0 and more than
// `first` sales, the first `first` sales, then blocks of `second` (the last one shorter);
// otherwise the whole group.
QList<TSaleList> SplitOfficeBlocks(const TSaleList &group, int first, int second);

// The sums of the office totals over sales in a currency of `digits` decimals; sales of the
// hidden fare basis are left out.
struct TBspTotals
{
    double gross = 0, remittance = 0, commission = 0, tax = 0;
    void Add(const TBspTotals &other);
    static TBspTotals Of(const TSaleList &sales, int digits);
};

// The export of a report: the log on the file (not silent) and the string list, the tree of the
// sales, then the save unless ONLY_ADMIN_SAVE_BSP is on, the user is outside "ADMINISTRATORS"
// and the log has lines (then the warning "Сохранить отчет с ошибками может только
// администратор" and nothing written). True when the file was written.
bool ExportReportToBsp(TpdScsReport *report, TpdSaleList *sales, const QString &logFileName, QStringList *logLines,
                       bool inspector, bool asia);
