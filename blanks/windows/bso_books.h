// The navigation-tree numbers of the books the blank windows open and choose from.
#pragma once

namespace bso_books {
constexpr int FlowType = 1001;
constexpr int Org = 6001;
constexpr int Pdr = 6002;
constexpr int Mol = 6003;
constexpr int DocNew = 6018;
constexpr int BsoType = 6025;
constexpr int Employes = 6039;
constexpr int ReasonWOff = 6043;
constexpr int BsoForm = 6047;
constexpr int Card = 10003;
constexpr int CardOrg = 10004;
constexpr int CardPdr = 10006;
constexpr int Settings = 10007;
} // namespace bso_books

#include <core/base/fw_types.h>
#include <core/sql/sql_object.h>

#include <QVariant>
#include <QVariantList>

// The chosen key; a chooser on several keys answers an array.
inline TObjectID BsoChosenId(const QVariant &value)
{
    const QVariantList list = value.toList();
    return VariantToObjectID(list.isEmpty() ? value : list.first());
}
