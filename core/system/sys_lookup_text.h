// Texts from outside (a typed code, a login name) made fit for a lookup by a text column.
#pragma once

#include <QString>

#include <optional>

class TSQLObject2;

// The text a lookup binds to compare with the column that carries the property on the
// mapper, or nothing when no row can match: the text is longer than the column (trailing
// blanks aside, which the comparison ignores; they are dropped from the result), or holds a
// character that the connection's character set cannot carry. The database would fail on such
// a text, and the failure would be logged and shown as an error instead of "not found".
std::optional<QString> LookupText(TSQLObject2 *mapper, const QString &property, const QString &text);
