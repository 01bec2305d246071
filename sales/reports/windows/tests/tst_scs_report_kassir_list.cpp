// The cashier report list on a real database, driven through its widgets: the chooser modes, the
// fiscal columns, the recount of the cash rests (empty list, a booked current report, a booked
// later report stopping the run, the cancel between reports) and the registrar number
// (screenshots in the build folder).
#include "scs_reports_windows_fixture.h"

#include <sales/reports/windows/scs_report_dlg_kassir.h>
#include <sales/reports/windows/scs_report_kassir_list.h>

#include <sales/reports/scs_pd_report_to_airline.h>
#include <sales/reports/scs_pd_report_to_airline_kassir.h>

#include <fiscal/fiscal.h>
#include <flow/exchange/flow_std_procs.h>
#include <flow/windows/flow_dlg_registry.h>
#include <refbooks/sprstd_constants.h>

#include <forms/base/param_dialogs.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/grid_proxy_model.h>
#include <forms/grid/grid_view.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/lists/form_base_db_grid.h>
#include <forms/lists/list_settings.h>
#include <core/model/zelmar_bin.h>
#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/tests/db_fixture.h>
#include <core/sql/fw_sql_file.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_tree.h>
#include <testing/widget_test.h>

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTest>

using namespace zelmar::testing;

namespace {

// Exercises TFormScsReportKassir against reports, cash rows and sales that each case inserts
// itself. The builders reportRow(), cashRow() and cashSale() return SQL text, execAll() runs it,
// and the case commits before openList() creates the list. Actions then go through shortcuts, menu
// actions, tabs, mouse clicks or window events, with modal dialogs answered by a callback set
// beforehand. Results are read from the grid, from the database through cashOf() and plain(), and
// from the messages gathered in errors() and infos. Where a case must prove that something was
// committed, it rolls the session back before reading.
constexpr int Process = 9550;
constexpr int Pdr = 9501;
constexpr int OtherPdr = 9504;
constexpr int Mol = 9502;
constexpr int OtherMol = 9503;

// The fiscal cash desk, two cashiers of two sub-divisions and the registrar numbers.
const char *const KassirRows[] = {
    "INSERT INTO pdr (pdr_id, name, num, is_fiscal) VALUES (9501, 'Касса отчетов', 5, 1)",
    "INSERT INTO pdr (pdr_id, name, num, is_fiscal) VALUES (9504, 'Касса вокзала', 6, 1)",
    "INSERT INTO people (id, name) VALUES (9502, 'Петрова А.')",
    "INSERT INTO employes (id, people_id, tabnum, pdr_id, is_mol) VALUES (9502, 9502, '302', 9501, 2)",
    "INSERT INTO people (id, name) VALUES (9503, 'Сидоров Б.')",
    "INSERT INTO employes (id, people_id, tabnum, pdr_id, is_mol) VALUES (9503, 9503, '303', 9504, 2)",
    "INSERT INTO fiscal_Rest (fiscal_Rest_id, PSumm, PSumm_Nde, currency_kod, register_num, Section) "
    "VALUES (9301, 0, 0, 'USD', 'SIM0001', 1)",
    "INSERT INTO fiscal_Rest (fiscal_Rest_id, PSumm, PSumm_Nde, currency_kod, register_num, Section) "
    "VALUES (9302, 0, 0, 'USD', 'SIM0002', 1)",
};

// The id serves as the report number too, so report 9602 has number 9602. The sub-division follows
// from the cashier: Mol gives Pdr, any other value gives OtherPdr. One day fills both ends of the
// period, and an empty frNum is stored as null, not as an empty string.
QString reportRow(int id, int mol, const QString &day, int status = 2, const QString &frNum = QString())
{
    return QStringLiteral("INSERT INTO scs_report_to_airline (scs_report_to_airline_id, org_id, pdr_id, mol_id, num, "
                          "dat_begin, dat_end, kol_bso, in_report, status, flow_process_in_id, fr_num, owner) "
                          "VALUES (%1, 9884, %2, %3, %1, '%4', '%4', 0, 0, %5, %6, %7, 'ADMIN')")
        .arg(id)
        .arg(mol == Mol ? Pdr : OtherPdr)
        .arg(mol)
        .arg(day)
        .arg(status)
        .arg(Process)
        .arg(frNum.isEmpty() ? QStringLiteral("null") : QLatin1Char('\'') + frNum + QLatin1Char('\''));
}

// The USD cash row of a report: opening, inflow, outflow and closing as stored.
QString cashRow(int id, int report, double in, double oborotIn, double out, const QString &book = QStringLiteral("null"))
{
    // The outflow is fixed at 0 and the closing sum is stored as given, not computed, so a
    // consistent row needs out = in + oborotIn, as in 100, 50, 150. Rows meant to be recounted may
    // hold arbitrary sums. The book is raw SQL text: an id, or null for a row that is not booked.
    return QStringLiteral("INSERT INTO scs_money_kassir (scs_money_kassir_id, scs_report_to_airline_id, scs_money_kassa_book_id, "
                          "currency_id, mol_id, psum_curr_in, psum_curr_oborot_in, psum_curr_oborot_out, psum_curr_out) "
                          "VALUES (%1, %2, %3, 9881, 9502, %4, %5, 0, %6)")
        .arg(id)
        .arg(report)
        .arg(book)
        .arg(in)
        .arg(oborotIn)
        .arg(out);
}

// A sale of the cashier report paid cash in USD (a refund when told).
QStringList cashSale(int id, int report, double psum, bool refund = false, const QString &kodAvia = QStringLiteral("628"),
                     const QString &airlineReport = QStringLiteral("null"))
{
    // Returns two statements, the sale and then its payment, which share one id. The ticket number
    // is 5550000000 + id, so sale 9711 gets 5550009711; the LL suffix keeps the sum in 64 bits. A
    // refund keeps a positive amount and differs only in the operation type, 9862 instead of 9861.
    // The airline report is raw SQL text, and null leaves the sale free.
    return {QStringLiteral("INSERT INTO scs_sale (scs_sale_id, status, kod_avia, num, sabre_num, type_operation_id, cur_fare_id, "
                           "dat, scs_report_to_kassir_id, scs_report_to_airline_id, mol_id, owner) VALUES (%1, 1, '%2', %3, '%3', %4, 9881, "
                           "'2024-03-01', %5, %6, 9502, 'ADMIN')")
                .arg(id)
                .arg(kodAvia)
                .arg(5550000000LL + id)
                .arg(refund ? 9862 : 9861)
                .arg(report)
                .arg(airlineReport),
            QStringLiteral("INSERT INTO scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, cur_fare_id, psum, "
                           "psum_fare, kurs, course) VALUES (%1, %1, 9883, 9881, 9881, %2, %2, 1, 1)")
                .arg(id)
                .arg(psum)};
}

} // namespace

// Each case gets its own environment from init(), so the same report ids can be used again from
// case to case.
class TestScsReportKassirList : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestScsReportKassirList() : ListFormFixture(QStringLiteral("scs_report_kassir_list")) { }

private Q_SLOTS:
    void init();
    void cleanup();
    void theModesGiveTheirReports();
    void theFiscalColumnsHideInFiscalMode();
    void recountOnAnEmptyListDoesNothing();
    void aBookedCurrentReportIsNotRecounted();
    void threeReportsCarryTheRestsOver();
    void aBookedLaterReportStopsTheRunKeepingTheOnesBefore();
    void theProgressCancelStopsBetweenReports();
    void theRegistrarNumberGoesToTheCurrentRowOnly();
    void aCancelledChoiceChangesNothing();
    void anExternalListOffersNoRegistrarNumber();
    void aRowOpensInTheCashierReportDialog();
    void theStoredChecksAreKeptBetweenRuns();
    void aChangedTabSetRefreshesTheList();
    void activationRefreshesOnlyAFilteredList();

private:
    std::unique_ptr<TFormScsReportKassir> openList(int listType = 0, const QVariant &listParam = QVariant(),
                                                   const std::function<void(TFormScsReportKassir *)> &beforeShow = {});
    void execAll(const QStringList &rows);
    void selectRowOf(TFormScsReportKassir *list, int id);
    // The stored USD row of a report: "in/oborot_in/oborot_out/out".
    QString cashOf(int report);
    // Messages the environment has collected since init() cleared them; most cases end by
    // requiring none.
    QStringList errors() const { return env->messages(); }

    TpdTree *node = nullptr;
    // Replaced by each openList() call, so a case lets go of its previous list before it opens the
    // next one.
    std::unique_ptr<TParamsDBGrid> params;
    // the bundle entries a case put in (emptied afterwards: an empty entry counts as missing)
    QStringList bundled;
    // Texts shown as information, kept apart from errors(): a refusal may arrive by either way,
    // and the cases tell them apart.
    QStringList infos;
    TShowInfoHandler oldInfo;
};

// Prepares the environment, the fiscal classes and query texts, the common rows and the tree node
// with its flow process, then commits. Messages are cleared last, so that errors() starts empty.
void TestScsReportKassirList::init()
{
    QVERIFY2(MakeScsReportsEnv(*this), qPrintable(env->errorString()));
    // the recount's query and the registrar numbers
    RegisterFiscalClasses();
    for (const char *folder : {"/sales/office/sql/", "/fiscal/sql/"})
        LoadNamedTextFolder(sourceDir() + QLatin1String(folder));
    for (const char *row : KassirRows)
        exec(QString::fromUtf8(row));
    // The node comes before the process, because the process row stores the node's id in tree_id;
    // that link is what ties reports of this process to the list.
    node = env->addNode(env->testFolderId(), QStringLiteral("Отчёт кассира"), 11004, QStringLiteral("TFormScsReportKassir"),
                        QStringLiteral("scs_sp_.bpl"));
    env->reloadTree();
    exec(QStringLiteral("INSERT INTO flow_process_in (id, kod, name, pd_class, tree_id, tree_num, is_loged, not_close, is_mark_delete, is_auto) "
                        "VALUES (%1, 'KASSIR', 'Отчет кассира', 'TpdScsReportKassir', %2, 11004, 0, 0, 0, 0)")
             .arg(Process)
             .arg(IDToStr(node->GetID())));
    session()->Commit();
    env->clearMessages();
    infos.clear();
    oldInfo = SetShowInfoHandler([this](const QString &text) { infos << text; });
}

void TestScsReportKassirList::cleanup()
{
    SetShowInfoHandler(oldInfo);
    // The environment may be absent when init() failed early, and session() is used only when it
    // exists. The progress callback has to go because it captures a local variable of its case by
    // reference.
    if (env)
        session()->OnProgress = nullptr;
    for (const QString &name : std::as_const(bundled))
        ZelmarBin().Put(name, QString());
    bundled.clear();
    // Clears the dialog runner, which is global and would otherwise outlast the case that
    // registered the flow procedures.
    FlowDialogRunner() = {};
    params.reset();
    node = nullptr;
    dropEnv();
}

// Creates the list for a chooser mode, with listParam holding the values of that mode. The
// beforeShow callback runs between creation and show(), so a case can change the column layout
// that the first showing will meet. Returns null when the window is never exposed.
std::unique_ptr<TFormScsReportKassir> TestScsReportKassirList::openList(int listType, const QVariant &listParam,
                                                                        const std::function<void(TFormScsReportKassir *)> &beforeShow)
{
    params = std::make_unique<TParamsDBGrid>();
    params->TreeNode = node;
    params->ListType = listType;
    params->ListParam = listParam;
    std::unique_ptr<TFormScsReportKassir> list(static_cast<TFormScsReportKassir *>(
        TFormBaseDBGrid::CreateWithParams(&TFormScsReportKassir::staticMetaObject, params.get(), QStringLiteral("DEF"))));
    list->ListType = listType;
    list->resize(1100, 420);
    if (beforeShow)
        beforeShow(list.get());
    list->show();
    if (!QTest::qWaitForWindowExposed(list.get()))
        return nullptr;
    return list;
}

// Runs the statements in order, so rows that others refer to come first. Nothing is committed
// here; the caller does that.
void TestScsReportKassirList::execAll(const QStringList &rows)
{
    for (const QString &row : rows)
        exec(row);
}

// The recount and the registrar number start from the current row, so cases call this just before
// the action.
void TestScsReportKassirList::selectRowOf(TFormScsReportKassir *list, int id)
{
    QVERIFY(list->LocateValue(QStringLiteral("ID"), QVariant::fromValue(TObjectID::fromInt(id))));
}

// The max() calls make the query return one row even when the report has no USD row; the sums then
// read as -1, which cannot be taken for stored zeros.
QString TestScsReportKassirList::cashOf(int report)
{
    return plain(QStringLiteral("select coalesce(max(psum_curr_in), -1) || '/' || coalesce(max(psum_curr_oborot_in), -1) || '/' "
                                "|| coalesce(max(psum_curr_oborot_out), -1) || '/' || coalesce(max(psum_curr_out), -1) "
                                "from scs_money_kassir where currency_id = 9881 and scs_report_to_airline_id = %1")
                     .arg(report))
        .toString();
}

namespace {

// Walks the grid by making each row current in turn, so the current row is the last one
// afterwards. Sorting removes the dependence on grid order; it is a text sort, which suits the
// four-digit ids used here.
QStringList idsOf(TFormScsReportKassir *list)
{
    QStringList ids;
    for (int r = 0; r < list->RowCount(); ++r) {
        list->DBGrid()->setCurrentSourceRow(r, 0);
        ids << list->CurrentFieldValue(QStringLiteral("ID")).toString();
    }
    ids.sort();
    return ids;
}

// Presses the recount's shortcut in the grid, as a user does.
void pressRecount(TFormScsReportKassir *list)
{
    list->DBGrid()->setFocus();
    QTest::keyClick(list->DBGrid(), Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
}

} // namespace

// Each report differs from the wanted one in a single property where possible, so a lost condition
// of a mode shows as an extra id.
void TestScsReportKassirList::theModesGiveTheirReports()
{
    execAll({reportRow(9601, Mol, QStringLiteral("2024-03-01")), reportRow(9602, Mol, QStringLiteral("2024-03-02")),
             // in work: no chooser offers it
             reportRow(9603, Mol, QStringLiteral("2024-03-03"), 1),
             // of the other sub-division
             reportRow(9604, OtherMol, QStringLiteral("2024-03-02")),
             // outside the period
             reportRow(9605, Mol, QStringLiteral("2024-04-01"))});
    // Report 9605 is now both outside the period and already in a report, so modes 2 and 5 have
    // two grounds to leave it out, while mode 3 must still show it.
    exec(QStringLiteral("update scs_report_to_airline set in_report = 1 where scs_report_to_airline_id = 9605"));
    // airline 555: 9601 has a sale free, 9602 only one already in an airline report, 9604 one free
    exec(QStringLiteral("INSERT INTO scs_report_to_airline (scs_report_to_airline_id, kod_avia, org_id, num, dat_begin, dat_end, status, owner) "
                        "VALUES (9690, '555', 9884, 1, '2024-03-01', '2024-03-31', 1, 'ADMIN')"));
    // Four sales decide mode 5. Report 9602 has a sale of 555, but it belongs to airline report
    // 9690, and a free sale, but of 628; neither alone may let it through. The condition has to
    // hold for one and the same sale.
    execAll(cashSale(9701, 9601, 10, false, QStringLiteral("555")));
    execAll(cashSale(9702, 9602, 10, false, QStringLiteral("555"), QStringLiteral("9690")));
    execAll(cashSale(9703, 9602, 10, false, QStringLiteral("628")));
    execAll(cashSale(9704, 9604, 10, false, QStringLiteral("555")));
    session()->Commit();
    // A null QTime with a valid date gives midnight, so the period runs from the start of March 1
    // to the start of March 31.
    const QVariant march1 = QDateTime(QDate(2024, 3, 1), QTime());
    const QVariant march31 = QDateTime(QDate(2024, 3, 31), QTime());

    // 2: closed, not in a report, in the period, of the sub-division
    auto list = openList(2, QVariantList {march1, march31, QVariant::fromValue(TObjectID::fromInt(Pdr))});
    QVERIFY(list);
    saveScreenshot(list.get(), QStringLiteral("scs_report_kassir_list"));
    QCOMPARE(list->windowTitle(), QStringLiteral("Отчёт кассира"));
    QCOMPARE(idsOf(list.get()), (QStringList {QStringLiteral("9601"), QStringLiteral("9602")}));
    list.reset();
    // 3: every report of the node's processes
    list = openList(3);
    // Airline report 9690 has no flow process and must not appear among these five.
    QCOMPARE(idsOf(list.get()),
             (QStringList {QStringLiteral("9601"), QStringLiteral("9602"), QStringLiteral("9603"), QStringLiteral("9604"),
                           QStringLiteral("9605")}));
    list.reset();
    // 4: the node whose id is the first value
    list = openList(4, QVariantList {QVariant::fromValue(node->GetID())});
    // The same five reports as in mode 3, since all of them belong to the one process tied to this
    // node.
    QCOMPARE(idsOf(list.get()).size(), 5);
    list.reset();
    // 5: closed, free, in the period, of the sub-division, with a free sale of 555: only 9601
    list = openList(5, QVariantList {march1, march31, QVariant::fromValue(TObjectID::fromInt(Pdr)), QStringLiteral("555")});
    QCOMPARE(idsOf(list.get()), (QStringList {QStringLiteral("9601")}));
    QVERIFY(!list->HasBookmarks());
    list.reset();
    // 5 with any sub-division: 9604 too
    list = openList(5, QVariantList {march1, march31, QVariant::fromValue(TObjectID::fromInt(0)), QStringLiteral("555")});
    QCOMPARE(idsOf(list.get()), (QStringList {QStringLiteral("9601"), QStringLiteral("9604")}));
    QVERIFY2(errors().isEmpty(), qPrintable(errors().join(u'|')));
}

// Opens the list three times: with the setting untouched, with SCS_USE_KASSA set to 1, and again
// with one fiscal column taken out of the layout.
void TestScsReportKassirList::theFiscalColumnsHideInFiscalMode()
{
    execAll({reportRow(9601, Mol, QStringLiteral("2024-03-01"))});
    session()->Commit();
    // False means either hidden or absent, so the absent column is checked by its index of -1
    // further down.
    const auto shown = [](TFormScsReportKassir *list, const char *field) {
        const int column = list->DBGrid()->columnByField(QLatin1String(field));
        return column >= 0 && list->DBGrid()->column(column).visible;
    };
    {
        auto list = openList();
        QVERIFY(list);
        for (const char *field : {"FrNum", "FrOpenDat", "FrDat"})
            QVERIFY2(shown(list.get(), field), field);
        QVERIFY(!shown(list.get(), "KodAvia"));
        // the files of airline reports are not offered here
        QVERIFY(!list->pmSaveBSP->isVisible());
        QVERIFY(!list->pmLoadBSP->isVisible());
        QVERIFY(!list->pmSaveXML->isVisible());
    }
    // Set and committed between two lists, since the second one is a new form that has to meet the
    // new value as it opens.
    SetConstValue(session(), QStringLiteral("SCS_USE_KASSA"), QStringLiteral("1"));
    session()->Commit();
    auto list = openList();
    QVERIFY(list);
    for (const char *field : {"FrNum", "FrOpenDat", "FrDat", "KodAvia"})
        QVERIFY2(!shown(list.get(), field), field);
    saveScreenshot(list.get(), QStringLiteral("scs_report_kassir_list_fiscal"));
    list.reset();
    // a layout without one of the columns still opens
    auto bare = openList(0, QVariant(), [](TFormScsReportKassir *form) {
        // Removed before the first showing, so hiding the fiscal columns has to cope with FrDat
        // not being found and still hide FrNum.
        form->DBGrid()->removeColumn(form->DBGrid()->columnByField(QStringLiteral("FrDat")));
    });
    QVERIFY(bare);
    QCOMPARE(bare->DBGrid()->columnByField(QStringLiteral("FrDat")), -1);
    QVERIFY(!shown(bare.get(), "FrNum"));
    QCOMPARE(bare->RowCount(), 1);
    QVERIFY2(errors().isEmpty(), qPrintable(errors().join(u'|')));
}

// With no current row the shortcut has nothing to start from: it must give neither an error nor an
// information text, and create no cash rows.
void TestScsReportKassirList::recountOnAnEmptyListDoesNothing()
{
    auto list = openList();
    QVERIFY(list);
    QCOMPARE(list->RowCount(), 0);
    pressRecount(list.get());
    QVERIFY2(errors().isEmpty(), qPrintable(errors().join(u'|')));
    QVERIFY(infos.isEmpty());
    QCOMPARE(plain(QStringLiteral("select count(*) from scs_money_kassir")).toInt(), 0);
}

// The cash row of 9602 points to book 9661, which forbids the recount. A recount would have given
// 9602 the sums 150, 20, 0 and 170, so zeros in both 9602 and 9603 show that the run ended before
// writing anything.
void TestScsReportKassirList::aBookedCurrentReportIsNotRecounted()
{
    execAll({reportRow(9601, Mol, QStringLiteral("2024-03-01")), reportRow(9602, Mol, QStringLiteral("2024-03-02")),
             reportRow(9603, Mol, QStringLiteral("2024-03-03")),
             "INSERT INTO flow_process_in (id, kod, name) VALUES (9551, 'BOOK', 'Кассовая книга')",
             "INSERT INTO scs_money_kassa_book (scs_money_kassa_book_id, currency_id, dat, status, num, flow_process_in_id) "
             "VALUES (9661, 9881, '2024-03-02', 2, 1, 9551)",
             cashRow(9801, 9601, 100, 50, 150), cashRow(9802, 9602, 0, 0, 0, QStringLiteral("9661")),
             cashRow(9803, 9603, 0, 0, 0)});
    execAll(cashSale(9711, 9602, 20));
    session()->Commit();
    auto list = openList();
    QVERIFY(list);
    selectRowOf(list.get(), 9602);
    pressRecount(list.get());
    QCOMPARE(errors(), (QStringList {QStringLiteral("Пересчет невозможен. Сформирована кассовая книга")}));
    QCOMPARE(cashOf(9602), QStringLiteral("0.000000/0.000000/0.000000/0.000000"));
    QCOMPARE(cashOf(9603), QStringLiteral("0.000000/0.000000/0.000000/0.000000"));
}

// The run starts at the current report 9602 and goes on to the later one, taking the opening rest
// from the closing rest of the report before.
void TestScsReportKassirList::threeReportsCarryTheRestsOver()
{
    // 9601 closes with 100 + 50 = 150; 9602 takes 20 in and pays 5 back: 150 + 20 - 5 = 165;
    // 9603 has no sales: it opens and closes with 165.
    execAll({reportRow(9601, Mol, QStringLiteral("2024-03-01")), reportRow(9602, Mol, QStringLiteral("2024-03-02")),
             reportRow(9603, Mol, QStringLiteral("2024-03-03")), cashRow(9801, 9601, 100, 50, 150),
             cashRow(9802, 9602, 1, 1, 1), cashRow(9803, 9603, 7, 7, 7)});
    execAll(cashSale(9711, 9602, 20));
    execAll(cashSale(9712, 9602, 5, true));
    session()->Commit();
    auto list = openList();
    QVERIFY(list);
    // Report 9601 is not current, so it only supplies its closing 150 and must keep its own sums.
    // The stored 1s and 7s of the other two have to be overwritten.
    selectRowOf(list.get(), 9602);
    pressRecount(list.get());
    QVERIFY2(errors().isEmpty(), qPrintable(errors().join(u'|')));
    QCOMPARE(cashOf(9601), QStringLiteral("100.000000/50.000000/0.000000/150.000000"));
    QCOMPARE(cashOf(9602), QStringLiteral("150.000000/20.000000/5.000000/165.000000"));
    QCOMPARE(cashOf(9603), QStringLiteral("165.000000/0.000000/0.000000/165.000000"));
}

// Each report is committed on its own: the refusal at 9603 must not undo 9602, and 9604 behind it
// must not be reached.
void TestScsReportKassirList::aBookedLaterReportStopsTheRunKeepingTheOnesBefore()
{
    // 9602 recounts to 150 + 20 = 170 and is committed; 9603 is booked: the run stops there
    // with the refusal and 9603 keeps what it had.
    execAll({reportRow(9601, Mol, QStringLiteral("2024-03-01")), reportRow(9602, Mol, QStringLiteral("2024-03-02")),
             reportRow(9603, Mol, QStringLiteral("2024-03-03")), reportRow(9604, Mol, QStringLiteral("2024-03-04")),
             "INSERT INTO flow_process_in (id, kod, name) VALUES (9551, 'BOOK', 'Кассовая книга')",
             "INSERT INTO scs_money_kassa_book (scs_money_kassa_book_id, currency_id, dat, status, num, flow_process_in_id) "
             "VALUES (9661, 9881, '2024-03-03', 2, 1, 9551)",
             cashRow(9801, 9601, 100, 50, 150), cashRow(9802, 9602, 0, 0, 0),
             cashRow(9803, 9603, 3, 0, 3, QStringLiteral("9661")), cashRow(9804, 9604, 4, 0, 4)});
    execAll(cashSale(9711, 9602, 20));
    session()->Commit();
    auto list = openList();
    QVERIFY(list);
    selectRowOf(list.get(), 9602);
    pressRecount(list.get());
    QCOMPARE(errors(), (QStringList {QStringLiteral("Пересчет невозможен. Сформирована кассовая книга")}));
    // Drops whatever the run left uncommitted, so the sums below are the ones really stored.
    session()->Rollback();
    QCOMPARE(cashOf(9602), QStringLiteral("150.000000/20.000000/0.000000/170.000000"));
    // Without the stop it would open with 170, the closing rest of 9602, and 9604 would follow.
    QCOMPARE(cashOf(9603), QStringLiteral("3.000000/0.000000/0.000000/3.000000"));
    QCOMPARE(cashOf(9604), QStringLiteral("4.000000/0.000000/0.000000/4.000000"));
}

// Cancelling is looked at before a report is started, so the report already done stays committed
// and the next one keeps its sums.
void TestScsReportKassirList::theProgressCancelStopsBetweenReports()
{
    execAll({reportRow(9601, Mol, QStringLiteral("2024-03-01")), reportRow(9602, Mol, QStringLiteral("2024-03-02")),
             reportRow(9603, Mol, QStringLiteral("2024-03-03")), cashRow(9801, 9601, 100, 50, 150),
             cashRow(9802, 9602, 0, 0, 0), cashRow(9803, 9603, 9, 0, 9)});
    session()->Commit();
    QStringList calls;
    // The callback answers through the cancel reference. Calls with an empty text are the closing
    // ones and are not cancelled; position 1 is the second report, as counting starts from 0.
    session()->OnProgress = [&calls](QObject *, const QString &text, bool &cancel, int percent, int position) {
        calls << QStringLiteral("%1|%2|%3").arg(text).arg(percent).arg(position);
        if (position == 1 && !text.isEmpty())
            cancel = true;
    };
    auto list = openList();
    QVERIFY(list);
    selectRowOf(list.get(), 9602);
    pressRecount(list.get());
    QVERIFY2(errors().isEmpty(), qPrintable(errors().join(u'|')));
    // two reports from 9602 on: 0 % before the first, 50 % before the second (cancelled), then
    // the window closes
    const QStringList recount = calls.filter(QStringLiteral("Пересчет остатков"));
    QCOMPARE(recount, (QStringList {QStringLiteral("Пересчет остатков. Всего 2|0|0"), QStringLiteral("Пересчет остатков. Всего 2|50|1")}));
    QCOMPARE(calls.value(calls.size() - 1), QStringLiteral("|0|0"));
    session()->Rollback();
    // Report 9602 has no sales, so it opens and closes with the 150 carried from 9601; 9603 still
    // holds its 9.
    QCOMPARE(cashOf(9602), QStringLiteral("150.000000/0.000000/0.000000/150.000000"));
    QCOMPARE(cashOf(9603), QStringLiteral("9.000000/0.000000/0.000000/9.000000"));
}

// Chooses the second of two registrar numbers for report 9602 and checks that 9601 is left without
// one.
void TestScsReportKassirList::theRegistrarNumberGoesToTheCurrentRowOnly()
{
    execAll({reportRow(9601, Mol, QStringLiteral("2024-03-01")), reportRow(9602, Mol, QStringLiteral("2024-03-02"))});
    session()->Commit();
    auto list = openList();
    QVERIFY(list);
    selectRowOf(list.get(), 9602);
    QStringList offered;
    QString title;
    // The answer is set up before the action is triggered, because the dialog is modal and
    // trigger() returns only after it has closed.
    answerModal([&](QWidget *w) {
        auto *dialog = qobject_cast<TFormBaseParameterList *>(w);
        QVERIFY(dialog);
        title = dialog->windowTitle();
        for (int i = 0; i < dialog->cbParam()->count(); ++i)
            offered << dialog->cbParam()->itemText(i);
        saveScreenshot(dialog, QStringLiteral("scs_report_kassir_frnum"));
        // Index 1 is SIM0002; taking the second entry shows that the choice is used and not just
        // the preselected first one.
        dialog->cbParam()->setCurrentIndex(1);
        dialog->btnOk()->click();
    });
    list->pmFrNum->trigger();
    QVERIFY2(errors().isEmpty(), qPrintable(errors().join(u'|')));
    QCOMPARE(title, QStringLiteral("Номер ФР "));
    QCOMPARE(offered, (QStringList {QStringLiteral("SIM0001"), QStringLiteral("SIM0002")}));
    session()->Rollback();
    // A null number is turned into "-", since list() would skip it and the result would not show
    // which report got the number. The inner query fixes the order, giving "-" for 9601 and then
    // SIM0002 for 9602.
    QCOMPARE(plain(QStringLiteral("select list(coalesce(fr_num, '-'), ',') from (select fr_num from scs_report_to_airline "
                                  "where scs_report_to_airline_id in (9601, 9602) order by scs_report_to_airline_id)"))
                 .toString(),
             QStringLiteral("-,SIM0002"));
}

void TestScsReportKassirList::aCancelledChoiceChangesNothing()
{
    execAll({reportRow(9601, Mol, QStringLiteral("2024-03-01"), 2, QStringLiteral("OLD1"))});
    session()->Commit();
    auto list = openList();
    QVERIFY(list);
    answerModal([&](QWidget *w) {
        auto *dialog = qobject_cast<TFormBaseParameterList *>(w);
        QVERIFY(dialog);
        // An entry is picked before the dialog is rejected, so the case shows that the pick alone
        // has no effect. OLD1 is not among the registrar numbers offered, so any write would
        // change it.
        dialog->cbParam()->setCurrentIndex(0);
        dialog->reject();
    });
    list->pmFrNum->trigger();
    session()->Rollback();
    QCOMPARE(plain(QStringLiteral("select fr_num from scs_report_to_airline where scs_report_to_airline_id = 9601")).toString(),
             QStringLiteral("OLD1"));
}

// Puts a column file and a list query into the bundle so that the list opens on a user layout,
// then checks that the registrar action answers with a text instead of a dialog.
void TestScsReportKassirList::anExternalListOffersNoRegistrarNumber()
{
    execAll({reportRow(9601, Mol, QStringLiteral("2024-03-01"), 2, QStringLiteral("OLD1"))});
    session()->Commit();
    // the list on a user column layout: the column file and the list query of its settings
    QString base;
    QString name;
    {
        // A first list is opened only to learn where its settings live. It must not use a column
        // file yet, which shows that the bundle entries below are what switches the layout.
        auto probe = openList();
        QVERIFY(probe);
        QVERIFY(!probe->UsesColumnFile());
        base = probe->Settings()->SettingsBase();
        name = probe->Settings()->SettingsName();
    }
    // The base path ends with the settings name, so cutting that many characters leaves the folder
    // with its separator.
    const QString folder = base.left(base.size() - name.size());
    // One line of the column file: 22 fields separated by tabs, with the id in the first and the
    // seventh. The field name must match an alias of the list query, ID or FR_NUM here.
    const auto column = [](int id, const char *caption, const char *field) {
        return QStringList {QString::number(id), QString::fromUtf8(caption), QLatin1String(field), QStringLiteral("120"),
                            QString(), QStringLiteral("0"), QString::number(id), QStringLiteral("0"), QStringLiteral("0"),
                            QStringLiteral("0"), QString(), QString(), QStringLiteral("0"), QStringLiteral("0"),
                            QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("0"),
                            QStringLiteral("0"), QString(), QStringLiteral("0"), QStringLiteral("0")}
            .join(u'\t');
    };
    // Recorded before the entries are put in, so cleanup() empties them even when a check below
    // fails.
    bundled = QStringList {base + QStringLiteral(".column"), folder + QStringLiteral("0.sql")};
    ZelmarBin().Put(bundled.at(0), QStringList {column(1, "Код", "ID"), column(2, "Номер ФР", "FR_NUM")}.join(QStringLiteral("\r\n")));
    ZelmarBin().Put(bundled.at(1), QStringLiteral("Result = 'select scs_report_to_airline_id ID, fr_num FR_NUM from "
                                                  "scs_report_to_airline';"));
    auto list = openList();
    QVERIFY(list);
    QVERIFY(list->UsesColumnFile());
    QCOMPARE(list->RowCount(), 1);
    saveScreenshot(list.get(), QStringLiteral("scs_report_kassir_list_external"));
    QStringList opened;
    // Any dialog that does open is noted and closed, so a wrong offer fails the comparison below
    // instead of blocking the run.
    answerModal([&opened](QWidget *w) {
        opened << QLatin1String(w->metaObject()->className());
        w->close();
    });
    list->pmFrNum->trigger();
    QVERIFY2(errors().isEmpty(), qPrintable(errors().join(u'|')));
    QCOMPARE(infos, (QStringList {QStringLiteral("ф-ия не доступна на внешнем списке")}));
    // no choice was offered and the report keeps its number
    QVERIFY2(opened.isEmpty(), qPrintable(opened.join(u'|')));
    session()->Rollback();
    QCOMPARE(plain(QStringLiteral("select fr_num from scs_report_to_airline where scs_report_to_airline_id = 9601")).toString(),
             QStringLiteral("OLD1"));
}

// Opens the list inside the main window and double-clicks the row of 9602, expecting the dialog
// for that very report.
void TestScsReportKassirList::aRowOpensInTheCashierReportDialog()
{
    // the reports' process opens its documents in the cashier report dialog
    exec(QStringLiteral("update flow_process_in set form = 'TFormScsReportDlgKassir' where id = %1").arg(Process));
    execAll({reportRow(9601, Mol, QStringLiteral("2024-03-01")), reportRow(9602, Mol, QStringLiteral("2024-03-02"))});
    session()->Commit();
    // Opening a document goes through the flow procedures and hooks, which init() does not
    // register; the dialog's texts are loaded for the same reason.
    RegisterFlowStdProcs();
    RegisterFlowOperationHooks();
    LoadNamedTextFolder(sourceDir() + QStringLiteral("/sales/reports/windows/texts/"));
    // the list in its window of the main window, as the navigation tree opens it
    auto *list = qobject_cast<TFormScsReportKassir *>(
        TFormBaseDBGrid::CreateMDI(&TFormScsReportKassir::staticMetaObject, env->mdiArea(), node));
    QVERIFY(list);
    env->mainWindow()->resize(1200, 500);
    env->mainWindow()->show();
    list->show();
    QVERIFY(QTest::qWaitForWindowExposed(env->mainWindow()));
    QCoreApplication::processEvents();
    QCOMPARE(list->RowCount(), 2);
    selectRowOf(list, 9602);
    // Sets the modal answer, performs the action and returns what was seen, as class|id|number.
    // The dialog is modal, so seen is filled by the time how() returns. An unexpected window
    // leaves only its class name, and an empty result means that nothing opened.
    const auto openRow = [&](const std::function<void()> &how) {
        QString seen;
        answerModal([&seen](QWidget *modal) {
            auto *dlg = qobject_cast<TFormScsReportDlgKassir *>(modal);
            seen = QLatin1String(modal->metaObject()->className());
            if (dlg && dlg->KassirReport())
                seen += QStringLiteral("|%1|%2").arg(IDToStr(dlg->KassirReport()->GetID())).arg(dlg->KassirReport()->Num());
            if (dlg) {
                saveScreenshot(dlg, QStringLiteral("scs_report_kassir_list_dialog"));
                dlg->btnCancel()->click();
            } else {
                modal->close();
            }
        });
        how();
        return seen;
    };
    TbrxDBGrid *grid = list->DBGrid();
    // a double click on the row
    const QString clicked = openRow([grid] {
        // The source row is mapped through the proxy to a view index, as sorting or filtering may
        // place it elsewhere. The click goes to the viewport, because item views take their mouse
        // events there.
        const int row = grid->currentSourceRow();
        const QRect rect = grid->view()->visualRect(grid->proxy()->indexOfSourceRow(row, grid->visibleColumns().first()));
        QTest::mouseDClick(grid->view()->viewport(), Qt::LeftButton, {}, rect.center());
    });
    QVERIFY2(errors().isEmpty(), qPrintable(errors().join(u'|')));
    QCOMPARE(clicked, QStringLiteral("TFormScsReportDlgKassir|9602|9602"));
    // The list is held by a bare pointer here. The subwindow is its parent and deletes it too, so
    // only one of the two may be deleted.
    if (QMdiSubWindow *window = list->MdiSubWindow())
        delete window;
    else
        delete list;
}

// Sets the two checks to opposite values, closes the list and looks at a newly created one, whose
// checks can then come only from what was stored. Opposite values also reveal one check being
// stored in place of the other.
void TestScsReportKassirList::theStoredChecksAreKeptBetweenRuns()
{
    execAll({reportRow(9601, Mol, QStringLiteral("2024-03-01"))});
    session()->Commit();
    // both ways round, so that what an earlier run kept decides nothing
    for (const bool on : {true, false}) {
        {
            auto list = openList();
            QVERIFY(list);
            QAction *multi = list->MenuItem(QStringLiteral("pmMultiSelect"));
            QVERIFY(multi->isVisible());
            QVERIFY(!list->pmRefreshOnActivate->isVisible());
            // Triggering toggles the check, so it is done only when the kept state differs from
            // the wanted one.
            if (multi->isChecked() != on)
                multi->trigger();
            QCOMPARE(list->DBGrid()->isMultiSelect(), on);
            list->pmRefreshOnActivate->setChecked(!on);
            list->close();
        }
        auto list = openList();
        QVERIFY(list);
        QCOMPARE(list->MenuItem(QStringLiteral("pmMultiSelect"))->isChecked(), on);
        QCOMPARE(list->DBGrid()->isMultiSelect(), on);
        QCOMPARE(list->pmRefreshOnActivate->isChecked(), !on);
        list->close();
    }
    QVERIFY2(errors().isEmpty(), qPrintable(errors().join(u'|')));
}

// The second report is committed after the list was read, so it can appear only through a new
// read.
void TestScsReportKassirList::aChangedTabSetRefreshesTheList()
{
    execAll({reportRow(9601, Mol, QStringLiteral("2024-03-01"))});
    session()->Commit();
    auto list = openList();
    QVERIFY(list);
    QCOMPARE(list->RowCount(), 1);
    // a report made elsewhere meanwhile
    execAll({reportRow(9602, Mol, QStringLiteral("2024-03-02"))});
    session()->Commit();
    QTabBar *sheets = list->ListSet();
    QVERIFY(sheets);
    sheets->addTab(QStringLiteral("Вторая"));
    sheets->show();
    // Adding and showing a tab must not read the list again; only the change of the current tab
    // below does.
    QCOMPARE(list->RowCount(), 1);
    QTest::mouseClick(sheets, Qt::LeftButton, {}, sheets->tabRect(1).center());
    QCOMPARE(sheets->currentIndex(), 1);
    QVERIFY2(errors().isEmpty(), qPrintable(errors().join(u'|')));
    QCOMPARE(idsOf(list.get()), (QStringList {QStringLiteral("9601"), QStringLiteral("9602")}));
}

namespace {

// The filter frame of the list with the condition a case gives it.
class TestFilterFrame : public TListFilterFrame
{
public:
    // Keeps a pointer to the case's string, so the case can change the condition later without
    // replacing the frame; the string has to outlive the frame.
    explicit TestFilterFrame(QString *where) : m_where(where) { }
    // The text is a fragment to append to an existing condition, which is why the case gives it a
    // leading " and ".
    QString GetWhereStr() const override { return *m_where; }
    QString GetDescription() const override { return m_where->isEmpty() ? QString() : QStringLiteral("Отбор"); }

private:
    QString *m_where;
};

// Sends the deactivation and activation events straight to the form, without relying on the window
// system. sendEvent() delivers at once, so the list has already reacted when this returns.
void activateAgain(QWidget *form)
{
    QEvent leave(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(form, &leave);
    QEvent back(QEvent::WindowActivate);
    QCoreApplication::sendEvent(form, &back);
}

} // namespace

// Runs the same activation twice, first with a filter confirmed without a condition and then with
// one, adding a report before each, so the row count tells whether the list was read again.
void TestScsReportKassirList::activationRefreshesOnlyAFilteredList()
{
    execAll({reportRow(9601, Mol, QStringLiteral("2024-03-01"))});
    session()->Commit();
    QString where;
    // The frame maker is global. The guard below puts the old one back on every way out, including
    // a failed check, and as it is declared before the lists, it is destroyed after them.
    const TListFilterFrameMaker kept = ListFilterFrameMaker();
    ListFilterFrameMaker() = [&where](TFormBaseDBGrid *, const QString &, bool) -> TListFilterFrame * {
        return new TestFilterFrame(&where);
    };
    struct Restore
    {
        TListFilterFrameMaker kept;
        ~Restore() { ListFilterFrameMaker() = kept; }
    } restore {kept};
    QString base;
    {
        auto probe = openList();
        QVERIFY(probe);
        base = probe->Settings()->SettingsBase();
    }
    bundled = QStringList {base + QStringLiteral(".filter")};
    // The list gets a filter frame once its settings have a .filter entry; the probe above
    // supplied the path for it.
    ZelmarBin().Put(bundled.at(0), QStringLiteral("[Filter]"));
    auto list = openList();
    QVERIFY(list);
    QVERIFY(list->FilterFrame());
    // the user confirms the filter without a condition
    list->FilterConfirmed();
    QCOMPARE(list->RowCount(), 1);
    // Unticked by hand, so that a check found set later must come from the list itself.
    list->pmRefreshOnActivate->setChecked(false);
    execAll({reportRow(9602, Mol, QStringLiteral("2024-03-02"))});
    session()->Commit();
    activateAgain(list.get());
    // Report 9602 is already committed, so a count still at 1 proves that activation did not read
    // the list.
    QCOMPARE(list->RowCount(), 1);
    QVERIFY(!list->pmRefreshOnActivate->isChecked());
    // with a condition applied the list is read again when the window comes back
    where = QStringLiteral(" and 1=1 ");
    list->FilterConfirmed();
    // Confirming reads the list itself and picks up 9602; report 9603, added next, is left for the
    // activation to find.
    QCOMPARE(list->RowCount(), 2);
    execAll({reportRow(9603, Mol, QStringLiteral("2024-03-03"))});
    session()->Commit();
    activateAgain(list.get());
    QVERIFY2(errors().isEmpty(), qPrintable(errors().join(u'|')));
    QCOMPARE(idsOf(list.get()), (QStringList {QStringLiteral("9601"), QStringLiteral("9602"), QStringLiteral("9603")}));
    // The case only ever unticked this, so applying a condition has switched it on.
    QVERIFY(list->pmRefreshOnActivate->isChecked());
}

QTEST_MAIN(TestScsReportKassirList)
#include "tst_scs_report_kassir_list.moc"
