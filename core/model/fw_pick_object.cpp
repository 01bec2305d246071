// Pick values.
#include "fw_pick_object.h"

#include <core/base/fw_exceptions.h>

// Holds a choice as an index into a list of names; SetName turns a name into its index and goes
// through SetValueIndex, which marks the object modified only on a real change.
TPickObject::TPickObject(TFWObject *owner)
    : TFWObject(owner)
{
}

TPickObject::TPickObject(TFWObject *owner, const QStringList &names)
    : TFWObject(owner)
    , m_names(names)
{
}

void TPickObject::SetValueIndex(int index)
{
    if (index == m_valueIndex)
        return;
    // The index is stored unchecked; Name throws when it lies outside the names.
    m_valueIndex = index;
    SetModified(true);
}

QString TPickObject::Name() const
{
    if (m_valueIndex < 0 || m_valueIndex >= m_names.size())
        throw EFWError(QStringLiteral("List index out of bounds (%1)").arg(m_valueIndex));
    return m_names.at(m_valueIndex);
}

void TPickObject::SetName(const QString &name)
{
    int position = -1;
    for (int i = 0; i < m_names.size(); ++i) {
        if (m_names.at(i).compare(name, Qt::CaseInsensitive) == 0) {
            position = i;
            break;
        }
    }
    if (position < 0)
        throw EFWError(QStringLiteral("Недопустимое значение"));
    const int old = m_valueIndex;
    SetValueIndex(position);
    // Runs even when the same entry is chosen again.
    if (OnSetName)
        OnSetName(old, position);
}
