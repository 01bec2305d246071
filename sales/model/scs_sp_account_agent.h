// The agent invoices: executive invoices whose lines keep the sign of refunds, with extra
// service lines taken from a proforma and payments recorded as payment lines; and the variant
// paid by credit card, which leaves the balance otherwise when reopened.
#pragma once

#include "scs_sp_account.h"

#include <refbooks/sum_object.h>

class TpdScsAgentSpAccountLineOplataList;
class TpdScsSpAccountLineDopUslugiList;
class TpdScsSpUslugi;
Q_MOC_INCLUDE(<finance/model/fin_pd_services.h>)
Q_MOC_INCLUDE(<sales/model/scs_sp_account_line_oplata.h>)

class TpdScsSpAccountAgent : public TpdScsSpAccount
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Инвойс агента/Agent invoice")
    Q_PROPERTY(TpdScsSpAccountLineDopUslugiList *LinesDop READ LinesDop)
    Q_PROPERTY(TpdScsAgentSpAccountLineOplataList *LinesOplata READ LinesOplata)
    Q_PROPERTY(double PSumOpl READ PSumOpl STORED false)
    Q_PROPERTY(double PSumRent READ PSumRent STORED false)
    Q_PROPERTY(TDateTime FirstDat READ FirstDat STORED false)
public:
    Q_INVOKABLE explicit TpdScsSpAccountAgent(TFWObject *owner = nullptr) : TpdScsSpAccount(owner) { }
    const QMetaObject *LineClass() const override;

    // The service lines and the payment lines of the invoice, read on first use.
    TpdScsSpAccountLineDopUslugiList *LinesDop();
    TpdScsAgentSpAccountLineOplataList *LinesOplata();
    // Drops the cached payment lines; the next use reads them again.
    void FreeLinesOplata();
    // The payment lines' Psum, rounded to the invoice currency.
    double PSumOpl();
    // What is still due: PSumWithNds - OplPsumCurr, rounded to the invoice currency.
    double PSumRent();
    // The earliest sale date of the invoice's lines; 0 without lines.
    TDateTime FirstDat();

    // Reads the payment lines again after the invoice.
    void Load(TObjectID id) override;
    // Refused with "Daily report is closed." while a payment line's cashier sale lies in a
    // closed report; then the service and payment lines go, then the invoice with its lines.
    void Delete() override;
    // Only asks: refused while a payment line is on a transfer list, else the document's answer.
    bool CanOpen() override;
    // Once the checks passed, takes the invoice off the balance, then reopens it.
    void OpenDoc() override;
    // The executive invoice's totals with the service lines, the lines' own totals and the
    // payment lines as the part paid.
    void Recalc() override;
    // One payment line per pay type of the lines' sales' payments; saved.
    void FillPaymentLines() override;
    // The contract, then the old proforma's services leave and the new proforma's come.
    void ProformaChanged(TObjectID newProformaId, TObjectID oldProformaId) override;

protected:
    // Takes the invoice off the balance when it is reopened: the bank-outflow lines of its
    // debt-control record, then the record.
    virtual void leaveBalance();
    // The invoice leaves its debt-control record: MoneyControlID 0, saved, the record taken off
    // for the invoice's contract (its error reaches the caller).
    void dropRecord();

private:
    TpdScsSpAccountLineDopUslugiList *m_linesDop = nullptr;
    TpdScsAgentSpAccountLineOplataList *m_linesOplata = nullptr;
};

// The agent invoice paid by credit card: it leaves its record before the bank-outflow step, so
// that step finds no record and the bank lines stay.
class TpdScsSpAccountAgentCredit : public TpdScsSpAccountAgent
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Инвойс агента/Agent invoice по кредитке")
public:
    Q_INVOKABLE explicit TpdScsSpAccountAgentCredit(TFWObject *owner = nullptr) : TpdScsSpAccountAgent(owner) { }

protected:
    void leaveBalance() override;
};

// A line of an agent invoice: a refund keeps its sign and the payment is not marked.
class TpdScsAgentSpAccountLine : public TpdScsSpAccountLine
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Линии по инвойсу агента")
public:
    Q_INVOKABLE explicit TpdScsAgentSpAccountLine(TFWObject *owner = nullptr) : TpdScsSpAccountLine(owner) { }
    const QMetaObject *DocClass() const override { return &TpdScsSpAccountAgent::staticMetaObject; }
    bool IsAgentLine() override { return true; }
};

// An extra service of an agent invoice; its VAT and tax are contained in its sum.
class TpdScsSpAccountLineDopUslugi : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Дополнительные услуги по инвойсу агента")
    Q_PROPERTY(TObjectID ScsSpUslugiId READ ScsSpUslugiId WRITE SetScsSpUslugiId)
    Q_PROPERTY(TpdScsSpUslugi *ScsSpUslugi READ ScsSpUslugi)
    Q_PROPERTY(TObjectID ScsSpAccountId READ ScsSpAccountId WRITE SetScsSpAccountId)
    Q_PROPERTY(TpdScsSpAccountAgent *ScsSpAccount READ ScsSpAccount)
    Q_PROPERTY(TSumObjectVat *SumObject READ SumObject)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
public:
    Q_INVOKABLE explicit TpdScsSpAccountLineDopUslugi(TFWObject *owner = nullptr) : TPDObject(owner) { }

    // A new service of an idle line presets its percents, its price and a quantity of 1.
    SCS_REFN(ScsSpUslugiId, ScsSpUslugi, TpdScsSpUslugi, m_scsSpUslugi)
    SCS_REFN(ScsSpAccountId, ScsSpAccount, TpdScsSpAccountAgent, m_scsSpAccount)
    // Made on first use in the invoice's currency.
    TSumObjectVat *SumObject();
    SCS_TEXT(Info, m_info)

private:
    // The invoice of the list holding the line, else the one loaded by ScsSpAccountId.
    TpdScsSpAccountAgent *invoice();

    TObjectID m_scsSpUslugiId;
    TpdScsSpUslugi *m_scsSpUslugi = nullptr;
    TObjectID m_scsSpAccountId;
    TpdScsSpAccountAgent *m_scsSpAccount = nullptr;
    TSumObjectVat *m_sumObject = nullptr;
    QString m_info;
};

class TpdScsSpAccountLineDopUslugiList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdScsSpAccountLineDopUslugiList(TFWObject *owner = nullptr) : TPDList(owner)
    {
        SetPDClass(&TpdScsSpAccountLineDopUslugi::staticMetaObject);
    }
    // The service lines of the invoice.
    static TpdScsSpAccountLineDopUslugiList *CreateByAccount(TFWObject *owner, TObjectID accountId);
    TpdScsSpAccountLineDopUslugi *GetCurrent() const
    {
        return static_cast<TpdScsSpAccountLineDopUslugi *>(TPDList::GetCurrent());
    }
    TpdScsSpAccountLineDopUslugi *GetItem(int index) override
    {
        return static_cast<TpdScsSpAccountLineDopUslugi *>(TPDList::GetItem(index));
    }
};
