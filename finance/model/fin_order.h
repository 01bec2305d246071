// Client orders for work or goods: who ordered and who accepted, when it is due and done, and
// its price, discount, sum to pay, sum paid and debt.
#pragma once

#include "fin_fields.h"

#include <flow/flow_doc_datnum.h>
#include <flow/flow_doc_sql.h>

#include <core/model/fw_list.h>

class TpdContract;
class TpdEmployes;
class TpdOrg;
class TpdPdr;
class TpdPeople;
Q_MOC_INCLUDE(<finance/model/fin_contract.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_org.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_staff.h>)

class TpdFinOrder : public TpdFlowDocDatNum
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TDateTime DatEnd READ DatEnd WRITE SetDatEnd)
    Q_PROPERTY(TDateTime DatPlan READ DatPlan WRITE SetDatPlan)
    Q_PROPERTY(QString PlanTime READ PlanTime WRITE SetPlanTime)
    Q_PROPERTY(TDateTime DatFakt READ DatFakt WRITE SetDatFakt)
    Q_PROPERTY(TDateTime DatSettling READ DatSettling WRITE SetDatSettling)
    Q_PROPERTY(TObjectID OrgID READ OrgID WRITE SetOrgID)
    Q_PROPERTY(TpdOrg *Org READ Org)
    Q_PROPERTY(TObjectID EmployesID READ EmployesID WRITE SetEmployesID)
    Q_PROPERTY(TpdPeople *Employes READ Employes)
    Q_PROPERTY(QString ClientName READ ClientName WRITE SetClientName)
    Q_PROPERTY(QString ClientPhone READ ClientPhone WRITE SetClientPhone)
    Q_PROPERTY(TObjectID MemberID READ MemberID WRITE SetMemberID)
    Q_PROPERTY(TpdEmployes *Member READ Member)
    Q_PROPERTY(TObjectID PdrId READ PdrId WRITE SetPdrId)
    Q_PROPERTY(TpdPdr *Pdr READ Pdr)
    Q_PROPERTY(TObjectID ContractID READ ContractID WRITE SetContractID)
    Q_PROPERTY(TpdContract *Contract READ Contract)
    Q_PROPERTY(QString Folder READ Folder WRITE SetFolder)
    Q_PROPERTY(QString Rem READ Rem WRITE SetRem)
    Q_PROPERTY(double Discount READ Discount WRITE SetDiscount)
    Q_PROPERTY(double PSumPrice READ PSumPrice WRITE SetPSumPrice)
    Q_PROPERTY(double PSumDiscount READ PSumDiscount WRITE SetPSumDiscount)
    Q_PROPERTY(double PSumOpl READ PSumOpl WRITE SetPSumOpl)
    Q_PROPERTY(double PSumPaid READ PSumPaid WRITE SetPSumPaid)
    Q_PROPERTY(double PSumForDiscount READ PSumForDiscount WRITE SetPSumForDiscount)
    Q_PROPERTY(double PSumForDiscountCalc READ PSumForDiscountCalc WRITE SetPSumForDiscountCalc)
    Q_PROPERTY(int X READ X WRITE SetX)
    Q_PROPERTY(double PSumDolg READ PSumDolg STORED false)
public:
    Q_INVOKABLE explicit TpdFinOrder(TFWObject *owner = nullptr) : TpdFlowDocDatNum(owner) { }

    ZELMAR_FIN_FIELD(TDateTime, DatEnd, m_datEnd, SetDateTimeField)
    ZELMAR_FIN_FIELD(TDateTime, DatPlan, m_datPlan, SetDateTimeField)
    ZELMAR_FIN_FIELD(QString, PlanTime, m_planTime, SetStringField)
    TDateTime DatFakt() const { return m_datFakt; }
    virtual void SetDatFakt(TDateTime v) { SetDateTimeField(m_datFakt, v); }
    TDateTime DatSettling() const { return m_datSettling; }
    // The whole sum to pay becomes paid.
    void SetDatSettling(TDateTime v);
    TObjectID OrgID();
    // Another organisation clears the contact person and looks up the discount again.
    void SetOrgID(TObjectID v);
    TpdOrg *Org();
    TObjectID EmployesID();
    void SetEmployesID(TObjectID v);
    TpdPeople *Employes();
    ZELMAR_FIN_FIELD(QString, ClientName, m_clientName, SetStringField)
    ZELMAR_FIN_FIELD(QString, ClientPhone, m_clientPhone, SetStringField)
    TObjectID MemberID();
    // The employee who accepts the order brings his sub-division.
    void SetMemberID(TObjectID v);
    TpdEmployes *Member();
    TObjectID PdrId();
    void SetPdrId(TObjectID v);
    TpdPdr *Pdr();
    TObjectID ContractID();
    void SetContractID(TObjectID v);
    TpdContract *Contract();
    ZELMAR_FIN_FIELD(QString, Folder, m_folder, SetStringField)
    ZELMAR_FIN_FIELD(QString, Rem, m_rem, SetStringField)
    double Discount() const { return m_discount; }
    // A changed discount of an idle order gives the discount amount and saves the order at once,
    // keeping its modified flag.
    virtual void SetDiscount(double v);
    double PSumPrice() const { return m_pSumPrice; }
    void SetPSumPrice(double v);
    double PSumDiscount() const { return m_pSumDiscount; }
    void SetPSumDiscount(double v);
    double PSumOpl() const { return m_pSumOpl; }
    void SetPSumOpl(double v) { setOrderSum(m_pSumOpl, v); }
    double PSumPaid() const { return m_pSumPaid; }
    void SetPSumPaid(double v) { setOrderSum(m_pSumPaid, v); }
    double PSumForDiscount() const { return m_pSumForDiscount; }
    void SetPSumForDiscount(double v) { setOrderSum(m_pSumForDiscount, v); }
    double PSumForDiscountCalc() const { return m_pSumForDiscountCalc; }
    void SetPSumForDiscountCalc(double v) { setOrderSum(m_pSumForDiscountCalc, v); }
    int X() const { return m_x; }
    // Refused with "Преобразование невозможно" (the marker kept) while the order's goods forbid
    // it; otherwise the goods take the marker.
    void SetX(int v);
    double PSumDolg();

    // The discount of the first discount type the order's sum reaches.
    virtual void RecalcDiscount();
    // The copy in work with the next number, the work date and no folder.
    using TpdFlowDocDatNum::CopyFrom;
    void CopyFrom(TPDObject *source) override;

private:
    // Stored rounded to the order digits.
    void setOrderSum(double &field, double v);
    void recalcOpl();

    TDateTime m_datEnd;
    TDateTime m_datPlan;
    QString m_planTime;
    TDateTime m_datFakt;
    TDateTime m_datSettling;
    TObjectID m_orgId;
    TpdOrg *m_org = nullptr;
    TObjectID m_employesId;
    TpdPeople *m_employes = nullptr;
    QString m_clientName;
    QString m_clientPhone;
    TObjectID m_memberId;
    TpdEmployes *m_member = nullptr;
    TObjectID m_pdrId;
    TpdPdr *m_pdr = nullptr;
    TObjectID m_contractId;
    TpdContract *m_contract = nullptr;
    QString m_folder;
    QString m_rem;
    double m_discount = 0;
    double m_pSumPrice = 0;
    double m_pSumDiscount = 0;
    double m_pSumOpl = 0;
    double m_pSumPaid = 0;
    double m_pSumForDiscount = 0;
    double m_pSumForDiscountCalc = 0;
    int m_x = 0;
};

class TpdFinOrderList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinOrderList(TFWObject *owner = nullptr) : TPDList(owner)
    {
        SetPDClass(&TpdFinOrder::staticMetaObject);
    }
    TpdFinOrder *GetItem(int index) override { return static_cast<TpdFinOrder *>(TPDList::GetItem(index)); }
};

class TdmFinOrder : public TdmFlowDocDatNum3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc IDMFlowDocDatNum)
public:
    Q_INVOKABLE explicit TdmFinOrder(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_order"); }
    QString IdFieldName() const override { return QStringLiteral("fin_order_id"); }
};
