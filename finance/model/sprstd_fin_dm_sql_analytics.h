// The mapper of the analytics items (table fin_analytics).
#pragma once

#include <core/system/form_dm_nsi.h>

class IdmFinAnalytics
{
public:
    virtual ~IdmFinAnalytics() = default;
    // The items of that name, letters compared in upper case.
    virtual void OpenByName(const QString &name) = 0;
    // The items of that code, letters compared in upper case.
    virtual void OpenByKod(const QString &kod) = 0;
};
Q_DECLARE_INTERFACE(IdmFinAnalytics, "{B776BB19-08E0-4B24-BFFD-E65C8F7FB98F}")

class TdmFinAnalytics : public TdmBaseNsi, public IdmFinAnalytics
{
    Q_OBJECT
    Q_INTERFACES(IDMBaseNsi IdmFinAnalytics)
public:
    Q_INVOKABLE explicit TdmFinAnalytics(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_analytics"); }
    QString IdFieldName() const override { return QStringLiteral("fin_analytics_id"); }

    void OpenByName(const QString &name) override;
    void OpenByKod(const QString &kod) override { TdmBaseNsi::OpenByKod(kod); }
};
