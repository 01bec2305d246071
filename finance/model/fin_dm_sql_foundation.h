// The mapper of the foundation texts (table fin_foundation).
#pragma once

#include <core/sql/sql_object.h>

class TdmFinFoundation : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmFinFoundation(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_foundation"); }
    QString IdFieldName() const override { return QStringLiteral("fin_foundation_id"); }
};
