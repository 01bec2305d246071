// Payments for services: the price and quantity of a service in its currency and the sum in
// the currency paid, with the data of the payment document.
#pragma once

#include "fin_fields.h"

#include <flow/flow_doc.h>
#include <flow/flow_doc_sql.h>

#include <core/model/fw_list.h>

class TpdCurrency;
class TpdOrg;
class TpdScsSpUslugi;
class TpdTypePay;
Q_MOC_INCLUDE(<finance/model/fin_pd_services.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_currency.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_org.h>)

class TpdFinPay : public TpdFlowDoc
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_PROPERTY(TObjectID CurFareId READ CurFareId WRITE SetCurFareId)
    Q_PROPERTY(TpdCurrency *CurFare READ CurFare)
    Q_PROPERTY(TObjectID CurrencyId READ CurrencyId WRITE SetCurrencyId)
    Q_PROPERTY(TpdCurrency *Currency READ Currency)
    Q_PROPERTY(double PCost READ PCost WRITE SetPCost)
    Q_PROPERTY(double PCount READ PCount WRITE SetPCount)
    Q_PROPERTY(double Psum READ Psum WRITE SetPsum)
    Q_PROPERTY(double PsumCurrOpl READ PsumCurrOpl WRITE SetPsumCurrOpl)
    Q_PROPERTY(double Course READ Course WRITE SetCourse)
    Q_PROPERTY(double CrossCourse READ CrossCourse WRITE SetCrossCourse)
    Q_PROPERTY(TObjectID TypePayId READ TypePayId WRITE SetTypePayId)
    Q_PROPERTY(TpdTypePay *TypePay READ TypePay)
    Q_PROPERTY(QString NumDoc READ NumDoc WRITE SetNumDoc)
    Q_PROPERTY(TDateTime DatDoc READ DatDoc WRITE SetDatDoc)
    Q_PROPERTY(QString BankDoc READ BankDoc WRITE SetBankDoc)
    Q_PROPERTY(TObjectID OrgId READ OrgId WRITE SetOrgId)
    Q_PROPERTY(TpdOrg *Org READ Org)
    Q_PROPERTY(QString AddInf READ AddInf WRITE SetAddInf)
    Q_PROPERTY(QString AddNum READ AddNum WRITE SetAddNum)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
    Q_PROPERTY(QString Reason READ Reason WRITE SetReason)
    Q_PROPERTY(TDateTime AddDat READ AddDat WRITE SetAddDat)
    Q_PROPERTY(TObjectID ScsSpUslugiId READ ScsSpUslugiId WRITE SetScsSpUslugiId)
    Q_PROPERTY(TpdScsSpUslugi *ScsSpUslugi READ ScsSpUslugi)
    Q_PROPERTY(TObjectID ParentId READ ParentId WRITE SetParentId)
    Q_PROPERTY(TpdFinPay *Parent READ Parent)
    Q_PROPERTY(int Payed READ Payed STORED false)
public:
    Q_INVOKABLE explicit TpdFinPay(TFWObject *owner = nullptr) : TpdFlowDoc(owner) { }

    // The setters of the currencies, the service, the sums and the cross rate recalculate
    // while the payment is idle.
    TObjectID CurFareId();
    void SetCurFareId(TObjectID v);
    TpdCurrency *CurFare();
    TObjectID CurrencyId();
    void SetCurrencyId(TObjectID v);
    TpdCurrency *Currency();
    double PCost() const { return m_pCost; }
    void SetPCost(double v);
    double PCount() const { return m_pCount; }
    // 0 is stored as 1.
    void SetPCount(double v);
    double Psum() const { return m_psum; }
    void SetPsum(double v);
    double PsumCurrOpl() const { return m_psumCurrOpl; }
    void SetPsumCurrOpl(double v);
    ZELMAR_FIN_FIELD(double, Course, m_course, SetFloatField)
    double CrossCourse() const { return m_crossCourse; }
    void SetCrossCourse(double v);
    TObjectID TypePayId();
    void SetTypePayId(TObjectID v);
    TpdTypePay *TypePay();
    ZELMAR_FIN_FIELD(QString, NumDoc, m_numDoc, SetStringField)
    ZELMAR_FIN_FIELD(TDateTime, DatDoc, m_datDoc, SetDateTimeField)
    ZELMAR_FIN_FIELD(QString, BankDoc, m_bankDoc, SetStringField)
    TObjectID OrgId();
    void SetOrgId(TObjectID v);
    TpdOrg *Org();
    ZELMAR_FIN_FIELD(QString, AddInf, m_addInf, SetStringField)
    ZELMAR_FIN_FIELD(QString, AddNum, m_addNum, SetStringField)
    ZELMAR_FIN_FIELD(QString, Info, m_info, SetStringField)
    ZELMAR_FIN_FIELD(QString, Reason, m_reason, SetStringField)
    TDateTime AddDat() const { return m_addDat; }
    // A payment without a currency takes the fare currency; then the rates on the new date.
    void SetAddDat(TDateTime v);
    TObjectID ScsSpUslugiId();
    // A service with a currency gives the fare currency, a quantity of at least 1 and the price.
    void SetScsSpUslugiId(TObjectID v);
    TpdScsSpUslugi *ScsSpUslugi();
    TObjectID ParentId();
    void SetParentId(TObjectID v);
    TpdFinPay *Parent();
    // 0 not paid, 1 paid through the cash desk, 2 paid with an additional number (or, without
    // the cash desk, any payment with a sum in the payment currency).
    int Payed();

    // The sum rounded in the currency for the payment type: the step rounding for "CA", the
    // plain rounding for any other type.
    double RoundForTypePay(TpdCurrency *currency, double sum);
    void RecalcRates();
    void RecalcSum();
    void RecalcCurrOpl();
    // What the price times the quantity leaves unpaid in the fare currency; 0 while loading.
    double GetUnpaidRest();
    bool IsMainPay();

private:
    bool namedRows(const QString &name);

    TObjectID m_curFareId;
    TpdCurrency *m_curFare = nullptr;
    TObjectID m_currencyId;
    TpdCurrency *m_currency = nullptr;
    double m_pCost = 0;
    double m_pCount = 0;
    double m_psum = 0;
    double m_psumCurrOpl = 0;
    double m_course = 0;
    double m_crossCourse = 0;
    TObjectID m_typePayId;
    TpdTypePay *m_typePay = nullptr;
    QString m_numDoc;
    TDateTime m_datDoc;
    QString m_bankDoc;
    TObjectID m_orgId;
    TpdOrg *m_org = nullptr;
    QString m_addInf;
    QString m_addNum;
    QString m_info;
    QString m_reason;
    TDateTime m_addDat;
    TObjectID m_scsSpUslugiId;
    TpdScsSpUslugi *m_scsSpUslugi = nullptr;
    TObjectID m_parentId;
    TpdFinPay *m_parent = nullptr;
};

class TpdFinPayList : public TpdFlowDocList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinPayList(TFWObject *owner = nullptr) : TpdFlowDocList(owner)
    {
        SetPDClass(&TpdFinPay::staticMetaObject);
    }
    TpdFinPay *GetItem(int index) override { return static_cast<TpdFinPay *>(TPDList::GetItem(index)); }
};

class TdmFinPay : public TSQLpdFlowDoc3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc)
public:
    Q_INVOKABLE explicit TdmFinPay(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_pay"); }
    QString IdFieldName() const override { return QStringLiteral("fin_pay_id"); }
};
