// The report pattern form's printing and saving on a real database: the print style of the
// grid and of the pivot, print layouts kept per sheet, the grid's and the pivot's save by file
// kind with the open question, the detail level "Описание" and the preview's outline menu.
#include <reports/windows/form_base_report_pattern_int.h>
#include <reports/windows/reports_windows.h>

#include "report_pattern_test_util.h"

#include <reports/engine/rpt_prepared.h>
#include <reports/engine/rpt_preview.h>

#include <forms/grid/data_grid.h>
#include <forms/grid/grid_proxy_model.h>
#include <forms/grid/grid_printer.h>
#include <forms/grid/pivot_engine.h>
#include <forms/grid/pivot_grid.h>
#include <forms/tests/forms_testing.h>

#include <refbooks/sprstd_constants.h>

#include <testing/widget_test.h>

#include <QAction>
#include <QFile>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

#include <algorithm>

using namespace zelmar::testing;

namespace {

// The drillDown flag on the group header is what fills the preview's drill groups. The group
// condition is the currency, so the two rows of Rows fall into two groups, USD and EUR, each with
// its sum beneath.
const QByteArray DrillTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<zelmarReport version="1" name="Drill">
  <page width="210" height="297" orientation="portrait" left="15" top="10" right="10" bottom="10"/>
  <dataset name="SQLDataset"/>
  <band type="groupHeader" name="ByCurrency" condition="[SQLDataset.CURRENCY]" drillDown="true" height="6">
    <text left="0" top="0" width="100" height="6">[SQLDataset.CURRENCY]</text>
  </band>
  <band type="masterData" name="Rows" dataset="SQLDataset" height="6">
    <text left="5" top="0" width="100" height="6">[SQLDataset.SUMMA]</text>
  </band>
</zelmarReport>
)";

// The same page and dataset name as DrillTemplate but no group header, so a report built from it
// has no drill groups. PRN uses it for the disabled half of the outline menu test.
const QByteArray PlainTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<zelmarReport version="1" name="Plain">
  <page width="210" height="297" orientation="portrait" left="15" top="10" right="10" bottom="10"/>
  <dataset name="SQLDataset"/>
  <band type="masterData" name="Rows" dataset="SQLDataset" height="6">
    <text left="0" top="0" width="100" height="6">[SQLDataset.CURRENCY]</text>
  </band>
</zelmarReport>
)";

// A script that leaves its SQL in Result, shared by all three test reports. Firebird's
// rdb$database holds one row, so each select yields exactly one: (1, USD, 0.1) and (2, EUR, 5.5).
// The ids matter too, since the detail query of DET refers to them.
const char *const Rows = "Result = \"select 1 as id, cast('USD' as varchar(3)) as currency, cast(0.1 as numeric(15,2)) as summa "
                         "from rdb$database union all select 2, cast('EUR' as varchar(3)), cast(5.5 as numeric(15,2)) "
                         "from rdb$database\";\r\n";

// Answers the next "Открыть файл ?" with the button and keeps what it showed.
void answerOpenQuestion(QMessageBox::StandardButton button, QString *text, QMessageBox::StandardButtons *buttons)
{
    // Has to be armed before the action that opens the box, because that action blocks until the
    // box is answered. The two pointers are copied into the lambda, so the strings behind them
    // must outlive the box.
    answerModal([=](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        // QVERIFY returns from this lambda only. A wrong kind of modal is recorded as a failure,
        // but the test function itself isn't left here.
        QVERIFY(box);
        *text = box->text();
        *buttons = box->standardButtons();
        // The text and buttons are copied out first, since the click ends the box.
        box->button(button)->click();
    });
}

} // namespace

class TestReportPatternPrint : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The chooser is a process-wide hook reached by reference. The original is kept once here and
    // cleanup() puts it back after each test.
    void initTestCase() { savedChooser = TFormBaseReportPatternInt::ExportFileChooser(); }
    void init()
    {
        // Each test starts with its own environment; cleanup() has already released the one
        // before. If the check below fails, Qt Test doesn't run the test function.
        env = std::make_unique<FormsTestEnv>();
        QVERIFY2(env->isValid(), qPrintable(env->errorString()));
        useReportFolder(*env, folder.path());
        SetFormFolder(env->session(), env->formFolder());
        // grid, template, pivot; grid with a detail query; template with a drill-down group
        putFile(folder.filePath(QStringLiteral("Reports.list")),
                "50\tPrn\tPrinted\t\t1\t1\t\t\t0\tPRN\t\t0\t1\t0\t0\r\n"
                "51\tDet\tDetails\t\t1\t0\t\t\t0\tDET\t\t0\t0\t0\t0\r\n"
                "52\tDrill\tDrill\t\t0\t1\t\t\t0\tDRILL\t\t0\t0\t0\t0\r\n");
        // All three reports get the same query, so they differ only in the files put beside it:
        // columns and a template for PRN, a detail query for DET, a drill-down template for DRILL.
        putFile(folder.filePath(QStringLiteral("Prn/Prn.sqlib")), Rows);
        // Lists CURRENCY and SUMMA but not ID. DET gets no such file, and its test reads ID from
        // the first model column.
        putFile(folder.filePath(QStringLiteral("Prn/Prn.column")),
                "1\tВалюта\tCURRENCY\t80\t\t0\t1\t0\t0\t0\t\t\t0\t0\t0\t0\t1\t1\t2\t\t0\t0\r\n"
                "2\tСумма\tSUMMA\t80\t\t0\t2\t1\t0\t0\t\t\t0\t0\t0\t0\t1\t1\t4\t\t0\t0\r\n");
        putFile(folder.filePath(QStringLiteral("Prn/Prn.fr3")), PlainTemplate);
        putFile(folder.filePath(QStringLiteral("Det/Det.sqlib")), Rows);
        // PARENT_ID refers to the ID of the master query: two notes belong to row 1 and one to row
        // 2. The uneven split lets the test tell a filtered detail grid from one that shows all
        // three notes.
        putFile(folder.filePath(QStringLiteral("Det/Det_detail.sqlib")),
                "Result = \"select 1 as parent_id, cast('первая' as varchar(20)) as note from rdb$database "
                "union all select 1, cast('вторая' as varchar(20)) from rdb$database "
                "union all select 2, cast('третья' as varchar(20)) from rdb$database\";\r\n");
        putFile(folder.filePath(QStringLiteral("Drill/Drill.sqlib")), Rows);
        putFile(folder.filePath(QStringLiteral("Drill/Drill.fr3")), DrillTemplate);
    }
    void cleanup()
    {
        // The tests install lambdas that capture their own locals by reference. Those locals are
        // gone once the test returns, so the hook mustn't outlive it.
        TFormBaseReportPatternInt::ExportFileChooser() = savedChooser;
        // The folder and the bundle mode are process-wide as well. cleanup() also runs after a
        // failed test, so neither carries over into the next one.
        ReportsFolder().clear();
        SetBundleMode(true);
        env.reset();
    }

    void gridAndPivotPrintWithTheirStyles();
    void printLayoutsFollowTheSheet();
    void gridSavesByTheFileKindAndAsksToOpen();
    void pivotSavesASpreadsheet();
    void aNameWithoutExtensionTakesTheFilters_data();
    void aNameWithoutExtensionTakesTheFilters();
    void descriptionLevelShowsTheDetailRowsOfTheMaster();
    void outlineMenuFollowsTheDrillDownGroups();
    void templatePageNamesThePreviewCommands();

private:
    std::unique_ptr<FormsTestEnv> env;
    // Lives as long as the test object, across all tests; init() writes the report files into it
    // anew each time.
    QTemporaryDir folder;
    TFormBaseReportPatternInt::TExportFileChooser savedChooser;
};

void TestReportPatternPrint::gridAndPivotPrintWithTheirStyles()
{
    // Here and in the other tests ReportCode is set before show(). It names the report by its code
    // in Reports.list, PRN, not by the folder Prn that holds its files.
    TFormBaseReportPatternInt form;
    form.ReportCode = QStringLiteral("PRN");
    form.show();
    // the grid: 12.7 mm on every side of a letter page, time and page numbers in the margins
    const GridPrintSettings grid = form.Grid()->printSettings();
    QCOMPARE(grid.pageSize, QPageSize::Letter);
    // 12.7 mm is half an inch (25.4 / 2), which goes with the Letter page.
    QCOMPARE(grid.margins, QMarginsF(12.7, 12.7, 12.7, 12.7));
    QVERIFY(grid.printDateTime);
    QVERIFY(grid.printPageNumbers);
    // the pivot: A4, the filter fields named, column and data headers left out
    const GridPrintSettings pivot = form.Pivot()->printSettings();
    QCOMPARE(pivot.pageSize, QPageSize::A4);
    QVERIFY(form.Pivot()->printHeaders().filterHeaders);
    QVERIFY(!form.Pivot()->printHeaders().columnHeaders);
    QVERIFY(!form.Pivot()->printHeaders().dataHeaders);
    // the pivot page carries the same print and save commands as the grid page
    auto *tools = form.findChild<QToolBar *>(QStringLiteral("PivotTools"));
    QVERIFY(tools);
    // contains() compares pointers, so this checks that the pivot's toolbar holds the very same
    // QAction objects as the form, not copies with equal names. State and shortcut are therefore
    // shared between the pages.
    for (const char *name : {"actPreview", "actPageSetup", "actPrinterSetup", "actSave"})
        QVERIFY2(tools->actions().contains(form.Action(QLatin1String(name))), name);
    QCOMPARE(form.Action(QStringLiteral("actPreview"))->shortcut(), QKeySequence(Qt::Key_F9));
}

void TestReportPatternPrint::printLayoutsFollowTheSheet()
{
    // Reads the whole settings, changes only the margins and writes them back, so page size and
    // the other settings of the sheet stay as they were.
    auto setMargins = [](TFormBaseReportPatternInt &form, double mm) {
        GridPrintSettings s = form.Grid()->printSettings();
        s.margins = QMarginsF(mm, mm, mm, mm);
        form.Grid()->setPrintSettings(s);
    };
    // setMargins gives all four sides the same value, so the left one stands for the sheet's
    // layout.
    auto margin = [](TFormBaseReportPatternInt &form) { return form.Grid()->printSettings().margins.left(); };
    {
        TFormBaseReportPatternInt form;
        form.ReportCode = QStringLiteral("PRN");
        form.resize(900, 600);
        form.show();
        QVERIFY(form.SelectPage(TFormBaseReport::PageGrid, true));
        // Goes to the first sheet, the only one so far.
        setMargins(form, 30);
        // NewSheetExecute() asks for the name in a modal dialog, so the answer has to be waiting
        // before the call.
        answerModal([](QWidget *modal) {
            auto *input = qobject_cast<QInputDialog *>(modal);
            QVERIFY(input);
            input->setTextValue(QStringLiteral("Второй"));
            input->accept();
        });
        form.NewSheetExecute();
        QCOMPARE(form.GetSheetName(), QStringLiteral("Второй"));
        // The new sheet is current now, so 5 belongs to it while the first sheet should still hold
        // 30.
        setMargins(form, 5);
        // Changing the tab has to do two things: keep the 5 of the sheet being left and bring back
        // the 30 of the one entered. The two comparisons that follow check both directions.
        form.ListSet()->setCurrentIndex(0);
        QCOMPARE(margin(form), 30.0);
        form.ListSet()->setCurrentIndex(1);
        QCOMPARE(margin(form), 5.0);
        // Leaves the second sheet once more before closing, so the window closes on the first one
        // with 30 in the grid.
        form.ListSet()->setCurrentIndex(0);
        // The block ends the first form's life before the second is made, so the values checked
        // below can only come from storage.
        form.close();
    }
    // a new window of the report starts with the stored layouts of its sheets
    TFormBaseReportPatternInt again;
    again.ReportCode = QStringLiteral("PRN");
    again.show();
    QVERIFY(again.SelectPage(TFormBaseReport::PageGrid, true));
    QCOMPARE(again.GetSheetName(), QStringLiteral("Все"));
    // The first sheet opens with 30 without any tab change, and the second gives 5 when selected.
    QCOMPARE(margin(again), 30.0);
    again.ListSet()->setCurrentIndex(1);
    QCOMPARE(margin(again), 5.0);
}

void TestReportPatternPrint::gridSavesByTheFileKindAndAsksToOpen()
{
    TFormBaseReportPatternInt form;
    form.ReportCode = QStringLiteral("PRN");
    form.resize(900, 600);
    form.show();
    QVERIFY(form.SelectPage(TFormBaseReport::PageGrid, true));
    QTemporaryDir out;
    QString filters;
    QString target;
    // Stands in for the file dialog. target is captured by reference, so each pass of the loop
    // changes the path returned without installing a new hook; the filter offered is kept for the
    // check after the loop.
    TFormBaseReportPatternInt::ExportFileChooser() = [&](QWidget *, const QString &, const QString &filter) {
        filters = filter;
        return target;
    };
    // Each marker is typical of its format: xlsx is a zip file, which begins with PK, and the text
    // export puts "|" around its rows.
    const struct
    {
        const char *name;
        const char *marker;
    } kinds[] = {{"rows.html", "<table"}, {"rows.xml", "<?xml"}, {"rows.txt", "|"}, {"rows.xlsx", "PK"}};
    for (const auto &kind : kinds) {
        target = out.filePath(QLatin1String(kind.name));
        QString question;
        QMessageBox::StandardButtons buttons;
        // Armed anew for each file, as one call answers one box. The box is modal, so question and
        // buttons are filled by the time trigger() returns.
        answerOpenQuestion(QMessageBox::No, &question, &buttons);
        form.Action(QStringLiteral("actSave"))->trigger();
        QCOMPARE(question, QStringLiteral("Открыть файл ?"));
        QCOMPARE(buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QFile file(target);
        QVERIFY2(file.open(QIODevice::ReadOnly), kind.name);
        const QByteArray bytes = file.readAll();
        QVERIFY2(bytes.startsWith(kind.marker) || bytes.contains(kind.marker), kind.name);
        // A data value is looked up only where it stands as plain text. In an xlsx the parts are
        // normally compressed, so a search through the bytes would tell nothing.
        if (QByteArray(kind.name).endsWith(".txt") || QByteArray(kind.name).endsWith(".html"))
            QVERIFY2(QString::fromUtf8(bytes).contains(QStringLiteral("EUR")), kind.name);
    }
    QCOMPARE(filters, TFormBaseReportPatternInt::GridSaveFilter());
    // a cancelled dialog writes nothing and asks nothing
    target.clear();
    // The empty path stands for a cancelled dialog. No answer is armed, because no question is
    // expected.
    form.Action(QStringLiteral("actSave"))->trigger();
}

void TestReportPatternPrint::pivotSavesASpreadsheet()
{
    TFormBaseReportPatternInt form;
    form.ReportCode = QStringLiteral("PRN");
    form.resize(900, 600);
    form.show();
    // The form has one actSave for both pages, so the active page decides what is saved. Without
    // this switch the grid would be written.
    QVERIFY(form.SelectPage(TFormBaseReportPatternInt::PagePivot, true));
    QTemporaryDir out;
    // Returns a name without an extension, while the file is looked for below as pivot.xlsx. The
    // test thus covers the added suffix along the whole save path, not only in
    // WithDefaultSuffix().
    TFormBaseReportPatternInt::ExportFileChooser() = [&](QWidget *, const QString &, const QString &) {
        return out.filePath(QStringLiteral("pivot"));
    };
    QString question;
    QMessageBox::StandardButtons buttons;
    // Cancel answers only the question about opening; the file must be on disk all the same.
    answerOpenQuestion(QMessageBox::Cancel, &question, &buttons);
    form.Action(QStringLiteral("actSave"))->trigger();
    QCOMPARE(question, QStringLiteral("Открыть файл ?"));
    QFile file(out.filePath(QStringLiteral("pivot.xlsx")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(2) == "PK");
}

void TestReportPatternPrint::aNameWithoutExtensionTakesTheFilters_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("expected");
    // With several filters in one string the first one counts, and in the grid's filter that is
    // xlsx: "/t/a" becomes "/t/a.xlsx".
    QTest::newRow("first filter") << "/t/a" << TFormBaseReportPatternInt::GridSaveFilter() << "/t/a.xlsx";
    QTest::newRow("chosen filter") << "/t/a" << "HTML файл (*.html)"
                                   << "/t/a.html";
    // An extension already in the name wins over the filter, so "/t/a.txt" stays as it is even
    // with HTML chosen.
    QTest::newRow("own extension kept") << "/t/a.txt" << "HTML файл (*.html)"
                                        << "/t/a.txt";
    QTest::newRow("no pattern") << "/t/a" << "Все файлы"
                                << "/t/a";
}

void TestReportPatternPrint::aNameWithoutExtensionTakesTheFilters()
{
    QFETCH(QString, path);
    QFETCH(QString, filter);
    QFETCH(QString, expected);
    // A static function on plain strings, so neither a form nor the paths of the table need to
    // exist.
    QCOMPARE(TFormBaseReportPatternInt::WithDefaultSuffix(path, filter), expected);
}

void TestReportPatternPrint::descriptionLevelShowsTheDetailRowsOfTheMaster()
{
    TFormBaseReportPatternInt form;
    form.ReportCode = QStringLiteral("DET");
    form.resize(900, 600);
    form.show();
    QVERIFY(form.SelectPage(TFormBaseReport::PageGrid, true));
    DataGrid *grid = form.Grid();
    // The level exists because init() put Det_detail.sqlib beside the master query; PRN, which has
    // no such file, is the counterpart below.
    QVERIFY(form.DescriptionGrid());
    QCOMPARE(grid->detailLevelCount(), 1);
    QCOMPARE(grid->detailLevelName(0), QStringLiteral("Описание"));
    // the master row with ID 1 has two notes, the one with ID 2 one
    int first = -1;
    // Looks the row up by its ID rather than assuming an order, as the query has no ORDER BY. If
    // it isn't found, first stays -1 and the check after the loop stops the test.
    for (int r = 0; r < grid->model()->rowCount(); ++r) {
        if (grid->model()->index(r, 0).data().toInt() == 1)
            first = r;
    }
    QVERIFY(first >= 0);
    grid->expandMasterRow(first);
    QCOMPARE(grid->expandedMasterRow(), first);
    // Only the notes with PARENT_ID 1 remain, 2 of the 3 the query returns.
    QCOMPARE(form.DescriptionGrid()->proxy()->rowCount(), 2);
    saveScreenshot(&form, QStringLiteral("report_pattern_description_level"));
    // a report without a detail query has no such level
    TFormBaseReportPatternInt plain;
    plain.ReportCode = QStringLiteral("PRN");
    plain.show();
    QVERIFY(plain.SelectPage(TFormBaseReport::PageGrid, true));
    QVERIFY(!plain.DescriptionGrid());
    QCOMPARE(plain.Grid()->detailLevelCount(), 0);
    // the second top level is there, unbound and hidden
    QVERIFY(plain.SecondLevelGrid());
    QCOMPARE(plain.SecondLevelGrid()->windowTitle(), QStringLiteral("Уровень 2"));
    QVERIFY(!plain.SecondLevelGrid()->model());
    QVERIFY(plain.SecondLevelGrid()->isHidden());
}

void TestReportPatternPrint::outlineMenuFollowsTheDrillDownGroups()
{
    TFormBaseReportPatternInt form;
    form.ReportCode = QStringLiteral("DRILL");
    form.resize(900, 700);
    form.show();
    QVERIFY(form.SelectPage(TFormBaseReport::PageTemplate, true));
    QVERIFY(!form.Preview()->report().drillGroups.isEmpty());
    // Brings the items into line with the report now in the preview; their enabled state is read
    // only after this call.
    form.UpdateOutlineMenu();
    const QList<QAction *> items = form.OutlineMenu()->actions();
    QCOMPARE(items.size(), 2);
    QCOMPARE(items.at(0)->text(), QStringLiteral("Collapse all"));
    QCOMPARE(items.at(1)->text(), QStringLiteral("Expand all"));
    QVERIFY(items.at(0)->isEnabled() && items.at(1)->isEnabled());
    // Taken while everything is open, so the end of the round trip can be compared with the start.
    const int pagesOpen = form.Preview()->report().pages.size();
    items.at(0)->trigger();
    const QList<bool> collapsed = form.Preview()->report().drillCollapsed;
    // all_of is true for an empty list, so without this line the next check could pass with no
    // groups at all.
    QVERIFY(!collapsed.isEmpty());
    QVERIFY(std::all_of(collapsed.cbegin(), collapsed.cend(), [](bool c) { return c; }));
    items.at(1)->trigger();
    const QList<bool> expanded = form.Preview()->report().drillCollapsed;
    QVERIFY(std::none_of(expanded.cbegin(), expanded.cend(), [](bool c) { return c; }));
    // Expanding has to restore the layout as well as the flags: the page count is back where it
    // was before the collapse.
    QCOMPARE(form.Preview()->report().pages.size(), pagesOpen);
    saveScreenshot(&form, QStringLiteral("report_pattern_outline_menu"));

    // a template without drill-down groups leaves both items disabled
    TFormBaseReportPatternInt plain;
    plain.ReportCode = QStringLiteral("PRN");
    plain.show();
    QVERIFY(plain.SelectPage(TFormBaseReport::PageTemplate, true));
    plain.UpdateOutlineMenu();
    for (QAction *a : plain.OutlineMenu()->actions())
        QVERIFY(!a->isEnabled());
}

void TestReportPatternPrint::templatePageNamesThePreviewCommands()
{
    TFormBaseReportPatternInt form;
    form.ReportCode = QStringLiteral("DRILL");
    form.resize(900, 700);
    form.show();
    // Visibility and widths are checked below, and they mean something only once the window is
    // laid out on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(form.SelectPage(TFormBaseReport::PageTemplate, true));
    TRPreview *preview = form.Preview();
    // The texts are compared character by character, including the trailing space of the last one.
    const struct
    {
        const char *action;
        const char *text;
    } commands[] = {{"actFirst", "Первая страница"}, {"actPrior", "Предыдущая страница"},
        {"actNext", "Следующая страница"}, {"actLast", "Последняя страницу"}, {"actZoom100", "Масштаб 100%"},
        {"actWholePage", "Вся страница"}, {"actPageWidth", "Оптимально по ширине"},
        {"actFind", "Поиск по отчету"}, {"actOutline", "Скрыть/показать дерево "}};
    for (const auto &c : commands) {
        QAction *a = preview->action(QLatin1String(c.action));
        QVERIFY2(a, c.action);
        QCOMPARE(a->text(), QString::fromUtf8(c.text));
        // every command has its place on the page, none in an overflow menu
        bool shown = false;
        // An action is associated with the toolbar it was added to and with the button that shows
        // it there. The toolbar is skipped, since being visible itself it would prove nothing
        // about the button.
        for (QObject *o : a->associatedObjects()) {
            if (auto *button = qobject_cast<QWidget *>(o); button && !qobject_cast<QToolBar *>(o))
                shown = shown || (button->isVisible() && button->width() > 0);
        }
        QVERIFY2(shown, c.action);
    }
    QCOMPARE(preview->action(QStringLiteral("actFirst"))->toolTip(), QStringLiteral("Перейти на первую страницу"));
    QStringList zoom;
    for (int i = 0; i < preview->zoomBox()->count(); ++i)
        zoom << preview->zoomBox()->itemText(i);
    QCOMPARE(zoom, (QStringList {"50%", "100%", "150%", "200%"}));
    preview->zoomBox()->setCurrentText(QStringLiteral("150%"));
    // Hands the chosen text to the preview directly: "150%" must become the factor 1.5.
    preview->setZoomText(preview->zoomBox()->currentText());
    QCOMPARE(preview->zoom(), 1.5);

    // with the outline shown the page keeps its left edge in view and the find box its width
    preview->action(QStringLiteral("actOutline"))->trigger();
    QVERIFY(preview->outlineVisible());
    preview->zoomPageWidth();
    // Lets the pending layout and resize events run, so the geometry read below is that of the
    // page with the outline open.
    QApplication::processEvents();
    auto *find = preview->findChild<QLineEdit *>(QStringLiteral("findEdit"));
    QVERIFY(find);
    // Measures the prompt in the box's own font, so the limit follows the platform's font instead
    // of a fixed pixel count.
    QVERIFY2(find->width() >= find->fontMetrics().horizontalAdvance(QStringLiteral("Поиск по отчету")),
             qPrintable(QString::number(find->width())));
    auto *scroll = preview->findChild<QScrollArea *>();
    QVERIFY(scroll);
    QWidget *page = scroll->widget();
    // In Qt a rectangle's right() is x + width - 1: a page at x = 0 with a width of 600 ends at
    // 599 and fits a viewport of 600.
    QVERIFY2(page->x() >= 0 && page->geometry().right() <= scroll->viewport()->width(),
             qPrintable(QStringLiteral("page %1..%2 in %3")
                            .arg(page->x())
                            .arg(page->geometry().right())
                            .arg(scroll->viewport()->width())));
    saveScreenshot(&form, QStringLiteral("report_pattern_template_outline"));
}

// The test class with Q_OBJECT is declared in this .cpp, so its moc output has to be included here
// as well.
QTEST_MAIN(TestReportPatternPrint)
#include "tst_report_pattern_print.moc"
