// The second-family list form on a real database with a master table and a detail table: detail
// levels from the detail SQL files, "Levels.ini", the columns routed to the views, the stored
// sheet layout, the filter row, Ctrl+Enter, the exports and the settings inspector.
#include "edit_test_domain.h"
#include "forms_testing.h"

#include <forms/params/form_base_cx_frames.h>
#include <forms/lists/form_base_cx_grid.h>
#include <forms/lists/form_base_cx_grid_columns.h>
#include <forms/lists/form_base_cx_operations_dlg.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/grid_proxy_model.h>
#include <forms/lists/list_settings.h>

#include <core/base/fw_ids.h>
#include <core/base/fw_tray.h>
#include <core/model/zelmar_bin.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>
#include <core/sql/sd_query_model.h>
#include <core/system/sys_pd_common.h>
#include <reports/form_pd_report_columns.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTest>
#include <QToolBar>

#include <memory>
#include <type_traits>

using namespace zelmar::testing;

// The second-family list of the tests over "edit_rows", with the lines of "cx_lines" as details.
class TFormCxTestList : public TFormBaseCxGrid
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdEditRow")
public:
    // Q_INVOKABLE lets the form be created from its meta-object, which is what CreateWithParams is
    // given. The meta-object's PDClass entry names the domain class that the helper test later
    // finds.
    Q_INVOKABLE explicit TFormCxTestList(QWidget *owner = nullptr, const QString &keySuffix = QString())
        : TFormBaseCxGrid(owner, keySuffix)
    {
        setWindowTitle(QStringLiteral("Документы с строками"));
        cxGrid()->addColumn(QStringLiteral("Name"), QStringLiteral("Наименование"), GridColumnKind::Text, 160);
        ClientArea()->setMinimumSize(640, 400);
    }
};

// The same list on the first family: what the second one changes is seen against it.
class TFormDbTestList : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdEditRow")
public:
    Q_INVOKABLE explicit TFormDbTestList(QWidget *owner = nullptr, const QString &keySuffix = QString())
        : TFormBaseDBGrid(owner, keySuffix)
    {
        DBGrid()->addColumn(QStringLiteral("Name"), QStringLiteral("Наименование"), GridColumnKind::Text, 160);
    }
};

namespace {

// The files hold a script that assigns the query text to Result, not bare SQL. GetFilterStr
// supplies the condition at run time. The aliases ID, NAME, KOD and AMOUNT are the field names the
// column files refer to.
const QString CxListSql = QStringLiteral(
    "Result = 'select edit_row_id as ID, name as NAME, kod as KOD, amount as AMOUNT from edit_rows"
    " where ' + GetFilterStr + ' order by edit_row_id';");
// Returns the lines of all masters at once, with PARENT_ID saying which document each belongs to.
// The detail view narrows them to the expanded master row.
const QString CxLinesSql = QStringLiteral(
    "Result = 'select line_id as ID, parent_id as PARENT_ID, line_name as LNAME, qty as QTY from cx_lines"
    " order by line_id';");
// The same lines with qty above 1. Of the three test lines this leaves "Отель" (3) of document 1
// and "Страховка" (2) of document 2.
const QString CxBigLinesSql = QStringLiteral(
    "Result = 'select line_id as ID, parent_id as PARENT_ID, line_name as LNAME, qty as QTY from cx_lines"
    " where qty > 1 order by line_id';");

// One line of a ".column" file.
struct CxCol
{
    QString name, field, band;
    // num 0 means "use the line's id". view 0 is the main view, 1 and 2 are the detail levels.
    // group 1 asks for a footer sum, while sumGroup 1 groups the list by the column.
    int width = 80, group = 0, num = 0, type = 0, onlyAdmin = 0, sumGroup = 0, hide = 0, view = 0;
    // The tests fill this struct with designated initializers, which C++ requires in declaration
    // order. Moving a member breaks those that name several of them.
    QString sumFormat;
    QString sumColumn;
};

// Writes one column as 22 tab-separated fields in the order of the file, which differs from the
// order of the struct: sumColumn, for instance, comes before sumFormat, and view is last. Fields
// the tests do not vary get fixed values.
QString cxColumnLine(int id, const CxCol &c)
{
    return QStringList{QString::number(id), c.name, c.field, QString::number(c.width), c.band, QString::number(c.group),
                       QString::number(c.num ? c.num : id), QString::number(c.type), QString::number(c.onlyAdmin),
                       QStringLiteral("0"), c.sumColumn, c.sumFormat, QString::number(c.sumGroup),
                       QString::number(c.hide), QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("0"),
                       QStringLiteral("0"), QStringLiteral("0"), QString(), QStringLiteral("0"),
                       QString::number(c.view)}
        .join(u'\t');
}

// Ids are counted from 1 by position, and lines are joined with CRLF without one at the end.
QString cxColumnFile(const QList<CxCol> &cols)
{
    QStringList lines;
    for (int i = 0; i < cols.size(); ++i)
        lines << cxColumnLine(i + 1, cols.at(i));
    return lines.join(QStringLiteral("\r\n"));
}

// Band captions from left to right. A caption that occurs twice means two separate bands.
QStringList cxBandCaptions(DataGrid *grid)
{
    QStringList out;
    for (int b = 0; b < grid->bandCount(); ++b)
        out << grid->band(b).caption;
    return out;
}

// A grid with two empty detail levels, as the form makes them.
std::unique_ptr<DataGrid> cxGridWithLevels(QStandardItemModel *details)
{
    auto grid = std::make_unique<DataGrid>();
    // Both levels share the caller's model and the caller keeps it, so the model must outlive the
    // grid. The tests declare it before the grid for that reason.
    grid->addDetailLevel(QStringLiteral("AChildLevel1"), details);
    grid->addDetailLevel(QStringLiteral("AChildLevel2"), details);
    // Captions as a form's design would have them. They let a test tell a caption that was
    // overwritten, even with an empty one, from one that was left alone.
    grid->setDetailLevelCaption(0, QStringLiteral("Дизайн 1"));
    grid->setDetailLevelCaption(1, QStringLiteral("Дизайн 2"));
    return grid;
}

} // namespace

// Each test gets a new database with three documents and their lines, and an empty settings folder
// for the form class. It then writes the settings files it needs with put() or putList() and
// creates the form with make(), in that order, since the form builds its columns and levels from
// those files.
class TestFormBaseCxGrid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<FormsTestEnv>();
        QVERIFY2(env->isValid(), qPrintable(env->errorString()));
        // The documents get the ids 1 to 3 in this order; many checks below rely on it.
        MakeEditRows(env->session(), {{QStringLiteral("Первый"), QStringLiteral("usd")},
                                      {QStringLiteral("Второй"), QStringLiteral("eur")},
                                      {QStringLiteral("Третий"), QStringLiteral("usd")}});
        env->session()->ExecDDL(QStringLiteral(
            "CREATE TABLE cx_lines (line_id NUMERIC(18,0) NOT NULL PRIMARY KEY, parent_id NUMERIC(18,0),"
            " line_name VARCHAR(50), qty INTEGER)"));
        std::unique_ptr<TSDQuery> q(env->session()->NewQuery());
        // Id, document, name and quantity. Document 1 has two lines, document 2 one and document 3
        // none.
        const char *lines[] = {"1, 1, 'Билет', 1", "2, 1, 'Отель', 3", "3, 2, 'Страховка', 2"};
        for (const char *line : lines)
            env->session()->ExecSQL(
                q.get(), QStringLiteral("insert into cx_lines (line_id, parent_id, line_name, qty) values (") + QString::fromUtf8(line) + u')',
                nullptr, nullptr);
        // Gives the amounts 10, 20 and 30.
        env->session()->ExecSQL(q.get(), QStringLiteral("update edit_rows set amount = edit_row_id * 10"), nullptr, nullptr);
        env->session()->Commit();
        SetBundleMode(false);
        // The settings folder carries the name of the form class. TFormDbTestList has no files in
        // it and therefore works without any.
        folder = env->reportsFolder() + QStringLiteral("/FormSettings/TFormCxTestList");
        QDir().mkpath(folder);
        IgnoreStoredSettings() = false;
    }
    void cleanup()
    {
        // These three are global to the program, so a value left by one test would reach the next.
        // The tray notifier matters most: inspectorSavesLevelsAndViews sets one that refers to its
        // local list.
        IgnoreStoredSettings() = false;
        SetTrayHintNotifier(nullptr);
        ListFilterFrameMaker() = nullptr;
        env.reset();
    }

    void detailFilesGiveTheLevels_data();
    void detailFilesGiveTheLevels();
    void detailFileNamesFollowTheSessionKind();
    void levelsIniSetsCaptionsAndTabs_data();
    void levelsIniSetsCaptionsAndTabs();
    void columnsShareBandsAndGoToTheirViews();
    void onlyAdminColumnsAndTheirFooterSums();
    void sumGroupGroupsWithSumAndCount();
    void sheetLayoutStoredOrBestFit_data();
    void sheetLayoutStoredOrBestFit();
    void filterRowStandsInForAHiddenToolBar();
    void filterFrameStandsAtTheLeft();
    void ctrlEnterNeverPressesOk();
    void exportNamesAndFramedText();
    void inspectorSavesLevelsAndViews();
    void selectionValuesAndDocIds();
    void readOnlySwitchesSpareTheRowNumber();
    void operationsHelperWorksOnTheForm();
    void masterRowWithTwoDetailTabs();

private:
    // Writes a settings file as UTF-8 into the form's folder and replaces one of the same name.
    void put(const QString &name, const QString &text)
    {
        QFile f(folder + u'/' + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    // The column-file list with detail columns for levels 1 and 2.
    void putList(int detailLevels = 2)
    {
        // LNAME is listed twice, once for view 1 and once for view 2. That is no duplicate, since
        // each view has its own columns. The first three lines have view 0 and belong to the main
        // view.
        put(QStringLiteral("TFormCxTestList.column"),
            cxColumnFile({{QStringLiteral("Код"), QStringLiteral("ID"), QStringLiteral("Документ"), 50},
                          {QStringLiteral("Наименование"), QStringLiteral("NAME"), QStringLiteral("Документ"), 140},
                          {QStringLiteral("Сумма"), QStringLiteral("AMOUNT"), QStringLiteral("Деньги"), 90, 1},
                          {.name = QStringLiteral("Строка"), .field = QStringLiteral("LNAME"), .width = 120, .view = 1},
                          {.name = QStringLiteral("Кол-во"), .field = QStringLiteral("QTY"), .width = 60, .group = 1, .view = 1},
                          {.name = QStringLiteral("Крупная"), .field = QStringLiteral("LNAME"), .width = 120, .view = 2}}));
        put(QStringLiteral("0.sql"), CxListSql);
        // The number of levels follows from the files present. The second one has the "ib"
        // spelling, so the usual list also covers the variant meant for the InterBase session.
        if (detailLevels > 0)
            put(QStringLiteral("0_detail.sql1"), CxLinesSql);
        if (detailLevels > 1)
            put(QStringLiteral("0_detail.sqlib2"), CxBigLinesSql);
    }
    // Creates the list through its meta-object and hands it to the caller as an owner. Keep the
    // params object alive as long as the form; the tests do so by declaring it first.
    std::unique_ptr<TFormBaseCxGrid> make(TParamsCxGrid *params, TFormClass cls = &TFormCxTestList::staticMetaObject)
    {
        return std::unique_ptr<TFormBaseCxGrid>(TFormBaseCxGrid::CreateWithParams(cls, params, QStringLiteral("DEF")));
    }
    // Goes through a real file, so the columns are parsed as a form would parse them. Each call
    // overwrites the previous cols.column.
    std::unique_ptr<TpdReportColumnList> columns(const QList<CxCol> &cols)
    {
        put(QStringLiteral("cols.column"), cxColumnFile(cols));
        std::unique_ptr<TpdReportColumnList> list(TpdReportColumnList::Create(env->session(), folder + QStringLiteral("/cols.column")));
        // Column building takes the list as it stands, so it has to be in number order first;
        // shared bands depend on which columns are neighbours.
        list->SortByNum();
        return list;
    }

    std::unique_ptr<FormsTestEnv> env;
    QString folder;
};

void TestFormBaseCxGrid::detailFilesGiveTheLevels_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("levels");
    QTest::newRow("1 and 2") << QStringList{"0_detail.sql1", "0_detail.sql2"} << 2;
    // Counting stops at the first gap: with files 1 and 3 there is one level, and with file 2
    // alone there is none.
    QTest::newRow("2 missing, 3 present") << QStringList{"0_detail.sql1", "0_detail.sql3"} << 1;
    QTest::newRow("the ib variant counts") << QStringList{"0_detail.sqlib1", "0_detail.sql2"} << 2;
    QTest::newRow("none for 1") << QStringList{"0_detail.sql2"} << 0;
}

void TestFormBaseCxGrid::detailFilesGiveTheLevels()
{
    QFETCH(QStringList, files);
    QFETCH(int, levels);
    // Just the columns and the main query; the detail files come from the data row.
    putList(0);
    for (const QString &f : files)
        put(f, CxLinesSql);
    TParamsCxGrid params;
    auto form = make(&params);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QCOMPARE(form->RowCount(), 3);
    DataGrid *grid = form->cxGrid();
    QCOMPARE(grid->detailLevelCount(), levels);
    QCOMPARE(form->DetailSources().size(), levels);
    for (int i = 0; i < levels; ++i) {
        // Levels and their views are named from 1, while the index counts from 0: index 0 is
        // AChildLevel1 with AView1.
        QCOMPARE(grid->detailLevelName(i), QStringLiteral("AChildLevel%1").arg(i + 1));
        QCOMPARE(grid->detailGrid(i)->objectName(), QStringLiteral("AView%1").arg(i + 1));
        // every line of the table came in; the view shows those of the expanded master row
        QCOMPARE(form->DetailSources().at(i)->RecordCount(), 3);
    }
    if (levels > 0) {
        // The column with view 1 must be in the first detail view and absent from the main one.
        QVERIFY(grid->detailGrid(0)->columnByField(QStringLiteral("LNAME")) >= 0);
        QCOMPARE(grid->columnByField(QStringLiteral("LNAME")), -1);
    }
}

void TestFormBaseCxGrid::detailFileNamesFollowTheSessionKind()
{
    put(QStringLiteral("0.sqlib"), CxListSql);
    put(QStringLiteral("0_detail.sqlib1"), CxLinesSql);
    // a session of another kind ("ora") finds neither: the list is built by its filter
    TListSettings other(QStringLiteral("TFormCxTestList"));
    // Without a session the settings take the suffix "ora", so neither "0.sqlib" nor
    // "0_detail.sqlib1" matches.
    QCOMPARE(other.KindSuffix(), QStringLiteral("ora"));
    QCOMPARE(other.ListSqlFile(0), QString());
    QString file;
    QVERIFY(!CxDetailSQLFile(other, 0, 1, file));
    // On failure the file name is filled in all the same, with the plain spelling that was looked
    // for last.
    QCOMPARE(file, folder + QStringLiteral("/0_detail.sql1"));
    // the InterBase session takes its own variants
    TListSettings ib(QStringLiteral("TFormCxTestList"), QString(), nullptr, env->session());
    QCOMPARE(ib.ListSqlFile(0), folder + QStringLiteral("/0.sqlib"));
    QVERIFY(CxDetailSQLFile(ib, 0, 1, file));
    QCOMPARE(file, folder + QStringLiteral("/0_detail.sqlib1"));
    QVERIFY(!CxDetailSQLFile(ib, 0, 2, file));
    // a list type of its own has its own detail files
    put(QStringLiteral("7_detail.sql1"), CxLinesSql);
    // The plain spelling also serves the InterBase session when there is no "ib" variant. The
    // leading number is the list type, so type 7 does not use the files of type 0.
    QVERIFY(CxDetailSQLFile(ib, 7, 1, file));
    QCOMPARE(file, folder + QStringLiteral("/7_detail.sql1"));
}

void TestFormBaseCxGrid::levelsIniSetsCaptionsAndTabs_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<int>("tabs");
    QTest::addColumn<bool>("emptyTabs");
    const int none = int(GridDetailTabs::None), left = int(GridDetailTabs::Left), top = int(GridDetailTabs::Top);
    // The child's TabsForEmptyDetails has no effect. Since the file was readable, the keys it
    // lacks fall back to their defaults: tabs on top and an empty caption for the second level.
    QTest::newRow("tabs for empty details only in a child")
        << QStringLiteral("[AChildLevel1]\nCaption=Строки\nTabsForEmptyDetails=false\n")
        << QStringList{"Строки", ""} << top << true;
    // The grid has one tab position for all levels. The children are read in order, so dtpNone of
    // the second replaces dtpLeft of the first.
    QTest::newRow("the last child's position wins")
        << QStringLiteral("[AChildLevel1]\nDetailTabsPosition=dtpLeft\n[AChildLevel2]\nCaption=Б\nDetailTabsPosition=dtpNone\n")
        << QStringList{"", "Б"} << none << true;
    QTest::newRow("an unknown position leaves the one before")
        << QStringLiteral("[AChildLevel1]\nDetailTabsPosition=dtpLeft\n[AChildLevel2]\nDetailTabsPosition=dtpRight\n")
        << QStringList{"", ""} << left << true;
    // The tabs for empty details are switched by the main level's section cxGridLevel1, in
    // contrast to the first row, where the key stood in a child.
    QTest::newRow("the main level's own section")
        << QStringLiteral("[cxGridLevel1]\nTabsForEmptyDetails=false\n") << QStringList{"", ""} << top << false;
    // The word "dir" makes the test create a folder in place of the file. Captions, position and
    // switch then stay as they were before loading.
    QTest::newRow("a broken file leaves the design") << QStringLiteral("dir") << QStringList{"Дизайн 1", "Дизайн 2"}
                                                     << left << true;
}

void TestFormBaseCxGrid::levelsIniSetsCaptionsAndTabs()
{
    QFETCH(QString, text);
    QFETCH(QStringList, captions);
    QFETCH(int, tabs);
    QFETCH(bool, emptyTabs);
    QStandardItemModel details;
    auto grid = cxGridWithLevels(&details);
    // Starts from the left so that an untouched position differs from the default top.
    grid->setDetailTabsPosition(GridDetailTabs::Left);
    const QString file = folder + QStringLiteral("/Levels.ini");
    if (text == QLatin1String("dir"))
        QVERIFY(QDir().mkpath(file)); // exists, and cannot be read as a file
    else
        put(QStringLiteral("Levels.ini"), text);
    LoadCxLevels(grid.get(), file);
    QCOMPARE(QStringList({grid->detailLevelCaption(0), grid->detailLevelCaption(1)}), captions);
    QCOMPARE(int(grid->detailTabsPosition()), tabs);
    QCOMPARE(grid->tabsForEmptyDetails(), emptyTabs);
}

void TestFormBaseCxGrid::columnsShareBandsAndGoToTheirViews()
{
    QStandardItemModel details;
    auto grid = cxGridWithLevels(&details);
    // Eight settings cover the cases: a shared band, a return to an earlier band, a repeated
    // field, two detail columns with types 4 and 5, and a view that does not exist.
    auto list = columns({{QStringLiteral("А1"), QStringLiteral("F1"), QStringLiteral("А")},
                         {QStringLiteral("А2"), QStringLiteral("F2"), QStringLiteral("А")},
                         {QStringLiteral("Б1"), QStringLiteral("F3"), QStringLiteral("Б")},
                         {QStringLiteral("А3"), QStringLiteral("F4"), QStringLiteral("А")},
                         {QStringLiteral("А3 again"), QStringLiteral("F4"), QStringLiteral("А")},
                         {.name = QStringLiteral("Строка"), .field = QStringLiteral("D1"), .band = QStringLiteral("А"), .type = 4, .view = 1},
                         {.name = QStringLiteral("Время"), .field = QStringLiteral("D2"), .band = QStringLiteral("А"), .type = 5, .view = 2},
                         {.name = QStringLiteral("Нет вида"), .field = QStringLiteral("D3"), .band = QStringLiteral("А"), .view = 3}});
    BuildCxColumns(&TFormCxTestList::staticMetaObject, grid.get(), list.get(), nullptr, env->session());
    // two settings with one band share it; a return to "А" opens another band
    QCOMPARE(cxBandCaptions(grid.get()), (QStringList{"А", "Б", "А"}));
    QVERIFY(grid->bandsVisible());
    const struct
    {
        const char *field;
        int band;
    } expected[] = {{"F1", 0}, {"F2", 0}, {"F3", 1}, {"F4", 2}};
    for (const auto &e : expected) {
        const int c = grid->columnByField(QLatin1String(e.field));
        QVERIFY2(c >= 0, e.field);
        QCOMPARE(grid->column(c).band, e.band);
    }
    // no second column for one field
    QCOMPARE(grid->columnCount(), 4);
    QCOMPARE(grid->column(grid->columnByField(QStringLiteral("F4"))).caption, QStringLiteral("А3"));
    // "Detail View 1" and "Detail View 2" land in the levels' views with their editors; view 3 is none
    DataGrid *first = grid->detailGrid(0);
    DataGrid *second = grid->detailGrid(1);
    QCOMPARE(grid->columnByField(QStringLiteral("D1")), -1);
    QVERIFY(first->columnByField(QStringLiteral("D1")) >= 0);
    // The type number picks the editor: 4 gives Memo, 5 gives Time.
    QCOMPARE(first->column(first->columnByField(QStringLiteral("D1"))).kind(), GridColumnKind::Memo);
    QCOMPARE(second->column(second->columnByField(QStringLiteral("D2"))).kind(), GridColumnKind::Time);
    QCOMPARE(first->columnByField(QStringLiteral("D2")), -1);
    // The grid has two levels, so a setting for view 3 is dropped and does not fall back to the
    // main view.
    for (DataGrid *view : {grid.get(), first, second})
        QCOMPARE(view->columnByField(QStringLiteral("D3")), -1);
}

void TestFormBaseCxGrid::onlyAdminColumnsAndTheirFooterSums()
{
    // Both columns ask for a footer sum through group 1; the second is also limited to
    // administrators.
    const QList<CxCol> cols{{QStringLiteral("Все"), QStringLiteral("F1"), QString(), 80, 1},
                            {.name = QStringLiteral("Админ"), .field = QStringLiteral("F2"), .group = 1, .onlyAdmin = 1}};
    // The administrator goes first: the login as an ordinary user is not undone inside the loop
    // and lasts until the environment is replaced.
    for (bool admin : {true, false}) {
        if (!admin)
            env->loginAs(env->user());
        DataGrid grid;
        auto list = columns(cols);
        BuildCxColumns(&TFormCxTestList::staticMetaObject, &grid, list.get(), nullptr, env->session());
        const int all = grid.columnByField(QStringLiteral("F1"));
        const int only = grid.columnByField(QStringLiteral("F2"));
        QVERIFY(all >= 0);
        QCOMPARE(only >= 0, admin);
        QList<int> summed;
        for (const GridSummaryItem &s : grid.footerSummaries()) {
            // With no sumFormat in the file the footer uses this default format.
            QCOMPARE(s.format, QStringLiteral(",0.######"));
            summed << s.column;
        }
        // A column that was not created must leave no footer sum behind, so the ordinary user gets
        // the sum of F1 alone.
        QCOMPARE(summed, admin ? (QList<int>{all, only}) : (QList<int>{all}));
    }
}

void TestFormBaseCxGrid::sumGroupGroupsWithSumAndCount()
{
    putList(0);
    // Replaces the column file that putList wrote. KOD groups the list and names AMOUNT as the
    // field to sum, which has a column of its own further down.
    put(QStringLiteral("TFormCxTestList.column"),
        cxColumnFile({{QStringLiteral("Наименование"), QStringLiteral("NAME"), QString(), 140},
                      {.name = QStringLiteral("Валюта"), .field = QStringLiteral("KOD"), .width = 60, .sumGroup = 1,
                       .sumFormat = QStringLiteral("0.00"), .sumColumn = QStringLiteral("AMOUNT")},
                      {QStringLiteral("Сумма"), QStringLiteral("AMOUNT"), QString(), 90}}));
    TParamsCxGrid params;
    auto form = make(&params);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    DataGrid *grid = form->cxGrid();
    const int kod = grid->columnByField(QStringLiteral("KOD"));
    QVERIFY(kod >= 0);
    QCOMPARE(grid->groupColumns(), QList<int>{kod});
    const QList<GridSummaryItem> items = grid->groupSummaries();
    // One grouping column yields two summaries, the sum of the named field in the given format and
    // a count of rows. Both are linked to the grouping column.
    QCOMPARE(items.size(), 2);
    QCOMPARE(items.at(0).kind, GridSummaryKind::Sum);
    QCOMPARE(items.at(0).fieldName, QStringLiteral("AMOUNT"));
    QCOMPARE(items.at(0).format, QStringLiteral("0.00"));
    QCOMPARE(items.at(1).kind, GridSummaryKind::Count);
    QCOMPARE(items.at(1).format, QStringLiteral("Кол-во: 0"));
    for (const GridSummaryItem &s : items)
        QCOMPARE(s.linkedColumn, kod);
    // the group of "usd" counts its two documents
    grid->expandAll();
    QString groups;
    // The export table is the easiest place to read the finished group captions. Documents 1 and 3
    // are in "usd" and document 2 in "eur", which gives the counts 2 and 1.
    for (const GridExportRow &row : grid->exportTable().rows)
        if (row.kind == GridExportRow::Group)
            for (const GridExportCell &cell : row.cells)
                groups += cell.text + u'|';
    QVERIFY2(groups.contains(QStringLiteral("Кол-во: 2")), qPrintable(groups));
    QVERIFY2(groups.contains(QStringLiteral("Кол-во: 1")), qPrintable(groups));
}

void TestFormBaseCxGrid::sheetLayoutStoredOrBestFit_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("ignore");
    QTest::addColumn<bool>("kept");
    // An empty stored text leaves the saved file as it is; otherwise the text replaces the file's
    // content.
    QTest::newRow("stored layout") << QString() << false << true;
    QTest::newRow("IgnoreStoredSettings") << QString() << true << false;
    QTest::newRow("corrupt file") << QStringLiteral("\x01\x02 не раскладка") << false << false;
}

void TestFormBaseCxGrid::sheetLayoutStoredOrBestFit()
{
    QFETCH(QString, stored);
    QFETCH(bool, ignore);
    QFETCH(bool, kept);
    putList();
    QString file;
    {
        TParamsCxGrid params;
        auto form = make(&params);
        form->show();
        DataGrid *grid = form->cxGrid();
        grid->setColumnWidth(grid->columnByField(QStringLiteral("NAME")), 333);
        grid->setColumnFilter(grid->columnByField(QStringLiteral("KOD")) , QString());
        form->SaveSettings(form->GetSheetName());
        // The path is remembered here because the form that knows it is destroyed at the end of
        // the block.
        file = form->Settings()->GetUserLayoutFile(form->GetSheetName());
    }
    QVERIFY(QFile::exists(file));
    if (!stored.isEmpty()) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(stored.toUtf8());
    }
    // Set after the saving form is gone, so that the flag concerns the reading form only.
    IgnoreStoredSettings() = ignore;
    TParamsCxGrid params;
    auto form = make(&params);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    DataGrid *grid = form->cxGrid();
    // 333 is an unlikely width for a best fit. The test asks whether it came back, not what the
    // fitted width is, since that depends on the font.
    QCOMPARE(grid->columnWidth(grid->columnByField(QStringLiteral("NAME"))) == 333, kept);
    // Neither a corrupt nor an ignored layout may keep the list from loading its rows.
    QCOMPARE(form->RowCount(), 3);
}

void TestFormBaseCxGrid::filterRowStandsInForAHiddenToolBar()
{
    putList();
    // no tree node: the tool bar is hidden and the view's filter row shown
    {
        TParamsCxGrid params;
        auto form = make(&params);
        form->show();
        QVERIFY(form->ToolButtonsPanel()->isHidden());
        QVERIFY(form->cxGrid()->isFilterRowVisible());
        // the filter command toggles the row, sorting is the view's own
        form->Action(QStringLiteral("aFilter"))->trigger();
        QVERIFY(!form->cxGrid()->isFilterRowVisible());
        QVERIFY(!form->Action(QStringLiteral("aFilter"))->isChecked());
        // The sort command must leave the sort keys as they are, since in this family the view
        // handles sorting itself.
        const QList<GridSortKey> before = form->cxGrid()->sortKeys();
        form->Action(QStringLiteral("aSort"))->trigger();
        QCOMPARE(form->cxGrid()->sortKeys(), before);
    }
    TpdTree *node = env->addNode(env->testFolderId(), QStringLiteral("Документы"), 1005,
                                 QStringLiteral("TFormCxTestList"));
    TParamsCxGrid params;
    // With a tree node it is the other way round: the tool bar is shown and the filter row hidden.
    params.TreeNode = node;
    auto form = make(&params);
    form->show();
    QVERIFY(!form->ToolButtonsPanel()->isHidden());
    QVERIFY(!form->cxGrid()->isFilterRowVisible());
}

void TestFormBaseCxGrid::filterFrameStandsAtTheLeft()
{
    putList();
    // Comes before the form is created, since the form needs a maker for its filter frame.
    // cleanup() takes the maker away again.
    RegisterFilterFrames();
    // One filter line of 14 tab-separated fields, here a filter on NAME with its caption and hint.
    put(QStringLiteral("TFormCxTestList.filter"),
        QStringList{QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("NAME"), QStringLiteral("Имя"),
                    QStringLiteral("Подсказка"), QString(), QStringLiteral("False"), QString(), QStringLiteral("0"),
                    QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QString()}
            .join(u'\t'));
    put(QStringLiteral("TFormCxTestList.filter.sql"), QStringLiteral("Result = '';"));
    TParamsCxGrid params;
    auto form = make(&params);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    auto *frame = dynamic_cast<TcxFrameFilterGrid *>(form->FilterFrame());
    QVERIFY(frame);
    QCOMPARE(frame->parentWidget(), static_cast<QWidget *>(form->cxSplitterFilter()));
    // Index 0 of the splitter is its leftmost place; the position on screen is compared below as
    // well.
    QCOMPARE(form->cxSplitterFilter()->indexOf(frame), 0);
    // an administrator sees the frame at once, left of the grid
    QVERIFY(frame->isVisible());
    // Gives the splitter a moment to lay out its parts before their positions are read.
    QTest::qWait(20);
    // The frame and the grid may have different parents, so both corners are converted to the
    // form's coordinates before comparing.
    QVERIFY(frame->mapTo(form.get(), QPoint(0, 0)).x() < form->cxGrid()->mapTo(form.get(), QPoint(0, 0)).x());
}

void TestFormBaseCxGrid::ctrlEnterNeverPressesOk()
{
    putList();
    const struct
    {
        TFormClass cls;
        bool accepted;
    } cases[] = {{&TFormDbTestList::staticMetaObject, true}, {&TFormCxTestList::staticMetaObject, false}};
    for (const auto &c : cases) {
        TParamsDBGrid params;
        std::unique_ptr<TFormBaseDBGrid> form(TFormBaseDBGrid::CreateWithParams(c.cls, &params, QStringLiteral("DEF")));
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // Clears the result, so that Accepted afterwards can come only from the key press.
        form->setResult(0);
        QTest::keyClick(form.get(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(form->result() == QDialog::Accepted, c.accepted);
        QCOMPARE(form->isVisible(), !c.accepted);
    }
}

void TestFormBaseCxGrid::exportNamesAndFramedText()
{
    const struct
    {
        const char *chosen;
        int filter;
        // Filter 1 stands for xlsx, 2 for html and 3 for txt. A name ending in htm, in any letter
        // case, just gets an "l" ("x.HtM" becomes "x.HtMl"), a full html ending stays, and "x.doc"
        // under filter 3 has its ending replaced.
        const char *written;
    } names[] = {{"x.htm", 2, "x.html"}, {"x.HTML", 2, "x.HTML"}, {"x", 2, "x.html"}, {"x.HtM", 2, "x.HtMl"},
                 {"x.doc", 3, "x.txt"}, {"x", 1, "x.xlsx"}};
    for (const auto &n : names)
        QCOMPARE(CxExportFileName(QLatin1String(n.chosen), n.filter), QLatin1String(n.written));

    putList();
    TParamsCxGrid params;
    auto form = make(&params);
    form->show();
    // The global hooks are copied here and put back after the second export.
    TListExportAsk kept = ListExportAsk();
    QString target;
    int filter = 2;
    // Refers to target and filter, so assigning new values to them below steers the next export
    // without another hook.
    ListExportAsk().chooseFile = [&](QWidget *, QString *fileName, int *chosen) {
        *fileName = target;
        *chosen = filter;
        return true;
    };
    // Answers the question that may follow an export with "No".
    ListExportAsk().ask = [](QWidget *, const QString &, bool) { return int(QMessageBox::No); };
    const QString dir = env->programFolder();
    target = dir + QStringLiteral("/list.htm");
    form->Action(QStringLiteral("aExport"))->trigger();
    QVERIFY(QFile::exists(dir + QStringLiteral("/list.html")));
    // The corrected name replaces the chosen one; nothing may be written under list.htm.
    QVERIFY(!QFile::exists(target));

    target = dir + QStringLiteral("/list.txt");
    filter = 3;
    form->Action(QStringLiteral("aExport"))->trigger();
    ListExportAsk() = kept;
    QFile f(target);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
    // At least the header and the three documents; detail lines may add more.
    QVERIFY(lines.size() >= 4);
    // the master lines (header and rows) line up; the detail lines have widths of their own
    QList<qsizetype> masterWidths;
    for (const QString &line : lines) {
        QVERIFY2(line.startsWith(u'|') && line.endsWith(u'|'), qPrintable(line));
        // These four texts occur in the header and the document rows, not in the detail lines, so
        // just the master lines are measured.
        for (const char *text : {"Наименование", "Первый", "Второй", "Третий"})
            if (line.contains(QString::fromUtf8(text)))
                masterWidths << line.size();
    }
    // Four matches mean that each text was found once. Their equal lengths show that the columns
    // line up.
    QCOMPARE(masterWidths.size(), 4);
    for (qsizetype w : masterWidths)
        QCOMPARE(w, masterWidths.first());
}

void TestFormBaseCxGrid::inspectorSavesLevelsAndViews()
{
    putList();
    QStringList notices;
    // Collects the tray notices as "title:text". It refers to a local list, so cleanup() removes
    // the notifier.
    SetTrayHintNotifier([&](const QString &title, const QString &text, TBalloonIcon, int) { notices << title + u':' + text; });
    TParamsCxGrid params;
    auto form = make(&params);
    form->show();
    QVERIFY(!form->SettingsInspector()->isVisible());
    form->MenuItem(QStringLiteral("miAdministrator"))->menu()->findChild<QAction *>(QStringLiteral("miSettingsInspector"))->trigger();
    QVERIFY(form->SettingsInspector()->isVisible());
    QComboBox *objects = form->cbFormObjects();
    // Three levels, each followed by its view. The main pair takes 0 and 1, then come AChildLevel1
    // at 2, AView1 at 3, AChildLevel2 at 4 and AView2 at 5.
    QCOMPARE(objects->count(), 6);
    QCOMPARE(objects->itemText(2), QStringLiteral("AChildLevel1"));
    QCOMPARE(objects->itemText(5), QStringLiteral("AView2"));
    auto *caption = form->SettingsInspector()->findChild<QLineEdit *>(QStringLiteral("edCaption"));
    auto *tabs = form->SettingsInspector()->findChild<QComboBox *>(QStringLiteral("cbDetailTabsPosition"));
    auto *save = form->SettingsInspector()->findChild<QPushButton *>(QStringLiteral("bSaveSettings"));
    objects->setCurrentIndex(2);
    caption->setText(QStringLiteral("Строки"));
    tabs->setCurrentIndex(1);
    // The edits reach the grid at once, before anything is saved.
    QCOMPARE(form->cxGrid()->detailLevelCaption(0), QStringLiteral("Строки"));
    QTest::mouseClick(save, Qt::LeftButton);
    const QString levels = form->LevelsFile();
    QCOMPARE(notices.value(0), QStringLiteral("Сохранение настроек:Сохранено в ") + levels);
    {
        QSettings ini(levels, QSettings::IniFormat);
        QCOMPARE(ini.value(QStringLiteral("AChildLevel1/Caption")).toString(), QStringLiteral("Строки"));
        QCOMPARE(ini.value(QStringLiteral("AChildLevel1/DetailTabsPosition")).toString(), QStringLiteral("dtpLeft"));
        QCOMPARE(ini.value(QStringLiteral("AChildLevel1/TabsForEmptyDetails")).toBool(), true);
    }
    // Index 3 is AView1. A view is saved to an .ini file under its own name, while the levels
    // share one file.
    objects->setCurrentIndex(3);
    QTest::mouseClick(save, Qt::LeftButton);
    const QString view = folder + QStringLiteral("/AView1.ini");
    QCOMPARE(notices.value(1), QStringLiteral("Сохранение настроек:Сохранено в ") + view);
    QSettings ini(view, QSettings::IniFormat);
    GridLayout layout;
    // The layout is stored as text under the view's section. Parsing it back shows that it is
    // usable, and not merely that a key exists.
    QVERIFY(GridLayout::fromText(ini.value(QStringLiteral("AView1/Layout")).toString(), &layout));
    QVERIFY(!layout.isEmpty());
    // the saved caption comes back with the next list
    TParamsCxGrid again;
    auto next = make(&again);
    next->show();
    QCOMPARE(next->cxGrid()->detailLevelCaption(0), QStringLiteral("Строки"));
    // The first level was saved with tabs on the left, yet the list comes back with them on top:
    // the grid has one position, and the last child, AChildLevel2, decides it.
    QCOMPARE(next->cxGrid()->detailTabsPosition(), GridDetailTabs::Top);
}

void TestFormBaseCxGrid::selectionValuesAndDocIds()
{
    putList();
    TParamsCxGrid params;
    params.MultiSelect = true;
    params.KeyField = QStringLiteral("ID");
    auto form = make(&params);
    form->show();
    // Rows are picked in the order 2, 0 and the ids come back as "3, 1", so the order of selection
    // is kept and not sorted.
    form->cxGrid()->selectSourceRows({2, 0});
    QString text;
    form->GetSelectedValues(QStringLiteral("ID"), text);
    QCOMPARE(text, QStringLiteral("3, 1"));
    // the selected-value hook answers whenever it is set
    form->SelectedValueHook = [](TFormBaseDBGrid *) { return QVariant(QStringLiteral("hook")); };
    QVariant value;
    form->GetSelectedValue(value);
    QCOMPARE(value.toString(), QStringLiteral("hook"));

    const struct
    {
        const char *before, *ids, *after;
    } cases[] = {{"", "", ""}, {"x", "", "x"}, {"x", "edit_row_id=1", "x or ( edit_row_id=1 ) "}};
    // No ids leave the condition untouched. With ids they are joined by "or" in brackets. Before
    // each case the filter is set anew, because GetFilterStrDocIds empties it and it therefore
    // counts for one use.
    for (const auto &c : cases) {
        QString where = QLatin1String(c.before);
        form->DocIdsFilter = QLatin1String(c.ids);
        form->GetFilterStrDocIds(where);
        QCOMPARE(where, QLatin1String(c.after));
        QVERIFY(form->DocIdsFilter.isEmpty());
    }
    // each selected row's object goes to the procedure with both flags
    QStringList seen;
    // The arguments true, false and 7 reach the procedure as keep, refresh and the value. Each
    // entry reads id, keep, value, refresh, so row 2 gives "3 1 7 0".
    form->ForEachSelectedEx(true, false, 7, [&](TPDObject *object, bool keep, const QVariant &v, bool refresh) {
        seen << QStringLiteral("%1 %2 %3 %4").arg(object ? IDToStr(object->GetID()) : QStringLiteral("-")).arg(keep).arg(v.toInt()).arg(refresh);
    });
    QCOMPARE(seen, (QStringList{"3 1 7 0", "1 1 7 0"}));
}

void TestFormBaseCxGrid::readOnlySwitchesSpareTheRowNumber()
{
    DataGrid grid;
    const int pp = grid.addRowNumberColumn();
    const int a = grid.addColumn(QStringLiteral("A"), QStringLiteral("А"));
    GridColumn locked;
    locked.fieldName = QStringLiteral("B");
    // A column without a tab stop counts as locked: switching read-only off must not make it
    // editable.
    locked.tabStop = false;
    const int b = grid.addColumn(locked);
    const struct
    {
        bool readOnly;
        bool a, b;
    } cases[] = {{true, true, true}, {false, false, true}};
    for (const auto &c : cases) {
        SetCxGridReadOnly(&grid, c.readOnly);
        QCOMPARE(grid.column(a).readOnly, c.a);
        QCOMPARE(grid.column(b).readOnly, c.b);
        QVERIFY(grid.column(pp).readOnly);
        QVERIFY(!grid.column(pp).color.isValid());
    }
    // Hiding is ignored for the row number column and works for an ordinary one.
    SetCxColumnVisible(&grid, pp, false);
    SetCxColumnVisible(&grid, a, false);
    QVERIFY(grid.isColumnVisible(pp));
    QVERIFY(!grid.isColumnVisible(a));
}

void TestFormBaseCxGrid::operationsHelperWorksOnTheForm()
{
    putList();
    TParamsCxGrid params;
    auto form = make(&params);
    form->show();
    TCxOperationsDlg helper;
    // From the form alone the helper learns the domain class, the session and the list it works
    // on.
    helper.SetCxGrid(form.get());
    QCOMPARE(helper.PDClass, &TpdEditRow::staticMetaObject);
    QCOMPARE(helper.GetSession(), static_cast<TDMSession *>(env->session()));
    QVERIFY(helper.ListForm->UsesColumnFile());
    QVERIFY(helper.ListForm->CheckObjectStateCx(0));
    // Checked while compiling: each pair must be the same type, not merely related ones, or this
    // file does not build.
    QVERIFY(helper.ListForm->CanChangeRecord());
    // the first family's frame and bookmark classes serve this family under its own names
    static_assert(std::is_same_v<TcxFrameFilterGrid, TFrameFilterGrid>);
    static_assert(std::is_same_v<TFormBaseCxBookmark, TFormBaseBookmark>);
}

void TestFormBaseCxGrid::masterRowWithTwoDetailTabs()
{
    putList();
    // Gives both levels captions, since the tabs would otherwise have none to show.
    put(QStringLiteral("Levels.ini"), QStringLiteral("[AChildLevel1]\nCaption=Строки\n[AChildLevel2]\nCaption=Крупные\n"));
    TParamsCxGrid params;
    auto form = make(&params);
    form->resize(900, 560);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    DataGrid *grid = form->cxGrid();
    QCOMPARE(grid->detailLevelCount(), 2);
    QCOMPARE(grid->detailLevelCaption(0), QStringLiteral("Строки"));
    QCOMPARE(grid->detailLevelCaption(1), QStringLiteral("Крупные"));
    // Makes document 1 the current row; it is the one with two lines.
    QVERIFY(form->LocateValue(QStringLiteral("ID"), 1));
    grid->expandMasterRow(grid->currentSourceRow());
    QCOMPARE(grid->expandedMasterRow(), grid->currentSourceRow());
    QVERIFY(grid->detailHost()->isVisible());
    // the master row's lines only: two in the first tab, the one with qty > 1 in the second
    QCOMPARE(grid->detailGrid(0)->proxy()->rowCount(), 2);
    QCOMPARE(grid->detailGrid(1)->proxy()->rowCount(), 1);
    QTest::qWait(50);
    saveScreenshot(form.get(), QStringLiteral("cx_list_master_with_two_details"));
}

// The .moc include below covers both test forms and the test class, all of which use Q_OBJECT in
// this .cpp.
QTEST_MAIN(TestFormBaseCxGrid)
#include "tst_form_base_cx_grid.moc"
