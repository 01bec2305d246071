// The mapper of the registrars' cash rests (table fiscal_Rest).
#pragma once

#include <core/sql/sql_object.h>

class TdmFiscalRest : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmFiscalRest(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fiscal_Rest"); }
    QString IdFieldName() const override { return QStringLiteral("fiscal_Rest_id"); }
};
