// The mapper of the generic small reference books (table BASE_NSI).
#pragma once

#include <core/sql/sql_object.h>

class TdmBaseBaseNsi : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmBaseBaseNsi(TDMSession *session);
    QString TableName() const override { return QStringLiteral("BASE_NSI"); }
    QString IdFieldName() const override { return QStringLiteral("BASE_NSI_ID"); }
};
