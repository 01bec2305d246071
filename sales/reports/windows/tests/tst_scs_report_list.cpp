// The airline report list and its check window on a real database, driven through their widgets:
// the two loading modes and the refused one, the delete question, the XML file's proposed name
// and content, a report read from a settlement file written here from the HOT format (OK and
// Cancel), the check window's lines (a table of reports) and its saved log opened in the
// desktop's viewer, the route texts and XT taxes with their progress and cancel, and the posting
// in one transaction per report with fake entry procedures (screenshots in the build folder).
#include "scs_reports_windows_fixture.h"

#include <sales/reports/windows/scs_bsp_forms.h>
#include <sales/reports/windows/scs_check_report.h>
#include <sales/reports/windows/scs_report_list.h>

#include <sales/model/scs_pd_common.h>
#include <sales/reports/scs_pd_report_to_airline.h>
#include <sales/reports/scs_pd_report_to_airline_kassir.h>

#include <flow/exchange/flow_std_procs.h>
#include <flow/flow_factory.h>
#include <refbooks/sprstd_constants.h>

#include <forms/base/form_browser.h>
#include <forms/base/form_progress.h>
#include <forms/controls/brx_controls.h>
#include <forms/controls/brx_db_controls.h>
#include <forms/grid/data_grid.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/lists/form_base_db_grid.h>
#include <forms/lists/nsi_select.h>
#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/sql/sd_kinds.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_tree.h>
#include <testing/widget_test.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

using namespace zelmar::testing;

namespace {

// The ids of this program's rows.
constexpr int Process = 9501;
// makeNode stores this process without tree_id and tree_num, so no node leads to it. A report
// filed under it stays out of the list opened on the node and can be reached by its organisation.
constexpr int OtherProcess = 9502;
// Used in two columns of a sale: saleRow writes it as the airline report and, by default, as the
// cashier report too. The same row can therefore be checked through TpdScsReport and through
// TpdScsReportKassir.
constexpr int Report = 9601;
// Has to stay equal to the id written out in InvoiceTypeRow below, since payRow refers to that row
// by this constant.
constexpr int PayInvoice = 9541;
// The check's lines call this payment type EX; payments of it need a number in add_inf.
constexpr int PayEx = 9932;
constexpr int TaxXt = 9802;

// The text is UTF-8 with Cyrillic in it, so init turns it into a QString with fromUtf8 before
// running it.
const char *const InvoiceTypeRow =
    "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name, is_create_invoice) VALUES (9541, 'IV', 'IV', 21, 'По счёту', 1)";
// The id 9802 is repeated as a literal in the scs_tax rows of xtRows; change both together.
const char *const XtTypeRow = "INSERT INTO scs_type_tax (ID, kod, short_name, code, name, analitic) VALUES (9802, 'XT', 'XT', 2, 'Сумма такс', '6')";

// Builds one INSERT for a report. The code is put in quotes, so an empty QString gives '' (a code
// not filled in), while org and mol go in bare: pass digits or the word null, not free text.
QString reportRow(int id, const QString &kod, const QString &begin, const QString &end, int status,
                  int process = Process, const QString &org = QStringLiteral("9884"), const QString &mol = QStringLiteral("null"))
{
    // Each arg() call fills the lowest markers still left, so the order of the calls is tied to
    // the numbers: the id takes %1 (twice, also as num), the five strings take %2 to %6, then come
    // the status and the process. A new column needs its marker and its arg() in matching places.
    return QStringLiteral("INSERT INTO scs_report_to_airline (scs_report_to_airline_id, kod_avia, org_id, mol_id, num, kol_bso, "
                          "dat_begin, dat_end, status, flow_process_in_id, owner) VALUES (%1, '%2', %3, %4, %1, 0, '%5', '%6', %7, %8, 'ADMIN')")
        .arg(id)
        .arg(kod, org, mol, begin, end)
        .arg(status)
        .arg(process);
}

// A sale of the report (as its airline report and, unless told, its cashier report) in USD.
QString saleRow(int id, double num, const QString &date, double tax4 = 0, bool alsoKassir = true)
{
    // The number is a double because ticket numbers such as 4212000001 do not fit a 32-bit int. It
    // is printed with 'f' and no decimals, as the default format would give 4.21200e+09 in short
    // form and lose digits. It goes in twice, as num and as the quoted sabre_num. The airline code
    // is fixed at 628 whatever the report's own code is.
    return QStringLiteral("INSERT INTO scs_sale (scs_sale_id, num, sabre_num, kod_avia, dat, scs_report_to_airline_id, scs_report_to_kassir_id, "
                          "cur_fare_id, cur_fare_decl_id, tax_4, psum_total, status, owner) VALUES (%1, %2, '%2', '628', '%3', %4, %5, 9881, 9881, %6, 100, 1, 'ADMIN')")
        .arg(id)
        .arg(QString::number(num, 'f', 0), date)
        .arg(Report)
        .arg(alsoKassir ? QString::number(Report) : QStringLiteral("null"))
        .arg(tax4);
}

// The payment is 50 in both amounts at a rate of 1. A null addInf is stored as SQL null, while any
// other string, even an empty one, is stored in quotes; the check's rows use this to tell "not
// filled in" from "filled in wrongly".
QString payRow(int id, int sale, int type, const QString &addInf = QString())
{
    return QStringLiteral("INSERT INTO scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, cur_fare_id, psum, psum_fare, "
                          "kurs, course, add_inf) VALUES (%1, %2, %3, 9881, 9881, 50, 50, 1, 1, %4)")
        .arg(id)
        .arg(sale)
        .arg(type)
        .arg(addInf.isNull() ? QStringLiteral("null") : QLatin1Char('\'') + addInf + QLatin1Char('\''));
}

// Replaces the edit's text key by key, as a user does.
void typeInto(QLineEdit *edit, const QString &text)
{
    // The focus comes first so that the edit is the active field for the keys that follow. The old
    // text is removed with a real Delete key and not with clear(), so the edit's own key handling
    // sees the change as it would from a user.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    TypeScsText(edit, text);
}

// An account line that points at a payment is what links this payment to an invoice. The check's
// rows add one for a single payment of two to see how the linked and the unlinked one are treated
// together.
QString invoiceLineRow(int id, int pay)
{
    return QStringLiteral("INSERT INTO scs_sp_account_line (scs_sp_account_line_id, scs_pay_id) VALUES (%1, %2)").arg(id).arg(pay);
}

// Two sales of the report with one coupon each (YOW, BOW) and the route text "СТАРЫЙ".
QStringList twoRouteSales()
{
    // The rows must run in this order: the last one has no where clause and marks every sale
    // stored by then. "СТАРЫЙ" is the marker that tells an untouched sale from a recalculated one,
    // which ends with YOW or BOW.
    return {reportRow(Report, QStringLiteral("628"), QStringLiteral("2024-01-01"), QStringLiteral("2024-01-31"), 1),
            saleRow(9611, 101, QStringLiteral("2024-01-10")), saleRow(9612, 102, QStringLiteral("2024-01-11")),
            "INSERT INTO scs_sale_detail (id, scs_sale_id, num_coup, farebasis_code) VALUES (9641, 9611, 1, 'YOW')",
            "INSERT INTO scs_sale_detail (id, scs_sale_id, num_coup, farebasis_code) VALUES (9642, 9612, 1, 'BOW')",
            "update scs_sale set tarif = 'СТАРЫЙ'"};
}

} // namespace

// Each test function, and each data row of a test, runs between init and cleanup on an environment
// of its own. Message boxes and file dialogs are replaced by handlers that record the text and
// answer from the members below, so a test sets up the answers first, then triggers the list's
// action, then looks at the widgets, the recorded texts and the database.
class TestScsReportList : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestScsReportList() : ListFormFixture(QStringLiteral("scs_report_list_plain")) { }

private Q_SLOTS:
    void initTestCase();
    // Called by Qt Test before every test function and before every data row, so nothing a test
    // writes to the members or the database is meant to carry over; the temporary folder is the
    // exception.
    void init();
    void cleanup();
    // the list
    void theListLoadsByTheNodeOrByTheOrganisation();
    // The mode is changed on an open list, so the refusal is seen on a refresh and not on opening.
    void anUnknownModeIsRefused();
    void deletingAsksAboutTheBlanksFirst();
    void theXmlFileIsNamedByTheAirlineAndThePeriod();
    void theBspExportGetsTheCurrentReportAndTheZoneSetting();
    void aBspFileBecomesTheCurrentReport();
    // Also covers the case where the choice of the process is declined, which must end before any
    // dialog opens.
    void aCancelledBspImportStoresNothing();
    // the check window
    void theCheckListsTheFaultsInOrder_data();
    void theCheckListsTheFaultsInOrder();
    void theCheckWindowProposesTheReportsLog();
    void savingNeedsFaultsAndAFileName();
    void theSavedLogOpensInTheDesktopsViewer();
    // routes and XT
    void theRouteTextTakesEachFareBasisOnce();
    void aCancelledRouteRunKeepsTheSalesDone();
    // Does by a click in the real progress window what the recorder does by setting the flag
    // itself.
    void theProgressWindowsCancelStopsBetweenSales();
    void theXtRunSkipsTheSalesWhoseDetailsMatch();
    // Runs the same data twice, once stopped by the cancel flag and once by an exception thrown
    // from the callback.
    void theXtRunPutsTheCallbackBackAfterACancelAndAnError();
    // posting
    void aReportInWorkIsNotPosted();
    void aClosedReportIsPostedByBothProcedures();
    // Three reports are posted with the second one failing, so there is one before, one at and one
    // after the stop.
    void aFailingCloseRollsBackItsReportAndStops();

private:
    // The node of the list (number 10102) and the list's process on it.
    void makeNode();
    // The caller owns the window. The result is null when the window does not get exposed in time,
    // so every test checks it before use.
    std::unique_ptr<TFormScsReport> openList(int listType = 0, const QVariant &listParam = QVariant());
    // Runs the rows in the given order and leaves the transaction open; the callers commit before
    // the windows read the data.
    void execAll(const QStringList &rows);
    // The progress calls the session's callback heard: "<text>|<percent>|<position>".
    TProgressEvent recorder(QStringList &calls, int cancelAt = -1, bool failInstead = false);

    // Not owned here: cleanup only clears the pointer before the environment is dropped.
    TpdTree *node = nullptr;
    // Kept as a member because openList passes a bare pointer to it when creating the list, and
    // the object has to live on after openList returns.
    std::unique_ptr<TParamsDBGrid> params;
    // One folder for the whole run, not one per test: files written by an earlier test are still
    // there in a later one.
    QTemporaryDir dir;
    QStringList infos;
    QStringList questions;
    // Read at the moment a question is asked, so a test can change it between two clicks without
    // setting the handler again. The same value answers every question of one action.
    bool answer = true;
    TShowInfoHandler oldInfo;
    TAskYesNoHandler oldAsk;
    // the fake entry procedures
    QStringList procCalls;
    // Id of the report whose close procedure throws. init resets it to an empty id, so the close
    // succeeds unless a test names a report.
    TObjectID failingClose;
};

// The fakes of the two entry procedures, registered once: the open marks the report in the
// working session (so that a rollback must undo it), the close fails for one report.
static TestScsReportList *current = nullptr;

// Runs once, before the first init. The procedures are registered in singleton factories and stay
// there for all tests, so the lambdas capture nothing and reach the test object through the static
// pointer, which init sets and cleanup clears.
void TestScsReportList::initTestCase()
{
    // The standard procedures are registered here only if the factory does not have them yet;
    // DefaultProcCreate serves as the sign that they are there.
    if (!TFlowCreateFactory::Instance()->FindItem(QStringLiteral("DefaultProcCreate")))
        RegisterFlowStdProcs();
    // The open half of the posting. It does two things that behave differently on a rollback: the
    // entry in procCalls is plain memory and stays, the change of the info column is part of the
    // transaction and goes.
    TFlowOpenFactory::Instance()->RegisterProc(
        QLatin1String(ScsReportPostOpenProc),
        [](TPDObject *document, TObjectID, bool &) {
            current->procCalls << QStringLiteral("open ") + IDToStr(document->GetID());
            // There is no commit here on purpose of the test: whether this text survives must be
            // decided by the posting that called the procedure.
            current->exec(QStringLiteral("update scs_report_to_airline set info = 'проводки удалены' where scs_report_to_airline_id = ")
                          + IDToStr(document->GetID()));
        },
        QStringLiteral("Удаление проводок"), nullptr, QString());
    // The close half, which the posting runs after the open one for the same report.
    TFlowCloseFactory::Instance()->RegisterProc(
        QLatin1String(ScsReportPostCloseProc),
        [](TPDObject *document, TObjectID, bool &) {
            // Noted before the possible throw, so a failing close is still seen in the list of
            // calls, as "close 9602" is in the rollback test.
            current->procCalls << QStringLiteral("close ") + IDToStr(document->GetID());
            if (document->GetID() == current->failingClose)
                throw EFWError(QStringLiteral("Проводки не сформированы"));
            return true;
        },
        QStringLiteral("Создание проводки"), nullptr, QString());
}

void TestScsReportList::init()
{
    // Set before anything else, as the registered procedures go through this pointer.
    current = this;
    QVERIFY2(MakeScsReportsEnv(*this), qPrintable(env->errorString()));
    execAll({QString::fromUtf8(InvoiceTypeRow), QString::fromUtf8(XtTypeRow)});
    // Committed so that a rollback made during a test cannot take the two type rows away with it.
    session()->Commit();
    makeNode();
    infos.clear();
    questions.clear();
    answer = true;
    procCalls.clear();
    failingClose = TObjectID();
    // The setter returns the handler that was in force; it is kept and put back in cleanup. The
    // new handlers capture this test object and so must not stay set beyond it.
    oldInfo = SetShowInfoHandler([this](const QString &text) { infos << text; });
    oldAsk = SetAskYesNoHandler([this](const QString &text, TQuestionKind) {
        questions << text;
        return answer;
    });
}

// The tests set handlers that capture their local variables by reference. Those variables are gone
// once the test function returns, also when a failed check returns early, so every such handler is
// taken out here and not at the end of each test.
void TestScsReportList::cleanup()
{
    SetShowInfoHandler(oldInfo);
    SetAskYesNoHandler(oldAsk);
    SetSelectFromNsiHandler({});
    SetSystemBrowserOpener({});
    FileDialogs().open = nullptr;
    FileDialogs().save = nullptr;
    // The progress callback is held by the session, which can be reached only while the
    // environment exists. It has to be cleared before dropEnv and is skipped if there is no
    // environment.
    if (env)
        session()->OnProgress = nullptr;
    // The parameters point to the node, so they go first, then the node's pointer, then the
    // environment.
    params.reset();
    node = nullptr;
    dropEnv();
    current = nullptr;
}

void TestScsReportList::makeNode()
{
    // The number 10102 ties several checks together: the process row below carries it as tree_num,
    // the list hands it to the report dialog, and the import limits the choice of a process with
    // it.
    node = env->addNode(env->testFolderId(), QStringLiteral("Отчёты по продаже для А/К"), 10102, QStringLiteral("TFormScsReport"),
                        QStringLiteral("scs_.bpl"));
    env->reloadTree();
    // The process is bound to the node by both the node's id and its number, and so has to be
    // stored after the node exists. Reports filed under it are the ones the node's list shows.
    exec(QStringLiteral("INSERT INTO flow_process_in (id, kod, name, pd_class, tree_id, tree_num, is_loged, not_close, is_mark_delete, is_auto) "
                        "VALUES (%1, 'SCSREP', 'Отчет по продаже для авиакомпаний', 'TpdScsReport', %2, 10102, 0, 0, 0, 0)")
             .arg(Process)
             .arg(IDToStr(node->GetID())));
    exec(QStringLiteral("INSERT INTO flow_process_in (id, kod, name, pd_class, is_loged, not_close, is_mark_delete, is_auto) "
                        "VALUES (%1, 'SCSREP2', 'Другой процесс', 'TpdScsReport', 0, 0, 0, 0)")
             .arg(OtherProcess));
    session()->Commit();
}

std::unique_ptr<TFormScsReport> TestScsReportList::openList(int listType, const QVariant &listParam)
{
    // init has already made the node for the tests here. The check matters because a second
    // makeNode would insert the two processes again under the same ids.
    if (!node)
        makeNode();
    params = std::make_unique<TParamsDBGrid>();
    params->TreeNode = node;
    // 0 opens the list by its node; 2 opens it by the organisation whose id is given in ListParam.
    params->ListType = listType;
    params->ListParam = listParam;
    // The cast down is right because the meta object passed in is the one of TFormScsReport. The
    // pointer takes over the window at once, so it is also destroyed on the early return below.
    std::unique_ptr<TFormScsReport> list(static_cast<TFormScsReport *>(
        TFormBaseDBGrid::CreateWithParams(&TFormScsReport::staticMetaObject, params.get(), QStringLiteral("DEF"))));
    list->ListType = listType;
    list->resize(1000, 420);
    list->show();
    // Returns null instead of using QVERIFY, because that macro returns without a value and cannot
    // stand in a function that returns one.
    if (!QTest::qWaitForWindowExposed(list.get()))
        return nullptr;
    return list;
}

void TestScsReportList::execAll(const QStringList &rows)
{
    for (const QString &row : rows)
        exec(row);
}

// Makes a progress callback that writes down what it is told and can stop the run. The list is
// captured by reference, so it must live as long as the callback is set. With cancelAt at -1
// nothing is stopped; with 1 the stop comes at the call made after the first sale and before the
// second.
TProgressEvent TestScsReportList::recorder(QStringList &calls, int cancelAt, bool failInstead)
{
    return [&calls, cancelAt, failInstead](QObject *, const QString &text, bool &cancel, int percent, int position) {
        // For the second step of two sales this gives "Пересчет маршрута. Всего 2|50|1".
        calls << QStringLiteral("%1|%2|%3").arg(text).arg(percent).arg(position);
        // Calls with an empty text are never stopped at: they are the closing call "|0|0" and the
        // reports an XT breakdown makes inside one sale, whose position does not count sales.
        if (cancelAt >= 0 && position == cancelAt && !text.isEmpty()) {
            if (failInstead)
                throw EFWError(QStringLiteral("Сбой индикатора"));
            // Only raises the flag; the running loop has to look at it and stop by itself. The
            // throw above leaves the loop at once instead, which is the other way out that must
            // restore the session's callback.
            cancel = true;
        }
    };
}

// --- the list ------------------------------------------------------------------------------------------

void TestScsReportList::theListLoadsByTheNodeOrByTheOrganisation()
{
    // A second organisation, so that the list by organisation has something to leave out: 9602
    // belongs to 9885, the other two reports to 9884, the default of reportRow.
    exec(QStringLiteral("INSERT INTO org (org_id, name, kod) VALUES (9885, 'ДРУГОЕ АГЕНТСТВО', 'BY77778')"));
    execAll({reportRow(9601, QStringLiteral("628"), QStringLiteral("2024-01-01"), QStringLiteral("2024-01-31"), 1),
             reportRow(9602, QStringLiteral("555"), QStringLiteral("2024-01-01"), QStringLiteral("2024-01-31"), 2, Process,
                       QStringLiteral("9885")),
             // of a process of no node: only the organisation's list shows it
             reportRow(9603, QStringLiteral("555"), QStringLiteral("2024-02-01"), QStringLiteral("2024-02-29"), 1, OtherProcess)});
    session()->Commit();
    auto list = openList();
    QVERIFY(list);
    saveScreenshot(list.get(), QStringLiteral("scs_report_list"));
    QCOMPARE(list->windowTitle(), QStringLiteral("Отчёты по продаже для А/К"));
    QStringList ids;
    // Steps through the rows by making each one current, since the field value is read from the
    // current row.
    for (int r = 0; r < list->RowCount(); ++r) {
        list->DBGrid()->setCurrentSourceRow(r, 0);
        ids << list->CurrentFieldValue(QStringLiteral("ID")).toString();
    }
    // The order of loading is not what is checked here. Sorting as text is enough because the ids
    // have the same length.
    ids.sort();
    QCOMPARE(ids, (QStringList {QStringLiteral("9601"), QStringLiteral("9602")}));
    DataGrid *grid = list->DBGrid();
    for (const char *caption : {"№", "Код А/К", "Организация", "Подразделение", "Период с", "Период по", "Кол-во",
                                "Дата предоставления", "Договор", "Владелец", "Время изменения"}) {
        bool found = false;
        for (int c = 0; c < grid->columnCount() && !found; ++c)
            found = grid->column(c).caption == QString::fromUtf8(caption);
        QVERIFY2(found, caption);
    }
    // the report dialog gets the node's number
    QCOMPARE(list->GetDialogValue().toInt(), 10102);
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));

    // list kind 2: the reports of the organisation of the list parameter, of any process
    auto byOrg = openList(2, QVariant::fromValue(TObjectID::fromInt(9884)));
    QVERIFY(byOrg);
    // The list type given on opening has become the load mode.
    QCOMPARE(byOrg->LoadMode, 2);
    // 9601 and 9603 are of organisation 9884 though of different processes; 9602 shares the node's
    // process with 9601 but has another organisation.
    QCOMPARE(byOrg->RowCount(), 2);
    QVERIFY(byOrg->LocateValue(QStringLiteral("ID"), 9603));
    QVERIFY(!byOrg->LocateValue(QStringLiteral("ID"), 9602));
}

void TestScsReportList::anUnknownModeIsRefused()
{
    auto list = openList();
    QVERIFY(list);
    // The mode is read when the list loads, so setting it has no effect until the refresh below.
    list->LoadMode = 3;
    list->Action(QStringLiteral("aRefresh"))->trigger();
    QVERIFY2(env->messages().contains(QStringLiteral("Для формы TFormScsReport конструктор с номером 3 не найден.")),
             qPrintable(env->messages().join(u'|')));
}

void TestScsReportList::deletingAsksAboutTheBlanksFirst()
{
    // The sale hangs on the airline report alone, with no cashier report. It is what makes this a
    // report with blanks in it, and its removal is checked at the end.
    execAll({reportRow(Report, QStringLiteral("628"), QStringLiteral("2024-01-01"), QStringLiteral("2024-01-31"), 1),
             saleRow(9611, 4212000001, QStringLiteral("2024-01-10"), 0, false)});
    session()->Commit();
    auto list = openList();
    QVERIFY(list);
    answer = false;
    list->Action(QStringLiteral("aDelete"))->trigger();
    // The text is written out in full here and taken from the constant the second time, so a
    // changed constant is noticed.
    QCOMPARE(questions.value(0), QStringLiteral("Удаляемый отчёт содержит бланки. \r\nБланки будут удалены. \r\nПродолжить удаление?"));
    QCOMPARE(plain(QStringLiteral("select count(*) from scs_report_to_airline")).toInt(), 1);
    answer = true;
    // Emptied so that value(0) below is the question of the second attempt and not the declined
    // one.
    questions.clear();
    list->Action(QStringLiteral("aDelete"))->trigger();
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    QCOMPARE(questions.value(0), QString::fromUtf8(ScsReportDeleteQuestion));
    QCOMPARE(plain(QStringLiteral("select count(*) from scs_report_to_airline")).toInt(), 0);
    // the report's own delete takes its sale with it
    QCOMPARE(plain(QStringLiteral("select count(*) from scs_sale")).toInt(), 0);
    QCOMPARE(list->RowCount(), 0);
}

void TestScsReportList::theXmlFileIsNamedByTheAirlineAndThePeriod()
{
    execAll({reportRow(Report, QStringLiteral("628"), QStringLiteral("2024-01-01"), QStringLiteral("2024-01-31"), 2),
             saleRow(9611, 6284212001, QStringLiteral("2024-01-10")), payRow(9621, 9611, ScsReportsIds::PayCash)});
    session()->Commit();
    auto list = openList();
    QVERIFY(list);
    QString proposed;
    // Stands in for the save dialog: it notes the name offered and returns an empty string, which
    // is how a cancelled dialog answers.
    FileDialogs().save = [&](const QString &, const QString &, const QString &, const QString &name) {
        proposed = name;
        return QString();
    };
    // a cancelled dialog writes nothing
    list->pmSaveXML->trigger();
    // Built from the report's airline code and its two dates: 628, then 2024-01-01 and 2024-01-31
    // with underscores inside the dates.
    QCOMPARE(proposed, QStringLiteral("628_2024_01_01-2024_01_31.xml"));
    // This counts files in the folder shared by the whole run. It holds because Qt Test runs the
    // functions in the order of their declaration and none before this one writes there; a test
    // that does must come later.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 0);
    const QString path = dir.filePath(QStringLiteral("report.xml"));
    FileDialogs().save = [&](const QString &, const QString &, const QString &, const QString &) { return path; };
    list->pmSaveXML->trigger();
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    // Looks for the ticket number only, not for the layout of the XML. If it is not found, the
    // first 400 bytes are printed.
    QVERIFY2(text.contains("6284212001"), text.left(400).constData());
}

void TestScsReportList::theBspExportGetsTheCurrentReportAndTheZoneSetting()
{
    // The two reports differ in their airline code, so the code seen in the export window tells
    // which report it was given. The second one is made current, as a list that took the first
    // would otherwise pass.
    execAll({reportRow(9601, QStringLiteral("628"), QStringLiteral("2024-01-01"), QStringLiteral("2024-01-31"), 2),
             reportRow(9602, QStringLiteral("555"), QStringLiteral("2024-01-01"), QStringLiteral("2024-01-31"), 2)});
    SetScsIsAsiaSaveBsp(session(), true);
    session()->Commit();
    auto list = openList();
    QVERIFY(list);
    QVERIFY(list->LocateValue(QStringLiteral("ID"), 9602));
    QString kod;
    // Both start with the opposite of what is expected, so the checks below fail if the window
    // never opened and the answer never ran.
    bool asia = false, inspector = true;
    // The answer has to be prepared before the trigger, because a modal window keeps trigger()
    // from returning until it is closed. The values are copied out and compared afterwards, when
    // the form is gone.
    answerModal([&](QWidget *modal) {
        auto *form = qobject_cast<TFormBspExport *>(modal);
        // Some other modal window, such as an error box, is closed so that the test goes on to its
        // checks instead of hanging.
        if (!form) {
            modal->close();
            return;
        }
        kod = form->Report ? form->Report->KodAvia() : QString();
        asia = form->IsAsia;
        inspector = form->InspectorList || form->InspectorOrder;
        saveScreenshot(form, QStringLiteral("scs_report_list_bsp_export"));
        QTest::mouseClick(form->btnCancel, Qt::LeftButton);
        // If the click did not close the window, it is rejected here so that its loop ends.
        if (form->isVisible())
            form->reject();
    });
    list->pmSaveBSP->trigger();
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    QCOMPARE(kod, QStringLiteral("555"));
    QVERIFY(asia);
    QVERIFY(!inspector);
    // the list is back on the same report
    QCOMPARE(list->CurrentFieldValue(QStringLiteral("ID")).toString(), QStringLiteral("9602"));
}

void TestScsReportList::aBspFileBecomesTheCurrentReport()
{
    // An older report of another airline, so that the list is not empty before the import and has
    // to move from this report to the new one.
    execAll({reportRow(9602, QStringLiteral("628"), QStringLiteral("2023-12-01"), QStringLiteral("2023-12-31"), 2)});
    session()->Commit();
    auto list = openList();
    QVERIFY(list);
    const QString hot = dir.filePath(QStringLiteral("hot.555"));
    TBspTestSale one;
    // The document number starts with 555, and the imported report is looked up below by that
    // airline code.
    one.document = QStringLiteral("5554212000001");
    QVERIFY(WriteBspTestFile(hot, BspTestFileLines({one})));
    TNsiChoice processChoice;
    // Both kinds of choice come through one handler and are told apart by the node number. The
    // process is noted and answered with an id; the other choice, the contract's, is answered with
    // 9890. Returning true means that something was chosen.
    SetSelectFromNsiHandler([&](const TNsiChoice &choice, QVariant &value) {
        if (choice.NodeNum == 6032) {
            processChoice = choice;
            value = QVariant::fromValue(TObjectID::fromInt(Process));
        } else {
            value = QStringLiteral("9890");
        }
        return true;
    });
    FileDialogs().open = [&](const QString &) { return hot; };
    QVariantList extra;
    bool answered = false;
    // Plays the user's whole path in the order the window needs: choose the file, load it, pick
    // the contract, type the dates, press OK.
    answerModal([&](QWidget *modal) {
        auto *import = qobject_cast<TFormBspImport *>(modal);
        if (!import) {
            modal->close();
            return;
        }
        // Read before the first click, so it shows what the list passed in and not what the window
        // made of it.
        extra = import->GetExtraValue().toList();
        QTest::mouseClick(import->dxImport->button(0), Qt::LeftButton);
        QTest::mouseClick(import->btLoad, Qt::LeftButton);
        import->edContract->click(0);
        typeInto(import->edDatBegin, QStringLiteral("01.01.2024"));
        typeInto(import->edDatReport, QStringLiteral("05.02.2024"));
        saveScreenshot(import, QStringLiteral("scs_report_list_bsp_import"));
        QTest::mouseClick(import->btnOk(), Qt::LeftButton);
        // Set as the last step, so it also proves that none of the steps above was left out.
        answered = true;
    });
    list->pmLoadBSP->trigger();
    QVERIFY(answered);
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    // The choice offers only processes of the list's own node. The spaces are evened out first, so
    // the layout of the condition does not matter.
    QCOMPARE(processChoice.Condition.simplified(), QStringLiteral("tree_num = 10102"));
    QCOMPARE(extra, (QVariantList {0, 0}));
    // The id is given during the import and is not known beforehand, so it is read back by the
    // airline code.
    const QString newId = plain(QStringLiteral("select scs_report_to_airline_id from scs_report_to_airline where kod_avia = '555'")).toString();
    QVERIFY(!newId.isEmpty());
    QCOMPARE(plain(QStringLiteral("select count(*) from scs_sale where scs_report_to_airline_id = ?"), {newId}).toInt(), 1);
    QCOMPARE(list->CurrentFieldValue(QStringLiteral("ID")).toString(), newId);
    QCOMPARE(list->RowCount(), 2);
    saveScreenshot(list.get(), QStringLiteral("scs_report_list_after_bsp"));
}

void TestScsReportList::aCancelledBspImportStoresNothing()
{
    auto list = openList();
    QVERIFY(list);
    const QString hot = dir.filePath(QStringLiteral("hot.555"));
    QVERIFY(WriteBspTestFile(hot, BspTestFileLines({TBspTestSale()})));
    // Gives the same process for every choice, which is enough here because the contract is never
    // asked for.
    SetSelectFromNsiHandler([&](const TNsiChoice &, QVariant &value) {
        value = QVariant::fromValue(TObjectID::fromInt(Process));
        return true;
    });
    FileDialogs().open = [&](const QString &) { return hot; };
    bool loaded = false;
    answerModal([&](QWidget *modal) {
        auto *import = qobject_cast<TFormBspImport *>(modal);
        if (!import) {
            modal->close();
            return;
        }
        QTest::mouseClick(import->dxImport->button(0), Qt::LeftButton);
        QTest::mouseClick(import->btLoad, Qt::LeftButton);
        // Shows that the ticket had really been loaded when Cancel was pressed. Without this the
        // empty tables below would prove nothing.
        loaded = import->mmLog->toPlainText().contains(QStringLiteral("Всего загружено билетов 1 из 1"));
        // the question about the changes is answered No
        answerModal([](QWidget *box) {
            if (auto *question = qobject_cast<QMessageBox *>(box); question && question->button(QMessageBox::No))
                question->button(QMessageBox::No)->click();
            else
                box->close();
        });
        // The click opens the question inside itself, so the answer to that second window had to
        // be prepared on the lines above.
        QTest::mouseClick(import->btnCancel(), Qt::LeftButton);
        if (import->isVisible())
            import->reject();
    });
    list->pmLoadBSP->trigger();
    QVERIFY(loaded);
    QCOMPARE(plain(QStringLiteral("select count(*) from scs_report_to_airline")).toInt(), 0);
    QCOMPARE(plain(QStringLiteral("select count(*) from scs_sale")).toInt(), 0);
    // nor does the session hold anything of it
    session()->Commit();
    // Counted again after a commit: rows left pending in the session would become permanent there
    // and show up now.
    QCOMPARE(plain(QStringLiteral("select count(*) from scs_report_to_airline")).toInt(), 0);
    QCOMPARE(list->RowCount(), 0);
    // no process chosen: no dialog at all
    SetSelectFromNsiHandler([](const TNsiChoice &, QVariant &) { return false; });
    // Returning false from the handler means that nothing was chosen. The file dialog's handler is
    // still set, so the run stops because of the process and not for want of a file.
    list->pmLoadBSP->trigger();
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QCOMPARE(plain(QStringLiteral("select count(*) from scs_report_to_airline")).toInt(), 0);
}

// --- the check window --------------------------------------------------------------------------------

void TestScsReportList::theCheckListsTheFaultsInOrder_data()
{
    // Each row gives the statements to run, which report class to check with, the closing date in
    // ISO form (empty leaves it as it is) and the exact lines expected, in order.
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("kassir");
    QTest::addColumn<QString>("closeDate");
    QTest::addColumn<QStringList>("expected");
    const QString jan1 = QStringLiteral("2024-01-01"), jan31 = QStringLiteral("2024-01-31");
    // The plain report: January, code and organisation filled in, no МОЛ. For TpdScsReport the
    // empty МОЛ is no fault.
    const QString report = reportRow(Report, QStringLiteral("628"), jan1, jan31, 1);
    QTest::newRow("no sales, no faults") << QStringList {report} << false << QString() << QStringList();
    // Both ends of the period count as inside, and a closing date equal to the report's last day
    // is not yet later than it, so 31 January against 31 January gives no line.
    QTest::newRow("the last day of the period is in it")
        << QStringList {report, saleRow(9611, 101, jan31), saleRow(9612, 102, jan1)} << false << QStringLiteral("2024-01-31")
        << QStringList();
    // One report that breaks the rules together: no code, the period from 31 to 1 January, no
    // organisation, an end on 1 January before the closing date of 1 February, and a sale of 1
    // February with an EX payment without information. It is the one row checked as a cashier
    // report, which brings the line on the МОЛ, and the one row that stores a divergence limit,
    // here 1.
    QTest::newRow("the seven kinds in order")
        << QStringList {reportRow(Report, QString(), jan31, jan1, 1, Process, QStringLiteral("null")),
                        "INSERT INTO scs_divergence (scs_divergence_id, currency_id, divergence) VALUES (9571, 9881, 1)",
                        saleRow(9611, 101, QStringLiteral("2024-02-01"), 5), payRow(9621, 9611, PayEx)}
        << true << QStringLiteral("2024-02-01")
        << QStringList {QStringLiteral("Не заполнен код авиакомпании"), QStringLiteral("Период заполнен неверно"),
                        QStringLiteral("Организация не заполнена"),
                        QStringLiteral("Дата конца отчета меньше даты закрытия операций в базе"), QStringLiteral("Не заполнен МОЛ"),
                        QStringLiteral("Отклонение по билету № 101 превышает допустимое значение."),
                        QStringLiteral("Билет № 101 не попадает в период отчета."),
                        QStringLiteral("Не заполнена доп. информация для типа EX в билете 101")};
    // The sale has the same empty EX payment as the row above, but with the number 0 only its
    // date, one day before the period, is reported.
    QTest::newRow("a sale without blank number gets the date check only")
        << QStringList {report, saleRow(9611, 0, QStringLiteral("2023-12-31")), payRow(9621, 9611, PayEx)} << false << QString()
        << QStringList {QStringLiteral("Билет № 0 не попадает в период отчета.")};
    // "12A" has a letter and is reported; " 123 " is taken once the spaces are off. Neither counts
    // as empty, so the line on missing information does not appear.
    QTest::newRow("exchange information: letters refused, a trimmed number taken")
        << QStringList {report, saleRow(9611, 101, jan1), payRow(9621, 9611, PayEx, QStringLiteral("12A")),
                        payRow(9622, 9611, PayEx, QStringLiteral(" 123 "))}
        << false << QString()
        << QStringList {QStringLiteral("Доп. информация не может содержать символов. Ошибка в в билете 101 с типом EX.")};
    // This row and the next have the same two payments and one account line; what differs is which
    // payment is linked. The pair fixes that the result depends on the order of the payments: none
    // here, one line when the unlinked payment comes first.
    QTest::newRow("invoice payments linked then unlinked")
        << QStringList {report, saleRow(9611, 104, jan1), payRow(9621, 9611, PayInvoice), payRow(9622, 9611, PayInvoice),
                        invoiceLineRow(9631, 9621)}
        << false << QString() << QStringList();
    QTest::newRow("invoice payments unlinked then linked")
        << QStringList {report, saleRow(9611, 104, jan1), payRow(9621, 9611, PayInvoice), payRow(9622, 9611, PayInvoice),
                        invoiceLineRow(9631, 9622)}
        << false << QString() << QStringList {QStringLiteral("Ошибка закрытия отчета. Билет 104 не подвязан к счету")};
    // The line names the sale and not the payment, so the same text is expected twice, once for
    // each of the two payments.
    QTest::newRow("every payment after an unlinked invoice payment")
        << QStringList {report, saleRow(9611, 105, jan1), payRow(9621, 9611, PayInvoice),
                        payRow(9622, 9611, ScsReportsIds::PayCash)}
        << false << QString()
        << QStringList {QStringLiteral("Ошибка закрытия отчета. Билет 105 не подвязан к счету"),
                        QStringLiteral("Ошибка закрытия отчета. Билет 105 не подвязан к счету")};
}

void TestScsReportList::theCheckListsTheFaultsInOrder()
{
    QFETCH(QStringList, rows);
    QFETCH(bool, kassir);
    QFETCH(QString, closeDate);
    QFETCH(QStringList, expected);
    execAll(rows);
    // Set before the commit, so the date and the rows become visible together.
    if (!closeDate.isEmpty())
        SetDateClose(session(), TDateTime::fromDate(QDate::fromString(closeDate, Qt::ISODate)));
    session()->Commit();
    // Both classes load the same row of the database; the class alone decides whether the МОЛ is
    // required.
    std::unique_ptr<TpdScsReport> report(kassir ? new TpdScsReportKassir(session()) : new TpdScsReport(session()));
    report->Load(TObjectID::fromInt(Report));
    TFormScsCheckReport form;
    form.Report = report.get();
    // Leftover text that the check has to clear. If it did not, this line would come first in the
    // result and the comparison would fail.
    form.mMessaged->setPlainText(QStringLiteral("старые строки"));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(form.btCheck, Qt::LeftButton);
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    const QString text = form.mMessaged->toPlainText();
    // Splitting an empty text gives a list with one empty string, not an empty list, so a check
    // without faults needs a case of its own.
    QCOMPARE(text.isEmpty() ? QStringList() : text.split(u'\n'), expected);
    if (QByteArray(QTest::currentDataTag()) == "the seven kinds in order")
        saveScreenshot(&form, QStringLiteral("scs_check_report"));
}

void TestScsReportList::theCheckWindowProposesTheReportsLog()
{
    // The airline code is empty and the rest is in order, which gives exactly one line in the
    // memo.
    execAll({reportRow(Report, QString(), QStringLiteral("2024-01-01"), QStringLiteral("2024-01-31"), 1)});
    session()->Commit();
    auto list = openList();
    QVERIFY(list);
    QString fileName, title, memo;
    answerModal([&](QWidget *modal) {
        auto *form = qobject_cast<TFormScsCheckReport *>(modal);
        if (!form) {
            modal->close();
            return;
        }
        title = form->windowTitle();
        // The name offered is made of the report's id, here 9601, and the extension log; it is
        // read before the check runs.
        fileName = form->edpFileName->text();
        QTest::mouseClick(form->btCheck, Qt::LeftButton);
        memo = form->mMessaged->toPlainText();
        saveScreenshot(form, QStringLiteral("scs_check_report_from_list"));
        QTest::mouseClick(form->btCancel, Qt::LeftButton);
    });
    list->pmCheckReport->trigger();
    QCOMPARE(title, QStringLiteral("Проверка отчета"));
    QCOMPARE(fileName, QStringLiteral("9601.log"));
    QCOMPARE(memo, QStringLiteral("Не заполнен код авиакомпании"));
}

void TestScsReportList::savingNeedsFaultsAndAFileName()
{
    execAll({reportRow(Report, QStringLiteral("628"), QStringLiteral("2024-01-01"), QStringLiteral("2024-01-31"), 1)});
    session()->Commit();
    TpdScsReport report(session());
    report.Load(TObjectID::fromInt(Report));
    TFormScsCheckReport form;
    form.Report = &report;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // A file name is given, so the refusal that follows can come only from there being no faults
    // to save.
    form.edpFileName->setText(dir.filePath(QStringLiteral("9601.log")));
    QTest::mouseClick(form.btCheck, Qt::LeftButton);
    QTest::mouseClick(form.btSave, Qt::LeftButton);
    QCOMPARE(env->messages(), QStringList {QStringLiteral("Ошибок не выявлено.")});
    env->clearMessages();
    // Text put in by hand is enough to get past the first refusal: the save goes by what stands in
    // the memo. With the name emptied the second refusal shows alone.
    form.mMessaged->setPlainText(QStringLiteral("Не заполнен код авиакомпании"));
    form.edpFileName->clear();
    QTest::mouseClick(form.btSave, Qt::LeftButton);
    QCOMPARE(env->messages(), QStringList {QStringLiteral("Файл не выбран")});
    // The question about opening comes after a successful save, so its absence shows that neither
    // click got that far.
    QVERIFY(questions.isEmpty());
}

void TestScsReportList::theSavedLogOpensInTheDesktopsViewer()
{
    // No code and the period turned round, which gives the two lines looked for in the file.
    execAll({reportRow(Report, QString(), QStringLiteral("2024-01-31"), QStringLiteral("2024-01-01"), 1)});
    session()->Commit();
    TpdScsReport report(session());
    report.Load(TObjectID::fromInt(Report));
    QList<QUrl> opened;
    // Takes the place of the desktop's opener, so nothing is started; the address is noted and
    // true reports success.
    SetSystemBrowserOpener([&](const QUrl &url) {
        opened << url;
        return true;
    });
    TFormScsCheckReport form;
    form.Report = &report;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QString path = dir.filePath(QStringLiteral("check.log"));
    form.edpFileName->setText(path);
    QTest::mouseClick(form.btCheck, Qt::LeftButton);
    // declined: the file is written, nothing is opened
    answer = false;
    QTest::mouseClick(form.btSave, Qt::LeftButton);
    QCOMPARE(questions, QStringList {QStringLiteral("Открыть сохраненный файл?")});
    QVERIFY(opened.isEmpty());
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // The file is read without the text mode, so the line ends are compared as they are: UTF-8
    // with CR LF after every line, the last one included.
    QCOMPARE(QString::fromUtf8(written.readAll()),
             QStringLiteral("Не заполнен код авиакомпании\r\nПериод заполнен неверно\r\n"));
    // Closed before the second click writes to the same path.
    written.close();
    // accepted: the desktop's viewer gets the file itself
    answer = true;
    QTest::mouseClick(form.btSave, Qt::LeftButton);
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    // A list of one: the declined save has added nothing to it.
    QCOMPARE(opened, QList<QUrl> {QUrl::fromLocalFile(path)});
}

// --- routes and XT -----------------------------------------------------------------------------------

void TestScsReportList::theRouteTextTakesEachFareBasisOnce()
{
    execAll({reportRow(Report, QStringLiteral("628"), QStringLiteral("2024-01-01"), QStringLiteral("2024-01-31"), 1),
             saleRow(9611, 101, QStringLiteral("2024-01-10"))});
    int coupon = 0;
    // Five coupons, numbered 1 to 5. Y is taken, then YOW, the second Y is dropped as already
    // there, B is taken, and C is not looked at. Codes are compared whole: YOW is kept although it
    // begins with Y.
    for (const char *basis : {"Y", "YOW", "Y", "B", "C"}) {
        ++coupon;
        exec(QStringLiteral("INSERT INTO scs_sale_detail (id, scs_sale_id, num_coup, farebasis_code) VALUES (%1, 9611, %2, '%3')")
                 .arg(9640 + coupon)
                 .arg(coupon)
                 .arg(QLatin1String(basis)));
    }
    session()->Commit();
    auto list = openList();
    QVERIFY(list);
    QStringList calls;
    session()->OnProgress = recorder(calls);
    list->pmCalcFareBasis->trigger();
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    // the fifth coupon is past the first four
    QCOMPARE(plain(QStringLiteral("select tarif from scs_sale where scs_sale_id = 9611")).toString(), QStringLiteral("Y YOW B"));
    QCOMPARE(calls.value(0), QStringLiteral("Пересчет маршрута. Всего 1|0|0"));
    // The last call has an empty text and zeros, which tells the progress display that the run is
    // over.
    QCOMPARE(calls.value(calls.size() - 1), QStringLiteral("|0|0"));
}

void TestScsReportList::aCancelledRouteRunKeepsTheSalesDone()
{
    execAll(twoRouteSales());
    session()->Commit();
    auto list = openList();
    QVERIFY(list);
    QStringList calls;
    // Cancels at position 1, the step between the first and the second sale.
    session()->OnProgress = recorder(calls, 1);
    list->pmCalcFareBasis->trigger();
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    // One sale of two done gives 50 percent at position 1. The call with position 0 comes before
    // any sale.
    QCOMPARE(calls.mid(0, 2), (QStringList {QStringLiteral("Пересчет маршрута. Всего 2|0|0"), QStringLiteral("Пересчет маршрута. Всего 2|50|1")}));
    // The first sale is finished and stays changed; the second still has the marker text, so the
    // cancel does not undo work already done.
    QCOMPARE(plain(QStringLiteral("select tarif from scs_sale where scs_sale_id = 9611")).toString(), QStringLiteral("YOW"));
    QCOMPARE(plain(QStringLiteral("select tarif from scs_sale where scs_sale_id = 9612")).toString(), QStringLiteral("СТАРЫЙ"));
    // the session's own callback is back
    calls.clear();
    bool cancel = false;
    QVERIFY(session()->OnProgress);
    // Called by hand to see whose callback is set now. It must reach this test's recorder;
    // position 0 keeps the recorder from cancelling.
    session()->OnProgress(nullptr, QStringLiteral("снова"), cancel, 0, 0);
    QCOMPARE(calls, QStringList {QStringLiteral("снова|0|0")});
}

void TestScsReportList::theProgressWindowsCancelStopsBetweenSales()
{
    execAll(twoRouteSales());
    session()->Commit();
    auto list = openList();
    QVERIFY(list);
    InstallProgressWindow();
    // The window's own callback is taken out so that it can be wrapped: the test acts first and
    // then passes every call on.
    const TProgressEvent window = ProgressWindowEvent();
    bool shown = false;
    // the user presses "Отмена" of the progress window while the first sale is done
    session()->OnProgress = [&](QObject *sender, const QString &text, bool &cancel, int percent, int position) {
        // At the very first call there may be no window yet, as it is brought up by the callback
        // called below, hence the test for null. The closing call has no text and is left out, so
        // it cannot reset the flag.
        if (TFormProgress *progress = ProgressWindow(); progress && !text.isEmpty()) {
            shown = progress->isVisible();
            if (position == 1)
                QTest::mouseClick(progress->cxButtonCancel(), Qt::LeftButton);
        }
        // Comes after the click, and cancel is handed on by reference: through this call the
        // pressed button gets back to the running loop.
        window(sender, text, cancel, percent, position);
    };
    list->pmCalcFareBasis->trigger();
    QVERIFY(shown);
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    QVERIFY(!WaitFormShown());
    QCOMPARE(plain(QStringLiteral("select tarif from scs_sale where scs_sale_id = 9611")).toString(), QStringLiteral("YOW"));
    QCOMPARE(plain(QStringLiteral("select tarif from scs_sale where scs_sale_id = 9612")).toString(), QStringLiteral("СТАРЫЙ"));
}

namespace {

// Three sales of the report with an XT tax of 30: the first already broken down (20 + 10), the
// other two with the fare calculation of YQ 10 and YR 20 and no breakdown.
QStringList xtRows()
{
    QStringList rows {reportRow(Report, QStringLiteral("628"), QStringLiteral("2024-01-01"), QStringLiteral("2024-01-31"), 1)};
    // The other numbers follow from the sale's id: 9611 gets ticket 101 and tax row 9651, 9612
    // gets 102 and 9652, 9613 gets 103 and 9653.
    for (int sale : {9611, 9612, 9613}) {
        rows << saleRow(sale, sale - 9510, QStringLiteral("2024-01-10"))
             << QStringLiteral("update scs_sale set proreyt_info = 'MSQ SU FRA100.00NUC100.00END ROE1.0 XT 10.00YQ20.00YR' "
                               "where scs_sale_id = %1").arg(sale)
             << QStringLiteral("INSERT INTO scs_tax (tax_id, scs_sale_id, type_tax_id, currency_id, cur_fare_id, kurs, psum, psum_fare, pd) "
                               "VALUES (%1, %2, 9802, 9881, 9881, 1, 30, 30, 0)").arg(sale + 40).arg(sale);
    }
    rows << "INSERT INTO scs_tax_detail (scs_tax_detail_id, scs_sale_id, type_tax_id, currency_id, cur_fare_id, kurs, psum, psum_fare, pd) "
            "VALUES (9681, 9611, 9801, 9881, 9881, 1, 20, 20, 0)"
         << "INSERT INTO scs_tax_detail (scs_tax_detail_id, scs_sale_id, type_tax_id, currency_id, cur_fare_id, kurs, psum, psum_fare, pd) "
            "VALUES (9682, 9611, 9801, 9881, 9881, 1, 10, 10, 0)";
    return rows;
}

} // namespace

void TestScsReportList::theXtRunSkipsTheSalesWhoseDetailsMatch()
{
    execAll(xtRows());
    session()->Commit();
    auto list = openList();
    QVERIFY(list);
    QStringList calls;
    session()->OnProgress = recorder(calls);
    list->pmXT->trigger();
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    // the steps between the sales (the breakdown's own reports come through the lent callback)
    QStringList steps;
    // Keeps the steps that have a text. Calls starting with the bar have none: the breakdown's own
    // reports and the closing call.
    for (const QString &call : std::as_const(calls))
        if (!call.startsWith(u'|'))
            steps << call;
    // The total is 2 and not 3: the sale already broken down is left out before the counting, so
    // the first step done is 50 percent.
    QCOMPARE(steps, (QStringList {QStringLiteral("Обработка таксы XT. Всего 2|0|0"),
                                            QStringLiteral("Обработка таксы XT. Всего 2|50|1")}));
    QCOMPARE(calls.last(), QStringLiteral("|0|0"));
    // the matching sale keeps its own breakdown rows
    QCOMPARE(plain(QStringLiteral("select count(*) from scs_tax_detail where scs_sale_id = 9611 and scs_tax_detail_id in (9681, 9682)")).toInt(), 2);
    // YQ 10 and YR 20 from the fare calculation give two rows that add up to the XT tax of 30.
    for (int sale : {9612, 9613}) {
        QCOMPARE(plain(QStringLiteral("select count(*) from scs_tax_detail where scs_sale_id = ?"), {sale}).toInt(), 2);
        QCOMPARE(plain(QStringLiteral("select sum(psum_fare) from scs_tax_detail where scs_sale_id = ?"), {sale}).toDouble(), 30.0);
    }
}

void TestScsReportList::theXtRunPutsTheCallbackBackAfterACancelAndAnError()
{
    execAll(xtRows());
    session()->Commit();
    auto list = openList();
    QVERIFY(list);
    for (const bool fail : {false, true}) {
        // Takes away what the previous pass stored, so that both sales wait for the run again. The
        // rows of 9611 stay, and it goes on being skipped.
        exec(QStringLiteral("delete from scs_tax_detail where scs_sale_id in (9612, 9613)"));
        session()->Commit();
        env->clearMessages();
        QStringList calls;
        // Also replaces the callback of the previous pass, whose list has gone out of scope.
        session()->OnProgress = recorder(calls, 1, fail);
        list->pmXT->trigger();
        const QString what = fail ? QStringLiteral("error") : QStringLiteral("cancel");
        if (fail)
            QVERIFY2(env->messages().contains(QStringLiteral("Сбой индикатора")), qPrintable(env->messages().join(u'|')));
        else
            QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
        // the sale before the stop is committed, the one at it is not touched
        QVERIFY2(plain(QStringLiteral("select count(*) from scs_tax_detail where scs_sale_id = 9612")).toInt() == 2, qPrintable(what));
        // The stop comes at position 1, after 9612 and before 9613, in the same place for the
        // cancel and for the exception.
        QVERIFY2(plain(QStringLiteral("select count(*) from scs_tax_detail where scs_sale_id = 9613")).toInt() == 0, qPrintable(what));
        // The closing call has to come on both ways out, or the progress display would stay up
        // after an error.
        QVERIFY2(calls.last() == QStringLiteral("|0|0"), qPrintable(what + QLatin1Char(' ') + calls.join(u',')));
        calls.clear();
        bool cancel = false;
        session()->OnProgress(nullptr, QStringLiteral("снова"), cancel, 0, 0);
        QVERIFY2(calls == QStringList {QStringLiteral("снова|0|0")}, qPrintable(what));
    }
}

// --- posting ---------------------------------------------------------------------------------------------

void TestScsReportList::aReportInWorkIsNotPosted()
{
    // Status 1 is a report still in work; the posting takes those of status 2.
    execAll({reportRow(Report, QStringLiteral("628"), QStringLiteral("2024-01-01"), QStringLiteral("2024-01-31"), 1)});
    session()->Commit();
    auto list = openList();
    QVERIFY(list);
    list->Commands()->Item(QStringLiteral("pmRunWire"))->trigger();
    // The refusal is shown as information and not as an error, so it lands in infos, and neither
    // procedure is called.
    QCOMPARE(infos, QStringList {QString::fromUtf8(ScsReportPostInWork)});
    QVERIFY(procCalls.isEmpty());
    QCOMPARE(plain(QStringLiteral("select status from scs_report_to_airline")).toInt(), 1);
}

void TestScsReportList::aClosedReportIsPostedByBothProcedures()
{
    execAll({reportRow(Report, QStringLiteral("628"), QStringLiteral("2024-01-01"), QStringLiteral("2024-01-31"), 2)});
    session()->Commit();
    auto list = openList();
    QVERIFY(list);
    list->Commands()->Item(QStringLiteral("pmRunWire"))->trigger();
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    QVERIFY(infos.isEmpty());
    // The order matters: the open removes the former entries before the close makes new ones.
    QCOMPARE(procCalls, (QStringList {QStringLiteral("open 9601"), QStringLiteral("close 9601")}));
    // A successful posting moves the report from status 2 to 6.
    QCOMPARE(plain(QStringLiteral("select status from scs_report_to_airline")).toInt(), 6);
    QCOMPARE(plain(QStringLiteral("select info from scs_report_to_airline")).toString(), QStringLiteral("проводки удалены"));
    saveScreenshot(list.get(), QStringLiteral("scs_report_list_posted"));
}

void TestScsReportList::aFailingCloseRollsBackItsReportAndStops()
{
    execAll({reportRow(9601, QStringLiteral("628"), QStringLiteral("2024-01-01"), QStringLiteral("2024-01-31"), 2),
             reportRow(9602, QStringLiteral("628"), QStringLiteral("2024-02-01"), QStringLiteral("2024-02-29"), 2),
             reportRow(9603, QStringLiteral("628"), QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"), 2)});
    session()->Commit();
    auto list = openList();
    QVERIFY(list);
    QCOMPARE(list->RowCount(), 3);
    // Needed before selectAll, so that the command gets all three reports and not just the current
    // one.
    list->SetMultiSelect(true);
    list->DBGrid()->selectAll();
    // The middle report fails, so the test can tell apart what was committed before it, what was
    // rolled back and what was never begun.
    failingClose = TObjectID::fromInt(9602);
    list->Commands()->Item(QStringLiteral("pmRunWire"))->trigger();
    QCOMPARE(env->messages(), QStringList {QStringLiteral("Проводки не сформированы")});
    // There is no "open 9603": the run ends at the first failure and does not go on to the next
    // report.
    QCOMPARE(procCalls, (QStringList {QStringLiteral("open 9601"), QStringLiteral("close 9601"), QStringLiteral("open 9602"),
                                      QStringLiteral("close 9602")}));
    // whatever the session commits later, the failed report's open is gone
    session()->Commit();
    // A column name cannot be a bound parameter, so it is put into the text, while the id is
    // bound.
    const auto row = [this](int id, const char *column) {
        return plain(QStringLiteral("select %1 from scs_report_to_airline where scs_report_to_airline_id = ?").arg(QLatin1String(column)), {id});
    };
    // The first report had a transaction of its own, so the rollback of the second leaves both its
    // status and its text in place.
    QCOMPARE(row(9601, "status").toInt(), 6);
    QCOMPARE(row(9601, "info").toString(), QStringLiteral("проводки удалены"));
    QCOMPARE(row(9602, "status").toInt(), 2);
    // The row never had a text in this column; null and an empty string are both taken as "nothing
    // written".
    QVERIFY(row(9602, "info").isNull() || row(9602, "info").toString().isEmpty());
    QCOMPARE(row(9603, "status").toInt(), 2);
}

// Creates the QApplication the widgets need and runs the test slots. The moc output is included
// after it because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestScsReportList)
#include "tst_scs_report_list.moc"
