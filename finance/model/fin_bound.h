// Scalar queries with every value bound, shared by the finance and airline-side mappers.
#pragma once

#include <refbooks/sprstd_bound.h>

class TDMSession;

// The first column of the first row of the statement (run on a query of its own through
// the class's mapper), null when it gives no row.
QVariant BoundScalar(TDMSession *session, const QMetaObject *domainClass, const QString &sql,
                     const TBoundValues &values);
