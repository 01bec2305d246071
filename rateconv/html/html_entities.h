// The character entity references of HTML 4.01, name to character.
#pragma once

#include <QChar>
#include <QStringView>

// The 252 named character references of HTML 4.01, sorted by name in ordinal order and
// searched by bisection. Built once for the whole run.
class TEntList
{
public:
    // The character of the entity; a blank for a name that is not in the table.
    static QChar Find(QStringView name);
    // The code of the entity, or -1 for a name that is not in the table.
    static int Code(QStringView name);
    static int Count();
};
