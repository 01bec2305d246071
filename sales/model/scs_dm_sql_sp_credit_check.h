// The mapper of the ticket office's credit checks (table scs_sp_credit_check).
#pragma once

#include <core/system/form_dm_nsi.h>
#include <finance/model/fin_credit_check.h>

// The credit-check queries of the ticket office.
class IdmScsSpCreditCheck
{
public:
    virtual ~IdmScsSpCreditCheck() = default;
    // The checks of the number (bound, as written) operated on the day, in the currency.
    virtual void OpenByNumDatCurrency(const QString &numText, TDateTime dat, TObjectID currencyId) = 0;
    virtual void OpenByNum(const QString &numText) = 0;
    virtual void OpenByMoneyControlID(TObjectID moneyControlId) = 0;
    // The checks of the currency with a remainder other than 0.
    virtual void OpenWithRemainderByCurrency(TObjectID currencyId) = 0;
};
Q_DECLARE_INTERFACE(IdmScsSpCreditCheck, "{B1E7F5C2-4A36-4D8B-9E21-7C05D3A8F64E}")

// Maps every column of the table; the finance model's credit-check queries are answered by the
// same statements.
class TdmScsSpCreditCheck : public TdmBaseNsi, public IdmScsSpCreditCheck, public IdmFinCreditCheck
{
    Q_OBJECT
    Q_INTERFACES(IDMBaseNsi IdmScsSpCreditCheck IdmFinCreditCheck)
public:
    Q_INVOKABLE explicit TdmScsSpCreditCheck(TDMSession *session);
    QString TableName() const override { return QStringLiteral("scs_sp_credit_check"); }
    QString IdFieldName() const override { return QStringLiteral("scs_sp_credit_check_id"); }

    void OpenByNumDatCurrency(const QString &numText, TDateTime dat, TObjectID currencyId) override;
    void OpenByNum(const QString &numText) override;
    void OpenByMoneyControlID(TObjectID moneyControlId) override;
    void OpenWithRemainderByCurrency(TObjectID currencyId) override;

    void OpenByMoneyControl(TObjectID id) override { OpenByMoneyControlID(id); }
    void OpenOpenByCurrency(TObjectID currencyId) override { OpenWithRemainderByCurrency(currencyId); }
};
