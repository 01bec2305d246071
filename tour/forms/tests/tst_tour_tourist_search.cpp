// "Выбор туристов" over stored tourists: every row, the filter row and incremental search switched
// on, and the chosen row's id handed back on a double click (screenshot in the build folder).
#include <tour/forms/tour_forms.h>
#include <tour/forms/tour_tourist_search_dlg.h>

#include <core/sql/tests/db_fixture.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/grid_view.h>
#include <forms/tests/list_form_fixture.h>
#include <refbooks/refbooks.h>
#include <testing/widget_test.h>

#include <QTest>

using namespace zelmar::testing;

// Checks the tourist chooser in two ways on the same two stored tourists. First the dialog is
// shown without a modal loop, so that its rows, filter row, search setting and one caption can be
// read at leisure. Then SearchTourist() runs it modally while a handler armed beforehand
// double-clicks the first row, and the id it hands back is compared with the stored ones.
class TestTourTouristSearch : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestTourTouristSearch()
        : ListFormFixture(QStringLiteral("tour_tourist_search"))
    { }

private Q_SLOTS:
    void init();
    void cleanup() { dropEnv(); }
    void theChooserListsTheTouristsAndHandsBackTheChosenOne();
};

void TestTourTouristSearch::init()
{
    QVERIFY2(makeEnv({}), qPrintable(env->errorString()));
    RegisterRefbooksClasses();
    RegisterTourWindows();
    LoadNamedTextFolder(sourceDir() + QStringLiteral("/tour/model/sql/"));
    exec(QStringLiteral(
        "INSERT INTO country (country_id, kod, name) VALUES (9601, 'BY', 'Беларусь')"));
    exec(QStringLiteral("INSERT INTO tour_tourist (tour_tourist_id, owner, name_last, name_first, "
                        "sex, country_id, pasport_num)"
                        " VALUES (9611, 'ADMIN', 'Ковалёва', 'Ирина', 2, 9601, 'MP2')"));
    // This tourist has no country, so the count of two rows also shows that an empty reference
    // doesn't drop a tourist from the chooser.
    exec(QStringLiteral(
        "INSERT INTO tour_tourist (tour_tourist_id, owner, name_last, name_first, sex, pasport_num)"
        " VALUES (9612, 'ADMIN', 'Гринь', 'Павел', 0, 'MC5')"));
    session()->Commit();
}

void TestTourTouristSearch::theChooserListsTheTouristsAndHandsBackTheChosenOne()
{
    TFormTourTouristSearchDlg dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    DataGrid *grid = dialog.Grid();
    QCOMPARE(grid->model()->rowCount(), 2);
    QVERIFY(grid->isFilterRowVisible());
    QVERIFY(grid->isIncrementalSearch());
    QCOMPARE(grid->column(grid->columnByField(QStringLiteral("PasportNum"))).caption,
        QStringLiteral("№ паспорта"));
    saveScreenshot(&dialog, QStringLiteral("tour_tourist_search"));
    // a double click on a row chooses it
    TObjectID chosen;
    // Has to be armed before SearchTourist(), which doesn't return until the dialog is closed.
    answerModal([&](QWidget *w) {
        auto *d = qobject_cast<TFormTourTouristSearchDlg *>(w);
        if (!d) {
            w->close();
            return;
        }
        GridView *view = d->Grid()->view();
        const QModelIndex first = view->model()->index(0, 0);
        // The row is made current first, as a real double click would do before the signal is
        // emitted.
        view->setCurrentIndex(first);
        Q_EMIT view->doubleClicked(first);
        // If the double click didn't close the dialog, rejecting it ends the modal call, and the
        // comparison with Accepted then fails instead of the test hanging.
        if (d->isVisible())
            d->reject();
    });
    const int result = TFormTourTouristSearchDlg::SearchTourist(QStringLiteral("Туристы"), chosen);
    QCOMPARE(result, int(QDialog::Accepted));
    // Either id will do, because the test doesn't fix the order of the rows.
    QVERIFY(chosen == TObjectID::fromInt(9611) || chosen == TObjectID::fromInt(9612));
}

QTEST_MAIN(TestTourTouristSearch)
#include "tst_tour_tourist_search.moc"
