// Running a named statement or query of a domain class's table, for the tour desk's model.
#pragma once

#include <core/base/fw_ids.h>
#include <core/base/fw_types.h>

#include <QStringList>
#include <QVariantList>

class TDMSession;

// Runs the named text of the class's table with the bound values; true when it returned a row.
bool TourRunNamed(TDMSession *session, TPDClass cls, const QVariantList &values,
    const QStringList &names, const QString &queryName);

// An id as a bound value: null for no id.
inline QVariant TourIdValue(TObjectID id)
{
    return id.isNull() ? QVariant() : QVariant(id.toDouble());
}

// No id, or the id 0.
inline bool TourIsZeroId(TObjectID id)
{
    return id.isNull() || id.toDouble() == 0;
}
