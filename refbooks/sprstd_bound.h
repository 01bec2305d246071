// Statements of the organisation, staff and bank mappers with every outside value bound.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>

class TSQLObjectBase;
class TDMSession;
class TSDQuery;

// One bound value of a statement: the ":name" of the text and its value (a QString, an int,
// a TObjectID or a TDateTime; an invalid value is NULL).
struct TBoundValue
{
    QString name;
    QVariant value;
};
using TBoundValues = QList<TBoundValue>;

// The mapper's select text followed by " where " (or " and " when it has a where already)
// and the condition.
QString SelectWhere(TSQLObjectBase *mapper, const QString &condition);
// Opens the text on the mapper's own dataset; the rows are read with FetchNext.
void OpenBound(TSQLObjectBase *mapper, const QString &sql, const TBoundValues &values);
// Whether the text gives at least one row, on a query of its own (the mapper's open result
// stays as it is).
bool ExistsBound(TSQLObjectBase *mapper, const QString &sql, const TBoundValues &values);
// The first column of the first row of a named query of a domain class's table, null when
// it gives no row.
QVariant NamedScalar(TDMSession *session, const QMetaObject *domainClass, const QString &queryName,
                     const QVariant &values, const QVariant &names);
