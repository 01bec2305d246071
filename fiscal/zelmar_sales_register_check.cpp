// The registrar check at login.
#include "zelmar_sales_register_check.h"

#include "form_base_sales_register.h"

#include <core/model/dmsession.h>
#include <core/system/sys_pd_user_group.h>

// Forwards the network calls to one registrar client and answers the database questions by
// counting rows of two named queries. Client and queries share the session chosen here, which is
// not owned and must outlive the check.
TZelmarSalesRegisterCheck::TZelmarSalesRegisterCheck(TDMSession *session)
    : m_session(session ? session : MainSession())
    , m_client(new TFormBaseSalesRegister(m_session))
{
}

// Defined here because unique_ptr needs the complete client type to delete it.
TZelmarSalesRegisterCheck::~TZelmarSalesRegisterCheck() = default;

void TZelmarSalesRegisterCheck::SetServer(const QString &host, int port)
{
    m_client->SetServer(host, port);
}

void TZelmarSalesRegisterCheck::Ping()
{
    m_client->Ping();
}

TFrInfo TZelmarSalesRegisterCheck::GetRegistrarMode()
{
    return m_client->GetRegistrarMode();
}

bool TZelmarSalesRegisterCheck::HasFrSettings(const QString &frNum)
{
    // Exactly five rows pass: a count of 4 or 6 gives false.
    return FrNumRowCount(m_session, &TpdUserGroup::staticMetaObject, frNum, QStringLiteral("CheckFrSettings")) == 5;
}

bool TZelmarSalesRegisterCheck::IsDbFiscalMode(const QString &frNum)
{
    return FrNumRowCount(m_session, &TpdUserGroup::staticMetaObject, frNum, QStringLiteral("CheckDBMode")) == 5;
}
