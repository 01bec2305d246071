// Bound parameters of the flow mappers' own queries.
#include "flow_sql.h"

// Thin wrappers over AddParam that fix the field type for each kind of value and return the
// parameter it gives. Identifiers travel as Float parameters, with the identifier object itself
// held in the variant.
TSQLParam *BindID(TSQLParams &params, const QString &name, TObjectID value)
{
    return AddParam(params, name, TFieldType::Float, QVariant::fromValue(value));
}

TSQLParam *BindText(TSQLParams &params, const QString &name, const QString &value)
{
    return AddParam(params, name, TFieldType::String, value);
}

TSQLParam *BindInt(TSQLParams &params, const QString &name, int value)
{
    return AddParam(params, name, TFieldType::Integer, value);
}

TSQLParam *BindFloat(TSQLParams &params, const QString &name, double value)
{
    return AddParam(params, name, TFieldType::Float, value);
}

// The date stays a TDateTime inside the variant, not a number or a text.
TSQLParam *BindDateTime(TSQLParams &params, const QString &name, TDateTime value)
{
    return AddParam(params, name, TFieldType::DateTime, QVariant::fromValue(value));
}
