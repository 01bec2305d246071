// "Расписание чартерных рейсов" on a real database, driven through its menu: the timetable
// replaced by the flights of a flight list file, and left as it was when the XPath selects
// nothing, the file is missing or a date does not convert.
#include <sales/office/windows/scs_flights_timetable.h>

#include <sales/office/sales_office.h>

#include <flow/flow.h>
#include <refbooks/refbooks.h>
#include <refbooks/sprstd_constants.h>
#include <sales/model/sales_model.h>

#include <forms/grid/grid_view.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/tests/list_form_fixture.h>

#include <core/model/dmsession.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_tree.h>

#include <testing/widget_test.h>

#include <QAction>
#include <QMenu>
#include <QTest>

#include <memory>

using namespace zelmar::testing;

namespace {

// The rows a load must leave alone: two flights already in the timetable.
const char *const KeptRows[] = {
    "INSERT INTO scs_flights_timetable (ID, owner, flight_num, orig_from, dest_to, flight_dat) "
    "VALUES (9001, 'ADMIN', 'B2 7001', 'MSQ', 'AYT', '2024-02-01 00:00:00')",
    "INSERT INTO scs_flights_timetable (ID, owner, flight_num, orig_from, dest_to, flight_dat) "
    "VALUES (9002, 'ADMIN', 'B2 7002', 'AYT', 'MSQ', '2024-02-08 00:00:00')",
};
const QStringList KeptTable = {QStringLiteral("9001|B2 7001|MSQ|AYT|2024-02-01"),
                               QStringLiteral("9002|B2 7002|AYT|MSQ|2024-02-08")};

QString timetableFile(const char *name)
{
    return sourceDir() + QStringLiteral("/sales/office/tests/data/timetable/") + QLatin1String(name);
}

} // namespace

class TestScsFlightsTimeTable : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestScsFlightsTimeTable() : ListFormFixture(QStringLiteral("scs_flights_timetable_plain")) { }

private Q_SLOTS:
    void init();
    void cleanup();
    void theWindowListsTheRowsWithItsCommandsOff();
    void aLoadLeavesExactlyTheFlightsOfTheFile();
    void aLoadThatFailsOrFindsNothingChangesNothing_data();
    void aLoadThatFailsOrFindsNothingChangesNothing();

private:
    std::unique_ptr<TFormFlightsTimeTable> openList();
    // The rows as stored, read on a connection of its own: "id|number|from|to|date" by id, or
    // without the id when asked.
    QStringList stored(bool withIds = true);
    // The texts the grid shows in a column, in the order of its rows.
    QStringList shown(TFormFlightsTimeTable *list, const QString &field);
    void setPath(const QString &path, const QString &xpath);

    TpdTree *node = nullptr;
    std::unique_ptr<TParamsDBGrid> params;
};

void TestScsFlightsTimeTable::init()
{
    QVERIFY2(makeEnv({}), qPrintable(env->errorString()));
    RegisterSysClasses();
    RegisterCommonClasses();
    RegisterRefbooksClasses();
    RegisterFlowClasses();
    RegisterSalesModelClasses();
    RegisterSalesOfficeClasses();
    RegisterFlightsTimeTableForm();
    SetupNamedSQL();
    LoadNamedTextFolder(sourceDir() + QStringLiteral("/sales/office/sql/"));
    for (const char *row : KeptRows)
        exec(QString::fromUtf8(row));
    env->session()->Commit();
    node = env->addNode(env->testFolderId(), QStringLiteral("Расписание чартерных рейсов"), 6128,
                        QStringLiteral("TFormFlightsTimeTable"), QStringLiteral("scs_.bpl"));
    env->reloadTree();
    env->clearMessages();
}

void TestScsFlightsTimeTable::cleanup()
{
    node = nullptr;
    params.reset();
    dropEnv();
}

std::unique_ptr<TFormFlightsTimeTable> TestScsFlightsTimeTable::openList()
{
    params = std::make_unique<TParamsDBGrid>();
    params->TreeNode = node;
    std::unique_ptr<TFormFlightsTimeTable> list(static_cast<TFormFlightsTimeTable *>(
        TFormBaseDBGrid::CreateWithParams(&TFormFlightsTimeTable::staticMetaObject, params.get(), QStringLiteral("DEF"))));
    list->resize(640, 320);
    list->show();
    if (!QTest::qWaitForWindowExposed(list.get()))
        return nullptr;
    return list;
}

QStringList TestScsFlightsTimeTable::stored(bool withIds)
{
    QStringList rows;
    const int count = plain(QStringLiteral("select count(*) from scs_flights_timetable")).toInt();
    for (int i = 0; i < count; ++i) {
        const QString row = plain(QStringLiteral("select cast(ID as varchar(20)) || '|' || flight_num || '|' || orig_from "
                                                 "|| '|' || dest_to || '|' || cast(cast(flight_dat as date) as varchar(10)) "
                                                 "|| '|' || cast(flight_dat as varchar(30)) from scs_flights_timetable "
                                                 "order by ID rows %1 to %1").arg(i + 1))
                                .toString();
        QStringList parts = row.split(u'|');
        // the time of day stays midnight (only the date of the attribute is read); another
        // time stays in the row and fails the comparison
        if (parts.value(5).contains(QLatin1String(" 00:00:00")))
            parts.removeLast();
        if (!withIds)
            parts.removeFirst();
        rows << parts.join(u'|');
    }
    if (!withIds)
        rows.sort();
    return rows;
}

QStringList TestScsFlightsTimeTable::shown(TFormFlightsTimeTable *list, const QString &field)
{
    QStringList out;
    DataGrid *grid = list->DBGrid();
    const int column = grid->columnByField(field);
    QAbstractItemModel *model = grid->view()->model();
    for (int r = 0; r < model->rowCount(); ++r)
        out << model->index(r, column).data().toString();
    return out;
}

void TestScsFlightsTimeTable::setPath(const QString &path, const QString &xpath)
{
    // the user's path stands before the global one
    SetConstValue(env->session(), QStringLiteral("SCS_PAY_TO_REPORT_PATH"), timetableFile("missing.xml"));
    SetUserConstValue(env->session(), QStringLiteral("SCS_PAY_TO_REPORT_PATH"), path, ConstantsCurrentUserID());
    SetConstValue(env->session(), QStringLiteral("SCS_PAY_TO_REPORT_PARAM"), xpath);
    env->session()->Commit();
}

void TestScsFlightsTimeTable::theWindowListsTheRowsWithItsCommandsOff()
{
    auto list = openList();
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), QStringLiteral("Расписание чартерных рейсов"));
    QCOMPARE(list->RowCount(), 2);
    QCOMPARE(shown(list.get(), QStringLiteral("FlightDate")),
             (QStringList {QStringLiteral("01.02.2024"), QStringLiteral("08.02.2024")}));
    for (const char *action : {"aInsert", "aEdit", "aCopy"})
        QVERIFY2(!list->Action(QLatin1String(action))->isEnabled(), action);
    QVERIFY(list->pmMainMenu()->actions().contains(list->pmLoadFromXmlFile));
    QCOMPARE(list->pmLoadFromXmlFile->text(), QStringLiteral("Загрузить из файла"));
    QCOMPARE(list->pmLoadfromWebService->text(), QStringLiteral("Загрузить по web-ссылке"));
    // the web item has no command: with a readable file set, it still loads nothing
    setPath(timetableFile("flights.xml"), QStringLiteral("/Flights/Flight"));
    list->pmLoadfromWebService->trigger();
    QCOMPARE(stored(), KeptTable);
    QVERIFY(env->messages().isEmpty());
}

void TestScsFlightsTimeTable::aLoadLeavesExactlyTheFlightsOfTheFile()
{
    auto list = openList();
    QVERIFY(list);
    setPath(timetableFile("flights.xml"), QStringLiteral("/Flights/Flight"));
    list->pmLoadFromXmlFile->trigger();
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'\n')));
    // the kept rows are gone; "2024-03-05T10:00" is the 5th of March, "2024-3-9" the 9th
    QCOMPARE(stored(false), (QStringList {QStringLiteral("7315|MSQ|Sharm el-Sheikh|2024-03-09"),
                                          QStringLiteral("B2 7311|MSQ|HRG|2024-03-05"),
                                          QStringLiteral("B2 7312|HRG|MSQ|2024-03-12")}));
    QCOMPARE(plain(QStringLiteral("select count(*) from scs_flights_timetable where ID in (9001, 9002)")).toInt(), 0);
    // the list is shown again with the file's rows
    QCOMPARE(list->RowCount(), 3);
    QStringList dates = shown(list.get(), QStringLiteral("FlightDate"));
    dates.sort();
    QCOMPARE(dates, (QStringList {QStringLiteral("05.03.2024"), QStringLiteral("09.03.2024"), QStringLiteral("12.03.2024")}));
    saveScreenshot(list.get(), QStringLiteral("scs_flights_timetable_loaded"));
    // a second load of the same file leaves the same rows, not twice as many
    list->pmLoadFromXmlFile->trigger();
    QCOMPARE(plain(QStringLiteral("select count(*) from scs_flights_timetable")).toInt(), 3);
    QCOMPARE(list->RowCount(), 3);
}

void TestScsFlightsTimeTable::aLoadThatFailsOrFindsNothingChangesNothing_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("xpath");
    QTest::addColumn<QString>("message");
    QTest::newRow("the XPath selects nothing") << timetableFile("flights.xml") << QStringLiteral("/Flights/Charter") << QString();
    QTest::newRow("no such file") << timetableFile("missing.xml") << QStringLiteral("/Flights/Flight")
                                  << QStringLiteral("Файл ") + timetableFile("missing.xml") + QStringLiteral(" не найден!");
    QTest::newRow("a date that does not convert")
        << timetableFile("bad_date.xml") << QStringLiteral("/Flights/Flight") << QStringLiteral("'2024-13-05' is not a valid date");
}

void TestScsFlightsTimeTable::aLoadThatFailsOrFindsNothingChangesNothing()
{
    QFETCH(QString, file);
    QFETCH(QString, xpath);
    QFETCH(QString, message);
    auto list = openList();
    QVERIFY(list);
    setPath(file, xpath);
    list->pmLoadFromXmlFile->trigger();
    QCOMPARE(env->messages(), message.isEmpty() ? QStringList() : QStringList {message});
    // neither the deletion nor the rows saved before the failure reach the database
    QCOMPARE(stored(), KeptTable);
    // nor stay in the window's own transaction, to be committed by its next save
    env->session()->Commit();
    QCOMPARE(stored(), KeptTable);
    QCOMPARE(list->RowCount(), 2);
    if (QByteArray(QTest::currentDataTag()) == "a date that does not convert")
        saveScreenshot(list.get(), QStringLiteral("scs_flights_timetable_bad_date"));
}

QTEST_MAIN(TestScsFlightsTimeTable)
#include "tst_scs_flights_timetable.moc"
