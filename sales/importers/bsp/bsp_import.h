// The import of a settlement file into a sales report to an airline: every transaction of the
// file becomes a sale of the report with its coupons, taxes and payments, each transaction
// inside a savepoint of the caller's transaction.
#pragma once

#include <core/base/fw_types.h>

#include <QString>
#include <QStringList>

#include <functional>

class TDMSession;
class TpdSale;
class TpdScsReport;

// The question about a code the books do not hold: (text, number of the book, in-out id) -> 0
// "Пропустить", 1 "Пропустить все", 2 a record chosen from the book (its id in id), 3 "Завести
// новый", 4 "Отменить импорт". The client sets the choice dialog; unset, every question is
// skipped. In silent mode it is never called.
using TBspAskHook = std::function<int(const QString &text, int book, TObjectID &id)>;
TBspAskHook &BspAskHook();

// Reads the file into the report: the log on the log file (created anew) and the string list,
// the file parsed, the header, then the transactions. Failures of the base construction or of
// the parse reach the caller before any sale is made; a failure inside one transaction is a log
// line and rolls that transaction back. A transaction whose ticket and operation already stand
// in the report is skipped with a log line, so a second import of a file adds nothing. The
// report is marked modified; the caller commits.
void ImportReportFromBsp(TDMSession *session, const QString &hotFile, bool noProgress, bool silent,
                         TpdScsReport *report, QStringList *logLines, const QString &logFile);

// The coupons from the last one whose flight date is before the sale's date on move one year on.
void ShiftCouponYears(TpdSale *sale);
