// The inspector's report list on a real database, driven through its widgets: "Сформировать
// номера" with a sale out of any register, the question when the positions are there already,
// the numbering within each register; the return of a processed sale to the differences with
// the renumbering of its register, all or nothing (screenshots in the build folder).
#include "scs_reports_windows_fixture.h"

#include <sales/office/windows/scs_frame_sale.h>
#include <sales/reports/windows/scs_bsp_forms.h>
#include <sales/reports/windows/scs_office_widgets.h>
#include <sales/reports/windows/scs_report_prov_forms.h>
#include <sales/reports/windows/scs_report_prov_wizard.h>

#include <sales/model/scs_pd_sale_prov_work.h>
#include <sales/model/scs_sale.h>
#include <sales/reports/scs_pd_report_prov.h>
#include <refbooks/sprstd_constants.h>
#include <flow/exchange/flow_std_procs.h>
#include <flow/flow_operations.h>

#include <forms/base/params_edit.h>
#include <forms/controls/brx_db_controls.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/grid_proxy_model.h>
#include <forms/grid/grid_view.h>
#include <forms/lists/nsi_select.h>
#include <core/model/pd_list_dataset.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/lists/form_base_db_grid.h>
#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_tree.h>
#include <testing/widget_test.h>

#include <QAction>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <memory>

using namespace zelmar::testing;

namespace {

// Fixed ids shared by the SQL text and the object calls. init() inserts the rows behind them, and
// some queries repeat them as literals (9601 in provSale() and positions(), 9411 and 9412 in
// init()), so changing a constant here means changing those literals too.
constexpr int Process = 9550;
constexpr int Report = 9601;
constexpr int ReestrR = 9411;
constexpr int ReestrS = 9412;

// A sale of the inspector report: register (0: none), check status and position.
QString provSale(int id, int reestr, int status, int position)
{
    // Builds the INSERT without running it; callers pass it to execAll(). Register 0 becomes SQL
    // null, while position 0 is stored as 0. The ticket number is 5550000000 + id, so sale 9702 is
    // 5550009702, the number the error text and the wizard show later. That sum exceeds a 32-bit
    // int, hence the LL suffix. The date 2024-03-05 lies within the March period of the report
    // that init() creates.
    return QStringLiteral("INSERT INTO scs_sale (scs_sale_id, status, kod_avia, num, sabre_num, type_operation_id, cur_fare_id, "
                          "dat, report_prov_id, scs_reestr_proverka_id, prov_status, num_pz_in_reestr, owner) VALUES (%1, 1, '555', "
                          "%2, '%2', 9861, 9881, '2024-03-05', 9601, %3, %4, %5, 'ADMIN')")
        .arg(id)
        .arg(5550000000LL + id)
        .arg(reestr ? QString::number(reestr) : QStringLiteral("null"))
        .arg(status)
        .arg(position);
}

} // namespace

// Each test starts from one empty March report and two registers, R and S, committed by init(). A
// test adds its sales with execAll() and provSale(), commits them, opens the list or the dialog
// (or loads the report object directly), triggers an action and compares the outcome through
// positions(), errors() and infos. The list and dialog a test opens are its locals, so they are
// destroyed before cleanup() frees the parameters and the report they were given.
class TestScsReportProvForms : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestScsReportProvForms() : ListFormFixture(QStringLiteral("scs_report_prov_forms")) { }

private Q_SLOTS:
    void init();
    void cleanup();
    void aSaleWithoutARegisterIsRefused();
    void numberedAlreadyAsksAndNoKeepsThem();
    void positionsRunWithinEachRegister();
    void theBspExportWritesTheProcessedListInRegisterOrder();
    void aReturnedSaleMovesTheRestOfItsRegisterDown();
    void aFailingRenumberingLeavesEveryPositionAsItWas();
    // the report dialog
    void loadingWithABadPeriodIsRefused();
    void deleteInEachTabMovesTheSale();
    void anETicketWithTwoPaymentsIsLeftUnprocessed();
    void changingTheRegisterNeedsMultiSelection();
    void savingCountsTheProcessedSales();
    void aPaperTicketOfAnotherPayTypeIsRefused();
    void anUnknownAirlineCodeIsRefused();
    void editInTheWorkTabRunsTheWizardOnTheSale();
    void viewInEachTabShowsTheSaleInViewMode();
    void theDeleteKeyWorksInTheReadOnlyGrids();

private:
    std::unique_ptr<TFormScsReportDlgProv> openDialog();
    // Makes the row of the sale current in the frame, as a click on it does.
    static void goToSale(TFrameGridCommon *frame, int saleId);
    // The form gets the parameters as a raw pointer, and the parameters get the report the same
    // way. Both therefore live in the fixture, outlast the form returned by openDialog(), and are
    // freed in the reverse order of their creation.
    std::unique_ptr<TpdScsReportProv> dlgReport;
    std::unique_ptr<TParamsEdit> dlgParams;
    // Texts of the information messages, collected by the handler that init() installs. They are
    // kept apart from errors(), so a test can tell a notice from a refusal.
    QStringList infos;
    // The handler that was active before init(). cleanup() puts it back, because the replacement
    // captures this object and writes into infos.
    TShowInfoHandler oldInfo;
    std::unique_ptr<TFormScsReportProv> openList();
    void execAll(const QStringList &rows);
    // "id:position:status" of the report's sales in the order of ids, as committed; in the
    // working session's transaction when told.
    QString positions(bool working = false);
    QStringList errors() const { return env->messages(); }

    TpdTree *node = nullptr;
    // Owned here because the list form receives a raw pointer to it; openList() replaces it on
    // each call.
    std::unique_ptr<TParamsDBGrid> params;
};

void TestScsReportProvForms::init()
{
    // The environment comes first: the tree node, the rows and the session used below all belong
    // to it. A failure leaves init() with the environment's own error text.
    QVERIFY2(MakeScsReportsEnv(*this), qPrintable(env->errorString()));
    node = env->addNode(env->testFolderId(), QStringLiteral("Отчёт проверяющего"), 10110, QStringLiteral("TFormScsReportProv"),
                        QStringLiteral("scs_.bpl"));
    env->reloadTree();
    // The process row ties the tree node and its number 10110 to the class TpdScsReportProv. It
    // goes in before the report, whose row refers to it by flow_process_in_id.
    exec(QStringLiteral("INSERT INTO flow_process_in (id, kod, name, pd_class, tree_id, tree_num, is_loged, not_close, is_mark_delete, is_auto) "
                        "VALUES (%1, 'PROV', 'Отчет проверяющего', 'TpdScsReportProv', %2, 10110, 0, 0, 0, 0)")
             .arg(Process)
             .arg(IDToStr(node->GetID())));
    // The report covers 2024-03-01 to 2024-03-31 and starts with kol_bso 0, so a count of 3 found
    // after saving must have been written by the save. R and S get ids 9411 and 9412, the values
    // of ReestrR and ReestrS.
    execAll({QStringLiteral("INSERT INTO scs_report_to_airline (scs_report_to_airline_id, kod_avia, org_id, num, dat_begin, dat_end, "
                            "kol_bso, status, flow_process_in_id, owner) VALUES (%1, '555', 9884, 1, '2024-03-01', '2024-03-31', 0, 1, %2, 'ADMIN')")
                 .arg(Report)
                 .arg(Process),
             QStringLiteral("INSERT INTO scs_reestr_proverka (scs_reestr_proverka_id, kod, short_name, name) VALUES (9411, 1, 'R', 'Реестр R')"),
             // 555 is the digital code of the airline of the shared rows
             QStringLiteral("INSERT INTO org_params (org_params_id, name_rus, kod, fl_close) VALUES (9966, 'Цифровой код', 'KODDIGITAL', 0)"),
             QStringLiteral("INSERT INTO org_params_values (org_params_values_id, org_params_id, org_id, fvalue) VALUES (9973, 9966, 9970, '555')"),
             QStringLiteral("INSERT INTO scs_reestr_proverka (scs_reestr_proverka_id, kod, short_name, name) VALUES (9412, 2, 'S', 'Реестр S')")});
    // The rows are committed so that later rollbacks in the tests cannot take them away. Messages
    // and infos are emptied afterwards, so the exact comparisons in the tests see just what the
    // tested action reported.
    session()->Commit();
    env->clearMessages();
    infos.clear();
    oldInfo = SetShowInfoHandler([this](const QString &text) { infos << text; });
    // The report windows obtain their sale frame through this factory. Supplying the real
    // TFrameScsSale gives the three tabs working grids, menus and actions. It has to be set before
    // a dialog is opened.
    ScsOfficeWidgets().SaleFrame = [](QWidget *owner, const QString &name) -> TFrameGridCommon * {
        return new TFrameScsSale(owner, name);
    };
}

void TestScsReportProvForms::cleanup()
{
    // The handlers are global and some hold references to locals of the finished test, such as the
    // counter asked or the list shown. They are cleared before anything else so that no later call
    // reaches those variables.
    SetShowInfoHandler(oldInfo);
    SetSelectFromNsiHandler({});
    FlowDialogRunner() = {};
    ScsOfficeWidgets().SaleFrame = nullptr;
    // The parameters go before the report they point to, and the environment is dropped last
    // because these objects were created on its session and tree node. The node pointer is
    // cleared, not deleted, since the environment made it.
    dlgParams.reset();
    dlgReport.reset();
    params.reset();
    node = nullptr;
    dropEnv();
}

std::unique_ptr<TFormScsReportProv> TestScsReportProvForms::openList()
{
    // The parameters carry the tree node, which is how the generic creation call knows which list
    // it is opening. Creation goes through the meta-object, as for the dialog in openDialog(), so
    // the class is named twice: once for the factory and once for the cast.
    params = std::make_unique<TParamsDBGrid>();
    params->TreeNode = node;
    std::unique_ptr<TFormScsReportProv> list(static_cast<TFormScsReportProv *>(
        TFormBaseDBGrid::CreateWithParams(&TFormScsReportProv::staticMetaObject, params.get(), QStringLiteral("DEF"))));
    list->resize(1000, 400);
    list->show();
    // A null result means the window did not appear in time; the callers check for it with QVERIFY
    // before touching the widgets.
    if (!QTest::qWaitForWindowExposed(list.get()))
        return nullptr;
    return list;
}

void TestScsReportProvForms::execAll(const QStringList &rows)
{
    for (const QString &row : rows)
        exec(row);
}

QString TestScsReportProvForms::positions(bool working)
{
    // Gives one string such as "9701:1:1 9702:0:0". The coalesce calls matter: concatenating a
    // null gives null, and LIST skips nulls, so a sale without a position or status would vanish
    // from the text instead of showing 0. The inner ORDER BY fixes the order the comparisons rely
    // on. Sales taken out of the report are not listed, because the filter is on report_prov_id.
    const QString sql = QStringLiteral("select list(x, ' ') from (select scs_sale_id || ':' || cast(coalesce(num_pz_in_reestr, 0) as integer) "
                                "|| ':' || coalesce(prov_status, 0) as x from scs_sale where report_prov_id = 9601 order by scs_sale_id)");
    if (!working)
        return plain(sql).toString();
    // A query of the working session sees changes not yet committed. The dialog tests need this,
    // because the actions they trigger leave their work in the open transaction.
    std::unique_ptr<TSDQuery> query(session()->NewQuery());
    query->SetSQL(sql);
    query->Open();
    const QString text = query->FieldValue(0).toString();
    query->Close();
    return text;
}

void TestScsReportProvForms::aSaleWithoutARegisterIsRefused()
{
    // 9701 could be numbered, 9702 has no register. One such sale is enough to refuse the whole
    // run, so 9701 must also stay at position 0.
    execAll({provSale(9701, ReestrR, 1, 0), provSale(9702, 0, 0, 0)});
    session()->Commit();
    auto list = openList();
    QVERIFY(list);
    saveScreenshot(list.get(), QStringLiteral("scs_report_prov_list"));
    QCOMPARE(list->windowTitle(), QStringLiteral("Отчёт проверяющего"));
    // The list shows reports, not sales: the single row is the report from init(), although two
    // sales were added.
    QCOMPARE(list->RowCount(), 1);
    list->pmMakeNums->trigger();
    QCOMPARE(errors(), (QStringList {QStringLiteral("Не всем билетам присвоен реестр!")}));
    // The rollback drops anything the action left uncommitted, and positions() then reads the
    // committed state. Together they show that the refused run stored nothing.
    session()->Rollback();
    QCOMPARE(positions(), QStringLiteral("9701:0:1 9702:0:0"));
}

void TestScsReportProvForms::numberedAlreadyAsksAndNoKeepsThem()
{
    // Positions 7 and 9 are chosen because numbering would never give them to two sales of one
    // register. Keeping them proves that No changed nothing, and 1 and 2 after Yes prove a fresh
    // count from the start.
    execAll({provSale(9701, ReestrR, 1, 7), provSale(9702, ReestrR, 1, 9)});
    session()->Commit();
    auto list = openList();
    QVERIFY(list);
    QString asked;
    // The answer is prepared before the trigger because the question is modal: trigger() does not
    // return until the box is closed. A QVERIFY inside the lambda leaves just the lambda, with the
    // test marked as failed.
    answerModal([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        QVERIFY(box);
        asked = box->text();
        box->button(QMessageBox::No)->click();
    });
    list->pmMakeNums->trigger();
    QCOMPARE(asked, QStringLiteral("Номера уже сформированы, пересчитать?"));
    session()->Rollback();
    QCOMPARE(positions(), QStringLiteral("9701:7:1 9702:9:1"));
    // Yes numbers them again
    answerModal([&](QWidget *w) { static_cast<QMessageBox *>(w)->button(QMessageBox::Yes)->click(); });
    list->pmMakeNums->trigger();
    // Rolling back before reading proves that the action committed the new numbers itself; had it
    // left them pending, 7 and 9 would still be there.
    session()->Rollback();
    QCOMPARE(positions(), QStringLiteral("9701:1:1 9702:2:1"));
    QVERIFY2(errors().isEmpty(), qPrintable(errors().join(u'|')));
}

void TestScsReportProvForms::positionsRunWithinEachRegister()
{
    // R holds 9701, 9703, 9705 and S 9702, 9704, in ids mixed: R 1-3, S 1-2; 9706 is in R but
    // not processed and keeps no position
    execAll({provSale(9701, ReestrR, 1, 0), provSale(9702, ReestrS, 1, 0), provSale(9703, ReestrR, 1, 0),
             provSale(9704, ReestrS, 1, 0), provSale(9705, ReestrR, 1, 0), provSale(9706, ReestrR, 0, 0)});
    session()->Commit();
    auto list = openList();
    QVERIFY(list);
    list->pmMakeNums->trigger();
    QVERIFY2(errors().isEmpty(), qPrintable(errors().join(u'|')));
    session()->Rollback();
    // The ids alternate between the registers, so one count across the report would give 1 to 5.
    // Separate counts in id order give 9701, 9703, 9705 the positions 1, 2, 3 in R and 9702, 9704
    // the positions 1, 2 in S.
    QCOMPARE(positions(), QStringLiteral("9701:1:1 9702:1:1 9703:2:1 9704:2:1 9705:3:1 9706:0:0"));
}

void TestScsReportProvForms::theBspExportWritesTheProcessedListInRegisterOrder()
{
    session()->Commit();
    auto list = openList();
    QVERIFY(list);
    QVERIFY(list->pmSaveBSP->isVisible());
    QString seen;
    // The export form is caught while it is modal. Its settings are copied into a string because
    // the form is closed before the comparison, and reject() ends it without an export so that the
    // trigger below can return.
    answerModal([&seen](QWidget *w) {
        auto *form = qobject_cast<TFormBspExport *>(w);
        QVERIFY(form);
        seen = QStringLiteral("%1|%2|%3")
                   .arg(form->Report ? IDToStr(form->Report->GetID()) : QString())
                   .arg(form->InspectorList)
                   .arg(form->InspectorOrder);
        form->reject();
    });
    list->pmSaveBSP->trigger();
    QVERIFY2(errors().isEmpty(), qPrintable(errors().join(u'|')));
    // The form must have received report 9601 with both inspector options switched on by the list,
    // since the handler itself sets nothing.
    QCOMPARE(seen, QStringLiteral("9601|1|1"));
}

void TestScsReportProvForms::aReturnedSaleMovesTheRestOfItsRegisterDown()
{
    // R 1-5 and S 1-2 (S's 3 must not move); position 3 of R goes back to the differences
    execAll({provSale(9701, ReestrR, 1, 1), provSale(9702, ReestrR, 1, 2), provSale(9703, ReestrR, 1, 3),
             provSale(9704, ReestrR, 1, 4), provSale(9705, ReestrR, 1, 5), provSale(9706, ReestrS, 1, 3),
             provSale(9707, ReestrS, 1, 4)});
    session()->Commit();
    std::unique_ptr<TpdScsReportProv> report(new TpdScsReportProv(session()));
    report->Load(TObjectID::fromInt(Report));
    TpdSaleProvList *checked = report->GetCheckedSales();
    QCOMPARE(checked->Count(), 7);
    // The sale is looked up by id instead of by index, so the test does not depend on the order of
    // the list. The pointer belongs to the list and must not be deleted here.
    TpdSaleProv *third = nullptr;
    for (int i = 0; i < checked->Count(); ++i)
        if (checked->GetItem(i)->GetID() == TObjectID::fromInt(9703))
            third = checked->GetItem(i);
    QVERIFY(third);
    report->ReturnCheckedSale(third);
    // ReturnCheckedSale() leaves its changes to the caller's transaction; the commit makes them
    // visible to positions(), which reads committed data. In R, 9704 goes from 4 to 3 and 9705
    // from 5 to 4.
    session()->Commit();
    QCOMPARE(positions(), QStringLiteral("9701:1:1 9702:2:1 9703:0:0 9704:3:1 9705:4:1 9706:3:1 9707:4:1"));
    // it is in a register unchecked now: a difference
    QCOMPARE(report->GetUncheckedSales()->Count(), 1);
    // The same report object is asked again without a reload, so its lists in memory must follow
    // the return: seven checked sales become six, and the returned one is counted among the
    // unchecked.
    QCOMPARE(report->GetCheckedSales()->Count(), 6);
}

void TestScsReportProvForms::aFailingRenumberingLeavesEveryPositionAsItWas()
{
    // the move of position 5 to 4 fails: the sale taken out and position 4 moved to 3 are
    // taken back with it
    execAll({provSale(9701, ReestrR, 1, 1), provSale(9702, ReestrR, 1, 2), provSale(9703, ReestrR, 1, 3),
             provSale(9704, ReestrR, 1, 4), provSale(9705, ReestrR, 1, 5)});
    session()->Commit();
    env->session()->ExecDDL(QStringLiteral("CREATE EXCEPTION scs_test_renumber 'renumbering refused by the test'"));
    // The trigger fires on updates alone, so rows inserted earlier are not affected. It compares
    // the new position, which makes exactly one step fail: 9705 going to 4, the last move of the
    // shift. By then the earlier steps have already changed rows, which is the state the undo has
    // to deal with.
    env->session()->ExecDDL(QStringLiteral("CREATE TRIGGER scs_test_renumber_t FOR scs_sale BEFORE UPDATE AS BEGIN "
                        "IF (NEW.scs_sale_id = 9705 AND NEW.num_pz_in_reestr = 4) THEN EXCEPTION scs_test_renumber; END"));
    session()->Commit();
    std::unique_ptr<TpdScsReportProv> report(new TpdScsReportProv(session()));
    report->Load(TObjectID::fromInt(Report));
    TpdSaleProvList *checked = report->GetCheckedSales();
    TpdSaleProv *third = nullptr;
    for (int i = 0; i < checked->Count(); ++i)
        if (checked->GetItem(i)->GetID() == TObjectID::fromInt(9703))
            third = checked->GetItem(i);
    QVERIFY(third);
    bool failed = false;
    // Any exception type counts as a failure here; what matters is that the error reaches the
    // caller and is not swallowed after a partial renumbering.
    try {
        report->ReturnCheckedSale(third);
    } catch (...) {
        failed = true;
    }
    QVERIFY(failed);
    // read in the same transaction: nothing of the return is left
    QCOMPARE(positions(true), QStringLiteral("9701:1:1 9702:2:1 9703:3:1 9704:4:1 9705:5:1"));
    // The list in memory has to be restored along with the rows: the sale that was to be returned
    // is still among the five checked ones.
    QCOMPARE(report->GetCheckedSales()->Count(), 5);
}

// --- the report dialog ---------------------------------------------------------------------------

std::unique_ptr<TFormScsReportDlgProv> TestScsReportProvForms::openDialog()
{
    // Opens the dialog in edit mode on the report as it stands in the database, so a test must
    // insert its sales before calling this.
    dlgReport = std::make_unique<TpdScsReportProv>(session());
    dlgReport->Load(TObjectID::fromInt(Report));
    dlgParams = std::make_unique<TParamsEdit>(dlgReport.get(), TParamsEdit::mdEdit, session());
    std::unique_ptr<TFormScsReportDlgProv> form(qobject_cast<TFormScsReportDlgProv *>(
        TFormBaseDB::CreateWithParams(&TFormScsReportDlgProv::staticMetaObject, dlgParams.get(), QStringLiteral("DEF"))));
    if (!form)
        return nullptr;
    // The details are loaded by hand, in this order, before the form is shown. The modified flag
    // is then cleared on the working copy, so loading does not count as a change by the user.
    form->LoadDetails();
    form->AfterLoadDetails();
    form->WorkingCopy()->SetModified(false);
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        return nullptr;
    return form;
}

void TestScsReportProvForms::goToSale(TFrameGridCommon *frame, int saleId)
{
    TPDListDataset *ds = frame->FDataset();
    TPDList *list = ds->PDList();
    QVERIFY(list);
    // Searches the dataset's list by id and uses the index as the source row of the grid,
    // independent of the order shown on screen. Grid and dataset each keep a current row; both are
    // set so that an action finds the same sale whichever it asks.
    for (int r = 0; r < list->Count(); ++r)
        if (list->GetItem(r)->GetID() == TObjectID::fromInt(saleId)) {
            frame->FrameGrid()->setCurrentSourceRow(r, 0);
            ds->SetCurrentRow(r);
            return;
        }
    // QFAIL leaves just this helper. The test is marked as failed but goes on with whatever row
    // was current before.
    QFAIL(qPrintable(QStringLiteral("no sale %1 in the frame").arg(saleId)));
}

void TestScsReportProvForms::loadingWithABadPeriodIsRefused()
{
    // The start moves to 1 April while the end stays at 31 March, so the period runs backwards. It
    // is committed before the dialog loads the report.
    exec(QStringLiteral("update scs_report_to_airline set dat_begin = '2024-04-01' where scs_report_to_airline_id = 9601"));
    session()->Commit();
    auto dlg = openDialog();
    QVERIFY(dlg);
    QVERIFY2(dlg->windowTitle().startsWith(QStringLiteral("Отчет проверяющего")), qPrintable(dlg->windowTitle()));
    QTest::mouseClick(dlg->btLoad, Qt::LeftButton);
    QCOMPARE(errors(), (QStringList {QStringLiteral("Неверный период.")}));
}

void TestScsReportProvForms::deleteInEachTabMovesTheSale()
{
    // 9701 a difference (in R, unchecked), 9702 to process, 9703 … 9707 processed in R at 1 … 5
    execAll({provSale(9701, ReestrR, 0, 0), provSale(9702, 0, 0, 0), provSale(9703, ReestrR, 1, 1), provSale(9704, ReestrR, 1, 2),
             provSale(9705, ReestrR, 1, 3), provSale(9706, ReestrR, 1, 4), provSale(9707, ReestrR, 1, 5)});
    session()->Commit();
    auto dlg = openDialog();
    QVERIFY(dlg);
    QCOMPARE(dlg->pcSale->tabText(0), QStringLiteral("Расхождение"));
    QCOMPARE(dlg->FrameScsSaleDiff->FDataset()->PDList()->Count(), 1);
    saveScreenshot(dlg.get(), QStringLiteral("scs_report_prov_dlg"));
    // the difference loses its register: it is to be processed now
    goToSale(dlg->FrameScsSaleDiff, 9701);
    dlg->FrameScsSaleDiff->Action(QStringLiteral("aDelete"))->trigger();
    QCOMPARE(dlg->FrameScsSaleDiff->FDataset()->PDList()->Count(), 0);
    dlg->pcSale->setCurrentIndex(1);
    // The work tab is examined after switching to it, when WorkLoaded has to be set. Its two sales
    // are 9702 and 9701, which has just come over from the differences.
    QVERIFY(dlg->WorkLoaded);
    QCOMPARE(dlg->FrameScsSaleWork->FDataset()->PDList()->Count(), 2);
    // a sale to process leaves the report
    goToSale(dlg->FrameScsSaleWork, 9702);
    dlg->FrameScsSaleWork->Action(QStringLiteral("aDelete"))->trigger();
    QCOMPARE(dlg->FrameScsSaleWork->FDataset()->PDList()->Count(), 1);
    QVERIFY2(errors().isEmpty(), qPrintable(errors().join(u'|')));
    // position 3 of R goes back to the differences and the positions above move down
    dlg->pcSale->setCurrentIndex(2);
    saveScreenshot(dlg.get(), QStringLiteral("scs_report_prov_dlg_closed"));
    goToSale(dlg->FrameScsSaleClosed, 9705);
    dlg->FrameScsSaleClosed->Action(QStringLiteral("aDelete"))->trigger();
    // infos is not cleared between the steps, so the single entry also shows that the two deletes
    // before this one gave no notice. The renumbering is announced just for a processed sale.
    QCOMPARE(infos, (QStringList {QStringLiteral("Номера бланков в реестре будут переформированы.")}));
    QVERIFY2(errors().isEmpty(), qPrintable(errors().join(u'|')));
    // 9702 is missing because it no longer belongs to the report. 9701 stays with no position,
    // 9705 falls back to 0:0, and 9706 and 9707 go from 4 and 5 to 3 and 4.
    QCOMPARE(positions(true), QStringLiteral("9701:0:0 9703:1:1 9704:2:1 9705:0:0 9706:3:1 9707:4:1"));
    // plain() reads committed data, where 9702 still belongs to the report, so the count is 0.
    // This shows that the dialog has not committed the deletes; the query below reads the same
    // sale in the working session and finds it taken out.
    QCOMPARE(plain(QStringLiteral("select count(*) from scs_sale where scs_sale_id = 9702 and report_prov_id is null")).toInt(), 0);
    std::unique_ptr<TSDQuery> query(session()->NewQuery());
    query->SetSQL(QStringLiteral("select coalesce(scs_reestr_proverka_id, 0) || '/' || coalesce(report_prov_id, 0) from scs_sale "
                                 "where scs_sale_id in (9701, 9702) order by scs_sale_id"));
    query->Open();
    QStringList moved;
    for (; !query->Eof(); query->Next())
        moved << query->FieldValue(0).toString();
    query->Close();
    // Register, then report: 9701 has lost its register but stays in 9601, while 9702 has neither.
    // The two kinds of delete differ in exactly this.
    QCOMPARE(moved, (QStringList {QStringLiteral("0/9601"), QStringLiteral("0/0")}));
    QCOMPARE(dlg->FrameScsSaleClosed->FDataset()->PDList()->Count(), 4);
    QCOMPARE(dlg->FrameScsSaleDiff->FDataset()->PDList()->Count(), 1);
}

void TestScsReportProvForms::anETicketWithTwoPaymentsIsLeftUnprocessed()
{
    // 9702: an e-ticket paid twice; 9703 an e-ticket paid once in cash USD with a rule of R
    execAll({provSale(9702, 0, 0, 0), provSale(9703, 0, 0, 0),
             QStringLiteral("update scs_sale set e_ticket = 1 where scs_sale_id in (9702, 9703)"),
             QStringLiteral("INSERT INTO scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, psum) VALUES (9801, 9702, 9883, 9881, 50)"),
             QStringLiteral("INSERT INTO scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, psum) VALUES (9802, 9702, 2, 9881, 50)"),
             QStringLiteral("INSERT INTO scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, psum) VALUES (9803, 9703, 9883, 9881, 100)"),
             QStringLiteral("INSERT INTO scs_reestr_proverka_service (scs_reestr_proverka_service_id, scs_reestr_proverka_id, "
                            "scs_type_pay_id) VALUES (9421, 9411, 9883)")});
    session()->Commit();
    auto dlg = openDialog();
    QVERIFY(dlg);
    dlg->pcSale->setCurrentIndex(1);
    // Multi-selection is turned on before selecting, so that CheckEtkt has both sales to work on
    // in one run and the skipped one can be compared with the accepted one.
    dlg->FrameScsSaleWork->FrameGrid()->setMultiSelect(true);
    dlg->FrameScsSaleWork->setFocus();
    dlg->pmSelectAll->trigger();
    dlg->CheckEtkt->trigger();
    // The e-ticket paid twice is passed over without a message, and it does not stop the other
    // sale from being handled.
    QVERIFY2(errors().isEmpty(), qPrintable(errors().join(u'|')));
    std::unique_ptr<TSDQuery> query(session()->NewQuery());
    query->SetSQL(QStringLiteral("select list(coalesce(scs_reestr_proverka_id, 0), ',') from (select scs_reestr_proverka_id from scs_sale "
                                 "where scs_sale_id in (9702, 9703) order by scs_sale_id)"));
    query->Open();
    const QString reestrs = query->FieldValue(0).toString();
    query->Close();
    // In id order: 9702 still has no register, shown as 0, and 9703 was put into R.
    QCOMPARE(reestrs, QStringLiteral("0,9411"));
}

void TestScsReportProvForms::changingTheRegisterNeedsMultiSelection()
{
    execAll({provSale(9703, ReestrR, 1, 1)});
    session()->Commit();
    auto dlg = openDialog();
    QVERIFY(dlg);
    int asked = 0;
    // Stands in for the register selection and picks S each time. The counter tells whether the
    // selection was reached at all, which separates a command that does nothing from one that
    // refuses the choice. It is captured by reference, so cleanup() must remove the handler.
    SetSelectFromNsiHandler([&asked](const TNsiChoice &, QVariant &value) {
        ++asked;
        value = QVariant::fromValue(TObjectID::fromInt(9412));
        return true;
    });
    dlg->pcSale->setCurrentIndex(2);
    dlg->FrameScsSaleClosed->FrameGrid()->setMultiSelect(false);
    dlg->pmChangeReestr->trigger();
    QCOMPARE(asked, 0);
    // with multi-selection a register without a rule for the sale is refused
    dlg->FrameScsSaleClosed->FrameGrid()->setMultiSelect(true);
    goToSale(dlg->FrameScsSaleClosed, 9703);
    // This test adds no rule row for S, so the choice is made (asked becomes 1) and then refused,
    // and the sale keeps position 1 in R.
    dlg->pmChangeReestr->trigger();
    QCOMPARE(asked, 1);
    QCOMPARE(errors(), (QStringList {QStringLiteral("Неправильный реестр")}));
    QCOMPARE(positions(true), QStringLiteral("9703:1:1"));
}

void TestScsReportProvForms::savingCountsTheProcessedSales()
{
    execAll({provSale(9701, ReestrR, 0, 0), provSale(9703, ReestrR, 1, 1), provSale(9704, ReestrS, 1, 1), provSale(9705, ReestrR, 1, 2)});
    session()->Commit();
    auto dlg = openDialog();
    QVERIFY(dlg);
    QTest::mouseClick(dlg->btSaveDoc, Qt::LeftButton);
    QVERIFY2(errors().isEmpty(), qPrintable(errors().join(u'|')));
    // 9703 and 9705 in R and 9704 in S make 3: processed sales are counted across registers, and
    // the difference 9701 is left out. The button sets the count on the report object that the
    // test handed to the dialog.
    QCOMPARE(dlgReport->KolBso(), 3);
    // The test saves and commits itself, then reads the row through plain() to show that the count
    // also reaches the table.
    dlgReport->Save();
    session()->Commit();
    QCOMPARE(plain(QStringLiteral("select kol_bso from scs_report_to_airline where scs_report_to_airline_id = 9601")).toInt(), 3);
}

void TestScsReportProvForms::aPaperTicketOfAnotherPayTypeIsRefused()
{
    // the inspector takes cash sales into R; 9703 is paid in cash, 9702 by card
    SetConstValue(session(), QStringLiteral("TYPE_OPERATION"), QStringLiteral("9861"));
    SetConstValue(session(), QStringLiteral("TYPE_PAY_PROV"), QStringLiteral("9883"));
    SetConstValue(session(), QStringLiteral("REESTR_PROV"), QStringLiteral("9411"));
    execAll({provSale(9702, 0, 0, 0), provSale(9703, 0, 0, 0),
             QStringLiteral("INSERT INTO scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, psum) VALUES (9802, 9702, 2, 9881, 50)"),
             QStringLiteral("INSERT INTO scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, psum) VALUES (9803, 9703, 9883, 9881, 50)")});
    session()->Commit();
    auto dlg = openDialog();
    QVERIFY(dlg);
    dlg->pcSale->setCurrentIndex(1);
    goToSale(dlg->FrameScsSaleWork, 9703);
    dlg->pmCheckSale->trigger();
    QVERIFY2(errors().isEmpty(), qPrintable(errors().join(u'|')));
    // Checking gives 9703 status 1 but leaves its position at 0; processing a sale and numbering
    // it are separate steps.
    QCOMPARE(positions(true), QStringLiteral("9702:0:0 9703:0:1"));
    goToSale(dlg->FrameScsSaleWork, 9702);
    dlg->pmCheckSale->trigger();
    QCOMPARE(errors(), (QStringList {QStringLiteral("Билет № 5550009702 не принадлежит типу оплаты Наличные или типу операции Продажа")}));
    // The refusal leaves 9702 untouched and does not undo the sale accepted before it.
    QCOMPARE(positions(true), QStringLiteral("9702:0:0 9703:0:1"));
}

void TestScsReportProvForms::anUnknownAirlineCodeIsRefused()
{
    auto dlg = openDialog();
    QVERIFY(dlg);
    QLineEdit *code = dlg->edpKodAvia->lineEdit();
    code->setFocus();
    code->selectAll();
    // The field is emptied first so that the typed digits replace the old code instead of joining
    // it. The code is checked when Tab leaves the field, and 999 belongs to no airline among the
    // rows set up here.
    QTest::keyClick(code, Qt::Key_Delete);
    TypeScsText(code, QStringLiteral("999"));
    QTest::keyClick(code, Qt::Key_Tab);
    QCOMPARE(errors(), (QStringList {QStringLiteral("Неверный код А/К.")}));
    // the validation fails with the text as its error message
    bool valid = true;
    QString text;
    // A plain false and an exception both count as invalid, but the text is filled in the catch
    // branch alone. The comparison below therefore requires the exception, with its message
    // starting on a new line.
    try {
        valid = dlg->Validate();
    } catch (const EFWError &e) {
        valid = false;
        text = e.message();
    }
    QVERIFY(!valid);
    QCOMPARE(text, QStringLiteral("\r\nНеверный код А/К."));
}

namespace {

// Presses the key in the frame's grid, as a user does on its current row.
void pressInGrid(TFrameGridCommon *frame, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    // The key goes to the inner view, the widget that has the focus when a user works in the
    // table, so the frame's own key handling is tested along with the action.
    QWidget *view = frame->FrameGrid()->view();
    view->setFocus();
    QTest::keyClick(view, key, modifiers);
}

// Double-clicks the frame's current row.
void doubleClickCurrentRow(TFrameGridCommon *frame)
{
    DataGrid *grid = frame->FrameGrid();
    // The current row is a source row, so the proxy has to translate it to the place where it is
    // shown. The first visible column is used because a hidden one has no area to click.
    // visualRect() is in viewport coordinates, which is why the click is sent to the viewport.
    const QRect rect =
        grid->view()->visualRect(grid->proxy()->indexOfSourceRow(grid->currentSourceRow(), grid->visibleColumns().first()));
    QTest::mouseDClick(grid->view()->viewport(), Qt::LeftButton, {}, rect.center());
}

} // namespace

void TestScsReportProvForms::editInTheWorkTabRunsTheWizardOnTheSale()
{
    // 9701 a difference, 9702 and 9704 to process, 9703 processed
    execAll({provSale(9701, ReestrR, 0, 0), provSale(9702, 0, 0, 0), provSale(9703, ReestrR, 1, 1), provSale(9704, 0, 0, 0)});
    session()->Commit();
    auto dlg = openDialog();
    QVERIFY(dlg);
    // F4 on 9704 of the work tab: the wizard at its first step with that blank entered
    QTest::mouseClick(dlg->pcSale->tabBar(), Qt::LeftButton, {}, dlg->pcSale->tabBar()->tabRect(1).center());
    QCOMPARE(dlg->pcSale->currentIndex(), 1);
    QAction *edit = dlg->FrameScsSaleWork->MenuItem(QStringLiteral("pmEdit"));
    QVERIFY(edit->isVisible());
    QVERIFY(edit->isEnabled());
    goToSale(dlg->FrameScsSaleWork, 9704);
    const int toProcess = dlg->FrameScsSaleWork->FDataset()->PDList()->Count();
    QString seen;
    // If some other window opens, its class name is recorded and it is closed, so the test fails
    // with a telling comparison instead of waiting on a modal window.
    answerModal([&seen](QWidget *w) {
        auto *wizard = qobject_cast<TFormScsReportDlgProvDlg *>(w);
        if (!wizard) {
            seen = QLatin1String(w->metaObject()->className());
            w->close();
            return;
        }
        saveScreenshot(wizard, QStringLiteral("scs_report_prov_dlg_edit_wizard"));
        seen = QStringLiteral("%1|%2|%3|%4")
                   .arg(wizard->Step())
                   .arg(wizard->edNum->text())
                   .arg(IDToStr(wizard->Work()->Sale()->GetID()))
                   .arg(wizard->edOperation->text());
        // The wizard is closed at its first step with nothing entered. The checks after it thus
        // describe what the dialog does on return, not the result of an edit.
        wizard->btClose->click();
    });
    pressInGrid(dlg->FrameScsSaleWork, Qt::Key_F4);
    QVERIFY2(errors().isEmpty(), qPrintable(errors().join(u'|')));
    // the sale's operation is a sale (code 1 of the shared rows)
    QCOMPARE(seen, QStringLiteral("1|5550009704|9704|1"));
    // afterwards the lists are read anew and the report counts as changed
    QVERIFY(dlg->Report()->GetModified());
    QCOMPARE(dlg->FrameScsSaleWork->FDataset()->PDList()->Count(), toProcess);
    // insert starts the wizard on no blank
    seen.clear();
    answerModal([&seen](QWidget *w) {
        if (auto *wizard = qobject_cast<TFormScsReportDlgProvDlg *>(w)) {
            seen = QStringLiteral("%1|%2|%3").arg(wizard->Step()).arg(wizard->edNum->text()).arg(wizard->Work()->Sale()->HasID());
            wizard->btClose->click();
        } else {
            w->close();
        }
    });
    pressInGrid(dlg->FrameScsSaleWork, Qt::Key_Insert);
    // Step 1, an empty number and a sale without an id: insert must not take over the current row,
    // which is still 9704 from the edit before.
    QCOMPARE(seen, QStringLiteral("1||0"));

    // no edit in the differences and the processed sales: F4 opens nothing there
    QStringList opened;
    // This handler is expected to stay idle. Should F4 open a window, it is closed and its name
    // ends up in the failure text.
    answerModal([&opened](QWidget *w) {
        opened << QLatin1String(w->metaObject()->className());
        w->close();
    });
    QTest::mouseClick(dlg->pcSale->tabBar(), Qt::LeftButton, {}, dlg->pcSale->tabBar()->tabRect(0).center());
    goToSale(dlg->FrameScsSaleDiff, 9701);
    QVERIFY(!dlg->FrameScsSaleDiff->MenuItem(QStringLiteral("pmEdit"))->isVisible());
    pressInGrid(dlg->FrameScsSaleDiff, Qt::Key_F4);
    QTest::mouseClick(dlg->pcSale->tabBar(), Qt::LeftButton, {}, dlg->pcSale->tabBar()->tabRect(2).center());
    QCOMPARE(dlg->pcSale->currentIndex(), 2);
    goToSale(dlg->FrameScsSaleClosed, 9703);
    QVERIFY(!dlg->FrameScsSaleClosed->MenuItem(QStringLiteral("pmEdit"))->isVisible());
    pressInGrid(dlg->FrameScsSaleClosed, Qt::Key_F4);
    // Gives the event loop time to show a window that opens with a delay, so the emptiness check
    // is not made too early.
    QTest::qWait(100);
    QVERIFY2(opened.isEmpty(), qPrintable(opened.join(u'|')));
}

void TestScsReportProvForms::viewInEachTabShowsTheSaleInViewMode()
{
    // the sales are documents of a process whose dialog shows them
    execAll({provSale(9701, ReestrR, 0, 0), provSale(9702, 0, 0, 0), provSale(9703, ReestrR, 1, 1),
             QStringLiteral("INSERT INTO flow_process_in (id, kod, name, form, pd_class) VALUES (9570, 'SALE', 'Продажа', "
                            "'TFormTestSaleView', 'TpdSale')"),
             QStringLiteral("update scs_sale set flow_process_in_id = 9570 where report_prov_id = 9601")});
    session()->Commit();
    RegisterFlowStdProcs();
    QStringList shown;
    // Takes the place of the real dialog run, so no form named TFormTestSaleView has to exist. It
    // records the form, mode and document of each request, which is what the three ways of viewing
    // are compared by.
    FlowDialogRunner() = [&shown](TFlowDialogRequest &request) {
        shown << QStringLiteral("%1:%2:%3")
                     .arg(request.FormName)
                     .arg(request.Mode)
                     .arg(request.Document ? IDToStr(request.Document->GetID()) : QString());
        return 2;
    };
    auto dlg = openDialog();
    QVERIFY(dlg);
    // The view item must be offered in all three tabs under the same caption, unlike the edit
    // item, which the work tab alone shows.
    for (TFrameGridCommon *frame : {dlg->FrameScsSaleDiff, dlg->FrameScsSaleWork, dlg->FrameScsSaleClosed}) {
        QAction *view = frame->MenuItem(QStringLiteral("pmForm"));
        QVERIFY(view->isVisible());
        QCOMPARE(view->text(), QStringLiteral("Просмотр"));
    }
    // a double click in the differences
    goToSale(dlg->FrameScsSaleDiff, 9701);
    doubleClickCurrentRow(dlg->FrameScsSaleDiff);
    // F3 in the sales to process
    QTest::mouseClick(dlg->pcSale->tabBar(), Qt::LeftButton, {}, dlg->pcSale->tabBar()->tabRect(1).center());
    goToSale(dlg->FrameScsSaleWork, 9702);
    const int toProcess = dlg->FrameScsSaleWork->FDataset()->PDList()->Count();
    pressInGrid(dlg->FrameScsSaleWork, Qt::Key_F3);
    // the menu item in the processed sales
    QTest::mouseClick(dlg->pcSale->tabBar(), Qt::LeftButton, {}, dlg->pcSale->tabBar()->tabRect(2).center());
    goToSale(dlg->FrameScsSaleClosed, 9703);
    dlg->FrameScsSaleClosed->MenuItem(QStringLiteral("pmForm"))->trigger();
    QVERIFY2(errors().isEmpty(), qPrintable(errors().join(u'|')));
    // One request per tab, in the order they were made: double click, F3, menu item. The same form
    // and mode in each line shows that the three ways lead to the same viewing request.
    QCOMPARE(shown, (QStringList {QStringLiteral("TFormTestSaleView:2:9701"), QStringLiteral("TFormTestSaleView:2:9702"),
                                  QStringLiteral("TFormTestSaleView:2:9703")}));
    // viewing changes nothing: the lists keep their sales
    QCOMPARE(dlg->FrameScsSaleDiff->FDataset()->PDList()->Count(), 1);
    QCOMPARE(dlg->FrameScsSaleWork->FDataset()->PDList()->Count(), toProcess);
    QCOMPARE(dlg->FrameScsSaleClosed->FDataset()->PDList()->Count(), 1);
    QCOMPARE(positions(true), QStringLiteral("9701:0:0 9702:0:0 9703:1:1"));
}

void TestScsReportProvForms::theDeleteKeyWorksInTheReadOnlyGrids()
{
    // 9702 to process: Delete takes it out of the report
    execAll({provSale(9702, 0, 0, 0), provSale(9704, 0, 0, 0)});
    session()->Commit();
    auto dlg = openDialog();
    QVERIFY(dlg);
    QTest::mouseClick(dlg->pcSale->tabBar(), Qt::LeftButton, {}, dlg->pcSale->tabBar()->tabRect(1).center());
    QCOMPARE(dlg->FrameScsSaleWork->FDataset()->PDList()->Count(), 2);
    // The item is checked before the key is pressed, so a disabled delete shows up here and not as
    // a wrong count later.
    QVERIFY(dlg->FrameScsSaleWork->MenuItem(QStringLiteral("pmDelete"))->isEnabled());
    goToSale(dlg->FrameScsSaleWork, 9702);
    pressInGrid(dlg->FrameScsSaleWork, Qt::Key_Delete);
    QVERIFY2(errors().isEmpty(), qPrintable(errors().join(u'|')));
    QCOMPARE(dlg->FrameScsSaleWork->FDataset()->PDList()->Count(), 1);
    std::unique_ptr<TSDQuery> query(session()->NewQuery());
    query->SetSQL(QStringLiteral("select coalesce(report_prov_id, 0) from scs_sale where scs_sale_id = 9702"));
    query->Open();
    const int report = query->FieldValue(0).toInt();
    query->Close();
    // Taking the sale out sets its report to null, which coalesce turns into 0; the sale itself is
    // still in the table. The value is read in the working session, as the dialog has not been
    // told to save.
    QCOMPARE(report, 0);
    // the grid's cells stay read-only
    DataGrid *grid = dlg->FrameScsSaleWork->FrameGrid();
    for (int c = 0; c < grid->columnCount(); ++c)
        QVERIFY2(grid->column(c).readOnly, qPrintable(grid->column(c).fieldName));
}

// Runs each test slot between init() and cleanup(), so the tests share no rows and can be run
// singly. The moc file is included below because the Q_OBJECT class is defined in this source
// file, not in a header.
QTEST_MAIN(TestScsReportProvForms)
#include "tst_scs_report_prov_forms.moc"
