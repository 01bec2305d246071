// The mapper of the tax types (table scs_type_tax).
#pragma once

#include <core/system/form_dm_nsi.h>

class TSQLpdTypeTax : public TdmBaseNsi
{
    Q_OBJECT
    Q_INTERFACES(IDMBaseNsi)
public:
    Q_INVOKABLE explicit TSQLpdTypeTax(TDMSession *session);
    QString TableName() const override { return QStringLiteral("scs_type_tax"); }
    QString IdFieldName() const override { return QStringLiteral("ID"); }

    // The rows whose short name is the text exactly.
    void OpenByShortName(const QString &text);
    // The rows whose short name is the text, letters compared in upper case; when none is and
    // the text reads as a number, the rows of that code.
    void OpenByShortNameOrCode(const QString &text);
};
