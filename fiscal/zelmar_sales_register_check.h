// The registrar check the shell runs at login.
#pragma once

#include <QString>

#include <functional>
#include <memory>

class TDMSession;
class TFormBaseSalesRegister;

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
    // The session of the database queries (the main session when none is given).
    explicit TZelmarSalesRegisterCheck(TDMSession *session = nullptr);
    virtual ~TZelmarSalesRegisterCheck();

    virtual void SetServer(const QString &host, int port);
    // Command 25; raises on a failure reply or no answer.
    virtual void Ping();
    // Command 30; raises on failure.
    virtual TFrInfo GetRegistrarMode();
    // Five rests of the registrar (named query "CheckFrSettings" of the user groups' folder).
    virtual bool HasFrSettings(const QString &frNum);
    // Five rests of the registrar in fiscal mode (named query "CheckDBMode" of that folder).
    virtual bool IsDbFiscalMode(const QString &frNum);
    // No comparison of the counters is made at login.
    virtual bool CountersMatch() { return true; }

private:
    TDMSession *m_session;
    std::unique_ptr<TFormBaseSalesRegister> m_client;
};

using TSalesRegisterCheckFactory = std::function<std::unique_ptr<TZelmarSalesRegisterCheck>()>;

// The maker of the check, installed by RegisterFiscalClasses() (tests install a fake); none
// while the client is not part of the program.
inline TSalesRegisterCheckFactory &SalesRegisterCheckFactory()
{
    static TSalesRegisterCheckFactory factory;
    return factory;
}
