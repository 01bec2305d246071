// The mapper of the fare bases (table scs_farebasis).
#pragma once

#include <core/system/form_dm_nsi.h>

class TSQLpdFareBasis : public TdmBaseNsi
{
    Q_OBJECT
    Q_INTERFACES(IDMBaseNsi)
public:
    Q_INVOKABLE explicit TSQLpdFareBasis(TDMSession *session);
    QString TableName() const override { return QStringLiteral("scs_farebasis"); }
    QString IdFieldName() const override { return QStringLiteral("ID"); }

    // The rows whose code is the text exactly.
    void OpenByCodeSim(const QString &text);
    // The rows whose class of service is the letter exactly, in the order of their ids.
    void OpenByScsClass(const QString &scsClass);
};
