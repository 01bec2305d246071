/*
 * Builds the surroundings a fiscal window test runs in and takes them down again. A test first
 * makes the environment, then sets the cashier if it needs one, starts the registrar simulator and
 * initialises it; the later steps rely on the session and the simulator made by the earlier ones.
 * The fiscal mode, the server address, the check register factory and the message handler are
 * global to the program, so the destructor puts them back for the next test. What the windows did
 * is read afterwards from the simulator's commands and journal and from the captured messages.
 */
#include "fiscal_windows_fixture.h"

#include <fiscal/windows/fiscal_windows.h>

#include <fiscal/form_base_sales_register.h>
#include <fiscal/proc_oper_check.h>

#include <finance/model/fin_check_fiscal.h>
#include <finance/model/finance_model.h>
#include <flow/flow.h>
#include <refbooks/refbooks.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_staff.h>

#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_user_group.h>
#include <core/system/sys_pd_user_group_member.h>

#include <testing/zelmar_test.h>

#include <QDate>

namespace zelmar::testing {

const QStringList FiscalWindowsFixture::FiscalSqlFolders {QStringLiteral("/refbooks/sql/"), QStringLiteral("/flow/sql/"),
                                                          QStringLiteral("/finance/model/sql/"), QStringLiteral("/fiscal/sql/")};

FiscalWindowsFixture::FiscalWindowsFixture(const QString &plainConnection, Registrar registrar)
    : ListFormFixture(plainConnection)
    , m_registrar(registrar)
{
}

// The message handler captures this fixture, so it must be replaced before the fixture is gone.
FiscalWindowsFixture::~FiscalWindowsFixture()
{
    releaseMessages();
    stopRegistrar();
}

bool FiscalWindowsFixture::makeFiscalEnv(const QStringList &sqlFolders, std::initializer_list<const char *> rows,
                                         const std::function<void()> &registerMore)
{
    if (!makeEnv({}))
        return false;
    RegisterSysClasses();
    RegisterCommonClasses();
    RegisterRefbooksClasses();
    RegisterFlowClasses();
    RegisterFinanceModelClasses();
    // A test's own classes come after the model classes, so they can build on them, and before the
    // fiscal windows are registered.
    if (registerMore)
        registerMore();
    // The factory is global; clearing it keeps one set by an earlier test out of this environment.
    FinCheckRegisterFactory() = nullptr;
    RegisterFiscalWindows();
    SetupNamedSQL();
    for (const QString &folder : sqlFolders)
        LoadNamedTextFolder(sourceDir() + folder);
    // The currencies go in before the caller's rows, so those rows can refer to 9901 and 9902.
    exec(QStringLiteral("INSERT INTO currency (currency_id, kod, name, round_to, koef) VALUES (9901, 'BYR', 'Бел. рубль', 2, 1)"));
    exec(QStringLiteral("INSERT INTO currency (currency_id, kod, name, round_to, koef) VALUES (9902, 'USD', 'Доллар США', 2, 1)"));
    for (const char *row : rows)
        exec(QString::fromUtf8(row));
    TDMSession *s = session();
    s->Commit();
    // Needs the currency row 9901 inserted above.
    SetNdeCurrencyID(s, TObjectID::fromInt(9901));
    s->Commit();
    return true;
}

// Needs makeFiscalEnv first, for the session and for the employee's row, which comes from the rows
// the test passes in.
void FiscalWindowsFixture::setCashierOfToday(int employeeId)
{
    TDMSession *s = session();
    SetDateWork(s, TDateTime::fromDate(QDate::currentDate()));
    SetConstValue(s, QLatin1String(FinCheckReportProcKey), QStringLiteral("7003"));
    SetConstValue(s, QStringLiteral("KodOutType"), QStringLiteral("7"));
    std::unique_ptr<TpdMol> mol(new TpdMol(s));
    mol->Load(TObjectID::fromInt(employeeId));
    SetCurrentMol(s, mol.get());
    s->Commit();
}

bool FiscalWindowsFixture::startRegistrar()
{
    // A kept simulator is started again with its state; for FreshForEachTest the old one is
    // replaced even if it still exists.
    if (!sim || m_registrar == Registrar::FreshForEachTest)
        sim = std::make_unique<TFiscalSimulator>();
    sim->SetNumber(QStringLiteral("SIM0001"));
    if (!sim->Start())
        return false;
    // The port is taken from the started simulator, so the address is set only after Start
    // succeeds.
    FinFiscalServer() = {QStringLiteral("127.0.0.1"), sim->Port()};
    return true;
}

// Call after startRegistrar: the client connects to the address set there, and sim is used without
// a null test.
void FiscalWindowsFixture::initialiseRegistrar()
{
    TFormBaseSalesRegister client(session());
    client.GetRegisterNum();
    client.InitFiscalRests();
    session()->Commit();
    // Forgets the commands of the setup itself, so commandsOf reports only what the test causes.
    sim->ClearCommands();
    FiscalMode() = true;
}

void FiscalWindowsFixture::stopRegistrar()
{
    FiscalMode() = false;
    // A test may end without having started a registrar, and the destructor calls this in any
    // case.
    if (sim) {
        // The callback goes first, as it may refer to objects of a test that is ending. The dead
        // state and the faults are cleared because a kept simulator is used by the next test.
        sim->OnJournal = nullptr;
        sim->SetDead(false);
        sim->ClearFaults();
        sim->Stop();
    }
    if (m_registrar == Registrar::FreshForEachTest)
        sim.reset();
    FinFiscalServer() = {};
    FinCheckRegisterFactory() = nullptr;
}

void FiscalWindowsFixture::captureMessages()
{
    messages.clear();
    // The handler returned here is the one releaseMessages puts back.
    m_previousMessages = SetShowMessageHandler([this](const QString &text) { messages << text; });
    m_capturing = true;
}

void FiscalWindowsFixture::releaseMessages()
{
    // The flag makes a second call do nothing, so a test may release the messages itself before
    // the destructor does.
    if (m_capturing)
        SetShowMessageHandler(m_previousMessages);
    m_capturing = false;
}

TpdUserGroup *FiscalWindowsFixture::addToGroup(TpdUserGroup *member, const QString &groupName)
{
    auto *group = new TpdUserGroup(session());
    group->SetName(groupName);
    group->SetGType(QLatin1String(TpdUserGroup::TypeGroup));
    group->Save();
    auto *link = new TpdUserGroupMember(session());
    // The group is saved before the link, which stores its id.
    link->SetGroupID(group->GetID());
    link->SetMemberID(member->GetID());
    link->Save();
    session()->Commit();
    // The membership is committed before the user is loaded again, so the login uses a copy read
    // after the change rather than the caller's object.
    auto *user = new TpdUserGroup(session());
    user->Load(member->GetID());
    env->loginAs(user);
    return group;
}

QStringList FiscalWindowsFixture::commandsOf(int number) const
{
    QStringList found;
    // Each matching command gives one entry, in the order received: arguments "1" and "0" become
    // "1|0", and a command without arguments gives an empty string, so the size is the number of
    // calls.
    for (const TFiscalCommandRecord &r : sim->Commands())
        if (r.command == number)
            found << r.args.join(QLatin1Char('|'));
    return found;
}

QStringList FiscalWindowsFixture::journalTypes() const
{
    QStringList types;
    // An entry without a type yields an empty string, so positions still match the journal.
    for (const QJsonValue &e : sim->Journal())
        types << e[QStringLiteral("type")].toString();
    return types;
}

} // namespace zelmar::testing
