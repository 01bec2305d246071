// Recipient addresses of the external export rows of business processes.
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/sql/sql_object.h>

// Keyed by its address text, letters compared without regard to case.
class TpdFlowAddress : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_PROPERTY(QString Adres READ Adres WRITE SetAdres)
    Q_PROPERTY(QString Fio READ Fio WRITE SetFio)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
public:
    // Q_INVOKABLE lets the constructor be called through the meta-object, which is what the list
    // passes to SetPDClass.
    Q_INVOKABLE explicit TpdFlowAddress(TFWObject *owner = nullptr);

    QString Adres() const { return m_adres; }
    void SetAdres(const QString &v) { SetStringField(m_adres, v); }
    QString Fio() const { return m_fio; }
    void SetFio(const QString &v) { SetStringField(m_fio, v); }
    QString Info() const { return m_info; }
    void SetInfo(const QString &v) { SetStringField(m_info, v); }

    // The address text itself is the key, so a changed Adres is a changed key. GetKodValue and
    // AssignKod must stay on the same field.
    QVariant GetKodValue() const override { return m_adres; }
    void AssignKod(const QVariant &key) override { SetAdres(key.toString()); }
    // Fills this object from the database; false when no row has the address.
    bool LoadByKodValue(const QVariant &key) override;

private:
    QString m_adres;
    QString m_fio;
    QString m_info;
};

class TpdFlowAddressList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFlowAddressList(TFWObject *owner = nullptr);
};

// flow_address, id column flow_address_id.
class TdmFlowAddress : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmFlowAddress(TDMSession *session);
    QString TableName() const override { return QStringLiteral("flow_address"); }
    QString IdFieldName() const override { return QStringLiteral("flow_address_id"); }

    // Only opens the result, the caller reads it with FetchNext. The text is bound as a parameter,
    // so a quote in an address needs no escaping.
    void OpenByAdres(const QString &adres);
};
