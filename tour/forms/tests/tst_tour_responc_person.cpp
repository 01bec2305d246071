// "Уполномоченные сотрудники" on a real database, driven through its grid: the two bands, a row
// typed in and committed when left, and a row without its document refused with the row kept
// in editing (screenshots in the build folder).
#include <tour/forms/tour_forms.h>
#include <tour/forms/tour_responc_person_forms.h>

#include <core/model/pd_list_dataset.h>
#include <core/system/sys_pd_tree.h>
#include <forms/base/form_base_mdi.h>
#include <forms/grid/data_grid.h>
#include <forms/list_forms_registration.h>
#include <forms/tests/list_form_fixture.h>
#include <refbooks/refbooks.h>
#include <testing/widget_test.h>

#include <QAction>
#include <QTest>

using namespace zelmar::testing;

// Each test runs in an environment that init() builds and seeds with one committed person, and
// that cleanup() drops. openList() reloads the tree and creates the window from the node and
// params held in the class. One test checks the layout and the seeded row; the other is
// data-driven, types a new row through the grid, leaves it, and then compares the database, the
// messages and the dataset state with the expected outcome.
class TestTourResponcPerson : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestTourResponcPerson()
        : ListFormFixture(QStringLiteral("tour_responc_person"))
    { }

private Q_SLOTS:
    void init();
    void cleanup();
    void theListShowsItsTwoBands();
    // Qt Test pairs this with the test of the same name by the "_data" suffix and runs that test
    // once for each row added here.
    void aRowNeedsNamePostAndDocument_data();
    void aRowNeedsNamePostAndDocument();

private:
    // Null when the window does not get exposed; the tests verify the pointer first.
    std::unique_ptr<TFormBaseDBGrid> openList();
    TpdTree *node = nullptr;
    // Owned here, not in openList(), so that the raw pointer passed to the window stays valid
    // while a test uses it.
    std::unique_ptr<TParamsDBGrid> params;
};

void TestTourResponcPerson::init()
{
    QVERIFY2(makeEnv({}), qPrintable(env->errorString()));
    RegisterRefbooksClasses();
    RegisterListForms();
    RegisterTourWindows();
    // The seeded Fio differs from the "Сидоров И.И." typed later, so a count by that name sees
    // just the typed row.
    exec(QStringLiteral("INSERT INTO tour_responc_person (tour_responc_person_id, owner, Fio, "
                        "Post, doc_info, fio_print)"
                        " VALUES (9601, 'ADMIN', 'Петрова А.А.', 'директор', 'Устава', 'Петровой "
                        "Анны Андреевны')"));
    session()->Commit();
    node = env->addNode(env->testFolderId(), QStringLiteral("Уполномоченные сотрудники"), 22002,
        QStringLiteral("TFormTourResponcPerson"), QStringLiteral("tour_.bpl"));
}

// The node pointer and the params holding it are released before the environment they belong to.
void TestTourResponcPerson::cleanup()
{
    node = nullptr;
    params.reset();
    dropEnv();
}

std::unique_ptr<TFormBaseDBGrid> TestTourResponcPerson::openList()
{
    // The node was added in init(), so the tree is read again before the window is created from
    // it.
    env->reloadTree();
    params = std::make_unique<TParamsDBGrid>();
    params->TreeNode = node;
    std::unique_ptr<TFormBaseDBGrid> list(TFormBaseDBGrid::CreateWithParams(
        &TFormTourResponcPerson::staticMetaObject, params.get(), QStringLiteral("DEF")));
    list->resize(1000, 360);
    list->show();
    // On a timeout the unique_ptr destroys the window and the caller gets null.
    if (!QTest::qWaitForWindowExposed(list.get()))
        return nullptr;
    return list;
}

void TestTourResponcPerson::theListShowsItsTwoBands()
{
    auto list = openList();
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), QStringLiteral("Уполномоченные сотрудники"));
    QCOMPARE(TFormBase::GetTreeNum(&TFormTourResponcPerson::staticMetaObject), 22002);
    QCOMPARE(TFormBase::GetModuleName(&TFormTourResponcPerson::staticMetaObject),
        QStringLiteral("tour_.bpl"));
    QVERIFY(FormClassDescriptions().contains(
        QStringLiteral("TFormTourResponcPerson=Справочник ответственных ")));
    DataGrid *grid = list->DBGrid();
    QCOMPARE(grid->bandCount(), 2);
    // Captions are compared exactly, so the escaped quotes here and the trailing space in "Прочее
    // " below are part of the expected text.
    QCOMPARE(grid->band(0).caption,
        QStringLiteral("Параметры для вывода на печать в договоре поля \"в лице .. \""));
    QCOMPARE(grid->band(1).caption, QStringLiteral("Прочее "));
    // The second band exists but is not shown; the service columns checked further down belong to
    // it.
    QVERIFY(!grid->band(1).visible);
    const QStringList fields {QStringLiteral("Fio"), QStringLiteral("FioPrint"),
        QStringLiteral("Post"), QStringLiteral("DocInfo")};
    const QStringList captions {QStringLiteral("Фамилия и инициалы сотрудника"),
        QStringLiteral("в родительном падеже"), QStringLiteral("занимающего должность ..."),
        QStringLiteral("действующего на основании ...")};
    // Entry i of fields goes with entry i of captions, and all four columns must lie in the
    // visible band 0.
    for (int i = 0; i < fields.size(); ++i) {
        const int column = grid->columnByField(fields[i]);
        QVERIFY2(column >= 0, qPrintable(fields[i]));
        QCOMPARE(grid->column(column).caption, captions[i]);
        QCOMPARE(grid->column(column).band, 0);
    }
    // These columns are still found by field name although their band is hidden.
    for (const QString &hidden :
        {QStringLiteral("ID"), QStringLiteral("Owner"), QStringLiteral("ChangeTime")})
        QCOMPARE(grid->column(grid->columnByField(hidden)).band, 1);
    QCOMPARE(list->Dataset()->RecordCount(), 1);
    QCOMPARE(list->CurrentFieldValue(QStringLiteral("FioPrint")).toString(),
        QStringLiteral("Петровой Анны Андреевны"));
    saveScreenshot(list.get(), QStringLiteral("tour_responc_person_list"));
}

void TestTourResponcPerson::aRowNeedsNamePostAndDocument_data()
{
    // The names and types of these columns must match the QFETCH lines of the test.
    QTest::addColumn<QString>("docInfo");
    QTest::addColumn<QString>("fioPrint");
    QTest::addColumn<bool>("stored");
    // Each row leaves out one field: without DocInfo the record must be refused, while without
    // FioPrint it must be stored. Fio and Post are typed in both cases.
    QTest::newRow("no document") << QString() << QStringLiteral("Сидорова Ивана") << false;
    QTest::newRow("no genitive name") << QStringLiteral("доверенности № 5") << QString() << true;
}

void TestTourResponcPerson::aRowNeedsNamePostAndDocument()
{
    QFETCH(QString, docInfo);
    QFETCH(QString, fioPrint);
    QFETCH(bool, stored);
    auto list = openList();
    QVERIFY(list);
    list->Action(QStringLiteral("aInsert"))->trigger();
    typeCell(list.get(), QStringLiteral("Fio"), QStringLiteral("Сидоров И.И."));
    // An empty value means the cell is not touched at all, as when a user skips it, rather than
    // being typed as empty text.
    if (!fioPrint.isEmpty())
        typeCell(list.get(), QStringLiteral("FioPrint"), fioPrint);
    typeCell(list.get(), QStringLiteral("Post"), QStringLiteral("менеджер"));
    if (!docInfo.isEmpty())
        typeCell(list.get(), QStringLiteral("DocInfo"), docInfo);
    // Leaving the row is what triggers the attempt to store it; nothing is posted explicitly.
    leaveRow(list.get());
    // Taken before the checks, since a failed check returns from the test and would leave no
    // picture of the row.
    saveScreenshot(list.get(), QStringLiteral("tour_responc_person_row"));
    // committed rows are read by another connection
    const int count
        = plain(QStringLiteral("select count(*) from tour_responc_person where Fio = ?"),
            {QStringLiteral("Сидоров И.И.")})
              .toInt();
    // A stored row must also raise no message, so a missing genitive name is accepted silently.
    if (stored) {
        QCOMPARE(count, 1);
        QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    } else {
        QCOMPARE(count, 0);
        QVERIFY2(env->messages().contains(QStringLiteral("Запись не заполнена.")),
            qPrintable(env->messages().join(u'|')));
        // A refusal must not lose the user's input: the dataset is still out of browse state and
        // the typed Post is still there.
        QVERIFY(list->Dataset()->State() != TPDListDataset::dsBrowse);
        QCOMPARE(list->Dataset()->FieldValue(QStringLiteral("Post")).toString(),
            QStringLiteral("менеджер"));
        // Discards the refused row so that the window is not destroyed with an unfinished edit.
        list->Dataset()->Cancel();
    }
}

QTEST_MAIN(TestTourResponcPerson)
#include "tst_tour_responc_person.moc"
