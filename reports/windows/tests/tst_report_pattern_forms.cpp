// The report pattern form on a real database: pages by the definition, the refresh of its
// queries, the template variables and the flights of a local HTTP server.
#include <reports/windows/form_base_report_pattern_int.h>
#include <reports/windows/reports_windows.h>

#include "report_pattern_test_util.h"

#include <reports/engine/rpt_engine.h>
#include <reports/engine/rpt_prepared.h>
#include <reports/form_pd_report_columns.h>
#include <reports/report_functions.h>
#include <reports/report_pattern.h>
#include <reports/report_registry.h>

#include <forms/grid/data_grid.h>
#include <forms/grid/pivot_engine.h>
#include <forms/tests/forms_testing.h>

#include <refbooks/refbooks.h>
#include <refbooks/sprstd_constants.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>
#include <core/model/fw_pick_object.h>
#include <core/model/zelmar_bin.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_tree.h>
#include <core/sql/sd_query.h>
#include <core/sql/sd_query_model.h>
#include <core/sql/tests/db_fixture.h>

#include <testing/fake_http.h>
#include <testing/widget_test.h>

#include <QDir>
#include <QProcess>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace zelmar::testing;

namespace {

// One call of the session's progress handler, kept so that the order of a refresh can be checked
// afterwards.
struct Step
{
    QString text;
    int percent;
};

} // namespace

// The slots work on three bundles: Three with several queries, Rows with a plain list of tables
// and Help with all the pages that have a help address. Pivot fields are tested without a form, on
// columns built in memory.
class TestReportPatternForms : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each slot and rebuilds the environment and the bundles. The progress handler has
    // to be attached here each time, since the session is new.
    void init()
    {
        env = std::make_unique<FormsTestEnv>();
        QVERIFY2(env->isValid(), qPrintable(env->errorString()));
        useReportFolder(*env, folder.path());
        // A template-only report of three queries and two detail queries, and a grid report.
        putFile(folder.filePath(QStringLiteral("Reports.list")),
                  "30\tThree\tThree\t\t0\t1\t\t\t0\tTHREE\t\t0\t0\t0\t0\r\n"
                  "31\tRows\tRows\t\t1\t0\t\t\t0\tROWS\t\t0\t0\t1\t0\r\n"
                  "32\tHelp\tHelp\t\t1\t1\t\t\t1\tHELP\t\t0\t1\t0\t0\r\n");
        // The fifth column of the list above is 1 for the two reports that show a grid page and 0
        // for Three; the sixth is 1 for Three and Help, which show a template page.
        const QByteArray one = "Result = 'select 1 as n from rdb$database';\r\n";
        // The suffix numbers the queries: no digit is query 0, then 1 and 2. The _detail files
        // form a second series with its own numbering, reached by QueryModel(n, true).
        for (const char *name : {"Three.sqlib", "Three.sqlib1", "Three.sqlib2", "Three_detail.sqlib",
                                 "Three_detail.sqlib1"})
            putFile(folder.filePath(QStringLiteral("Three/") + QLatin1String(name)), one);
        putFile(folder.filePath(QStringLiteral("Help/Help.sqlib")), one);
        // System relations have the lowest ids, so this gives a few rows in a new database too.
        // RDB$PAGES is among them, and the PDF test looks for it.
        putFile(folder.filePath(QStringLiteral("Rows/Rows.sqlib")),
                  "Result = 'select rdb$relation_name as name from rdb$relations where rdb$relation_id < 3';\r\n");
        // The unnamed reference parameter is left as it comes; the handler records and does not
        // interfere with the work.
        env->session()->OnProgress = [this](QObject *, const QString &text, bool &, int percent, int) {
            steps.append({text, percent});
        };
    }
    void cleanup()
    {
        // The handler is detached while the session still exists, so nothing done during the
        // teardown adds to steps.
        env->session()->OnProgress = nullptr;
        ReportsFolder().clear();
        SetBundleMode(true);
        env.reset();
    }

    void templateReportShowsSettingsAndTemplateAndRefreshesOnLeave();
    void templateVariablesFollowEachEvaluation();
    void flightsOfTheGetAddressBecomeVariables();
    void archiveWritesTheFileBeforeItsRecord();
    void exportReportPdfWritesTheNamedFile();
    void pivotFieldsFollowTheColumns();
    void helpAddressFollowsThePage();

private:
    // The archive records as "file|oper|doc" lines.
    QStringList archived() { return archiveRecords(env->session(), QStringLiteral("file_name, oper, doc_id")); }
    std::unique_ptr<FormsTestEnv> env;
    // The directory outlives the single slots, so a file that init() does not write stays for the
    // slots that follow.
    QTemporaryDir folder;
    // Grows over the whole run, as init() does not empty it; a slot that reads it has to clear it
    // first.
    QList<Step> steps;
};

void TestReportPatternForms::helpAddressFollowsThePage()
{
    TpdTree *root = GetTreeRoot();
    QVERIFY(root);
    // The page names are appended directly to this address, so the slash at its end matters.
    root->SetHelpURL(QStringLiteral("http://help.local/"));
    TFormBaseReportPatternInt form;
    form.ReportCode = QStringLiteral("HELP");
    form.resize(900, 600);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The qualified call bypasses the override and gives the inherited address, which is the one
    // expected on the settings page.
    const QString rootAddress = static_cast<TFormBase &>(form).TFormBase::GetHelpURL();
    QVERIFY(rootAddress.startsWith(QLatin1String("http://help.local/")));
    const struct
    {
        // The settings page keeps the inherited address; the other four pages each have a help
        // file of their own below the root.
        int page;
        QString address;
    } cases[] = {
        {TFormBaseReport::PageSettings, rootAddress},
        {TFormBaseReport::PageGrid, QStringLiteral("http://help.local/HelpReport.html")},
        {TFormBaseReportPatternInt::PagePivot, QStringLiteral("http://help.local/HelpPivotReport.html")},
        {TFormBaseReport::PageTemplate, QStringLiteral("http://help.local/HelpFastReport.html")},
        {TFormBaseReportPatternInt::PageBrowser, QStringLiteral("http://help.local/HelpWebBrowser.html")},
    };
    for (const auto &c : cases) {
        // Checking the visibility first tells a page missing from the bundle's definition apart
        // from a wrong address, and the message gives the page number.
        QVERIFY2(form.PageControl()->isTabVisible(c.page), qPrintable(QString::number(c.page)));
        QVERIFY(form.SelectPage(c.page, true));
        QCOMPARE(form.GetHelpURL(), c.address);
    }
}

void TestReportPatternForms::templateReportShowsSettingsAndTemplateAndRefreshesOnLeave()
{
    TFormBaseReportPatternInt form;
    form.ReportCode = QStringLiteral("THREE");
    form.resize(900, 600);
    form.show();
    QTabWidget *pages = form.PageControl();
    QVERIFY(pages->isTabVisible(TFormBaseReport::PageSettings));
    QVERIFY(pages->isTabVisible(TFormBaseReport::PageTemplate));
    QVERIFY(!pages->isTabVisible(TFormBaseReport::PageGrid));
    QVERIFY(!pages->isTabVisible(TFormBaseReport::PageChart));
    QCOMPARE(form.windowTitle(), QStringLiteral("Three"));
    // Showing the settings page runs no query, so there is no model yet.
    QVERIFY(!form.QueryModel(0));

    // Drops the steps recorded during setup, so that what follows belongs to this change of page
    // alone.
    steps.clear();
    QVERIFY(form.SelectPage(TFormBaseReport::PageTemplate, true));
    // The statements themselves report with an empty text too; the refresh's own steps have
    // its text, and the refresh ends with the empty text.
    QStringList seen;
    // The template's own steps ("Формирование отчета", "Отчет сформирован") follow.
    for (const Step &s : std::as_const(steps)) {
        if (s.text == QStringLiteral("Выполнение SQL запроса"))
            seen << s.text + QLatin1Char(':') + QString::number(s.percent);
    }
    const QString run = QStringLiteral("Выполнение SQL запроса:");
    // The percentage is the query's index divided by the number of queries, rounded: 0, 33 and 67
    // for three queries, where 66.7 becomes 67. The two detail queries start again at 0 and reach
    // 50.
    QCOMPARE(seen, (QStringList{run + "0", run + "33", run + "67", run + "0", run + "50"}));
    // The refresh ends with the empty text before the template is prepared.
    int lastRun = -1;
    // Runs to the end without a break, so lastRun is left at the last match, which is the second
    // detail query.
    for (int i = 0; i < steps.size(); ++i) {
        if (steps[i].text == QStringLiteral("Выполнение SQL запроса"))
            lastRun = i;
    }
    // Guards the index used next: there must be a match, and it must not be the final step.
    QVERIFY(lastRun >= 0 && lastRun + 1 < steps.size());
    QVERIFY(steps[lastRun + 1].text.isEmpty());
    QVERIFY(form.QueryModel(2));
    QCOMPARE(form.QueryModel(2)->RecordCount(), 1);
    // The flag selects the detail series, so this is the query from Three_detail.sqlib1.
    QCOMPARE(form.QueryModel(1, true)->Value(0, QStringLiteral("N")).toInt(), 1);
    saveScreenshot(&form, QStringLiteral("report_pattern_template"));

    // Back to the settings and to the template unchanged: no query runs again.
    steps.clear();
    QVERIFY(form.SelectPage(TFormBaseReport::PageSettings, true));
    // NeedsRefresh stays down because no value was changed in between, so the models of the first
    // visit are used again.
    QVERIFY(form.SelectPage(TFormBaseReport::PageTemplate, true));
    for (const Step &s : std::as_const(steps))
        QVERIFY2(s.text != QStringLiteral("Выполнение SQL запроса"), qPrintable(s.text));
}

void TestReportPatternForms::templateVariablesFollowEachEvaluation()
{
    TFormBaseReportPatternInt form;
    form.ReportCode = QStringLiteral("ROWS");
    // The apostrophe shows whether the name reaches the variable unchanged, without doubled or
    // added quotes.
    form.FilterName = QStringLiteral("It's");
    form.DocIds = QVariantList{5, 7};
    form.resize(900, 600);
    form.show();
    QVERIFY(form.PageControl()->isTabVisible(TFormBaseReport::PageGrid));
    // The chart flag puts the chart under the pivot; this form never shows the chart page.
    QVERIFY(!form.PageControl()->isTabVisible(TFormBaseReport::PageChart));
    QVERIFY(form.SelectPage(TFormBaseReport::PageGrid, true));
    QVERIFY(form.QueryModel(0)->RecordCount() > 0);
    // The grid works on the query's own model, not on a copy, so the row counts must agree as
    // well.
    QCOMPARE(form.Grid()->model(), form.QueryModel(0));
    QCOMPARE(form.Grid()->model()->rowCount(), form.QueryModel(0)->RecordCount());
    saveScreenshot(&form, QStringLiteral("report_pattern_grid"));

    // Taken as a modifiable reference, since the test plants a variable of its own below.
    TRVariables &variables = form.Engine()->variables();
    QCOMPARE(variables.value(QStringLiteral("FilterName")), QVariant(QStringLiteral("It's")));
    QVERIFY(variables.names().contains(QStringLiteral(" Zelmar")));
    QVERIFY(variables.names().contains(QStringLiteral(" CurrentOrg Params")));
    // A variable set by someone else keeps its name and loses its value at the next evaluation.
    variables.set(QStringLiteral("Stale"), QStringLiteral("old"));
    QCOMPARE(form.Pattern()->EvalScriptText(QString(), QStringLiteral("Result = DocID + '|' + MultiSelect;")),
             QStringLiteral("5, 7|true"));
    // A value alone would not tell a cleared variable from a missing one; found shows that the
    // name is still there.
    bool found = false;
    QCOMPARE(variables.value(QStringLiteral("Stale"), &found), QVariant());
    QVERIFY(found);
}

void TestReportPatternForms::flightsOfTheGetAddressBecomeVariables()
{
    // Any target other than /flights gets status 500, which serves the failure case at the end.
    FakeHttpServer server([](const FakeHttpRequest &request) {
        FakeHttpReply reply;
        if (request.target == "/flights") {
            reply.body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><flights>"
                         "<flight><date>01.03.2024</date><number>B2 731</number></flight>"
                         "<flight><date>02.03.2024</date><number>B2 735</number></flight></flights>";
        } else {
            reply.status = 500;
            reply.reason = "Internal Server Error";
        }
        return reply;
    });
    TFormBaseReportPatternInt form;
    form.ReportCode = QStringLiteral("ROWS");
    // Sets up the report without showing a window, which is enough for evaluating scripts.
    form.SetupReport();
    form.WebAddress = server.url(QStringLiteral("/flights"));
    // The address is fetched during the evaluation. Two flights fill date1 to number2; date3 and
    // number30 lie beyond them and give empty texts, so the joined result ends in two bars.
    QCOMPARE(form.Pattern()->EvalScriptText(QString(), QStringLiteral(
                 "Result = [date1, number1, date2, number2, date3, number30].join('|');")),
             QStringLiteral("01.03.2024|B2 731|02.03.2024|B2 735||"));
    // One evaluation makes one request, however many of the flight variables the script reads.
    QCOMPARE(server.requests.size(), 1);
    QCOMPARE(server.requests.first().method, QByteArray("GET"));

    // A failed fetch stops the evaluation with its message.
    form.WebAddress = server.url(QStringLiteral("/broken"));
    // This script uses no flight variable and still fails, so the fetch does not depend on what
    // the script needs.
    QVERIFY_THROWS_EXCEPTION(EFWError, form.Pattern()->EvalScriptText(QString(), QStringLiteral("Result = '';")));
}

void TestReportPatternForms::archiveWritesTheFileBeforeItsRecord()
{
    TFormBaseReportPatternInt form;
    form.ReportCode = QStringLiteral("ROWS");
    form.DocIds = QVariantList{5, 7};
    form.SetupReport();
    // An empty prepared report will do, because only the file's name and the record are checked.
    const TRPreparedReport report;

    // With no archive folder set, archiving is switched off: the call returns false and leaves no
    // record.
    SetReportsFolderSave(env->session(), QString());
    QVERIFY(!form.ArchivePreparedReport(QStringLiteral("Печать"), report));
    QVERIFY(archived().isEmpty());

    QTemporaryDir archive;
    SetReportsFolderSave(env->session(), archive.path());
    QVERIFY(form.ArchivePreparedReport(QStringLiteral("Печать"), report));
    const QStringList files = QDir(archive.path()).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    // The name is the report's name plus year, month, day, hour, minute and second, as in
    // Rows_2024_03_01_10_30_00.fp3.
    QVERIFY2(QRegularExpression(QStringLiteral("^Rows_\\d{4}_\\d\\d_\\d\\d_\\d\\d_\\d\\d_\\d\\d\\.fp3$"))
                 .match(files.first()).hasMatch(),
             qPrintable(files.first()));
    // The record holds the bare file name without its folder, and of the ids 5 and 7 just the
    // first.
    QCOMPARE(archived(), QStringList{files.first() + QStringLiteral("|Печать|5")});

    // A folder that cannot take the file: the failure names the path and no record is kept.
    const QString missing = archive.filePath(QStringLiteral("missing/deeper"));
    // Neither "missing" nor the folder below it exists, so the file cannot be created there.
    SetReportsFolderSave(env->session(), missing);
    QString failure;
    try {
        form.ArchivePreparedReport(QStringLiteral("Печать"), report);
    } catch (const EFWError &e) {
        failure = e.message();
    }
    // If nothing was thrown, failure is still empty and this check fails, so the exception itself
    // is covered too.
    QVERIFY2(failure.contains(missing), qPrintable(failure));
    // The one record is that of the successful call above. Writing the file before the record is
    // what keeps a failed write from leaving an entry without a file.
    QCOMPARE(archived().size(), 1);
}

void TestReportPatternForms::exportReportPdfWritesTheNamedFile()
{
    // Written here and not in init(), so the slots that ran earlier see Rows without a template.
    // The title prints a variable and the data band prints one line for each row of the query.
    putFile(folder.filePath(QStringLiteral("Rows/Rows.fr3")), R"(<?xml version="1.0" encoding="UTF-8"?>
<zelmarReport version="1" name="Rows">
  <page width="210" height="297" orientation="portrait" left="15" top="10" right="10" bottom="10"/>
  <dataset name="SQLDataset"/>
  <band type="reportTitle" name="Title" height="10">
    <text left="0" top="0" width="185" height="8">Filter [FilterName]</text>
  </band>
  <band type="masterData" name="Rows" dataset="SQLDataset" height="6">
    <text left="0" top="0" width="185" height="6">Row [SQLDataset.NAME]</text>
  </band>
</zelmarReport>
)");
    QTemporaryDir out;
    // A static call that needs no form from the caller. It returns the full path, made of the
    // output folder, the given name and ".pdf".
    const QString path = TFormBaseReportPatternInt::ExportReportPdf(nullptr, 5, QStringLiteral("Rows_5"), nullptr,
        QStringLiteral("ROWS"), 0, QVariant(), QString(), QStringLiteral("It's"), QString(), out.path());
    QCOMPARE(path, out.filePath(QStringLiteral("Rows_5.pdf")));
    const QString text = pdfText(path);
    QVERIFY2(text.contains(QStringLiteral("Filter It's")), qPrintable(text));
    // Found in the text only if the query ran and its rows reached the data band.
    QVERIFY2(text.contains(QStringLiteral("Row RDB$PAGES")), qPrintable(text));

    // The same through the report registry.
    LookupReportClass(QStringLiteral("TFormBaseReportPatternInt"))
        .ExportReportPdf(5, QStringLiteral("ByRegistry"), nullptr, QStringLiteral("ROWS"), 0, QVariant(), 0, QString(),
                         QString(), QString(), QString(), false, out.path());
    // The different name makes sure that this file comes from the registry call and not from the
    // direct one.
    QVERIFY(QFile::exists(out.filePath(QStringLiteral("ByRegistry.pdf"))));
}

void TestReportPatternForms::pivotFieldsFollowTheColumns()
{
    TpdReportColumnList columns(env->session());
    // Makes a column from the few properties that matter to the pivot. ShowInPivot is 1 for all of
    // them, so AddToPivot alone decides which are taken.
    auto add = [&columns](int num, const char *field, int addToPivot, int pivotType, int columnType) {
        // The column is constructed with its list and needs no separate call to add it.
        auto *c = new TpdReportColumn(&columns);
        c->SetNum(num);
        c->SetFieldName(QString::fromUtf8(field));
        c->SetName(QStringLiteral("Поле ") + QString::fromUtf8(field));
        c->SetAddToPivot(addToPivot);
        c->SetShowInPivot(1);
        // As the checks below show, index 1 is the column area, 2 the row area, 3 the filter area
        // and 4 the data area.
        c->PivotColumnType()->SetValueIndex(pivotType);
        c->ColumnType()->SetValueIndex(columnType);
    };
    // SUMMA is added first but has number 5. The fields must follow the numbers, not the order of
    // adding: CURRENCY 1, KIND 2, ORG 4, SUMMA 5, with NOTE left out.
    add(5, "SUMMA", 1, 4, 1);
    add(1, "CURRENCY", 1, 2, 0);
    add(2, "KIND", 1, 1, 0);
    add(3, "NOTE", 0, 2, 0);
    add(4, "ORG", 1, 3, 0);
    PivotEngine engine;
    TFormBaseReportPatternInt::BuildPivotFields(engine, columns);
    QStringList fields;
    for (int i = 0; i < engine.fieldCount(); ++i)
        fields << engine.field(i).fieldName;
    QCOMPARE(fields, (QStringList{"CURRENCY", "KIND", "ORG", "SUMMA"}));
    QCOMPARE(engine.field(engine.fieldOf("CURRENCY")).area, PivotArea::Row);
    QCOMPARE(engine.field(engine.fieldOf("KIND")).area, PivotArea::Column);
    QCOMPARE(engine.field(engine.fieldOf("ORG")).area, PivotArea::Filter);
    QCOMPARE(engine.field(engine.fieldOf("SUMMA")).area, PivotArea::Data);
    // SUMMA is the one column with type index 1 and gets a number format; KIND has index 0 and
    // gets none.
    QCOMPARE(engine.field(engine.fieldOf("SUMMA")).format, QStringLiteral(",0.######"));
    QCOMPARE(engine.field(engine.fieldOf("SUMMA")).caption, QStringLiteral("Поле SUMMA"));
    QVERIFY(engine.field(engine.fieldOf("KIND")).format.isEmpty());

    // No column marked for the pivot: no fields.
    TpdReportColumnList none(env->session());
    auto *c = new TpdReportColumn(&none);
    c->SetFieldName(QStringLiteral("A"));
    TFormBaseReportPatternInt::BuildPivotFields(engine, none);
    // The engine still held four fields from the first call, so zero also proves that building
    // starts by dropping the old ones.
    QCOMPARE(engine.fieldCount(), 0);
}

QTEST_MAIN(TestReportPatternForms)
#include "tst_report_pattern_forms.moc"
