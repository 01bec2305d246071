// Operation types of a sale: 1 sale, 2 refund, 3 annulment, 4 a sale with a main parent sale.
#pragma once

#include <core/model/fw_list.h>
#include <core/system/form_pd_nsi.h>

// An operation type, identified by its numeric code (the key of the book).
class TpdScsTypeOperation : public TpdBaseNsi
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Тип операции")
    Q_PROPERTY(int Code READ Code WRITE SetCode)
    Q_PROPERTY(QString CodeSim READ CodeSim WRITE SetCodeSim)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    enum { CodeSale = 1, CodeRefund = 2, CodeAnnul = 3, CodeSubSale = 4 };

    Q_INVOKABLE explicit TpdScsTypeOperation(TFWObject *owner = nullptr) : TpdBaseNsi(owner) { }

    // A new type owned by owner, read from the first row of that code; id 0 when none has it.
    static TpdScsTypeOperation *CreateByCode(TFWObject *owner, int code);

    int Code() const { return m_code; }
    void SetCode(int v) { SetIntegerField(m_code, v); }
    QString CodeSim() const { return m_codeSim; }
    void SetCodeSim(const QString &v) { SetStringField(m_codeSim, v); }
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }

    QVariant GetKodValue() const override { return m_code; }
    void AssignKod(const QVariant &key) override { SetCode(key.toInt()); }
    // Reads the first type whose code is the key read as an integer.
    bool LoadByKodValue(const QVariant &key) override;
    bool GetPropertyCaption(const QString &name, QString &caption) const override;

private:
    int m_code = 0;
    QString m_codeSim;
    QString m_name;
};

class TpdScsTypeOperationList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdScsTypeOperationList(TFWObject *owner = nullptr) : TPDList(owner) { }
    TpdScsTypeOperation *Current() const { return static_cast<TpdScsTypeOperation *>(GetCurrent()); }
};
