// Fare bases.
#include "scs_pd_farebasis.h"

#include "scs_dm_sql_farebasis.h"
#include "scs_mapper.h"

#include <avia/avia_airport.h>

#include <memory>

void TpdFareBasis::SetCodeSim(const QString &v)
{
    if (SetStringField(m_codeSim, v) && IsIdle())
        SetKod(m_codeSim);
}

void TpdFareBasis::SetScsClass(const QString &v)
{
    // Setting the same letter again ends here and costs no lookup in the book of classes.
    if (v == m_scsClass)
        return;
    // Loading takes the stored letter: a class removed from its book since must not blank it.
    if (IsIdle() && !v.isEmpty()) {
        // The class object serves only to prove that the letter exists and is freed at the end of
        // the block; the fare basis keeps the letter, not a reference.
        std::unique_ptr<TpdScsClass> found(TpdScsClass::CreateByCode(this, v));
        if (!found || !found->HasID())
            return;
    }
    SetStringField(m_scsClass, v);
}

bool TpdFareBasis::LoadByKodValue(const QVariant &key)
{
    auto *mapper = ScsMapperOf<TSQLpdFareBasis>(GetSession(), &TpdFareBasis::staticMetaObject);
    mapper->OpenByCodeSim(key.toString());
    // Loads the row into this object; false means that no fare basis has the code.
    return mapper->FetchNext(this);
}

TpdFareBasisList *TpdFareBasisList::CreateByScsClass(TFWObject *owner, const QString &scsClass)
{
    auto *list = new TpdFareBasisList(owner);
    auto *mapper = ScsMapperOf<TSQLpdFareBasis>(list->Session(), &TpdFareBasis::staticMetaObject);
    // The query must be open before Fill, which takes its rows from the mapper.
    mapper->OpenByScsClass(scsClass);
    list->Fill(&TpdFareBasis::staticMetaObject, mapper);
    return list;
}
