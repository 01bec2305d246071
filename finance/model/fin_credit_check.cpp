// The finance model's credit checks and their mapper.
#include "fin_credit_check.h"

#include "fin_code_refs.h"
#include "fin_money_control.h"
#include "fin_sql.h"

#include <core/base/fw_ids.h>
#include <flow/flow_sql.h>
#include <refbooks/sprstd_currency.h>

// Keeps a credit check's amount, its unused remainder and its currency and money-control
// references, and moves them between the object and its table row. The mapper fills an object
// through the same setters that an edit uses, so the idle test in the amount's setter is what
// separates an edit from a load. The three queries each add their own where text to the mapper's
// common select.
void TpdFinCreditCheck::SetPsumCurr(double v)
{
    // The used part is not carried over: an idle check of 100 with 40 left, set to 120, has 120
    // left. An unchanged amount leaves the remainder alone.
    if (SetFloatField(m_psumCurr, v) && IsIdle())
        SetPsumOstCurr(m_psumCurr);
}

ZELMAR_FIN_REFERENCE(TpdFinCreditCheck, Currency, TpdCurrency, m_currencyId, m_currency)
ZELMAR_FIN_REFERENCE(TpdFinCreditCheck, MoneyControl, TpdMoneyControl, m_moneyControlId, m_moneyControl)

void TpdFinCreditCheck::SetCurrency(TpdCurrency *v)
{
    // A null currency passes a default id, which clears the reference.
    SetCurrencyId(v ? v->GetID() : TObjectID());
}

void TpdFinCreditCheck::SetMoneyControl(TpdMoneyControl *v)
{
    SetMoneyControlId(v ? v->GetID() : TObjectID());
}

QString TpdFinCreditCheck::Info()
{
    if (!HasID())
        return QString();
    return QStringLiteral("№ ") + m_numCreditCheck + QStringLiteral(" на ") + FinShortDateText(m_datOper)
        + QLatin1Char(' ') + Currency()->Kod();
}

void TdmFinCreditCheck::LoadFields(TPDObject *object)
{
    auto *c = static_cast<TpdFinCreditCheck *>(object);
    c->SetNumCreditCheck(GetString(QStringLiteral("num_credit_check")));
    c->SetDatOper(GetDateTime(QStringLiteral("dat_oper")));
    // Through the setters while loading: the stored remainder stays as stored.
    c->SetPsumCurr(GetFloat(QStringLiteral("psum_curr")));
    // Read after psum_curr, so the stored remainder has the last word over anything the amount's
    // setter does.
    c->SetPsumOstCurr(GetFloat(QStringLiteral("psum_ost_curr")));
    c->SetCurrencyId(GetObjectID(QStringLiteral("currency_id")));
    c->SetMoneyControlId(GetObjectID(QStringLiteral("money_control_id")));
}

void TdmFinCreditCheck::SaveFields(TPDObject *object)
{
    auto *c = static_cast<TpdFinCreditCheck *>(object);
    SetDateTime(QStringLiteral("changetime"), c->ChangeTime());
    SetString(QStringLiteral("owner"), c->Owner());
    SetString(QStringLiteral("num_credit_check"), c->NumCreditCheck());
    SetDateTime(QStringLiteral("dat_oper"), c->DatOper());
    SetMoneyParam(this, QStringLiteral("psum_curr"), c->PsumCurr());
    SetMoneyParam(this, QStringLiteral("psum_ost_curr"), c->PsumOstCurr());
    SetObjectID(QStringLiteral("currency_id"), c->CurrencyId());
    SetObjectID(QStringLiteral("money_control_id"), c->MoneyControlId());
}

void TdmFinCreditCheck::OpenByNumDatCurrency(const QString &number, TDateTime dat, TObjectID currencyId)
{
    // The number comes from the cashier or a slip, the day is compared whole: both are bound.
    TSQLParams params;
    // Drops the time of day, so 14:30 on a day searches for that day alone. The condition is an
    // equality, not a range.
    BindDateTime(params, QStringLiteral("DAT_OPER"), TDateTime::fromDate(dat.toDate()));
    BindText(params, QStringLiteral("NUM_CREDIT_CHECK"), number);
    OpenSQLWithParams(SelectSQL() + QStringLiteral(" where dat_oper = :DAT_OPER")
                          + QStringLiteral(" and num_credit_check = :NUM_CREDIT_CHECK and currency_id = ")
                          + IDToStr(currencyId),
                      QString(), params);
}

void TdmFinCreditCheck::OpenByMoneyControl(TObjectID id)
{
    ExecSQL(SelectSQL() + QStringLiteral(" where MONEY_CONTROL_ID = ") + IDToStr(id), nullptr);
}

void TdmFinCreditCheck::OpenOpenByCurrency(TObjectID currencyId)
{
    // Tests for different from 0, so a negative remainder is found too; a null one is not, since
    // SQL does not count a comparison with null as true.
    ExecSQL(SelectSQL() + QStringLiteral(" where currency_id = ") + IDToStr(currencyId)
                + QStringLiteral(" and psum_ost_curr <> 0"),
            nullptr);
}
