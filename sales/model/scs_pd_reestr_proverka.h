// Inspector registers: the registers of the inspector's reports.
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>

class TpdScsReestrProverka : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Реестр проверяющего")
    Q_PROPERTY(double Kod READ Kod WRITE SetKod)
    Q_PROPERTY(QString ShortName READ ShortName WRITE SetShortName)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
public:
    Q_INVOKABLE explicit TpdScsReestrProverka(TFWObject *owner = nullptr) : TPDObject(owner) { }

    // The register the rules name for the operation type, blank type and currency: the first of
    // the template "CreateByOperTypeBsoCur", or, when it gives several and a payment type is
    // given, the first of "CreateByOperTypeBsoCurPay". A new empty register (id 0) when none;
    // owned by owner.
    static TpdScsReestrProverka *CreateByOperTypeBsoCur(TFWObject *owner, TObjectID operationTypeId,
                                                        TObjectID bsoTypeId, TObjectID currencyId,
                                                        TObjectID typePayId);

    double Kod() const { return m_kod; }
    void SetKod(double v) { SetFloatField(m_kod, v); }
    QString ShortName() const { return m_shortName; }
    void SetShortName(const QString &v) { SetStringField(m_shortName, v); }
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    QString Info() const { return m_info; }
    void SetInfo(const QString &v) { SetStringField(m_info, v); }

private:
    double m_kod = 0;
    QString m_shortName;
    QString m_name;
    QString m_info;
};

class TpdScsReestrProverkaList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdScsReestrProverkaList(TFWObject *owner = nullptr) : TPDList(owner) { }
    TpdScsReestrProverka *Current() const { return static_cast<TpdScsReestrProverka *>(GetCurrent()); }
};
