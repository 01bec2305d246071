// Debt control.
#include "fin_money_control.h"

#include "fin_bound.h"
#include "fin_dm_sql_money_control.h"
#include "fin_contract.h"

#include <flow/flow_doc.h>
#include <flow/flow_pd_process_in.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>
#include <core/model/dmsession.h>
#include <core/model/fw_pick_object.h>

#include <memory>

TPickObject *NewSettlementKind(TFWObject *owner)
{
    return new TPickObject(owner, {QStringLiteral("касса"), QStringLiteral("банк"), QStringLiteral("зачет")});
}

TpdMoneyControl::TpdMoneyControl(TFWObject *owner)
    : TPDObject(owner)
    , m_typeOpl(NewSettlementKind(this))
{
}

namespace {

IdmMoneyControl *moneyControlQueries(TpdMoneyControl *record)
{
    return qobject_cast<IdmMoneyControl *>(GetDMObject(record->GetSession(), &TpdMoneyControl::staticMetaObject, false));
}

} // namespace

double TpdMoneyControl::PsumOpl()
{
    return HasID() ? moneyControlQueries(this)->GetPaidSum(GetID()) : 0;
}

TDateTime TpdMoneyControl::DatOpl()
{
    return HasID() ? moneyControlQueries(this)->GetLastPaymentDate(GetID()) : TDateTime();
}

bool TpdMoneyControl::CanRemoveFromBalance()
{
    if (!HasID())
        return true;
    return BoundScalar(GetSession(), &staticMetaObject,
                       QStringLiteral("select first 1 1 from money_control where parent_id = :RECORD_ID"
                                      " and id_account is not null and id_account <> 0"),
                       {{QStringLiteral("RECORD_ID"), QVariant::fromValue(GetID())}})
        .isNull();
}

bool TpdMoneyControl::RemoveFromBalance(TpdContract *contract)
{
    if (!CanRemoveFromBalance())
        return false;
    if (contract && contract->HasID()) {
        std::unique_ptr<TpdCurrency> currency(new TpdCurrency(GetSession()));
        if (!m_currencyId.isNull())
            currency->Load(m_currencyId);
        contract->SetPSumAccount(currency->RoundSum(contract->PSumAccount() - m_psumAccount));
        contract->Save();
    }
    SetPsumAccount(0);
    SetPsumOst(PsumOpl());
    SetIdAccount(TObjectID());
    SetTableName(QString());
    SetDatInvoice(TDateTime());
    SetNumDoc(QString());
    SetInfo(QString());
    if (m_psumOst != 0) {
        Save();
        return true;
    }
    try {
        Delete();
    } catch (const EFWError &e) {
        throw EFWError(e.message() + QStringLiteral("\nВозобновление работы невозможно."));
    }
    return true;
}

namespace {

// Whether the organisation is the counterparty of the contract or of its parent.
bool finOrgFitsContract(TpdContract *contract, TObjectID orgId)
{
    if (contract->OrgKontrID() == orgId)
        return true;
    if (contract->ParentId().isNull())
        return false;
    std::unique_ptr<TpdContract> parent(new TpdContract(contract->GetSession()));
    parent->Load(contract->ParentId());
    return parent->OrgKontrID() == orgId;
}

} // namespace

TObjectID PutOnBalance(const TBalanceEntry &entry)
{
    TpdFlowDoc *doc = entry.document;
    TDMSession *session = doc->GetSession();
    TpdContract *contract = entry.contract;
    if (contract && contract->HasID()) {
        if (!entry.orgId.isNull() && !finOrgFitsContract(contract, entry.orgId))
            throw EFWError(QStringLiteral("Организация счёта не совпадает с организацией договора."));
        contract->SetPSumAccount(contract->PSumAccount() + entry.sum);
        contract->Save();
    }
    if (entry.checkTask && (!doc->FlowProcessIn() || doc->FlowProcessIn()->TaskID().isNull()))
        throw EFWError(QStringLiteral("Не определена задача в ") + doc->FlowProcessName());

    std::unique_ptr<TpdMoneyControl> record(new TpdMoneyControl(session));
    if (!entry.existingId.isNull())
        record->Load(entry.existingId);
    record->SetFlowProcessInId(doc->FlowProcessInID());
    record->SetCurrencyId(entry.currencyId);
    if (entry.rate != 0)
        record->SetCourse(entry.rate);
    record->SetPsumAccount(entry.sum);
    record->SetX(entry.x);
    record->SetPsumOst(entry.sum - record->PsumOpl());
    record->SetOrgID(entry.orgId);
    record->SetTypeDKFull(entry.kind);
    record->SetFineDatEnd(entry.fineDatEnd);
    record->SetFine(entry.fine);
    record->SetFineMax(entry.fineMax);
    record->SetContractId(contract ? contract->GetID() : TObjectID());
    record->SetIdAccount(doc->GetID());
    TDMObject *mapper = GetDMObject(session, doc->metaObject(), true);
    record->SetTableName(mapper ? mapper->TableName().toUpper() : QString());
    record->SetInfo(entry.info);
    record->SetNumDoc(entry.numDoc);
    record->SetDatInvoice(entry.docDate);
    TObjectID ownOrg = entry.ownOrgId;
    if (ownOrg.isNull()) {
        if (TpdOrg *current = GetCurrentOrg(session))
            ownOrg = current->GetID();
    }
    record->SetOrgSobstvID(ownOrg);
    record->TypeOpl()->SetValueIndex(entry.payKind);
    record->Save();
    return record->GetID();
}
