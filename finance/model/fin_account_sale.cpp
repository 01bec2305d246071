// Issued invoices.
#include "fin_account_sale.h"

#include "fin_code_refs.h"
#include "fin_proforma.h"

#include <flow/flow_pd_process_in.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sum_object.h>

#include <memory>

// Ties an issued invoice to a proforma. Choosing the proforma copies its debt-control record and
// contract into the invoice, while its lines are copied separately, when FillFromProforma is
// called. The mapper stores the link as one more column beside those of the received invoices.
TObjectID TpdFinAccountSale::ProformaId()
{
    return ReferenceID(m_proformaId, m_proforma);
}

void TpdFinAccountSale::SetProformaId(TObjectID v)
{
    // SetReference stands first so that the new id is stored even when the object is not idle;
    // only the copying is skipped then.
    if (!SetReference(m_proformaId, m_proforma, v) || !IsIdle())
        return;
    // The invoice takes over the proforma's debt-control record.
    TpdFinProforma *proforma = Proforma();
    SetMoneyControlID(proforma->MoneyControlID());
    SetContractId(v.isNull() ? TObjectID() : proforma->ContractId());
}

TpdFinProforma *TpdFinAccountSale::Proforma()
{
    return GetReference(m_proforma, m_proformaId);
}

QString TpdFinAccountSale::ProformaName()
{
    return Proforma()->FlowProcessName();
}

void TpdFinAccountSale::SetProformaName(const QString &v)
{
    // A non-empty name is ignored: it is not looked up, and the link stays.
    if (v.isEmpty())
        SetProformaId(TObjectID());
}

void TpdFinAccountSale::FillFromProforma(TObjectID invoiceId)
{
    TpdFinAccountLineList *lines = AccountLineList();
    // Without the line count test a second call would double the lines.
    if (ProformaId().isNull() || lines->Count() > 0)
        return;
    TpdFinProforma *proforma = Proforma();
    for (int i = 0; i < proforma->Lines()->Count(); ++i) {
        TpdFinProformaLine *from = proforma->Line(i);
        std::unique_ptr<TpdFinAccountLine> line(new TpdFinAccountLine(GetSession()));
        line->SetKol(from->Sum()->Kol());
        line->SetPriceInCur(from->Sum()->PCost());
        line->SetRateNds(from->Sum()->Nds());
        line->SetJobName(from->UslugaInfo());
        line->SetFinUslugiId(from->UslugiId());
        line->SetAccId(invoiceId);
        line->Save();
        lines->AddOrUpdate(line.get());
    }
    lines->SaveAll();
}

QString TpdFinAccountSale::GetDisplayText()
{
    // Fifteen digits keep long numbers whole: 1234567 stays "1234567", where the default six would
    // give "1.23457e+06".
    return QStringLiteral("_") + OrgTo()->Name() + QStringLiteral("_") + FinShortDateText(Dat())
        + QStringLiteral("_№") + QString::number(Num(), 'g', 15);
}

TdmFinAccountSale::TdmFinAccountSale(TDMSession *session)
    : TdmFinAccount(session)
{
    AddField(&TpdFinAccountSale::staticMetaObject, QStringLiteral("ProformaId"), QStringLiteral("fin_proforma_id"),
             QStringLiteral("FIN_PROFORMA"));
}
