// Small finance books.
#include "fin_pd_small_books.h"

#include "sprstd_fin_dm_sql_bank_serv.h"
#include "sprstd_fin_dm_sql_tmc.h"

#include <core/model/dmobject.h>

bool TpdBankServ::LoadByKodValue(const QVariant &key)
{
    auto *mapper = static_cast<TdmBankServ *>(GetDMObjectOf(GetSession(), this));
    mapper->OpenByKeyValue(key);
    return mapper->FetchNext(this);
}

bool TpdTmc::LoadByKodValue(const QVariant &key)
{
    auto *mapper = static_cast<TdmTmc *>(GetDMObjectOf(GetSession(), this));
    mapper->OpenByNum(key.toString());
    return mapper->FetchNext(this);
}
