// The finance desk's reference books on a real database, driven through their widgets: the coded
// trees, the chart of accounts with its questions, the bank/cash services' refusals, the
// services' check and named lists, the contracts of a day and the analytic dictionaries.
#include <finance/desk/windows/fin_book_forms.h>
#include <finance/desk/windows/fin_desk_forms.h>
#include <finance/desk/windows/finance_desk_windows.h>

#include <finance/model/fin_contract.h>
#include <finance/model/fin_pd_article.h>
#include <finance/model/fin_pd_small_books.h>

#include <refbooks/refbooks.h>

#include <flow/windows/flow_dlg_registry.h>
#include <forms/base/form_base_mdi.h>
#include <forms/base/params_edit.h>
#include <forms/grid/data_grid.h>
#include <forms/controls/brx_controls.h>
#include <forms/grid/grid_view.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/lists/nsi_select.h>
#include <forms/tests/list_form_fixture.h>

#include <core/base/fw_ids.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query_model.h>
#include <core/sql/tests/db_fixture.h>
#include <core/sql/sql_object.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_tree.h>

#include <testing/widget_test.h>
#include <testing/zelmar_test.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QTest>

#include <tuple>
#include <vector>

using namespace zelmar::testing;

// Drives the finance desk's list forms and one dialog against a database set up anew for each
// test. A test inserts its rows with plain SQL and commits them, opens a form through open() or
// openChart(), works it by actions, typed cells and key presses, and then compares both the form's
// dataset and what the database holds. Questions the forms ask land in `questions` and are
// answered from `answer`, while refusals are read from the environment's messages. Rows are told
// apart by fixed ids, so a test that adds rows must keep its ids distinct within a table.
class TestFinDeskBooks : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestFinDeskBooks() : ListFormFixture(QStringLiteral("fin_desk_books_plain")) { }

private Q_SLOTS:
    void init();
    void cleanup();
    void aNewArticleTakesTheNextCodeAndTheFolderSign();
    void anEmptyArticleBookGetsItsRootFolder();
    void aDuplicateAccountCodeAnsweredNoSavesNothing();
    void aGeneralLedgerCodeOfTwoAccountsIsRefused();
    void deletingAnAccountGivesItsDependentsTheirOwnCodes();
    void theBankServiceRefusalsComeInTheirOrder_data();
    void theBankServiceRefusalsComeInTheirOrder();
    void aServiceWithASumNeedsACurrency_data();
    void aServiceWithASumNeedsACurrency();
    void aTypedServiceNameIsNoSql();
    void theContractsOfADayIncludeOpenEndedOnes();
    void theAnalyticDictionaryListsItsItems();
    void everyListOpensByItsNode();
    void theChartsWhereKindsTakeOnlyTheOpenersText();
    void aDiscountTypeWithoutAKindIsRefused();
    void theArticlesLikeANameOfASign();
    void theBalanceFrameShowsTheOrganisationsBalance();
    void aContractWithoutACounterpartyIsRefused();
    void aRowPassedThroughIsNotChecked_data();
    void aRowPassedThroughIsNotChecked();
    void aRootOfAnotherOwnerIsNotMadeAgain();

private:
    // The chart: the root folder 9801 and the accounts (id, code, general-ledger code) in it,
    // opened on the folder.
    std::unique_ptr<TFormBalanceArticle> openChart(const QList<std::tuple<int, QString, QString>> &accounts);
    // The "Name" of every row the list shows, sorted.
    static QStringList shownNames(TFormBaseDBGrid *list);
    // The cursor leaves the edited row once (the grid posts it once; a refused row stays).
    static void stepUp(TFormBaseDBGrid *list);
    template <class Form>
    // Opened as its node opens it, or (node false) as a chooser without a node does.
    std::unique_ptr<Form> open(int num, int listType = 0, const QVariant &listParam = QVariant(), bool node = true);
    // The questions asked since the start of the test, answered by `answer`.
    QStringList questions;
    // Read at the moment a question is asked, not when the handler is set, so a test sets it just
    // before the step that asks. init() puts it back to No.
    bool answer = false;
    // The list gets only a raw pointer to these parameters, so the fixture owns them. They must
    // outlive the list opened with them.
    std::unique_ptr<TParamsDBGrid> params;
    // The parameters of lists opened before, kept while those lists may still be open.
    std::vector<std::unique_ptr<TParamsDBGrid>> oldParams;
};

namespace {

// The markers are the id, the parent (a number or the bare word NULL, hence no quotes), the record
// type (1 for the folder, 0 for an account), the code and the general-ledger code. The code is
// used twice, so code 50 also gives the name "Счет 50" that the tests look for. The literal holds
// Cyrillic, so it must be read with fromUtf8.
const char AccountRow[] = "INSERT INTO fin_balance_article (balance_article_id, parent_id, type_zap, kod, name,"
                          " account_gl_book, currency, owner) VALUES (%1, %2, %3, '%4', 'Счет %4', '%5', 'F', 'ADMIN')";

} // namespace

// Runs before each test and also before each data row. If the environment can't be made, QVERIFY2
// leaves here with the environment's own error text and Qt Test does not run the test.
void TestFinDeskBooks::init()
{
    QVERIFY2(makeEnv({}), qPrintable(env->errorString()));
    RegisterRefbooksClasses();
    RegisterFinanceDeskWindows();
    // the named texts of the books and lists
    for (const char *folder : {"/forms/texts/", "/refbooks/sql/", "/finance/model/sql/"})
        LoadNamedTextFolder(sourceDir() + QLatin1String(folder));
    // One object of this class serves the whole run, so its members keep their values from test to
    // test. Without this reset a question from an earlier test would break the exact comparisons
    // of `questions`.
    questions.clear();
    answer = false;
    // The handler records the text first and then returns the current `answer`. A test can
    // therefore check how many questions came and in which order, as well as their wording.
    SetAskYesNoHandler([this](const QString &text, TQuestionKind) {
        questions << text;
        return answer;
    });
}

void TestFinDeskBooks::cleanup()
{
    // The parameters hold pointers to tree nodes of the environment, so they are released before
    // dropEnv().
    params.reset();
    oldParams.clear();
    // Empty functions take the place of the test's lambdas, so an answer meant for one test is not
    // given in the next.
    SetAskYesNoHandler({});
    SetSelectFromNsiHandler({});
    dropEnv();
}

// One key press means one attempt to post, which lets the callers expect exactly one message or
// question. The cursor needs a row above to move to, so the tests that use this have a stored row
// in the list first.
void TestFinDeskBooks::stepUp(TFormBaseDBGrid *list)
{
    DataGrid *grid = list->DBGrid();
    grid->view()->setFocus();
    QTest::keyClick(grid->view(), Qt::Key_Up);
}

// The class name and the "ModuleName" class info of the form describe the node, so a form can be
// opened here without a table of names. `num` is used only for the node and has no effect when
// withNode is false. The caller owns the returned form and must test it for null.
template <class Form>
std::unique_ptr<Form> TestFinDeskBooks::open(int num, int listType, const QVariant &listParam, bool withNode)
{
    // Stays null for a chooser, and the parameters then carry no node.
    TpdTree *node = nullptr;
    if (withNode)
        node = env->addNode(env->testFolderId(), QString::fromLatin1(Form::staticMetaObject.className()), num,
                                 QString::fromLatin1(Form::staticMetaObject.className()),
                                 QString::fromLatin1(Form::staticMetaObject.classInfo(
                                                         Form::staticMetaObject.indexOfClassInfo("ModuleName"))
                                                         .value()));
    if (withNode)
        env->reloadTree();
    // Replacing the parameters outright would destroy the ones an earlier list was opened with,
    // while a test may still hold that list.
    if (params)
        oldParams.push_back(std::move(params));
    params = std::make_unique<TParamsDBGrid>();
    params->TreeNode = node;
    params->ListType = listType;
    params->ListParam = listParam;
    // The factory returns the base type. The cast holds because the object is created from the
    // meta-object of Form itself.
    std::unique_ptr<Form> list(static_cast<Form *>(
        TFormBaseDBGrid::CreateWithParams(&Form::staticMetaObject, params.get(), QStringLiteral("DEF"))));
    // The kind is given twice, in the parameters and on the form, and both before the form is
    // shown. There is no LoadList() call here, unlike in the tests that build a chooser by hand
    // and never show it.
    list->ListType = listType;
    list->resize(1000, 420);
    list->show();
    // QVERIFY can't be used in a function that returns a value, because it leaves with a plain
    // return. The failure is passed on as null and the caller's own QVERIFY reports it.
    if (!QTest::qWaitForWindowExposed(list.get()))
        return nullptr;
    return list;
}

void TestFinDeskBooks::aNewArticleTakesTheNextCodeAndTheFolderSign()
{
    // the folder "1" of expenses (sign 2) with the children 1:01, 1:02 and 1:07
    exec(QStringLiteral("INSERT INTO fin_article (fin_article_id, parent_id, type_zap, kod, name, znak, owner)"
                        " VALUES (9701, NULL, 1, '1', 'Расходы', -1, 'ADMIN')"));
    // The children get the ids 9702, 9703 and 9704 in the order of the codes. The gap between 1:02
    // and 1:07 matters: counting the children would give 1:04 and filling the first gap 1:03, so
    // only the largest number plus one leads to 1:08.
    int id = 9702;
    for (const char *kod : {"1:01", "1:02", "1:07"})
        exec(QStringLiteral("INSERT INTO fin_article (fin_article_id, parent_id, type_zap, kod, name, znak, owner)"
                            " VALUES (%1, 9701, 0, '%2', 'Статья %2', -1, 'ADMIN')")
                 .arg(id++)
                 .arg(QLatin1String(kod)));
    env->session()->Commit();
    auto list = open<TFormFinArticle>(12015);
    QVERIFY(list);
    // The new article takes its code and sign from the folder the tree stands on, so the folder is
    // chosen before the insert. The three rows checked next show that the folder itself is not
    // among its children.
    QVERIFY(list->LocateTreeFolder(TObjectID::fromInt(9701)));
    QCOMPARE(list->RowCount(), 3);
    list->Action(QStringLiteral("aInsert"))->trigger();
    // The row is already being edited before anything is typed, so the code and sign read below
    // are values the form filled in by itself.
    QVERIFY(list->Dataset()->State() != TPDListDataset::dsBrowse);
    // the largest trailing number 7, plus one, after the folder's code
    QCOMPARE(list->Dataset()->FieldValue(QStringLiteral("Kod")).toString(), QStringLiteral("1:08"));
    // the folder's sign: expenses ("расход")
    QCOMPARE(list->Dataset()->FieldValue(QStringLiteral("Sign")).toInt(), -1);
    // Only the name is typed. The code and the sign that reach the table are thus the ones
    // proposed by the form.
    typeCell(list.get(), QStringLiteral("Name"), QStringLiteral("Связь"));
    leaveRow(list.get());
    saveScreenshot(list.get(), QStringLiteral("fin_desk_article_new"));
    QCOMPARE(plain(QStringLiteral("select kod from fin_article where name = 'Связь'")).toString(), QStringLiteral("1:08"));
    QCOMPARE(plain(QStringLiteral("select znak from fin_article where name = 'Связь'")).toInt(), -1);
}

void TestFinDeskBooks::anEmptyArticleBookGetsItsRootFolder()
{
    // Shows that the book really starts empty; otherwise the single row found later could have
    // been there before.
    QCOMPARE(plain(QStringLiteral("select count(*) from fin_article")).toInt(), 0);
    auto list = open<TFormFinArticle>(12015);
    QVERIFY(list);
    saveScreenshot(list.get(), QStringLiteral("fin_desk_article_root"));
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    // Opening the list is the only step in between, so the one row was written by the opening: a
    // folder (type 1) with the code "1".
    QCOMPARE(plain(QStringLiteral("select count(*) from fin_article")).toInt(), 1);
    QCOMPARE(plain(QStringLiteral("select kod from fin_article")).toString(), QStringLiteral("1"));
    QCOMPARE(plain(QStringLiteral("select type_zap from fin_article")).toInt(), 1);
}


std::unique_ptr<TFormBalanceArticle>
TestFinDeskBooks::openChart(const QList<std::tuple<int, QString, QString>> &accounts)
{
    // The root goes in before the accounts, which name it as their parent. The last arg() takes
    // both strings at once, so a marker-like text in the first is not replaced by the second.
    exec(QString::fromUtf8(AccountRow).arg(9801).arg(QStringLiteral("NULL")).arg(1).arg(QStringLiteral("1"), QStringLiteral("1")));
    for (const auto &[id, kod, gl] : accounts)
        exec(QString::fromUtf8(AccountRow).arg(id).arg(9801).arg(0).arg(kod, gl));
    env->session()->Commit();
    auto list = open<TFormBalanceArticle>(12004);
    // A message raised while opening counts as a failure as well as a missing form or folder.
    // Callers print the messages with their check, so the cause shows in the test's output.
    if (!list || !env->messages().isEmpty() || !list->LocateTreeFolder(TObjectID::fromInt(9801)))
        return nullptr;
    return list;
}

// The walk moves the dataset's current row and leaves it on the last one, so don't call this in
// the middle of an edit or where the cursor position matters later. An empty list gives an empty
// result.
QStringList TestFinDeskBooks::shownNames(TFormBaseDBGrid *list)
{
    QStringList shown;
    for (int row = 0; row < list->RowCount(); ++row) {
        list->Dataset()->SetCurrentRow(row);
        shown << list->Dataset()->FieldValue(QStringLiteral("Name")).toString();
    }
    // Sorting frees the tests from the order in which the list shows its rows. Expected names must
    // be written in the same plain string order, for example "До 15.03" before "Открытый".
    shown.sort();
    return shown;
}

void TestFinDeskBooks::aDuplicateAccountCodeAnsweredNoSavesNothing()
{
    auto list = openChart({{9802, QStringLiteral("50"), QStringLiteral("50")}});
    QVERIFY2(list, qPrintable(env->messages().join(u'|')));
    list->Action(QStringLiteral("aInsert"))->trigger();
    // The same code as account 9802 in the same folder, which is what raises the question when the
    // row is posted.
    typeCell(list.get(), QStringLiteral("Kod"), QStringLiteral("50"));
    typeCell(list.get(), QStringLiteral("Name"), QStringLiteral("Касса 2"));
    answer = false;
    stepUp(list.get());
    saveScreenshot(list.get(), QStringLiteral("fin_desk_account_duplicate"));
    // Exactly one question is expected. A second attempt to post the same row would add another
    // and fail here.
    QCOMPARE(questions, QStringList {QStringLiteral("Данная запись уже сожержится в справочнике. Сохранить её?")});
    QCOMPARE(plain(QStringLiteral("select count(*) from fin_balance_article where kod = '50'")).toInt(), 1);
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    // After No the row is still in editing. It is dropped so that closing the list does not try to
    // post it again.
    list->Dataset()->Cancel();
}

void TestFinDeskBooks::aGeneralLedgerCodeOfTwoAccountsIsRefused()
{
    auto list = openChart({{9802, QStringLiteral("60"), QStringLiteral("60")}});
    QVERIFY2(list, qPrintable(env->messages().join(u'|')));
    // a second 60, kept after Yes
    answer = true;
    list->Action(QStringLiteral("aInsert"))->trigger();
    typeCell(list.get(), QStringLiteral("Kod"), QStringLiteral("60"));
    typeCell(list.get(), QStringLiteral("Name"), QStringLiteral("Второй 60"));
    leaveRow(list.get());
    // Account 9802 came in through SQL and asked nothing, so the one question belongs to the
    // second 60.
    QCOMPARE(questions.size(), 1);
    QCOMPARE(plain(QStringLiteral("select count(*) from fin_balance_article where kod = '60'")).toInt(), 2);
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    // a third account rolling up into 60, which two accounts carry
    list->Action(QStringLiteral("aInsert"))->trigger();
    typeCell(list.get(), QStringLiteral("Kod"), QStringLiteral("62"));
    typeCell(list.get(), QStringLiteral("Name"), QStringLiteral("Расчеты"));
    typeCell(list.get(), QStringLiteral("GlBookAcc"), QStringLiteral("60"));
    stepUp(list.get());
    saveScreenshot(list.get(), QStringLiteral("fin_desk_account_gl_refused"));
    // The check counts accounts with the code typed into the general-ledger field: two of them
    // carry 60, so the target is ambiguous.
    QCOMPARE(env->messages(), QStringList {QStringLiteral("Введенный счет главной книги не единичен")});
    // The refusal also replaces the typed 60 with the account's own code 62, and the row stays
    // open for correction.
    QCOMPARE(list->Dataset()->FieldValue(QStringLiteral("GlBookAcc")).toString(), QStringLiteral("62"));
    QVERIFY(list->Dataset()->State() != TPDListDataset::dsBrowse);
    // plain() gives an invalid value when the query finds no row, so this reads as "no account 62
    // was stored". Other tests use the same form of check.
    QVERIFY(!plain(QStringLiteral("select kod from fin_balance_article where kod = '62'")).isValid());
    list->Dataset()->Cancel();
}

void TestFinDeskBooks::deletingAnAccountGivesItsDependentsTheirOwnCodes()
{
    // 51 points at 50 for the general ledger, while 50 and 55 point at themselves. Only the
    // deletion of 50 therefore touches another account.
    auto list = openChart({{9802, QStringLiteral("50"), QStringLiteral("50")},
                           {9803, QStringLiteral("51"), QStringLiteral("50")},
                           {9804, QStringLiteral("55"), QStringLiteral("55")}});
    QVERIFY2(list, qPrintable(env->messages().join(u'|')));
    // Turns off the list's ordinary confirmation, so any question recorded below is the one about
    // dependent accounts.
    list->ConfirmDelete = false;
    // 55 rolls up into itself only: deleted without the question
    QVERIFY(list->LocateValue(QStringLiteral("Kod"), QStringLiteral("55")));
    list->Action(QStringLiteral("aDelete"))->trigger();
    QVERIFY(questions.isEmpty());
    QVERIFY(!plain(QStringLiteral("select kod from fin_balance_article where balance_article_id = 9804")).isValid());
    QString box;
    // Watches for a modal window left over from the deletion. If one opens, its text is kept and
    // it is closed, so the test fails with that text instead of hanging. The label is looked up by
    // the object name QMessageBox gives its text; any other window is reported by its title.
    answerModal([&box](QWidget *w) {
        box = w->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")) ? w->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))->text() : w->windowTitle();
        w->close();
    }, 3000);
    // Runs the event loop for a moment, so that a window opened by queued work can appear before
    // the check.
    QTest::qWait(50);
    QVERIFY2(box.isEmpty(), qPrintable(box));
    // 51 rolls up into 50: Yes gives it its own code first
    answer = true;
    QVERIFY(list->LocateValue(QStringLiteral("Kod"), QStringLiteral("50")));
    list->Action(QStringLiteral("aDelete"))->trigger();
    saveScreenshot(list.get(), QStringLiteral("fin_desk_account_deleted"));
    QCOMPARE(questions, QStringList {QStringLiteral("Заменить ли счета главной книги у иных счетов на собственные коды?")});
    // Account 9803 had 50 here and now has 51, its own code, while account 50 itself is gone. Both
    // halves matter: with the replacement left out, 51 would point at a deleted account.
    QCOMPARE(plain(QStringLiteral("select account_gl_book from fin_balance_article where balance_article_id = 9803")).toString(),
             QStringLiteral("51"));
    QVERIFY(!plain(QStringLiteral("select kod from fin_balance_article where balance_article_id = 9802")).isValid());
}

// The order of the checks shows in what else is wrong with a row. The first row has the wrong type
// and also no accounting account and no currency, yet only the type is reported. The second has
// the right type and still lacks both others, and the account is reported first. The last two each
// reach a currency check with everything before it in order.
void TestFinDeskBooks::theBankServiceRefusalsComeInTheirOrder_data()
{
    QTest::addColumn<bool>("withAccount");
    QTest::addColumn<int>("typeZap");
    QTest::addColumn<bool>("withBalance");
    QTest::addColumn<int>("currency");
    QTest::addColumn<QString>("message");
    // the account is in BYN (9902); USD is 9901
    QTest::newRow("account, type Касса") << true << 1 << false << 0 << QStringLiteral("Выбран неправильный тип");
    QTest::newRow("no Бух счет") << true << 0 << false << 0 << QStringLiteral("Не заполнено поле Бух.Счет");
    QTest::newRow("BYN account, USD row") << true << 0 << true << 9901
                                          << QStringLiteral("Указанной валюты нет в списке расчетного счета");
    QTest::newRow("no currency") << false << 1 << true << 0 << QStringLiteral("Не указана валюта");
}

void TestFinDeskBooks::theBankServiceRefusalsComeInTheirOrder()
{
    QFETCH(bool, withAccount);
    QFETCH(int, typeZap);
    QFETCH(bool, withBalance);
    QFETCH(int, currency);
    QFETCH(QString, message);
    exec(QStringLiteral("INSERT INTO currency (currency_id, kod, name) VALUES (9901, 'USD', 'Доллар')"));
    exec(QStringLiteral("INSERT INTO currency (currency_id, kod, name) VALUES (9902, 'BYN', 'Рубль')"));
    exec(QStringLiteral("INSERT INTO org (org_id, name) VALUES (9911, 'Банк')"));
    exec(QStringLiteral("INSERT INTO org_bank_acc (bank_acc_id, bank_acc, name, org_id, currency_id, owner)"
                        " VALUES (9921, '3012', 'Расчетный', 9911, 9902, 'ADMIN')"));
    // Type 0 makes this an ordinary account and not a folder; it is the one the rows with a
    // balance point at.
    exec(QString::fromUtf8(AccountRow).arg(9801).arg(QStringLiteral("NULL")).arg(0).arg(QStringLiteral("51"), QStringLiteral("51")));
    // a service above the new row, which the cursor leaves the new row for
    exec(QStringLiteral("INSERT INTO bank_service (bank_service_id, currency_id, balance_article_id, bank_acc_id, type_zap)"
                        " VALUES (9931, 9902, 9801, 9921, 0)"));
    env->session()->Commit();
    auto list = open<TFormBankService>(1244);
    QVERIFY(list);
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    QVERIFY2(list->Dataset()->Active(), "the list is not open");
    // Stands in for the chooser of bank accounts. It answers only a request for node 6046 in kind
    // 3 with account 9921, and returns false with the value untouched for anything else. If the
    // form asked in another kind, the check of BankAccId below would fail.
    SetSelectFromNsiHandler([](const TNsiChoice &choice, QVariant &value) {
        if (choice.NodeNum == 6046) {
            // the bank accounts open in kind 3
            if (choice.ListType != 3)
                return false;
            value = QVariant::fromValue(TObjectID::fromInt(9921));
            return true;
        }
        return false;
    });
    list->Action(QStringLiteral("aInsert"))->trigger();
    DataGrid *grid = list->DBGrid();
    TPDListDataset *ds = list->Dataset();
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    QVERIFY(ds->State() != TPDListDataset::dsBrowse);
    // The values below are set on the stored object behind the current row and not typed into
    // cells. The cast gives null if the dataset has no current row of this type, and the failure
    // text then tells its state.
    auto *row = qobject_cast<TpdBankServ *>(ds->GetCurrentObject());
    QVERIFY2(row, qPrintable(QStringLiteral("active %1 rows %2 state %3").arg(ds->Active()).arg(ds->RecordCount()).arg(int(ds->State()))));
    if (withAccount) {
        // Sends the signal of the cell's button directly, with no mouse click to aim. The row
        // number is the grid's source row, and the column is found by its field, so moving columns
        // does not break the test.
        Q_EMIT grid->buttonClicked(grid->columnByField(QStringLiteral("BankAcc.BankAcc")), 0, grid->currentSourceRow());
        // a chosen account makes the row a bank one
        QCOMPARE(row->TypeZap(), 0);
        QCOMPARE(row->BankAccId(), TObjectID::fromInt(9921));
    }
    // the type as the pick list sets it: 1 "Касса", 0 "Банк"
    row->SetTypeZap(typeZap);
    // The type was changed on the object directly, so the dataset is told which row to refresh.
    ds->RowChanged(ds->CurrentRow());
    // the accounting account as its chooser writes it
    if (withBalance)
        row->SetBalanceArticleId(TObjectID::fromInt(9801));
    // Zero in the data table means no currency and becomes an empty id, not an id of 0.
    row->SetCurrencyID(currency ? TObjectID::fromInt(currency) : TObjectID());
    // the grid posts the row once as the cursor leaves it
    RunGuarded([ds] { ds->Post(); });
    // The data row's tag makes a separate picture for each case. The tags hold Cyrillic, hence
    // fromUtf8.
    saveScreenshot(list.get(), QStringLiteral("fin_desk_bank_service_") + QString::fromUtf8(QTest::currentDataTag()));
    QCOMPARE(env->messages(), QStringList {message});
    QVERIFY(ds->State() != TPDListDataset::dsBrowse);
    // The one row is the service inserted at the start, so the refused row was not written.
    QCOMPARE(plain(QStringLiteral("select count(*) from bank_service")).toInt(), 1);
    ds->Cancel();
}

void TestFinDeskBooks::aServiceWithASumNeedsACurrency_data()
{
    QTest::addColumn<QString>("sum");
    QTest::addColumn<bool>("posted");
    // Neither case enters a currency. A sum of 10 is refused for that, and a sum of 0 is stored,
    // so the currency is demanded only for a sum that isn't zero.
    QTest::newRow("sum 10") << QStringLiteral("10") << false;
    QTest::newRow("sum 0") << QStringLiteral("0") << true;
}

void TestFinDeskBooks::aServiceWithASumNeedsACurrency()
{
    QFETCH(QString, sum);
    QFETCH(bool, posted);
    // a row above the new one, which the cursor leaves the new row for
    exec(QStringLiteral("INSERT INTO scs_sp_uslugi (scs_sp_uslugi_id, kod, name, owner) VALUES (9601, 'A', 'Агентский сбор', 'ADMIN')"));
    env->session()->Commit();
    // Opened the way a chooser does, without a tree node; the number is not used in this case.
    auto list = open<TFormScsSpUslugi>(11001, 0, QVariant(), false);
    QVERIFY(list);
    list->Action(QStringLiteral("aInsert"))->trigger();
    typeCell(list.get(), QStringLiteral("Kod"), QStringLiteral("S1"));
    typeCell(list.get(), QStringLiteral("Name"), QStringLiteral("Доставка"));
    typeCell(list.get(), QStringLiteral("PSum"), sum);
    stepUp(list.get());
    saveScreenshot(list.get(), QStringLiteral("fin_desk_service_") + QString::fromUtf8(QTest::currentDataTag()));
    if (posted) {
        QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
        QCOMPARE(plain(QStringLiteral("select name from scs_sp_uslugi where kod = 'S1'")).toString(), QStringLiteral("Доставка"));
    } else {
        // The exact list is compared, so the missing currency must be the only complaint about
        // this row.
        QVERIFY2(env->messages() == QStringList {QStringLiteral("Укажите валюту услуги")}, qPrintable(env->messages().join(u'|')));
        QVERIFY(!plain(QStringLiteral("select name from scs_sp_uslugi where kod = 'S1'")).isValid());
        list->Dataset()->Cancel();
    }
}

void TestFinDeskBooks::aTypedServiceNameIsNoSql()
{
    // Two services, so a search that finds one can be told from a search that finds both.
    exec(QStringLiteral("INSERT INTO scs_sp_uslugi (scs_sp_uslugi_id, kod, name, owner) VALUES (9601, 'D', 'Доставка', 'ADMIN')"));
    exec(QStringLiteral("INSERT INTO scs_sp_uslugi (scs_sp_uslugi_id, kod, name, owner) VALUES (9602, 'S', 'Сбор', 'ADMIN')"));
    env->session()->Commit();
    {
        // kind 8 by a part of the name, upper-cased
        auto list = open<TFormScsSpUslugi>(11001, 8, QStringLiteral("ставк"), false);
        QVERIFY(list);
        QCOMPARE(list->RowCount(), 1);
        QCOMPARE(list->CurrentFieldValue(QStringLiteral("Kod")).toString(), QStringLiteral("D"));
    }
    // Placed into the query as it stands, this text would close the quoted name and hold for both
    // services, and the loop below would meet the codes D and S. Taken as a plain value, it is
    // part of neither name. The earlier list was closed at the end of its block.
    auto list = open<TFormScsSpUslugi>(11001, 8, QStringLiteral("' OR '1'='1"), false);
    QVERIFY(list);
    saveScreenshot(list.get(), QStringLiteral("fin_desk_service_typed_quote"));
    // no stored row (an empty book edited in place may show its blank new row)
    for (int row = 0; row < list->RowCount(); ++row) {
        list->Dataset()->SetCurrentRow(row);
        QCOMPARE(list->Dataset()->FieldValue(QStringLiteral("Kod")).toString(), QString());
    }
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
}

void TestFinDeskBooks::theContractsOfADayIncludeOpenEndedOnes()
{
    exec(QStringLiteral("INSERT INTO org (org_id, name) VALUES (9911, 'Клиент')"));
    // The four contracts stand around the day 2024-03-15. The first has begun and has no end,
    // written as 1899-12-30, so it is in. The second ended on 1 March and the third begins on 1
    // April, so both are out, the third although it is open-ended. The fourth ends on the day
    // itself and is in, which shows that the last day counts.
    const struct
    {
        int id;
        const char *name;
        const char *begin;
        const char *end;
    } rows[] = {{9501, "Открытый", "2024-01-01", "1899-12-30"},
                {9502, "Закончен 01.03", "2024-01-01", "2024-03-01"},
                {9503, "Начнется 01.04", "2024-04-01", "1899-12-30"},
                {9504, "До 15.03", "2024-01-01", "2024-03-15"}};
    // The third marker fills both the contract's date and its beginning. Organisation 9911 stands
    // on both sides of the contracts, so only the dates decide which are shown.
    for (const auto &r : rows)
        exec(QStringLiteral("INSERT INTO fin_contract (contract_id, type_zap, name, org_id, org_kontr_id, dat, dat_beg,"
                            " dat_end, owner) VALUES (%1, 0, '%2', 9911, 9911, '%3', '%3', '%4', 'ADMIN')")
                 .arg(r.id)
                 .arg(QString::fromUtf8(r.name), QLatin1String(r.begin), QLatin1String(r.end)));
    env->session()->Commit();
    // Kind 14 takes a list of two values in this order: the organisation's id and the day.
    auto list = open<TFormFinContractParented>(
        12003, 14, QVariantList {QVariant::fromValue(TObjectID::fromInt(9911)), QDate(2024, 3, 15)});
    QVERIFY(list);
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    saveScreenshot(list.get(), QStringLiteral("fin_desk_contracts_of_day"));
    const QStringList shown = shownNames(list.get());
    QVERIFY2(shown == (QStringList {QStringLiteral("До 15.03"), QStringLiteral("Открытый")}), qPrintable(shown.join(u',')));
}

void TestFinDeskBooks::theAnalyticDictionaryListsItsItems()
{
    exec(QStringLiteral("INSERT INTO wire_nsi (wire_nsi_id, parent_id, kod, name, not_active) VALUES (9401, NULL, 'ORG', 'Контрагенты', 0)"));
    exec(QStringLiteral("INSERT INTO wire_nsi (wire_nsi_id, parent_id, kod, name, not_active) VALUES (9402, 9401, '1', 'Поставщики', 0)"));
    exec(QStringLiteral("INSERT INTO wire_nsi (wire_nsi_id, parent_id, kod, name, not_active) VALUES (9403, 9401, '2', 'Закрытые', 1)"));
    env->session()->Commit();
    // Kind 0 shows the whole table, the inactive item included, and kind 1 only the dictionary at
    // the top. Kinds 2 and 4 both list the items under 9401 but differ on the inactive "Закрытые":
    // kind 2 leaves it out and kind 4 keeps it. Kind 2 also takes a table name next to the
    // parent's id.
    struct
    {
        int kind;
        QVariant param;
        QStringList names;
    } cases[] = {
        {0, QVariant(), {QStringLiteral("Закрытые"), QStringLiteral("Контрагенты"), QStringLiteral("Поставщики")}},
        {1, QVariant(), {QStringLiteral("Контрагенты")}},
        {2, QVariantList {QVariant::fromValue(TObjectID::fromInt(9401)), QStringLiteral("org")}, {QStringLiteral("Поставщики")}},
        {4, QVariant::fromValue(TObjectID::fromInt(9401)), {QStringLiteral("Закрытые"), QStringLiteral("Поставщики")}},
    };
    for (const auto &c : cases) {
        auto list = open<TFormWireNSIDict>(1249, c.kind, c.param);
        QVERIFY(list);
        QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
        const QStringList shown = shownNames(list.get());
        QVERIFY2(shown == c.names, qPrintable(QString::number(c.kind) + QLatin1Char(':') + shown.join(u',')));
        // The second value of the parameter comes back as the list's parent table name.
        if (c.kind == 2)
            QCOMPARE(list->ParentTableName(), QStringLiteral("org"));
        saveScreenshot(list.get(), QStringLiteral("fin_desk_wire_nsi_%1").arg(c.kind));
    }
}

void TestFinDeskBooks::everyListOpensByItsNode()
{
    // The classes are known here only at run time, so the loop creates them through their
    // meta-objects instead of the open() template. A new list form of the desk is covered by
    // adding its class and node number.
    const struct
    {
        const QMetaObject *cls;
        int num;
    } lists[] = {
        {&TFormFinRaboty::staticMetaObject, 12063},        {&TFormFinUslugi::staticMetaObject, 12034},
        {&TFormScsSpUslugi::staticMetaObject, 11001},      {&TFormFinAnalytics::staticMetaObject, 12039},
        {&TFormFinArticle::staticMetaObject, 12015},       {&TFormBalanceArticle::staticMetaObject, 12004},
        {&TFormWireBalanceArticle::staticMetaObject, 12002}, {&TFormBankService::staticMetaObject, 1244},
        {&TFormFinContractParented::staticMetaObject, 12003}, {&TFormMainOrg::staticMetaObject, 12086},
        {&TFormMoneyControl::staticMetaObject, 12071},     {&TFormTmc::staticMetaObject, 6045},
        {&TFormWireNSIDict::staticMetaObject, 1249},       {&TFormFinDebt::staticMetaObject, 12032},
        {&TFormFinDiscountType::staticMetaObject, 19137},  {&TFormFinDocReestr::staticMetaObject, 12026},
        {&TFormFinEntContract::staticMetaObject, 18004},   {&TFormFinFoundation::staticMetaObject, 12014},
        {&TFormFinAnalitica::staticMetaObject, 12037},
    };
    for (const auto &l : lists) {
        const QString name = QString::fromLatin1(l.cls->className());
        TpdTree *node = env->addNode(env->testFolderId(), name, l.num, name,
                                     QString::fromLatin1(l.cls->classInfo(l.cls->indexOfClassInfo("ModuleName")).value()));
        env->reloadTree();
        // This destroys the parameters of the previous round. It works because the list is local
        // to the loop body and is already gone; a list kept beyond its round would be left with a
        // dangling pointer.
        params = std::make_unique<TParamsDBGrid>();
        params->TreeNode = node;
        std::unique_ptr<TFormBaseDBGrid> list(TFormBaseDBGrid::CreateWithParams(l.cls, params.get(), QStringLiteral("DEF")));
        QVERIFY2(list, qPrintable(name));
        list->resize(900, 380);
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(list.get()));
        // Gives queued work after the first showing a chance to run, so that its messages are
        // counted for this form and not the next.
        QTest::qWait(20);
        saveScreenshot(list.get(), QStringLiteral("fin_desk_node_") + name);
        // the node's number and module are the form's own
        QCOMPARE(list->GetTreeNum(), l.num);
        // Some lists read through an SQL dataset instead of the usual one, so either is accepted.
        // The class name in the failure text tells which form of the table failed.
        QVERIFY2(list->Dataset()->Active() || list->SqlDataset(), qPrintable(name));
        QVERIFY2(env->messages().isEmpty(), qPrintable(name + QLatin1Char(':') + env->messages().join(u'|')));
    }
}

void TestFinDeskBooks::theChartsWhereKindsTakeOnlyTheOpenersText()
{
    exec(QString::fromUtf8(AccountRow).arg(9801).arg(QStringLiteral("NULL")).arg(1).arg(QStringLiteral("1"), QStringLiteral("1")));
    exec(QString::fromUtf8(AccountRow).arg(9802).arg(9801).arg(0).arg(QStringLiteral("50"), QStringLiteral("50")));
    exec(QString::fromUtf8(AccountRow).arg(9803).arg(9801).arg(0).arg(QStringLiteral("51"), QStringLiteral("51")));
    env->session()->Commit();
    // Both cases open kind 1 of the chart. The typed text, if run as a condition, would hold for
    // the folder and both accounts, yet nothing is to be shown. The same kind of text given
    // through SetWhereForKind does select, and leaves account 50 alone.
    struct
    {
        QString typed;
        QString handed;
        QStringList names;
    } cases[] = {
        // a typed parameter is never taken as SQL
        {QStringLiteral("kod = '50' or 1 = 1"), QString(), {}},
        // the text the opener's code hands over
        {QString(), QStringLiteral("kod = '50'"), {QStringLiteral("Счет 50")}},
    };
    for (const auto &c : cases) {
        // Declared before the list so that it is destroyed after it.
        TParamsDBGrid chooser;
        chooser.ListType = 1;
        chooser.ListParam = c.typed;
        std::unique_ptr<TFormBaseDBGrid> list(
            TFormBaseDBGrid::CreateWithParams(&TFormBalanceArticle::staticMetaObject, &chooser, QStringLiteral("DEF")));
        if (!c.handed.isEmpty())
            TFormBalanceArticle::SetWhereForKind(list.get(), c.handed);
        // The condition must be in place before LoadList(), which runs the query. The form is not
        // shown in this test, so the load is called by hand.
        list->ListType = 1;
        list->LoadList();
        QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
        QCOMPARE(shownNames(list.get()), c.names);
    }
}

void TestFinDeskBooks::aDiscountTypeWithoutAKindIsRefused()
{
    // a type above the new one, which the cursor leaves the new row for
    exec(QStringLiteral("INSERT INTO fin_discount_type (fin_discount_type_id, kod, description, discount_type, percent, owner)"
                        " VALUES (9501, '1', 'Клиентам', 1, 5, 'ADMIN')"));
    env->session()->Commit();
    auto list = open<TFormFinDiscountType>(19137);
    QVERIFY(list);
    list->Action(QStringLiteral("aInsert"))->trigger();
    // Only the description is filled in. The missing kind is the sole fault the message may name.
    typeCell(list.get(), QStringLiteral("Description"), QStringLiteral("Без вида"));
    stepUp(list.get());
    saveScreenshot(list.get(), QStringLiteral("fin_desk_discount_type_refused"));
    QCOMPARE(env->messages(), QStringList {QStringLiteral("Поле тип не может быть пустым")});
    QVERIFY(list->Dataset()->State() != TPDListDataset::dsBrowse);
    QCOMPARE(plain(QStringLiteral("select count(*) from fin_discount_type")).toInt(), 1);
    list->Dataset()->Cancel();
    // each list goes before the next opens (the opening parameters are the fixture's)
    list.reset();
    // variant 4: the types of one kind
    auto kinds = open<TFormFinDiscountType>(19137, 4, 1);
    QVERIFY(kinds);
    // The stored type is of kind 1, so this variant finds it, and the opening with kind 3 below
    // finds nothing.
    QCOMPARE(kinds->RowCount(), 1);
    kinds.reset();
    auto none = open<TFormFinDiscountType>(19137, 4, 3);
    QVERIFY(none);
    // An empty result may still hold a blank new row, so the code is compared with an empty text
    // instead of requiring a row count of zero.
    QCOMPARE(none->Dataset()->RecordCount() > 0 ? none->Dataset()->FieldValue(QStringLiteral("Kod")).toString() : QString(),
             QString());
}

void TestFinDeskBooks::theArticlesLikeANameOfASign()
{
    exec(QStringLiteral("INSERT INTO fin_article (fin_article_id, parent_id, type_zap, kod, name, znak, owner)"
                        " VALUES (9701, NULL, 1, '1', 'Статьи', 1, 'ADMIN')"));
    exec(QStringLiteral("INSERT INTO fin_article (fin_article_id, parent_id, type_zap, kod, name, znak, owner)"
                        " VALUES (9702, 9701, 0, '1:02', 'Выручка от билетов', 1, 'ADMIN')"));
    exec(QStringLiteral("INSERT INTO fin_article (fin_article_id, parent_id, type_zap, kod, name, znak, owner)"
                        " VALUES (9703, 9701, 0, '1:03', 'Возврат билетов', -1, 'ADMIN')"));
    env->session()->Commit();
    // The sign narrows the search by name: 1 keeps the income article, -1 the return, and 0 keeps
    // both. "билет" is matched inside "билетов", and the folder "Статьи" does not contain it, so
    // it never shows up.
    struct
    {
        int sign;
        QStringList names;
    } cases[] = {{0, {QStringLiteral("Возврат билетов"), QStringLiteral("Выручка от билетов")}},
                 {1, {QStringLiteral("Выручка от билетов")}},
                 {-1, {QStringLiteral("Возврат билетов")}}};
    for (const auto &c : cases) {
        TParamsDBGrid chooser;
        chooser.ListType = 5;
        // Kind 5 takes the part of the name first and the sign second.
        chooser.ListParam = QVariantList {QStringLiteral("билет"), c.sign};
        std::unique_ptr<TFormBaseDBGrid> list(
            TFormBaseDBGrid::CreateWithParams(&TFormFinArticle::staticMetaObject, &chooser, QStringLiteral("DEF")));
        list->ListType = 5;
        list->LoadList();
        QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
        QCOMPARE(shownNames(list.get()), c.names);
    }
}

void TestFinDeskBooks::theBalanceFrameShowsTheOrganisationsBalance()
{
    exec(QStringLiteral("INSERT INTO currency (currency_id, kod, name) VALUES (9901, 'USD', 'Доллар')"));
    exec(QStringLiteral("INSERT INTO org (org_id, name) VALUES (9911, 'Клиент')"));
    exec(QStringLiteral("INSERT INTO org (org_id, name) VALUES (9912, 'Другой')"));
    // 100 at the rate 2 and -30 at the rate 1 for the client; 40 for another organisation
    const struct
    {
        int id;
        int org;
        const char *rest;
        const char *course;
    } rows[] = {{9601, 9911, "100", "2"}, {9602, 9911, "-30", "1"}, {9603, 9912, "40", "1"}};
    for (const auto &r : rows)
        exec(QStringLiteral("INSERT INTO money_control (money_control_id, org_id, currency_id, type_dk, x, psum_ost,"
                            " psum_account, course, num_doc, dat_invoice, owner)"
                            " VALUES (%1, %2, 9901, 1, 0, %3, 0, %4, '%1', '2024-02-01', 'ADMIN')")
                 .arg(r.id)
                 .arg(r.org)
                 .arg(QLatin1String(r.rest), QLatin1String(r.course)));
    env->session()->Commit();
    // The opener hands over the organisation and the account under these two keys, and the frame
    // must report the same ids. Account 9801 is used as a value only; this test stores no such
    // account.
    QVariantMap filter;
    filter.insert(QStringLiteral("ORGFILTER"), QVariant::fromValue(TObjectID::fromInt(9911)));
    filter.insert(QStringLiteral("BALARTFILTER"), QVariant::fromValue(TObjectID::fromInt(9801)));
    auto list = open<TFormMoneyControl>(12071, 0, filter);
    QVERIFY(list);
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    TFrameSprstdFinBalance *frame = list->BalanceFrame();
    QVERIFY(frame);
    saveScreenshot(list.get(), QStringLiteral("fin_desk_money_control"));
    QCOMPARE(frame->height(), 100);
    QCOMPARE(frame->OrgId(), TObjectID::fromInt(9911));
    QCOMPARE(frame->BalArtId(), TObjectID::fromInt(9801));
    TSDQueryModel *model = frame->Model();
    QVERIFY(model);
    // the finance side: 100 - 30 = 70 dollars, 100 * 2 - 30 * 1 = 170 in the national currency
    QCOMPARE(model->RecordCount(), 1);
    QCOMPARE(model->Value(0, QStringLiteral("FIN_CUR")).toString(), QStringLiteral("USD"));
    QCOMPARE(model->Value(0, QStringLiteral("FIN_SUM")).toDouble(), 70.0);
    QCOMPARE(model->Value(0, QStringLiteral("FIN_NDE")).toDouble(), 170.0);
    // insert, delete and copy are not offered
    QVERIFY(!list->Action(QStringLiteral("aInsert"))->isVisible());
    QVERIFY(!list->Action(QStringLiteral("aDelete"))->isVisible());
}

void TestFinDeskBooks::aContractWithoutACounterpartyIsRefused()
{
    // the dialog is the flow dialogs' "Договор"
    const int at = FlowDlgFormRegistry().Classes().indexOf(&TFormFinContractParentedDlg::staticMetaObject);
    QVERIFY(at >= 0);
    QCOMPARE(FlowDlgFormRegistry().Descriptions().at(at), QStringLiteral("TFormFinContractParentedDlg=Договор"));
    exec(QStringLiteral("INSERT INTO org (org_id, name) VALUES (9911, 'Клиент')"));
    env->session()->Commit();
    struct
    {
        QVariant extra;
        bool valid;
    } cases[] = {{QVariant(), false}, {QVariant(9911.0), true}};
    for (const auto &c : cases) {
        // Both cases run within one test, so the refusal of the first must be removed before the
        // second expects no messages.
        env->clearMessages();
        TpdContract contract(env->session());
        // This local has another type than the fixture's `params` and hides it here. The contract
        // and these parameters are declared before the dialog that works on them, so they are
        // destroyed after it.
        TParamsEdit params(&contract, TParamsEdit::mdInsert, env->session(), c.extra);
        std::unique_ptr<TFormBaseDB> made(
            TFormBaseDB::CreateWithParams(&TFormFinContractParentedDlg::staticMetaObject, &params, QStringLiteral("DEF")));
        // Ownership stays with the base pointer; this one only gives access to the dialog's own
        // controls.
        auto *dlg = qobject_cast<TFormFinContractParentedDlg *>(made.get());
        QVERIFY(dlg);
        dlg->LoadDetails();
        dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(dlg));
        QCOMPARE(dlg->cbFormulaOrg->count(), 3);
        // an id as the extra value becomes the counterparty of a new contract (organisation
        // names read in capitals)
        QCOMPARE(dlg->edOrgKontr->text(), c.valid ? QStringLiteral("КЛИЕНТ") : QString());
        // Validate() both returns the verdict and reports the reason, so the two are checked
        // together: false comes with the one message, true with none.
        QCOMPARE(dlg->Validate(), c.valid);
        QCOMPARE(env->messages(), c.valid ? QStringList() : QStringList {QStringLiteral("Организация не заполнена.")});
        saveScreenshot(dlg, QStringLiteral("fin_desk_contract_dlg_%1").arg(c.valid));
    }
}

// Each book is tried twice, once untouched and once with a new name. The two books object
// differently: the chart asks a question and the services show a message, so the expected texts
// are in separate columns. The code is not changed in either renamed case, yet it is checked again
// because the row changed.
void TestFinDeskBooks::aRowPassedThroughIsNotChecked_data()
{
    QTest::addColumn<int>("book");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QStringList>("shown");
    const QStringList none;
    const QString duplicate = QStringLiteral("Данная запись уже сожержится в справочнике. Сохранить её?");
    QTest::newRow("chart, passed through") << 12004 << QString() << none << none;
    QTest::newRow("chart, renamed") << 12004 << QStringLiteral("Касса 2") << QStringList {duplicate} << none;
    QTest::newRow("services, passed through") << 11001 << QString() << none << none;
    QTest::newRow("services, renamed") << 11001 << QStringLiteral("Сбор 2") << none
                                       << QStringList {QStringLiteral("Код не уникален.")};
}

// Older rows share a code. The list edited in place enters the row its cursor lands on and
// posts it when the focus leaves: a row the user did not change is neither checked nor written,
// a changed one still is.
void TestFinDeskBooks::aRowPassedThroughIsNotChecked()
{
    QFETCH(int, book);
    QFETCH(QString, typed);
    QFETCH(QStringList, asked);
    QFETCH(QStringList, shown);
    // Held by the base type because the two books are different form classes.
    std::unique_ptr<TFormBaseDBGrid> list;
    QString names;
    // The duplicates are stored through SQL, past the form's own check, which is how two rows with
    // one code can exist at all.
    if (book == 12004) {
        list = openChart({{9802, QStringLiteral("50"), QStringLiteral("50")}, {9803, QStringLiteral("50"), QStringLiteral("50")}});
        // Joins the names in sorted order into one text, so that a single comparison covers the
        // whole book. The folder is left out by its type.
        names = QStringLiteral("select list(name, '|') from (select name from fin_balance_article where type_zap = 0 order by name)");
    } else {
        for (int id : {9601, 9602})
            exec(QStringLiteral("INSERT INTO scs_sp_uslugi (scs_sp_uslugi_id, kod, name, psum, owner)"
                                " VALUES (%1, 'SERV', 'Сбор %1', 0, 'ADMIN')").arg(id));
        env->session()->Commit();
        list = open<TFormScsSpUslugi>(11001);
        names = QStringLiteral("select list(name, '|') from (select name from scs_sp_uslugi order by name)");
    }
    QVERIFY2(list, qPrintable(env->messages().join(u'|')));
    const QString before = plain(names).toString();
    QCOMPARE(list->RowCount(), 2);
    // A widget gets the focus only in an active window, and this test depends on the grid gaining
    // and losing it.
    list->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(list.get()));
    QWidget *view = list->DBGrid()->view();
    view->setFocus();
    QCoreApplication::processEvents();
    // the grid took the row into editing as it got the focus
    QVERIFY(list->IsEditing());
    if (!typed.isEmpty())
        typeCell(list.get(), QStringLiteral("Name"), typed);
    // Losing the focus is what makes the list post the row. The events are processed before the
    // results are read.
    view->clearFocus();
    QCoreApplication::processEvents();
    saveScreenshot(list.get(), QStringLiteral("fin_desk_passed_") + QString::number(book) + (typed.isEmpty() ? QString() : QStringLiteral("_typed")));
    QCOMPARE(questions, asked);
    QCOMPARE(env->messages(), shown);
    // Only the untouched row must end in browsing with the names as they were. A renamed row may
    // still be in editing after its refusal, which the cancel at the end takes care of.
    if (typed.isEmpty()) {
        QCOMPARE(list->Dataset()->State(), TPDListDataset::dsBrowse);
        QCOMPARE(plain(names).toString(), before);
    }
    if (list->Dataset()->State() != TPDListDataset::dsBrowse)
        list->Dataset()->Cancel();
}

// The book's root folder was made by another user, whose rows the node does not show: the
// opened book keeps that folder as its root and makes no second one, with no message.
void TestFinDeskBooks::aRootOfAnotherOwnerIsNotMadeAgain()
{
    // A folder at the top of the tree, stored under another owner than the ADMIN used for rows
    // elsewhere in these tests.
    exec(QStringLiteral("INSERT INTO fin_raboty (fin_raboty_id, parent_id, type_zap, kod, name, owner)"
                        " VALUES (9501, NULL, 1, '1', 'Полученные услуги', 'PETROV')"));
    env->session()->Commit();
    auto list = open<TFormFinRaboty>(12063);
    QVERIFY(list);
    saveScreenshot(list.get(), QStringLiteral("fin_desk_root_of_another"));
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    QVERIFY2(questions.isEmpty(), qPrintable(questions.join(u'|')));
    // Two different views are compared: the tree shows exactly one folder, and the table still
    // holds only 9501 of type 1. A second root made quietly would appear in the id list even if
    // the tree did not show it.
    QCOMPARE(list->TreeDataset()->RecordCount(), 1);
    QCOMPARE(plain(QStringLiteral("select list(fin_raboty_id, '|') from fin_raboty where type_zap = 1")).toString(),
             QStringLiteral("9501"));
}

// Creates the application object that widgets need and runs the slots. The class with Q_OBJECT
// lives in this source and not in a header, so its moc output has to be included after it.
QTEST_MAIN(TestFinDeskBooks)
#include "tst_fin_desk_books.moc"
