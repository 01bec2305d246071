// The tourists' grid frame over a stored family: its five bands and the columns of each, the
// rows with their references' names (screenshot in the build folder).
#include <tour/forms/tour_forms.h>
#include <tour/forms/tour_tourist_frame.h>
#include <tour/model/tour_pd_tourist.h>

#include <core/model/pd_list_dataset.h>
#include <forms/list_forms_registration.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/tests/list_form_fixture.h>
#include <refbooks/refbooks.h>
#include <testing/widget_test.h>

#include <QTest>

using namespace zelmar::testing;

// Puts the tourist grid frame on screen without a surrounding form and checks its layout and its
// data. The test stores one tourist with a country and a city, loads the tourists into an object
// list and gives that list to the frame's dataset. It then compares the grid's bands and columns,
// and after them the values the dataset returns for the references. The list stays the test's own,
// so it is detached from the frame at the end.
class TestTourTouristFrame : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestTourTouristFrame()
        : ListFormFixture(QStringLiteral("tour_tourist_frame"))
    { }

private Q_SLOTS:
    void init()
    {
        QVERIFY2(makeEnv({}), qPrintable(env->errorString()));
        RegisterRefbooksClasses();
        RegisterTourWindows();
    }
    void cleanup() { dropEnv(); }
    void theFrameShowsItsFiveBands();
};

void TestTourTouristFrame::theFrameShowsItsFiveBands()
{
    // The rows go in from the referenced to the referring: the country, then the city within it,
    // then the tourist who names both.
    exec(QStringLiteral(
        "INSERT INTO country (country_id, kod, name) VALUES (9601, 'BY', 'Беларусь')"));
    exec(QStringLiteral(
        "INSERT INTO city (city_id, kod, name, country_id) VALUES (9602, 'MSQ', 'Минск', 9601)"));
    exec(QStringLiteral("INSERT INTO tour_tourist (tour_tourist_id, owner, name_last, name_first, "
                        "name_last_eng, sex, country_id,"
                        " city_id, pasport_num) VALUES (9611, 'ADMIN', 'Ковалёва', 'Ирина', "
                        "'KOVALEVA', 2, 9601, 9602, 'MP2')"));
    session()->Commit();
    std::unique_ptr<TPDList> list(TPDList::CreateAll(
        env->session(), &TpdTourTourist::staticMetaObject, &TpdTourTouristList::staticMetaObject));
    TFrameTourTourist frame;
    // The dataset takes its rows from this list, so the list is set before Open().
    frame.FDataset()->SetPDList(list.get());
    frame.FDataset()->Open();
    frame.resize(1200, 200);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    TbrxDBGrid *grid = frame.DBGrid();
    QCOMPARE(grid->bandCount(), 5);
    // Captions in band order, counted from 0. Band 2, which holds the country, has an empty
    // caption on purpose, so the comparison expects an empty string there.
    const QStringList captions {QStringLiteral("Рус"), QStringLiteral("Лат"), QString(),
        QStringLiteral("Паспорт"), QStringLiteral("Адрес")};
    for (int b = 0; b < 5; ++b)
        QCOMPARE(grid->band(b).caption, captions[b]);
    // One column is tried for each captioned or uncaptioned band after the first, to show that the
    // columns sit under the right heading.
    QCOMPARE(grid->column(grid->columnByField(QStringLiteral("NameLastEng"))).band, 1);
    QCOMPARE(grid->column(grid->columnByField(QStringLiteral("Country.Name"))).band, 2);
    QCOMPARE(grid->column(grid->columnByField(QStringLiteral("PasportDayEnd"))).band, 3);
    QCOMPARE(grid->column(grid->columnByField(QStringLiteral("Phone"))).band, 4);
    TPDListDataset *ds = frame.FDataset();
    QCOMPARE(ds->RecordCount(), 1);
    // The tourist was stored with sex 2, for which the model's name is MRS; the dotted field gives
    // that name instead of the number.
    QCOMPARE(
        ds->Value(0, ds->FieldIndex(QStringLiteral("Sex.Name"))).toString(), QStringLiteral("MRS"));
    QCOMPARE(ds->Value(0, ds->FieldIndex(QStringLiteral("City.Name"))).toString(),
        QStringLiteral("Минск"));
    QCOMPARE(ds->Value(0, ds->FieldIndex(QStringLiteral("Country.Name"))).toString(),
        QStringLiteral("Беларусь"));
    saveScreenshot(&frame, QStringLiteral("tour_tourist_frame"));
    // The dataset must not keep pointing to a list it doesn't own, so it lets go before the locals
    // are destroyed.
    frame.FDataset()->SetPDList(nullptr);
}

QTEST_MAIN(TestTourTouristFrame)
#include "tst_tour_tourist_frame.moc"
