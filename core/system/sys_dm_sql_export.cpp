// Mappers of the import and export id maps.
#include "sys_dm_sql_export.h"

#include "sys_pd_export.h"

// Registers the field-to-column pairs of the two id maps, one mapper for the import side and one
// for the export side. Each constructor takes the meta-object of its own data class, so a pair
// must name a property of that class.
TdmSysExportFrom::TdmSysExportFrom(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdSysExportFrom::staticMetaObject;
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("Changetime"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("Num"), QStringLiteral("num"), QString(), 18, 0);
    AddField(c, QStringLiteral("Dat"), QStringLiteral("Dat"));
    AddField(c, QStringLiteral("OrgKod"), QStringLiteral("org_kod"), QString(), 250);
    // Only this map carries a pair of ids, IdTo and IdFrom, together with the table name and
    // record type they belong to.
    AddField(c, QStringLiteral("IdTo"), QStringLiteral("id_to"), QString(), 18);
    AddField(c, QStringLiteral("IdFrom"), QStringLiteral("id_from"), QString(), 18);
    AddField(c, QStringLiteral("TableName"), QStringLiteral("table_name"));
    AddField(c, QStringLiteral("RecType"), QStringLiteral("rec_type"));
}

// Has no id pair or table name: beside owner and times, a row holds just a number and an
// organisation code.
TdmSysExportTo::TdmSysExportTo(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdSysExportTo::staticMetaObject;
    AddField(c, QStringLiteral("Num"), QStringLiteral("num"), QString(), 18);
    AddField(c, QStringLiteral("OrgKod"), QStringLiteral("org_kod"), QString(), 250);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("Changetime"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("Dat"), QStringLiteral("Dat"));
}
