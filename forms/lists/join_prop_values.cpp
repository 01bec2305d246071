// Joining the ids of a list into an SQL value list.
#include "join_prop_values.h"

#include <core/base/fw_ids.h>
#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/model/fw_path.h>

#include <QStringList>

#include <cmath>

namespace {

// Whether the published property of the object is of a floating kind (ids among them).
bool isFloatKind(const QObject *object, const QString &propName)
{
    const QMetaObject *cls = object->metaObject();
    const int index = cls->indexOfProperty(propName.toLatin1().constData());
    if (index < 0)
        return false;
    const int type = cls->property(index).metaType().id();
    return type == QMetaType::Double || type == QMetaType::Float || type == qMetaTypeId<TObjectID>();
}

double asDouble(const QVariant &value)
{
    if (value.typeId() == qMetaTypeId<TObjectID>())
        return value.value<TObjectID>().toDouble();
    return value.toDouble();
}

} // namespace

void JoinPropValues(const TPDList *list, const QString &propName, QString &text)
{
    text.clear();
    if (!list || list->Count() == 0 || !isFloatKind(list->Item(0), propName))
        return;
    QStringList values;
    values.reserve(list->Count());
    for (int i = 0; i < list->Count(); ++i)
        values << IDToStr(TObjectID::fromInt(std::llround(asDouble(GetPDPropValue(list->Item(i), propName)))));
    text = QLatin1Char('(') + values.join(QStringLiteral(", ")) + QLatin1Char(')');
}
