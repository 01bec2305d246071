// The kinds of the allocation money document: bank documents with their accounts, credit-card
// receipts with the bank commission, reports, transfers and cash movements between persons.
#pragma once

#include "fin_dm_sql_money_doc.h"
#include "fin_pd_money_doc.h"

class TpdOrgBankAcc;

// A bank receipt: the counterparty's and the own bank account.
class TpdFinMoneyDoc2Bank : public TpdFinMoneyDoc2Out
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TObjectID BankAccOrgId READ BankAccOrgId WRITE SetBankAccOrgId)
    Q_PROPERTY(TObjectID BankAccId READ BankAccId WRITE SetBankAccId)
    Q_PROPERTY(QString BankAccOrgBankKod READ BankAccOrgBankKod WRITE SetBankAccOrgBankKod STORED false)
    Q_PROPERTY(QString BankAccOrgBankAcc READ BankAccOrgBankAcc WRITE SetBankAccOrgBankAcc STORED false)
public:
    Q_INVOKABLE explicit TpdFinMoneyDoc2Bank(TFWObject *owner = nullptr) : TpdFinMoneyDoc2Out(owner) { }

    TObjectID BankAccOrgId() const { return m_bankAccOrgId; }
    // Outside loading the counterparty and the bank code follow the account.
    void SetBankAccOrgId(TObjectID v);
    TObjectID BankAccId() const { return m_bankAccId; }
    // Outside loading the document takes the account's currency.
    void SetBankAccId(TObjectID v);
    // Refreshed from the counterparty account's bank while loading, saving or copying.
    QString BankAccOrgBankKod();
    void SetBankAccOrgBankKod(const QString &v);
    QString BankAccOrgBankAcc();
    // A number that matches no account at the bank cancels the edit silently.
    void SetBankAccOrgBankAcc(const QString &v);

    // The own organisation's only account, when it has exactly one.
    void DefaultOwnAccount();
    // The counterparty account with the number at the bank of BankAccOrgBankKod ("CreateByAccBankKod").
    bool FindOrgAccount(const QString &number);

    int GetDirection() const override { return 1; }
    void UpdatePsumDoc() override { SetPsumDoc(Psum()); }
    TObjectID GetHolderId() override;
    void SetOrgId(TObjectID v) override;
    void Recalc() override;

protected:
    void OwnOrgChanged() override;
    void CurrencyChanged() override;

private:
    // The first account of the organisation in the currency; 0 when none.
    TObjectID accountIn(TObjectID orgId, TObjectID currencyId);

    TObjectID m_bankAccOrgId;
    TObjectID m_bankAccId;
    QString m_bankAccOrgBankKod;
};

// A bank payment.
class TpdFinMoneyDoc2BankCredit : public TpdFinMoneyDoc2Bank
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
public:
    Q_INVOKABLE explicit TpdFinMoneyDoc2BankCredit(TFWObject *owner = nullptr) : TpdFinMoneyDoc2Bank(owner) { }
    int GetDirection() const override { return 2; }
    void UpdatePsumDoc() override { SetPsumDoc(-Psum()); }
};

// A credit-card receipt: the bank's commission is withheld from the document and its lines.
class TpdFinMoneyDoc2CrCheck : public TpdFinMoneyDoc2Bank
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(double BankCom READ BankCom WRITE SetBankCom)
    Q_PROPERTY(double PSumBankCom READ PSumBankCom WRITE SetPSumBankCom)
public:
    Q_INVOKABLE explicit TpdFinMoneyDoc2CrCheck(TFWObject *owner = nullptr) : TpdFinMoneyDoc2Bank(owner) { }

    double BankCom() const { return m_bankCom; }
    void SetBankCom(double v);
    double PSumBankCom() const { return m_psumBankCom; }
    void SetPSumBankCom(double v) { SetSum(m_psumBankCom, v); }
    double PSumCom = 0;

    // The commission of the document and of every line from BankCom.
    void RecalcBankCom();
    // PsumIn of the last bank-commission line; 0 without one.
    double GetBankComLineSum();

    double CalcRest() override { return 0; }
    // Saves the current line and appends its VAT and commission lines.
    void AddVatLine(bool incoming) override;
    // A copy keeps no lines outside bulk mode.
    using TpdFinMoneyDoc2Bank::CopyFrom;
    void CopyFrom(TPDObject *source) override;

private:
    double m_bankCom = 0;
    double m_psumBankCom = 0;
};

// A report document: its lines take the national-currency rate on their own date.
class TpdFinMoneyDoc2Report : public TpdFinMoneyDoc2
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinMoneyDoc2Report(TFWObject *owner = nullptr) : TpdFinMoneyDoc2(owner) { }
    bool LineNdeOnDocDate() const override { return false; }
};

// A transfer: takes another allocation document over, whose lines release their records.
class TpdFinMoneyDoc2Transfer : public TpdFinMoneyDoc2
{
    Q_OBJECT
    Q_PROPERTY(TObjectID MoneyDocParentId READ MoneyDocParentId WRITE SetMoneyDocParentId)
public:
    Q_INVOKABLE explicit TpdFinMoneyDoc2Transfer(TFWObject *owner = nullptr) : TpdFinMoneyDoc2(owner) { }
    TObjectID MoneyDocParentId() const { return m_moneyDocParentId; }
    // Outside loading takes the parent over.
    void SetMoneyDocParentId(TObjectID v);

private:
    TObjectID m_moneyDocParentId;
};

// A movement of cash between persons.
class TpdFinMoneyConvMol : public TpdFinMoneyDoc2
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinMoneyConvMol(TFWObject *owner = nullptr) : TpdFinMoneyDoc2(owner) { }
    bool PdrSetsOrg() const override { return false; }
    void UpdatePsumDoc() override { SetPsumDoc(-Psum()); }
    void Recalc() override { SetPsumDoc(-Psum()); }
    double CalcSumInKassa() override;
    bool CanOpen() override;
};

class TdmFinMoneyDoc2Transfer : public TdmFinMoneyDoc2
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc IDMFlowDocDatNum)
public:
    Q_INVOKABLE explicit TdmFinMoneyDoc2Transfer(TDMSession *session);
};

// An imported document that no list holds may not be reopened.
bool FinImportedRefusesOpen(TpdFinMoneyDoc2 *doc);

// Registers the allocation documents, their kinds, lines and the cashier reports.
void RegisterFinanceAllocationClasses();
