// Icons of the navigation tree.
#include "sys_pd_icon.h"

// Holds the tree's pictures as domain objects, in a list whose accessors give null for an item of
// another class.
TpdIcon::TpdIcon(TFWObject *owner)
    : TPDObject(owner)
{ }

void TpdIcon::SetIcon(const QImage &picture)
{
    // QImage compares contents, so an equal picture leaves the object unmodified.
    if (picture == m_icon)
        return;
    m_icon = picture;
    SetModified(true);
}

TpdIconList::TpdIconList(TFWObject *owner)
    : TPDList(owner)
{
    SetPDClass(&TpdIcon::staticMetaObject);
}

TpdIcon *TpdIconList::CurrentItem() const
{
    return qobject_cast<TpdIcon *>(GetCurrent());
}

TpdIcon *TpdIconList::ItemAt(int index) const
{
    return qobject_cast<TpdIcon *>(Item(index));
}
