// The mapper of the generic small reference books (table BASE_NSI).
#include "form_dm_base_nsi.h"

#include "form_pd_base_nsi.h"

// Ties the properties of TpdFormBaseNsi to the columns of BASE_NSI, one AddField call for each,
// when the mapper is constructed.
TdmBaseBaseNsi::TdmBaseBaseNsi(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdFormBaseNsi::staticMetaObject;
    AddField(c, QStringLiteral("Owner"));
    AddField(c, QStringLiteral("ChangeTime"));
    AddField(c, QStringLiteral("Info"));
    AddField(c, QStringLiteral("Name"));
    // A column name is given where it differs from the property's, here by an underscore. This is
    // a column of the table and has nothing to do with the mapper's TableName().
    AddField(c, QStringLiteral("TableName"), QStringLiteral("table_name"));
    AddField(c, QStringLiteral("Kod"));
    AddField(c, QStringLiteral("GUID"));
    AddField(c, QStringLiteral("NsiName"), QStringLiteral("nsi_name"));
    AddField(c, QStringLiteral("NsiFilter1"), QStringLiteral("nsi_filter_1"));
    AddField(c, QStringLiteral("NsiFilter2"), QStringLiteral("nsi_filter_2"));
    AddField(c, QStringLiteral("NsiFilter3"), QStringLiteral("nsi_filter_3"));
    AddField(c, QStringLiteral("NsiID"), QStringLiteral("nsi_id"));
    AddField(c, QStringLiteral("IconIndex"), QStringLiteral("icon_index"));
}
