// The reference data of the enterprise module: types of works with their discount switches,
// works, quantity discounts of a work, and the discounts granted to organisations with their
// state against the customer's turnover.
#pragma once

#include "fin_fields.h"

#include <core/model/fw_list.h>
#include <core/system/form_dm_nsi.h>
#include <core/system/form_pd_nsi.h>

class TPickObject;
class TpdEDIZ;
class TpdFinDiscountType;
class TpdFinEntDiscountRefList;
class TpdOrg;
class TpdOrgTree;
Q_MOC_INCLUDE(<core/model/fw_pick_object.h>)
Q_MOC_INCLUDE(<finance/model/fin_pd_small_books.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_ediz.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_org.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_org_tree.h>)

// A type of works and the discounts its works take.
class TpdFinEntTypeRaboty : public TpdBaseNsi
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TObjectID FinDiscountTypeId READ FinDiscountTypeId WRITE SetFinDiscountTypeId)
    Q_PROPERTY(TpdFinDiscountType *FinDiscountType READ FinDiscountType)
    Q_PROPERTY(int Discount1 READ Discount1 WRITE SetDiscount1)
    Q_PROPERTY(int Discount2 READ Discount2 WRITE SetDiscount2)
    Q_PROPERTY(int Extra READ Extra WRITE SetExtra)
public:
    Q_INVOKABLE explicit TpdFinEntTypeRaboty(TFWObject *owner = nullptr) : TpdBaseNsi(owner) { }

    ZELMAR_FIN_FIELD(QString, Name, m_name, SetStringField)
    TObjectID FinDiscountTypeId();
    void SetFinDiscountTypeId(TObjectID v);
    TpdFinDiscountType *FinDiscountType();
    // Works of the type take the order's discount when the type has a discount type.
    ZELMAR_FIN_FIELD(int, Discount1, m_discount1, SetIntegerField)
    // Works of the type get the quantity discounts of their discount references.
    ZELMAR_FIN_FIELD(int, Discount2, m_discount2, SetIntegerField)
    // Works of the type take the order's extra charge.
    ZELMAR_FIN_FIELD(int, Extra, m_extra, SetIntegerField)

private:
    QString m_name;
    TObjectID m_finDiscountTypeId;
    TpdFinDiscountType *m_finDiscountType = nullptr;
    int m_discount1 = 0;
    int m_discount2 = 0;
    int m_extra = 0;
};

class TpdFinEntTypeRabotyList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinEntTypeRabotyList(TFWObject *owner = nullptr) : TPDList(owner) { }
    TpdFinEntTypeRaboty *Current() const { return static_cast<TpdFinEntTypeRaboty *>(GetCurrent()); }
};

// A work billed to customers. Two works may share a code. Its quantity discounts are read on
// first use and kept with the work until it is loaded again.
class TpdFinEntRaboty : public TpdBaseNsi
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TObjectID EdizId READ EdizId WRITE SetEdizId)
    Q_PROPERTY(TpdEDIZ *Ediz READ Ediz)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int IsReg READ IsReg WRITE SetIsReg)
    Q_PROPERTY(QString ShortName READ ShortName WRITE SetShortName)
    Q_PROPERTY(TObjectID FinEntTypeRabotyId READ FinEntTypeRabotyId WRITE SetFinEntTypeRabotyId)
    Q_PROPERTY(TpdFinEntTypeRaboty *FinEntTypeRaboty READ FinEntTypeRaboty)
public:
    Q_INVOKABLE explicit TpdFinEntRaboty(TFWObject *owner = nullptr) : TpdBaseNsi(owner) { }

    TObjectID EdizId();
    void SetEdizId(TObjectID v);
    TpdEDIZ *Ediz();
    ZELMAR_FIN_FIELD(QString, Name, m_name, SetStringField)
    // A registered work keeps a registration number and date on its lines.
    ZELMAR_FIN_FIELD(int, IsReg, m_isReg, SetIntegerField)
    ZELMAR_FIN_FIELD(QString, ShortName, m_shortName, SetStringField)
    TObjectID FinEntTypeRabotyId();
    void SetFinEntTypeRabotyId(TObjectID v);
    TpdFinEntTypeRaboty *FinEntTypeRaboty();

    // The discount references of the work, made on the first request and the same list after.
    TpdFinEntDiscountRefList *DiscountRefList();
    // Reading the work again reads its discount references again on their next request.
    void Load(TObjectID id) override;
    // Works skip the check that the code is unique.
    void CheckKod() override { }

private:
    TObjectID m_edizId;
    TpdEDIZ *m_ediz = nullptr;
    QString m_name;
    int m_isReg = 0;
    QString m_shortName;
    TObjectID m_finEntTypeRabotyId;
    TpdFinEntTypeRaboty *m_finEntTypeRaboty = nullptr;
    TpdFinEntDiscountRefList *m_discountRefs = nullptr;
};

class TpdFinEntRabotyList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinEntRabotyList(TFWObject *owner = nullptr) : TPDList(owner) { }
    TpdFinEntRaboty *Current() const { return static_cast<TpdFinEntRaboty *>(GetCurrent()); }
};

// The discount a work gets from an ordered quantity on.
class TpdFinEntDiscountRef : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TObjectID FinDiscountTypeId READ FinDiscountTypeId WRITE SetFinDiscountTypeId)
    Q_PROPERTY(TpdFinDiscountType *FinDiscountType READ FinDiscountType)
    Q_PROPERTY(TObjectID FinEntRabotyId READ FinEntRabotyId WRITE SetFinEntRabotyId)
    Q_PROPERTY(double Kol READ Kol WRITE SetKol)
public:
    Q_INVOKABLE explicit TpdFinEntDiscountRef(TFWObject *owner = nullptr) : TPDObject(owner) { }

    TObjectID FinDiscountTypeId();
    void SetFinDiscountTypeId(TObjectID v);
    TpdFinDiscountType *FinDiscountType();
    ZELMAR_FIN_FIELD(TObjectID, FinEntRabotyId, m_finEntRabotyId, SetIDField)
    ZELMAR_FIN_FIELD(double, Kol, m_kol, SetFloatField)

private:
    TObjectID m_finDiscountTypeId;
    TpdFinDiscountType *m_finDiscountType = nullptr;
    TObjectID m_finEntRabotyId;
    double m_kol = 0;
};

class TpdFinEntDiscountRefList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinEntDiscountRefList(TFWObject *owner = nullptr) : TPDList(owner) { }
    TpdFinEntDiscountRef *Current() const { return static_cast<TpdFinEntDiscountRef *>(GetCurrent()); }
};

// A discount granted to an organisation, with its state against the customer's turnover in the
// period of the last recalculation.
class TpdFinEntOrgDiscount : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TObjectID OrgId READ OrgId WRITE SetOrgId)
    Q_PROPERTY(TpdOrg *Org READ Org)
    Q_PROPERTY(double Percent READ Percent WRITE SetPercent)
    Q_PROPERTY(double PsumMonth READ PsumMonth WRITE SetPsumMonth)
    Q_PROPERTY(double Coefficient READ Coefficient WRITE SetCoefficient)
    Q_PROPERTY(TObjectID FinDiscountTypeId READ FinDiscountTypeId WRITE SetFinDiscountTypeId)
    Q_PROPERTY(TpdFinDiscountType *FinDiscountType READ FinDiscountType)
    Q_PROPERTY(TObjectID OrgTreeId READ OrgTreeId WRITE SetOrgTreeId)
    Q_PROPERTY(TpdOrgTree *OrgTree READ OrgTree)
    Q_PROPERTY(TPickObject *IsActive READ IsActive)
    Q_PROPERTY(TDateTime DatBeg READ DatBeg WRITE SetDatBeg)
    Q_PROPERTY(TDateTime DatEnd READ DatEnd WRITE SetDatEnd)
public:
    Q_INVOKABLE explicit TpdFinEntOrgDiscount(TFWObject *owner = nullptr);

    TObjectID OrgId();
    void SetOrgId(TObjectID v);
    TpdOrg *Org();
    ZELMAR_FIN_FIELD(double, Percent, m_percent, SetFloatField)
    ZELMAR_FIN_FIELD(double, PsumMonth, m_psumMonth, SetFloatField)
    ZELMAR_FIN_FIELD(double, Coefficient, m_coefficient, SetFloatField)
    TObjectID FinDiscountTypeId();
    void SetFinDiscountTypeId(TObjectID v);
    TpdFinDiscountType *FinDiscountType();
    TObjectID OrgTreeId();
    void SetOrgTreeId(TObjectID v);
    TpdOrgTree *OrgTree();
    // 0 "Откл.", 1 "Вкл.", 2 "Больше", 3 "Меньше".
    TPickObject *IsActive() const { return m_isActive; }
    // The period of the last recalculation; −700000 where its filter date was not set.
    ZELMAR_FIN_FIELD(TDateTime, DatBeg, m_datBeg, SetDateTimeField)
    ZELMAR_FIN_FIELD(TDateTime, DatEnd, m_datEnd, SetDateTimeField)

    // Recomputes the customer's turnover in the user's filter period and the state against the
    // discount type that turnover selects, and saves the row keeping its modified flag. Does
    // nothing without an organisation or in state "Откл.".
    Q_INVOKABLE void RecalcActivity();

private:
    TObjectID m_orgId;
    TpdOrg *m_org = nullptr;
    double m_percent = 0;
    double m_psumMonth = 0;
    double m_coefficient = 0;
    TObjectID m_finDiscountTypeId;
    TpdFinDiscountType *m_finDiscountType = nullptr;
    TObjectID m_orgTreeId;
    TpdOrgTree *m_orgTree = nullptr;
    TPickObject *m_isActive = nullptr;
    TDateTime m_datBeg;
    TDateTime m_datEnd;
};

class TpdFinEntOrgDiscountList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinEntOrgDiscountList(TFWObject *owner = nullptr) : TPDList(owner) { }
    TpdFinEntOrgDiscount *Current() const { return static_cast<TpdFinEntOrgDiscount *>(GetCurrent()); }
};

class TdmFinEntTypeRaboty : public TdmBaseNsi
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmFinEntTypeRaboty(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_ent_type_raboty"); }
    QString IdFieldName() const override { return QStringLiteral("fin_ent_type_raboty_id"); }
};

class TdmFinEntRaboty : public TdmBaseNsi
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmFinEntRaboty(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_ent_raboty"); }
    QString IdFieldName() const override { return QStringLiteral("fin_ent_raboty_id"); }
};

class TdmFinEntDiscountRef : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmFinEntDiscountRef(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_ent_discount_ref"); }
    QString IdFieldName() const override { return QStringLiteral("fin_ent_discount_ref_id"); }
};

// The period dates travel as NULL where they are unset (−700000, a day the database cannot
// hold) and come back as −700000.
class TdmFinEntOrgDiscount : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmFinEntOrgDiscount(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_ent_org_discount"); }
    QString IdFieldName() const override { return QStringLiteral("fin_ent_org_discount_id"); }
    void LoadFields(TPDObject *object) override;
    void SaveFields(TPDObject *object) override;

private:
    TSQLParam *m_datBeg = nullptr;
    TSQLParam *m_datEnd = nullptr;
};
