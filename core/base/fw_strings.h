// Small text routines used across the system.
#pragma once

#include <QString>
#include <QStringList>

// The position of the first element equal to the text, ASCII letters compared without
// regard to case (other characters exactly); -1 when none.
int IndexOfText(const QString &text, const QStringList &texts);
QString IfThenStr(bool condition, const QString &whenTrue, const QString &whenFalse);
double IfThenFloat(bool condition, double whenTrue, double whenFalse);
// The rest of the text after the prefix when the text begins with it (exact letters), else
// the empty text.
QString TextAfterPrefix(const QString &text, const QString &prefix);
// Clears the list and fills it with the pieces between delimiters, empty pieces included:
// a text ending in the delimiter gives a final empty piece, the empty text one empty piece.
void SplitString(const QString &text, QChar delimiter, QStringList &list);
