// The mapper of the foundation texts.
#include "fin_dm_sql_foundation.h"

#include "fin_pd_small_books.h"

// Binds four TpdFinFoundation properties to their columns in the constructor, with sizes of 250,
// 250 and 32 for the texts, so the class declares no LoadFields or SaveFields.
TdmFinFoundation::TdmFinFoundation(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdFinFoundation::staticMetaObject;
    AddField(c, QStringLiteral("Name"), QStringLiteral("name"), QString(), 250);
    AddField(c, QStringLiteral("Kod"), QStringLiteral("kod"), QString(), 250);
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("changetime"));
}
