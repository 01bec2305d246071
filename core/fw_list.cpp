// The base of domain lists.
#include "fw_list.h"

#include "fw.h"

// Saves a list by saving its TPDObject children in order, then clears its own modified mark.
TPDList::TPDList(TFWObject *owner)
    : TFWObject(owner)
{
}

void TPDList::SaveAll()
{
    for (int i = 0; i < ChildCount(); ++i) {
        if (auto *obj = qobject_cast<TPDObject *>(Child(i)))
            obj->Save();
    }
    // Not reached when a Save() throws.
    SetModified(false);
}

TPDObject *TPDList::Item(int index) const
{
    return qobject_cast<TPDObject *>(Child(index));
}
