// The data session of a report: the main session, or the MS SQL Server session of the login.
#include "report_sessions.h"

#include "form_pd_report_info.h"

#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>

#include <QPointer>

namespace {

// Holds one process-wide guarded pointer to the reports session and chooses from it the session a
// report runs on. SetReportsSession fills the slot, and ChooseDataSession reads it back through
// ReportsSession and connects it on demand. The QPointer turns null when the session is deleted,
// so a later read gives none instead of a dangling pointer.
QPointer<TDMSession> &slot()
{
    static QPointer<TDMSession> session;
    return session;
}

} // namespace

TDMSession *ReportsSession()
{
    return slot().data();
}

void SetReportsSession(TDMSession *session)
{
    slot() = session;
}

TDMSession *ChooseDataSession(const TpdReportInfo *info, TDMSession *mainSession, QString *error)
{
    // Emptied first, so a text left from an earlier call cannot pass for a failure of this one.
    if (error)
        error->clear();
    if (!info || info->TypeSession()->ValueIndex() != TpdReportInfo::ReportsSession)
        return mainSession;
    TDMSession *reports = ReportsSession();
    const QString prefix = QStringLiteral("Ошибка подключения: ");
    if (!reports) {
        if (error)
            *error = prefix + QStringLiteral("соединение с MS SQL Server не настроено (нет mssql.bin)");
        return nullptr;
    }
    if (!reports->Connected()) {
        try {
            reports->Connect();
        } catch (const EFWError &e) {
            if (error)
                *error = prefix + e.message();
        }
    }
    return reports;
}

QString QueryScriptSuffix(const TDMSession *session)
{
    if (!session)
        return QString();
    // inherits() goes by class name and also matches derived classes, so the driver headers are
    // not needed here.
    if (session->inherits("TSDIBSession"))
        return QStringLiteral("ib");
    if (session->inherits("TSDOraSession"))
        return QStringLiteral("ora");
    if (session->inherits("TSDMSSession"))
        return QStringLiteral("ms");
    return QString();
}
