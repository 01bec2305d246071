// The base of domain lists: a list of domain objects of one class owned by the list.
#pragma once

#include "fwobject.h"

class TPDObject;

// A list owns its items (its children). Saving an owner saves its lists with SaveAll.
class TPDList : public TFWObject
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TPDList(TFWObject *owner = nullptr);

    // Saves every modified item.
    virtual void SaveAll();

    int Count() const { return ChildCount(); }
    TPDObject *Item(int index) const;
};
