// Discounts: the code written at the end of a fare-basis code and its percentage.
#pragma once

#include <core/model/fw_list.h>
#include <core/system/form_pd_nsi.h>

class TpdDiscount : public TpdBaseNsi
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Скидка")
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString CodeSim READ CodeSim WRITE SetCodeSim)
    Q_PROPERTY(double Rate READ Rate WRITE SetRate)
public:
    Q_INVOKABLE explicit TpdDiscount(TFWObject *owner = nullptr) : TpdBaseNsi(owner) { }

    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    // The key of the book; an idle discount keeps Kod the same.
    QString CodeSim() const { return m_codeSim; }
    void SetCodeSim(const QString &v);
    // A percentage of at most 100: a larger one, while loading too, becomes 0 with a notice.
    double Rate() const { return m_rate; }
    void SetRate(double v);

    QVariant GetKodValue() const override { return m_codeSim; }
    // The first discount whose code is the text exactly.
    bool LoadByKodValue(const QVariant &key) override;

private:
    QString m_name;
    QString m_codeSim;
    double m_rate = 0;
};

class TpdDiscountList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdDiscountList(TFWObject *owner = nullptr) : TPDList(owner)
    {
        SetPDClass(&TpdDiscount::staticMetaObject);
    }
    // Every discount, in the order of their ids.
    static TpdDiscountList *CreateAllOrdered(TFWObject *owner);
    TpdDiscount *GetCurrent() const { return static_cast<TpdDiscount *>(TPDList::GetCurrent()); }
    TpdDiscount *GetItem(int index) override { return static_cast<TpdDiscount *>(TPDList::GetItem(index)); }
};
