// Fare bases: the leading part of a coupon's fare-basis code, with its class of service.
#pragma once

#include <core/model/fw_list.h>
#include <core/system/form_pd_nsi.h>

class TpdFareBasis : public TpdBaseNsi
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Базовая стоимость для билета")
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString CodeSim READ CodeSim WRITE SetCodeSim)
    Q_PROPERTY(QString ScsClass READ ScsClass WRITE SetScsClass)
public:
    Q_INVOKABLE explicit TpdFareBasis(TFWObject *owner = nullptr) : TpdBaseNsi(owner) { }

    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    // The key of the book; an idle fare basis keeps Kod the same.
    QString CodeSim() const { return m_codeSim; }
    void SetCodeSim(const QString &v);
    // The letter of a class of service. An idle fare basis takes a letter only when it is
    // empty or a class of service has it, and silently keeps its letter otherwise; a stored
    // letter is read as it stands.
    QString ScsClass() const { return m_scsClass; }
    void SetScsClass(const QString &v);

    QVariant GetKodValue() const override { return m_codeSim; }
    // The first fare basis whose code is the text exactly.
    bool LoadByKodValue(const QVariant &key) override;

private:
    QString m_name;
    QString m_codeSim;
    QString m_scsClass;
};

class TpdFareBasisList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFareBasisList(TFWObject *owner = nullptr) : TPDList(owner)
    {
        SetPDClass(&TpdFareBasis::staticMetaObject);
    }
    // The fare bases of the class of service with that letter, in the order of their ids.
    static TpdFareBasisList *CreateByScsClass(TFWObject *owner, const QString &scsClass);
    TpdFareBasis *GetCurrent() const { return static_cast<TpdFareBasis *>(TPDList::GetCurrent()); }
    TpdFareBasis *GetItem(int index) override { return static_cast<TpdFareBasis *>(TPDList::GetItem(index)); }
};
