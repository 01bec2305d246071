// The mapper of the discounts (table scs_discount).
#pragma once

#include <core/system/form_dm_nsi.h>

class TSQLpdDiscount : public TdmBaseNsi
{
    Q_OBJECT
    Q_INTERFACES(IDMBaseNsi)
public:
    Q_INVOKABLE explicit TSQLpdDiscount(TDMSession *session);
    QString TableName() const override { return QStringLiteral("scs_discount"); }
    QString IdFieldName() const override { return QStringLiteral("ID"); }

    // The rows whose code is the text exactly.
    void OpenByCodeSim(const QString &text);
    void OpenAllOrdered();
};
