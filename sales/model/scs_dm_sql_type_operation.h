// The mapper of the operation types (table scs_type_operation).
#pragma once

#include <core/system/form_dm_nsi.h>

class TSQLpdScsTypeOperation : public TdmBaseNsi
{
    Q_OBJECT
    Q_INTERFACES(IDMBaseNsi)
public:
    Q_INVOKABLE explicit TSQLpdScsTypeOperation(TDMSession *session);
    QString TableName() const override { return QStringLiteral("scs_type_operation"); }
    QString IdFieldName() const override { return QStringLiteral("ID"); }

    // The rows of that code.
    void OpenByCode(int code);
};
