// Work lines: one work with its quantity, list price, discount, cost, sum and VAT, on an account
// to a customer (its document) and on an enterprise order (FinOrderId), which is later billed.
#pragma once

#include "fin_fields.h"

#include <flow/flow_doc_datnum.h>
#include <flow/flow_doc_sql.h>

#include <core/model/fw_list.h>

class TpdCurrency;
class TpdEmployes;
class TpdFinEntAccountsDoc;
class TpdFinEntOrder;
class TpdFinEntRaboty;
Q_MOC_INCLUDE(<finance/model/fin_ent_accounts_doc.h>)
Q_MOC_INCLUDE(<finance/model/fin_ent_raboty.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_staff.h>)

class TpdFinEntAccountsLine : public TpdFlowLineDatNum
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.2$")
    Q_PROPERTY(TObjectID FinEntRabotyId READ FinEntRabotyId WRITE SetFinEntRabotyId)
    Q_PROPERTY(TpdFinEntRaboty *FinEntRaboty READ FinEntRaboty)
    Q_PROPERTY(QString RegNum READ RegNum WRITE SetRegNum)
    Q_PROPERTY(TDateTime RegDat READ RegDat WRITE SetRegDat)
    Q_PROPERTY(TObjectID EmployesId READ EmployesId WRITE SetEmployesId)
    Q_PROPERTY(TpdEmployes *Employes READ Employes)
    Q_PROPERTY(TObjectID Employes2Id READ Employes2Id WRITE SetEmployes2Id)
    Q_PROPERTY(TpdEmployes *Employes2 READ Employes2)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
    Q_PROPERTY(double Cost READ Cost WRITE SetCost)
    Q_PROPERTY(double Kol READ Kol WRITE SetKol)
    Q_PROPERTY(double Psum READ Psum WRITE SetPsum)
    Q_PROPERTY(double PercentNds READ PercentNds WRITE SetPercentNds)
    Q_PROPERTY(double PsumNds READ PsumNds WRITE SetPsumNds)
    Q_PROPERTY(TDateTime PayDat READ PayDat WRITE SetPayDat)
    Q_PROPERTY(TObjectID ProizvLineId READ ProizvLineId WRITE SetProizvLineId)
    Q_PROPERTY(TObjectID FinOrderId READ FinOrderId WRITE SetFinOrderId)
    Q_PROPERTY(double Discount READ Discount WRITE SetDiscount)
    Q_PROPERTY(double CostPrice READ CostPrice WRITE SetCostPrice)
    Q_PROPERTY(int CostModified READ CostModified WRITE SetCostModified)
    Q_PROPERTY(double PsumSNds READ PsumSNds STORED false)
public:
    Q_INVOKABLE explicit TpdFinEntAccountsLine(TFWObject *owner = nullptr) : TpdFlowLineDatNum(owner) { }
    const QMetaObject *DocClass() const override;

    TObjectID FinEntRabotyId();
    // Another work takes its list price for the date and sub-division of the order (else of
    // the account) and works out the discount and the sums.
    void SetFinEntRabotyId(TObjectID v);
    TpdFinEntRaboty *FinEntRaboty();
    ZELMAR_FIN_FIELD(QString, RegNum, m_regNum, SetStringField)
    ZELMAR_FIN_FIELD(TDateTime, RegDat, m_regDat, SetDateTimeField)
    TObjectID EmployesId();
    void SetEmployesId(TObjectID v);
    TpdEmployes *Employes();
    TObjectID Employes2Id();
    void SetEmployes2Id(TObjectID v);
    TpdEmployes *Employes2();
    ZELMAR_FIN_FIELD(QString, Info, m_info, SetStringField)
    double Cost() const { return m_cost; }
    // A hand-entered cost gives the sums; see CostModified.
    void SetCost(double v);
    double Kol() const { return m_kol; }
    // The discount and the sums follow.
    void SetKol(double v);
    double Psum() const { return m_psum; }
    // Rounded; a changed sum of an order's line brings the order's price up to date and saves
    // the order.
    void SetPsum(double v);
    double PercentNds() const { return m_percentNds; }
    void SetPercentNds(double v);
    double PsumNds() const { return m_psumNds; }
    void SetPsumNds(double v);
    ZELMAR_FIN_FIELD(TDateTime, PayDat, m_payDat, SetDateTimeField)
    ZELMAR_FIN_FIELD(TObjectID, ProizvLineId, m_proizvLineId, SetIDField)
    TObjectID FinOrderId() const { return m_finOrderId; }
    void SetFinOrderId(TObjectID v);
    double Discount() const { return m_discount; }
    void SetDiscount(double v);
    ZELMAR_FIN_FIELD(double, CostPrice, m_costPrice, SetFloatField)
    // 1: Cost was entered by hand and no longer follows CostPrice.
    ZELMAR_FIN_FIELD(int, CostModified, m_costModified, SetIntegerField)
    double PsumSNds() const { return m_psum + m_psumNds; }

    // The larger of the customer's discount (works whose discount type is for customers) and
    // the quantity discount of the work when it exceeds the order's; nothing for an order with
    // an extra charge.
    void CalcDiscount();
    // The sums from quantity and cost, and the cost from the list price and the discount
    // (the line's, else the order's) unless it was entered by hand.
    void Recalc();
    // A line on both an account and an order stays: it leaves the account and its order goes
    // back to closed. Any other line is deleted.
    void Delete() override;

    // The account of the line, none for a line of an order only.
    TpdFinEntAccountsDoc *Account();
    // The order of the line: the order whose list holds it, else the one loaded by FinOrderId;
    // none without an order.
    TpdFinEntOrder *Order();

private:
    double roundSum(double v);
    // Step 1 of Recalc.
    void recalcSums();

    TObjectID m_finEntRabotyId;
    TpdFinEntRaboty *m_finEntRaboty = nullptr;
    QString m_regNum;
    TDateTime m_regDat;
    TObjectID m_employesId;
    TpdEmployes *m_employes = nullptr;
    TObjectID m_employes2Id;
    TpdEmployes *m_employes2 = nullptr;
    QString m_info;
    double m_cost = 0;
    double m_kol = 0;
    double m_psum = 0;
    double m_percentNds = 0;
    double m_psumNds = 0;
    TDateTime m_payDat;
    TObjectID m_proizvLineId;
    TObjectID m_finOrderId;
    TpdFinEntOrder *m_order = nullptr;
    double m_discount = 0;
    double m_costPrice = 0;
    int m_costModified = 0;
    TpdCurrency *m_nde = nullptr;
};

class TpdFinEntAccountsLineList : public TpdFlowLineDatNumList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinEntAccountsLineList(TFWObject *owner = nullptr) : TpdFlowLineDatNumList(owner) { }
    TpdFinEntAccountsLine *Current() const { return static_cast<TpdFinEntAccountsLine *>(GetCurrent()); }
};

// Runs a named statement of the lines table for its effect.
void ExecFinEntLinesStatement(TDMSession *session, const QVariantList &values, const QStringList &names,
                              const QString &name);

class TdmFinEntAccountsLine : public TdmFlowLineDatNum3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowLine)
public:
    Q_INVOKABLE explicit TdmFinEntAccountsLine(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_ent_accounts_line"); }
    QString IdFieldName() const override { return QStringLiteral("fin_ent_accounts_line_id"); }
};
