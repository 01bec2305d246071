// The mapper of the services rendered (table fin_uslugi).
#pragma once

#include <core/system/form_dm_nsi.h>

class IdmFinUslugi
{
public:
    virtual ~IdmFinUslugi() = default;
    // Every service.
    virtual void OpenAll() = 0;
};
Q_DECLARE_INTERFACE(IdmFinUslugi, "{6C2FF1A7-ABEE-4EB2-80D9-B18FE48E5899}")

class TdmFinUslugi : public TdmBaseNsi, public IdmFinUslugi
{
    Q_OBJECT
    Q_INTERFACES(IDMBaseNsi IdmFinUslugi)
public:
    Q_INVOKABLE explicit TdmFinUslugi(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_uslugi"); }
    QString IdFieldName() const override { return QStringLiteral("fin_uslugi_id"); }
    // The plain select of the table.
    void OpenAll() override { TdmBaseNsi::OpenAll(); }
};
