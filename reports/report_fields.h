// Reading and writing the fields of text-list lines of the report definitions.
#pragma once

#include <QString>
#include <QStringList>

class TPickObject;

namespace reportfields {

// Whether the line has field n (it has more than n fields).
inline bool Has(const QStringList &fields, int n) { return fields.size() > n; }

// A number that must be one: the run-time library's conversion error for anything else,
// empty text included.
int StrictInt(const QString &text);
// The text-to-boolean rule: "True"/"False" in any case, or a number (0 false, other true);
// anything else fails with the conversion error.
bool StrictBool(const QString &text);
// A number, or the default when the text is not one.
int IntOr(const QString &text, int fallback);
// A real written with "." or ",", or 0 when it is not a number.
double RealOr(const QString &text);

// Booleans are written "-1" and "0"; reals in the general format with ".".
QString BoolText(bool value);
QString RealText(double value);
QString IntText(int value);

// Joins the fields of a line (after the id) with tabs.
QString JoinFields(const QStringList &fields);

} // namespace reportfields

// The typed accessors of a text-list class ListClass of ItemClass items: the reading
// constructor, the item at an index and the current item.
#define ZELMAR_TXT_LIST_ACCESSORS(ListClass, ItemClass)                                              \
    ListClass::ListClass(TFWObject *owner)                                                           \
        : TpdListTxt(owner)                                                                          \
    {                                                                                                \
        SetPDClass(&ItemClass::staticMetaObject);                                                    \
    }                                                                                                \
    ListClass *ListClass::Create(TFWObject *owner, const QString &fileName)                          \
    {                                                                                                \
        return static_cast<ListClass *>(TpdListTxt::CreateFromFile(owner, &ItemClass::staticMetaObject, \
                                                                   fileName, &ListClass::staticMetaObject)); \
    }                                                                                                \
    ItemClass *ListClass::Item(int index) const { return qobject_cast<ItemClass *>(Child(index)); }  \
    ItemClass *ListClass::CurrentItem() const { return qobject_cast<ItemClass *>(GetCurrent()); }
