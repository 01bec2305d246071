// Sorted map from a name to a class (domain class to mapper class in a mapper factory).
#pragma once

#include <QList>
#include <QString>

struct QMetaObject;

class TSparseStringCArrayEntry
{
public:
    QString key;
    const QMetaObject *value = nullptr;
};

// Keys are compared case-sensitively; classes are not owned, so replacing or removing
// only drops the entry.
class TSparseStringCArray
{
public:
    const QMetaObject *Find(const QString &key);
    // Puts a class under the key; a null class removes the entry.
    void Put(const QString &key, const QMetaObject *value);
    void Clear();
    int Count() const { return int(m_entries.size()); }
    const QMetaObject *Value(int position) const { return m_entries.at(position).value; }
    QString Key(int position) const { return m_entries.at(position).key; }

private:
    QList<TSparseStringCArrayEntry> m_entries;
    int m_lastHit = -1;
};
