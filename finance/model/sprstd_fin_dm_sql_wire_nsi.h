// The mapper of the dictionaries of analytics of the accounting entries (table wire_nsi).
#pragma once

#include <core/sql/sql_object.h>

// Items are read whole, by id or by a where text: no query of its own.
class TdmWireNsi : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmWireNsi(TDMSession *session);
    QString TableName() const override { return QStringLiteral("wire_nsi"); }
    QString IdFieldName() const override { return QStringLiteral("wire_nsi_id"); }
};
