// The commission rules of airlines: a tree of rules by airline, carrier, route, country and period.
#pragma once

#include <sales/model/scs_fields.h>

#include <core/model/fw_list.h>
#include <core/model/fw_pick_object.h>
#include <core/system/form_pd_nsi.h>

// Forward declarations are enough for the pointers below; the Q_MOC_INCLUDE lines give the
// moc-generated code the complete types that it needs for the pointer properties.
class TpdCurrency;
class TpdOrg;
Q_MOC_INCLUDE(<refbooks/sprstd_currency.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_org.h>)

class TpdScsComissionService : public TpdBaseNsi
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Настройка комиссии")
    Q_PROPERTY(TObjectID ParentId READ ParentId WRITE SetParentId)
    Q_PROPERTY(TpdScsComissionService *Parent READ Parent)
    Q_PROPERTY(TObjectID AviaOrgId READ AviaOrgId WRITE SetAviaOrgId)
    Q_PROPERTY(TpdOrg *AviaOrg READ AviaOrg)
    Q_PROPERTY(QString KodAvia READ KodAvia WRITE SetKodAvia)
    Q_PROPERTY(int ComType READ ComType WRITE SetComType)
    Q_PROPERTY(TObjectID CurrencyId READ CurrencyId WRITE SetCurrencyId)
    Q_PROPERTY(TpdCurrency *Currency READ Currency)
    Q_PROPERTY(double Psum READ Psum WRITE SetPsum)
    Q_PROPERTY(double Com READ Com WRITE SetCom)
    Q_PROPERTY(TPickObject *ComCondition READ ComCondition)
    Q_PROPERTY(QString Carrier READ Carrier WRITE SetCarrier)
    Q_PROPERTY(TPickObject *OrigCondition READ OrigCondition)
    Q_PROPERTY(QString OrigDist READ OrigDist WRITE SetOrigDist)
    Q_PROPERTY(TPickObject *CountryCondition READ CountryCondition)
    Q_PROPERTY(QString CountryName READ CountryName WRITE SetCountryName)
    Q_PROPERTY(TDateTime DatBeg READ DatBeg WRITE SetDatBeg)
    Q_PROPERTY(TDateTime DatEnd READ DatEnd WRITE SetDatEnd)
public:
    // Q_INVOKABLE makes the constructor callable through the meta-object, which is all that the
    // list class below hands to SetPDClass.
    Q_INVOKABLE explicit TpdScsComissionService(TFWObject *owner = nullptr);

    // The values of the three conditions: 0 none (empty), 1 "=", 2 "<>".
    static const QStringList &ConditionNames();

    // The parent is a rule of this same class, which is what forms the tree. The matching
    // definitions come from SCS_REFN_IMPL in the .cpp file.
    SCS_REFN(ParentId, Parent, TpdScsComissionService, m_parent)
    TObjectID AviaOrgId() const;
    // An idle rule takes the airline's numeric code (parameter KODDIGITAL) as KodAvia.
    void SetAviaOrgId(TObjectID v);
    // Can be null, as when no airline is set, so test the result before using it, as SetAviaOrgId
    // does.
    TpdOrg *AviaOrg();
    // Can also be set by itself, but the next change of airline on an idle rule overwrites
    // whatever was entered here.
    SCS_TEXT(KodAvia, m_kodAvia)
    SCS_INT(ComType, m_comType)
    SCS_REFN(CurrencyId, Currency, TpdCurrency, m_currency)
    SCS_FLOAT(Psum, m_psum)
    SCS_FLOAT(Com, m_com)
    TPickObject *ComCondition() const { return m_comCondition; }
    SCS_TEXT(Carrier, m_carrier)
    TPickObject *OrigCondition() const { return m_origCondition; }
    SCS_TEXT(OrigDist, m_origDist)
    TPickObject *CountryCondition() const { return m_countryCondition; }
    SCS_TEXT(CountryName, m_countryName)
    SCS_DATE(DatBeg, m_datBeg)
    SCS_DATE(DatEnd, m_datEnd)

private:
    // This id and the pointer below describe one reference. Change them together through the
    // setter, since writing the id alone could leave the pointer on the former parent.
    TObjectID m_parentId;
    TpdScsComissionService *m_parent = nullptr;
    // Paired with m_aviaOrg in the same way; SetAviaOrgId passes both to SetReference.
    TObjectID m_aviaOrgId;
    TpdOrg *m_aviaOrg = nullptr;
    QString m_kodAvia;
    int m_comType = 0;
    TObjectID m_currencyId;
    TpdCurrency *m_currency = nullptr;
    double m_psum = 0;
    double m_com = 0;
    // Created in the constructor with this rule as owner, like the other two conditions. There is
    // no setter: callers keep the same object and change the value inside it.
    TPickObject *m_comCondition = nullptr;
    QString m_carrier;
    TPickObject *m_origCondition = nullptr;
    QString m_origDist;
    TPickObject *m_countryCondition = nullptr;
    QString m_countryName;
    TDateTime m_datBeg;
    TDateTime m_datEnd;
};

class TpdScsComissionServiceList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdScsComissionServiceList(TFWObject *owner = nullptr) : TPDList(owner)
    {
        SetPDClass(&TpdScsComissionService::staticMetaObject);
    }
    TpdScsComissionService *GetCurrent() const
    {
        // The TPDList:: qualifier is required, because this method hides the base one and would
        // otherwise call itself. The cast is unchecked and relies on the row class set in the
        // constructor.
        return static_cast<TpdScsComissionService *>(TPDList::GetCurrent());
    }
};
