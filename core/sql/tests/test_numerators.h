// The numerators as the id source of mode 2 sees them, for the tests: a class registered as
// TpdSequences whose mapper names the table of the named query "GetNextID".
#pragma once

#include <core/model/fw.h>
#include <core/sql/sql_object.h>

class TpdSequences : public TPDObject
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdSequences(TFWObject *owner = nullptr) : TPDObject(owner) {}
};

class TdmSequences : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmSequences(TDMSession *s) : TSQLObject3(s) {}
    QString TableName() const override { return QStringLiteral("sequences"); }
};
