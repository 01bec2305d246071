// The mapper of the additional analytics items (table fin_analitica).
#pragma once

#include <core/system/form_dm_nsi.h>

class IdmFinAnalitica
{
public:
    virtual ~IdmFinAnalitica() = default;
    // The items of that name, letters compared in upper case.
    virtual void OpenByName(const QString &name) = 0;
    // The items of that code, letters compared in upper case.
    virtual void OpenByKod(const QString &kod) = 0;
};
Q_DECLARE_INTERFACE(IdmFinAnalitica, "{5D0C8E3A-7B41-4F2E-9A66-1E93B7C20D54}")

class TdmFinAnalitica : public TdmBaseNsi, public IdmFinAnalitica
{
    Q_OBJECT
    Q_INTERFACES(IDMBaseNsi IdmFinAnalitica)
public:
    Q_INVOKABLE explicit TdmFinAnalitica(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_analitica"); }
    QString IdFieldName() const override { return QStringLiteral("fin_analitica_id"); }

    void OpenByName(const QString &name) override;
    void OpenByKod(const QString &kod) override;
};
