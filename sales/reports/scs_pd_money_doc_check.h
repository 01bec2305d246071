// The bank statement that settles the credit-card slips of the ticket office, and its lines;
// stored through the finance mappers of the debit/credit statement.
#pragma once

#include <finance/model/fin_bank.h>

#include <QPointer>

class TpdScsSpCreditCheck;
Q_MOC_INCLUDE(<sales/model/scs_pd_sp_credit_check.h>)

class TpdScsMoneyDocCheck : public TpdBankDK
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Банковская выписка по чеку")
public:
    Q_INVOKABLE explicit TpdScsMoneyDocCheck(TFWObject *owner = nullptr) : TpdBankDK(owner) { }
    const QMetaObject *GetLineClass() const override;
    // Once per fetched line list: every line takes the slip of its debt-control record.
    TpdFinMoneyDoc *LinesReady() override;

private:
    QPointer<TpdFinMoneyDocContractList> m_filled;
    bool m_filling = false;
};

// A line settles one credit-card slip; its not-allocated sum is PsumIn + PsumOut - the bank's fee.
// Putting the line on the balance takes its sum off the slip's open remainder, taking it off
// gives it back.
class TpdScsMoneyDocCheckContract : public TpdBankDKContract
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Банковская выписка по чеку(линия)")
    Q_PROPERTY(TObjectID CheckID READ CheckID WRITE SetCheckID)
    Q_PROPERTY(TpdScsSpCreditCheck *Check READ Check)
    Q_PROPERTY(double PSumBankPercent READ PSumBankPercent WRITE SetPSumBankPercent)
    Q_PROPERTY(double PSumOst READ PSumOst STORED false)
    Q_PROPERTY(TpdScsMoneyDocCheck *ScsMoneyDoc READ ScsMoneyDoc STORED false)
public:
    Q_INVOKABLE explicit TpdScsMoneyDocCheckContract(TFWObject *owner = nullptr) : TpdBankDKContract(owner) { }

    TObjectID CheckID() const;
    // While not loading the line takes the slip's debt-control record (none for 0).
    void SetCheckID(TObjectID v);
    TpdScsSpCreditCheck *Check();
    double PSumBankPercent() const { return m_psumBankPercent; }
    void SetPSumBankPercent(double v) { SetFloatField(m_psumBankPercent, v); }
    double PSumOst() const { return PsumIn() + PsumOut() - m_psumBankPercent; }
    TpdScsMoneyDocCheck *ScsMoneyDoc() { return qobject_cast<TpdScsMoneyDocCheck *>(GetMoneyDoc()); }

    void BindMoneyControl() override;
    bool CanOpenLine() override;

protected:
    const QMetaObject *moneyDocClass() const override;

private:
    // The slip's open remainder moves by the sign times the line's in - out.
    void moveSlipRemainder(int sign);

    TObjectID m_checkId;
    TpdScsSpCreditCheck *m_check = nullptr;
    double m_psumBankPercent = 0;
};

// The line mapper of the debit/credit statement with the bank's fee.
class TdmScsMoneyDocCheckContract : public TdmBankDKContract
{
    Q_OBJECT
    Q_INTERFACES(IdmFinMoneyDocContract)
public:
    Q_INVOKABLE explicit TdmScsMoneyDocCheckContract(TDMSession *session) : TdmBankDKContract(session) { }
    void LoadFields(TPDObject *object) override;
    void SaveFields(TPDObject *object) override;
};
