// The mapper of the registrars' operations (table fiscal_operations).
#pragma once

#include <core/sql/sql_object.h>

class TdmFiscalOperations : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmFiscalOperations(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fiscal_operations"); }
    QString IdFieldName() const override { return QStringLiteral("fiscal_operations_id"); }
};
