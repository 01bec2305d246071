// The ticket office's credit checks: one card payment each, with its amount, the part of it not
// yet used by payments, the cardholder and the processing system's answer.
#pragma once

#include "scs_fields.h"

#include <core/model/fw_list.h>
#include <core/system/form_pd_nsi.h>

// Forward declarations are enough for the pointers used here. The moc output needs the complete
// types for the properties, which the Q_MOC_INCLUDE lines below provide.
class TpdCurrency;
class TpdMoneyControl;
class TpdFinMoneyDocContract;
class TpdScsSpCreditCheckList;
Q_MOC_INCLUDE(<refbooks/sprstd_currency.h>)
Q_MOC_INCLUDE(<finance/model/fin_money_control.h>)
Q_MOC_INCLUDE(<finance/model/fin_money_doc.h>)

class TpdScsSpCreditCheck : public TpdBaseNsi
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Кредитный чек")
    Q_PROPERTY(QString NumCreditCheck READ NumCreditCheck WRITE SetNumCreditCheck)
    Q_PROPERTY(QString BillNumber READ BillNumber WRITE SetBillNumber)
    Q_PROPERTY(TDateTime DatOper READ DatOper WRITE SetDatOper)
    Q_PROPERTY(double PsumCurr READ PsumCurr WRITE SetPsumCurr)
    Q_PROPERTY(double PsumOstCurr READ PsumOstCurr WRITE SetPsumOstCurr)
    Q_PROPERTY(TObjectID CurrencyId READ CurrencyId WRITE SetCurrencyId)
    Q_PROPERTY(TpdCurrency *Currency READ Currency WRITE SetCurrency)
    Q_PROPERTY(TObjectID MoneyControlId READ MoneyControlId WRITE SetMoneyControlId)
    Q_PROPERTY(TpdMoneyControl *MoneyControl READ MoneyControl WRITE SetMoneyControl)
    Q_PROPERTY(TObjectID MoneyDocContractID READ MoneyDocContractID WRITE SetMoneyDocContractID)
    Q_PROPERTY(TpdFinMoneyDocContract *MoneyDocContract READ MoneyDocContract WRITE SetMoneyDocContract)
    Q_PROPERTY(int TransactionType READ TransactionType WRITE SetTransactionType)
    Q_PROPERTY(QString OrderNumber READ OrderNumber WRITE SetOrderNumber)
    Q_PROPERTY(TDateTime ConfirmationDate READ ConfirmationDate WRITE SetConfirmationDate)
    Q_PROPERTY(QString ProtocolType READ ProtocolType WRITE SetProtocolType)
    Q_PROPERTY(QString CardType READ CardType WRITE SetCardType)
    Q_PROPERTY(QString CardSubtype READ CardSubtype WRITE SetCardSubtype)
    Q_PROPERTY(QString CVC2Exist READ CVC2Exist WRITE SetCVC2Exist)
    Q_PROPERTY(QString LastName READ LastName WRITE SetLastName)
    Q_PROPERTY(QString FirstName READ FirstName WRITE SetFirstName)
    Q_PROPERTY(QString MiddleName READ MiddleName WRITE SetMiddleName)
    Q_PROPERTY(QString Address READ Address WRITE SetAddress)
    Q_PROPERTY(QString Email READ Email WRITE SetEmail)
    Q_PROPERTY(QString ApprovalCode READ ApprovalCode WRITE SetApprovalCode)
    Q_PROPERTY(QString ResponseCode READ ResponseCode WRITE SetResponseCode)
    Q_PROPERTY(QString Recommendation READ Recommendation WRITE SetRecommendation)
    Q_PROPERTY(QString ErrorMessage READ ErrorMessage WRITE SetErrorMessage)
    Q_PROPERTY(QString Comment READ Comment WRITE SetComment)
    Q_PROPERTY(double CurrencyRate READ CurrencyRate WRITE SetCurrencyRate)
    Q_PROPERTY(QString CountryCode READ CountryCode WRITE SetCountryCode)
    Q_PROPERTY(QString IPaddress READ IPaddress WRITE SetIPaddress)
    Q_PROPERTY(QString Bankissuer READ Bankissuer WRITE SetBankissuer)
    Q_PROPERTY(QString ProcessingSystemCode READ ProcessingSystemCode WRITE SetProcessingSystemCode)
    Q_PROPERTY(QString ProcessingSystemCodeDescription READ ProcessingSystemCodeDescription
                   WRITE SetProcessingSystemCodeDescription)
    Q_PROPERTY(QString ProcessingSystemName READ ProcessingSystemName WRITE SetProcessingSystemName)
    Q_PROPERTY(QString Info READ Info STORED false)
public:
    // The factories create checks from a QMetaObject, which works only with an invokable
    // constructor. A derived class passed as checkClass needs one of its own.
    Q_INVOKABLE explicit TpdScsSpCreditCheck(TFWObject *owner = nullptr) : TpdBaseNsi(owner) { }

    // The first check of the number (as written) operated on the day in the currency; a new
    // check when there is none.
    static TpdScsSpCreditCheck *CreateByNumDatCurrency(const QMetaObject *checkClass, TFWObject *owner,
                                                       const QString &numText, TDateTime dat, TObjectID currencyId);
    // Looks at the number alone, so when several checks share it the first row opened wins.
    // CreateByNumDatCurrency narrows the search by day and currency. Without a match the result is
    // a new check, to be recognised by HasID().
    static TpdScsSpCreditCheck *CreateByNum(const QMetaObject *checkClass, TFWObject *owner, const QString &numText);
    // A miss is reported as in the other factories: a new check without an id, not a null pointer.
    static TpdScsSpCreditCheck *CreateByMoneyControlID(const QMetaObject *checkClass, TFWObject *owner,
                                                       TObjectID moneyControlId);

    // Each macro supplies the getter and setter that the Q_PROPERTY of the same name refers to, so
    // the name here must match its READ and WRITE entries exactly. A new field needs the property,
    // the macro line and the member.
    SCS_TEXT(NumCreditCheck, m_numCreditCheck)
    SCS_TEXT(BillNumber, m_billNumber)
    SCS_DATE(DatOper, m_datOper)
    double PsumCurr() const { return m_psumCurr; }
    // A new amount of an idle check is all unused again.
    void SetPsumCurr(double v);
    // This setter does not touch PsumCurr, but SetPsumCurr overwrites the remainder of an idle
    // check. Set the amount first: 500 and then a remainder of 120 leaves 120, while the reverse
    // order leaves 500.
    SCS_FLOAT(PsumOstCurr, m_psumOstCurr)
    SCS_REFN(CurrencyId, Currency, TpdCurrency, m_currency)
    void SetCurrency(TpdCurrency *v);
    // The id and object accessors come from the macro; the setter taking an object is declared
    // separately and works through the id.
    SCS_REFN(MoneyControlId, MoneyControl, TpdMoneyControl, m_moneyControl)
    void SetMoneyControl(TpdMoneyControl *v);
    // The property ends in "ID" while the other two references end in "Id". Property names are
    // case-sensitive, so lookups by name must use this spelling.
    SCS_REFN(MoneyDocContractID, MoneyDocContract, TpdFinMoneyDocContract, m_moneyDocContract)
    void SetMoneyDocContract(TpdFinMoneyDocContract *v);
    SCS_INT(TransactionType, m_transactionType)
    SCS_TEXT(OrderNumber, m_orderNumber)
    SCS_DATE(ConfirmationDate, m_confirmationDate)
    SCS_TEXT(ProtocolType, m_protocolType)
    SCS_TEXT(CardType, m_cardType)
    SCS_TEXT(CardSubtype, m_cardSubtype)
    SCS_TEXT(CVC2Exist, m_cvc2Exist)
    SCS_TEXT(LastName, m_lastName)
    SCS_TEXT(FirstName, m_firstName)
    SCS_TEXT(MiddleName, m_middleName)
    SCS_TEXT(Address, m_address)
    SCS_TEXT(Email, m_email)
    SCS_TEXT(ApprovalCode, m_approvalCode)
    SCS_TEXT(ResponseCode, m_responseCode)
    SCS_TEXT(Recommendation, m_recommendation)
    SCS_TEXT(ErrorMessage, m_errorMessage)
    SCS_TEXT(Comment, m_comment)
    SCS_FLOAT(CurrencyRate, m_currencyRate)
    SCS_TEXT(CountryCode, m_countryCode)
    SCS_TEXT(IPaddress, m_ipAddress)
    SCS_TEXT(Bankissuer, m_bankIssuer)
    SCS_TEXT(ProcessingSystemCode, m_procSysCode)
    SCS_TEXT(ProcessingSystemCodeDescription, m_procSysCodeDesc)
    SCS_TEXT(ProcessingSystemName, m_procSysName)
    // "№ " + number + " на " + date + " " + currency code; empty for a check not stored.
    QString Info();

private:
    // Kept as text, so leading zeros and letters survive, and the lookups by number take text as
    // well.
    QString m_numCreditCheck;
    QString m_billNumber;
    // Info() prints only the day; a time of day stored here does not show there.
    TDateTime m_datOper;
    double m_psumCurr = 0;
    // Follows m_psumCurr only when the amount of an idle check changes. Later use of the check has
    // to be written here separately.
    double m_psumOstCurr = 0;
    // The id and the pointer below form one reference, as do the two pairs after them. Go through
    // the accessors so that they stay in step.
    TObjectID m_currencyId;
    TpdCurrency *m_currency = nullptr;
    TObjectID m_moneyControlId;
    TpdMoneyControl *m_moneyControl = nullptr;
    TObjectID m_moneyDocContractId;
    TpdFinMoneyDocContract *m_moneyDocContract = nullptr;
    int m_transactionType = 0;
    QString m_orderNumber;
    TDateTime m_confirmationDate;
    QString m_protocolType;
    QString m_cardType;
    QString m_cardSubtype;
    // A text like its neighbours and not a bool, so compare it as a string.
    QString m_cvc2Exist;
    QString m_lastName;
    QString m_firstName;
    QString m_middleName;
    QString m_address;
    QString m_email;
    QString m_approvalCode;
    QString m_responseCode;
    QString m_recommendation;
    QString m_errorMessage;
    QString m_comment;
    // Starts at 0, not 1, so code that divides by the rate must allow for a check where it was
    // never set.
    double m_currencyRate = 0;
    QString m_countryCode;
    QString m_ipAddress;
    QString m_bankIssuer;
    // The code, its description and the system's name are three separate texts. Setting one does
    // not fill in the others.
    QString m_procSysCode;
    QString m_procSysCodeDesc;
    QString m_procSysName;
};

// A list of checks whose accessors return the concrete type, so callers need no casts of their
// own.
class TpdScsSpCreditCheckList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdScsSpCreditCheckList(TFWObject *owner = nullptr) : TPDList(owner)
    {
        // Set in the constructor so that a list knows its item class however it is created,
        // including through the meta-object.
        SetPDClass(&TpdScsSpCreditCheck::staticMetaObject);
    }
    // The checks of the currency with a remainder other than 0 (negative ones too).
    static TpdScsSpCreditCheckList *CreateWithRemainderByCurrency(TFWObject *owner, TObjectID currencyId);
    // The TPDList:: qualifier is needed, since an unqualified call would recurse into this method.
    // The cast is unchecked, so the list must hold only credit checks or classes derived from
    // them.
    TpdScsSpCreditCheck *GetCurrent() const { return static_cast<TpdScsSpCreditCheck *>(TPDList::GetCurrent()); }
    // Overrides the virtual with a narrower return type, so calls made through a TPDList pointer
    // arrive here too.
    TpdScsSpCreditCheck *GetItem(int index) override { return static_cast<TpdScsSpCreditCheck *>(TPDList::GetItem(index)); }
};
