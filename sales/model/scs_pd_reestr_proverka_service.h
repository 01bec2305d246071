// Inspector-register rules: the inspector register for a combination of operation type,
// blank type, currency and payment type (each 0 for any).
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>

// Declares a rule that leads from a combination of conditions to an inspector register, and the
// list of such rules. The four condition ids and the info text form the key that CheckUnique
// compares before a post, while the register id is the rule's result. Objects behind the ids are
// reached through getters defined in the source file, so the header needs only these forward
// declarations.
class TpdBSOType;
class TpdCurrency;
class TpdScsReestrProverka;
class TpdScsTypeOperation;
class TpdTypePay;
// Qt's moc needs the complete types behind the pointer properties. These lines add the includes to
// the code moc generates, while users of this header are spared them.
Q_MOC_INCLUDE(<blanks/bso_type.h>)
Q_MOC_INCLUDE(<finance/model/fin_pd_services.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_currency.h>)
Q_MOC_INCLUDE(<sales/model/scs_pd_reestr_proverka.h>)
Q_MOC_INCLUDE(<sales/model/scs_pd_type_operation.h>)

class TpdScsReestrProverkaService : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Настройка реестра проверяющего")
    Q_PROPERTY(double Kod READ Kod WRITE SetKod)
    Q_PROPERTY(QString ShortName READ ShortName WRITE SetShortName)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TObjectID ScsTypeOperationID READ ScsTypeOperationID WRITE SetScsTypeOperationID)
    Q_PROPERTY(TpdScsTypeOperation *ScsTypeOperation READ ScsTypeOperation)
    Q_PROPERTY(TObjectID TypeId READ TypeId WRITE SetTypeId)
    Q_PROPERTY(TpdBSOType *TypeBso READ TypeBso)
    Q_PROPERTY(TObjectID CurrencyId READ CurrencyId WRITE SetCurrencyId)
    Q_PROPERTY(TpdCurrency *Currency READ Currency)
    Q_PROPERTY(TObjectID ScsTypePayId READ ScsTypePayId WRITE SetScsTypePayId)
    Q_PROPERTY(TpdTypePay *ScsTypePay READ ScsTypePay)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
    Q_PROPERTY(TObjectID ScsReestrProverkaId READ ScsReestrProverkaId WRITE SetScsReestrProverkaId)
    Q_PROPERTY(TpdScsReestrProverka *ScsReestrProverka READ ScsReestrProverka)
public:
    Q_INVOKABLE explicit TpdScsReestrProverkaService(TFWObject *owner = nullptr) : TPDObject(owner) { }

    // Before a post: fails with "Запись не уникальна." when another rule has the same
    // combination and info.
    void CheckUnique();

    double Kod() const { return m_kod; }
    void SetKod(double v) { SetFloatField(m_kod, v); }
    QString ShortName() const { return m_shortName; }
    void SetShortName(const QString &v) { SetStringField(m_shortName, v); }
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    // An empty id here widens the rule to any operation type; the same holds for the other three
    // conditions.
    TObjectID ScsTypeOperationID() const;
    void SetScsTypeOperationID(TObjectID v);
    TpdScsTypeOperation *ScsTypeOperation();
    TObjectID TypeId() const;
    void SetTypeId(TObjectID v);
    TpdBSOType *TypeBso();
    TObjectID CurrencyId() const;
    void SetCurrencyId(TObjectID v);
    TpdCurrency *Currency();
    TObjectID ScsTypePayId() const;
    void SetScsTypePayId(TObjectID v);
    TpdTypePay *ScsTypePay();
    // Info takes part in the uniqueness check, so two rules with the same four conditions may
    // exist side by side if their info differs.
    QString Info() const { return m_info; }
    void SetInfo(const QString &v) { SetStringField(m_info, v); }
    // The outcome of the rule, not one of its conditions: changing it does not make a duplicate
    // rule unique.
    TObjectID ScsReestrProverkaId() const;
    void SetScsReestrProverkaId(TObjectID v);
    TpdScsReestrProverka *ScsReestrProverka();

private:
    double m_kod = 0;
    QString m_shortName;
    QString m_name;
    // From here on, each id is paired with the object it refers to. Change an id through its
    // setter, which is given both fields, and not directly, or the object may no longer match it.
    TObjectID m_operationId;
    TpdScsTypeOperation *m_operation = nullptr;
    TObjectID m_typeId;
    TpdBSOType *m_type = nullptr;
    TObjectID m_currencyId;
    TpdCurrency *m_currency = nullptr;
    TObjectID m_typePayId;
    TpdTypePay *m_typePay = nullptr;
    QString m_info;
    TObjectID m_reestrId;
    TpdScsReestrProverka *m_reestr = nullptr;
};

class TpdScsReestrProverkaServiceList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdScsReestrProverkaServiceList(TFWObject *owner = nullptr) : TPDList(owner) { }
    // The cast is unchecked and the constructor sets no row class, so whoever fills the list must
    // see that its rows are rules.
    TpdScsReestrProverkaService *Current() const { return static_cast<TpdScsReestrProverkaService *>(GetCurrent()); }
};
