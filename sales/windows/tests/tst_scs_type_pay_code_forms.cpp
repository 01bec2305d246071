// "Коды типов оплат" on a real database, driven through its widgets: the codes with their payment
// types, a type chosen through the button of its cell in the payment types' chooser (book 6037),
// and the code a chooser asked for taken by a new row.
#include <sales/windows/sales_windows.h>
#include <sales/windows/scs_type_pay_code_forms.h>
#include <finance/windows/fin_type_pay_forms.h>
#include <finance/windows/finance_windows.h>
#include <refbooks/refbooks.h>
#include <forms/tests/list_form_fixture.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/grid/grid_view.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sd_kinds.h>
#include <core/system/sys_pd_tree.h>
#include <testing/widget_test.h>

#include <QAbstractItemView>
#include <QAction>
#include <QPushButton>
#include <QTest>

using namespace zelmar::testing;

// Opens the list on a seeded database and checks both what it shows and what reaches the table.
// init registers the classes, inserts three payment types and two codes, and adds tree nodes for
// the list and for the payment types' book; openList then builds the form on its node, and the
// tests work through its grid and dataset. The parameters stay in a member because the form is
// created from a raw pointer to them, so each test's local form goes before cleanup frees them.
class TestScsTypePayCodeForms : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestScsTypePayCodeForms() : ListFormFixture(QStringLiteral("scs_type_pay_code_plain")) { }

private Q_SLOTS:
    void init();
    void cleanup();
    void theCodesShowTheirTypes();
    void aTypeIsChosenThroughTheButtonOfItsCell();
    void aNewRowOfAChooserTakesTheAskedCode();

private:
    std::unique_ptr<TFormBaseDBGrid> openList(int listType = 0, const QVariant &listParam = QVariant());
    QStringList shown(TFormBaseDBGrid *list, const QString &field);
    TpdTree *node = nullptr;
    std::unique_ptr<TParamsDBGrid> params;
};

void TestScsTypePayCodeForms::init()
{
    QVERIFY2(makeEnv({}), qPrintable(env->errorString()));
    // The tree nodes below name their form classes only as text, so the windows are registered
    // first.
    RegisterRefbooksClasses();
    RegisterFinanceWindows();
    RegisterSalesWindows();
    // Type IN (9603) has no code pointing to it, so choosing it later is a real change of the row.
    // CASH leads to 9601 and CC to 9602.
    for (const char *row : {
             "INSERT INTO scs_type_pay (scs_type_pay_id, owner, kod, code, short_name, name) VALUES (9601, 'ADMIN', 'CA', 1, 'CA', 'Наличные')",
             "INSERT INTO scs_type_pay (scs_type_pay_id, owner, kod, code, short_name, name) VALUES (9602, 'ADMIN', 'CC', 2, 'CC', 'Кредитная карточка')",
             "INSERT INTO scs_type_pay (scs_type_pay_id, owner, kod, code, short_name, name) VALUES (9603, 'ADMIN', 'IN', 3, 'IN', 'Безналичный расчет')",
             "INSERT INTO scs_type_pay_code (scs_type_pay_code_id, owner, cod, scs_type_pay_id) VALUES (9701, 'ADMIN', 'CASH', 9601)",
             "INSERT INTO scs_type_pay_code (scs_type_pay_code_id, owner, cod, scs_type_pay_id) VALUES (9702, 'ADMIN', 'CC', 9602)",
         })
        exec(QString::fromUtf8(row));
    env->session()->Commit();
    // The chooser is opened by book number 6037, so this node has to carry the same number.
    env->addNode(env->testFolderId(), QStringLiteral("Типы оплат"), 6037, QStringLiteral("TFormTypePay"),
                 QStringLiteral("scs_.bpl"));
    node = env->addNode(env->testFolderId(), QStringLiteral("Коды типов оплат"), 11013,
                        QStringLiteral("TFormScsTypePayCode"), QStringLiteral("scs_sp_.bpl"));
    // Reloaded once both nodes have been added.
    env->reloadTree();
}

void TestScsTypePayCodeForms::cleanup()
{
    node = nullptr;
    params.reset();
    dropEnv();
}

std::unique_ptr<TFormBaseDBGrid> TestScsTypePayCodeForms::openList(int listType, const QVariant &listParam)
{
    params = std::make_unique<TParamsDBGrid>();
    params->TreeNode = node;
    params->ListType = listType;
    params->ListParam = listParam;
    std::unique_ptr<TFormBaseDBGrid> list(
        TFormBaseDBGrid::CreateWithParams(&TFormScsTypePayCode::staticMetaObject, params.get(), QStringLiteral("DEF")));
    // Set on the form itself as well, since its handler for new rows reads this member.
    list->ListType = listType;
    list->resize(700, 360);
    list->show();
    if (!QTest::qWaitForWindowExposed(list.get()))
        return nullptr;
    return list;
}

// Sorted, so that the expected lists do not depend on the order of the rows.
QStringList TestScsTypePayCodeForms::shown(TFormBaseDBGrid *list, const QString &field)
{
    QStringList out;
    TPDListDataset *ds = list->Dataset();
    for (int r = 0; r < ds->RecordCount(); ++r)
        out << ds->Value(r, ds->FieldIndex(field)).toString();
    out.sort();
    return out;
}

void TestScsTypePayCodeForms::theCodesShowTheirTypes()
{
    auto list = openList();
    QVERIFY(list);
    DataGrid *grid = list->DBGrid();
    QCOMPARE(grid->column(grid->columnByField(QStringLiteral("Cod"))).caption, QStringLiteral("Код"));
    QCOMPARE(grid->column(grid->columnByField(QStringLiteral("ScsTypePay.ShortName"))).caption, QStringLiteral("Тип оплаты"));
    QCOMPARE(shown(list.get(), QStringLiteral("Cod")), (QStringList {QStringLiteral("CASH"), QStringLiteral("CC")}));
    QCOMPARE(shown(list.get(), QStringLiteral("ScsTypePay.ShortName")), (QStringList {QStringLiteral("CA"), QStringLiteral("CC")}));
    saveScreenshot(list.get(), QStringLiteral("scs_type_pay_code_list"));
}

void TestScsTypePayCodeForms::aTypeIsChosenThroughTheButtonOfItsCell()
{
    auto list = openList();
    QVERIFY(list);
    // Makes CC the current row; the choice goes into the current row, whatever row the button
    // signal names.
    QVERIFY(list->LocateValue(QStringLiteral("Cod"), QStringLiteral("CC")));
    int rows = -1;
    // Prepared before the button is pressed, because the chooser is modal and holds the test until
    // it closes. Any other window is closed at once, which leaves rows at -1 and fails the check
    // below instead of hanging.
    answerModal([&rows](QWidget *w) {
        auto *form = qobject_cast<TFormTypePay *>(w);
        if (!form) {
            w->close();
            return;
        }
        rows = form->RowCount();
        form->LocateValue(QStringLiteral("ShortName"), QStringLiteral("IN"));
        saveScreenshot(form, QStringLiteral("scs_type_pay_code_chooser"));
        form->btnOk()->click();
    });
    DataGrid *grid = list->DBGrid();
    const int type = grid->columnByField(QStringLiteral("ScsTypePay.ShortName"));
    // The form's handler looks only at the column number, so the signal is sent with the index of
    // the type column.
    Q_EMIT grid->buttonClicked(type, 0, grid->currentSourceRow());
    QCOMPARE(rows, 3);
    QCOMPARE(list->CurrentFieldValue(QStringLiteral("ScsTypePay.ShortName")).toString(), QStringLiteral("IN"));
    // the row is posted as the cursor leaves it
    grid->view()->setFocus();
    QTest::keyClick(grid->view(), Qt::Key_Up);
    // Back in browse state: moving off the row ended the edit, so the table can be read.
    QCOMPARE(list->Dataset()->State(), TPDListDataset::dsBrowse);
    // Read with plain SQL, past the dataset: row 9702 began with type 9602 and now holds 9603.
    QCOMPARE(plain(QStringLiteral("select scs_type_pay_id from scs_type_pay_code where scs_type_pay_code_id = 9702")).toInt(),
             9603);
}

void TestScsTypePayCodeForms::aNewRowOfAChooserTakesTheAskedCode()
{
    auto list = openList(2, QStringLiteral("VISA"));
    QVERIFY(list);
    // The insert goes through the form's action, as from its button, and the code has to be there
    // before anything is typed.
    list->Action(QStringLiteral("aInsert"))->trigger();
    QCOMPARE(list->Dataset()->State(), TPDListDataset::dsInsert);
    QCOMPARE(list->Dataset()->FieldValue(QStringLiteral("Cod")).toString(), QStringLiteral("VISA"));
    // Drops the unfinished row, so the form closes with nothing left to save.
    list->Dataset()->Cancel();
}

QTEST_MAIN(TestScsTypePayCodeForms)
#include "tst_scs_type_pay_code_forms.moc"
