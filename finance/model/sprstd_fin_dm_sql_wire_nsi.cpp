// The mapper of the dictionaries of analytics of the accounting entries.
#include "sprstd_fin_dm_sql_wire_nsi.h"

#include "fin_pd_balance_accounts.h"

// Ties the properties of TpdWireNsi to the columns of table wire_nsi, with a length for the text
// columns. Loading and saving by id or by a where text come from TSQLObject3, which works from
// this list.
TdmWireNsi::TdmWireNsi(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdWireNsi::staticMetaObject;
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("Changetime"));
    AddField(c, QStringLiteral("ParentId"), QStringLiteral("parent_id"));
    AddField(c, QStringLiteral("Kod"), QStringLiteral("Kod"), QString(), 250);
    AddField(c, QStringLiteral("Name"), QStringLiteral("Name"), QString(), 250);
    AddField(c, QStringLiteral("Info"), QStringLiteral("Info"), QString(), 250);
    AddField(c, QStringLiteral("IdIn"), QStringLiteral("id_in"));
    AddField(c, QStringLiteral("LinkID"), QStringLiteral("link_id"));
    AddField(c, QStringLiteral("NotActive"), QStringLiteral("not_active"));
    // A property of the row, stored in column table_name; the mapper's own TableName() is separate
    // and names wire_nsi.
    AddField(c, QStringLiteral("TableName"), QStringLiteral("table_name"), QString(), 250);
}
