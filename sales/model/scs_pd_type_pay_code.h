// Form-of-payment codes of the reservation systems, mapped to the system's payment types.
#pragma once

#include <sales/model/scs_fields.h>

#include <core/model/fw_list.h>

class TpdTypePay;
Q_MOC_INCLUDE(<finance/model/fin_pd_services.h>)

class TpdScsTypePayCode : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Код типа платежа")
    Q_PROPERTY(QString Cod READ Cod WRITE SetCod)
    Q_PROPERTY(TObjectID ScsTypePayId READ ScsTypePayId WRITE SetScsTypePayId)
    Q_PROPERTY(TpdTypePay *ScsTypePay READ ScsTypePay)
public:
    Q_INVOKABLE explicit TpdScsTypePayCode(TFWObject *owner = nullptr) : TPDObject(owner) { }

    // A new object from the first row whose code is the code, letters compared in upper
    // case; id 0 when none is.
    static TpdScsTypePayCode *CreateByCod(TFWObject *owner, const QString &code);

    SCS_TEXT(Cod, m_cod)
    SCS_REFN(ScsTypePayId, ScsTypePay, TpdTypePay, m_scsTypePay)

private:
    QString m_cod;
    TObjectID m_scsTypePayId;
    TpdTypePay *m_scsTypePay = nullptr;
};

class TpdScsTypePayCodeList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdScsTypePayCodeList(TFWObject *owner = nullptr) : TPDList(owner)
    {
        SetPDClass(&TpdScsTypePayCode::staticMetaObject);
    }
    // A new list of the codes that hold the code (the named query "CreateLikeCode": letters
    // compared in upper case, "%" and "_" standing for themselves), in the order of their ids.
    static TpdScsTypePayCodeList *CreateByCodLike(TFWObject *owner, const QString &code);
    TpdScsTypePayCode *GetCurrent() const { return static_cast<TpdScsTypePayCode *>(TPDList::GetCurrent()); }
};
