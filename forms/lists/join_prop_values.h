// Joining the ids of a list into the value list of an SQL "in" condition.
#pragma once

#include <QString>

class TPDList;

// "(1, 2, 3)": the property of every object of the list, rounded to a whole number and written
// as an id, when the property of the first object is of a floating kind (object ids); an empty
// list or a property of another kind gives an empty text.
void JoinPropValues(const TPDList *list, const QString &propName, QString &text);
