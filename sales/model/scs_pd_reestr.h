// Sales registers: numbered registers, each in a currency, to which sales are assigned for the
// reports to airlines and the settlement file.
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>

class TDMSession;
class TpdCurrency;
Q_MOC_INCLUDE(<refbooks/sprstd_currency.h>)

class TpdScsReestr : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Реестр")
    Q_PROPERTY(double Kod READ Kod WRITE SetKod)
    Q_PROPERTY(QString ShortName READ ShortName WRITE SetShortName)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TObjectID CurrencyID READ CurrencyID WRITE SetCurrencyID)
    Q_PROPERTY(TpdCurrency *Currency READ Currency)
public:
    Q_INVOKABLE explicit TpdScsReestr(TFWObject *owner = nullptr) : TPDObject(owner) { }

    // A new register owned by owner, read from the first register whose number is the text
    // read as a number (0 when it is none); id 0 when there is no such register.
    static TpdScsReestr *CreateByKod(TFWObject *owner, const QString &text);
    // Fails with "Код не уникален." when a register other than id has that number.
    static void CheckKodUnique(TDMSession *session, double kod, TObjectID id);

    // On a reference object the number is a typed key.
    double Kod() const { return m_kod; }
    void SetKod(double v) { SetFloatField(m_kod, v, true); }
    QString ShortName() const { return m_shortName; }
    void SetShortName(const QString &v) { SetStringField(m_shortName, v); }
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    TObjectID CurrencyID() const;
    void SetCurrencyID(TObjectID v);
    TpdCurrency *Currency();

    QVariant GetKodValue() const override { return m_kod; }
    void AssignKod(const QVariant &key) override { SetKod(key.toDouble()); }
    bool LoadByKodValue(const QVariant &key) override;

private:
    double m_kod = 0;
    QString m_shortName;
    QString m_name;
    TObjectID m_currencyId;
    TpdCurrency *m_currency = nullptr;
};

class TpdScsReestrList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdScsReestrList(TFWObject *owner = nullptr) : TPDList(owner) { }
    TpdScsReestr *Current() const { return static_cast<TpdScsReestr *>(GetCurrent()); }
};
