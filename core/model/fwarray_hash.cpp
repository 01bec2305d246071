// Sorted map from a name to a text.
#include "fwarray_hash.h"

#include "fwarray_search.h"

// Looks up and changes texts in a list kept in key order, inserting new keys at the place the
// search returns.
QString TStringHash::Find(const QString &key)
{
    const auto r = fwarray::search(m_entries, key, m_lastHit);
    // Put stores no empty text, so an empty result means the key is absent.
    return r.found ? m_entries.at(r.index).value : QString();
}

void TStringHash::Put(const QString &key, const QString &value)
{
    const auto r = fwarray::search(m_entries, key, m_lastHit);
    if (r.found) {
        if (value.isEmpty()) {
            m_entries.removeAt(r.index);
            // Removal shifts the later entries, so the remembered position is dropped.
            m_lastHit = -1;
        } else {
            m_entries[r.index].value = value;
        }
        return;
    }
    if (!value.isEmpty())
        m_entries.insert(r.index, TStringHashEntry{key, value});
}

void TStringHash::Clear()
{
    m_entries.clear();
    m_lastHit = -1;
}
