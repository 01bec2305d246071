// Accounts for work to customers: the cash account with its payment lines in several
// currencies and the cashless account set against the customer's debt-control records, one
// table for both, their work lines (fin_ent_accounts_line), and the settings that name the
// process types of the two kinds.
#pragma once

#include "fin_fields.h"

#include <flow/flow_doc_datnum.h>
#include <flow/flow_doc_sql.h>

#include <core/model/fw_list.h>

class TpdContract;
class TpdCurrency;
class TpdFinEntAccountsDocOplList;
class TpdFinEntContract;
class TpdFinEntPriceDoc;
class TpdFlowType;
class TpdFormBaseNsi;
class TpdMoneyControl;
class TpdMoneyControlList;
class TpdOrg;
class TpdPdr;
Q_MOC_INCLUDE(<core/system/form_pd_base_nsi.h>)
Q_MOC_INCLUDE(<finance/model/fin_contract.h>)
Q_MOC_INCLUDE(<finance/model/fin_ent_contract.h>)
Q_MOC_INCLUDE(<finance/model/fin_ent_price.h>)
Q_MOC_INCLUDE(<finance/model/fin_money_control.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_org.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_staff.h>)

// The parameters of the previous-account query: the account being edited, and the blank's
// series and number (empty: any non-empty one).
struct TFinEntAccountsDocParam
{
    TObjectID DocID;
    QString BlankSerie;
    QString BlankNum;
};

// An account for work, paid in cash. Its totals are set by its callers; its debt is 0.
class TpdFinEntAccountsDoc : public TpdFlowDocDatNum
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(QString BlankSerie READ BlankSerie WRITE SetBlankSerie)
    Q_PROPERTY(QString BlankNum READ BlankNum WRITE SetBlankNum)
    Q_PROPERTY(TObjectID OrgId READ OrgId WRITE SetOrgId)
    Q_PROPERTY(TpdOrg *Org READ Org)
    Q_PROPERTY(TObjectID ContractId READ ContractId WRITE SetContractId)
    Q_PROPERTY(TpdContract *Contract READ Contract)
    Q_PROPERTY(double Discount READ Discount WRITE SetDiscount)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
    Q_PROPERTY(double Psum READ Psum WRITE SetPsum)
    Q_PROPERTY(double PsumNds READ PsumNds WRITE SetPsumNds)
    Q_PROPERTY(double PsumSNds READ PsumSNds WRITE SetPsumSNds)
    Q_PROPERTY(TObjectID MoneyControlId READ MoneyControlId WRITE SetMoneyControlId)
    Q_PROPERTY(TpdMoneyControl *MoneyControl READ MoneyControl)
    Q_PROPERTY(double PsumNal READ PsumNal WRITE SetPsumNal)
    Q_PROPERTY(int X READ X WRITE SetX)
    Q_PROPERTY(TDateTime DatReg READ DatReg WRITE SetDatReg)
    Q_PROPERTY(TDateTime PayDat READ PayDat WRITE SetPayDat)
    Q_PROPERTY(TObjectID PdrId READ PdrId WRITE SetPdrId)
    Q_PROPERTY(TpdPdr *Pdr READ Pdr)
    Q_PROPERTY(QString WarrantyDoc READ WarrantyDoc WRITE SetWarrantyDoc)
    Q_PROPERTY(QString WarrantyFio READ WarrantyFio WRITE SetWarrantyFio)
    Q_PROPERTY(TObjectID BaseNsiPurposeID READ BaseNsiPurposeID WRITE SetBaseNsiPurposeID)
    Q_PROPERTY(TpdFormBaseNsi *BaseNsiPurpose READ BaseNsiPurpose)
    Q_PROPERTY(TpdFinEntAccountsDocOplList *LinesOplata READ LinesOplata)
    Q_PROPERTY(double Dolg READ Dolg STORED false)
public:
    Q_INVOKABLE explicit TpdFinEntAccountsDoc(TFWObject *owner = nullptr) : TpdFlowDocDatNum(owner) { }
    const QMetaObject *LineClass() const override;
    // The account dialog proposes the blank's series and number itself.
    bool NoAutoNumber() const override { return true; }

    ZELMAR_FIN_FIELD(QString, BlankSerie, m_blankSerie, SetStringField)
    ZELMAR_FIN_FIELD(QString, BlankNum, m_blankNum, SetStringField)
    TObjectID OrgId();
    // Another customer clears the contract and takes the sum of its organisation discounts.
    void SetOrgId(TObjectID v);
    TpdOrg *Org();
    TObjectID ContractId();
    void SetContractId(TObjectID v);
    TpdContract *Contract();
    ZELMAR_FIN_FIELD(double, Discount, m_discount, SetFloatField)
    ZELMAR_FIN_FIELD(QString, Info, m_info, SetStringField)
    ZELMAR_FIN_FIELD(double, Psum, m_psum, SetFloatField)
    ZELMAR_FIN_FIELD(double, PsumNds, m_psumNds, SetFloatField)
    ZELMAR_FIN_FIELD(double, PsumSNds, m_psumSNds, SetFloatField)
    TObjectID MoneyControlId();
    void SetMoneyControlId(TObjectID v);
    TpdMoneyControl *MoneyControl();
    ZELMAR_FIN_FIELD(double, PsumNal, m_psumNal, SetFloatField)
    ZELMAR_FIN_FIELD(int, X, m_x, SetIntegerField)
    ZELMAR_FIN_FIELD(TDateTime, DatReg, m_datReg, SetDateTimeField)
    ZELMAR_FIN_FIELD(TDateTime, PayDat, m_payDat, SetDateTimeField)
    TObjectID PdrId();
    void SetPdrId(TObjectID v);
    TpdPdr *Pdr();
    ZELMAR_FIN_FIELD(QString, WarrantyDoc, m_warrantyDoc, SetStringField)
    ZELMAR_FIN_FIELD(QString, WarrantyFio, m_warrantyFio, SetStringField)
    TObjectID BaseNsiPurposeID();
    void SetBaseNsiPurposeID(TObjectID v);
    TpdFormBaseNsi *BaseNsiPurpose();
    // The payment lines, read by the account's id on first use.
    TpdFinEntAccountsDocOplList *LinesOplata();

    // The totals from the lines: nothing on a cash account.
    virtual void RecalcSums() { }
    // After the customer or the contract changed: nothing on a cash account.
    virtual void OnPartyChanged() { }
    // The national currency ("CURRENCY"), read once; the lines round their sums with it.
    virtual TpdCurrency *NdeCurrency();
    // The account sum of a debt-control record.
    virtual double MoneyControlSum(TpdMoneyControl *record);
    virtual double Dolg() { return 0; }

    // The account filled from the newest other account that carries a blank (see the
    // parameter); an account without id when there is none.
    static TpdFinEntAccountsDoc *CreateByParam(TFWObject *owner, const TFinEntAccountsDocParam &param);

    // Every line is saved, then the engine's close.
    bool CloseDoc() override;
    // The engine's copy in work with the numerator's next number and no debt-control record.
    using TpdFlowDocDatNum::CopyFrom;
    void CopyFrom(TPDObject *source) override;
    // The payment lines, then the work lines (a line from an order is detached and its order
    // set back to closed), then the account, whose number goes back to the numerator.
    void Delete() override;
    void Load(TObjectID id) override;

private:
    QString m_blankSerie;
    QString m_blankNum;
    TObjectID m_orgId;
    TpdOrg *m_org = nullptr;
    TObjectID m_contractId;
    TpdContract *m_contract = nullptr;
    double m_discount = 0;
    QString m_info;
    double m_psum = 0;
    double m_psumNds = 0;
    double m_psumSNds = 0;
    TObjectID m_moneyControlId;
    TpdMoneyControl *m_moneyControl = nullptr;
    double m_psumNal = 0;
    int m_x = 0;
    TDateTime m_datReg;
    TDateTime m_payDat;
    TObjectID m_pdrId;
    TpdPdr *m_pdr = nullptr;
    QString m_warrantyDoc;
    QString m_warrantyFio;
    TObjectID m_baseNsiPurposeId;
    TpdFormBaseNsi *m_baseNsiPurpose = nullptr;
    TpdFinEntAccountsDocOplList *m_linesOplata = nullptr;
    TpdCurrency *m_nde = nullptr;
};

// A cashless account: its totals are the sums of its lines and its debt the open
// debt-control records of the customer in the national currency.
class TpdFinEntAccountsDocBn : public TpdFinEntAccountsDoc
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TpdOrg *CurrentOrg READ CurrentOrg)
    Q_PROPERTY(TpdFinEntContract *FinEntContract READ FinEntContract)
    Q_PROPERTY(TpdFinEntPriceDoc *FinEntPriceDoc READ FinEntPriceDoc)
public:
    Q_INVOKABLE explicit TpdFinEntAccountsDocBn(TFWObject *owner = nullptr) : TpdFinEntAccountsDoc(owner) { }

    // The own organisation (setting "ORG").
    TpdOrg *CurrentOrg();
    // The service contract whose finance contract is the account's, found on first use.
    TpdFinEntContract *FinEntContract();
    // The price list that applies to the account's sub-division on its date, found on first
    // use; none when no list applies.
    TpdFinEntPriceDoc *FinEntPriceDoc();

    void RecalcSums() override;
    // Drops the debt records read before (outside loading, copying and saving).
    void OnPartyChanged() override;
    // The remainders of the customer's open records in the national currency, read on first
    // use and kept until the customer or the contract changes.
    double Dolg() override;
    bool KeepOwner() const override { return true; }
    // Refused with "Документ содержит линии, удаление невозможно" while it has lines; its
    // debt-control record loses the account's sum, id and date.
    void Delete() override;

private:
    TpdFinEntContract *m_finEntContract = nullptr;
    bool m_finEntContractRead = false;
    TpdFinEntPriceDoc *m_finEntPriceDoc = nullptr;
    bool m_finEntPriceDocRead = false;
    TpdMoneyControlList *m_debts = nullptr;
};

class TpdFinEntAccountsDocList : public TpdFlowDocDatNumList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinEntAccountsDocList(TFWObject *owner = nullptr) : TpdFlowDocDatNumList(owner) { }
    TpdFinEntAccountsDoc *Current() const { return static_cast<TpdFinEntAccountsDoc *>(GetCurrent()); }
    // The accounts of the processes under the navigation-tree node, inside the user's work
    // period, that satisfy the condition ("0=0" or empty for none).
    static TpdFinEntAccountsDocList *CreateByTree(TFWObject *owner, const QString &treeId, const QString &where,
                                                  TPDClass docClass = nullptr);
};

class TpdFinEntAccountsDocBnList : public TpdFinEntAccountsDocList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinEntAccountsDocBnList(TFWObject *owner = nullptr) : TpdFinEntAccountsDocList(owner) { }
    TpdFinEntAccountsDocBn *Current() const { return static_cast<TpdFinEntAccountsDocBn *>(GetCurrent()); }
};

// A payment of a cash account in one currency.
class TpdFinEntAccountsDocOpl : public TpdFlowLineDatNum
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TObjectID CurrencyId READ CurrencyId WRITE SetCurrencyId)
    Q_PROPERTY(TpdCurrency *Currency READ Currency)
    Q_PROPERTY(double PsumOplCurr READ PsumOplCurr WRITE SetPsumOplCurr)
    Q_PROPERTY(double PsumOplNde READ PsumOplNde WRITE SetPsumOplNde)
    Q_PROPERTY(double Course READ Course WRITE SetCourse)
public:
    Q_INVOKABLE explicit TpdFinEntAccountsDocOpl(TFWObject *owner = nullptr) : TpdFlowLineDatNum(owner) { }
    const QMetaObject *DocClass() const override { return &TpdFinEntAccountsDoc::staticMetaObject; }

    TObjectID CurrencyId();
    // Another currency takes its rate to the base currency on the account's date.
    void SetCurrencyId(TObjectID v);
    TpdCurrency *Currency();
    double PsumOplCurr() const { return m_psumOplCurr; }
    void SetPsumOplCurr(double v);
    // Rounded to the base currency's digits.
    double PsumOplNde() const { return m_psumOplNde; }
    void SetPsumOplNde(double v);
    double Course() const { return m_course; }
    void SetCourse(double v);

private:
    void recalcNde();
    TpdCurrency *baseCurrency();

    TObjectID m_currencyId;
    TpdCurrency *m_currency = nullptr;
    double m_psumOplCurr = 0;
    double m_psumOplNde = 0;
    double m_course = 0;
    TpdCurrency *m_base = nullptr;
};

class TpdFinEntAccountsDocOplList : public TpdFlowLineDatNumList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinEntAccountsDocOplList(TFWObject *owner = nullptr) : TpdFlowLineDatNumList(owner) { }
    TpdFinEntAccountsDocOpl *Current() const { return static_cast<TpdFinEntAccountsDocOpl *>(GetCurrent()); }
};

// The settings of the enterprise module: the process types of cash and of cashless accounts
// (objects cached by the session; writing stores the id and refreshes the cache) and the
// licence text.
TpdFlowType *GetFinEntAccountsNal(TDMSession *session);
void SetFinEntAccountsNal(TDMSession *session, TpdFlowType *value);
TpdFlowType *GetFinEntAccountsBn(TDMSession *session);
void SetFinEntAccountsBn(TDMSession *session, TpdFlowType *value);
QString GetFinEntLicense(TDMSession *session);
void SetFinEntLicense(TDMSession *session, const QString &value);

// The named queries of the account table.
class IDMFinEntAccountsDoc
{
public:
    virtual ~IDMFinEntAccountsDoc() = default;
    // The other accounts with the blank of the parameter, newest id first; the texts are bound.
    virtual void OpenPrevious(const TFinEntAccountsDocParam &param) = 0;
    // The accounts of the processes under the tree node inside the work period.
    virtual void OpenByTree(const QString &treeId, const QString &where) = 0;
};
Q_DECLARE_INTERFACE(IDMFinEntAccountsDoc, "{A41C6E37-9D2B-4E58-8F13-6B0E2C7D95A4}")

class TdmFinEntAccountsDoc : public TdmFlowDocDatNum3, public IDMFinEntAccountsDoc
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc IDMFlowDocDatNum IDMFinEntAccountsDoc)
public:
    Q_INVOKABLE explicit TdmFinEntAccountsDoc(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_ent_accounts_doc"); }
    QString IdFieldName() const override { return QStringLiteral("fin_ent_accounts_doc_id"); }
    void OpenPrevious(const TFinEntAccountsDocParam &param) override;
    void OpenByTree(const QString &treeId, const QString &where) override;
};

class TdmFinEntAccountsDocOpl : public TdmFlowLineDatNum3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowLine)
public:
    Q_INVOKABLE explicit TdmFinEntAccountsDocOpl(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_ent_accounts_doc_opl"); }
    QString IdFieldName() const override { return QStringLiteral("fin_ent_accounts_doc_opl_id"); }
};
