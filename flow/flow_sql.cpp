// Bound parameters of the flow mappers' own queries.
#include "flow_sql.h"

namespace {

TSQLParam *bind(TSQLParams &params, const QString &name, TFieldType type, const QVariant &value)
{
    TSQLParam *p = params.Add(name);
    p->DataType = type;
    p->Value = value;
    return p;
}

} // namespace

TSQLParam *BindID(TSQLParams &params, const QString &name, TObjectID value)
{
    return bind(params, name, TFieldType::Float, QVariant::fromValue(value));
}

TSQLParam *BindText(TSQLParams &params, const QString &name, const QString &value)
{
    return bind(params, name, TFieldType::String, value);
}

TSQLParam *BindInt(TSQLParams &params, const QString &name, int value)
{
    return bind(params, name, TFieldType::Integer, value);
}

TSQLParam *BindFloat(TSQLParams &params, const QString &name, double value)
{
    return bind(params, name, TFieldType::Float, value);
}

TSQLParam *BindDateTime(TSQLParams &params, const QString &name, TDateTime value)
{
    return bind(params, name, TFieldType::DateTime, QVariant::fromValue(value));
}
