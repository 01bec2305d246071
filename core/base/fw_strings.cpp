// Small text routines used across the system.
#include "fw_strings.h"

namespace {
// Compares, picks and splits texts; IndexOfText folds only A to Z, by adding 32 to the code, so
// "Ж" and "ж" stay different.
QChar asciiLower(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ? QChar(c.unicode() + 32) : c;
}

bool sameTextAscii(const QString &a, const QString &b)
{
    // Folding never changes the length, so texts of different length cannot match; the loop also
    // relies on this when it indexes b.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (asciiLower(a.at(i)) != asciiLower(b.at(i)))
            return false;
    }
    return true;
}
} // namespace

int IndexOfText(const QString &text, const QStringList &texts)
{
    for (int i = 0; i < texts.size(); ++i) {
        if (sameTextAscii(text, texts.at(i)))
            return i;
    }
    return -1;
}

QString IfThenStr(bool condition, const QString &whenTrue, const QString &whenFalse)
{
    return condition ? whenTrue : whenFalse;
}

double IfThenFloat(bool condition, double whenTrue, double whenFalse)
{
    return condition ? whenTrue : whenFalse;
}

QString TextAfterPrefix(const QString &text, const QString &prefix)
{
    if (!text.startsWith(prefix, Qt::CaseSensitive))
        return QString();
    return text.mid(prefix.size());
}

void SplitString(const QString &text, QChar delimiter, QStringList &list)
{
    // "a;;b" split at ";" gives "a", "" and "b"; whatever the list held before is replaced.
    list = text.split(delimiter, Qt::KeepEmptyParts);
}
