// Reading and writing the fields of text-list lines of the report definitions.
#pragma once

#include <QString>
#include <QStringList>

class TpdObjectTxt;

namespace reportfields {

// The line of a report-definition item is its published properties after those of
// TpdObjectTxt, in declaration order: field n is property n. Texts are written as they are
// (those named in the class info "TrimmedFields" trimmed), integers in decimal, booleans
// "-1"/"0", reals with ".", pick values as their index. Reading takes field n only when the
// line has it; integers and pick values named in the class info "StrictFields" (a comma
// list, collected along the class chain) and every boolean raise on bad text, others take
// their default: 0, or the value the class info "FieldDefaults" ("Name=value,...") gives,
// which is also set before the line is read.
QString WriteFields(const TpdObjectTxt *item);
void ReadFields(TpdObjectTxt *item, const QStringList &fields);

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

// The two text-list operations of a class whose line is its published properties.
#define ZELMAR_TXT_FIELDS(ItemClass)                                                                 \
    void ItemClass::GetTextLine(QString &line) const { line = reportfields::WriteFields(this); }     \
    void ItemClass::LoadFromFields(const QStringList &fields) { reportfields::ReadFields(this, fields); }
