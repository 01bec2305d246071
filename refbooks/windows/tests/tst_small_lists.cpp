// The small reference books: buildings, vehicles, delivery types, vehicle owners and purposes
// of acquisition, through their list windows.
#include <refbooks/windows/sprstd_small_list_forms.h>

#include <forms/tests/list_form_fixture.h>

#include "refbooks_org_testing.h"

#include <refbooks/sprstd_small_lists.h>

#include <forms/lists/brx_db_grid.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/grid_view.h>
#include <forms/lists/nsi_select.h>
#include <forms/base/params_edit.h>

#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>

#include <QAction>
#include <QTest>

using namespace zelmar::testing;

namespace {

// Organisation 100 has an owner and a purpose of its own while 101 has none, and the rows with a
// null organisation are the ones that stand in for it. Parents come before the rows that refer to
// them.
const char *const SmallListsSeed[] = {
    "insert into org (org_id, name) values (100, 'ПОЛУЧАТЕЛЬ')",
    "insert into org (org_id, name) values (101, 'БЕЗ ВЛАДЕЛЬЦЕВ')",
    "insert into owner_auto (owner_auto_id, automobile, org_owner_auto, org_poluh_id) values (1, 'МАЗ 1234', 'ИВАНОВ', 100)",
    "insert into owner_auto (owner_auto_id, automobile, org_owner_auto, org_poluh_id) values (2, 'ГАЗ 5678', 'ПЕТРОВ', null)",
    "insert into owner_auto (owner_auto_id, automobile, org_owner_auto, org_poluh_id) values (3, 'ЗИЛ 9012', 'СИДОРОВ', null)",
    "insert into object_priobretenia (object_priobretenia_id, kod, name, org_id) values (1, 'P1', 'Для себя', 100)",
    "insert into object_priobretenia (object_priobretenia_id, kod, name, org_id) values (2, 'P2', 'Для перепродажи', null)",
    "insert into country (country_id, kod, name) values (30, 'BY', 'Беларусь')",
    "insert into city (city_id, kod, name, country_id) values (31, 'MSQ', 'Минск', 30)",
    "insert into city (city_id, kod, name, country_id) values (32, 'GME', 'Гомель', 30)",
    "insert into building (building_id, name, city_id, info) values (1, 'ОТЕЛЬ МИНСК', 31, 'У вокзала')",
    "insert into building (building_id, name, city_id, info) values (2, 'ОТЕЛЬ ГОМЕЛЬ', 32, 'У реки')",
    "insert into building (building_id, name, city_id) values (3, 'ПЛАНЕТА', 31)",
    "insert into st_type_dostavka (st_type_dostavka_id, kod, name) values (1, 'EXP', 'Экспресс')",
    "insert into base_nsi (base_nsi_id, table_name, kod, name) values (40, 'TRANSFER_EXT', 'CITY', 'По городу')",
    "insert into currier (currier_id, num, fauto, org_id, base_nsi_currier_type_id) values (1, '1234 AB-7', 'МАЗ', 100, 40)",
};

} // namespace

// Each test opens a list window on the seeded tables with a list type and its parameter, then
// compares the rows that the dataset holds.
class TestSmallLists : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestSmallLists() : ListFormFixture(QStringLiteral("small-lists")) {}

private Q_SLOTS:
    void init()
    {
        QVERIFY2(MakeRefbooksEnv(*this, SmallListsSeed), qPrintable(env ? env->errorString() : QString()));
    }
    void cleanup()
    {
        // The handler set by the route test refers to a local variable of that test, so it has to
        // be removed before the next test runs.
        SetSelectFromNsiHandler({});
        dropEnv();
        opened.clear();
    }

    void ownersWithoutConsigneeStandIn_data();
    void ownersWithoutConsigneeStandIn();
    void purposesWithoutOrganisationStandIn_data();
    void purposesWithoutOrganisationStandIn();
    void buildingsOfACity();
    void buildingsOfAContract();
    void deliveryTypeByKey();
    void backspaceClearsTheRoute();

private:
    // The list type selects the condition and listParam feeds it: one value, or a QVariantList
    // when the condition needs two. The defaults open the whole list.
    template <typename Form>
    std::unique_ptr<Form> open(int listType = 0, const QVariant &listParam = QVariant())
    {
        return OpenListForm<Form>(opened, listType, listParam);
    }
    // Values of one field, sorted. The current row is skipped while the dataset is inserting,
    // because a blank new row is not part of the stored list.
    static QStringList column(TFormBaseDBGrid *form, const QString &field)
    {
        QStringList out;
        TPDListDataset *ds = form->Dataset();
        for (int r = 0; r < ds->RecordCount(); ++r)
            if (ds->State() != TPDListDataset::dsInsert || r != ds->CurrentRow())
                out << ds->Value(r, ds->FieldIndex(field)).toString();
        out.sort();
        return out;
    }

    // Holds the parameters of the opened windows until cleanup(), after the forms themselves are
    // gone.
    std::vector<std::unique_ptr<TParamsCxGrid>> opened;
};

// Both sides of the rule: 100 has an owner and gets that one row, 101 has none and gets the two
// rows whose org_poluh_id is null.
void TestSmallLists::ownersWithoutConsigneeStandIn_data()
{
    QTest::addColumn<int>("org");
    QTest::addColumn<QStringList>("cars");
    QTest::newRow("own owners") << 100 << QStringList{QStringLiteral("МАЗ 1234")};
    QTest::newRow("none: the owners without a consignee")
        << 101 << QStringList{QStringLiteral("ГАЗ 5678"), QStringLiteral("ЗИЛ 9012")};
}

void TestSmallLists::ownersWithoutConsigneeStandIn()
{
    QFETCH(int, org);
    QFETCH(QStringList, cars);
    // List type 1 takes the organisation, passed as text.
    auto form = open<TFormOwnerAuto>(1, QString::number(org));
    // For 100 the owners without a consignee must not be mixed in; they appear when the
    // organisation has none of its own.
    QCOMPARE(column(form.get(), QStringLiteral("Automobile")), cars);
    saveScreenshot(form.get(), QStringLiteral("owner_auto_%1").arg(org));
}

// The same rule for purposes, with org_id as the link: P1 belongs to 100, and P2 with no
// organisation is what 101 gets.
void TestSmallLists::purposesWithoutOrganisationStandIn_data()
{
    QTest::addColumn<int>("org");
    QTest::addColumn<QStringList>("purposes");
    QTest::newRow("own purposes") << 100 << QStringList{QStringLiteral("Для себя")};
    QTest::newRow("none: the purposes without an organisation") << 101 << QStringList{QStringLiteral("Для перепродажи")};
}

void TestSmallLists::purposesWithoutOrganisationStandIn()
{
    QFETCH(int, org);
    QFETCH(QStringList, purposes);
    auto form = open<TFormObjectPriobretenia>(1, QString::number(org));
    // An exact comparison, so a list for 100 that also showed the general purpose would fail.
    QCOMPARE(column(form.get(), QStringLiteral("Name")), purposes);
    saveScreenshot(form.get(), QStringLiteral("object_priobretenia_%1").arg(org));
}

// Covers the list of one city, the hint that follows the current row, the city given to new rows,
// and the search by name within a city.
void TestSmallLists::buildingsOfACity()
{
    // List type 4 takes a city: buildings 1 and 3 are in 31, building 2 is in 32 and has to be
    // missing.
    auto form = open<TFormBaseBuilding>(4, QStringLiteral("31"));
    QCOMPARE(column(form.get(), QStringLiteral("Name")), (QStringList{QStringLiteral("ОТЕЛЬ МИНСК"), QStringLiteral("ПЛАНЕТА")}));
    QVERIFY(!form->DBGrid()->isColumnVisible(form->DBGrid()->columnByField(QStringLiteral("Kod"))));
    // the hint is the description of the current row
    TPDListDataset *ds = form->Dataset();
    // Drops a pending insert or edit, so that the move to another row does not post it.
    ds->Cancel();
    QVERIFY(ds->Locate(QStringLiteral("ID"), QStringLiteral("1")));
    QCOMPARE(form->DBGrid()->toolTip(), QStringLiteral("У вокзала"));
    // a new row is in the list's city
    form->Action(QStringLiteral("aInsert"))->trigger();
    // A new record has no ID yet, which tells it apart from a seeded row left current by a failed
    // insert.
    auto *made = qobject_cast<TpdBuilding *>(ds->GetCurrentObject());
    QVERIFY(made && !made->HasID());
    // Nobody has set the city on this record; it comes from the parameter the list was opened
    // with.
    QCOMPARE(made->CityID().toInt(), 31);
    made->SetName(QStringLiteral("НОВЫЙ"));
    ds->Post();
    // Confirms that the city reached the table and was not just shown in the window.
    QCOMPARE(SessionValue(session(), QStringLiteral("select city_id from building where name = 'НОВЫЙ'")).toInt(), 31);
    saveScreenshot(form.get(), QStringLiteral("buildings_of_city"));
    form.reset();

    // a typed name within a city
    auto like = open<TFormBaseBuilding>(3, QVariantList{QStringLiteral("отель"), QStringLiteral("32")});
    // The lower case text finds the upper case names. It fits both hotels, and city 32 leaves only
    // the one in Гомель.
    QCOMPARE(column(like.get(), QStringLiteral("Name")), QStringList{QStringLiteral("ОТЕЛЬ ГОМЕЛЬ")});
}

// List type 2 takes an organisation and a contract and reaches the buildings through contract_doc.
void TestSmallLists::buildingsOfAContract()
{
    // the contract documents belong to another module: the test makes their table
    exec(QStringLiteral("create table contract_doc (id numeric(18,0) not null primary key, org_id numeric(18,0), "
                        "contract_id numeric(18,0), building_id numeric(18,0))"));
    // The new table is committed before rows go into it, so that the inserts and the list can rely
    // on it being there.
    session()->Commit();
    exec(QStringLiteral("insert into contract_doc (id, org_id, contract_id, building_id) values (1, 100, 7, 2)"));
    exec(QStringLiteral("insert into contract_doc (id, org_id, contract_id, building_id) values (2, 100, 8, 3)"));
    exec(QStringLiteral("insert into contract_doc (id, org_id, contract_id, building_id) values (3, 101, 7, 1)"));
    auto form = open<TFormBaseBuilding>(2, QVariantList{QStringLiteral("100"), QStringLiteral("7")});
    // Each wrong row misses one condition: document 2 has the right organisation but contract 8,
    // document 3 has contract 7 but organisation 101. Document 1 fits both and points to building
    // 2.
    QCOMPARE(column(form.get(), QStringLiteral("Name")), QStringList{QStringLiteral("ОТЕЛЬ ГОМЕЛЬ")});
}

void TestSmallLists::deliveryTypeByKey()
{
    TpdTypeDostavka type(session());
    // The key is found regardless of case, and the record then holds the stored spelling EXP.
    QVERIFY(type.LoadByKodValue(QStringLiteral("exp")));
    QCOMPARE(type.Name(), QStringLiteral("Экспресс"));
    QCOMPARE(type.GetKodValue().toString(), QStringLiteral("EXP"));
    // A fresh object, so that the values loaded above cannot pass for a result.
    TpdTypeDostavka missing(session());
    QVERIFY(!missing.LoadByKodValue(QStringLiteral("none")));
    auto form = open<TFormTypeDostavka>();
    QCOMPARE(column(form.get(), QStringLiteral("Kod")), QStringList{QStringLiteral("EXP")});
    saveScreenshot(form.get(), QStringLiteral("type_dostavka"));
}

// The keys act on the cell that is current, so the test moves from cell to cell and checks that
// each key clears its own reference and leaves the other alone.
void TestSmallLists::backspaceClearsTheRoute()
{
    // List type 1 takes the route kind; 40 is the kind of the one seeded vehicle.
    auto form = open<TFormCurrier>(1, QStringLiteral("40"));
    TPDListDataset *ds = form->Dataset();
    QCOMPARE(ds->RecordCount(), 1);
    QCOMPARE(ds->Value(0, ds->FieldIndex(QStringLiteral("BaseNsiCurrierType.Name"))).toString(), QStringLiteral("По городу"));
    DataGrid *grid = form->DBGrid();
    // The list may already be in an editing state after opening, so Edit() is called only from
    // browse.
    if (ds->State() == TPDListDataset::dsBrowse)
        ds->Edit();
    grid->setCurrentSourceRow(0, grid->columnByField(QStringLiteral("BaseNsiCurrierType.Name")));
    QTest::keyClick(grid->view(), Qt::Key_Backspace);
    // The same record is read up to the end of the test, through the keys, the post and the route
    // choice.
    auto *car = qobject_cast<TpdCurrier *>(ds->GetCurrentObject());
    QVERIFY(car->BaseNsiCurrierTypeId().isNull());
    // The name shown comes from the referenced record, so it has to empty together with the id.
    QCOMPARE(ds->Value(0, ds->FieldIndex(QStringLiteral("BaseNsiCurrierType.Name"))).toString(), QString());
    QCOMPARE(car->OrgId().toInt(), 100);
    // Delete on the organisation cell clears the organisation
    grid->setCurrentSourceRow(0, grid->columnByField(QStringLiteral("Org.Name")));
    QTest::keyClick(grid->view(), Qt::Key_Delete);
    QVERIFY(car->OrgId().isNull());
    ds->Post();
    // The cleared reference is stored as null and not as 0.
    QVERIFY(SessionValue(session(), QStringLiteral("select base_nsi_currier_type_id from currier where currier_id = 1")).isNull());
    // the route chooser opens the small list of route kinds
    TNsiChoice seen;
    // Takes the place of the selection window: it notes what was asked for, puts the chosen id
    // into value and returns true, as if the user had accepted.
    SetSelectFromNsiHandler([&](const TNsiChoice &choice, QVariant &value) {
        seen = choice;
        value = QVariant::fromValue(TObjectID::fromInt(40));
        return true;
    });
    // The handler is called within this call, so seen and the record can be checked right after
    // it.
    form->ChooseRoute();
    QCOMPARE(seen.NodeNum, 1000);
    QCOMPARE(seen.FilterName, QStringLiteral("TRANSFER_EXT"));
    // The chosen id lands in the record, replacing the null left by Backspace.
    QCOMPARE(car->BaseNsiCurrierTypeId().toInt(), 40);
    saveScreenshot(form.get(), QStringLiteral("currier"));
}

// The list windows need the application object that this macro creates; the moc file follows for
// the test class defined above.
QTEST_MAIN(TestSmallLists)
#include "tst_small_lists.moc"
