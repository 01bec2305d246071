// The bank statement by credit-card slips.
#include "scs_pd_money_doc_check.h"

#include <finance/model/fin_dm_sql_fin_money_doc.h>
#include <sales/model/scs_pd_sp_credit_check.h>

#include <memory>

// Links the lines of a bank statement to credit-card slips and keeps each slip's open remainder in
// step with them. The link that matters is the debt-control record: when a line list is fetched,
// the slip is looked up from that record, and when a slip is set by hand, the record is taken from
// the slip. The statement and its line class name each other, so both overrides must change
// together. Binding and opening a line then move the remainder by the same sum in opposite
// directions.
const QMetaObject *TpdScsMoneyDocCheck::GetLineClass() const
{
    return &TpdScsMoneyDocCheckContract::staticMetaObject;
}

TpdFinMoneyDoc *TpdScsMoneyDocCheck::LinesReady()
{
    // A call that comes back here while the list is being fetched returns at once instead of
    // recursing.
    if (m_filling)
        return this;
    m_filling = true;
    TpdFinMoneyDocContractList *lines = MoneyDocContractList();
    m_filling = false;
    if (m_filled == lines)
        return this;
    // Remembered before the loop, so a nested call finds the list already handled. The pointer
    // clears itself when the list is deleted, so a new list is filled again even at the same
    // address.
    m_filled = lines;
    for (int i = 0; i < lines->Count(); ++i) {
        auto *line = qobject_cast<TpdScsMoneyDocCheckContract *>(lines->GetItem(i));
        if (!line)
            continue;
        TObjectID checkId;
        if (!line->MoneyControlId().isNull()) {
            std::unique_ptr<TpdScsSpCreditCheck> check(TpdScsSpCreditCheck::CreateByMoneyControlID(
                &TpdScsSpCreditCheck::staticMetaObject, GetSession(), line->MoneyControlId()));
            if (check->HasID())
                checkId = check->GetID();
        }
        // Taken as loaded: the line stays unmodified.
        const bool wasLoading = line->Loading;
        const bool wasModified = line->Modified();
        // With Loading set, SetCheckID stores the slip and stops before it would overwrite the
        // line's debt-control record.
        line->Loading = true;
        line->SetCheckID(checkId);
        line->Loading = wasLoading;
        line->SetModified(wasModified);
    }
    return this;
}

void TpdScsMoneyDocCheckContract::SetCheckID(TObjectID v)
{
    if (!SetReference(m_checkId, m_check, v) || Loading)
        return;
    // Null and 0 both mean no slip; the debt-control record is then cleared, as it is for a slip
    // that was not found.
    TpdScsSpCreditCheck *check = v.isNull() || v == TObjectID::fromInt(0) ? nullptr : Check();
    SetMoneyControlId(check && check->HasID() ? check->MoneyControlId() : TObjectID());
}

void TpdScsMoneyDocCheckContract::moveSlipRemainder(int sign)
{
    if (MoneyControlId().isNull())
        return;
    std::unique_ptr<TpdScsSpCreditCheck> check(TpdScsSpCreditCheck::CreateByMoneyControlID(
        &TpdScsSpCreditCheck::staticMetaObject, GetSession(), MoneyControlId()));
    if (!check->HasID())
        return;
    // With a remainder of 250, an in sum of 100 and no out sum, sign -1 leaves 150 and sign 1
    // brings back 250. An out sum works the other way round.
    check->SetPsumOstCurr(check->PsumOstCurr() + sign * (PsumIn() - PsumOut()));
    check->Save();
}

void TpdScsMoneyDocCheckContract::BindMoneyControl()
{
    // The base binding goes first, as the slip is then looked up by the record that the line holds
    // afterwards.
    TpdBankDKContract::BindMoneyControl();
    moveSlipRemainder(-1);
}

bool TpdScsMoneyDocCheckContract::CanOpenLine()
{
    moveSlipRemainder(1);
    return TpdBankDKContract::CanOpenLine();
}

const QMetaObject *TpdScsMoneyDocCheckContract::moneyDocClass() const
{
    return &TpdScsMoneyDocCheck::staticMetaObject;
}

void TdmScsMoneyDocCheckContract::LoadFields(TPDObject *object)
{
    TdmBankDKContract::LoadFields(object);
    // The base mapper knows nothing of the fee, so it is read here; SaveFields must write the same
    // column.
    if (auto *line = qobject_cast<TpdScsMoneyDocCheckContract *>(object))
        line->SetPSumBankPercent(GetFloat(QStringLiteral("summa_bank_percent")));
}

void TdmScsMoneyDocCheckContract::SaveFields(TPDObject *object)
{
    TdmBankDKContract::SaveFields(object);
    if (auto *line = qobject_cast<TpdScsMoneyDocCheckContract *>(object))
        SetFloat(QStringLiteral("summa_bank_percent"), line->PSumBankPercent());
}

TObjectID TpdScsMoneyDocCheckContract::CheckID() const
{
    return ReferenceID(const_cast<TObjectID &>(m_checkId), m_check);
}

TpdScsSpCreditCheck *TpdScsMoneyDocCheckContract::Check()
{
    return GetReference(m_check, m_checkId);
}
