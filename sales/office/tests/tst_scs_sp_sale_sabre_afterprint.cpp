// "Напечатанные билеты" on a real database, driven through its buttons with the questions answered
// through the message hooks: the list by the settings, the numbers in the question, payment of a
// ticket sent to the cash desk, annulment with its refusals and as one transaction, and the
// administrator's "Сделать не напечатанным" (screenshot in the build folder).
#include <sales/office/windows/scs_sp_sale_sabre_afterprint.h>
#include <sales/office/windows/scs_sp_sale_feeds.h>
#include <sales/office/windows/scs_sp_sale_sabre_print.h>
#include <sales/office/windows/sales_office_windows.h>

#include <fiscal/windows/tests/fiscal_windows_fixture.h>

#include <sales/office/sales_office.h>
#include <sales/office/scs_office_hooks.h>
#include <sales/model/sales_model.h>
#include <sales/model/scs_sale.h>

#include <flow/exchange/flow_print.h>
#include <flow/exchange/flow_std_procs.h>
#include <flow/flow_operations.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <sales/model/scs_pd_common.h>

#include <forms/base/form_base_mdi.h>
#include <forms/grid/data_grid.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/lists/nsi_select.h>

#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/sql/sd_kinds.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/system/sys_common.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_tree.h>

#include <testing/widget_test.h>

#include <QAction>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>

#include <memory>
#include <set>

using namespace zelmar::testing;

namespace {

// These ids repeat rows of the test database. Kassir is the report row 9661 that a sale's
// scs_report_to_kassir_id points to, not the cashier, whose employes row is 9501.
constexpr int Usd = 9902, SaleOp = 9701, Kassir = 9661, NodeNum = 10121;

// Kept as UTF-8 bytes and turned into a QString where it is compared. The line break is \r\n, and
// the comparison covers it.
const char *const PaidRefusal = "Документ оплачен. Аннулирование невозможно\r\n"
                                "Оформить возврат денежных средств возможно в отчете по продаже";

} // namespace

// Each case adds its tickets and settings first and opens the window afterwards, then presses the
// real buttons or triggers the real actions. Questions, warnings and messages end up in three
// separate lists, so a case can tell which of the three the window used.
class TestScsSpSaleSabreAfterPrint : public QObject, public FiscalWindowsFixture
{
    Q_OBJECT
public:
    TestScsSpSaleSabreAfterPrint() : FiscalWindowsFixture(QStringLiteral("scs_sp_sale_sabre_afterprint_plain")) { }

private Q_SLOTS:
    void init();
    void cleanup();
    void numbersTextJoinsRuns_data();
    void numbersTextJoinsRuns();
    void theQuestionNamesTheSelectedNumbers();
    void theListFollowsTheSettings_data();
    void theListFollowsTheSettings();
    void aTicketSentToTheCashDeskWithoutCheckIsPrintedAgain();
    void aPaidTicketIsNotAnnulled();
    void aDuplicateAnnulmentIsRefused();
    void aClosedCashierReportOnlyWarns();
    void aFailingSecondAnnulmentAnnulsNone();
    void annulmentAnnulsTheSelectedTickets();
    void makeUnprintedNeedsTheNodesAdministrator();
    void makeUnprintedLeavesManualAndSentTickets();
    void printTheOriginalTicket_data();
    void aFailingPaymentKeepsNothingOfTheCommand();
    void aTicketSentToTheCashDeskOpensItsCheck();
    void editAndDeleteRefuseTicketsSentOrPaid_data();
    void editAndDeleteRefuseTicketsSentOrPaid();
    void onlyTheTroyaFeedKeepsItsState();
    void insertMakesAPrintedMoneyDocument_data();
    void insertMakesAPrintedMoneyDocument();
    void printTheOriginalTicket();

private:
    // The date is an SQL expression and not a quoted text, so a case can pass CURRENT_DATE - 3. A
    // report of 0 leaves the ticket outside any cashier's report.
    void addSale(int id, double num, int ticketStatus, int report = 0, const QString &date = QStringLiteral("CURRENT_DATE"));
    // The window on a new node; treeAdmin: the administrator (logged in again) administers it.
    TFormScsSpSaleSabreAfterPrint *openWindow(bool treeAdmin = false);
    std::set<int> listedIds(TFormScsSpSaleSabreAfterPrint *form);
    // Reads a single value as an int, with NULL as 0. Together with sessionCount() it lets a case
    // check both what is stored and what the working session still holds.
    int intValue(const QString &sql) { return plain(sql).toInt(); }
    // Sales of the ids as the working session sees them (uncommitted changes included).
    int sessionCount(const QString &where);
    void selectAll(TFormScsSpSaleSabreAfterPrint *form);
    void answer(bool yes) { m_answer = yes; }

    TAskYesNoHandler m_previousAsk;
    QStringList m_questions;
    QStringList m_warnings;
    // Read by the question handler when a question comes, so answer() may be called at any time
    // before the click. init() sets it back to yes.
    bool m_answer = true;
};

// Creates the environment, registers the windows and procedures, replaces the handlers and sets
// the constants, in that order. If the environment can't be made, QVERIFY2 leaves init() before
// anything uses its session.
void TestScsSpSaleSabreAfterPrint::init()
{
    // Several cases rest on these rows: operation 9703 is how an annulled blank is recognised,
    // report 9661 is open (status 1) and of today, and payment type 9601 has type_kassa_check = 1,
    // for the cash-desk check.
    QVERIFY2(makeFiscalEnv(FiscalSqlFolders + QStringList {QStringLiteral("/sales/model/sql/"), QStringLiteral("/sales/reports/sql/"),
                                                           QStringLiteral("/sales/office/sql/")},
                           {
                               "INSERT INTO org (org_id, name) VALUES (9401, 'Агентство')",
                               "INSERT INTO pdr (pdr_id, name, org_id, is_fiscal) VALUES (9451, 'Касса', 9401, 1)",
                               "INSERT INTO people (id, name) VALUES (9551, 'Иванова')",
                               "INSERT INTO employes (id, kod, people_id, pdr_id, is_mol) VALUES (9501, 'KASSIR', 9551, 9451, 1)",
                               "INSERT INTO flow_type (flow_type_id, name, kod) VALUES (9801, 'Приход', 1)",
                               "INSERT INTO flow_process_in (id, kod, name, flow_type_id, pd_class, is_loged) VALUES (7005, 'SALE', 'Продажа', 9801, 'TpdSaleSP', 1)",
                               "INSERT INTO flow_process_out (id, type_object, process_in_id, name, proc_export, disable) "
                               "VALUES (7501, 8, 7005, 'Маршрут-квитанция', 'TReportEtkt', 0)",
                               "INSERT INTO sequences (id, name, fvalue) VALUES (8001, 'FINCHK', 40)",
                               "INSERT INTO flow_process_in (id, form, kod, name, flow_type_id, sequences_id, pd_class) "
                               "VALUES (7020, 'TFormCashDeskCheck', 'CHS', 'Чек продажи', 9801, 8001, 'TpdScsCheck')",
                               "INSERT INTO flow_type (flow_type_id, name, kod) VALUES (9802, 'Возврат', 7)",
                               "INSERT INTO flow_process_in (id, kod, name, flow_type_id, sequences_id) VALUES (7021, 'CHR', 'Чек возврата', 9802, 8001)",
                               "INSERT INTO base_nsi (base_nsi_id, kod, name) VALUES (7101, 'CHK', 'Оплата билетов')",
                               "INSERT INTO base_nsi (base_nsi_id, kod, name) VALUES (7102, 'CHKR', 'Возврат билетов')",
                               "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name, type_kassa_check) VALUES (9601, 'CA', 'CA', 1, 'Наличные', 1)",
                               "INSERT INTO scs_type_operation (id, kod, code, code_sim) VALUES (9701, 'S', 1, 'S')",
                               "INSERT INTO scs_type_operation (id, kod, code, code_sim) VALUES (9703, 'A', 3, 'A')",
                               "INSERT INTO scs_report_to_airline (scs_report_to_airline_id, mol_id, in_report, kol_bso, dat_begin, dat_end, status, num) "
                               "VALUES (9661, 9501, 0, 0, CURRENT_DATE, CURRENT_DATE, 1, 1)",
                           },
                           [] {
                               RegisterSalesModelClasses();
                               RegisterSalesOfficeClasses();
                           }),
             qPrintable(env->errorString()));
    RegisterSalesOfficeWindows();
    RegisterFlowStdProcs();
    setCashierOfToday();
    captureMessages();
    m_questions.clear();
    m_warnings.clear();
    m_answer = true;
    // Logs the text before answering, so a question answered with No is recorded as well.
    m_previousAsk = SetAskYesNoHandler([this](const QString &text, TQuestionKind) {
        m_questions << text;
        return m_answer;
    });
    // Warnings go to their own list, apart from the captured messages. The closed-report case
    // depends on this: it expects one warning and no message.
    ScsOfficeHooks().Warning = [this](const QString &text) { m_warnings << text; };
    // the sums of a cash-desk check are taken as proposed
    ScsOfficeHooks().AskSum = [](const QString &, const QString &, QString &, double, const QString &) { return 1; };
    TDMSession *s = env->session();
    // A pair of settings for sales (process 7020, type 7101) and one for returns (7021, 7102).
    // Both processes number their checks from sequence 8001.
    SetConstValue(s, QStringLiteral("FIN_CHECK_SALE_PROC"), QStringLiteral("7020"));
    SetConstValue(s, QStringLiteral("FIN_CHECK_SALE_TYPE"), QStringLiteral("7101"));
    SetConstValue(s, QStringLiteral("FIN_CHECK_REF_PROC"), QStringLiteral("7021"));
    SetConstValue(s, QStringLiteral("FIN_CHECK_REF_TYPE"), QStringLiteral("7102"));
    std::unique_ptr<TpdOrg> org(new TpdOrg(s));
    org->Load(TObjectID::fromInt(9401));
    SetCurrentOrg(s, org.get());
    // Makes the constants and the current organisation part of the stored state, so a command that
    // rolls back its own work doesn't undo them.
    s->Commit();
}

// Closes the windows while their session still exists and drops the environment last. Resetting
// the hooks also lets go of the lambda that holds a pointer to this object.
void TestScsSpSaleSabreAfterPrint::cleanup()
{
    // The environment may be missing when init() failed, so it is tested before the windows are
    // closed.
    if (env)
        env->mdiArea()->closeAllSubWindows();
    SetAskYesNoHandler(m_previousAsk);
    ScsOfficeHooks() = {};
    FiscalMode() = false;
    releaseMessages();
    dropEnv();
}

// The fare of 100 and the tax of 20.5 make the total of 120.5. The owner is the user logged in at
// this moment, so a case that works as another user has to log in before adding its tickets.
void TestScsSpSaleSabreAfterPrint::addSale(int id, double num, int ticketStatus, int report, const QString &date)
{
    exec(QStringLiteral("insert into scs_sale (scs_sale_id, num, kod_avia, sabre_num, fio_pass, dat, cur_fare_id, "
                        "cur_fare_decl_id, type_operation_id, psum_fare, psum_fare_decl, psum_tax, psum_total, kurs_fare, "
                        "e_ticket, status, ticket_status, owner, scs_report_to_kassir_id, orig_dist) "
                        "values (%1, %2, '555', '%3', 'PASSENGER/%1', %4, %5, %5, %6, 100, 100, 20.5, 120.5, 1, 0, 1, %7, "
                        "'%8', %9, 'MSQ SVO')")
             .arg(id)
             .arg(qint64(num))
             .arg(2105550000 + id)
             .arg(date)
             .arg(Usd)
             .arg(SaleOp)
             .arg(ticketStatus)
             .arg(ActiveUserName())
             .arg(report ? QString::number(report) : QStringLiteral("null")));
    env->session()->Commit();
}

// Order matters: the node must exist before rights can name it, the rights must be committed
// before the new login, and the tree is reloaded before the window is made. The window lives in
// the MDI area, where cleanup() closes it; callers don't delete it.
TFormScsSpSaleSabreAfterPrint *TestScsSpSaleSabreAfterPrint::openWindow(bool treeAdmin)
{
    TpdTree *node = env->addNode(env->testFolderId(), QStringLiteral("Напечатанные билеты"), NodeNum,
                                 QStringLiteral("TFormScsSpSaleSabreAfterPrint"), QStringLiteral("scs_sp_.bpl"));
    if (treeAdmin) {
        // Gives the administrator a rights row on this very node with fadmin set, which
        // IsTreeAdmin() is then expected to confirm.
        exec(QStringLiteral("insert into tree_rights (id, group_id, tree_id, enabled, fadmin, only_own) "
                            "values (9991, %1, %2, '1', '1', '0')")
                 .arg(IDToStr(env->admin()->GetID()), IDToStr(node->GetID())));
        env->session()->Commit();
        // The administrator logs in again after the rights row is committed, so that the new right
        // is in effect when the window opens.
        env->loginAs(env->admin());
    }
    env->reloadTree();
    // After the reload the node is looked up again by its number, and the one returned by
    // addNode() serves only if the search finds nothing.
    TpdTree *reloaded = FindTreeNodeByNum(NodeNum, QString());
    auto *form = qobject_cast<TFormScsSpSaleSabreAfterPrint *>(TFormBaseDBGrid::CreateMDI(
        &TFormScsSpSaleSabreAfterPrint::staticMetaObject, env->mdiArea(), reloaded ? reloaded : node));
    // The callers check for null with QVERIFY right after opening.
    if (!form)
        return nullptr;
    env->mainWindow()->resize(1200, 500);
    env->mainWindow()->show();
    form->show();
    // A window that isn't exposed in time only gives a warning; the case goes on, since the window
    // can still be driven.
    if (!QTest::qWaitForWindowExposed(env->mainWindow()))
        qWarning("the main window was not shown");
    QCoreApplication::processEvents();
    return form;
}

// Reads the ids from the dataset behind the grid. As a set they can be compared without regard to
// the sort order of the list.
std::set<int> TestScsSpSaleSabreAfterPrint::listedIds(TFormScsSpSaleSabreAfterPrint *form)
{
    std::set<int> ids;
    TPDListDataset *ds = form->Dataset();
    const int field = ds->FieldIndex(QStringLiteral("ID"));
    for (int r = 0; r < ds->RecordCount(); ++r)
        ids.insert(ds->Value(r, field).value<TObjectID>().toInt());
    return ids;
}

// Loads the matching sales through the working session and counts them, so a change that was made
// but not committed is seen here, while intValue() is used for what is stored.
int TestScsSpSaleSabreAfterPrint::sessionCount(const QString &where)
{
    std::unique_ptr<TPDList> list(TPDList::CreateWhere(env->session(), where, &TpdSaleSP::staticMetaObject));
    return list->Count();
}

// Multiple selection is switched on first, then the rows are selected by their positions in the
// dataset, from 0 to the record count less one.
void TestScsSpSaleSabreAfterPrint::selectAll(TFormScsSpSaleSabreAfterPrint *form)
{
    form->SetMultiSelect(true);
    QList<int> rows;
    for (int r = 0; r < form->Dataset()->RecordCount(); ++r)
        rows << r;
    form->DBGrid()->selectSourceRows(rows);
}

void TestScsSpSaleSabreAfterPrint::numbersTextJoinsRuns_data()
{
    QTest::addColumn<QList<double>>("numbers");
    QTest::addColumn<QString>("text");
    // The numbers arrive unsorted. In order they are 100, 101, 102 and 105: the first three follow
    // one another and become 100..102, and 105 stands alone.
    QTest::newRow("a run and a single") << QList<double> {105, 101, 100, 102} << QStringLiteral("100..102,105");
    QTest::newRow("one") << QList<double> {100} << QStringLiteral("100");
    // Two neighbours are enough for a run; they are not written as "7,8".
    QTest::newRow("a run of two") << QList<double> {7, 8} << QStringLiteral("7..8");
    QTest::newRow("no run") << QList<double> {105, 100} << QStringLiteral("100,105");
    // sorted as texts: "99" comes after "101"
    QTest::newRow("text order") << QList<double> {99, 100, 101} << QStringLiteral("100..101,99");
    QTest::newRow("two runs") << QList<double> {1, 2, 3, 5, 6} << QStringLiteral("1..3,5..6");
    QTest::newRow("none") << QList<double> {} << QString();
}

// NumbersText() is static, so the rule is tested without opening a window.
void TestScsSpSaleSabreAfterPrint::numbersTextJoinsRuns()
{
    QFETCH(QList<double>, numbers);
    QFETCH(QString, text);
    QCOMPARE(TFormScsSpSaleSabreAfterPrint::NumbersText(numbers), text);
}

// Four selected tickets of the blanks 100, 101, 102 and 105: the payment question names them as
// runs; No pays nothing.
void TestScsSpSaleSabreAfterPrint::theQuestionNamesTheSelectedNumbers()
{
    // The ids run in another order than the blanks, so the text in the question can only come out
    // right if the numbers are sorted.
    addSale(901, 105, 2);
    addSale(902, 100, 2);
    addSale(903, 102, 3);
    addSale(904, 101, 2);
    TFormScsSpSaleSabreAfterPrint *form = openWindow();
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), QStringLiteral("Напечатанные билеты"));
    QVERIFY(form->PayButton());
    QCOMPARE(form->PayButton()->text(), QStringLiteral("Оплата"));
    QCOMPARE(form->AnnulButton()->text(), QStringLiteral("Аннулирование"));
    selectAll(form);
    saveScreenshot(env->mainWindow(), QStringLiteral("scs_sp_sale_sabre_afterprint"));
    answer(false);
    QTest::mouseClick(form->PayButton(), Qt::LeftButton);
    QCOMPARE(m_questions, QStringList {QStringLiteral("Действительно ли вы хотите оплатить билеты с номерами \r\n100..102,105?")});
    // Three of the four tickets were added with status 2 and one, 903, with status 3. Three still
    // having it shows that No changed nothing.
    QCOMPARE(intValue(QStringLiteral("select count(*) from scs_sale where ticket_status = 2")), 3);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'|')));
    // shown again (each show runs the showing steps): "Оплата" still asks once, and "Аннулирование"
    // stands once on the tool bar
    form->hide();
    form->show();
    QCoreApplication::processEvents();
    // The log is emptied so that the next click is counted alone. A button connected a second time
    // on the second show would ask twice.
    m_questions.clear();
    QTest::mouseClick(form->PayButton(), Qt::LeftButton);
    QCOMPARE(m_questions.size(), 1);
    int annulPlaces = 0;
    // Goes through the actions of the tool bar and counts those whose widget is the annulment
    // button; a second insertion on showing would give 2.
    for (QAction *a : form->ToolButtonsPanel()->actions())
        if (form->ToolButtonsPanel()->widgetForAction(a) == form->AnnulButton())
            ++annulPlaces;
    QCOMPARE(annulPlaces, 1);
    QVERIFY(form->AnnulButton()->isVisible());
}

void TestScsSpSaleSabreAfterPrint::theListFollowsTheSettings_data()
{
    QTest::addColumn<bool>("useKassa");
    QTest::addColumn<bool>("singleFr");
    QTest::addColumn<bool>("fiscal");
    QTest::addColumn<QString>("statuses");
    QTest::addColumn<QList<int>>("ids");
    // 1xx: the status in the last digit; 12x: in the cashier's report
    QTest::newRow("printed") << false << false << false << "2, 3" << QList<int> {102, 103, 122};
    // Same list as without the setting: SINGLE_FR has an effect only together with fiscal mode,
    // which the next row turns on.
    QTest::newRow("SINGLE_FR outside fiscal mode") << false << true << false << "2, 3" << QList<int> {102, 103, 122};
    QTest::newRow("SINGLE_FR in fiscal mode") << false << true << true << "5" << QList<int> {105};
    // Ticket 122 has status 2 but is missing here: with SCS_USE_KASSA a ticket already in the
    // cashier's report is left out.
    QTest::newRow("SCS_USE_KASSA") << true << false << false << "2, 3, 5, 6" << QList<int> {102, 103, 105, 106};
    // With everything switched on, the outcome is that of SCS_USE_KASSA alone.
    QTest::newRow("SCS_USE_KASSA over SINGLE_FR") << true << true << true << "2, 3, 5, 6" << QList<int> {102, 103, 105, 106};
}

// Adds one ticket for each status from 0 to 6, with ids 100 to 106, and one printed ticket in a
// report, then compares both the status text and the rows really listed.
void TestScsSpSaleSabreAfterPrint::theListFollowsTheSettings()
{
    QFETCH(bool, useKassa);
    QFETCH(bool, singleFr);
    QFETCH(bool, fiscal);
    QFETCH(QString, statuses);
    QFETCH(QList<int>, ids);
    for (int status = 0; status <= 6; ++status)
        addSale(100 + status, 100 + status, status);
    addSale(122, 122, 2, Kassir);
    // A switched-on constant is written as -1 and a switched-off one as 0.
    SetConstValue(env->session(), QStringLiteral("SCS_USE_KASSA"), useKassa ? QStringLiteral("-1") : QStringLiteral("0"));
    SetConstValue(env->session(), QStringLiteral("SINGLE_FR"), singleFr ? QStringLiteral("-1") : QStringLiteral("0"));
    env->session()->Commit();
    // Set before the window is made, because the choice of statuses depends on it.
    FiscalMode() = fiscal;
    TFormScsSpSaleSabreAfterPrint *form = openWindow();
    QVERIFY(form);
    QCOMPARE(form->TicketStatuses(), statuses);
    const std::set<int> expected(ids.begin(), ids.end());
    // On a mismatch the filter of the window is printed, which shows why a row was or wasn't
    // listed.
    QVERIFY2(listedIds(form) == expected, qPrintable(form->FilterStr()));
}

// With SCS_USE_KASSA a ticket sent to the cash desk that has no cash-desk check goes back to
// "Распечатан" and is not paid.
void TestScsSpSaleSabreAfterPrint::aTicketSentToTheCashDeskWithoutCheckIsPrintedAgain()
{
    SetConstValue(env->session(), QStringLiteral("SCS_USE_KASSA"), QStringLiteral("-1"));
    env->session()->Commit();
    addSale(905, 100, 5);
    TFormScsSpSaleSabreAfterPrint *form = openWindow();
    QVERIFY(form);
    QCOMPARE(listedIds(form), (std::set<int> {905}));
    // The single ticket is the current row, so the button works on it without a selection.
    QTest::mouseClick(form->PayButton(), Qt::LeftButton);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'|')));
    QCOMPARE(m_questions.size(), 1);
    QCOMPARE(intValue(QStringLiteral("select ticket_status from scs_sale where scs_sale_id = 905")), 2);
    // The zero stands for no report: the ticket went back a step and was not put into the
    // cashier's report, and the next check shows no payment either.
    QCOMPARE(intValue(QStringLiteral("select coalesce(scs_report_to_kassir_id, 0) from scs_sale where scs_sale_id = 905")), 0);
    QCOMPARE(intValue(QStringLiteral("select count(*) from scs_pay where scs_sale_id = 905")), 0);
}

// The question comes first and the refusal only after Yes. The ticket must remain, and no sale
// with operation 9703 may appear.
void TestScsSpSaleSabreAfterPrint::aPaidTicketIsNotAnnulled()
{
    SetConstValue(env->session(), QStringLiteral("SCS_USE_KASSA"), QStringLiteral("-1"));
    env->session()->Commit();
    addSale(906, 100, 6);
    TFormScsSpSaleSabreAfterPrint *form = openWindow();
    QVERIFY(form);
    QTest::mouseClick(form->AnnulButton(), Qt::LeftButton);
    QCOMPARE(m_questions, QStringList {QStringLiteral("Действительно ли вы хотите аннулировать билеты с номерами \r\n100?")});
    QCOMPARE(messages, QStringList {QString::fromUtf8(PaidRefusal)});
    QCOMPARE(intValue(QStringLiteral("select count(*) from scs_sale where scs_sale_id = 906")), 1);
    QCOMPARE(intValue(QStringLiteral("select count(*) from scs_sale where type_operation_id = 9703")), 0);
}

// A sale of the same blank and operation already in the cashier's report refuses the annulment.
void TestScsSpSaleSabreAfterPrint::aDuplicateAnnulmentIsRefused()
{
    // Both tickets have blank 100 and operation 9701, but only 907 is listed, because 908 has
    // status 6 and is in the report. The clash is with a ticket the user doesn't see in this
    // window.
    addSale(907, 100, 2);
    addSale(908, 100, 6, Kassir);
    TFormScsSpSaleSabreAfterPrint *form = openWindow();
    QVERIFY(form);
    QCOMPARE(listedIds(form), (std::set<int> {907}));
    QTest::mouseClick(form->AnnulButton(), Qt::LeftButton);
    // The letter S in the text is the code of operation 9701, the one both sales have.
    QCOMPARE(messages, QStringList {QStringLiteral("Билет с номером 100 и операцией S уже заведен.")});
    QCOMPARE(intValue(QStringLiteral("select count(*) from scs_sale where scs_sale_id = 907")), 1);
    QCOMPARE(intValue(QStringLiteral("select count(*) from scs_sale where type_operation_id = 9703")), 0);
}

// The report is set to status 2 and committed before the window opens. The annulment then stops
// with a warning, no error message appears, and the ticket stays.
void TestScsSpSaleSabreAfterPrint::aClosedCashierReportOnlyWarns()
{
    exec(QStringLiteral("update scs_report_to_airline set status = 2 where scs_report_to_airline_id = 9661"));
    env->session()->Commit();
    addSale(909, 100, 2);
    TFormScsSpSaleSabreAfterPrint *form = openWindow();
    QVERIFY(form);
    QTest::mouseClick(form->AnnulButton(), Qt::LeftButton);
    QCOMPARE(m_warnings, QStringList {QStringLiteral("\r\nОтчет кассира закрыт. Включение в него нового бланка не возможно.")});
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'|')));
    QCOMPARE(intValue(QStringLiteral("select count(*) from scs_sale where scs_sale_id = 909")), 1);
}

// Three tickets, the second of another day than the work date: its annulment fails, and the
// first one's annulment goes back with it even outside explicit transactions.
void TestScsSpSaleSabreAfterPrint::aFailingSecondAnnulmentAnnulsNone()
{
    // Ticket 912 stands between two good ones, so one annulment has already been done when the
    // failure comes, and one would still follow.
    addSale(911, 100, 2);
    addSale(912, 101, 2, 0, QStringLiteral("CURRENT_DATE - 3"));
    addSale(913, 102, 2);
    TFormScsSpSaleSabreAfterPrint *form = openWindow();
    QVERIFY(form);
    // With explicit transactions off, the command has to undo its first annulment by itself;
    // nothing around it would do so.
    form->SetUseTransactions(false);
    selectAll(form);
    QTest::mouseClick(form->AnnulButton(), Qt::LeftButton);
    QCOMPARE(messages.size(), 1);
    // Only the fixed part of the message is compared.
    QVERIFY2(messages.first().contains(QStringLiteral("не совпадает с рабочей датой")), qPrintable(messages.first()));
    // the working session itself holds nothing of the command
    QCOMPARE(sessionCount(QStringLiteral("scs_sale_id in (911, 912, 913)")), 3);
    // Checked in the working session and not only in the stored data: an annulment merely left
    // uncommitted would pass the stored check and could be committed by a later command.
    QCOMPARE(sessionCount(QStringLiteral("type_operation_id = 9703")), 0);
    QCOMPARE(intValue(QStringLiteral("select count(*) from scs_sale where scs_sale_id in (911, 912, 913)")), 3);
}

// The original sales are gone and each blank has a sale with operation 9703 in report 9661
// instead. That also empties the list, since neither of the new sales is shown in it.
void TestScsSpSaleSabreAfterPrint::annulmentAnnulsTheSelectedTickets()
{
    addSale(914, 100, 2);
    addSale(915, 101, 3);
    TFormScsSpSaleSabreAfterPrint *form = openWindow();
    QVERIFY(form);
    selectAll(form);
    QTest::mouseClick(form->AnnulButton(), Qt::LeftButton);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'|')));
    QCOMPARE(intValue(QStringLiteral("select count(*) from scs_sale where scs_sale_id in (914, 915)")), 0);
    QCOMPARE(intValue(QStringLiteral("select count(*) from scs_sale where type_operation_id = 9703 and num in (100, 101) "
                                     "and scs_report_to_kassir_id = 9661")),
             2);
    QVERIFY(listedIds(form).empty());
}

// "Сделать не напечатанным" is refused to a user who does not administer the node, even though
// the command is reached.
void TestScsSpSaleSabreAfterPrint::makeUnprintedNeedsTheNodesAdministrator()
{
    // The login comes before addSale(), which writes the active user as the owner, so the ticket
    // belongs to the user who tries the command.
    env->loginAs(env->user());
    addSale(916, 100, 2);
    TFormScsSpSaleSabreAfterPrint *form = openWindow();
    QVERIFY(form);
    QVERIFY(!form->TreeAdminMenu()->menuAction()->isVisible());
    // trigger() runs the command although its menu is hidden, so this checks the refusal in the
    // command itself and not merely the missing menu.
    form->MakeUnPrintItem()->trigger();
    QCOMPARE(messages, QStringList {QStringLiteral("Нет прав на редактирование записи")});
    QCOMPARE(intValue(QStringLiteral("select ticket_status from scs_sale where scs_sale_id = 916")), 2);
    form->PrintOldItem()->trigger();
    // The second command of the same menu adds a second message with the same text, so both are
    // guarded alike.
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages.at(0), messages.at(1));
}

// The loop makes each ticket the current one and runs the command on it. Ticket 917 goes from
// printed back to 0, while 918, sent to the cash desk, keeps status 5 without any message.
void TestScsSpSaleSabreAfterPrint::makeUnprintedLeavesManualAndSentTickets()
{
    SetConstValue(env->session(), QStringLiteral("SCS_USE_KASSA"), QStringLiteral("-1"));
    env->session()->Commit();
    addSale(917, 100, 2);
    addSale(918, 101, 5);
    TFormScsSpSaleSabreAfterPrint *form = openWindow(true);
    QVERIFY(form);
    // Makes sure the right really is in force; otherwise the command would be refused and the case
    // would fail for the wrong reason.
    QVERIFY(IsTreeAdmin(form->TreeNode()));
    for (int id : {917, 918}) {
        form->LocateValue(QStringLiteral("ID"), QVariant::fromValue(TObjectID::fromInt(id)));
        form->MakeUnPrintItem()->trigger();
    }
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'|')));
    QCOMPARE(intValue(QStringLiteral("select ticket_status from scs_sale where scs_sale_id = 917")), 0);
    QCOMPARE(intValue(QStringLiteral("select ticket_status from scs_sale where scs_sale_id = 918")), 5);
}

// "Печать исходного билета": a paper ticket's image as it stands on the blank printer (no
// margins); an electronic ticket or a paper one without an image gets its print form on its
// printer; nothing is recorded.
void TestScsSpSaleSabreAfterPrint::printTheOriginalTicket_data()
{
    QTest::addColumn<int>("eTicket");
    QTest::addColumn<QString>("image");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("forms");
    // The expected text is the image unchanged on the printer "Blank", although the case sets
    // margins of 3 and 2. A plain reprint of the image must not shift it.
    QTest::newRow("paper with an image") << 0 << "LINE 1\nLINE 2" << QStringList {"Blank|LINE 1\nLINE 2"} << QStringList {};
    QTest::newRow("paper without an image") << 0 << "" << QStringList {} << QStringList {"Ticket"};
    // The setting names the printer "Etkt" and the list of printers has "ETKT"; the form is
    // expected on the name from the list, so case doesn't matter in the match.
    QTest::newRow("electronic") << 1 << "" << QStringList {} << QStringList {"ETKT"};
}

// Printing is replaced at three points: the list of printers, the output of plain text and the
// showing of print forms. Each printout is recorded, so nothing reaches a real printer.
void TestScsSpSaleSabreAfterPrint::printTheOriginalTicket()
{
    QFETCH(int, eTicket);
    QFETCH(QString, image);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, forms);
    TDMSession *s = env->session();
    SetScsSabrePrinter(s, QStringLiteral("Blank"));
    SetScsSabreEtktPrinter(s, QStringLiteral("Etkt"));
    SetScsTicketPrinter(s, QStringLiteral("Ticket"));
    SetScsLeftSabre(s, 3);
    SetScsRightSabre(s, 2);
    s->Commit();
    const auto previousNames = TScsSpSaleSabrePrinting::PrinterNames();
    TScsSpSaleSabrePrinting::PrinterNames() = [] {
        return QStringList {QStringLiteral("Blank"), QStringLiteral("ETKT"), QStringLiteral("Ticket")};
    };
    QStringList printed, formPrinters;
    const TPlainTextPrintHandler previousPrinter = SetPlainTextPrintHandler([&](const QString &printer, const QString &text) {
        printed << printer + QLatin1Char('|') + text;
    });
    // Answers yes for any report name, so the print form counts as available without a report
    // class being registered for it.
    FlowPrintHooks().reportClassExists = [](const QString &) { return true; };
    // The printer of the form is read while the form is being shown, since that is when the
    // setting for this printout applies.
    FlowPrintHooks().show = [&](const TFlowPrintCall &) { formPrinters << TScsSpSaleSabrePrinting::FormPrinter(); };
    addSale(919, 100, 2);
    exec(QStringLiteral("update scs_sale set e_ticket = %1, flow_process_in_id = 7005 where scs_sale_id = 919").arg(eTicket));
    {
        // the image goes in bound, line breaks and all
        std::unique_ptr<TpdSaleSP> sale = std::make_unique<TpdSaleSP>(s);
        sale->Load(TObjectID::fromInt(919));
        sale->SetFileSabre(image);
        sale->Save();
        s->Commit();
    }
    TFormScsSpSaleSabreAfterPrint *form = openWindow(true);
    QVERIFY(form);
    form->PrintOldItem()->trigger();
    // The replacements are taken out before the first check. They refer to local variables, and a
    // failed check returns from the function at once, which would leave them in place after those
    // variables are gone.
    TScsSpSaleSabrePrinting::PrinterNames() = previousNames;
    SetPlainTextPrintHandler(previousPrinter);
    FlowPrintHooks() = {};
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'|')));
    QCOMPARE(printed, texts);
    QCOMPARE(formPrinters, forms);
    // Status 2 and the empty list of questions show that this is a plain reprint: the ticket is
    // not moved on and nothing is asked.
    QCOMPARE(intValue(QStringLiteral("select ticket_status from scs_sale where scs_sale_id = 919")), 2);
    QVERIFY(m_questions.isEmpty());
}

// With SCS_USE_KASSA: the ticket sent to the cash desk goes back to "Распечатан", then the group
// of the other two fails (different dates); the return is rolled back with it even outside
// explicit transactions.
void TestScsSpSaleSabreAfterPrint::aFailingPaymentKeepsNothingOfTheCommand()
{
    SetConstValue(env->session(), QStringLiteral("SCS_USE_KASSA"), QStringLiteral("-1"));
    env->session()->Commit();
    // Ticket 921 has status 5 and no check, so it is returned to printed first. 922 and 923 differ
    // in date, which makes the payment of the group fail afterwards.
    addSale(921, 100, 5);
    addSale(922, 101, 2);
    addSale(923, 102, 2, 0, QStringLiteral("CURRENT_DATE - 3"));
    TFormScsSpSaleSabreAfterPrint *form = openWindow();
    QVERIFY(form);
    form->SetUseTransactions(false);
    selectAll(form);
    QTest::mouseClick(form->PayButton(), Qt::LeftButton);
    QCOMPARE(messages.size(), 1);
    // The working session must see status 5 again; the stored value is compared after that.
    // Together they show that the return was rolled back and isn't just waiting for a commit.
    QCOMPARE(sessionCount(QStringLiteral("scs_sale_id = 921 and ticket_status = 5")), 1);
    QCOMPARE(intValue(QStringLiteral("select ticket_status from scs_sale where scs_sale_id = 921")), 5);
    QCOMPARE(intValue(QStringLiteral("select count(*) from scs_sale where scs_report_to_kassir_id is not null")), 0);
}

// With SCS_USE_KASSA "Оплата" of a printed cash ticket of 40 USD puts it on one cash-desk check
// (status 5); "Оплата" of it then opens that check for editing.
void TestScsSpSaleSabreAfterPrint::aTicketSentToTheCashDeskOpensItsCheck()
{
    SetConstValue(env->session(), QStringLiteral("SCS_USE_KASSA"), QStringLiteral("-1"));
    env->session()->Commit();
    addSale(925, 100, 2);
    // addSale() makes a ticket of 120.5, so its sums are brought down to 40 to agree with the one
    // cash payment added next.
    exec(QStringLiteral("update scs_sale set psum_total = 40, psum_fare = 40, psum_tax = 0 where scs_sale_id = 925"));
    exec(QStringLiteral("insert into scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, cur_fare_id, psum, psum_fare, "
                        "course, kurs, num_check) values (9801, 925, 9601, %1, %1, 40, 40, 1, 1, 0)")
             .arg(Usd));
    env->session()->Commit();
    TFormScsSpSaleSabreAfterPrint *form = openWindow();
    QVERIFY(form);
    QTest::mouseClick(form->PayButton(), Qt::LeftButton);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'|')));
    QCOMPARE(intValue(QStringLiteral("select ticket_status from scs_sale where scs_sale_id = 925")), 5);
    // The check is found through its line, which names the sale by id and by table. No line would
    // give 0, and the next check would fail.
    const int check = intValue(QStringLiteral("select fin_check_id from fin_check_line where sale_id = 925 and sale_table = 'SCS_SALE'"));
    QVERIFY(check > 0);
    QCOMPARE(intValue(QStringLiteral("select count(*) from fin_check")), 1);
    QStringList opened;
    TObjectID edited;
    const TFlowDialogRunner previous = FlowDialogRunner();
    // Stands in for the dialog: notes which form is asked for and which document it would edit,
    // then returns 2, the result that counts as cancelled, so the check isn't changed.
    FlowDialogRunner() = [&](TFlowDialogRequest &request) {
        opened << request.FormName;
        // Only the id is kept, because the document belongs to the request; a request without a
        // document gives a null id.
        edited = request.Document ? request.Document->GetID() : TObjectID();
        return 2;
    };
    form->RefreshSales(TObjectID::fromInt(925));
    QTest::mouseClick(form->PayButton(), Qt::LeftButton);
    FlowDialogRunner() = previous;
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'|')));
    QCOMPARE(opened, QStringList {QStringLiteral("TFormCashDeskCheck")});
    QCOMPARE(edited.toInt(), check);
    QCOMPARE(intValue(QStringLiteral("select ticket_status from scs_sale where scs_sale_id = 925")), 5);
    // Still one check: the second click opened the existing one and made no other.
    QCOMPARE(intValue(QStringLiteral("select count(*) from fin_check")), 1);
}

void TestScsSpSaleSabreAfterPrint::editAndDeleteRefuseTicketsSentOrPaid_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("refusal");
    // The marker %1 takes the name of the operation, so the same two texts serve editing and
    // deleting.
    const QString sent = QStringLiteral("Документ отправлен на оплату в кассу. %1 невозможно.\r\n"
                                        "Документ доступен только для просмотра (F3).");
    const QString paid = QStringLiteral("Документ оплачен. %1 невозможно\r\n"
                                        "Оформить возврат денежных средств возможно в отчете по продаже");
    // The only row without a refusal: editing a printed ticket has to reach the dialog.
    QTest::newRow("edit printed") << "aEdit" << 2 << QString();
    QTest::newRow("edit sent") << "aEdit" << 5 << sent.arg(QStringLiteral("Редактирование"));
    QTest::newRow("edit paid") << "aEdit" << 6 << paid.arg(QStringLiteral("Редактирование"));
    QTest::newRow("delete sent") << "aDelete" << 5 << sent.arg(QStringLiteral("Удаление"));
    QTest::newRow("delete paid") << "aDelete" << 6 << paid.arg(QStringLiteral("Удаление"));
}

// The sale is moved to process 9802, whose form is the ticket dialog. Reaching that dialog is
// counted by the replaced runner, and a refusal has to come before it.
void TestScsSpSaleSabreAfterPrint::editAndDeleteRefuseTicketsSentOrPaid()
{
    QFETCH(QString, action);
    QFETCH(int, status);
    QFETCH(QString, refusal);
    SetConstValue(env->session(), QStringLiteral("SCS_USE_KASSA"), QStringLiteral("-1"));
    exec(QStringLiteral("insert into flow_process_in (id, form, kod, name, pd_class, is_loged, not_close, is_mark_delete, is_auto) "
                        "values (9802, 'TFormScsSpSaleSabreDlg', 'SCSSALESABRE', 'Продажа билетов Sabre', 'TpdSaleSP', 0, 0, 0, 0)"));
    env->session()->Commit();
    addSale(924, 100, status);
    exec(QStringLiteral("update scs_sale set flow_process_in_id = 9802 where scs_sale_id = 924"));
    env->session()->Commit();
    int dialogs = 0;
    const TFlowDialogRunner previous = FlowDialogRunner();
    FlowDialogRunner() = [&](TFlowDialogRequest &) {
        ++dialogs;
        return 2;
    };
    TFormScsSpSaleSabreAfterPrint *form = openWindow();
    QVERIFY(form);
    // Should a question come, the answer is No, so no ticket would be deleted through a
    // confirmation.
    answer(false);
    form->Action(action)->trigger();
    FlowDialogRunner() = previous;
    QVERIFY2(messages == (refusal.isEmpty() ? QStringList {} : QStringList {refusal}), qPrintable(messages.join(u'|')));
    // One dialog is expected only for an edit that isn't refused; in the other rows none may open.
    QCOMPARE(dialogs, refusal.isEmpty() && action == QLatin1String("aEdit") ? 1 : 0);
    QCOMPARE(intValue(QStringLiteral("select count(*) from scs_sale where scs_sale_id = 924")), 1);
}

// The loaded-tickets window runs the feeds: here the six are off and hidden before a timer can
// fire, with their repeat loads; Troya keeps the state it has there.
void TestScsSpSaleSabreAfterPrint::onlyTheTroyaFeedKeepsItsState()
{
    SetConstValue(env->session(), QStringLiteral("LOAD_FILE_TROYA"), QStringLiteral("-1"));
    // The Amadeus setting is switched on deliberately: its feed has to be off because of this
    // window and not because the setting is off.
    SetConstValue(env->session(), QStringLiteral("LOAD_AIR_AMADEUS"), QStringLiteral("-1"));
    env->session()->Commit();
    TFormScsSpSaleSabreAfterPrint *form = openWindow();
    QVERIFY(form);
    TScsSpSaleFeeds *feeds = form->Feeds();
    QVERIFY(feeds);
    // For each of the six the timer must be stopped as well as the menu item unchecked and hidden.
    // An item that is merely hidden could leave its timer loading files in the background.
    for (TScsSpSaleFeeds::Feed f : {TScsSpSaleFeeds::Sabre, TScsSpSaleFeeds::Air, TScsSpSaleFeeds::AmadeusXml,
                                    TScsSpSaleFeeds::Sirena, TScsSpSaleFeeds::Galileo, TScsSpSaleFeeds::Gabriel}) {
        QVERIFY(!feeds->Timer(f)->isActive());
        QVERIFY(!feeds->Item(f)->isChecked());
        QVERIFY(!feeds->Item(f)->isVisible());
    }
    // The repeat loads are separate menu items, recognised by their object name pmLoadBad, so they
    // are looked up in the menu and not through the feeds.
    for (QAction *item : form->FeedsMenu()->actions())
        if (item->objectName() == QLatin1String("pmLoadBad"))
            QVERIFY(!item->isVisible());
    QVERIFY(feeds->Timer(TScsSpSaleFeeds::Troya)->isActive());
    QVERIFY(feeds->Item(TScsSpSaleFeeds::Troya)->isChecked());
    QVERIFY(feeds->Item(TScsSpSaleFeeds::Troya)->isVisible());
}

// Insert: book 6032 proposes FLOW_FR_MONEY_PROCES; the chosen value goes to the new document's
// dialog, and the saved document is a printed ticket. Without the setting nothing opens.
void TestScsSpSaleSabreAfterPrint::insertMakesAPrintedMoneyDocument_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("choose");
    QTest::addColumn<int>("dialogResult");
    QTest::addColumn<int>("made");
    QTest::newRow("chosen and saved") << "7005" << true << 1 << 1;
    QTest::newRow("dialog cancelled") << "7005" << true << 2 << 0;
    // The dialog result of 1 would save a document, so a count of 0 shows that the dialog isn't
    // reached when nothing is chosen.
    QTest::newRow("nothing chosen") << "7005" << false << 1 << 0;
    QTest::newRow("no setting") << "" << true << 1 << 0;
}

void TestScsSpSaleSabreAfterPrint::insertMakesAPrintedMoneyDocument()
{
    QFETCH(QString, setting);
    QFETCH(bool, choose);
    QFETCH(int, dialogResult);
    QFETCH(int, made);
    SetConstValue(env->session(), QStringLiteral("FLOW_FR_MONEY_PROCES"), setting);
    env->session()->Commit();
    QList<int> books;
    QVariant proposed;
    // Keeps the value it is called with and leaves it unchanged, so with a yes the proposed value
    // is also the chosen one, and the dialog has to receive the same text.
    const TSelectFromNsiHandler previousChooser = SetSelectFromNsiHandler([&](const TNsiChoice &choice, QVariant &value) {
        books << choice.NodeNum;
        proposed = value;
        return choose;
    });
    // Stands in for the choice of the process and gives 7005, the sale process from the rows of
    // init().
    const TFlowProcessChooser previousProcess = FlowProcessChooser();
    FlowProcessChooser() = [](TObjectID &processId, const QVariant &, int, TDMSession *, TpdTree *, const QString &) {
        processId = TObjectID::fromInt(7005);
        return true;
    };
    QVariantList values;
    const TFlowDialogRunner previous = FlowDialogRunner();
    // Acts as the user would: with result 1 it saves the document as the real dialog does, with 2
    // it leaves it unsaved, and the window is told the result in both cases.
    FlowDialogRunner() = [&](TFlowDialogRequest &request) {
        values << request.Value;
        // the dialog saves what it edits
        if (dialogResult == 1)
            request.Document->Save();
        return dialogResult;
    };
    TFormScsSpSaleSabreAfterPrint *form = openWindow();
    QVERIFY(form);
    form->Action(QStringLiteral("aInsert"))->trigger();
    // The three replacements refer to locals of this case, so they are put back before the checks,
    // any of which may end the function.
    FlowDialogRunner() = previous;
    FlowProcessChooser() = previousProcess;
    SetSelectFromNsiHandler(previousChooser);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'|')));
    QCOMPARE(books, setting.isEmpty() ? QList<int> {} : QList<int> {6032});
    if (!setting.isEmpty())
        QCOMPARE(proposed.toString(), setting);
    // The dialog opens once if there was a setting and a choice, even when it is cancelled
    // afterwards; otherwise no value reaches it.
    QCOMPARE(values.size(), choose && !setting.isEmpty() ? 1 : 0);
    if (!values.isEmpty())
        QCOMPARE(values.first().toString(), setting);
    // The first count wants a printed ticket of process 7005 and the second counts sales of
    // whatever kind. Both being equal means that no half-made sale is left behind, also after a
    // cancel.
    QCOMPARE(intValue(QStringLiteral("select count(*) from scs_sale where flow_process_in_id = 7005 and ticket_status = 2")), made);
    QCOMPARE(intValue(QStringLiteral("select count(*) from scs_sale")), made);
    if (made)
        QCOMPARE(listedIds(form).size(), std::size_t(1));
}

// Supplies main() with the application object that widgets need and runs the private slots; the
// moc include after it holds the meta-object through which they are found.
QTEST_MAIN(TestScsSpSaleSabreAfterPrint)
#include "tst_scs_sp_sale_sabre_afterprint.moc"
