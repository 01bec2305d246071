// Reading the list parameter an opener gives a reference-book list.
#include "sprstd_list_params.h"

#include <core/sql/sql_object.h>

// A list is read at the index, and an index past its end gives an invalid value; a plain 5 answers
// 5 at index 0 and nothing at index 1.
QVariant ListParamElement(const QVariant &param, int index)
{
    const int type = param.metaType().id();
    if (type == QMetaType::QVariantList || type == QMetaType::QStringList) {
        const QVariantList list = param.toList();
        return index < list.size() ? list.at(index) : QVariant();
    }
    return index == 0 ? param : QVariant();
}

TObjectID ListParamId(const QVariant &value)
{
    // Empty text counts as no id, so it never reaches the conversion.
    if (!value.isValid() || value.isNull() || value.toString().isEmpty())
        return TObjectID();
    return VariantToObjectID(value);
}

TObjectID ChosenId(const QVariant &value)
{
    return ListParamId(ListParamElement(value, 0));
}
