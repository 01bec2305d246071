// The finance model's credit checks: card slips or credit notes in a currency with the amount
// not yet used, in the rows of the ticket office's credit-card slips.
#pragma once

#include "fin_fields.h"

#include <core/model/fw.h>
#include <core/sql/sql_object.h>

class TpdCurrency;
class TpdMoneyControl;
Q_MOC_INCLUDE(<finance/model/fin_money_control.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_currency.h>)

class TpdFinCreditCheck : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("ClassCaption", "Кредитные чеки")
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(QString NumCreditCheck READ NumCreditCheck WRITE SetNumCreditCheck)
    Q_PROPERTY(TDateTime DatOper READ DatOper WRITE SetDatOper)
    Q_PROPERTY(double PsumCurr READ PsumCurr WRITE SetPsumCurr)
    Q_PROPERTY(double PsumOstCurr READ PsumOstCurr WRITE SetPsumOstCurr)
    Q_PROPERTY(TObjectID CurrencyId READ CurrencyId WRITE SetCurrencyId)
    Q_PROPERTY(TpdCurrency *Currency READ Currency WRITE SetCurrency)
    Q_PROPERTY(TObjectID MoneyControlId READ MoneyControlId WRITE SetMoneyControlId)
    Q_PROPERTY(TpdMoneyControl *MoneyControl READ MoneyControl WRITE SetMoneyControl)
    Q_PROPERTY(QString Info READ Info STORED false)
public:
    Q_INVOKABLE explicit TpdFinCreditCheck(TFWObject *owner = nullptr) : TPDObject(owner) { }

    ZELMAR_FIN_FIELD(QString, NumCreditCheck, m_numCreditCheck, SetStringField)
    ZELMAR_FIN_FIELD(TDateTime, DatOper, m_datOper, SetDateTimeField)
    double PsumCurr() const { return m_psumCurr; }
    // A changed amount of an idle check is its remainder too.
    void SetPsumCurr(double v);
    ZELMAR_FIN_FIELD(double, PsumOstCurr, m_psumOstCurr, SetFloatField)
    TObjectID CurrencyId();
    void SetCurrencyId(TObjectID v);
    TpdCurrency *Currency();
    void SetCurrency(TpdCurrency *v);
    TObjectID MoneyControlId();
    void SetMoneyControlId(TObjectID v);
    TpdMoneyControl *MoneyControl();
    void SetMoneyControl(TpdMoneyControl *v);
    // "№ " + number + " на " + date + " " + currency code; empty for a check not stored.
    QString Info();

private:
    QString m_numCreditCheck;
    TDateTime m_datOper;
    double m_psumCurr = 0;
    double m_psumOstCurr = 0;
    TObjectID m_currencyId;
    TpdCurrency *m_currency = nullptr;
    TObjectID m_moneyControlId;
    TpdMoneyControl *m_moneyControl = nullptr;
};

// The credit-check queries; the ticket office's credit-card slip mapper answers them too.
class IdmFinCreditCheck
{
public:
    virtual ~IdmFinCreditCheck() = default;
    // The checks of the number (bound as text) operated on the day, in the currency.
    virtual void OpenByNumDatCurrency(const QString &number, TDateTime dat, TObjectID currencyId) = 0;
    virtual void OpenByMoneyControl(TObjectID id) = 0;
    // The checks of the currency with a remainder other than 0.
    virtual void OpenOpenByCurrency(TObjectID currencyId) = 0;
};
Q_DECLARE_INTERFACE(IdmFinCreditCheck, "{6F0D3A9B-8C21-4E57-B3A4-0E9C72D5F188}")

// Reads and writes exactly its eight columns of scs_sp_credit_check by name: the slip's own
// columns stay untouched on update and empty on insert.
class TdmFinCreditCheck : public TSQLObject, public IdmFinCreditCheck
{
    Q_OBJECT
    Q_INTERFACES(IdmFinCreditCheck)
public:
    Q_INVOKABLE explicit TdmFinCreditCheck(TDMSession *session) : TSQLObject(session) { }
    QString TableName() const override { return QStringLiteral("scs_sp_credit_check"); }
    QString IdFieldName() const override { return QStringLiteral("scs_sp_credit_check_id"); }
    void LoadFields(TPDObject *object) override;
    void SaveFields(TPDObject *object) override;

    void OpenByNumDatCurrency(const QString &number, TDateTime dat, TObjectID currencyId) override;
    void OpenByMoneyControl(TObjectID id) override;
    void OpenOpenByCurrency(TObjectID currencyId) override;
};
