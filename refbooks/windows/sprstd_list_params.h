// Reading the list parameter an opener gives a reference-book list.
#pragma once

#include <core/base/fw_types.h>

#include <QVariant>

// Element `index` of a list parameter given as an array; a plain value is element 0.
QVariant ListParamElement(const QVariant &param, int index);
// An id given as a list parameter (or one of its elements); 0 for an empty value.
TObjectID ListParamId(const QVariant &value);
// The id a chooser answered for the key fields "ID" (the value, or element 0 of an array).
TObjectID ChosenId(const QVariant &value);
