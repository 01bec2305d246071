// Pieces of SQL text that the finance mappers share: id lists, tree conditions, exact sums.
#pragma once

#include <core/base/fw_types.h>

#include <QString>

class TSQLObjectBase;
class TDMSession;

// The condition "<column> in <list>" for the text a caller hands over to follow an "in". A
// list of ids, parenthesised or bare and separated by commas, is read as numbers and written
// back as whole ids, in groups of at most 1,000 joined by "or" (the database refuses a longer
// list); an item that is no number fails with EFWError before any statement runs, and a list
// without items matches nothing. A sub-select, which only program code writes, is taken as
// written.
QString FinIdInCondition(const QString &column, const QString &listText);

// The caller's where text in parentheses, so that an "or" in it stays inside; "0=0" when empty.
QString FinWhereOrAll(const QString &where);

// " where <parent test> and <where>" of the rows directly under a parent: parent_id equal to
// the id, or the root rows (no parent, or 0) for 0.
QString FinChildrenWhere(const QString &where, TObjectID parentId);

// Sets a money parameter of a hand-written mapper: a Float parameter with six decimals, which
// the binding sends as the exact decimal of the value rounded to them.
void SetMoneyParam(TSQLObjectBase *mapper, const QString &name, double value);

// The session's date text of the day between single quotes, as the statements compare dates.
QString FinDateText(TDMSession *session, TDateTime dat);
