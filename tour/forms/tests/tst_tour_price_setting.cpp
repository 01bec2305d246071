// "Настройка расчета" on a real database, driven through its widgets: the five columns over the
// stored settings, a row added through the three choosers of the small lists (book 1000,
// answered as a user does) and typed cells, committed when the row is left, and the refusal
// when a small list has no node (screenshots in the build folder).
#include <tour/forms/tour_forms.h>
#include <tour/forms/tour_price_setting_forms.h>

#include <forms/list_forms_registration.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/grid/grid_view.h>
#include <forms/nsi/form_base_nsi2.h>
#include <forms/tests/list_form_fixture.h>
#include <forms/base/form_base_mdi.h>
#include <refbooks/refbooks.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sd_kinds.h>
#include <core/system/sys_pd_tree.h>
#include <testing/widget_test.h>

#include <QAction>
#include <QPushButton>
#include <QTest>

using namespace zelmar::testing;

// Each test gets its own environment: init() builds the database, registers the window classes,
// seeds rows and tree nodes and commits them, and cleanup() drops it all. A test then calls
// openList(), which reloads the tree and creates the window from the shared node and params, so
// small list nodes have to be added before it. The node for PLACE_TYPE is deliberately absent from
// init(): two tests add it themselves and the refusal test depends on its absence. Results are
// read both from the window's dataset and through plain(), which uses another connection and so
// proves the commit.
class TestTourPriceSetting : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestTourPriceSetting() : ListFormFixture(QStringLiteral("tour_price_setting_plain")) { }

private Q_SLOTS:
    void init();
    void cleanup();
    void theSettingsShowTheirNames();
    void aRowIsAddedThroughTheChoosersAndTyping();
    void aSmallListWithoutNodeIsRefused();

private:
    // Has to run before openList(), whose tree reload comes after the node is saved.
    void smallListNode(const QString &name, const QString &filter);
    // Gives null when the window is not exposed in time, so callers check the result before using
    // it.
    std::unique_ptr<TFormBaseDBGrid> openList();
    // Answers the next chooser with the row of the name; records the names it offered.
    void choose(const QString &name, QStringList *offered);
    // Points at the node made by env->addNode(); it is set in init() and handed to the window by
    // openList().
    TpdTree *node = nullptr;
    // Kept as a member because CreateWithParams() receives a raw pointer: the object has to
    // outlive openList(), and lasts until cleanup() or the next openList().
    std::unique_ptr<TParamsDBGrid> params;
};

void TestTourPriceSetting::init()
{
    QVERIFY2(makeEnv({}), qPrintable(env->errorString()));
    RegisterRefbooksClasses();
    RegisterListForms();
    RegisterTourWindows();
    // The settings row 9631 comes after the rows it refers to by id: 9612 (SGL), 9615 (2 взрослых)
    // and 9618 (Шаблон А). Rows 9611 (DBL) and 9614 (2+1) are not used by it and are left for the
    // adding test to pick. All the small lists share the table base_nsi and differ by table_name,
    // so the FOOD_TYPE row would show up in a chooser that ignored its filter and break the exact
    // comparisons of offered names.
    for (const char *row : {
             "INSERT INTO base_nsi (base_nsi_id, owner, table_name, kod, name) VALUES (9611, 'ADMIN', 'PLACE_TYPE', 'DBL', 'DBL')",
             "INSERT INTO base_nsi (base_nsi_id, owner, table_name, kod, name) VALUES (9612, 'ADMIN', 'PLACE_TYPE', 'SGL', 'SGL')",
             "INSERT INTO base_nsi (base_nsi_id, owner, table_name, kod, name) VALUES (9614, 'ADMIN', 'PLACE_ACCOMMODATION', '2+1', '2+1')",
             "INSERT INTO base_nsi (base_nsi_id, owner, table_name, kod, name) VALUES (9615, 'ADMIN', 'PLACE_ACCOMMODATION', '2', '2 взрослых')",
             "INSERT INTO base_nsi (base_nsi_id, owner, table_name, kod, name) VALUES (9618, 'ADMIN', 'SPO_EXCEL_TEMPLATE', 'A', 'Шаблон А')",
             "INSERT INTO base_nsi (base_nsi_id, owner, table_name, kod, name) VALUES (9619, 'ADMIN', 'FOOD_TYPE', 'BB', 'BB')",
             "INSERT INTO tour_price_settings (tour_price_settings_id, owner, base_nsi_place_type_id, base_nsi_place_accomm_id,"
             " base_nsi_excel_templ_id, Formula, Info) VALUES (9631, 'ADMIN', 9612, 9615, 9618, '[C]', 'Одноместный')",
         })
        exec(QString::fromUtf8(row));
    // the environment's test folder bears the number 1000 of the small lists' book: it gives it up
    exec(QStringLiteral("update tree set num = 0 where tree_id = ") + QString::number(env->testFolderId().toInt()));
    // The seeds have to be committed because the tests also query the table from another
    // connection.
    session()->Commit();
    // The number 22013 and the module name here are the same ones the first test expects from the
    // form class.
    node = env->addNode(env->testFolderId(), QStringLiteral("Расчет прайса"), 22013,
                        QStringLiteral("TFormTourPriceSetting"), QStringLiteral("tour_.bpl"));
    // Three filters get a node here and PLACE_TYPE does not; adding it would make
    // aSmallListWithoutNodeIsRefused() fail.
    smallListNode(QStringLiteral("Типы размещения"), QStringLiteral("PLACE_ACCOMMODATION"));
    smallListNode(QStringLiteral("Шаблоны прайсов"), QStringLiteral("SPO_EXCEL_TEMPLATE"));
    smallListNode(QStringLiteral("Питание"), QStringLiteral("FOOD_TYPE"));
}

// The pointer to the node and the params that carry it are let go before dropEnv() takes the
// environment down.
void TestTourPriceSetting::cleanup()
{
    node = nullptr;
    params.reset();
    dropEnv();
}

void TestTourPriceSetting::smallListNode(const QString &name, const QString &filter)
{
    // Every small list node has the same number 1000 and the same class, so the filter name set
    // next is what tells one list from another.
    TpdTree *n = env->addNode(env->testFolderId(), name, 1000, QStringLiteral("TFormBaseNSI2"));
    n->SetFilterName(filter);
    n->Save();
    session()->Commit();
}

std::unique_ptr<TFormBaseDBGrid> TestTourPriceSetting::openList()
{
    // Brings in the nodes that smallListNode() saved after the environment was made.
    env->reloadTree();
    params = std::make_unique<TParamsDBGrid>();
    params->TreeNode = node;
    // The window is created from the class's meta-object and returned as a raw pointer; the
    // unique_ptr takes it over at once, so it is destroyed on the early return too.
    std::unique_ptr<TFormBaseDBGrid> list(TFormBaseDBGrid::CreateWithParams(&TFormTourPriceSetting::staticMetaObject,
                                                                            params.get(), QStringLiteral("DEF")));
    list->resize(900, 360);
    list->show();
    if (!QTest::qWaitForWindowExposed(list.get()))
        return nullptr;
    return list;
}

void TestTourPriceSetting::choose(const QString &name, QStringList *offered)
{
    // Only sets up the answer and returns; the lambda runs later, when the chooser opens. The name
    // is therefore captured by copy, while offered is a bare pointer to a list that the caller
    // must keep alive until then.
    answerModal([name, offered](QWidget *w) {
        auto *form = qobject_cast<TFormBaseNSI2 *>(w);
        // An unexpected modal window is closed so that the test does not hang on it; offered then
        // stays empty and the caller's comparison fails.
        if (!form) {
            w->close();
            return;
        }
        TPDListDataset *ds = form->Dataset();
        for (int r = 0; r < ds->RecordCount(); ++r)
            *offered << ds->Value(r, ds->FieldIndex(QStringLiteral("Name"))).toString();
        // Makes the comparison independent of the chooser's row order. Sorting is by character
        // code, so "2 взрослых" comes before "2+1": the space (0x20) is lower than the plus
        // (0x2B).
        offered->sort();
        ListFormFixture::goTo(form, name);
        saveScreenshot(form, QStringLiteral("tour_price_setting_chooser"));
        form->btnOk()->click();
    });
}

void TestTourPriceSetting::theSettingsShowTheirNames()
{
    smallListNode(QStringLiteral("Типы номеров"), QStringLiteral("PLACE_TYPE"));
    auto list = openList();
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), QStringLiteral("Настройка расчета"));
    QCOMPARE(TFormBase::GetTreeNum(&TFormTourPriceSetting::staticMetaObject), 22013);
    QCOMPARE(TFormBase::GetModuleName(&TFormTourPriceSetting::staticMetaObject), QStringLiteral("tour_.bpl"));
    QVERIFY(FormClassDescriptions().contains(QStringLiteral("TFormTourPriceSetting=Расчет прайса")));
    DataGrid *grid = list->DBGrid();
    const QStringList fields {QStringLiteral("BaseNsiPlaceType.Name"), QStringLiteral("BaseNsiPlaceAccommodation.Name"),
                              QStringLiteral("ExcelTemplate.Name"), QStringLiteral("Formula"), QStringLiteral("Info")};
    const QStringList captions {QStringLiteral("Тип номера"), QStringLiteral("Тип размещения"), QStringLiteral("Шаблон"),
                                QStringLiteral("Формула"), QStringLiteral("Описание")};
    // The lists fields and captions run in parallel, so entry 3 pairs Formula with "Формула". The
    // check for a negative column comes first because the index is used on the next line.
    for (int i = 0; i < fields.size(); ++i) {
        const int column = grid->columnByField(fields[i]);
        QVERIFY2(column >= 0, qPrintable(fields[i]));
        QCOMPARE(grid->column(column).caption, captions[i]);
    }
    QCOMPARE(list->Dataset()->RecordCount(), 1);
    QVERIFY(list->LocateValue(QStringLiteral("Info"), QStringLiteral("Одноместный")));
    // The settings row stores only ids for the first three columns; the names show that 9612, 9615
    // and 9618 were resolved through base_nsi.
    QCOMPARE(list->CurrentFieldValue(fields[0]).toString(), QStringLiteral("SGL"));
    QCOMPARE(list->CurrentFieldValue(fields[1]).toString(), QStringLiteral("2 взрослых"));
    QCOMPARE(list->CurrentFieldValue(fields[2]).toString(), QStringLiteral("Шаблон А"));
    QCOMPARE(list->CurrentFieldValue(fields[3]).toString(), QStringLiteral("[C]"));
    saveScreenshot(list.get(), QStringLiteral("tour_price_setting_list"));
}

void TestTourPriceSetting::aRowIsAddedThroughTheChoosersAndTyping()
{
    smallListNode(QStringLiteral("Типы номеров"), QStringLiteral("PLACE_TYPE"));
    auto list = openList();
    QVERIFY(list);
    list->Action(QStringLiteral("aInsert"))->trigger();
    QCOMPARE(list->Dataset()->State(), TPDListDataset::dsInsert);
    DataGrid *grid = list->DBGrid();
    QStringList placeTypes, accommodations, templates;
    // Each choose() precedes its button signal, because the answer must be waiting when the modal
    // chooser opens.
    choose(QStringLiteral("DBL"), &placeTypes);
    Q_EMIT grid->buttonClicked(grid->columnByField(QStringLiteral("BaseNsiPlaceType.Name")), 0, grid->currentSourceRow());
    choose(QStringLiteral("2+1"), &accommodations);
    Q_EMIT grid->buttonClicked(grid->columnByField(QStringLiteral("BaseNsiPlaceAccommodation.Name")), 0,
                               grid->currentSourceRow());
    choose(QStringLiteral("Шаблон А"), &templates);
    Q_EMIT grid->buttonClicked(grid->columnByField(QStringLiteral("ExcelTemplate.Name")), 0, grid->currentSourceRow());
    // Exact lists, not just the chosen names: each chooser must offer the rows of its own filter
    // and no others.
    QCOMPARE(placeTypes, (QStringList {QStringLiteral("DBL"), QStringLiteral("SGL")}));
    QCOMPARE(accommodations, (QStringList {QStringLiteral("2 взрослых"), QStringLiteral("2+1")}));
    QCOMPARE(templates, QStringList {QStringLiteral("Шаблон А")});
    QCOMPARE(list->CurrentFieldValue(QStringLiteral("BaseNsiPlaceType.Name")).toString(), QStringLiteral("DBL"));
    // the choosers were the active windows: the user comes back to the list
    list->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(list.get()));
    typeCell(list.get(), QStringLiteral("Formula"), QStringLiteral("[D]*2+MAD"));
    typeCell(list.get(), QStringLiteral("Info"), QStringLiteral("Двухместный"));
    saveScreenshot(list.get(), QStringLiteral("tour_price_setting_added"));
    // Leaving the row posts it, which takes the dataset from dsInsert back to dsBrowse. The query
    // below looks for the ids behind the chosen names: DBL is 9611, "2+1" is 9614 and "Шаблон А"
    // is 9618.
    leaveRow(list.get());
    QCOMPARE(list->Dataset()->State(), TPDListDataset::dsBrowse);
    // committed: another connection reads it
    QCOMPARE(plain(QStringLiteral("select count(*) from tour_price_settings where base_nsi_place_type_id = 9611"
                                  " and base_nsi_place_accomm_id = 9614 and base_nsi_excel_templ_id = 9618"
                                  " and Formula = '[D]*2+MAD' and Info = ?"),
                   {QStringLiteral("Двухместный")})
                 .toInt(),
             1);
}

void TestTourPriceSetting::aSmallListWithoutNodeIsRefused()
{
    auto list = openList();
    QVERIFY(list);
    // The cast holds because openList() creates the window from TFormTourPriceSetting's own
    // meta-object.
    auto *form = static_cast<TFormTourPriceSetting *>(list.get());
    // The chooser is asked for directly, without a button click, so that failureText() can catch
    // the text of the refusal. The text names both the number 1000 and the filter.
    QCOMPARE(failureText([&] {
                 form->ChooseSmallListValue(QStringLiteral("PLACE_TYPE"), QStringLiteral("BaseNsiPlaceTypeId"),
                                            QStringLiteral("BaseNsiPlaceType.Name"));
             }),
             QStringLiteral("Недоступен справочник №1000 Фильтр PLACE_TYPE"));
    // The stored place type must still be 9612 (SGL) after the refusal.
    QCOMPARE(plain(QStringLiteral("select base_nsi_place_type_id from tour_price_settings where tour_price_settings_id = 9631"))
                 .toInt(),
             9612);
    // The refused call may leave the row in editing; cancelling drops that edit before the window
    // is destroyed.
    if (list->Dataset()->State() != TPDListDataset::dsBrowse)
        list->Dataset()->Cancel();
}

QTEST_MAIN(TestTourPriceSetting)
#include "tst_tour_price_setting.moc"
