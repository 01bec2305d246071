// The mapper of the own organisations.
#include "sprstd_fin_dm_sql_main_org.h"

#include "fin_pd_small_books.h"

#include <core/base/fw_ids.h>
#include <core/sql/sd_query.h>

TdmMainOrg::TdmMainOrg(TDMSession *session)
    : TSQLObject3(session)
{
    // OrgId and CurrencyID name the tables they refer to, and the empty QString() in other calls
    // fills that place so that a width can follow.
    const QMetaObject *c = &TpdMainOrg::staticMetaObject;
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("Changetime"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("OrgId"), QStringLiteral("org_id"), QStringLiteral("ORG"));
    AddField(c, QStringLiteral("StorageNum"), QStringLiteral("storage_num"), QString(), 4);
    AddField(c, QStringLiteral("UseNds"), QStringLiteral("use_nds"), QString(), 1);
    AddField(c, QStringLiteral("CurrencyID"), QStringLiteral("currency_id"), QStringLiteral("currency"));
    AddField(c, QStringLiteral("TypeMessage"), QStringLiteral("type_message"), QString(), 1);
    AddField(c, QStringLiteral("NumPrice"), QStringLiteral("num_price"), QString(), 32);
    AddField(c, QStringLiteral("NumPriceOpt"), QStringLiteral("num_price_opt"), QString(), 32);
    AddField(c, QStringLiteral("Course"), QStringLiteral("course"));
    AddField(c, QStringLiteral("Dostavka"), QStringLiteral("dostavka"));
    AddField(c, QStringLiteral("UseVed"), QStringLiteral("use_ved"), QString(), 1);
}

bool TdmMainOrg::OrgIsFree(TObjectID orgId, TObjectID ownId)
{
    // The record's own id is left out so that checking it against its unchanged organisation does
    // not report a clash. If record 2 holds organisation 5, OrgIsFree(5, 2) is true when no other
    // record has it, while OrgIsFree(5, 3) is false.
    ExecSQL(SelectSQL() + QStringLiteral(" where org_id = ") + IDToStr(orgId) + QStringLiteral(" and ")
                + IdFieldName() + QStringLiteral(" <> ") + IDToStr(ownId),
            nullptr);
    // The check runs on the mapper's own dataset and leaves its result there, so rows opened
    // before the call are gone afterwards; TSQLContract::NumExists avoids this with a separate
    // query.
    return Dataset()->Eof();
}
