// "Список туристов" on a real database: the tourists with multi-row selection, the two visible
// columns and the hidden ones, and list type 1 by a part of a name typed in either case, with a
// quote in it taken as a letter (screenshots in the build folder).
#include <tour/forms/tour_forms.h>
#include <tour/forms/tour_tourist_forms.h>

#include <core/model/pd_list_dataset.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_pd_tree.h>
#include <forms/base/form_base_mdi.h>
#include <forms/grid/data_grid.h>
#include <forms/list_forms_registration.h>
#include <forms/tests/list_form_fixture.h>
#include <refbooks/refbooks.h>
#include <testing/widget_test.h>

#include <QTest>

using namespace zelmar::testing;

// Runs the tourist list window against a database that is built afresh for each test and dropped
// afterwards. init() hangs a process on the list's tree node and puts three tourists in it.
// openList() then creates the window with a list type and a parameter, and shownLastNames() reads
// the loaded rows back from its dataset. One test looks at the window with type 0 and its columns,
// the other feeds typed texts to type 1 and compares the names that remain. The environment, the
// node and the parameters are shared through members, so init() has to succeed before openList()
// is used.
class TestTourTourist : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestTourTourist()
        : ListFormFixture(QStringLiteral("tour_tourist"))
    { }

private Q_SLOTS:
    // The order matters: the classes and the SQL texts are in place before a window is opened, and
    // the node exists before the process row that stores its id.
    void init();
    void cleanup();
    void theListShowsTheTourists();
    void listTypeOneTakesTheTouristsLikeTheName_data();
    void listTypeOneTakesTheTouristsLikeTheName();

private:
    std::unique_ptr<TFormBaseDBGrid> openList(int listType, const QVariant &param);
    QStringList shownLastNames(TFormBaseDBGrid *list);
    TpdTree *node = nullptr;
    std::unique_ptr<TParamsDBGrid> params;
};

void TestTourTourist::init()
{
    // QVERIFY2 returns from init() on failure, so nothing below runs without an environment.
    QVERIFY2(makeEnv({}), qPrintable(env->errorString()));
    RegisterRefbooksClasses();
    RegisterListForms();
    RegisterTourWindows();
    LoadNamedTextFolder(sourceDir() + QStringLiteral("/tour/model/sql/"));
    session()->Commit();
    // 22009 is the same number the form class reports through GetTreeNum(), which the first test
    // compares.
    node = env->addNode(env->testFolderId(), QStringLiteral("Список туристов"), 22009,
        QStringLiteral("TFormTourTourist"), QStringLiteral("tour_.bpl"));
    // the list shows the tourists of the node's process, as every document list does
    exec(QStringLiteral(
        "INSERT INTO flow_process_in (id, kod, name, tree_id) VALUES (9600, 'TOUR', 'Туристы', %1)")
             .arg(node->GetID().toInt()));
    // The literals are UTF-8 bytes, hence fromUtf8() below. In the third row the doubled quote is
    // SQL's way of writing one, so the stored name is О'Нил.
    for (const char *row : {
             "INSERT INTO tour_tourist (tour_tourist_id, owner, status, name_last, name_first, "
             "pasport_num, sex)"
             " VALUES (9601, 'ADMIN', 1, 'Ковалёв', 'Олег', 'MP1', 0)",
             "INSERT INTO tour_tourist (tour_tourist_id, owner, status, name_last, name_first, "
             "pasport_num, sex)"
             " VALUES (9602, 'ADMIN', 1, 'Ковальчук', 'Ирина', 'MP2', 2)",
             "INSERT INTO tour_tourist (tour_tourist_id, owner, status, name_last, name_first, "
             "pasport_num, sex)"
             " VALUES (9603, 'ADMIN', 1, 'О''Нил', 'Шон', 'MP3', 0)",
         })
        exec(QString::fromUtf8(row));
    // Without a where clause this ties whatever tourists the table holds to process 9600, the one
    // that belongs to the node.
    exec(QStringLiteral("update tour_tourist set flow_process_in_id = 9600"));
    session()->Commit();
}

// The node comes from the environment and the parameters point to it, so both are let go before
// the environment is dropped.
void TestTourTourist::cleanup()
{
    node = nullptr;
    params.reset();
    dropEnv();
}

// Opens the list as a node of the tree would, with the given type and parameter, and waits until
// the window is on screen. Returns null if it never gets there, which is why the callers check the
// result first.
std::unique_ptr<TFormBaseDBGrid> TestTourTourist::openList(int listType, const QVariant &param)
{
    env->reloadTree();
    // Held in a member because the window is given a bare pointer: the object has to outlive this
    // call, and the next call or cleanup() replaces it.
    params = std::make_unique<TParamsDBGrid>();
    params->TreeNode = node;
    params->ListType = listType;
    params->ListParam = param;
    std::unique_ptr<TFormBaseDBGrid> list(TFormBaseDBGrid::CreateWithParams(
        &TFormTourTourist::staticMetaObject, params.get(), QStringLiteral("DEF")));
    // as the choosers open a list of a type
    list->ListType = listType;
    list->resize(800, 360);
    list->show();
    if (!QTest::qWaitForWindowExposed(list.get()))
        return nullptr;
    return list;
}

// Collects the last names from the dataset rather than from the grid, and sorts them so that a
// comparison doesn't depend on the order in which the query returned the rows.
QStringList TestTourTourist::shownLastNames(TFormBaseDBGrid *list)
{
    QStringList names;
    TPDListDataset *ds = list->Dataset();
    for (int r = 0; r < ds->RecordCount(); ++r)
        names << ds->Value(r, ds->FieldIndex(QStringLiteral("NameLast"))).toString();
    names.sort();
    return names;
}

void TestTourTourist::theListShowsTheTourists()
{
    auto list = openList(0, QVariant());
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), QStringLiteral("Список туристов"));
    QCOMPARE(TFormBase::GetTreeNum(&TFormTourTourist::staticMetaObject), 22009);
    // The entry has the form "class=description" and comes from RegisterTourWindows() in init().
    QVERIFY(FormClassDescriptions().contains(QStringLiteral("TFormTourTourist=Список туристов")));
    QVERIFY(list->IsMultiSelect());
    QCOMPARE(shownLastNames(list.get()).size(), 3);
    DataGrid *grid = list->DBGrid();
    QCOMPARE(grid->visibleColumns().size(), 2);
    QCOMPARE(grid->column(grid->columnByField(QStringLiteral("NameLast"))).caption,
        QStringLiteral("Фамилия"));
    QCOMPARE(grid->column(grid->columnByField(QStringLiteral("NameFirst"))).caption,
        QStringLiteral("Имя"));
    for (const QString &hidden : {QStringLiteral("Passport"), QStringLiteral("DopInfoEng"),
             QStringLiteral("Sex.Name"), QStringLiteral("PasportNum"), QStringLiteral("Phone"),
             QStringLiteral("PhoneCell"), QStringLiteral("ClientType.Name")}) {
        const int column = grid->columnByField(hidden);
        // The column has to exist as well as be hidden. A negative index could not be among the
        // visible columns, so without this check a missing field would pass for a hidden one.
        QVERIFY2(column >= 0, qPrintable(hidden));
        QVERIFY(!grid->visibleColumns().contains(column));
    }
    saveScreenshot(list.get(), QStringLiteral("tour_tourist_list"));
}

void TestTourTourist::listTypeOneTakesTheTouristsLikeTheName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("shown");
    // Ковалёв drops out because its sixth letter is ё, not ь, while the lower-case к still finds
    // the capital К.
    QTest::newRow("lower case") << QStringLiteral("коваль")
                                << QStringList {QStringLiteral("Ковальчук")};
    QTest::newRow("mixed case") << QStringLiteral(
        "КоВа") << QStringList {QStringLiteral("Ковальчук"), QStringLiteral("Ковалёв")};
    QTest::newRow("a quote") << QStringLiteral("о'н") << QStringList {QStringLiteral("О'Нил")};
    // Taken as plain letters, this text is part of none of the three names, so the list must come
    // out empty.
    QTest::newRow("no SQL from the text") << QStringLiteral("' or ''='") << QStringList {};
}

void TestTourTourist::listTypeOneTakesTheTouristsLikeTheName()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, shown);
    auto list = openList(1, typed);
    QVERIFY(list);
    QStringList expected = shown;
    // Sorted in the same way as the result of shownLastNames(), so the rows of the data table may
    // name the tourists in any order.
    expected.sort();
    QCOMPARE(shownLastNames(list.get()), expected);
    // A right list is not enough: the environment must have collected no messages while it was
    // opened.
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
}

QTEST_MAIN(TestTourTourist)
#include "tst_tour_tourist.moc"
