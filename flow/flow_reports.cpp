// Archived reports.
#include "flow_reports.h"

#include <core/sql/sql_factory.h>

// Maps archived report rows to objects. TdmReports links properties of TpdReports to columns of
// its table, and RegisterReportsClasses ties the class and its mapper together under one caption.
// The list class adds no behaviour of its own.
TpdReports::TpdReports(TFWObject *owner)
    : TPDObject(owner)
{
}

TpdReportsList::TpdReportsList(TFWObject *owner)
    : TPDList(owner)
{
}

TdmReports::TdmReports(TDMSession *session)
    : TSQLObject3(session)
{
    // The property names below must match those of the meta-object, letter for letter. Text
    // columns also carry a length, while DocID and ChangeTime have none.
    const QMetaObject *c = &TpdReports::staticMetaObject;
    AddField(c, QStringLiteral("Name"), QStringLiteral("name"), QString(), 50);
    AddField(c, QStringLiteral("FileName"), QStringLiteral("file_name"), QString(), 50);
    AddField(c, QStringLiteral("ReportDir"), QStringLiteral("report_dir"), QString(), 250);
    AddField(c, QStringLiteral("Filters"), QStringLiteral("Filters"), QString(), 2000);
    AddField(c, QStringLiteral("Info1"), QStringLiteral("Info1"), QString(), 2000);
    AddField(c, QStringLiteral("Info2"), QStringLiteral("Info2"), QString(), 2000);
    AddField(c, QStringLiteral("Info3"), QStringLiteral("Info3"), QString(), 2000);
    AddField(c, QStringLiteral("Oper"), QStringLiteral("Oper"), QString(), 250);
    AddField(c, QStringLiteral("DocID"), QStringLiteral("doc_id"));
    // TpdReports itself does not declare Owner and ChangeTime, so these names can only come from a
    // base class.
    AddField(c, QStringLiteral("Owner"), QStringLiteral("Owner"), QString(), 32);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("Changetime"));
}

void RegisterReportsClasses()
{
    RegisterClassOnce(&TpdReports::staticMetaObject, QStringLiteral("Отчеты"), &TdmReports::staticMetaObject);
}
