// Enterprise service contracts and the prices agreed under them, with their mappers and the
// two named queries of the contract table.
#pragma once

#include "fin_fields.h"

#include <flow/flow_doc.h>
#include <flow/flow_doc_sql.h>

#include <core/model/fw_list.h>

class TPickObject;
class TpdContract;
class TpdCurrency;
class TpdEDIZ;
class TpdFinDiscountType;
class TpdFinEntTypeCost;
class TpdFinUslugi;
class TpdFormBaseNsi;
class TpdOrg;
class TpdOrgBankAcc;
class TpdPdr;
Q_MOC_INCLUDE(<core/model/fw_pick_object.h>)
Q_MOC_INCLUDE(<core/system/form_pd_base_nsi.h>)
Q_MOC_INCLUDE(<finance/model/fin_contract.h>)
Q_MOC_INCLUDE(<finance/model/fin_pd_services.h>)
Q_MOC_INCLUDE(<finance/model/fin_pd_small_books.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_bank.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_currency.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_ediz.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_org.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_staff.h>)

struct TFinEntContractParam;

// A service contract of the enterprise module: a flow document numbered by num within the
// year and dated by its start of validity, with its finance contract and parent contract.
class TpdFinEntContract : public TpdFlowDoc
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(double Num READ Num WRITE SetNum)
    Q_PROPERTY(TObjectID PdrId READ PdrId WRITE SetPdrId)
    Q_PROPERTY(TpdPdr *Pdr READ Pdr)
    Q_PROPERTY(TObjectID OrgId READ OrgId WRITE SetOrgId)
    Q_PROPERTY(TpdOrg *Org READ Org)
    Q_PROPERTY(QString MailAddressFact READ MailAddressFact WRITE SetMailAddressFact)
    Q_PROPERTY(QString InfoContact READ InfoContact WRITE SetInfoContact)
    Q_PROPERTY(QString Address READ Address WRITE SetAddress)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Rem READ Rem WRITE SetRem)
    Q_PROPERTY(TDateTime DatBeg READ DatBeg WRITE SetDatBeg)
    Q_PROPERTY(TDateTime DatEnd READ DatEnd WRITE SetDatEnd)
    Q_PROPERTY(TDateTime DatReg READ DatReg WRITE SetDatReg)
    Q_PROPERTY(int Fyears READ Fyears WRITE SetFyears)
    Q_PROPERTY(TObjectID BankAccId READ BankAccId WRITE SetBankAccId)
    Q_PROPERTY(TpdOrgBankAcc *BankAcc READ BankAcc)
    Q_PROPERTY(QString BankAccInfo READ BankAccInfo STORED false)
    Q_PROPERTY(TpdOrgBankAcc *CurrentBankAcc READ CurrentBankAcc)
    Q_PROPERTY(QString CurrentBankAccInfo READ CurrentBankAccInfo STORED false)
    Q_PROPERTY(QString PersonalInfo READ PersonalInfo WRITE SetPersonalInfo)
    Q_PROPERTY(TPickObject *ReasonContract READ ReasonContract)
    Q_PROPERTY(QString DocOsnNum READ DocOsnNum WRITE SetDocOsnNum)
    Q_PROPERTY(TDateTime DocOsnDat READ DocOsnDat WRITE SetDocOsnDat)
    Q_PROPERTY(TDateTime DocOsnDatBeg READ DocOsnDatBeg WRITE SetDocOsnDatBeg)
    Q_PROPERTY(TDateTime DocOsnDatEnd READ DocOsnDatEnd WRITE SetDocOsnDatEnd)
    Q_PROPERTY(TObjectID ContractId READ ContractId WRITE SetContractId)
    Q_PROPERTY(TpdContract *Contract READ Contract)
    Q_PROPERTY(TObjectID ParentContractId READ ParentContractId WRITE SetParentContractId)
    Q_PROPERTY(TpdFinEntContract *ParentContract READ ParentContract)
    Q_PROPERTY(QString Director READ Director WRITE SetDirector)
    Q_PROPERTY(TObjectID ContractTypeID READ ContractTypeID WRITE SetContractTypeID)
    Q_PROPERTY(TpdFormBaseNsi *ContractType READ ContractType)
    Q_PROPERTY(QString FyearsStr READ FyearsStr WRITE SetFyearsStr STORED false)
    Q_PROPERTY(QString NumFull READ NumFull STORED false)
    Q_PROPERTY(QString NumContract READ NumContract STORED false)
    Q_PROPERTY(QString DatNum READ DatNum STORED false)
    Q_PROPERTY(QString ReasonContractStr READ ReasonContractStr STORED false)
public:
    Q_INVOKABLE explicit TpdFinEntContract(TFWObject *owner = nullptr);

    ZELMAR_FIN_FIELD(double, Num, m_num, SetFloatField)
    double GetNumValue() override { return m_num; }
    TObjectID PdrId();
    void SetPdrId(TObjectID v);
    TpdPdr *Pdr();
    TObjectID OrgId();
    void SetOrgId(TObjectID v);
    TpdOrg *Org();
    ZELMAR_FIN_FIELD(QString, MailAddressFact, m_mailAddressFact, SetStringField)
    ZELMAR_FIN_FIELD(QString, InfoContact, m_infoContact, SetStringField)
    ZELMAR_FIN_FIELD(QString, Address, m_address, SetStringField)
    ZELMAR_FIN_FIELD(QString, Name, m_name, SetStringField)
    ZELMAR_FIN_FIELD(QString, Rem, m_rem, SetStringField)
    TDateTime DatBeg() const { return m_datBeg; }
    // Whole days; an end in an earlier year moves to 31 December of the beginning's year; the
    // linked contract follows (idle only, as the other setters with effects).
    void SetDatBeg(TDateTime v);
    TDateTime DatEnd() const { return m_datEnd; }
    void SetDatEnd(TDateTime v);
    TDateTime DatReg() const { return m_datReg; }
    // Also gives Fyears the year.
    void SetDatReg(TDateTime v);
    ZELMAR_FIN_FIELD(int, Fyears, m_fyears, SetIntegerField)
    // Fyears with at least two digits; set, the text read as a whole number.
    QString FyearsStr() const;
    void SetFyearsStr(const QString &v);
    TObjectID BankAccId();
    void SetBankAccId(TObjectID v);
    TpdOrgBankAcc *BankAcc();
    // "р/с №<account>, в <bank>, в городе <city> код <bank code>, <bank address>"; empty without
    // an account.
    QString BankAccInfo();
    // The own organisation's (setting ORG) first account in the national currency or without a
    // currency, found on first use and kept; an empty account when it has none.
    TpdOrgBankAcc *CurrentBankAcc();
    QString CurrentBankAccInfo();
    ZELMAR_FIN_FIELD(QString, PersonalInfo, m_personalInfo, SetStringField)
    // The document the customer's signatory acts on: 0 "Устава", 1 "Приказа", 2 "Доверенности".
    TPickObject *ReasonContract() const { return m_reasonContract; }
    ZELMAR_FIN_FIELD(QString, DocOsnNum, m_docOsnNum, SetStringField)
    ZELMAR_FIN_FIELD(TDateTime, DocOsnDat, m_docOsnDat, SetDateTimeField)
    ZELMAR_FIN_FIELD(TDateTime, DocOsnDatBeg, m_docOsnDatBeg, SetDateTimeField)
    ZELMAR_FIN_FIELD(TDateTime, DocOsnDatEnd, m_docOsnDatEnd, SetDateTimeField)
    TObjectID ContractId();
    void SetContractId(TObjectID v);
    TpdContract *Contract();
    TObjectID ParentContractId();
    // Chosen while idle: takes the parent's counterparty, bank account, head and his document,
    // and makes the linked contract an enclosure of the parent's.
    void SetParentContractId(TObjectID v);
    TpdFinEntContract *ParentContract();
    ZELMAR_FIN_FIELD(QString, Director, m_director, SetStringField)
    TObjectID ContractTypeID();
    void SetContractTypeID(TObjectID v);
    TpdFormBaseNsi *ContractType();
    // "Устава" (index 0) clears the number and the dates of the head's document.
    void SetReasonContractIndex(int index);

    // "(<sub-division number>)-<FyearsStr>-<Num>".
    QString NumFull();
    // "<Num>/<month of DatReg>".
    QString NumContract() const;
    // "№ <Num> от <DatReg>".
    QString DatNum() const;
    QString ReasonContractStr() const;

    // The most recently created other contract (none when there is none); the caller owns it.
    static TpdFinEntContract *CreatePrevious(TFWObject *owner, const TFinEntContractParam &param);
    // The sub-division of the most recently created other contract, when there is one.
    void TakePdrFromPrevious();

    // The linked contract is stored first, so that its id is the document's ContractId.
    void Save() override;
    // The linked contract is opened again before the document closes.
    bool CloseDoc() override;
    // The copy under its own id with the next number, its own copy of the linked contract
    // ("Копия ...") and of the agreed prices; saved in the caller's transaction.
    using TpdFlowDoc::CopyFrom;
    void CopyFrom(TPDObject *source) override;
    // The linked contract when nothing else holds it, the agreed prices, then the document.
    void Delete() override;

private:
    // A linked contract is known: by its id or made under this document.
    bool hasLinkedContract() const;

    double m_num = 0;
    TObjectID m_pdrId;
    TpdPdr *m_pdr = nullptr;
    TObjectID m_orgId;
    TpdOrg *m_org = nullptr;
    QString m_mailAddressFact;
    QString m_infoContact;
    QString m_address;
    QString m_name;
    QString m_rem;
    TDateTime m_datBeg;
    TDateTime m_datEnd;
    TDateTime m_datReg;
    int m_fyears = 0;
    TObjectID m_bankAccId;
    TpdOrgBankAcc *m_bankAcc = nullptr;
    TpdOrgBankAcc *m_currentBankAcc = nullptr;
    QString m_personalInfo;
    TPickObject *m_reasonContract = nullptr;
    QString m_docOsnNum;
    TDateTime m_docOsnDat;
    TDateTime m_docOsnDatBeg;
    TDateTime m_docOsnDatEnd;
    TObjectID m_contractId;
    TpdContract *m_contract = nullptr;
    TObjectID m_parentContractId;
    TpdFinEntContract *m_parentContract = nullptr;
    QString m_director;
    TObjectID m_contractTypeId;
    TpdFormBaseNsi *m_contractType = nullptr;
};

class TpdFinEntContractList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinEntContractList(TFWObject *owner = nullptr) : TPDList(owner) { }
    TpdFinEntContract *Current() const { return static_cast<TpdFinEntContract *>(GetCurrent()); }
    // The contracts overlapping the user's work period that satisfy the condition program code
    // writes.
    static TpdFinEntContractList *CreateInWorkPeriod(TFWObject *owner, const QString &where);
};

// What the previous-contract query leaves out: the contract being edited.
struct TFinEntContractParam
{
    TObjectID DocID;
};

// A price agreed under a service contract.
class TpdFinEntAgreementPricing : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TObjectID FinEntContractId READ FinEntContractId WRITE SetFinEntContractId)
    Q_PROPERTY(TpdFinEntContract *FinEntContract READ FinEntContract)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(double Quantity READ Quantity WRITE SetQuantity)
    Q_PROPERTY(double Price READ Price WRITE SetPrice)
    Q_PROPERTY(double PSum READ PSum WRITE SetPSum)
    Q_PROPERTY(double FixedPrice READ FixedPrice WRITE SetFixedPrice)
    Q_PROPERTY(TDateTime DateFrom READ DateFrom WRITE SetDateFrom)
    Q_PROPERTY(TDateTime DateTo READ DateTo WRITE SetDateTo)
    Q_PROPERTY(TObjectID TypeCostId READ TypeCostId WRITE SetTypeCostId)
    Q_PROPERTY(TpdFinEntTypeCost *TypeCost READ TypeCost)
    Q_PROPERTY(TObjectID EdizId READ EdizId WRITE SetEdizId)
    Q_PROPERTY(TpdEDIZ *Ediz READ Ediz)
    Q_PROPERTY(TObjectID CurrencyId READ CurrencyId WRITE SetCurrencyId)
    Q_PROPERTY(TpdCurrency *Currency READ Currency)
    Q_PROPERTY(TObjectID DiscountTypeId READ DiscountTypeId WRITE SetDiscountTypeId)
    Q_PROPERTY(TpdFinDiscountType *DiscountType READ DiscountType)
    Q_PROPERTY(double Discount READ Discount WRITE SetDiscount)
    Q_PROPERTY(int X READ X WRITE SetX)
public:
    Q_INVOKABLE explicit TpdFinEntAgreementPricing(TFWObject *owner = nullptr) : TPDObject(owner) { }

    TObjectID FinEntContractId();
    void SetFinEntContractId(TObjectID v);
    TpdFinEntContract *FinEntContract();
    ZELMAR_FIN_FIELD(QString, Name, m_name, SetStringField)
    double Quantity() const { return m_quantity; }
    // Quantity and price give PSum while idle.
    void SetQuantity(double v);
    double Price() const { return m_price; }
    void SetPrice(double v);
    ZELMAR_FIN_FIELD(double, PSum, m_pSum, SetFloatField)
    ZELMAR_FIN_FIELD(double, FixedPrice, m_fixedPrice, SetFloatField)
    ZELMAR_FIN_FIELD(TDateTime, DateFrom, m_dateFrom, SetDateTimeField)
    ZELMAR_FIN_FIELD(TDateTime, DateTo, m_dateTo, SetDateTimeField)
    TObjectID TypeCostId();
    void SetTypeCostId(TObjectID v);
    TpdFinEntTypeCost *TypeCost();
    TObjectID EdizId();
    void SetEdizId(TObjectID v);
    TpdEDIZ *Ediz();
    TObjectID CurrencyId();
    void SetCurrencyId(TObjectID v);
    TpdCurrency *Currency();
    TObjectID DiscountTypeId();
    void SetDiscountTypeId(TObjectID v);
    TpdFinDiscountType *DiscountType();
    ZELMAR_FIN_FIELD(double, Discount, m_discount, SetFloatField)
    ZELMAR_FIN_FIELD(int, X, m_x, SetIntegerField)

private:
    TObjectID m_finEntContractId;
    TpdFinEntContract *m_finEntContract = nullptr;
    QString m_name;
    double m_quantity = 0;
    double m_price = 0;
    double m_pSum = 0;
    double m_fixedPrice = 0;
    TDateTime m_dateFrom;
    TDateTime m_dateTo;
    TObjectID m_typeCostId;
    TpdFinEntTypeCost *m_typeCost = nullptr;
    TObjectID m_edizId;
    TpdEDIZ *m_ediz = nullptr;
    TObjectID m_currencyId;
    TpdCurrency *m_currency = nullptr;
    TObjectID m_discountTypeId;
    TpdFinDiscountType *m_discountType = nullptr;
    double m_discount = 0;
    int m_x = 0;
};

// A price agreed for a finance service; stored in the same table with the service's id.
class TpdFinEntAgreementPricingUslugi : public TpdFinEntAgreementPricing
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TObjectID FinUslugiId READ FinUslugiId WRITE SetFinUslugiId)
    Q_PROPERTY(TpdFinUslugi *FinUslugi READ FinUslugi)
public:
    Q_INVOKABLE explicit TpdFinEntAgreementPricingUslugi(TFWObject *owner = nullptr)
        : TpdFinEntAgreementPricing(owner)
    { }

    TObjectID FinUslugiId();
    // A chosen service gives its unit of measure while idle.
    void SetFinUslugiId(TObjectID v);
    TpdFinUslugi *FinUslugi();

    // The agreed prices of a service contract, by the named query of their table.
    static TPDList *CreateByFinEntContractId(TFWObject *owner, TObjectID contractId);

private:
    TObjectID m_finUslugiId;
    TpdFinUslugi *m_finUslugi = nullptr;
};

// The named queries of the contract table.
class IDMFinEntContract
{
public:
    virtual ~IDMFinEntContract() = default;
    // The contracts other than the parameter's, newest id first.
    virtual void OpenPrevious(const TFinEntContractParam &param) = 0;
    // The contracts that overlap the user's work period (dat_end after its start, dat_beg before
    // its end, both strict, an unset bound leaving its side open) and satisfy the condition,
    // which program code writes ("0=0" or empty for none). The bounds are bound values.
    virtual void OpenInWorkPeriod(const QString &where) = 0;
};
Q_DECLARE_INTERFACE(IDMFinEntContract, "{5B2E9C47-1D3A-4F86-A0C2-7E94D1B3F685}")

class TdmFinEntContract : public TSQLpdFlowDoc3, public IDMFinEntContract
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc IDMFinEntContract)
public:
    Q_INVOKABLE explicit TdmFinEntContract(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_ent_contract"); }
    QString IdFieldName() const override { return QStringLiteral("fin_ent_contract_id"); }
    QString NumberFieldName() const override { return QStringLiteral("num"); }
    QString DateFieldName() const override { return QStringLiteral("dat_beg"); }

    void OpenPrevious(const TFinEntContractParam &param) override;
    void OpenInWorkPeriod(const QString &where) override;
};

class TdmFinEntAgreementPricing : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmFinEntAgreementPricing(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_agreement_pricing"); }
    QString IdFieldName() const override { return QStringLiteral("fin_agreement_pricing_id"); }
};

class TdmFinEntAgreementPricingUslugi : public TdmFinEntAgreementPricing
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmFinEntAgreementPricingUslugi(TDMSession *session);
};
