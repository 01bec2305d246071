// Sorted map from a name to a class.
#include "fwarray_cls.h"

#include "fwarray_search.h"

// Looks up and changes classes in a list kept sorted by key; the search gives either the key's
// position or the place where it must be inserted to keep the order.
const QMetaObject *TSparseStringCArray::Find(const QString &key)
{
    const auto r = fwarray::search(m_entries, key, m_lastHit);
    return r.found ? m_entries.at(r.index).value : nullptr;
}

void TSparseStringCArray::Put(const QString &key, const QMetaObject *value)
{
    const auto r = fwarray::search(m_entries, key, m_lastHit);
    if (r.found) {
        if (value) {
            m_entries[r.index].value = value;
        } else {
            m_entries.removeAt(r.index);
            // Later entries have moved up by one, so the remembered position no longer holds.
            m_lastHit = -1;
        }
        return;
    }
    if (value)
        m_entries.insert(r.index, TSparseStringCArrayEntry{key, value});
}

void TSparseStringCArray::Clear()
{
    m_entries.clear();
    m_lastHit = -1;
}
