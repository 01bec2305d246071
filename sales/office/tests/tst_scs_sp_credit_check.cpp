// "Кредитные чеки" and "Передаточная опись чеков" on a real database, driven through their widgets:
// the open receipts of a currency, the receipts of the work period, a row refused while incomplete,
// the new list's bank, gathering payments all or none ("Загрузить все", "Добавить списком"),
// releasing a line, the totals of a saved list and the printed list in preview, PDF and XLSX; what
// was stored is read back in the working session or, once committed, on a connection of its own
// (screenshots in the build folder).
#include <sales/office/windows/scs_agent_sp_list_check.h>
#include <sales/office/windows/scs_sp_credit_check.h>

#include "scs_office_test_fixture.h"

#include <sales/model/scs_pd_sp_credit_check.h>
#include <sales/model/scs_sp_account_line_oplata.h>

#include <finance/model/fin_bound.h>
#include <flow/exchange/flow_std_procs.h>
#include <flow/windows/flow_windows.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_org.h>
#include <reports/engine/rpt_prepared.h>
#include <reports/engine/rpt_preview.h>
#include <reports/engine/rpt_renderer.h>
#include <reports/windows/reports_windows.h>

#include <forms/base/params_edit.h>
#include <forms/controls/labeled_edits.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/grid_proxy_model.h>
#include <forms/grid/grid_view.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/lists/nsi_select.h>
#include <forms/tests/list_form_fixture.h>

#include <core/base/fw_ids.h>
#include <core/model/pd_list_dataset.h>
#include <core/model/zelmar_bin.h>
#include <core/sql/sql_object.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_tree.h>

#include <testing/widget_test.h>

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace zelmar::testing;

namespace {

// The SQL in Rows and in the helpers below writes these ids out as plain numbers, so an id changed
// here has to be changed there as well. Usd must stay 9902, the currency_id of the invoice, of the
// payments and of listRow.
constexpr int Usd = 9902;
constexpr int Eur = 9903;
constexpr int Card = 9602;
constexpr int Bank = 9411;
constexpr int OtherBank = 9413;
constexpr int Client = 9412;
constexpr int Process = 9441;

// USD and EUR, the card pay type, two banks, the client with its invoice № 7 of 01.03.2024, the
// list's process with its numerator, and five card payments in USD of that invoice, on no list,
// of 10.03.2024: 10, 20, 30, 40 and 50.
const QList<const char *> Rows {
    "INSERT INTO currency (currency_id, kod, name, round_to, koef) VALUES (9901, 'BYN', 'Белорусский рубль', 2, 1)",
    "INSERT INTO currency (currency_id, kod, name, round_to, koef) VALUES (9902, 'USD', 'Доллар США', 2, 1)",
    "INSERT INTO currency (currency_id, kod, name, round_to, koef) VALUES (9903, 'EUR', 'Евро', 2, 1)",
    "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name, type_kassa_check) "
    "VALUES (9602, 'CC', 'CC', 2, 'Кредитная карточка', 2)",
    "INSERT INTO org (org_id, name) VALUES (9411, 'БАНК ПЕРВЫЙ')",
    "INSERT INTO org (org_id, name) VALUES (9412, 'КЛИЕНТ')",
    "INSERT INTO org (org_id, name) VALUES (9413, 'БАНК ВТОРОЙ')",
    "INSERT INTO scs_sp_account (scs_sp_account_id, status, dat, num, currency_id, org_id) "
    "VALUES (9421, 1, '2024-03-01', 7, 9902, 9412)",
    "INSERT INTO sequences (id, name, fvalue, ftype) VALUES (9441, 'NSCSLISTCHECKT', 11, 0)",
    "INSERT INTO flow_process_in (id, form, sequences_id, kod, name, pd_class) "
    "VALUES (9441, 'TFormScsAgentSpListCheckDlg', 9441, 'LISTCHK', 'Передаточная опись чеков', 'TpdScsAgentSpListCheck')",
    "INSERT INTO scs_sp_account_line_oplata (scs_sp_account_line_oplata_id, scs_sp_account_id, cur_fare_id, currency_id, "
    "psum, psum_curr_opl, kurs, scs_type_pay_id, num_doc, dat_doc, bank_doc, org_id, add_num, add_dat) "
    "VALUES (9431, 9421, 9902, 9902, 10, 10, 1, 9602, '7', '2024-03-01', 'ПРИОР', 9412, 'A1', '2024-03-10')",
    "INSERT INTO scs_sp_account_line_oplata (scs_sp_account_line_oplata_id, scs_sp_account_id, cur_fare_id, currency_id, "
    "psum, psum_curr_opl, kurs, scs_type_pay_id, num_doc, dat_doc, bank_doc, org_id, add_num, add_dat) "
    "VALUES (9432, 9421, 9902, 9902, 20, 20, 1, 9602, '7', '2024-03-01', 'ПРИОР', 9412, 'A2', '2024-03-10')",
    "INSERT INTO scs_sp_account_line_oplata (scs_sp_account_line_oplata_id, scs_sp_account_id, cur_fare_id, currency_id, "
    "psum, psum_curr_opl, kurs, scs_type_pay_id, num_doc, dat_doc, bank_doc, org_id, add_num, add_dat) "
    "VALUES (9433, 9421, 9902, 9902, 30, 30, 1, 9602, '7', '2024-03-01', 'ПРИОР', 9412, 'A3', '2024-03-10')",
    "INSERT INTO scs_sp_account_line_oplata (scs_sp_account_line_oplata_id, scs_sp_account_id, cur_fare_id, currency_id, "
    "psum, psum_curr_opl, kurs, scs_type_pay_id, num_doc, dat_doc, bank_doc, org_id, add_num, add_dat) "
    "VALUES (9434, 9421, 9902, 9902, 40, 40, 1, 9602, '7', '2024-03-01', 'ПРИОР', 9412, 'A4', '2024-03-10')",
    "INSERT INTO scs_sp_account_line_oplata (scs_sp_account_line_oplata_id, scs_sp_account_id, cur_fare_id, currency_id, "
    "psum, psum_curr_opl, kurs, scs_type_pay_id, num_doc, dat_doc, bank_doc, org_id, add_num, add_dat) "
    "VALUES (9435, 9421, 9902, 9902, 50, 50, 1, 9602, '7', '2024-03-01', 'ПРИОР', 9412, 'A5', '2024-03-10')",
};

// A list of the process: number 12 of 31.03.2024, USD, card, for the bank.
QString listRow(int id, int org)
{
    // An org of zero or less is written as NULL, which is how a test gets a list without a bank:
    // listRow(9452, 0). The totals psum and kol start at 0, so whatever a test later finds in them
    // was put there by the save and not by this row.
    return QStringLiteral("INSERT INTO scs_sp_list_check (scs_sp_list_check_id, status, flow_process_in_id, dat, num, "
                          "currency_id, org_id, psum, kol, scs_type_pay_id, owner) VALUES (%1, 1, 9441, '2024-03-31', 12, 9902, %2, "
                          "0, 0, 9602, 'ADMIN')")
        .arg(id)
        .arg(org > 0 ? QString::number(org) : QStringLiteral("NULL"));
}

// The text of a PDF file as pdftotext lays it out; empty when the tool fails.
QString pdfText(const QString &path)
{
    // The final "-" sends the text to standard output. The wait returns false after 20 seconds and
    // also when the tool could not be started, so on a machine without pdftotext the report test
    // fails on its first expected word with an empty text in the message.
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(20000))
        return QString();
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

} // namespace

// QObject has to be the first base, as moc requires. Qt Test calls init before every test function
// and every data row, and cleanup after it, so no test may count on rows or windows left by
// another.
class TestScsSpCreditCheck : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestScsSpCreditCheck() : ListFormFixture(QStringLiteral("scs_credit_check_plain")) { }

private Q_SLOTS:
    void init();
    void cleanup();
    // credit checks
    void theOpenReceiptsOfACurrency();
    void theWorkPeriodListsTheReceiptsOfItsDays();
    void anIncompleteReceiptIsRefused_data();
    void anIncompleteReceiptIsRefused();
    void deletingAReceiptDoesNothing();
    // cleared-cheque lists
    void aNewListTakesTheBankOfTheLatestOtherList_data();
    void aNewListTakesTheBankOfTheLatestOtherList();
    void loadingAllTwiceAddsNothingTheSecondTime();
    void gatheringMovesAllLinesOrNone_data();
    void gatheringMovesAllLinesOrNone();
    void deletingALineKeepsThePayment();
    void deletingAllReleasesEveryLine();
    void savingSetsTheTotalsAndTheLinesDocument();
    void theListOpensItsDialogAndKeepsWhatItGathered();
    void theFinancialReportEntersAPaymentOfTheList();
    void thePrintedListInPreviewPdfAndXlsx();

private:
    // Gives null when the window does not appear in time, so callers check the result first. The
    // form works on listParams, which the next call replaces: one form of this kind at a time.
    std::unique_ptr<TFormScsSpCreditCheck> openChecks(int listType = 0, const QVariant &listParam = QVariant());
    // A null id makes a new list of the process, any other id loads a stored one. Null comes back
    // when the class made is not a TFormScsAgentSpListCheckDlg or the window does not appear.
    std::unique_ptr<TFormScsAgentSpListCheckDlg> openList(const QMetaObject *cls, TObjectID id, int mode);
    // The first column of the first row in the working session (uncommitted rows included).
    QVariant inSession(const QString &sql);
    // The QVERIFY checks inside leave this helper only. The calling test runs on after a failure
    // here, although it is already marked as failed.
    void typeDateCell(TFormBaseDBGrid *list, const QString &field, const QDate &date);
    // The list 9451 of the bank with the payments on it (number 12 of 31.03.2024), committed.
    void listWithLines(const QString &lineIds);
    // A failure on the update of the payment line that puts it on a list (a check of the table).
    void failWhenListed(int lineId);

    // The three objects are handed to the forms as raw pointers and must outlive them. Forms are
    // therefore locals of the tests, gone before cleanup resets these members.
    std::unique_ptr<TParamsDBGrid> listParams;
    std::unique_ptr<TParamsEdit> editParams;
    std::unique_ptr<TpdScsAgentSpListCheck> edited;
    // The texts of the yes/no questions in the order they were asked. A test compares them to
    // prove that the user was asked, or was not.
    QStringList questions;
    // The answer given to each of those questions. The handler reads it at the moment of asking,
    // so a test can switch it between two actions.
    bool yes = true;
    TAskYesNoHandler previousAsk;
};

void TestScsSpCreditCheck::init()
{
    // The folders of the common fixture are copied and extended with the report texts and the
    // office window texts, which hold what these forms need beyond it.
    QStringList folders = ScsOfficeSqlFolders;
    folders << QStringLiteral("/reports/windows/texts/") << QStringLiteral("/sales/office/windows/texts/");
    QVERIFY2(MakeScsOfficeEnv(*this, folders, Rows), qPrintable(env->errorString()));
    SetBundleMode(true);
    RegisterFlowWindows();
    RegisterFlowStdProcs();
    RegisterReportsWindows();
    RegisterScsSpCreditCheckForm();
    RegisterScsAgentSpListCheckForms();
    // BYN and 31.03.2024 are what a new list is expected to start with. The payments in Rows are
    // in USD and dated 10.03.2024, so a value copied from them would be noticed.
    SetNdeCurrencyID(env->session(), TObjectID::fromInt(9901));
    SetDateWork(env->session(), TDateTime::fromDate(QDate(2024, 3, 31)));
    // Tests later count uncommitted changes in this session, so the setup is committed first. The
    // messages are cleared for a similar reason: many checks demand that none at all were shown.
    env->session()->Commit();
    env->clearMessages();
    questions.clear();
    yes = true;
    // The handler answers at once, so a deletion does not wait for a person. It captures this
    // object, and the handler that was there before is kept for cleanup to put back.
    previousAsk = SetAskYesNoHandler([this](const QString &text, TQuestionKind) {
        questions << text;
        return yes;
    });
}

void TestScsSpCreditCheck::cleanup()
{
    // The handlers set by the tests capture local variables by reference. They are dropped here
    // and not at the end of a test, because a failed check returns early and would leave a handler
    // pointing at variables that no longer exist.
    SetAskYesNoHandler(previousAsk);
    SetSelectFromNsiHandler({});
    TFormScsAgentSpListPayDlg::PaymentDialog() = {};
    UnregisterScsAgentSpListCheckForms();
    UnregisterScsSpCreditCheckForm();
    // The edited list was built on the session of env, so it and the parameters that point to it
    // go before dropEnv takes the environment away.
    edited.reset();
    editParams.reset();
    listParams.reset();
    dropEnv();
}

std::unique_ptr<TFormScsSpCreditCheck> TestScsSpCreditCheck::openChecks(int listType, const QVariant &listParam)
{
    // The form is opened through a node of the tree, as the program does it. The node is added
    // first and the tree reloaded after it, before the parameters take the node.
    TpdTree *node = env->addNode(env->testFolderId(), QStringLiteral("Кредитные чеки"), 11008,
                                 QStringLiteral("TFormScsSpCreditCheck"), QStringLiteral("scs_sp_.bpl"));
    env->reloadTree();
    listParams = std::make_unique<TParamsDBGrid>();
    listParams->TreeNode = node;
    listParams->ListType = listType;
    listParams->ListParam = listParam;
    std::unique_ptr<TFormScsSpCreditCheck> list(static_cast<TFormScsSpCreditCheck *>(TFormBaseDBGrid::CreateWithParams(
        &TFormScsSpCreditCheck::staticMetaObject, listParams.get(), QStringLiteral("DEF"))));
    list->ListType = listType;
    list->resize(800, 360);
    // The tests type into cells and send keys to the form, which needs a window that is really on
    // screen; hence the wait before it is handed out.
    list->show();
    if (!QTest::qWaitForWindowExposed(list.get()))
        return nullptr;
    return list;
}

std::unique_ptr<TFormScsAgentSpListCheckDlg> TestScsSpCreditCheck::openList(const QMetaObject *cls, TObjectID id,
                                                                            int mode)
{
    // Assigning here destroys the list of an earlier call, so a dialog still working on that one
    // must be closed before openList is called again.
    edited = std::make_unique<TpdScsAgentSpListCheck>(env->session());
    if (!id.isNull())
        edited->Load(id);
    else
        edited->SetFlowProcessInID(TObjectID::fromInt(Process));
    editParams = std::make_unique<TParamsEdit>(edited.get(), mode, env->session());
    // the steps of the dialog's execution, the dialog shown instead of run modally
    std::unique_ptr<TFormScsAgentSpListCheckDlg> dlg(qobject_cast<TFormScsAgentSpListCheckDlg *>(
        TFormBaseDB::CreateWithParams(cls, editParams.get(), QStringLiteral("DEF"))));
    if (!dlg)
        return nullptr;
    // The lines are loaded first, then the step that relies on them runs. Swapped, the second step
    // would meet a dialog without its lines.
    dlg->LoadDetails();
    dlg->AfterLoadDetails();
    // A stored list starts as unmodified, so a modified mark found later can only come from what
    // the test did. A new list keeps its mark, since there is something to save from the start.
    if (mode != TParamsEdit::mdInsert)
        dlg->WorkingCopy()->SetModified(false);
    dlg->resize(1000, 520);
    dlg->show();
    // Key presses and cell editors follow the focus, which a window gets reliably only when it is
    // active.
    dlg->activateWindow();
    if (!QTest::qWaitForWindowExposed(dlg.get()))
        return nullptr;
    return dlg;
}

QVariant TestScsSpCreditCheck::inSession(const QString &sql)
{
    // Lines are gathered and released while the dialog is open and nothing is committed yet. A
    // check at that moment has to ask this session, as plain() would still see the old state.
    return BoundScalar(env->session(), &TpdScsAgentSpAccountLineOplata::staticMetaObject, sql, {});
}

void TestScsSpCreditCheck::typeDateCell(TFormBaseDBGrid *list, const QString &field, const QDate &date)
{
    DataGrid *grid = list->DBGrid();
    // The column is looked up by field name, so moving columns in the grid does not disturb the
    // tests. A negative result means the grid has no such field.
    const int column = grid->columnByField(field);
    QVERIFY2(column >= 0, qPrintable(field));
    grid->setCurrentSourceRow(grid->currentSourceRow(), column);
    grid->view()->setFocus();
    QVERIFY(grid->editCurrentCell());
    // The focus may sit on the date editor itself or on the line edit inside it, depending on how
    // the grid opens the cell. In the second case the editor is the parent of the focused widget.
    QWidget *focus = QApplication::focusWidget();
    auto *editor = qobject_cast<QDateEdit *>(focus);
    if (!editor && focus)
        editor = qobject_cast<QDateEdit *>(focus->parentWidget());
    QVERIFY2(editor, qPrintable(field));
    // the day picked in the editor's calendar
    editor->setDate(date);
    // Return closes the editor and passes the date on to the cell. Without it the date would exist
    // in the editor alone.
    QTest::keyClick(editor, Qt::Key_Return);
}

void TestScsSpCreditCheck::listWithLines(const QString &lineIds)
{
    exec(listRow(9451, Bank));
    // A line on a list carries the number and date of that list as its document, so both are set
    // along with the list id: 12 and 31.03.2024, as in listRow. With the id alone the lines would
    // be in a state that gathering does not produce.
    exec(QStringLiteral("UPDATE scs_sp_account_line_oplata SET scs_sp_list_check_id = 9451, num_doc = '12', "
                        "dat_doc = '2024-03-31' WHERE scs_sp_account_line_oplata_id IN (%1)")
             .arg(lineIds));
    env->session()->Commit();
}

void TestScsSpCreditCheck::failWhenListed(int lineId)
{
    exec(QStringLiteral("ALTER TABLE scs_sp_account_line_oplata ADD CONSTRAINT scs_line_oplata_fail "
                        "CHECK (scs_sp_account_line_oplata_id <> %1 OR scs_sp_list_check_id IS NULL)")
             .arg(lineId));
    env->session()->Commit();
}

// --- credit checks ---------------------------------------------------------------------------------

void TestScsSpCreditCheck::theOpenReceiptsOfACurrency()
{
    // 100 fully used, 100 with one cent left, and an open one of another currency
    exec(QStringLiteral("INSERT INTO scs_sp_credit_check (scs_sp_credit_check_id, num_credit_check, dat_oper, psum_curr, "
                        "psum_ost_curr, currency_id) VALUES (9301, '5001', '2024-03-15', 100, 0, 9902)"));
    exec(QStringLiteral("INSERT INTO scs_sp_credit_check (scs_sp_credit_check_id, num_credit_check, dat_oper, psum_curr, "
                        "psum_ost_curr, currency_id) VALUES (9302, '5002', '2024-03-15', 100, 0.01, 9902)"));
    exec(QStringLiteral("INSERT INTO scs_sp_credit_check (scs_sp_credit_check_id, num_credit_check, dat_oper, psum_curr, "
                        "psum_ost_curr, currency_id) VALUES (9303, '5003', '2024-03-15', 100, 5, 9903)"));
    env->session()->Commit();
    auto list = openChecks(TFormScsSpCreditCheck::OpenByCurrencyListType, QVariant::fromValue(TObjectID::fromInt(Usd)));
    QVERIFY(list);
    saveScreenshot(list.get(), QStringLiteral("scs_credit_check_open_of_usd"));
    // 5001 drops out because nothing is left of it and 5003 because it is in EUR. 5002 has 0.01
    // left, the smallest amount of a currency with two decimals, so a comparison that rounds to
    // whole units would lose it.
    QCOMPARE(list->RowCount(), 1);
    QCOMPARE(list->Dataset()->FieldValue(QStringLiteral("NumCreditCheck")).toString(), QStringLiteral("5002"));
}

void TestScsSpCreditCheck::theWorkPeriodListsTheReceiptsOfItsDays()
{
    // The times are picked at the edges of March: one minute before it begins, the middle, the
    // evening of its last day and the first moment of April.
    const struct
    {
        int id;
        const char *num, *when;
    } receipts[] = {{9311, "6001", "2024-02-29 23:59:00"},
                    {9312, "6002", "2024-03-15 10:00:00"},
                    {9313, "6003", "2024-03-31 18:30:00"},
                    {9314, "6004", "2024-04-01 00:00:00"}};
    for (const auto &r : receipts)
        exec(QStringLiteral("INSERT INTO scs_sp_credit_check (scs_sp_credit_check_id, num_credit_check, dat_oper, psum_curr, "
                            "psum_ost_curr, currency_id, owner) VALUES (%1, '%2', '%3', 10, 10, 9902, 'ADMIN')")
                 .arg(r.id)
                 .arg(QLatin1String(r.num), QLatin1String(r.when)));
    SetDateWPeriod(env->session(), TDateTime::fromDate(QDate(2024, 3, 1)), TDateTime::fromDate(QDate(2024, 3, 31)));
    env->session()->Commit();
    // the condition is the template's, the dates written by its helper
    const QString condition = TFormScsSpCreditCheck::PeriodCondition(
        env->session(), TDateTime::fromDate(QDate(2024, 3, 1)), TDateTime::fromDate(QDate(2024, 3, 31)));
    // The text is compared to the character, the two spaces after "and" included. The cast to date
    // is what keeps 6003: its 18:30 on the 31st is later than 31.03.2024 taken as midnight, so
    // without the cast the last day would be cut off.
    QCOMPARE(condition, QStringLiteral("cast(dat_oper as date) >= '01.03.2024' and  cast(dat_oper as date) <= '31.03.2024'"));
    auto list = openChecks();
    QVERIFY(list);
    saveScreenshot(list.get(), QStringLiteral("scs_credit_check_period"));
    QStringList shown;
    for (int row = 0; row < list->RowCount(); ++row) {
        // FieldValue reads the current row of the dataset, so the cursor has to be moved before
        // each read.
        list->Dataset()->SetCurrentRow(row);
        shown << list->Dataset()->FieldValue(QStringLiteral("NumCreditCheck")).toString();
    }
    // Sorted because the test is about which receipts are listed, not about the order in which
    // they appear.
    shown.sort();
    // the 15th and the last day of March with its evening, neither the day before nor after
    QCOMPARE(shown, (QStringList {QStringLiteral("6002"), QStringLiteral("6003")}));
}

void TestScsSpCreditCheck::anIncompleteReceiptIsRefused_data()
{
    // Each refused case lacks exactly one field, so a refusal can be put down to that field. The
    // complete row shows that the same steps do store a receipt when nothing is missing.
    QTest::addColumn<bool>("withDate");
    QTest::addColumn<bool>("withNumber");
    QTest::addColumn<bool>("withCurrency");
    QTest::newRow("complete") << true << true << true;
    QTest::newRow("no date") << false << true << true;
    QTest::newRow("no number") << true << false << true;
    QTest::newRow("no currency") << true << true << false;
}

void TestScsSpCreditCheck::anIncompleteReceiptIsRefused()
{
    QFETCH(bool, withDate);
    QFETCH(bool, withNumber);
    QFETCH(bool, withCurrency);
    // a row above the new one, which the cursor leaves the new row for
    exec(QStringLiteral("INSERT INTO scs_sp_credit_check (scs_sp_credit_check_id, num_credit_check, dat_oper, psum_curr, "
                        "psum_ost_curr, currency_id, owner) VALUES (9321, '7000', '2024-03-02', 1, 1, 9903, 'ADMIN')"));
    // The helper row of 2 March and the new one of 20 March both fall into this period, so the
    // form has a row to move to.
    SetDateWPeriod(env->session(), TDateTime::fromDate(QDate(2024, 3, 1)), TDateTime::fromDate(QDate(2024, 3, 31)));
    env->session()->Commit();
    auto list = openChecks();
    QVERIFY(list);
    QString chosenBook;
    // Takes the place of the directory window: it notes which directory was asked for and picks
    // USD. Returning true means that a choice was made.
    SetSelectFromNsiHandler([&chosenBook](const TNsiChoice &choice, QVariant &value) {
        chosenBook = QString::number(choice.NodeNum);
        value = QVariant::fromValue(TObjectID::fromInt(Usd));
        return true;
    });
    list->Action(QStringLiteral("aInsert"))->trigger();
    QCOMPARE(list->Dataset()->State(), TPDListDataset::dsInsert);
    if (withNumber)
        typeCell(list.get(), QStringLiteral("NumCreditCheck"), QStringLiteral("7001"));
    if (withDate)
        typeDateCell(list.get(), QStringLiteral("DatOper"), QDate(2024, 3, 20));
    // The amount is typed in every case, the refused ones too. That gives the end of the test
    // something to look for in a row that was not stored.
    typeCell(list.get(), QStringLiteral("PsumCurr"), QStringLiteral("55.5"));
    if (withCurrency) {
        DataGrid *grid = list->DBGrid();
        // The currency is not typed but chosen through the button in its cell. The signal is sent
        // directly, with the column and the current row, as if that button had been pressed.
        Q_EMIT grid->buttonClicked(grid->columnByField(QStringLiteral("Currency.Kod")), 0, grid->currentSourceRow());
        QCOMPARE(chosenBook, QStringLiteral("6009"));
        auto *check = qobject_cast<TpdScsSpCreditCheck *>(list->Dataset()->GetCurrentObject());
        QCOMPARE(check->CurrencyId(), TObjectID::fromInt(Usd));
        // The whole column is read back as the grid shows it. The helper row must keep EUR while
        // the new one shows USD, so the choice may touch the current row alone and has to be
        // visible before the row is posted.
        const int codeColumn = grid->columnByField(QStringLiteral("Currency.Kod"));
        QStringList codes;
        for (int row = 0; row < grid->proxy()->rowCount(); ++row)
            codes << grid->proxy()->index(row, codeColumn).data().toString();
        codes.sort();
        QCOMPARE(codes, (QStringList {QStringLiteral("EUR"), QStringLiteral("USD")}));
    }
    // Moving to another row is what posts the new one. The result is therefore read only after
    // this line.
    leaveRow(list.get());
    saveScreenshot(list.get(), QStringLiteral("scs_credit_check_row_") + QString::fromLatin1(QTest::currentDataTag()));
    const bool complete = withDate && withNumber && withCurrency;
    // The helper row 9321 is left out, so the query returns no row at all, and an invalid value,
    // when the new receipt was refused.
    const QVariant stored = plain(QStringLiteral("select psum_ost_curr from scs_sp_credit_check where scs_sp_credit_check_id <> 9321"));
    if (complete) {
        QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
        // the new amount is all unused
        QCOMPARE(stored.toDouble(), 55.5);
        QCOMPARE(plain(QStringLiteral("select cast(dat_oper as date) from scs_sp_credit_check where num_credit_check = '7001'"))
                     .toDate(),
                 QDate(2024, 3, 20));
    } else {
        QVERIFY(!stored.isValid());
        // refused each time the row is posted
        QVERIFY(!env->messages().isEmpty());
        // Filtering keeps the messages that contain the text, so equality with the full list means
        // that no other message was shown. An empty list would pass this comparison as well, which
        // is why it is ruled out first.
        QCOMPARE(env->messages().filter(QStringLiteral("Не все поля заполнены")), env->messages());
        // the row stays in editing with what was typed
        QVERIFY(list->Dataset()->State() != TPDListDataset::dsBrowse);
        QCOMPARE(list->Dataset()->FieldValue(QStringLiteral("PsumCurr")).toDouble(), 55.5);
        // The row is given up here, otherwise the form would be closed with an unfinished row and
        // could try to post it once more.
        list->Dataset()->Cancel();
    }
}

void TestScsSpCreditCheck::deletingAReceiptDoesNothing()
{
    exec(QStringLiteral("INSERT INTO scs_sp_credit_check (scs_sp_credit_check_id, num_credit_check, dat_oper, psum_curr, "
                        "psum_ost_curr, currency_id, owner) VALUES (9331, '8001', '2024-03-05', 1, 1, 9902, 'ADMIN')"));
    SetDateWPeriod(env->session(), TDateTime::fromDate(QDate(2024, 3, 1)), TDateTime::fromDate(QDate(2024, 3, 31)));
    env->session()->Commit();
    auto list = openChecks();
    QVERIFY(list);
    QCOMPARE(list->RowCount(), 1);
    // Both ways to delete are tried, the action and Ctrl+Delete in the grid. The handler would
    // have answered yes, so the empty list of questions shows that the deletion stops before
    // anyone is asked.
    list->Action(QStringLiteral("aDelete"))->trigger();
    list->DBGrid()->view()->setFocus();
    QTest::keyClick(list->DBGrid()->view(), Qt::Key_Delete, Qt::ControlModifier);
    QVERIFY(questions.isEmpty());
    QCOMPARE(list->RowCount(), 1);
    QCOMPARE(plain(QStringLiteral("select count(*) from scs_sp_credit_check")).toInt(), 1);
}

// --- cleared-cheque lists --------------------------------------------------------------------------

void TestScsSpCreditCheck::aNewListTakesTheBankOfTheLatestOtherList_data()
{
    QTest::addColumn<QList<int>>("banksOfLists");
    QTest::addColumn<QString>("bank");
    QTest::newRow("the first list") << QList<int> {} << QString();
    // lists 9451 and 9452: the greatest id decides, not the order of the banks
    QTest::newRow("two lists") << QList<int> {Bank, OtherBank} << QStringLiteral("БАНК ВТОРОЙ");
    // Here the newer list 9452 has no bank, and the new list gets none either: the search does not
    // fall back to the older 9451 with its bank.
    QTest::newRow("the latest without a bank") << QList<int> {OtherBank, 0} << QString();
}

void TestScsSpCreditCheck::aNewListTakesTheBankOfTheLatestOtherList()
{
    QFETCH(QList<int>, banksOfLists);
    QFETCH(QString, bank);
    // Ids rise with the position in the list: {Bank, OtherBank} gives 9451 the first bank and 9452
    // the second. Number and date are the same in all of them, so the id is the one thing that
    // tells which is latest.
    for (int i = 0; i < banksOfLists.size(); ++i)
        exec(listRow(9451 + i, banksOfLists[i]));
    env->session()->Commit();
    auto dlg = openList(&TFormScsAgentSpListCheckDlg::staticMetaObject, TObjectID(), TParamsEdit::mdInsert);
    QVERIFY(dlg);
    saveScreenshot(dlg.get(), QStringLiteral("scs_list_check_new_") + QString::fromLatin1(QTest::currentDataTag()));
    TpdScsAgentSpListCheck *list = dlg->List();
    // The id is there before the list is saved. Payment lines point to their list by it, so lines
    // can be gathered into a list that is still new.
    QVERIFY(list->HasID());
    // A missing bank is tested first and compared as empty text, so Org() is not asked for a name
    // when there is none.
    QCOMPARE(list->OrgId().isNull() ? QString() : list->Org()->Name(), bank);
    QCOMPARE(dlg->edpOrg->text(), bank);
    // the national currency and the work date
    QCOMPARE(list->CurrencyId(), TObjectID::fromInt(9901));
    QCOMPARE(dlg->edpCurrency->text(), QStringLiteral("BYN"));
    QCOMPARE(list->Dat().toDate(), QDate(2024, 3, 31));
}

void TestScsSpCreditCheck::loadingAllTwiceAddsNothingTheSecondTime()
{
    exec(listRow(9451, Bank));
    env->session()->Commit();
    auto dlg = openList(&TFormScsAgentSpListCheckDlg::staticMetaObject, TObjectID::fromInt(9451), TParamsEdit::mdEdit);
    QVERIFY(dlg);
    QTest::mouseClick(dlg->btLoadAll, Qt::LeftButton);
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    // The row count tells what the dialog shows and the query what the database holds. Both are
    // checked, as either one could go wrong alone.
    QCOMPARE(dlg->RowCount(), 5);
    QCOMPARE(inSession(QStringLiteral("select count(*) from scs_sp_account_line_oplata where scs_sp_list_check_id = 9451")).toInt(), 5);
    // By now all five payments are on this list. The second click has to cope with finding no new
    // ones, without an error and without showing a line twice.
    QTest::mouseClick(dlg->btLoadAll, Qt::LeftButton);
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    QCOMPARE(dlg->RowCount(), 5);
    QCOMPARE(inSession(QStringLiteral("select count(*) from scs_sp_account_line_oplata where scs_sp_list_check_id = 9451")).toInt(), 5);
    saveScreenshot(dlg.get(), QStringLiteral("scs_list_check_load_all"));
    // the lines carry the list's date
    QCOMPARE(inSession(QStringLiteral("select count(*) from scs_sp_account_line_oplata where cast(dat_doc as date) = '2024-03-31'"))
                 .toInt(),
             5);
}

void TestScsSpCreditCheck::gatheringMovesAllLinesOrNone_data()
{
    // A failing id of 0 means that no line is made to fail. The last column is the number of lines
    // expected on the list: all of them, or 0 after a failure at any point.
    QTest::addColumn<bool>("byList");
    QTest::addColumn<int>("failing");
    QTest::addColumn<int>("lines");
    QTest::newRow("load all") << false << 0 << 5;
    // the lines go from the last to the first: 9433 is the third
    QTest::newRow("load all, the third fails") << false << 9433 << 0;
    // The choice is 9435, 9433, 9431. With 9431 failing, two lines have already moved when the
    // error comes, so the expected 0 proves that they were taken back.
    QTest::newRow("add by list") << true << 0 << 3;
    QTest::newRow("add by list, the last chosen fails") << true << 9431 << 0;
}

void TestScsSpCreditCheck::gatheringMovesAllLinesOrNone()
{
    QFETCH(bool, byList);
    QFETCH(int, failing);
    QFETCH(int, lines);
    exec(listRow(9451, Bank));
    // The list itself is committed before anything can fail, so undoing a failed gathering cannot
    // take it along.
    env->session()->Commit();
    if (failing)
        failWhenListed(failing);
    QList<TNsiChoice> choices;
    // Answers with three payments at once, as a list of ids, which is the form a multiple choice
    // has. Each request is kept so that its parameters can be examined below.
    SetSelectFromNsiHandler([&choices](const TNsiChoice &choice, QVariant &value) {
        choices << choice;
        value = QVariantList {QVariant::fromValue(TObjectID::fromInt(9435)), QVariant::fromValue(TObjectID::fromInt(9433)),
                              QVariant::fromValue(TObjectID::fromInt(9431))};
        return true;
    });
    auto dlg = openList(&TFormScsAgentSpListCheckDlg::staticMetaObject, TObjectID::fromInt(9451), TParamsEdit::mdEdit);
    QVERIFY(dlg);
    if (byList)
        dlg->miAddByList->trigger();
    else
        QTest::mouseClick(dlg->btLoadAll, Qt::LeftButton);
    saveScreenshot(dlg.get(), QStringLiteral("scs_list_check_gather_") + QString::fromLatin1(QTest::currentDataTag()));
    if (byList) {
        QCOMPARE(choices.size(), 1);
        const TNsiChoice &choice = choices.first();
        QCOMPARE(choice.NodeNum, 10202);
        QCOMPARE(choice.ListType, 1);
        QVERIFY(choice.MultiChoice);
        // The four values that narrow the choice are the list's own, in this order: currency,
        // bank, pay type and date. They match listRow, so a changed order or a missing value is
        // caught here.
        const QVariantList param = choice.ListParam.toList();
        QCOMPARE(param.size(), 4);
        QCOMPARE(VariantToObjectID(param[0]), TObjectID::fromInt(Usd));
        QCOMPARE(VariantToObjectID(param[1]), TObjectID::fromInt(Bank));
        QCOMPARE(VariantToObjectID(param[2]), TObjectID::fromInt(Card));
        QCOMPARE(param[3].value<TDateTime>().toDate(), QDate(2024, 3, 31));
    }
    // the database's refusal reaches the user through the session; nothing else is said
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    QCOMPARE(dlg->RowCount(), lines);
    QCOMPARE(inSession(QStringLiteral("select count(*) from scs_sp_account_line_oplata where scs_sp_list_check_id = 9451")).toInt(),
             lines);
    // nothing half-done: no line of the list carries its date either
    QCOMPARE(inSession(QStringLiteral("select count(*) from scs_sp_account_line_oplata where dat_doc <> '2024-03-01'")).toInt(),
             lines);
    // After adding by choice the cursor stands on the line added last, 9431, and not on the first
    // of the list.
    if (byList && !failing)
        QCOMPARE(dlg->CurrentLine()->GetID(), TObjectID::fromInt(9431));
}

void TestScsSpCreditCheck::deletingALineKeepsThePayment()
{
    listWithLines(QStringLiteral("9431, 9432"));
    auto dlg = openList(&TFormScsAgentSpListCheckDlg::staticMetaObject, TObjectID::fromInt(9451), TParamsEdit::mdEdit);
    QVERIFY(dlg);
    QCOMPARE(dlg->RowCount(), 2);
    // The deletion works on the current line, so the cursor is put on 9431 explicitly and does not
    // depend on the order of the rows.
    QVERIFY(dlg->Dataset()->Locate(QStringLiteral("ID"), QStringLiteral("9431")));
    // a refused question changes nothing
    yes = false;
    dlg->Action(QStringLiteral("aDelete"))->trigger();
    QCOMPARE(dlg->RowCount(), 2);
    yes = true;
    dlg->Action(QStringLiteral("aDelete"))->trigger();
    // Two identical questions, one for the refused attempt and one for the accepted: agreeing is
    // asked for anew each time.
    QCOMPARE(questions, (QStringList {QStringLiteral("Удалить запис(и)ь?"), QStringLiteral("Удалить запис(и)ь?")}));
    QCOMPARE(dlg->RowCount(), 1);
    saveScreenshot(dlg.get(), QStringLiteral("scs_list_check_line_released"));
    // Releasing clears the list, the document number and the document date, while the payment
    // keeps its 10. The earlier number 7 and date 01.03.2024 do not come back. An empty list id or
    // number may be stored as NULL or as 0 and empty text, and coalesce accepts both.
    QCOMPARE(inSession(QStringLiteral("select count(*) from scs_sp_account_line_oplata where scs_sp_account_line_oplata_id = 9431 "
                                      "and coalesce(scs_sp_list_check_id, 0) = 0 and coalesce(num_doc, '') = '' "
                                      "and dat_doc is null and psum = 10"))
                 .toInt(),
             1);
    // The neighbour must stay where it was, so the release is shown to be limited to the chosen
    // line.
    QCOMPARE(inSession(QStringLiteral("select scs_sp_list_check_id from scs_sp_account_line_oplata "
                                      "where scs_sp_account_line_oplata_id = 9432")).toInt(),
             9451);
}

void TestScsSpCreditCheck::deletingAllReleasesEveryLine()
{
    listWithLines(QStringLiteral("9431, 9432, 9433"));
    auto dlg = openList(&TFormScsAgentSpListCheckDlg::staticMetaObject, TObjectID::fromInt(9451), TParamsEdit::mdEdit);
    QVERIFY(dlg);
    QCOMPARE(dlg->RowCount(), 3);
    QTest::mouseClick(dlg->btDeleteAll, Qt::LeftButton);
    QCOMPARE(dlg->RowCount(), 0);
    // openList cleared this mark for a stored list, so the button itself must have set it. Without
    // the mark the dialog would not know that its totals need saving.
    QVERIFY(dlg->WorkingCopy()->GetModified());
    // The two payments that were never on the list have no list id either, but they keep their
    // date of 01.03.2024. The condition on dat_doc is what leaves them out and makes the count 3
    // and not 5.
    QCOMPARE(inSession(QStringLiteral("select count(*) from scs_sp_account_line_oplata where coalesce(scs_sp_list_check_id, 0) = 0 "
                                      "and dat_doc is null")).toInt(),
             3);
    QCOMPARE(inSession(QStringLiteral("select count(*) from scs_sp_account_line_oplata")).toInt(), 5);
}

void TestScsSpCreditCheck::savingSetsTheTotalsAndTheLinesDocument()
{
    exec(listRow(9451, Bank));
    // one cent more on the fourth: 10 + 20 + 30 + 40.01 + 50 = 150.01
    exec(QStringLiteral("UPDATE scs_sp_account_line_oplata SET psum = 40.01 WHERE scs_sp_account_line_oplata_id = 9434"));
    env->session()->Commit();
    auto dlg = openList(&TFormScsAgentSpListCheckDlg::staticMetaObject, TObjectID::fromInt(9451), TParamsEdit::mdEdit);
    QVERIFY(dlg);
    QTest::mouseClick(dlg->btLoadAll, Qt::LeftButton);
    QCOMPARE(dlg->RowCount(), 5);
    // The totals are expected only from OK. Loading the lines puts them on the list, but listRow
    // left both totals at 0 in the database.
    QTest::mouseClick(dlg->btnOk(), Qt::LeftButton);
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    QCOMPARE(dlg->result(), int(QDialog::Accepted));
    // The dialog was shown by the test and not run from its list, so there is nobody else to
    // commit. Until this line plain() would still read the old totals.
    env->session()->Commit();
    QCOMPARE(plain(QStringLiteral("select psum from scs_sp_list_check where scs_sp_list_check_id = 9451")).toDouble(), 150.01);
    QCOMPARE(plain(QStringLiteral("select kol from scs_sp_list_check where scs_sp_list_check_id = 9451")).toDouble(), 5.0);
    // The payments came with number 7 and 01.03.2024; after saving they must have the list's own
    // 12 and 31.03.2024.
    QCOMPARE(plain(QStringLiteral("select count(*) from scs_sp_account_line_oplata where scs_sp_list_check_id = 9451 "
                                  "and num_doc = '12' and cast(dat_doc as date) = '2024-03-31'")).toInt(),
             5);
}

void TestScsSpCreditCheck::theListOpensItsDialogAndKeepsWhatItGathered()
{
    exec(listRow(9451, Bank));
    env->session()->Commit();
    TpdTree *node = env->addNode(env->testFolderId(), QStringLiteral("Передаточная опись чеков"), 10203,
                                 QStringLiteral("TFormScsAgentSpListCheck"), QStringLiteral("scs_agent_.bpl"));
    // The id of the node is known only once the node exists, so Rows cannot hold this link. It is
    // committed and the tree reloaded before the list is opened from the node.
    exec(QStringLiteral("UPDATE flow_process_in SET tree_id = %1 WHERE id = 9441").arg(IDToStr(node->GetID())));
    env->session()->Commit();
    env->reloadTree();
    listParams = std::make_unique<TParamsDBGrid>();
    listParams->TreeNode = node;
    std::unique_ptr<TFormScsAgentSpListCheck> list(static_cast<TFormScsAgentSpListCheck *>(TFormBaseDBGrid::CreateWithParams(
        &TFormScsAgentSpListCheck::staticMetaObject, listParams.get(), QStringLiteral("DEF"))));
    list->resize(900, 360);
    list->show();
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));
    QCOMPARE(list->RowCount(), 1);
    // Names with a dot reach into a linked record, such as the name of the bank behind org_id. The
    // loop checks that each of these columns is really in the grid.
    for (const char *field : {"ScsTypePay.Kod", "ScsTypePay.Name", "Currency.Kod", "Psum", "Org.Name", "Kol"})
        QVERIFY2(list->DBGrid()->columnByField(QLatin1String(field)) >= 0, field);
    saveScreenshot(list.get(), QStringLiteral("scs_list_check_list"));
    QString opened;
    // Has to be arranged before the action is triggered: the dialog runs modally and the call does
    // not return until it is closed.
    answerModal([&opened](QWidget *modal) {
        auto *dlg = qobject_cast<TFormScsAgentSpListCheckDlg *>(modal);
        if (!dlg) {
            // Some other window, an error box for instance, is closed and its class name
            // remembered. The test then fails on the title below and names the window, and does
            // not hang waiting for a person.
            opened = QLatin1String(modal->metaObject()->className());
            modal->close();
            return;
        }
        opened = dlg->windowTitle();
        QTest::mouseClick(dlg->btLoadAll, Qt::LeftButton);
        saveScreenshot(dlg, QStringLiteral("scs_list_check_dialog_from_list"));
        QTest::mouseClick(dlg->btnOk(), Qt::LeftButton);
    });
    list->Action(QStringLiteral("aEdit"))->trigger();
    // On failure the message puts together what was opened, the messages and the questions, which
    // is usually enough to see why the dialog did not come up.
    QVERIFY2(opened.startsWith(QStringLiteral("Передаточная опись чеков / Cleared cheques")),
             qPrintable(opened + u'|' + env->messages().join(u'|') + u'|' + questions.join(u'|')));
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    // committed: another connection sees the five payments on the list and its totals 10 + 20 + 30 + 40 + 50
    QCOMPARE(plain(QStringLiteral("select count(*) from scs_sp_account_line_oplata where scs_sp_list_check_id = 9451 "
                                  "and num_doc = '12'")).toInt(),
             5);
    QCOMPARE(plain(QStringLiteral("select psum from scs_sp_list_check where scs_sp_list_check_id = 9451")).toDouble(), 150.0);
    QCOMPARE(plain(QStringLiteral("select kol from scs_sp_list_check where scs_sp_list_check_id = 9451")).toDouble(), 5.0);
}

void TestScsSpCreditCheck::theFinancialReportEntersAPaymentOfTheList()
{
    exec(listRow(9451, Bank));
    env->session()->Commit();
    // without the payment dialog nothing is entered
    {
        // The inner block closes this dialog before openList is called a second time, since that
        // call destroys the list this one works on.
        auto bare = openList(&TFormScsAgentSpListPayDlg::staticMetaObject, TObjectID::fromInt(9451), TParamsEdit::mdEdit);
        QVERIFY(bare);
        bare->Action(QStringLiteral("aInsert"))->trigger();
        QCOMPARE(bare->RowCount(), 0);
        QCOMPARE(inSession(QStringLiteral("select count(*) from scs_sp_account_line_oplata")).toInt(), 5);
    }
    // Shared with the handler by reference: the test sets the answer, the handler counts its calls
    // and notes the currency it was given.
    struct
    {
        bool answer = true;
        int shown = 0;
        QString shownCurrency;
    } payment;
    // The handler saves the line and then returns the answer. A payment can therefore be cancelled
    // when its line is already in the database, which is the harder case to undo.
    TFormScsAgentSpListPayDlg::PaymentDialog() = [&payment](QWidget *, TpdScsAgentSpAccountLineOplata *line) {
        ++payment.shown;
        // The line arrives with its currency filled in from the list, before the user has entered
        // anything.
        payment.shownCurrency = line->Currency()->Kod();
        line->SetAddInf(QStringLiteral("Взнос"));
        line->SetPsumCurrOpl(25);
        line->Save();
        return payment.answer;
    };
    auto dlg = openList(&TFormScsAgentSpListPayDlg::staticMetaObject, TObjectID::fromInt(9451), TParamsEdit::mdEdit);
    QVERIFY(dlg);
    QVERIFY(dlg->windowTitle().startsWith(QStringLiteral("Финансовый отчет")));
    // The dialog of the financial report has its own set of columns: the additional text is there
    // and the bank of the document is not.
    QVERIFY(dlg->DBGrid()->columnByField(QStringLiteral("AddInf")) >= 0);
    QVERIFY(dlg->DBGrid()->columnByField(QStringLiteral("BankDoc")) < 0);
    dlg->Action(QStringLiteral("aInsert"))->trigger();
    QCOMPARE(payment.shown, 1);
    QCOMPARE(payment.shownCurrency, QStringLiteral("USD"));
    QCOMPARE(dlg->RowCount(), 1);
    // The handler sets the text and the amount alone. The list, both dates and the currency in
    // this condition must therefore have been filled in by the dialog.
    QCOMPARE(inSession(QStringLiteral("select count(*) from scs_sp_account_line_oplata where scs_sp_list_check_id = 9451 "
                                      "and add_inf = 'Взнос' and cast(add_dat as date) = '2024-03-31' "
                                      "and cast(dat_doc as date) = '2024-03-31' and cur_fare_id = 9902"))
                 .toInt(),
             1);
    saveScreenshot(dlg.get(), QStringLiteral("scs_list_pay_dlg"));
    // a cancelled payment leaves no line behind
    payment.answer = false;
    dlg->Action(QStringLiteral("aInsert"))->trigger();
    QCOMPARE(dlg->RowCount(), 1);
    // Five payments from Rows and the one accepted make 6. A seventh would be the cancelled line,
    // saved by the handler and not removed.
    QCOMPARE(inSession(QStringLiteral("select count(*) from scs_sp_account_line_oplata")).toInt(), 6);
}

void TestScsSpCreditCheck::thePrintedListInPreviewPdfAndXlsx()
{
    listWithLines(QStringLiteral("9431, 9432"));
    // No dialog is saved in this test, so the totals that the report prints are set by hand to fit
    // the two lines: 10 + 20 = 30, and 2 receipts.
    exec(QStringLiteral("UPDATE scs_sp_list_check SET psum = 30, kol = 2 WHERE scs_sp_list_check_id = 9451"));
    env->session()->Commit();
    env->mainWindow()->show();
    TFormBaseReport *form = TFormBaseReport::ShowReport(&TFormScsAgentRepSpCheckList::staticMetaObject, QStringLiteral("9451"),
                                                        false, nullptr, QStringLiteral("TFormScsAgentRepSpCheckList.frf"), 1,
                                                        QVariant(), QString(), QString(), QString(), QString());
    QVERIFY(form);
    // Closing may destroy the form by itself. This pointer turns null in that case, which a plain
    // one would not.
    const QPointer<TFormBaseReport> alive(form);
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'\n')));
    QVERIFY(form->Preview()->report().pageCount() >= 1);
    saveScreenshot(form, QStringLiteral("scs_list_check_report"));
    // The folder and the files in it are removed when the test function ends, also after a failed
    // check.
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("list.pdf"));
    TRRenderer::exportPdf(form->Preview()->report(), pdf);
    const QString text = pdfText(pdf);
    int at = 0;
    for (const char *part : {"Передаточная опись чеков № 12", "31.03.2024", "БАНК ПЕРВЫЙ", "USD", "A1", "ПРИОР", "КЛИЕНТ",
                             "10.00", "A2", "20.00", "Итого чеков: 2", "30.00"}) {
        // Each search starts just after the beginning of the previous match, so the parts must
        // appear in this order: the heading, the first receipt, the second, then the totals. A
        // 30.00 printed above the lines would not count as the total.
        const int found = text.indexOf(QString::fromUtf8(part), at);
        QVERIFY2(found >= 0, qPrintable(QString::fromUtf8(part) + QLatin1Char('\n') + text));
        at = found + 1;
    }
    const QString xlsx = folder.filePath(QStringLiteral("list.xlsx"));
    TRRenderer::exportXlsx(form->Preview()->report(), xlsx);
    QFile book(xlsx);
    QVERIFY(book.open(QIODevice::ReadOnly));
    // a workbook is a zip archive
    QCOMPARE(book.read(2), QByteArray("PK"));
    // A rough lower limit, so that an archive with next to nothing in it does not pass on its
    // first two bytes.
    QVERIFY(book.size() > 1000);
    form->close();
    QCoreApplication::processEvents();
    // Deletes the form if closing left it alive. If it is gone already the pointer is null, and
    // deleting null does nothing.
    delete alive.data();
}

// The macro creates the application object that widgets need before it runs the tests. The moc
// file is included after it because the class is declared in a .cpp file and not in a header.
QTEST_MAIN(TestScsSpCreditCheck)
#include "tst_scs_sp_credit_check.moc"
