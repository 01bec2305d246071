// The finance contract.
#include "fin_contract.h"

#include "fin_bound.h"

#include <core/base/fw_exceptions.h>

#include <QList>

#include <memory>

void TpdContract::SetParentId(TObjectID v)
{
    const TObjectID former = m_parentId;
    if (!SetIDField(m_parentId, v) || !IsIdle())
        return;
    if (m_parentId.isNull()) {
        SetNum(nextNumUnder(TObjectID()));
        return;
    }
    std::unique_ptr<TpdContract> parent(new TpdContract(GetSession()));
    parent->Load(m_parentId);
    if (HasID() && parent->OrgKontrID() != m_orgKontrId) {
        m_parentId = former;
        throw EFWError(QStringLiteral("Не совпадает организация."));
    }
    SetNum(nextNumUnder(m_parentId));
}

QString TpdContract::ContractEnclosureName()
{
    QString text = m_name;
    // Up the chain of stored parents; a chain that loops back stops at the contract it left.
    QList<TObjectID> seen {GetID()};
    TObjectID parentId = m_parentId;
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

void TpdContract::InitNew()
{
    if (m_parentId.isNull()) {
        SetNum(nextNumUnder(TObjectID()));
        return;
    }
    std::unique_ptr<TpdContract> parent(new TpdContract(GetSession()));
    parent->Load(m_parentId);
    SetOrgKontrID(parent->OrgKontrID());
}

double TpdContract::NextFolderNumber(TDMSession *session)
{
    const QVariant v = BoundScalar(session, &staticMetaObject,
        QStringLiteral("select num+1 from fin_contract where num = (select max(num) from fin_contract where type_zap > 0)"),
        {});
    const double next = v.isNull() ? 0 : v.toDouble();
    return next == 0 ? 1 : next;
}

double TpdContract::nextNumUnder(TObjectID parentId)
{
    const QVariant v = parentId.isNull()
        ? BoundScalar(GetSession(), &staticMetaObject,
                      QStringLiteral("select max(num) from fin_contract where parent_id is null"), {})
        : BoundScalar(GetSession(), &staticMetaObject,
                      QStringLiteral("select max(num) from fin_contract where parent_id = :PARENT_ID"),
                      {{QStringLiteral("PARENT_ID"), QVariant::fromValue(parentId)}});
    return (v.isNull() ? 0 : v.toDouble()) + 1;
}

TdmContract::TdmContract(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdContract::staticMetaObject;
    AddField(c, QStringLiteral("TypeZap"), QStringLiteral("type_zap"));
    AddField(c, QStringLiteral("ParentId"), QStringLiteral("parent_id"), QStringLiteral("FIN_CONTRACT"));
    AddField(c, QStringLiteral("NumContract"), QStringLiteral("num_contract"));
    AddField(c, QStringLiteral("Dat"), QStringLiteral("dat"));
    AddField(c, QStringLiteral("Num"), QStringLiteral("num"));
    AddField(c, QStringLiteral("Name"), QStringLiteral("name"));
    AddField(c, QStringLiteral("OrgKontrID"), QStringLiteral("org_kontr_id"), QStringLiteral("ORG"));
    AddField(c, QStringLiteral("DatBeg"), QStringLiteral("dat_beg"));
    AddField(c, QStringLiteral("DatEnd"), QStringLiteral("dat_end"));
    AddField(c, QStringLiteral("FormulaOrg"), QStringLiteral("formula_org"));
    AddField(c, QStringLiteral("CurrencyID"), QStringLiteral("currency_id"), QStringLiteral("CURRENCY"));
    AddField(c, QStringLiteral("Rem"), QStringLiteral("rem"));
    AddField(c, QStringLiteral("PSumAccount"), QStringLiteral("psum_account"));
}
