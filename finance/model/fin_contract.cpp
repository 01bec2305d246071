// The finance contract.
#include "fin_contract.h"

#include "sprstd_fin_dm_sql_contract.h"

#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>
#include <refbooks/sprstd_currency.h>

#include <QList>

#include <memory>

namespace {

TSQLContract *contractMapper(TDMSession *session)
{
    return static_cast<TSQLContract *>(GetDMObject(session, &TpdContract::staticMetaObject, false));
}

} // namespace

void TpdContract::SetParentId(TObjectID v)
{
    // Reading the id writes it back through this setter: that write only stores.
    if (m_readingParent) {
        TpdObjectParent::SetParentId(v);
        return;
    }
    m_readingParent = true;
    const TObjectID former = GetParentId();
    m_readingParent = false;
    if (former == v)
        return;
    TpdObjectParent::SetParentId(v);
    if (!IsIdle())
        return;
    if (v.isNull()) {
        SetNum(nextNumUnder(TObjectID()));
        return;
    }
    std::unique_ptr<TpdContract> parent(new TpdContract(GetSession()));
    parent->Load(v);
    if (HasID() && parent->OrgKontrID() != m_orgKontrId) {
        TpdObjectParent::SetParentId(former);
        throw EFWError(QStringLiteral("Не совпадает организация."));
    }
    SetNum(nextNumUnder(v));
}

void TpdContract::SetDatBeg(TDateTime v)
{
    if (IsIdle() && !v.isNull() && !m_datEnd.isNull() && v > m_datEnd)
        throw EFWError(QStringLiteral("Начальная дата должна быть меньше конечной"));
    SetDateTimeField(m_datBeg, v);
}

void TpdContract::SetDatEnd(TDateTime v)
{
    if (IsIdle() && !v.isNull() && !m_datBeg.isNull() && v < m_datBeg)
        throw EFWError(QStringLiteral("Конечная дата должна быть больше начальной"));
    SetDateTimeField(m_datEnd, v);
}

TObjectID TpdContract::CurrencyID()
{
    return ReferenceID(m_currencyId, m_currency);
}

void TpdContract::SetCurrencyID(TObjectID v)
{
    SetReference(m_currencyId, m_currency, v);
}

TpdCurrency *TpdContract::Currency()
{
    return GetReference(m_currency, m_currencyId);
}

QString TpdContract::ContractEnclosureName()
{
    QString text = m_name;
    // Up the chain of stored parents; a chain that loops back stops at the contract it left.
    QList<TObjectID> seen {GetID()};
    TObjectID parentId = GetParentId();
    while (!parentId.isNull() && !seen.contains(parentId)) {
        seen << parentId;
        std::unique_ptr<TpdContract> parent(new TpdContract(GetSession()));
        parent->Load(parentId);
        if (!parent->HasID())
            break;
        text += QStringLiteral(". ") + parent->Name();
        parentId = parent->ParentId();
    }
    return text;
}

void TpdContract::InitNew()
{
    const TObjectID parentId = GetParentId();
    if (parentId.isNull()) {
        SetNum(nextNumUnder(TObjectID()));
        return;
    }
    std::unique_ptr<TpdContract> parent(new TpdContract(GetSession()));
    parent->Load(parentId);
    SetOrgKontrID(parent->OrgKontrID());
}

double TpdContract::NextFolderNumber(TDMSession *session)
{
    return contractMapper(session)->NextContractNum();
}

bool TpdContract::LoadByKodValue(const QVariant &key)
{
    TSQLContract *mapper = contractMapper(GetSession());
    mapper->OpenByNumContract(key.toString());
    return mapper->FetchNext(this);
}

double TpdContract::nextNumUnder(TObjectID parentId)
{
    TSQLContract *mapper = contractMapper(GetSession());
    return parentId.isNull() ? mapper->NextRootNum() : mapper->NextNumUnderParent(parentId);
}
