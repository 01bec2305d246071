// The element names of HTML 4.01 with their numbers.
#pragma once

#include <QStringView>

// One element name of HTML 4.01; the unknown tag has no name and the number 0.
struct THtmlTag
{
    const char *name;
    int number;
};

// The 91 element names of HTML 4.01, numbered 1 to 91 in alphabetical order, searched by
// bisection. Built once for the whole run.
class THtmlTagList
{
public:
    // The entry of the name, or the unknown tag.
    static const THtmlTag &Find(QStringView name);
    static const THtmlTag &Unknown();
    static int Count();
};
