// "Билеты загруженные" on a real database, driven through its widgets: the loaded tickets of the
// user's owners in the node's state, the waiting messages on activation, the blank-number insert
// and copy, and the checks of the web service's ticket folder (screenshot in the build folder).
#include <sales/office/windows/scs_sp_sale_sabre.h>
#include <sales/office/windows/scs_sp_sale_feeds.h>
#include <sales/office/windows/scs_sp_sale_sabre_print.h>

#include "scs_office_test_fixture.h"

#include <sales/reports/windows/scs_fill_num.h>

#include <sales/importers/amadeus/scs_air_ticket.h>

#include <sales/office/sales_office.h>

#include <flow/exchange/flow_std_procs.h>
#include <flow/flow.h>
#include <flow/flow_operations.h>
#include <refbooks/refbooks.h>
#include <refbooks/sprstd_constants.h>
#include <sales/model/sales_model.h>

#include <forms/base/form_base_mdi.h>
#include <forms/controls/labeled_edits.h>
#include <forms/grid/data_grid.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/tests/list_form_fixture.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/base/fw_messages.h>
#include <core/base/fw_tray.h>
#include <core/model/dmsession.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/fw_sql_file.h>
#include <core/system/sys_common.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_tree.h>
#include <core/system/sys_pd_user_message.h>

#include <testing/widget_test.h>
#include <testing/fake_http.h>
#include <flow/exchange/flow_service_xml.h>
#include <core/system/sys_common_zip.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTimer>

#include <memory>
#include <set>

using namespace zelmar::testing;

namespace {

// Ids of reference rows that must agree with what init() puts into the database. 9601 and 9077 are
// repeated there as literals in the SQL, so a change here needs the same change in those INSERT
// texts; addSale() and the extra tax and payment rows refer to the same ids.
constexpr int SbUsd = 9902, SbSaleOp = 9701, SbPayCash = 9601, SbTaxYq = 9651, SbState = 9077;
// the blank type of the numbers 2105..., and the business process of a sale typed in
constexpr int SbBsoType = 9851, SbProcess = 9871;

// One tray hint as the notifier set in init() records it. The notifier's fourth argument, an int,
// is dropped because no check looks at it.
struct TSbNotice
{
    QString title, text;
    TBalloonIcon icon;
};

// Answers the blank-number dialog once it is open as a cashier does: the operation (a sale unless
// the copied ticket has one), the airline code, the ticket number (which gives the blank type) and
// the blank's own number (a paper blank only), then OK, the sale's own dialog of its business process answered OK; or
// Cancel without a number. A refused OK leaves the dialog open: it is cancelled, so that the test
// reports the message instead of waiting.
void answerSbFillNum(const QString &kodAvia, const QString &num, bool ok, bool *seen)
{
    // The answer has to be armed before the action that opens the dialog is triggered, because the
    // trigger does not return until the dialog is closed. The lambda copies its captures, but seen
    // is a pointer, so the caller's bool must outlive the dialog.
    answerModal([=](QWidget *modal) {
        auto *dialog = qobject_cast<TFormFillNum *>(modal);
        // Some other modal window is closed at once and seen stays false, so the caller's
        // QVERIFY(seen) fails instead of the test hanging.
        if (!dialog) {
            modal->close();
            return;
        }
        *seen = true;
        if (!ok) {
            dialog->CancelButton()->click();
            return;
        }
        // the focus moves (leaving the ticket group detects the blank type) in the active window only
        dialog->activateWindow();
        QApplication::setActiveWindow(dialog);
        if (!QTest::qWaitForWindowActive(dialog))
            qWarning("the blank-number dialog did not become active");
        // Index 0 means no operation is chosen yet, and one Down key moves to the next entry, the
        // sale. A copied ticket brings its operation along, so its index is not 0 and the choice
        // is left alone.
        if (dialog->cbTypeOperation->isVisible() && dialog->cbTypeOperation->currentIndex() == 0) {
            dialog->cbTypeOperation->setFocus();
            QTest::keyClick(dialog->cbTypeOperation, Qt::Key_Down);
        }
        // Types with real key events, so the edit's own input handling runs as it does for a user.
        // Selecting the old text first makes the new text replace it instead of being added to it.
        const auto type = [](QLineEdit *edit, const QString &text) {
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, text);
        };
        type(dialog->KodAviaEdit(), kodAvia);
        type(dialog->edSabreNum, num);
        // an e-ticket has no blank of its own: the group "Бланк" is hidden
        if (dialog->NumEdit()->isVisible())
            type(dialog->NumEdit(), num);
        // Both hooks are program-wide, so they are kept here and put back right after the click.
        // mouseClick() runs the OK handler before it returns, which means the replacements are in
        // force for exactly the time the sale is saved.
        const TFlowProcessChooser keptChooser = FlowProcessChooser();
        const TFlowDialogRunner keptRunner = FlowDialogRunner();
        // Chooses the process without showing a choice. The insert test later looks for this same
        // id, 9871, in flow_process_in_id of the saved sale.
        FlowProcessChooser() = [](TObjectID &id, const QVariant &, int, TDMSession *, TpdTree *, const QString &) {
            id = TObjectID::fromInt(SbProcess);
            return true;
        };
        FlowDialogRunner() = [](TFlowDialogRequest &) { return 1; };
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
        FlowProcessChooser() = keptChooser;
        FlowDialogRunner() = keptRunner;
        if (dialog->isVisible())
            dialog->reject();
    });
}

} // namespace

// QTest runs the private slots one by one, with init() before and cleanup() after each, so each
// test starts on a freshly built environment and ids such as 101 or 501 need to be unique within
// one test only. The handlers set in init() write into the members, and the tests read them after
// driving the window. QObject must stay the first base class, as moc requires.
class TestScsSpSaleSabre : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestScsSpSaleSabre() : ListFormFixture(QStringLiteral("scs_sp_sale_sabre_plain")) { }

private Q_SLOTS:
    void init();
    void cleanup();
    void theListShowsLoadedTicketsOfTheUsersOwnersInTheNodesState();
    void theNodeOfAStateListsTheTicketsInIt();
    void waitingMessagesShowInOneNoticeOnceAndGo();
    void insertConfirmedSavesALoadedTicketWithTheNumber();
    void insertCancelledLeavesNoSale();
    void copyTakesTheRowsFieldsWithoutTaxesAndPayments();
    void theWebServiceFolderIsChecked_data();
    void theWebServiceFolderIsChecked();
    void showingTheWindowReportsAMissingWebServiceFolder();
    void theDemoAirFileReadsAsAnAirFile();
    void theFeedsAndThePrintButtonsJoinTheWindow();
    void editOpensTheDialogOfTheTicketsProcess();
    void theWebLoadCommandsAskTheServiceAndKeepWhatFails();

private:
    // A condition of 0 is stored as NULL, not as 0, and an empty fio becomes "PASSENGER/<id>".
    void addSale(int id, int ticketStatus, const QString &owner, int condition = 0, const QString &fio = QString());
    // The window for a node (with the state when given), shown in the MDI area.
    TFormScsSpSaleSabre *openWindow(int condition = 0);
    // Reads the rows the window has loaded, not the table, so it shows the effect of the window's
    // filter and of its reloads.
    std::set<int> listedIds(TFormScsSpSaleSabre *form);
    // The notice test uses this to see what another connection sees, so changes count only once
    // they are committed. A query that gives no number yields 0.
    int count(const QString &sql) { return plain(sql).toInt(); }

    // The handlers that were in force before init(); cleanup() puts them back so that none of the
    // lambdas holding this object stays installed.
    TTrayHintNotifier m_previousNotifier;
    TShowMessageHandler m_previousMessages;
    QList<TSbNotice> m_notices;
    // Texts the program would have shown in message boxes. Collecting them keeps a box from
    // blocking the test and lets a failed check print them.
    QStringList m_messages;
};

void TestScsSpSaleSabre::init()
{
    // Rows that others name come first: bso_form 1, then bso_type 9851, then its two ranges of
    // numbers starting with 2105. One range is for paper blanks (num_blank 1, e_ticket 0) and one
    // for e-tickets (num_blank 0, e_ticket 1). Both lead to type 9851, so a number such as
    // 2105559999 gives the same blank type in either case.
    QVERIFY2(MakeScsOfficeEnv(*this,
                              {QStringLiteral("/core/system/texts/SQL/"), QStringLiteral("/refbooks/sql/"), QStringLiteral("/flow/sql/"),
                               QStringLiteral("/finance/model/sql/"), QStringLiteral("/sales/model/sql/"),
                               QStringLiteral("/sales/office/sql/")},
                              {
                                  ScsOfficeRows::Usd,
                                  ScsOfficeRows::OpSale,
                                  "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name, type_kassa_check, type_add_inf) VALUES (9601, 'CA', 'CA', 1, 'Наличные', 1, 0)",
                                  ScsOfficeRows::FuelTax,
                                  "INSERT INTO flow_condition (flow_condition_id, name, tree_num, type_object, type_condition) VALUES (9077, 'Проверен', 0, 2, 2)",
                                  "INSERT INTO bso_form (id, name) VALUES (1, 'Пассажирский билет')",
                                  "INSERT INTO bso_type (type_id, kod, code, code_sim, name, form_bso_id, kod_avia, count_coupon) "
                                  "VALUES (9851, 'TKT/555', 1, 'TKT', 'Билет 555', 1, '555', 4)",
                                  "INSERT INTO scs_typebso_num (scs_typebso_num_id, bso_type_id, num, pcount, alien, num_ticket, num_blank, e_ticket) "
                                  "VALUES (9852, 9851, '2105', 10, 0, 1, 1, 0)",
                                  "INSERT INTO scs_typebso_num (scs_typebso_num_id, bso_type_id, num, pcount, alien, num_ticket, num_blank, e_ticket) "
                                  "VALUES (9853, 9851, '2105', 10, 0, 1, 0, 1)",
                                  "INSERT INTO flow_process_in (id, kod, name) VALUES (9871, 'SABRE', 'Продажа Sabre')",
                              },
                              [] { RegisterFlowStdProcs(); }),
             qPrintable(env->errorString()));
    // The same test object serves all the tests, so what an earlier one recorded has to go before
    // the handlers start to collect again.
    m_notices.clear();
    m_messages.clear();
    // Setting a handler returns the one it replaces, which is what cleanup() needs to restore.
    m_previousNotifier = SetTrayHintNotifier([this](const QString &title, const QString &text, TBalloonIcon icon, int) {
        m_notices << TSbNotice {title, text, icon};
    });
    m_previousMessages = SetShowMessageHandler([this](const QString &text) { m_messages << text; });
}

void TestScsSpSaleSabre::cleanup()
{
    // The windows work on the environment's session, so they are closed before dropEnv() takes it
    // away. The pointer is tested because there may be no environment to close.
    if (env)
        env->mdiArea()->closeAllSubWindows();
    // Some tests set the second session from the fixture; it is unset before the environment goes,
    // so that no pointer to it is left behind for the next test.
    SetSecondSession(nullptr);
    SetTrayHintNotifier(m_previousNotifier);
    SetShowMessageHandler(m_previousMessages);
    dropEnv();
}

// Writes the row with plain SQL, past the program's own saving code, so a test can give any
// status, owner and state. The sums fit together: fare 100 plus tax 20.5 makes the total 120.5.
void TestScsSpSaleSabre::addSale(int id, int ticketStatus, const QString &owner, int condition, const QString &fio)
{
    // The number is 2105550000 plus the id and goes into both num and sabre_num: id 101 gives
    // 2105550101. It begins with the 2105 of the ranges from init() and still fits a 32-bit int,
    // whose limit is 2147483647.
    exec(QStringLiteral("insert into scs_sale (scs_sale_id, num, kod_avia, sabre_num, fio_pass, dat, cur_fare_id, "
                        "cur_fare_decl_id, type_operation_id, psum_fare, psum_fare_decl, psum_tax, psum_total, kurs_fare, "
                        "e_ticket, status, ticket_status, owner, condition_id, orig_dist) "
                        "values (%1, %2, '555', '%2', '%3', CURRENT_DATE, %4, %4, %5, 100, 100, 20.5, 120.5, 1, 1, 1, %6, "
                        "'%7', %8, 'MSQ SVO')")
             .arg(id)
             .arg(2105550000 + id)
             .arg(fio.isEmpty() ? QStringLiteral("PASSENGER/%1").arg(id) : fio)
             .arg(SbUsd)
             .arg(SbSaleOp)
             .arg(ticketStatus)
             .arg(owner)
             .arg(condition ? QString::number(condition) : QStringLiteral("null")));
    // Committed so that the second session and the checks on another connection see the sale too.
    env->session()->Commit();
}

// Makes a tree node for the window, reads the tree again and creates the form from the node found
// there, so the form gets its settings from the database as in normal work. Sales must be added
// before this call to be in the list as it first opens. Returns null if the form could not be
// made, so callers check it before use.
TFormScsSpSaleSabre *TestScsSpSaleSabre::openWindow(int condition)
{
    TpdTree *node = env->addNode(env->testFolderId(), QStringLiteral("Билеты загруженные"), 10120,
                                 QStringLiteral("TFormScsSpSaleSabre"), QStringLiteral("scs_sp_.bpl"));
    // The state has to be saved and committed before the tree is reloaded, since the form is built
    // from the node read back.
    if (condition) {
        node->SetConditionID(TObjectID::fromInt(condition));
        node->Save();
        env->session()->Commit();
    }
    env->reloadTree();
    // The node is looked up again by its number after the reload; the one made above serves only
    // if the lookup finds nothing.
    TpdTree *reloaded = FindTreeNodeByNum(10120, QString());
    // The cast gives null if the factory returns nothing or a form of another class.
    auto *form = qobject_cast<TFormScsSpSaleSabre *>(
        TFormBaseDBGrid::CreateMDI(&TFormScsSpSaleSabre::staticMetaObject, env->mdiArea(), reloaded ? reloaded : node));
    if (!form)
        return nullptr;
    env->mainWindow()->resize(1200, 500);
    env->mainWindow()->show();
    form->show();
    // A timeout here only warns, so a slow display does not fail the tests that do not depend on
    // exposure.
    if (!QTest::qWaitForWindowExposed(env->mainWindow()))
        qWarning("the main window was not shown");
    // Lets the events posted by showing the window run before the caller looks at the list.
    QCoreApplication::processEvents();
    return form;
}

// A set makes the comparison independent of the list's sort order. A row listed twice would count
// once.
std::set<int> TestScsSpSaleSabre::listedIds(TFormScsSpSaleSabre *form)
{
    std::set<int> ids;
    TPDListDataset *ds = form->Dataset();
    const int field = ds->FieldIndex(QStringLiteral("ID"));
    for (int r = 0; r < ds->RecordCount(); ++r)
        ids.insert(ds->Value(r, field).value<TObjectID>().toInt());
    return ids;
}

// A ticket must pass three tests to be listed: status 0 or 1, the user as owner, and no state,
// since this node has none. 103 and 104 fail on the status, 105 on the owner and 106 on the state,
// which leaves 101, 102 and 107.
void TestScsSpSaleSabre::theListShowsLoadedTicketsOfTheUsersOwnersInTheNodesState()
{
    // The login comes before ActiveUserName() is read, because the sales are given that name as
    // owner and the list is compared with it.
    env->loginAs(env->user());
    const QString own = ActiveUserName();
    addSale(101, 0, own);
    addSale(102, 1, own);
    addSale(103, 2, own);        // printed: not loaded any more
    addSale(104, 5, own);        // sent for payment
    addSale(105, 0, QStringLiteral("STRANGER"));
    addSale(106, 0, own, SbState); // in a state the node has not
    addSale(107, 1, own, 0);
    // addSale() turns a condition of 0 into NULL, so a stored 0 needs this update. The ticket must
    // be listed all the same: NULL and 0 both mean no state.
    exec(QStringLiteral("update scs_sale set condition_id = 0 where scs_sale_id = 107"));
    env->session()->Commit();
    TFormScsSpSaleSabre *form = openWindow();
    QVERIFY(form);
    // On a failure the message prints the window's filter, the first thing to look at when the
    // wrong rows are listed.
    QVERIFY2(listedIds(form) == (std::set<int> {101, 102, 107}), qPrintable(form->FilterStr()));
    QCOMPARE(form->windowTitle(), QStringLiteral("Билеты загруженные"));
    // the columns: amounts with ",0.##", the fare always, the process and the remark hidden
    DataGrid *grid = form->cxGrid();
    for (const char *name : {"PsumFare", "PsumTax", "PsumTotal"}) {
        const GridColumn column = grid->column(grid->columnByName(QLatin1String(name)));
        QCOMPARE(column.displayFormat, QStringLiteral(",0.##"));
        QVERIFY(column.visible);
    }
    for (const char *name : {"PsumFareAlways", "FlowProcessName", "Rem"})
        QVERIFY2(!grid->column(grid->columnByName(QLatin1String(name))).visible, name);
    QCOMPARE(grid->column(grid->columnByName(QStringLiteral("SabreNum"))).caption, QStringLiteral("№ билета"));
    saveScreenshot(env->mainWindow(), QStringLiteral("scs_sp_sale_sabre"));
}

// A state on the node replaces the condition on the state and leaves the other two in force. 111
// has no state, 113 has the right state but status 2, and 114 belongs to someone else, so 112
// alone remains.
void TestScsSpSaleSabre::theNodeOfAStateListsTheTicketsInIt()
{
    env->loginAs(env->user());
    const QString own = ActiveUserName();
    addSale(111, 0, own);
    addSale(112, 1, own, SbState);
    addSale(113, 2, own, SbState);
    addSale(114, 0, QStringLiteral("STRANGER"), SbState);
    TFormScsSpSaleSabre *stated = openWindow(SbState);
    QVERIFY(stated);
    QVERIFY2(listedIds(stated) == (std::set<int> {112}), qPrintable(stated->FilterStr()));
}

void TestScsSpSaleSabre::waitingMessagesShowInOneNoticeOnceAndGo()
{
    // The value -1 switches the check for messages on; the end of this test sets 0 to switch it
    // off.
    SetConstValue(env->session(), QStringLiteral("SCS_CHECK_MESSAGES"), QStringLiteral("-1"));
    env->session()->Commit();
    const QString own = ActiveUserName();
    // The window reads and deletes the messages on the second session, so it must be set before
    // the first activation.
    SetSecondSession(second());
    addSale(201, 0, own);
    TFormScsSpSaleSabre *form = openWindow();
    QVERIFY(form);
    // nothing waits yet
    QCOMPARE(m_notices.size(), 0);
    // A null user stands for the logged-in one. The two own messages differ in title and icon to
    // show which of them the joined notice uses; icon 3 is expected to come out as
    // TBalloonIcon::Error. The third message belongs to another user and must be neither shown nor
    // deleted.
    const struct
    {
        const char *user, *content, *info;
        int icon;
    } rows[] = {
        {nullptr, "Билет №555 2105550001 успешно загружен", "Загрузка билетов на сервере", 1},
        {nullptr, "Билет №555 2105550002 успешно загружен", "Загрузка билетов", 3},
        {"SOMEONE", "Чужое сообщение", "Чужое", 1},
    };
    for (const auto &r : rows) {
        auto *message = new TpdUserMessage(env->session());
        message->SetUserName(r.user ? QString::fromUtf8(r.user) : own);
        message->SetContent(QString::fromUtf8(r.content));
        message->SetInfo(QString::fromUtf8(r.info));
        message->SetGtype(r.icon);
        message->Save();
    }
    // Without the commit the second session would not see the messages.
    env->session()->Commit();
    // Activation is called directly, so the test does not depend on the window system moving the
    // focus.
    form->FormActivate();
    QCOMPARE(m_notices.size(), 1);
    // The texts are joined by a line break in the order the messages were saved.
    QCOMPARE(m_notices[0].text, QStringLiteral("Билет №555 2105550001 успешно загружен\nБилет №555 2105550002 успешно загружен"));
    // the title and icon of the last message
    QCOMPARE(m_notices[0].title, QStringLiteral("Загрузка билетов"));
    QCOMPARE(m_notices[0].icon, TBalloonIcon::Error);
    // deleted and committed on the second session: another connection no longer sees them
    QCOMPARE(count(QStringLiteral("select count(*) from user_message where upper(user_name) = upper('%1')").arg(own)), 0);
    // The message of SOMEONE is the one left.
    QCOMPARE(count(QStringLiteral("select count(*) from user_message")), 1);
    // A second activation finds nothing waiting, so the number of notices stays at one.
    form->FormActivate();
    QCOMPARE(m_notices.size(), 1);
    // without SCS_CHECK_MESSAGES nothing is shown
    SetConstValue(env->session(), QStringLiteral("SCS_CHECK_MESSAGES"), QStringLiteral("0"));
    auto *message = new TpdUserMessage(env->session());
    message->SetUserName(own);
    message->SetContent(QStringLiteral("Ещё одно"));
    message->Save();
    env->session()->Commit();
    // The message is committed and waiting, so with the constant at 0 the count can stay at one
    // only because the check is switched off.
    form->FormActivate();
    QCOMPARE(m_notices.size(), 1);
}

void TestScsSpSaleSabre::insertConfirmedSavesALoadedTicketWithTheNumber()
{
    // This sale gives the list a row that was there before the insert; its currency is looked at
    // again after the reload.
    addSale(301, 0, ActiveUserName());
    TFormScsSpSaleSabre *form = openWindow();
    QVERIFY(form);
    const int before = count(QStringLiteral("select count(*) from scs_sale"));
    bool seen = false;
    // Armed before the trigger, which returns only when the dialog has been closed.
    answerSbFillNum(QStringLiteral("555"), QStringLiteral("2105559999"), true, &seen);
    form->Action(QStringLiteral("aInsert"))->trigger();
    QVERIFY(seen);
    // Shows the text of a refused OK, which tells more than the row count that would fail next.
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(u'\n')));
    QCOMPARE(count(QStringLiteral("select count(*) from scs_sale")), before + 1);
    // the sale as typed: a sale of the numbers' blank type, ticket and blank number alike, in the
    // chosen business process
    QCOMPARE(count(QStringLiteral("select count(*) from scs_sale where num = 2105559999 and sabre_num = '2105559999' "
                                  "and bso_type_id = %1 and type_operation_id = %2 and flow_process_in_id = %3")
                       .arg(SbBsoType)
                       .arg(SbSaleOp)
                       .arg(SbProcess)),
             1);
    QCOMPARE(count(QStringLiteral("select count(*) from scs_sale where num = 2105559999 and kod_avia = '555' "
                                  "and ticket_status = 0 and (main_id is null or main_id = 0)")),
             1);
    // the grid stands on the new ticket
    const int saved = plain(QStringLiteral("select scs_sale_id from scs_sale where num = 2105559999")).toInt();
    QCOMPARE(form->CurrentSaleID().toInt(), saved);
    // The old ticket 301 and the new one: the insert added a row to the list and did not replace
    // what was there.
    QCOMPARE(int(listedIds(form).size()), 2);
    // the reloaded list still shows the currency's code
    QVERIFY(form->LocateValue(QStringLiteral("ID"), QVariant::fromValue(TObjectID::fromInt(301))));
    QCOMPARE(form->CurrentFieldValue(QStringLiteral("CurFare.Kod")).toString(), QStringLiteral("USD"));
}

void TestScsSpSaleSabre::insertCancelledLeavesNoSale()
{
    addSale(401, 0, ActiveUserName());
    TFormScsSpSaleSabre *form = openWindow();
    QVERIFY(form);
    bool seen = false;
    answerSbFillNum(QString(), QString(), false, &seen);
    form->Action(QStringLiteral("aInsert"))->trigger();
    // Proves that the dialog did open; without this the unchanged row count below would also pass
    // if the command did nothing.
    QVERIFY(seen);
    QCOMPARE(count(QStringLiteral("select count(*) from scs_sale")), 1);
    QCOMPARE(listedIds(form), (std::set<int> {401}));
}

void TestScsSpSaleSabre::copyTakesTheRowsFieldsWithoutTaxesAndPayments()
{
    // The source has status 1, so that the 0 found on the copy later cannot simply have been
    // carried over.
    addSale(501, 1, ActiveUserName(), 0, QStringLiteral("SIDOROV/PETR MR"));
    // A tax and a payment on the source give the copy something to leave out; the sums repeat the
    // 20.5 and 120.5 of the sale.
    exec(QStringLiteral("insert into scs_tax (tax_id, scs_sale_id, type_tax_id, currency_id, cur_fare_id, kurs, psum, psum_fare, pd) "
                        "values (9501, 501, %1, %2, %2, 1, 20.5, 20.5, 0)")
             .arg(SbTaxYq)
             .arg(SbUsd));
    exec(QStringLiteral("insert into scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, cur_fare_id, psum, psum_fare, "
                        "kurs, course) values (9502, 501, %1, %2, %2, 120.5, 120.5, 1, 1)")
             .arg(SbPayCash)
             .arg(SbUsd));
    env->session()->Commit();
    TFormScsSpSaleSabre *form = openWindow();
    QVERIFY(form);
    QCOMPARE(form->CurrentSaleID().toInt(), 501);
    bool seen = false;
    answerSbFillNum(QStringLiteral("555"), QStringLiteral("2105558888"), true, &seen);
    // F5 on the grid, as the cashier copies
    form->DBGrid()->setFocus();
    // The dialog is modal, so when the key press returns, seen already tells whether F5 reached
    // the command. If it did not, the action is triggered instead and meets the answer that is
    // still waiting.
    QTest::keyClick(form->DBGrid(), Qt::Key_F5);
    if (!seen)
        form->Action(QStringLiteral("aCopy"))->trigger();
    QVERIFY(seen);
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(u'\n')));
    const int copy = plain(QStringLiteral("select scs_sale_id from scs_sale where num = 2105558888")).toInt();
    // 0 is what the query turns into when no sale with the typed number exists, and 501 would mean
    // that the source itself had been renumbered.
    QVERIFY(copy != 0 && copy != 501);
    QCOMPARE(plain(QStringLiteral("select fio_pass from scs_sale where scs_sale_id = %1").arg(copy)).toString(),
             QStringLiteral("SIDOROV/PETR MR"));
    QCOMPARE(plain(QStringLiteral("select orig_dist from scs_sale where scs_sale_id = %1").arg(copy)).toString(),
             QStringLiteral("MSQ SVO"));
    QCOMPARE(plain(QStringLiteral("select cur_fare_id from scs_sale where scs_sale_id = %1").arg(copy)).toInt(), SbUsd);
    QCOMPARE(plain(QStringLiteral("select psum_fare from scs_sale where scs_sale_id = %1").arg(copy)).toDouble(), 100.0);
    // a copy is a loaded ticket again
    QCOMPARE(plain(QStringLiteral("select ticket_status from scs_sale where scs_sale_id = %1").arg(copy)).toInt(), 0);
    // the copied operation and the blank type of the typed numbers
    QCOMPARE(plain(QStringLiteral("select type_operation_id from scs_sale where scs_sale_id = %1").arg(copy)).toInt(), SbSaleOp);
    QCOMPARE(plain(QStringLiteral("select bso_type_id from scs_sale where scs_sale_id = %1").arg(copy)).toInt(), SbBsoType);
    QCOMPARE(count(QStringLiteral("select count(*) from scs_tax where scs_sale_id = %1").arg(copy)), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from scs_pay where scs_sale_id = %1").arg(copy)), 0);
    // the source keeps its own
    QCOMPARE(count(QStringLiteral("select count(*) from scs_tax where scs_sale_id = 501")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from scs_pay where scs_sale_id = 501")), 1);
    // After the copy the grid has moved from the source to the new ticket.
    QCOMPARE(form->CurrentSaleID().toInt(), copy);
}

// The rows follow the order of the checks: path constant, folder, address. Each failing row leaves
// the earlier conditions met, so its message can come from one check alone. An empty expected text
// means that no exception may come, and %1 stands for the folder, which is known only when the
// test runs.
void TestScsSpSaleSabre::theWebServiceFolderIsChecked_data()
{
    QTest::addColumn<bool>("folderSet");
    QTest::addColumn<bool>("folderExists");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no folder") << false << false << QStringLiteral("http://127.0.0.1:1/ws")
                               << QStringLiteral("Не установлена константа \"Путь к файлам от Web Service\"");
    QTest::newRow("missing folder") << true << false << QStringLiteral("http://127.0.0.1:1/ws")
                                    << QStringLiteral("Директория %1 не существует");
    QTest::newRow("no address") << true << true << QString()
                                << QStringLiteral("Не установлена константа \"Url Web Service\"");
    QTest::newRow("all set") << true << true << QStringLiteral("http://127.0.0.1:1/ws") << QString();
}

void TestScsSpSaleSabre::theWebServiceFolderIsChecked()
{
    QFETCH(bool, folderSet);
    QFETCH(bool, folderExists);
    QFETCH(QString, url);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    // The temporary folder exists while dir lives; "absent" is never created under it, so that
    // path is sure to be missing.
    const QString folder = folderExists ? dir.path() + QStringLiteral("/") : dir.path() + QStringLiteral("/absent/");
    SetConstValue(env->session(), QStringLiteral("SCS_FILES_WEBSERVICE_PATH"), folderSet ? folder : QString());
    SetConstValue(env->session(), QStringLiteral("SCS_FILES_WEBSERVICE_URL"), url);
    env->session()->Commit();
    // The check needs just the constants and the disk, so the form is made on the stack, without a
    // tree node and without being shown.
    TFormScsSpSaleSabre form;
    QString failure;
    // The check reports by throwing; its text is kept for the comparison, and failure stays empty
    // if nothing is thrown.
    try {
        form.CheckFilesWebService();
    } catch (const EFWError &e) {
        failure = ExceptionMessage(e);
    }
    // The folder is put in only where the text has a %1, because arg() warns when there is no
    // place marker to fill.
    QCOMPARE(failure, expected.contains(QLatin1String("%1")) ? expected.arg(folder) : expected);
}

void TestScsSpSaleSabre::showingTheWindowReportsAMissingWebServiceFolder()
{
    // The service is switched on while its path is left empty, so the check made on showing the
    // window has something to report.
    SetConstValue(env->session(), QStringLiteral("SCS_FILES_WEBSERVICE"), QStringLiteral("-1"));
    SetConstValue(env->session(), QStringLiteral("SCS_FILES_WEBSERVICE_PATH"), QString());
    exec(QStringLiteral("update user_groups set server_login = 'agent7' where group_id = %1")
             .arg(IDToStr(env->admin()->GetID())));
    env->session()->Commit();
    // The user object is already in memory and does not follow the SQL update above, so the login
    // is set on it as well.
    env->admin()->SetServerLogin(QStringLiteral("agent7"));
    TFormScsSpSaleSabre *form = openWindow();
    QVERIFY(form);
    QVERIFY(form->LoadTicketsItem()->isVisible());
    // The failed check must arrive as a shown message and must not keep the window from opening.
    QVERIFY2(m_messages.contains(QStringLiteral("Не установлена константа \"Путь к файлам от Web Service\"")),
             qPrintable(m_messages.join(u'\n')));
    // the removed inherited items are not in the menu; "Обновлять по активизации" is hidden but on
    const QList<QAction *> items = form->pmMainMenu()->actions();
    // An item passes if it is missing from the menu or present but hidden; a visible one fails and
    // is named in the message.
    for (const char *name : {"ActCloseDoc", "ActOpenDoc", "pmRunWire", "pmDeleteWire", "pmShowWire", "miCopy"})
        for (QAction *a : items)
            QVERIFY2(a->objectName() != QLatin1String(name) || !a->isVisible(), name);
    QVERIFY(!form->RefreshOnActivateItem()->isVisible());
    QVERIFY(form->RefreshOnActivateItem()->isChecked());
}

// The feeds' items stand in the menu "Загрузка", "Печать" and "Просмотр" on the tool bar in place of
// the list's print of forms; the feeds' timers run once the window is shown.
void TestScsSpSaleSabre::theFeedsAndThePrintButtonsJoinTheWindow()
{
    TFormScsSpSaleSabre *form = openWindow();
    QVERIFY(form);
    QVERIFY(form->Feeds());
    QVERIFY(form->Printing());
    QStringList feeds;
    for (QAction *a : form->FeedsMenu()->actions())
        feeds << a->objectName();
    // The whole list is compared, so the order of the items counts as well as their presence.
    QCOMPARE(feeds, (QStringList {"pmLoadFromSabre", "pmLoadFromAmadeus", "pmLoadFromAmadeusXML", "pmLoadFromSirena",
                                  "pmLoadFromGalileoMIR", "pmLoadFromGabriel", "pmLoadFromTroya", "pmLoadBad"}));
    QVERIFY(form->Feeds()->Timer(TScsSpSaleFeeds::Sabre)->isActive());
    QStringList buttons;
    // Hidden actions are skipped, and so are those whose widget is not a tool button, which leaves
    // the captions a user can see.
    for (QAction *a : form->ToolButtonsPanel()->actions())
        if (a->isVisible())
            if (auto *button = qobject_cast<QToolButton *>(form->ToolButtonsPanel()->widgetForAction(a)))
                buttons << button->text();
    // Exactly one: a second button with this caption would mean that the list's own print button
    // is still visible.
    QCOMPARE(buttons.count(QStringLiteral("Печать")), 1);
    QVERIFY2(buttons.contains(QStringLiteral("Просмотр")), qPrintable(buttons.join(u',')));
    // The last action on the tool bar must be the very preview button that Printing() owns, not
    // just one with the same caption.
    QCOMPARE(qobject_cast<QToolButton *>(form->ToolButtonsPanel()->widgetForAction(
                 form->ToolButtonsPanel()->actions().last())), form->Printing()->PreviewButton());
}

// The AIR file "make run" puts into the demo's AIR folder holds every record an issue needs.
void TestScsSpSaleSabre::theDemoAirFileReadsAsAnAirFile()
{
    QFile file(sourceDir() + QStringLiteral("/sales/office/schema/demo_ticket.air"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    TAirBlank blank;
    // Latin-1 turns each byte into one character, so decoding cannot fail or change the length of
    // a record. The split needs CR LF line ends; a file with bare LF would arrive as a single
    // line.
    blank.Lines = QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
    QString failure;
    try {
        // A record that cannot be read throws EFWError, and its text then shows up in the
        // comparison with the empty string.
        blank.ReadRecords();
    } catch (const EFWError &e) {
        failure = ExceptionMessage(e);
    }
    QCOMPARE(failure, QString());
}

// Edit hands the ticket to the document flow, which opens the dialog its business process names.
void TestScsSpSaleSabre::editOpensTheDialogOfTheTicketsProcess()
{
    // The row links process 9801 to the form name that the runner below must receive.
    exec(QStringLiteral("insert into flow_process_in (id, form, kod, name, pd_class, is_loged, not_close, is_mark_delete, is_auto) "
                        "values (9801, 'TFormScsSpSaleSabreDlg', 'SCSSALESABRE', 'Продажа билетов Sabre', 'TpdSaleSP', 0, 0, 0, 0)"));
    env->session()->Commit();
    addSale(601, 0, ActiveUserName());
    // addSale() does not fill the process, so the ticket is tied to 9801 separately, before the
    // window loads its list.
    exec(QStringLiteral("update scs_sale set flow_process_in_id = 9801 where scs_sale_id = 601"));
    env->session()->Commit();
    QStringList opened;
    TObjectID edited;
    const TFlowDialogRunner previous = FlowDialogRunner();
    // Stands in for opening the dialog and records what was asked for. It holds references to
    // local variables, so the previous runner goes back once the edit has been triggered.
    FlowDialogRunner() = [&](TFlowDialogRequest &request) {
        opened << request.FormName;
        edited = request.Document ? request.Document->GetID() : TObjectID();
        // Any answer would do for the checks; this one differs from the 1 with which
        // answerSbFillNum() confirms.
        return 2;
    };
    TFormScsSpSaleSabre *form = openWindow();
    QVERIFY(form);
    form->Action(QStringLiteral("aEdit"))->trigger();
    FlowDialogRunner() = previous;
    // One request, for the form named by the process row: neither a default form nor a second
    // dialog was opened.
    QCOMPARE(opened, QStringList {QStringLiteral("TFormScsSpSaleSabreDlg")});
    QCOMPARE(edited.toInt(), 601);
}

// "Загрузить" asks the service for its Sabre tickets and shows its error reply; "Загрузить
// билеты" loads the received files, keeps a Sabre file that does not load as "oadp.w<n>" in the
// Sabre folder and answers the service; the database stays as it was.
void TestScsSpSaleSabre::theWebLoadCommandsAskTheServiceAndKeepWhatFails()
{
    QTemporaryDir dir;
    const QString sabre = dir.path() + QStringLiteral("/sabre"), gds = dir.path() + QStringLiteral("/gds"),
                  arch = dir.path() + QStringLiteral("/arch");
    for (const QString &f : {sabre, gds, arch})
        QDir().mkpath(f);
    // the received archive of "GetFromGds": one Sabre file that is no ticket image, one of no system
    const QString xml = dir.path() + QStringLiteral("/g.xml");
    {
        // The file lives in a block of its own so that it is flushed and closed before it is
        // packed.
        QFile f(xml);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?><files><file gds_code=\"sabre\" name=\"s1\">NO IMAGE</file>"
                "<file gds_code=\"troya\" name=\"t1\">x</file></files>");
    }
    // The key must equal the value given to the constant SN2 below, or the window could not unpack
    // the archive.
    ZipFileList(dir.path() + QStringLiteral("/g.zip"), {xml}, QStringLiteral("gds-key"));
    QFile zip(dir.path() + QStringLiteral("/g.zip"));
    QVERIFY(zip.open(QIODevice::ReadOnly));
    // The reply of the service is text, so the archive travels in it as base64.
    const QString fromGds = QString::fromLatin1(zip.readAll().toBase64());
    QStringList asked;
    // Plays the web service and notes each call as "operation=dataType", for example
    // "GetData=GetFromGds". For ConfirmGetData the data sent is added after a "|", so a test can
    // read from one string both the order of the calls and what was confirmed.
    zelmar::testing::FakeSoapService soap(ServiceXmlNamespace(), [&](const zelmar::testing::FakeSoapCall &c) {
        zelmar::testing::FakeSoapAnswer a;
        const QString type = c.parameters.value(QStringLiteral("dataType"));
        // the address test is a plain GET, no call
        if (c.operation.isEmpty())
            return a;
        asked << c.operation + u'=' + type;
        // The request for tickets is always refused with an error message, which the window has to
        // pass on to the user.
        if (c.operation == QLatin1String("SetData"))
            a.results << qMakePair(QStringLiteral("SetDataResult"), QStringLiteral("<error><message text=\"Нет билетов\" code=\"1\"/></error>"));
        else if (c.operation == QLatin1String("GetData"))
            a.results << qMakePair(QStringLiteral("GetDataResult"), fromGds) << qMakePair(QStringLiteral("transactNum"), QStringLiteral("1"));
        else if (c.operation == QLatin1String("ConfirmGetData")) {
            asked.last() += u'|' + c.parameters.value(QStringLiteral("data"));
            a.results << qMakePair(QStringLiteral("ConfirmGetDataResult"), QStringLiteral("true"));
        }
        return a;
    });
    TDMSession *s = env->session();
    // The constants are set after the service has been created, because its address is known only
    // then, and before the window opens, because opening it already starts a load.
    for (const auto &[key, value] : std::initializer_list<std::pair<const char *, QString>> {
             {"LOAD_FROM_WEBSERVICE", QStringLiteral("-1")}, {"LOAD_FROM_WEBSERVICE_URL", soap.url()},
             {"SCS_FILES_WEBSERVICE", QStringLiteral("-1")}, {"SCS_FILES_WEBSERVICE_PATH", gds},
             {"SCS_FILES_WEBSERVICE_URL", soap.url()}, {"SABRE_DIRECTORY", sabre}, {"XML_ARHIV", arch},
             {"SN2", QStringLiteral("gds-key")}})
        SetConstValue(s, QLatin1String(key), value);
    exec(QStringLiteral("update user_groups set server_login = 'agent7' where group_id = %1").arg(IDToStr(env->admin()->GetID())));
    s->Commit();
    env->admin()->SetServerLogin(QStringLiteral("agent7"));
    SetSecondSession(second());
    addSale(701, 0, ActiveUserName());
    TFormScsSpSaleSabre *form = openWindow();
    QVERIFY(form);
    // showing and activating the window runs "Загрузить билеты" (SCS_FILES_WEBSERVICE on), from the
    // window's event loop once the activation is over
    QTRY_VERIFY(asked.count(QStringLiteral("GetData=GetFromGds")) >= 1 && asked.last().startsWith(QStringLiteral("ConfirmGetData=")));
    // A short wait lets the automatic load finish its work after the confirmation, so that it does
    // not mix with the commands below.
    QTest::qWait(50);
    // Removes the file that the automatic load kept. What is found in the folder later comes from
    // the command alone, which also has to make the folder again.
    QVERIFY(QDir(sabre).removeRecursively());
    QAction *load = form->findChild<QAction *>(QStringLiteral("btLoad"));
    QVERIFY(load);
    QVERIFY(load->isVisible());
    asked.clear();
    m_notices.clear();
    load->trigger();
    // The button makes one call and does not fetch the received files.
    QCOMPARE(asked, QStringList {QStringLiteral("SetData=GetTickets")});
    bool shown = false;
    // Looks through all the notices, since others may come along with the one expected. The text
    // of the reply follows the window's own heading after a line break.
    for (const TSbNotice &n : m_notices)
        shown = shown || n.text == QStringLiteral("Ошибка получения билетов от web-сервиса.\r\nНет билетов");
    QVERIFY(shown);

    // the command runs it again
    asked.clear();
    form->LoadTicketsItem()->trigger();
    // The load runs from the event loop, so its two calls, fetch and confirm, are waited for.
    QTRY_COMPARE(asked.size(), 2);
    QCOMPARE(asked.first(), QStringLiteral("GetData=GetFromGds"));
    QVERIFY2(asked.last().startsWith(QStringLiteral("ConfirmGetData=ConfGetFromGds|")), qPrintable(asked.last()));
    // The confirmation lists the Sabre file under its system and name even though it did not load.
    QVERIFY2(asked.last().contains(QStringLiteral("<gds name=\"sabre\"><file name=\"s1\">")), qPrintable(asked.last()));
    // The file of the other system is left out of the answer altogether, not reported as failed.
    QVERIFY(!asked.last().contains(QStringLiteral("troya")));
    // No file may be confirmed as loaded.
    QVERIFY2(!asked.last().contains(QStringLiteral(">true<")), qPrintable(asked.last()));
    const QStringList kept = QDir(sabre).entryList({QStringLiteral("oadp.w*")}, QDir::Files);
    // One file: the load ran once and kept the rejected Sabre file once.
    QCOMPARE(kept.size(), 1);
    QFile keptFile(sabre + u'/' + kept.first());
    QVERIFY(keptFile.open(QIODevice::ReadOnly));
    // The content is kept byte for byte as received, so the file can be loaded again later.
    QCOMPARE(keptFile.readAll(), QByteArray("NO IMAGE"));
    // The unpacked XML does not stay in the service's folder after the load.
    QVERIFY(QDir(gds).entryList({QStringLiteral("*.xml")}, QDir::Files).isEmpty());
    // Ticket 701 is still the only sale, so the failed file left nothing in the table, and the
    // list below agrees.
    QCOMPARE(count(QStringLiteral("select count(*) from scs_sale")), 1);
    QCOMPARE(listedIds(form), (std::set<int> {701}));
}

// Makes the QApplication that the widgets need and runs the slots. The moc file is included after
// it because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestScsSpSaleSabre)
#include "tst_scs_sp_sale_sabre.moc"
