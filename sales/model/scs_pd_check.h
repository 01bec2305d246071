// The fiscal check of the ticket office: a finance check whose deleted state gives its tickets
// back to the cashier.
#pragma once

#include <finance/model/fin_check.h>

class TpdScsCheck : public TpdFinCheck
{
    Q_OBJECT
    Q_CLASSINFO("ClassCaption", "Чеки")
public:
    Q_INVOKABLE explicit TpdScsCheck(TFWObject *owner = nullptr) : TpdFinCheck(owner) { }
    // Moved into a deleted state, the check's tickets are printed again ("Распечатан") and its
    // lines lose their sale; the tour payments are released as by the finance check.
    void SetConditionID(TObjectID v) override;
};
