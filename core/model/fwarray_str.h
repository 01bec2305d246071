// Sorted map from a name to an owned object (the mapper cache of a session).
#pragma once

#include <QList>
#include <QString>

class QObject;

class TSparseStringArrayEntry
{
public:
    QString key;
    QObject *value = nullptr;
};

// Keys are compared case-sensitively; values are owned.
class TSparseStringArray
{
public:
    TSparseStringArray() = default;
    ~TSparseStringArray();
    TSparseStringArray(const TSparseStringArray &) = delete;
    TSparseStringArray &operator=(const TSparseStringArray &) = delete;

    QObject *Find(const QString &key);
    // Puts a value under the key (an old value is freed); a null value removes the entry.
    void Put(const QString &key, QObject *value);
    void Clear();
    int Count() const { return int(m_entries.size()); }
    QObject *Value(int position) const { return m_entries.at(position).value; }
    QString Key(int position) const { return m_entries.at(position).key; }

private:
    QList<TSparseStringArrayEntry> m_entries;
    int m_lastHit = -1;
};
