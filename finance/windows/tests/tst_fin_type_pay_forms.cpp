// "Типы оплат" on a real database, driven through its widgets: the list of the types with the
// administrators' columns, the chooser of reference book 6037 that the ticket imports open when a
// type is unknown, and a name edited in the grid.
#include <finance/windows/fin_type_pay_forms.h>
#include <finance/windows/finance_windows.h>
#include <finance/model/fin_pd_services.h>
#include <refbooks/refbooks.h>
#include <forms/tests/list_form_fixture.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/lists/nsi_select.h>
#include <forms/grid/grid_view.h>
#include <core/base/fw_ids.h>
#include <core/sql/sql_object.h>
#include <core/system/sys_pd_tree.h>
#include <testing/widget_test.h>
#include <core/sql/sd_kinds.h>
#include <core/model/pd_list_dataset.h>

#include <QAbstractItemView>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

using namespace zelmar::testing;

// Drives the payment types form through its widgets on a database filled anew for each test. Qt
// Test calls init before and cleanup after each test slot; init inserts three types and adds the
// tree node that the form is opened from. Two tests open the list through openList, while the
// chooser test lets SelectFromNsi open the form by the node's number. The expected values in the
// tests rest on the rows 9601 to 9603 from init.
class TestFinTypePayForms : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestFinTypePayForms() : ListFormFixture(QStringLiteral("fin_type_pay_plain")) { }

private Q_SLOTS:
    void init();
    void cleanup();
    void theListShowsTheTypes();
    void theChooserOfBook6037AnswersTheChosenType();
    void aNameTypedInTheGridIsStored();

private:
    std::unique_ptr<TFormBaseDBGrid> openList();
    TpdTree *node = nullptr;
    // A member because openList hands it over as a raw pointer to a list that lives on after
    // openList returns. The next openList replaces it.
    std::unique_ptr<TParamsDBGrid> params;
};

void TestFinTypePayForms::init()
{
    QVERIFY2(makeEnv({}), qPrintable(env->errorString()));
    RegisterRefbooksClasses();
    // Registers the form class directly, without going through RegisterFinanceWindowsModule.
    RegisterFinanceWindows();
    for (const char *row : {
             "INSERT INTO scs_type_pay (scs_type_pay_id, kod, code, short_name, name, type_add_inf, is_create_invoice,"
             " is_confirm_pay, type_kassa_check) VALUES (9601, 'CA', 1, 'CA', 'Наличные', 0, 0, 0, 0)",
             "INSERT INTO scs_type_pay (scs_type_pay_id, kod, code, short_name, name, type_add_inf, is_create_invoice,"
             " is_confirm_pay, type_kassa_check) VALUES (9602, 'CC', 2, 'CC', 'Кредитная карта', 3, 0, 1, 1)",
             "INSERT INTO scs_type_pay (scs_type_pay_id, kod, code, short_name, name, type_add_inf, is_create_invoice,"
             " is_confirm_pay, type_kassa_check) VALUES (9603, 'IN', 3, 'IN', 'Безналичный расчет', 2, 1, 0, 0)",
         })
        exec(QString::fromUtf8(row));
    // the administrator's rows: the node lists its user's own rows
    exec(QStringLiteral("update scs_type_pay set owner = 'ADMIN'"));
    env->session()->Commit();
    // Stops here if an insert went missing, since the tests count on exactly three rows.
    QCOMPARE(plain(QStringLiteral("select count(*) from scs_type_pay")).toInt(), 3);
    // The number 6037 must match the one passed to SelectFromNsi in the chooser test, and the
    // class name must be that of the registered form.
    node = env->addNode(env->testFolderId(), QStringLiteral("Типы оплат"), 6037, QStringLiteral("TFormTypePay"),
                        QStringLiteral("scs_.bpl"));
    env->reloadTree();
}

void TestFinTypePayForms::cleanup()
{
    SetSelectFromNsiHandler({});
    // The pointer is cleared before the environment it came from is dropped, so that no test
    // starts with the previous one's node.
    node = nullptr;
    dropEnv();
}

std::unique_ptr<TFormBaseDBGrid> TestFinTypePayForms::openList()
{
    // opened as the node opens it
    params = std::make_unique<TParamsDBGrid>();
    params->TreeNode = node;
    std::unique_ptr<TFormBaseDBGrid> list(
        TFormBaseDBGrid::CreateWithParams(&TFormTypePay::staticMetaObject, params.get(), QStringLiteral("DEF")));
    list->resize(1000, 400);
    list->show();
    // Returns null when the window does not appear in time. QVERIFY leaves with a plain return,
    // which does not fit a function with a result, so each caller checks the pointer itself.
    if (!QTest::qWaitForWindowExposed(list.get()))
        return nullptr;
    return list;
}

void TestFinTypePayForms::theListShowsTheTypes()
{
    auto list = openList();
    QVERIFY(list);
    QCOMPARE(list->windowTitle().startsWith(QStringLiteral("Типы оплат")), true);
    QCOMPARE(list->RowCount(), 3);
    // isHidden tells of an explicit hide, here the one done in FormShow.
    QVERIFY(list->ToolButtonsPanel()->isHidden());
    DataGrid *grid = list->DBGrid();
    const struct
    {
        const char *field;
        const char *caption;
    } columns[] = {{"ShortName", "Кр. назв."},
                   {"Code", "Код"},
                   {"Name", "Название"},
                   {"TypeAddInfName", "Дополнительная информация"},
                   {"IsCreateInvoice", "Созд. инвойс"},
                   {"IsConfirmPay", "Не подтв. оплату по типам"},
                   {"TypeKassaCheck", "Тип чека"}};
    for (const auto &c : columns) {
        const int column = grid->columnByField(QLatin1String(c.field));
        QVERIFY2(column >= 0, c.field);
        QCOMPARE(grid->column(column).caption, QString::fromUtf8(c.caption));
        // the test session is the administrator's: every column is shown
        QVERIFY2(grid->isColumnVisible(column), c.field);
    }
    // the kind of additional information by its text, picked from the type's kinds
    const int kinds = grid->columnByField(QStringLiteral("TypeAddInfName"));
    QCOMPARE(grid->column(kinds).editor.items, TpdTypePay().TypeAddInfList());
    goTo(list.get(), QStringLiteral("Кредитная карта"));
    QCOMPARE(list->CurrentFieldValue(QStringLiteral("ShortName")).toString(), QStringLiteral("CC"));
    // Row 9602 is stored with type_add_inf 3, and the expected text is item 3 of the list counted
    // from zero: the stored number serves as the index into the kinds.
    QCOMPARE(list->CurrentFieldValue(QStringLiteral("TypeAddInfName")).toString(), TpdTypePay().TypeAddInfList().at(3));
    saveScreenshot(list.get(), QStringLiteral("fin_type_pay_list"));
}

void TestFinTypePayForms::theChooserOfBook6037AnswersTheChosenType()
{
    // Stays -1 if the answering function never ran, so the comparison with 3 below catches that
    // too.
    int rows = -1;
    QString failure;
    // Set up before SelectFromNsi, which does not return until its window is answered. A failed
    // check inside the lambda would leave only the lambda, so the reason is kept in failure and
    // verified afterwards; closing the unexpected window lets the call return.
    answerModal([&](QWidget *w) {
        auto *form = qobject_cast<TFormTypePay *>(w);
        if (!form) {
            failure = QStringLiteral("no payment types' chooser");
            w->close();
            return;
        }
        rows = form->RowCount();
        // the cursor goes down from the first row to the second type, then OK
        DataGrid *grid = form->DBGrid();
        grid->view()->setFocus();
        form->LocateValue(QStringLiteral("ShortName"), QStringLiteral("CA"));
        QTest::keyClick(grid->view(), Qt::Key_Down);
        saveScreenshot(form, QStringLiteral("fin_type_pay_chooser"));
        form->btnOk()->click();
    });
    QVariant value;
    const bool chosen = SelectFromNsi(QStringLiteral("ID"), value, 6037, QString(), QString(), nullptr, false,
                                      QStringLiteral("Тип оплат XXне найден"));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(rows, 3);
    QVERIFY(chosen);
    // 9602 is the row 'CC'. An answer of 9601 would mean that the Down key had not moved the
    // cursor from 'CA'.
    QCOMPARE(VariantToObjectID(value), TObjectID::fromInt(9602));
}

void TestFinTypePayForms::aNameTypedInTheGridIsStored()
{
    auto list = openList();
    QVERIFY(list);
    goTo(list.get(), QStringLiteral("Наличные"));
    DataGrid *grid = list->DBGrid();
    // Keeps the row found by goTo and moves only the column, because editCurrentCell opens the
    // editor of the current cell.
    grid->setCurrentSourceRow(grid->currentSourceRow(), grid->columnByField(QStringLiteral("Name")));
    grid->view()->setFocus();
    QVERIFY(grid->editCurrentCell());
    auto *line = qobject_cast<QLineEdit *>(grid->currentEditor());
    QVERIFY(line);
    // With the old text selected, insert replaces it; otherwise the new text would be added to
    // "Наличные".
    line->selectAll();
    // Cyrillic text comes as the keyboard's input, not as key codes
    line->insert(QStringLiteral("Наличные деньги"));
    QTest::keyClick(line, Qt::Key_Return);
    grid->closeCurrentEditor(true);
    // the row leaves its editing with the cursor moving on
    QTest::keyClick(grid->view(), Qt::Key_Down);
    // Read from the table and not from the grid, so a change that was only displayed would fail
    // here.
    QCOMPARE(plain(QStringLiteral("select name from scs_type_pay where scs_type_pay_id = 9601")).toString(),
             QStringLiteral("Наличные деньги"));
}

QTEST_MAIN(TestFinTypePayForms)
#include "tst_fin_type_pay_forms.moc"
