// The penalty document.
#include "fin_money_fine.h"

#include <refbooks/sprstd_currency.h>

#include <core/model/dmobject.h>
#include <core/model/fw_pick_object.h>

#include <algorithm>
#include <cmath>
#include <memory>

TpdFinMoneyFineDoc::TpdFinMoneyFineDoc(TFWObject *owner)
    : TpdFlowDocCur(owner)
    , m_prDoc(new TPickObject(this, {QStringLiteral("Предъявить"), QStringLiteral("Аннулировать"),
                                     QStringLiteral("Пусто")}))
{ }

const QMetaObject *TpdFinMoneyFineDoc::LineClass() const
{
    return &TpdFinMoneyFineLine::staticMetaObject;
}

void TpdFinMoneyFineDoc::Recalc()
{
    double total = 0;
    TpdFlowLineDatNumList *lines = GetLines();
    for (int i = 0; i < lines->Count(); ++i)
        total += static_cast<TpdFinMoneyFineLine *>(lines->Item(i))->PSum();
    SetPSum(Currency() ? Currency()->RoundSum(total) : total);
}

double TpdFinMoneyFineDoc::Penalty(TDateTime workDate)
{
    const double days = std::floor(workDate.value) - std::floor(m_fineDat.value);
    if (days <= 0)
        return 0;
    const double debt = m_psumInvoice - m_psumOpl;
    double penalty = Currency()->RoundSum(days * debt * m_fine / 100);
    if (m_fineMax > 0)
        penalty = std::min(penalty, Currency()->RoundSum(debt * m_fineMax / 100));
    return penalty;
}

TpdFinMoneyFineDoc *TpdFinMoneyFineDoc::CreateByDocId(TDMSession *session, TObjectID docId)
{
    auto *mapper = qobject_cast<TdmFinMoneyFineDoc *>(::GetDMObject(session, &staticMetaObject, false));
    mapper->OpenByDocID(docId);
    std::unique_ptr<TpdFinMoneyFineDoc> doc(new TpdFinMoneyFineDoc(session));
    if (!mapper->FetchNext(doc.get()))
        return nullptr;
    return doc.release();
}

TdmFinMoneyFineDoc::TdmFinMoneyFineDoc(TDMSession *session)
    : TdmFlowDocCur3(session)
{
    const QMetaObject *c = &TpdFinMoneyFineDoc::staticMetaObject;
    AddField(c, QStringLiteral("ContractId"), QStringLiteral("contract_id"), QStringLiteral("FIN_CONTRACT"));
    AddField(c, QStringLiteral("OrgId"), QStringLiteral("org_id"), QStringLiteral("ORG"));
    AddField(c, QStringLiteral("Info"), QStringLiteral("info"), QString(), 500);
    AddField(c, QStringLiteral("PsumInvoice"), QStringLiteral("psum_invoice"));
    AddField(c, QStringLiteral("DatInvoice"), QStringLiteral("dat_invoice"));
    AddField(c, QStringLiteral("Fine"), QStringLiteral("fine"));
    AddField(c, QStringLiteral("FineDat"), QStringLiteral("fine_dat"));
    AddField(c, QStringLiteral("FineMax"), QStringLiteral("fine_max"));
    AddField(c, QStringLiteral("DocId"), QStringLiteral("doc_id"));
    AddField(c, QStringLiteral("NumInvoice"), QStringLiteral("num_invoice"));
    AddField(c, QStringLiteral("PrDoc.ValueIndex"), QStringLiteral("pr_doc"));
    AddField(c, QStringLiteral("PsumOpl"), QStringLiteral("psum_opl"));
    AddField(c, QStringLiteral("PSum"), QStringLiteral("psum"));
}

TdmFinMoneyFineLine::TdmFinMoneyFineLine(TDMSession *session)
    : TdmFlowLineCur3(session, QStringLiteral("fin_money_fine_doc_id"), QStringLiteral("fin_money_fine_doc"))
{
    AddField(&TpdFinMoneyFineLine::staticMetaObject, QStringLiteral("PSum"), QStringLiteral("psum"));
}
