// Proformas (bills handed to a customer before payment) with their service lines, and the
// service rates that price the lines.
#pragma once

#include "fin_fields.h"

#include <flow/flow_doc_cur.h>

class TpdContract;
class TpdCurrency;
class TpdEDIZ;
class TpdEmployes;
class TpdFinProformaLine;
class TpdFinTypeCost;
class TpdFinUslugi;
class TpdMoneyControl;
class TpdOrg;
class TpdOrgBankAcc;
class TpdPeople;
Q_MOC_INCLUDE(<finance/model/fin_contract.h>)
Q_MOC_INCLUDE(<finance/model/fin_money_control.h>)
Q_MOC_INCLUDE(<finance/model/fin_pd_services.h>)
Q_MOC_INCLUDE(<finance/model/fin_pd_small_books.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_bank.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_currency.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_ediz.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_org.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_staff.h>)

// A customer's bill in a currency. Closing puts it on the debt-control register (the finance
// desk's close procedure fills MoneyControlID); an issued invoice is later made from its lines.
class TpdFinProforma : public TpdFlowDocSumNde
{
    Q_OBJECT
    Q_CLASSINFO("ClassCaption", "Проформа")
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TDateTime DatEnd READ DatEnd WRITE SetDatEnd)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
    Q_PROPERTY(TObjectID ContractId READ ContractId WRITE SetContractId)
    Q_PROPERTY(TpdContract *Contract READ Contract)
    Q_PROPERTY(QString ContractContractEnclosureName READ ContractContractEnclosureName WRITE
                   SetContractContractEnclosureName STORED false)
    Q_PROPERTY(TObjectID OrgId READ OrgId WRITE SetOrgId)
    Q_PROPERTY(TpdOrg *Org READ Org)
    Q_PROPERTY(TObjectID OrgPlatId READ OrgPlatId WRITE SetOrgPlatId)
    Q_PROPERTY(TpdOrg *OrgPlat READ OrgPlat)
    Q_PROPERTY(TObjectID PeopleClientId READ PeopleClientId WRITE SetPeopleClientId)
    Q_PROPERTY(TpdPeople *PeopleClient READ PeopleClient)
    Q_PROPERTY(TObjectID EmployeeId READ EmployeeId WRITE SetEmployeeId)
    Q_PROPERTY(TpdEmployes *Employee READ Employee)
    Q_PROPERTY(TObjectID MoneyControlID READ MoneyControlID WRITE SetMoneyControlID)
    Q_PROPERTY(TpdMoneyControl *MoneyControl READ MoneyControl)
    Q_PROPERTY(TObjectID BankAccInId READ BankAccInId WRITE SetBankAccInId)
    Q_PROPERTY(TpdOrgBankAcc *BankAccIn READ BankAccIn)
    Q_PROPERTY(TObjectID BankAccOutId READ BankAccOutId WRITE SetBankAccOutId)
    Q_PROPERTY(TpdOrgBankAcc *BankAccOut READ BankAccOut)
    Q_PROPERTY(QString BankAccOutBankAcc READ BankAccOutBankAcc WRITE SetBankAccOutBankAcc STORED false)
    Q_PROPERTY(TObjectID TypeCostId READ TypeCostId WRITE SetTypeCostId)
    Q_PROPERTY(TpdFinTypeCost *TypeCost READ TypeCost)
    Q_PROPERTY(QString PSumNdsPropis READ PSumNdsPropis STORED false)
    Q_PROPERTY(QString PSumWithNdsPropis READ PSumWithNdsPropis STORED false)
    Q_PROPERTY(QString DatNum READ DatNum STORED false)
public:
    Q_INVOKABLE explicit TpdFinProforma(TFWObject *owner = nullptr) : TpdFlowDocSumNde(owner) { }
    const QMetaObject *LineClass() const override;
    TpdFinProformaLine *Line(int index);

    TDateTime DatEnd() const { return m_datEnd; }
    // A date before Dat becomes Dat, also while loading.
    void SetDatEnd(TDateTime v);
    ZELMAR_FIN_FIELD(QString, Info, m_info, SetStringField)
    TObjectID ContractId();
    void SetContractId(TObjectID v);
    TpdContract *Contract();
    QString ContractContractEnclosureName();
    // An empty text clears the contract of an idle proforma; other texts are ignored.
    void SetContractContractEnclosureName(const QString &v);
    TObjectID OrgId();
    // A changed customer of an idle proforma without a payer is the payer too.
    void SetOrgId(TObjectID v);
    TpdOrg *Org();
    TObjectID OrgPlatId();
    // A changed payer of an idle proforma with a currency brings its account in that currency.
    void SetOrgPlatId(TObjectID v);
    TpdOrg *OrgPlat();
    TObjectID PeopleClientId();
    // A changed contact person of an idle proforma brings the person's organisation.
    void SetPeopleClientId(TObjectID v);
    TpdPeople *PeopleClient();
    TObjectID EmployeeId();
    void SetEmployeeId(TObjectID v);
    TpdEmployes *Employee();
    TObjectID MoneyControlID();
    void SetMoneyControlID(TObjectID v);
    TpdMoneyControl *MoneyControl();
    TObjectID BankAccInId();
    void SetBankAccInId(TObjectID v);
    TpdOrgBankAcc *BankAccIn();
    TObjectID BankAccOutId();
    void SetBankAccOutId(TObjectID v);
    TpdOrgBankAcc *BankAccOut();
    QString BankAccOutBankAcc();
    // A typed account number replaces the payer's account; one no account has ends the edit
    // silently.
    void SetBankAccOutBankAcc(const QString &v);
    TObjectID TypeCostId();
    void SetTypeCostId(TObjectID v);
    TpdFinTypeCost *TypeCost();
    QString PSumNdsPropis();
    QString PSumWithNdsPropis();
    // "№" + number + " от " + date.
    QString DatNum();

    // A changed currency of an idle proforma re-picks the own account and clears the payer's,
    // then takes the rate.
    void SetCurrencyId(TObjectID v) override;
    // The engine's copy under its own id with a new number and copies of the source's lines.
    using TpdFlowDocSumNde::CopyFrom;
    void CopyFrom(TPDObject *source) override;

private:
    TDateTime m_datEnd;
    QString m_info;
    TObjectID m_contractId;
    TpdContract *m_contract = nullptr;
    TObjectID m_orgId;
    TpdOrg *m_org = nullptr;
    TObjectID m_orgPlatId;
    TpdOrg *m_orgPlat = nullptr;
    TObjectID m_peopleClientId;
    TpdPeople *m_peopleClient = nullptr;
    TObjectID m_employeeId;
    TpdEmployes *m_employee = nullptr;
    TObjectID m_moneyControlId;
    TpdMoneyControl *m_moneyControl = nullptr;
    TObjectID m_bankAccInId;
    TpdOrgBankAcc *m_bankAccIn = nullptr;
    TObjectID m_bankAccOutId;
    TpdOrgBankAcc *m_bankAccOut = nullptr;
    TObjectID m_typeCostId;
    TpdFinTypeCost *m_typeCost = nullptr;
};

// A service line of a proforma, priced from the rate of its service, the proforma's price type
// and currency, converted to the line's unit.
class TpdFinProformaLine : public TpdFlowLineSumNDE
{
    Q_OBJECT
    Q_CLASSINFO("ClassCaption", "Линия проформы")
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TObjectID UslugiId READ UslugiId WRITE SetUslugiId)
    Q_PROPERTY(TpdFinUslugi *Uslugi READ Uslugi)
    Q_PROPERTY(TObjectID EdIzId READ EdIzId WRITE SetEdIzId)
    Q_PROPERTY(TpdEDIZ *EdIz READ EdIz)
    Q_PROPERTY(QString UslugaInfo READ UslugaInfo WRITE SetUslugaInfo)
public:
    Q_INVOKABLE explicit TpdFinProformaLine(TFWObject *owner = nullptr) : TpdFlowLineSumNDE(owner) { }
    const QMetaObject *DocClass() const override { return &TpdFinProforma::staticMetaObject; }
    TpdFinProforma *Proforma() { return qobject_cast<TpdFinProforma *>(Doc()); }

    TObjectID UslugiId();
    // A new service of an idle line without a unit brings the service's unit.
    void SetUslugiId(TObjectID v);
    TpdFinUslugi *Uslugi();
    TObjectID EdIzId();
    // A new unit of an idle line with a service prices the line from the service's rate.
    void SetEdIzId(TObjectID v);
    TpdEDIZ *EdIz();
    ZELMAR_FIN_FIELD(QString, UslugaInfo, m_uslugaInfo, SetStringField)

private:
    void priceFromRate();

    TObjectID m_uslugiId;
    TpdFinUslugi *m_uslugi = nullptr;
    TObjectID m_edIzId;
    TpdEDIZ *m_edIz = nullptr;
    QString m_uslugaInfo;
};

class TpdFinProformaList : public TpdFlowDocSumNdeList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinProformaList(TFWObject *owner = nullptr) : TpdFlowDocSumNdeList(owner)
    {
        SetPDClass(&TpdFinProforma::staticMetaObject);
    }
    // The customer's proformas whose debt-control record no invoice has taken yet.
    static TpdFinProformaList *CreateByOrgNotInvoiced(TFWObject *owner, TObjectID orgId);
    TpdFinProforma *GetCurrent() const { return static_cast<TpdFinProforma *>(TPDList::GetCurrent()); }
};

// The price of one unit (the service's unit) of a service in a price type and currency.
class TpdFinUslugiCost : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("ClassCaption", "Расценки за услуги")
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(double CostCur READ CostCur WRITE SetCostCur)
    Q_PROPERTY(TObjectID CurrencyId READ CurrencyId WRITE SetCurrencyId)
    Q_PROPERTY(TpdCurrency *Currency READ Currency WRITE SetCurrency)
    Q_PROPERTY(TObjectID TypeCostId READ TypeCostId WRITE SetTypeCostId)
    Q_PROPERTY(TpdFinTypeCost *TypeCost READ TypeCost)
    Q_PROPERTY(TObjectID UslugiId READ UslugiId WRITE SetUslugiId)
    Q_PROPERTY(TpdFinUslugi *Uslugi READ Uslugi WRITE SetUslugi)
public:
    Q_INVOKABLE explicit TpdFinUslugiCost(TFWObject *owner = nullptr) : TPDObject(owner) { }

    ZELMAR_FIN_FIELD(double, CostCur, m_costCur, SetFloatField)
    TObjectID CurrencyId();
    void SetCurrencyId(TObjectID v);
    TpdCurrency *Currency();
    // The given currency's id, 0 for none.
    void SetCurrency(TpdCurrency *v);
    TObjectID TypeCostId();
    void SetTypeCostId(TObjectID v);
    TpdFinTypeCost *TypeCost();
    TObjectID UslugiId();
    void SetUslugiId(TObjectID v);
    TpdFinUslugi *Uslugi();
    void SetUslugi(TpdFinUslugi *v);

private:
    double m_costCur = 0;
    TObjectID m_currencyId;
    TpdCurrency *m_currency = nullptr;
    TObjectID m_typeCostId;
    TpdFinTypeCost *m_typeCost = nullptr;
    TObjectID m_uslugiId;
    TpdFinUslugi *m_uslugi = nullptr;
};

class TpdFinUslugiCostList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinUslugiCostList(TFWObject *owner = nullptr) : TPDList(owner)
    {
        SetPDClass(&TpdFinUslugiCost::staticMetaObject);
    }
    // The rates of the service in the price type and currency.
    static TpdFinUslugiCostList *CreateByKeys(TFWObject *owner, TObjectID currencyId, TObjectID typeCostId,
                                              TObjectID uslugiId);
    TpdFinUslugiCost *GetItem(int index) override
    {
        return static_cast<TpdFinUslugiCost *>(TPDList::GetItem(index));
    }
};
