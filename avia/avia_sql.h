// Statements of the aviation mappers: bound values and the checks of caller-written SQL lists.
#pragma once

#include <core/base/fw_types.h>

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class TSQLObjectBase;

namespace avia {

using TBoundValues = QList<QPair<QString, QVariant>>;

QVariant idValue(TObjectID id);
// Opens the mapper's select followed by " where " and the condition, with the values bound.
void openWhere(TSQLObjectBase *mapper, const QString &where, const TBoundValues &values = {});
// The rows whose column equals the value read as an id; every row for 0.
void openByIdOrAll(TSQLObjectBase *mapper, const QString &column, const QVariant &value);
// Whether a select (a text of its own, not the mapper's) with the values bound gives a row.
bool anyRow(TSQLObjectBase *mapper, const QString &sql, const TBoundValues &values);

// A list text of ids inserted into a statement: "(1,2,3)" with blanks allowed between the
// parts. An empty (blank) text reads as the given substitute; anything else fails with
// "Неверный список идентификаторов: <text>" and no statement runs.
QString checkedIdList(const QString &text, const QString &emptySubstitute);
// A list text of carrier codes: "('SU','B2')", each code single-quoted with quotes inside
// doubled; the empty text reads as the substitute; anything else fails with
// "Неверный список кодов перевозчиков: <text>".
QString checkedCodeList(const QString &text, const QString &emptySubstitute);

} // namespace avia

class TPDObject;
#include <functional>

namespace avia {

// Follows the links of a fetched entry: while its link names another entry not yet visited,
// that entry is fetched into the object in its place. A cycle stops at the entry reached
// again, which stays loaded. Returns whether a link was followed.
bool followLinks(TSQLObjectBase *mapper, TPDObject *object, const std::function<bool(TPDObject *)> &fetch,
                 const std::function<TObjectID(TPDObject *)> &linkOf);

// Fetches by id and follows the entry's links in its place; marks the object when it did.
template<typename C>
bool fetchFollowing(TSQLObjectBase *mapper, TPDObject *object, const std::function<bool(TPDObject *)> &fetch)
{
    if (!fetch(object))
        return false;
    if (followLinks(mapper, object, fetch, [](TPDObject *o) { return static_cast<C *>(o)->LinkID(); }))
        static_cast<C *>(object)->LinkFollowed = true;
    return true;
}

} // namespace avia
