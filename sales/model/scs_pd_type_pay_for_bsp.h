// Form-of-payment codes of the settlement file, mapped to the system's payment types.
#pragma once

#include <sales/model/scs_fields.h>

#include <core/model/fw_list.h>

// Pairs a form-of-payment code of the settlement file with a payment type of the system, and adds
// a list class for such pairs. The payment type is kept as an id and an object pointer, which the
// reference macro handles together.
class TpdTypePay;
// The property with a TpdTypePay pointer needs the full type in the moc output, while this header
// only declares it forward.
Q_MOC_INCLUDE(<finance/model/fin_pd_services.h>)

class TpdScsTypePayForBsp : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Тип платежа для BSP")
    Q_PROPERTY(QString TypePayBsp READ TypePayBsp WRITE SetTypePayBsp)
    Q_PROPERTY(TObjectID ScsTypePayId READ ScsTypePayId WRITE SetScsTypePayId)
    Q_PROPERTY(TpdTypePay *ScsTypePay READ ScsTypePay)
public:
    Q_INVOKABLE explicit TpdScsTypePayForBsp(TFWObject *owner = nullptr) : TPDObject(owner) { }

    SCS_TEXT(TypePayBsp, m_typePayBsp)
    SCS_REFN(ScsTypePayId, ScsTypePay, TpdTypePay, m_scsTypePay)

private:
    QString m_typePayBsp;
    TObjectID m_scsTypePayId;
    TpdTypePay *m_scsTypePay = nullptr;
};

class TpdScsTypePayForBspList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdScsTypePayForBspList(TFWObject *owner = nullptr) : TPDList(owner)
    {
        // A list built through the meta-object thus knows its item class from the start.
        SetPDClass(&TpdScsTypePayForBsp::staticMetaObject);
    }
    // Hides the base accessor to spare callers a cast; the cast is unchecked, so the items must be
    // of this class.
    TpdScsTypePayForBsp *GetCurrent() const { return static_cast<TpdScsTypePayForBsp *>(TPDList::GetCurrent()); }
};
