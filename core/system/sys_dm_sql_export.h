// Mappers of the import and export id maps.
#pragma once

#include <core/sql/sql_object.h>

// Binds the id map of imported records to its table and key column; the field pairs are added in
// the constructor.
class TdmSysExportFrom : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmSysExportFrom(TDMSession *session);
    QString TableName() const override { return QStringLiteral("sys_export_from"); }
    QString IdFieldName() const override { return QStringLiteral("sys_export_from_id"); }
};

// Same shape as TdmSysExportFrom, but with a table and key of its own, so the two maps are
// numbered apart.
class TdmSysExportTo : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmSysExportTo(TDMSession *session);
    QString TableName() const override { return QStringLiteral("sys_export_to"); }
    QString IdFieldName() const override { return QStringLiteral("sys_export_to_id"); }
};
