// Names of the HTML tables and of tokens and nodes: ordinal comparison, qualified names.
#pragma once

#include <QString>
#include <QStringView>

// Compares a 16-bit name with an ASCII name of a built-in table code by code, as the tables
// are sorted: <0, 0 or >0.
inline int CompareAscii(QStringView a, const char *b)
{
    qsizetype i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        const char16_t ca = a[i].unicode();
        const char16_t cb = char16_t(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (i < a.size())
        return 1;
    return b[i] == '\0' ? 0 : -1;
}

// The prefix, ":" and the local name, or the local name alone when the prefix is empty.
inline QString JoinQualifiedName(const QString &prefix, const QString &localName)
{
    if (prefix.isEmpty())
        return localName;
    return prefix + QLatin1Char(':') + localName;
}

// Splits a qualified name at its first ":"; without one the prefix is empty.
inline void SplitQualifiedName(const QString &qualifiedName, QString &prefix, QString &localName)
{
    const qsizetype colon = qualifiedName.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        prefix.clear();
        localName = qualifiedName;
    } else {
        prefix = qualifiedName.left(colon);
        localName = qualifiedName.mid(colon + 1);
    }
}
