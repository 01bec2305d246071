// Opening the rows of a reference-book mapper by a text typed or passed in from outside.
#pragma once

#include <QString>

class TSQLObject2;

// Opens the mapper's rows under the condition, which compares columns with the bound
// parameter :TEXT_VALUE holding the text in upper case. A text that the column carrying
// the property cannot hold opens nothing and runs no statement; the fetch that follows finds
// no row.
void OpenByUpperText(TSQLObject2 *mapper, const QString &property, const QString &text, const QString &condition);
