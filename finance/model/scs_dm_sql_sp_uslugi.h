// The mapper of the priced services of the ticket office (table scs_sp_uslugi).
#pragma once

#include <core/system/form_dm_nsi.h>

class IdmScsSpUslugi
{
public:
    virtual ~IdmScsSpUslugi() = default;
    // The services of that name, letters compared in upper case.
    virtual void OpenByName(const QString &name) = 0;
    // The services of that code, letters compared in upper case.
    virtual void OpenByKod(const QString &kod) = 0;
    // Whether a service other than ownId has the code, letters compared in upper case.
    virtual bool KodExists(const QString &kod, TObjectID ownId) = 0;
};
Q_DECLARE_INTERFACE(IdmScsSpUslugi, "{021EE60A-7C8A-4E92-9129-6B5A334355FB}")

class TdmScsSpUslugi : public TdmBaseNsi, public IdmScsSpUslugi
{
    Q_OBJECT
    Q_INTERFACES(IDMBaseNsi IdmScsSpUslugi)
public:
    Q_INVOKABLE explicit TdmScsSpUslugi(TDMSession *session);
    QString TableName() const override { return QStringLiteral("scs_sp_uslugi"); }
    QString IdFieldName() const override { return QStringLiteral("scs_sp_uslugi_id"); }

    void OpenByName(const QString &name) override;
    void OpenByKod(const QString &kod) override { TdmBaseNsi::OpenByKod(kod); }
    bool KodExists(const QString &kod, TObjectID ownId) override { return TdmBaseNsi::KodExists(kod, ownId); }
};
