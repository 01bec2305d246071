/*
 * Builds the database rows, class registrations and dialog surroundings that the office window
 * tests start from. A test makes its environment either plain or with the fiscal part; both ways
 * insert the chosen rows in order and commit them, and a false answer means the environment could
 * not be made. The cashier and the agency can then be made current, which loads them from those
 * rows. Dialog tests register the windows, capture messages and questions, and afterwards release
 * the handlers and drop the environment. Handlers, hooks and factories are global, so what one
 * test installs has to be taken back before the next.
 */
#include "scs_office_test_fixture.h"

#include <sales/office/sales_office.h>
#include <sales/office/scs_office_hooks.h>
#include <sales/office/windows/sales_office_windows.h>

#include <fiscal/simulator/fiscal_simulator.h>
#include <fiscal/windows/fiscal_windows.h>

#include <finance/model/fin_check.h>
#include <finance/model/fin_check_fiscal.h>
#include <flow/flow.h>
#include <refbooks/refbooks.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>
#include <sales/model/sales_model.h>

#include <fiscal/windows/tests/fiscal_windows_fixture.h>
#include <forms/tests/list_form_fixture.h>

#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_common.h>

#include <testing/zelmar_test.h>

#include <QDate>
#include <QTest>
#include <QWidget>

#include <memory>

namespace zelmar::testing {

namespace ScsOfficeRows {

// The base of the other sets, to be inserted first: the second cashier works in sub-division 9451,
// the sale check's process uses flow type 9801, and today's report belongs to employee 9501.
const QList<const char *> Agency {
    "INSERT INTO org (org_id, name) VALUES (9401, 'Агентство')",
    "INSERT INTO pdr (pdr_id, name, org_id, is_fiscal) VALUES (9451, 'Касса', 9401, 1)",
    "INSERT INTO people (id, name) VALUES (9551, 'Иванова')",
    "INSERT INTO employes (id, kod, people_id, pdr_id, is_mol) VALUES (9501, 'KASSIR', 9551, 9451, 1)",
    "INSERT INTO flow_type (flow_type_id, name, kod) VALUES (9801, 'Приход', 1)",
};

const QList<const char *> SecondCashier {
    "INSERT INTO people (id, name) VALUES (9552, 'Петрова')",
    "INSERT INTO employes (id, kod, people_id, pdr_id, is_mol) VALUES (9502, 'KASSIR2', 9552, 9451, 1)",
};

// The sequences come before the processes 7003 and 7020 that refer to them. Process 7020 also
// needs flow type 9801 from Agency.
const QList<const char *> SaleCheck {
    "INSERT INTO sequences (id, name, fvalue) VALUES (8001, 'FINCHK', 40)",
    "INSERT INTO sequences (id, name, fvalue) VALUES (8003, 'FINREP', 3)",
    "INSERT INTO flow_process_in (id, kod, name) VALUES (7010, 'KAS', 'Отчет кассира')",
    "INSERT INTO flow_process_in (id, kod, name, sequences_id) VALUES (7003, 'REP', 'Кассовые отчеты', 8003)",
    "INSERT INTO flow_process_in (id, kod, name, flow_type_id, sequences_id) VALUES (7020, 'CHS', 'Чек продажи', 9801, 8001)",
    "INSERT INTO base_nsi (base_nsi_id, kod, name) VALUES (7101, 'CHK', 'Оплата билетов')",
};

const char *const Usd = "INSERT INTO currency (currency_id, kod, name, round_to, koef) VALUES (9902, 'USD', 'Доллар США', 2, 1)";
const char *const PayCash = "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name, type_kassa_check) "
                            "VALUES (9601, 'CA', 'CA', 1, 'Наличные', 1)";
const char *const OpSale = "INSERT INTO scs_type_operation (id, kod, code) VALUES (9701, 'S', 1)";
const char *const FuelTax = "INSERT INTO scs_type_tax (id, kod, short_name, name) VALUES (9651, 'YQ', 'YQ', 'Топливный сбор')";
// CURRENT_DATE is the day of the database server at the insert, while SetScsCashierOfToday takes
// the day of the test program; the two have to agree for the report to be today's.
const char *const CashierReportOfToday =
    "INSERT INTO scs_report_to_airline (scs_report_to_airline_id, mol_id, in_report, kol_bso, dat_begin, dat_end, status, num) "
    "VALUES (9661, 9501, 0, 0, CURRENT_DATE, CURRENT_DATE, 1, 1)";

} // namespace ScsOfficeRows

// Each path is appended to sourceDir() as it stands, hence the slash at both ends.
const QStringList ScsOfficeSqlFolders {QStringLiteral("/refbooks/sql/"),    QStringLiteral("/flow/sql/"),
                                       QStringLiteral("/finance/model/sql/"), QStringLiteral("/sales/model/sql/"),
                                       QStringLiteral("/sales/reports/sql/"), QStringLiteral("/fiscal/sql/"),
                                       QStringLiteral("/sales/office/sql/")};

void RegisterScsOfficeTestClasses(const std::function<void()> &more)
{
    RegisterSysClasses();
    RegisterCommonClasses();
    RegisterRefbooksClasses();
    RegisterFlowClasses();
    RegisterSalesModelClasses();
    // The extra registration is optional and has its place after the sales model and before the
    // office classes.
    if (more)
        more();
    RegisterSalesOfficeClasses();
}

void RegisterScsOfficeModelClasses()
{
    // Registers just the two sales layers and takes no arguments, so that it can be handed to
    // makeFiscalEnv as its registering step.
    RegisterSalesModelClasses();
    RegisterSalesOfficeClasses();
}

void ExecScsOfficeRows(ListFormFixture &fixture, const QList<const char *> &rows)
{
    // Runs the statements one by one in list order, so a set must follow the sets it refers to.
    // Nothing is committed here; both callers do that after the last row.
    for (const char *row : rows)
        fixture.exec(QString::fromUtf8(row));
}

bool MakeScsOfficeEnv(ListFormFixture &fixture, const QStringList &sqlFolders, const QList<const char *> &rows,
                      const std::function<void()> &more)
{
    // On failure nothing has been registered or inserted yet, and the test should not go on.
    if (!fixture.makeEnv({}))
        return false;
    RegisterScsOfficeTestClasses(more);
    SetupNamedSQL();
    for (const QString &folder : sqlFolders)
        LoadNamedTextFolder(sourceDir() + folder);
    ExecScsOfficeRows(fixture, rows);
    // Committed rows are visible to other transactions and survive a rollback made by the code
    // under test.
    fixture.session()->Commit();
    return true;
}

bool MakeScsOfficeFiscalEnv(FiscalWindowsFixture &fixture, const QList<const char *> &rows)
{
    if (!fixture.makeFiscalEnv(ScsOfficeSqlFolders, {}, RegisterScsOfficeModelClasses))
        return false;
    ExecScsOfficeRows(fixture, rows);
    fixture.session()->Commit();
    return true;
}

void SetScsCashierOfToday(TDMSession *session)
{
    SetNdeCurrencyID(session, TObjectID::fromInt(ScsOfficeIds::National));
    SetDateWork(session, TDateTime::fromDate(QDate::currentDate()));
    // The cashier is loaded by key, so the rows must be in the database before this is called.
    std::unique_ptr<TpdMol> mol(new TpdMol(session));
    mol->Load(TObjectID::fromInt(ScsOfficeIds::Mol));
    SetCurrentMol(session, mol.get());
}

void SetScsAgencyAsCurrentOrg(TDMSession *session)
{
    std::unique_ptr<TpdOrg> org(new TpdOrg(session));
    // The organisation of the Agency rows, which have to be inserted first.
    org->Load(TObjectID::fromInt(9401));
    SetCurrentOrg(session, org.get());
}

void ShowScsDialog(QWidget *dialog)
{
    dialog->show();
    dialog->activateWindow();
    // A window that does not appear in time gives only a warning, and the test goes on with it.
    if (!QTest::qWaitForWindowExposed(dialog))
        qWarning("dialog not exposed");
}

int ScsCommandCount(const TFiscalSimulator &sim, int number)
{
    int count = 0;
    // Counts the exact matches in the simulator's record: with commands 5, 7, 5 the number 5 gives
    // 2, and an empty record gives 0.
    for (const TFiscalCommandRecord &r : sim.Commands())
        count += r.command == number ? 1 : 0;
    return count;
}

void ScsOfficeDialogAnswers::registerDialogWindows()
{
    // Emptied before the registration, so that no factory of an earlier test is still there when
    // the windows register.
    FinCheckRegisterFactory() = nullptr;
    RegisterFiscalWindows();
    RegisterSalesOfficeWindows();
    // The hook holds the address of this object, which must therefore live until
    // DropScsOfficeDialogEnv empties the hooks.
    ScsOfficeHooks().Warning = [this](const QString &text) { messages << text; };
}

void ScsOfficeDialogAnswers::captureAnswers()
{
    messages.clear();
    yes = true;
    // The question handler reads yes at the moment of asking, so a test can set it to false
    // between two dialogs. Capturing twice without a release would store this object's own
    // handlers as the previous ones and lose the real ones.
    m_previousMessages = SetShowMessageHandler([this](const QString &text) { messages << text; });
    m_previousAsk = SetAskYesNoHandler([this](const QString &, TQuestionKind) { return yes; });
}

void ScsOfficeDialogAnswers::releaseAnswers()
{
    // Needs a captureAnswers before it, as it puts back whatever that call stored.
    SetShowMessageHandler(m_previousMessages);
    SetAskYesNoHandler(m_previousAsk);
}

void DropScsOfficeDialogEnv(ListFormFixture &fixture, TFiscalSimulator &sim)
{
    // The fiscal side is switched off and the simulator stopped first, then the global hooks and
    // windows go, and the environment is dropped last, when nothing registered here is left to use
    // it.
    FiscalMode() = false;
    sim.Stop();
    FinFiscalServer() = {};
    FinCheckRegisterFactory() = nullptr;
    ScsOfficeHooks() = {};
    UnregisterSalesOfficeWindows();
    fixture.dropEnv();
}

} // namespace zelmar::testing
