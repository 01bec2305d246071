// Bound parameters of the flow mappers' own queries.
#pragma once

#include <core/base/fw_types.h>
#include <core/sql/sql_params.h>

// Declares one binder for each kind of value, so a query's parameter type follows from the
// function called. Each appends to the caller's params.
TSQLParam *BindID(TSQLParams &params, const QString &name, TObjectID value);
TSQLParam *BindText(TSQLParams &params, const QString &name, const QString &value);
TSQLParam *BindInt(TSQLParams &params, const QString &name, int value);
TSQLParam *BindFloat(TSQLParams &params, const QString &name, double value);
TSQLParam *BindDateTime(TSQLParams &params, const QString &name, TDateTime value);
