// The registrar check the shell runs at login: the least the fiscal registrar client offers it.
#pragma once

#include <QString>

#include <functional>
#include <memory>

// What the registrar tells of itself (command 30).
struct TFrInfo
{
    QString Number;
    QString Counter;
    // Empty when the registrar is not in fiscal mode.
    QString FiscalModeText;
};

// The check of the fiscal registrar server: a TCP client pointed at the server, the registrar's
// answers and the database's view of the registrar. Failures raise EFWError with the text shown.
class TZelmarSalesRegisterCheck
{
public:
    virtual ~TZelmarSalesRegisterCheck() = default;

    virtual void SetServer(const QString &host, int port) = 0;
    // Command 25; raises on a failure reply or no answer.
    virtual void PingFrServer() = 0;
    // Command 30; raises on failure.
    virtual TFrInfo ReadFrInfo() = 0;
    // Whether the database accepts the registrar's settings (named query "CheckFrSettings").
    virtual bool CheckFrSettingsMatch(const QString &frNum) = 0;
    // Whether the database is in fiscal mode for the registrar (named query "CheckDBMode").
    virtual bool CheckDBModeMatch(const QString &frNum) = 0;
    // Whether the counters of the registrar and of the database match.
    virtual bool CountersMatch() { return true; }
};

using TSalesRegisterCheckFactory = std::function<std::unique_ptr<TZelmarSalesRegisterCheck>()>;

// The maker of the check, installed by the fiscal registrar client (tests install a fake); none
// while the client is not part of the program.
inline TSalesRegisterCheckFactory &SalesRegisterCheckFactory()
{
    static TSalesRegisterCheckFactory factory;
    return factory;
}
