// Where the report framework's text lists live, and the settings descriptions of Const.list.
#include "report_lists.h"

#include "form_pd_report_params.h"

#include <core/model/dmsession.h>
#include <core/model/zelmar_bin.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_pd_constants.h>

#include <QPointer>

namespace {

// Owned by the main session it was read through.
QPointer<TpdReportInfoConstList> &descriptions()
{
    // The QPointer turns null when the session deletes the list first, so freeing it later does
    // not delete it twice.
    static QPointer<TpdReportInfoConstList> list;
    return list;
}

QString inReportsFolder(const QString &name)
{
    return BundleMode() ? name : ReportsFolder() + QLatin1Char('\\') + name;
}

} // namespace

QString GetReportsListPath(TDMSession *session)
{
    // Without a session the setting is not looked up, and the default place is used.
    const QString configured = session ? GetReportsList(session) : QString();
    return configured.isEmpty() ? inReportsFolder(QStringLiteral("Reports.list")) : configured;
}

QString GetNsiListPath()
{
    return inReportsFolder(QStringLiteral("Nsi.list"));
}

void GetNsiListName(TDMSession *, QString &name)
{
    name = GetNsiListPath();
}

QString GetConstListPath()
{
    return inReportsFolder(QStringLiteral("Const.list"));
}

void LoadSettingsDescriptions()
{
    // The old list and its hook go first, so if reading fails no key is tested against outdated
    // descriptions.
    FreeSettingsDescriptions();
    descriptions() = TpdReportInfoConstList::Create(MainSession(), GetConstListPath());
    // The lambda captures nothing and asks for the list at each call. When the list has gone with
    // its session, or the key has no description, the answer is false.
    ConstantsEncoding().isEncodedKey = [](const QString &key) {
        const TpdReportInfoConstList *list = descriptions().data();
        const TpdReportInfoConst *item = list ? list->FindKey(key) : nullptr;
        return item && item->EncodeType() == 1;
    };
}

TpdReportInfoConstList *SettingsDescriptions()
{
    return descriptions().data();
}

void FreeSettingsDescriptions()
{
    delete descriptions().data();
    descriptions() = nullptr;
    ConstantsEncoding().isEncodedKey = nullptr;
}
