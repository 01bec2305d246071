// The refresh loop of report patterns.
#include "report_refresh.h"

#include "report_pattern.h"

#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>
#include <core/model/dmsession.h>

#include <QString>

#include <cmath>

namespace {

// Both loops of RunReportQueries come through here before each query. The callback's cancel flag
// becomes an exception, so the remaining queries are skipped without the loops having to test a
// result.
void progress(const QString &text, int position, int count)
{
    bool cancel = false;
    // Position 1 of 3 gives 33 and 2 of 3 gives 67; 100.0 keeps the division from truncating
    // before the rounding.
    const int percent = count > 0 ? int(std::lround(position * 100.0 / count)) : 0;
    NotifyProgress(MainSession(), text, position, cancel, percent);
    if (cancel)
        throw TIgnorExportException();
}

} // namespace

void RunReportQueries(TReportPattern &pattern)
{
    const QString text = QStringLiteral("Выполнение SQL запроса");
    const int queries = pattern.QueryCount();
    for (int i = 0; i < queries; ++i) {
        progress(text, i, queries);
        pattern.RunQuery(i);
    }
    const int details = pattern.DetailQueryCount();
    for (int i = 0; i < details; ++i) {
        progress(text, i, details);
        pattern.RunDetailQuery(i);
    }
    // Required by the call but not read: all queries have run by now.
    bool cancel = false;
    NotifyProgress(MainSession(), QString(), 0, cancel, 0);
}
