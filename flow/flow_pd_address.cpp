// Recipient addresses.
#include "flow_pd_address.h"

#include "flow_sql.h"

#include <core/model/dmobject.h>

// Loads recipient addresses by their text: the object asks its data object to open a query for the
// address, then reads one row into itself, so the opening must come before FetchNext.
TpdFlowAddress::TpdFlowAddress(TFWObject *owner)
    : TPDObject(owner)
{ }

bool TpdFlowAddress::LoadByKodValue(const QVariant &key)
{
    auto *dm = static_cast<TdmFlowAddress *>(GetDMObjectOf(GetSession(), this));
    dm->OpenByAdres(key.toString());
    // False when no row matches. The query has no order, so with several matches the first row
    // delivered is taken.
    return dm->FetchNext(this);
}

TpdFlowAddressList::TpdFlowAddressList(TFWObject *owner)
    : TPDList(owner)
{
    // Tells the list which class its items have.
    SetPDClass(&TpdFlowAddress::staticMetaObject);
}

TdmFlowAddress::TdmFlowAddress(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdFlowAddress::staticMetaObject;
    AddField(c, QStringLiteral("Adres"), QStringLiteral("Adres"));
    AddField(c, QStringLiteral("Fio"), QStringLiteral("Fio"));
    AddField(c, QStringLiteral("Info"), QStringLiteral("Info"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("Changetime"));
}

void TdmFlowAddress::OpenByAdres(const QString &adres)
{
    TSQLParams params;
    BindText(params, QStringLiteral("ADRES_VALUE"), adres);
    OpenSQLWithParams(SelectSQL() + QStringLiteral(" where upper(Adres) = upper(:ADRES_VALUE)"), QString(), params);
}
