// The recipient addresses list on a real database, driven through its grid.
#include <flow/windows/flow_address_forms.h>
#include <flow/windows/flow_windows.h>

#include <flow/flow.h>

#include <forms/lists/brx_db_grid.h>
#include <forms/lists/form_base_cx_grid.h>
#include <forms/base/form_base_mdi.h>
#include <forms/grid/data_grid.h>
#include <forms/tests/list_form_fixture.h>

#include <core/model/pd_list_dataset.h>
#include <core/sql/tests/db_fixture.h>
#include <refbooks/refbooks.h>

#include <QAction>
#include <QLineEdit>
#include <QTest>

#include <memory>

using namespace zelmar::testing;

// Checks what is registered about the address list form and how a row typed in its grid reaches
// the database. init() builds the environment, loads the texts, registers the classes and stores
// one address before each test. open() then creates the form, type() fills one cell, and plain()
// reads the saved values back past the form.
class TestFlowAddressForms : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestFlowAddressForms() : ListFormFixture(QStringLiteral("flow-address-forms")) {}

private Q_SLOTS:
    void init()
    {
        QVERIFY2(makeEnv({}), qPrintable(env->errorString()));
        LoadNamedTextFolder(sourceDir() + QStringLiteral("/forms/texts/"));
        RegisterRefbooksClasses();
        RegisterFlowClasses();
        RegisterFlowWindows();
        exec(QStringLiteral("insert into flow_address (flow_address_id, adres, fio, info, owner) values"
                            " (10, 'minsk@example.org', 'Иванов И. И.', 'касса', 'ADMIN')"));
        // Committed before a form opens its list; the later check for exactly one row counts on
        // this address.
        session()->Commit();
    }
    void cleanup()
    {
        // The order matters: the form goes first, then the parameters it was given by raw pointer,
        // and the environment with the database last.
        form.reset();
        opened.reset();
        dropEnv();
    }

    void registeredAsTheAddressBookWithAPlainRevision();
    void addressTypedInTheGridIsSaved();

private:
    void open()
    {
        opened = std::make_unique<TParamsCxGrid>();
        // The class is chosen by the meta-object, so the cast down from the base form is correct
        // only while both name TFormFlowAddress.
        form.reset(static_cast<TFormFlowAddress *>(
            TFormBaseDBGrid::CreateWithParams(&TFormFlowAddress::staticMetaObject, opened.get(), QStringLiteral("DEF"))));
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get()))
            qWarning("the list was not shown");
    }
    // Types the text into the cell of the field in the current row.
    void type(const QString &field, const QString &text)
    {
        DataGrid *grid = form->DBGrid();
        grid->setCurrentSourceRow(grid->currentSourceRow(), grid->columnByField(field));
        // A failed QVERIFY here records the failure but returns only from type(), so the calling
        // test runs on.
        QVERIFY(grid->editCurrentCell());
        auto *line = qobject_cast<QLineEdit *>(grid->currentEditor());
        // The grid's editor may be a line edit itself or a widget that contains one, so a failed
        // cast is followed by a search among its children.
        if (!line)
            line = grid->currentEditor()->findChild<QLineEdit *>();
        QVERIFY(line);
        line->setText(text);
        grid->closeCurrentEditor(true);
    }

    std::unique_ptr<TParamsCxGrid> opened;
    std::unique_ptr<TFormFlowAddress> form;
};

void TestFlowAddressForms::registeredAsTheAddressBookWithAPlainRevision()
{
    QVERIFY(LookupFormClass(QStringLiteral("TFormFlowAddress")));
    QCOMPARE(TFormBase::GetTreeNum(&TFormFlowAddress::staticMetaObject), 1005);
    QCOMPARE(TFormBase::GetModuleName(&TFormFlowAddress::staticMetaObject), QStringLiteral("flow_.bpl"));
    const QString revision = TFormBase::GetRevision(&TFormFlowAddress::staticMetaObject);
    QVERIFY2(revision.contains(QStringLiteral("1.0")), qPrintable(revision));
    // A text such as "$Revision: 1.0 $" would pass the check above but fail here: neither the
    // dollar signs nor the keyword may be left around the number.
    QVERIFY2(!revision.contains(u'$') && !revision.contains(QStringLiteral("revision:"), Qt::CaseInsensitive),
             qPrintable(revision));
    open();
    QCOMPARE(form->windowTitle(), QStringLiteral("Адреса"));
    TbrxDBGrid *grid = form->DBGrid();
    QVERIFY(!grid->column(grid->columnByField(QStringLiteral("ChangeTime"))).visible);
    QCOMPARE(grid->column(grid->columnByField(QStringLiteral("Owner"))).caption, QStringLiteral("Пользователь"));
}

void TestFlowAddressForms::addressTypedInTheGridIsSaved()
{
    open();
    QCOMPARE(form->RowCount(), 1);
    QCOMPARE(form->CurrentFieldValue(QStringLiteral("Fio")).toString(), QStringLiteral("Иванов И. И."));
    form->Action(QStringLiteral("aInsert"))->trigger();
    QVERIFY(form->IsEditing());
    type(QStringLiteral("Adres"), QStringLiteral("gomel@example.org"));
    type(QStringLiteral("Fio"), QStringLiteral("Петров П. П."));
    form->SaveExecute();
    QVERIFY(!form->IsEditing());
    QCOMPARE(plain(QStringLiteral("select fio from flow_address where adres = 'gomel@example.org'")).toString(),
             QStringLiteral("Петров П. П."));
    // The owner was never typed, so this shows that saving a new row fills it in without the user.
    QCOMPARE(plain(QStringLiteral("select owner from flow_address where adres = 'gomel@example.org'")).toString(),
             QStringLiteral("ADMIN"));
    saveScreenshot(form.get(), QStringLiteral("flow_address_list"));
}

QTEST_MAIN(TestFlowAddressForms)
#include "tst_flow_address_forms.moc"
