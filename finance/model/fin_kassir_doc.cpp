// The cashier reports and their lines.
#include "fin_kassir_doc.h"

#include "fin_money_control.h"

#include <refbooks/sprstd_bound.h>

#include <core/model/dmobject.h>
#include <core/model/fw_pick_object.h>

#include <memory>

namespace {

TFlowDocColumns kassirColumns()
{
    TFlowDocColumns columns;
    columns.numStr = true;
    return columns;
}

} // namespace

TpdFinKassirDoc::TpdFinKassirDoc(TFWObject *owner)
    : TpdFlowDocDatNum(owner)
    , m_typeOpl(NewSettlementKind(this))
{ }

const QMetaObject *TpdFinKassirDoc::LineClass() const
{
    return &TpdFinKassirLine::staticMetaObject;
}

double TpdFinKassirDoc::PsumCurrOut()
{
    double total = 0;
    TpdFlowLineDatNumList *lines = GetLines();
    for (int i = 0; i < lines->Count(); ++i)
        total += static_cast<TpdFinKassirLine *>(lines->Item(i))->PsumCurrOut();
    return total;
}

TpdFinKassirDoc *TpdFinKassirDoc::CreatePrevious(TFWObject *owner, int typeOpl, bool closedOnly, TDateTime dat,
                                                 TObjectID currencyId, TObjectID holderId)
{
    std::unique_ptr<TpdFinKassirDoc> report(new TpdFinKassirDoc(owner));
    auto *mapper = qobject_cast<TdmFinKassirDoc *>(::GetDMObject(report->GetSession(), &staticMetaObject, false));
    mapper->OpenPrevious(typeOpl, closedOnly, dat, currencyId, holderId);
    if (!mapper->FetchNext(report.get()))
        return nullptr;
    return report.release();
}

TdmFinKassirDoc::TdmFinKassirDoc(TDMSession *session)
    : TdmFlowDocDatNum3(session, kassirColumns())
{
    const QMetaObject *c = &TpdFinKassirDoc::staticMetaObject;
    AddField(c, QStringLiteral("DatBeg"), QStringLiteral("dat_beg"));
    AddField(c, QStringLiteral("TypeOpl.ValueIndex"), QStringLiteral("type_opl"));
    AddField(c, QStringLiteral("MolId"), QStringLiteral("mol_id"), QStringLiteral("EMPLOYES"));
    AddField(c, QStringLiteral("BankAccOrgId"), QStringLiteral("bank_acc_org_id"), QStringLiteral("ORG_BANK_ACC"));
    AddField(c, QStringLiteral("CurrencyId"), QStringLiteral("Currency_id"), QStringLiteral("CURRENCY"));
    AddField(c, QStringLiteral("OrgSobstvID"), QStringLiteral("org_sobstv_id"), QStringLiteral("ORG"));
}

void TdmFinKassirDoc::OpenPrevious(int typeOpl, bool closedOnly, TDateTime dat, TObjectID currencyId,
                                   TObjectID holderId)
{
    QString sql = SelectSQL()
        + QStringLiteral(" where dat < :DAT and currency_id = :CUR and type_opl = :TYPE_OPL")
        + (typeOpl == 0 ? QStringLiteral(" and mol_id = :HOLDER") : QStringLiteral(" and bank_acc_org_id = :HOLDER"));
    if (closedOnly)
        sql += QStringLiteral(" and status = 2");
    OpenBound(this, sql + QStringLiteral(" order by dat desc, fin_kassir_doc_id desc"),
              {{QStringLiteral("DAT"), QVariant::fromValue(dat)},
               {QStringLiteral("CUR"), QVariant::fromValue(currencyId)},
               {QStringLiteral("TYPE_OPL"), typeOpl},
               {QStringLiteral("HOLDER"), QVariant::fromValue(holderId)}});
}

TdmFinKassirLine::TdmFinKassirLine(TDMSession *session)
    : TdmFlowLineDatNum3(session, QStringLiteral("fin_kassir_doc_id"), QStringLiteral("FIN_KASSIR_DOC"))
{
    const QMetaObject *c = &TpdFinKassirLine::staticMetaObject;
    AddField(c, QStringLiteral("PsumCurrIn"), QStringLiteral("psum_curr_in"));
    AddField(c, QStringLiteral("PsumCurrOborotIn"), QStringLiteral("psum_curr_oborot_in"));
    AddField(c, QStringLiteral("PsumCurrOborotOut"), QStringLiteral("psum_curr_oborot_out"));
    AddField(c, QStringLiteral("PsumCurrOut"), QStringLiteral("psum_curr_out"));
    AddField(c, QStringLiteral("CurrencyId"), QStringLiteral("currency_id"), QStringLiteral("CURRENCY"));
    AddField(c, QStringLiteral("MolId"), QStringLiteral("mol_id"), QStringLiteral("EMPLOYES"));
    AddField(c, QStringLiteral("Num"), QStringLiteral("Num"));
    AddField(c, QStringLiteral("Dat"), QStringLiteral("Dat"));
}
