// The mapper of document and record states (flow_condition).
#pragma once

#include <core/sql/sql_object.h>

// flow_condition, id column flow_condition_id.
class TdmFlowCondition : public TSQLObject3
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TdmFlowCondition(TDMSession *session);

    QString TableName() const override { return QStringLiteral("flow_condition"); }
    QString IdFieldName() const override { return QStringLiteral("flow_condition_id"); }
};
