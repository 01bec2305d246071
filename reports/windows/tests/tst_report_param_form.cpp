// The parameter report form on a real database: its settings page, the mandatory check, the
// variables of scripts and templates, the archive texts and the per-user values file.
#include <reports/windows/form_base_report_pattern.h>
#include <reports/windows/reports_windows.h>

#include "report_pattern_test_util.h"

#include <reports/engine/rpt_engine.h>
#include <reports/engine/rpt_prepared.h>
#include <reports/engine/rpt_template.h>
#include <reports/report_pattern.h>

#include <flow/flow_reports.h>

#include <forms/base/form_base_mdi.h>
#include <forms/grid/vertical_grid.h>
#include <forms/params/param_objects.h>
#include <forms/tests/forms_testing.h>

#include <refbooks/sprstd_constants.h>

#include <core/base/fw_tray.h>
#include <core/model/zelmar_bin.h>
#include <core/sql/sd_query_model.h>

#include <testing/widget_test.h>

#include <QFile>
#include <QLabel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace zelmar::testing;

namespace {

// The form with its template and archive steps in reach of the test.
class ParamFormProbe : public TFormBaseReportPattern
{
public:
    using TFormBaseReportPattern::FillArchiveRecord;
    using TFormBaseReportPattern::frReportGetValue;
};

// Builds one line of a report's .info file: fifteen tab-separated columns closed by CRLF. The
// first four are id, kind, script name and caption, the sixth is the setting, the seventh the
// mandatory flag and the ninth the archive info number; the others are the same for all rows.
QByteArray infoLine(int id, int kind, const char *nameEng, const char *name, const char *setting, int notNull,
                    int infoNum)
{
    // For infoLine(2, 0, "A", "Первое", "", 1, 0) the columns are 2, 0, A, Первое, two empty ones,
    // 1, an empty one, 0, four more zeros, an empty one and -1. A tab too few or too many would
    // move the later values into their neighbours' columns.
    return QByteArray::number(id) + '\t' + QByteArray::number(kind) + '\t' + nameEng + '\t' + name + "\t\t" + setting
           + '\t' + QByteArray::number(notNull) + "\t\t" + QByteArray::number(infoNum) + "\t0\t0\t0\t0\t\t-1\r\n";
}

} // namespace

// The slots that open a form do so on one of the five small report bundles written by init(). They
// set parameters by position in the .info file and check the pages, variables, records or files
// that result.
class TestReportParamForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this before each slot, so a slot starts with a new environment and with bundle
    // files written afresh.
    void init()
    {
        env = std::make_unique<FormsTestEnv>();
        QVERIFY2(env->isValid(), qPrintable(env->errorString()));
        useReportFolder(*env, folder.path());
        SetFormFolder(env->session(), env->formFolder());
        // The second column names the bundle's folder and the stem of its files, as in
        // Par/Par.sqlib. The tenth is the code the slots put into ReportCode, such as PAR.
        putFile(folder.filePath(QStringLiteral("Reports.list")),
                "50\tPar\tWith parameters\t\t1\t0\t\t\t0\tPAR\t\t0\t0\t0\t0\r\n"
                "51\tMust\tMandatory\t\t1\t0\t\t\t0\tMUST\t\t0\t0\t0\t0\r\n"
                "52\tBare\tNo parameters\t\t1\t0\t\t\t0\tBARE\t\t0\t0\t0\t0\r\n"
                "53\tDat\tDates\t\t1\t0\t\t\t0\tDAT\t\t0\t0\t0\t0\r\n"
                "54\tBad\tBroken query\t\t1\t0\t\t\t0\tBAD\t\t0\t0\t0\t0\r\n");
        // The script's Result is the SQL text to run, here a statement that yields one row with
        // one column.
        const QByteArray one = "Result = 'select 1 as n from rdb$database';\r\n";
        // Bare gets a script but no .info file, and so has no parameters to show. Par and Must get
        // their .info files below.
        for (const char *name : {"Par/Par.sqlib", "Must/Must.sqlib", "Bare/Bare.sqlib"})
            putFile(folder.filePath(QLatin1String(name)), one);
        // The slots address these rows by position from 0: Cat 0, Txt 1, DatBeg 2, Lst 3, Num1 4,
        // Org 5. A row inserted in between would shift those numbers. Num1 alone has an info
        // number.
        putFile(folder.filePath(QStringLiteral("Par/Par.info")),
                infoLine(1, 12, "Cat", "Отбор", "", 0, 0) + infoLine(2, 0, "Txt", "Текст", "", 0, 0)
                    + infoLine(3, 3, "DatBeg", "Дата начала", "", 0, 0) + infoLine(4, 13, "Lst", "Список", "", 0, 0)
                    + infoLine(5, 0, "Num1", "Номер", "", 0, 1)
                    + infoLine(6, 2, "Org", "Организация", "6001,TpdOrg,Name", 0, 0));
        // Three rows: only the first has both the date and the time asked for.
        putFile(folder.filePath(QStringLiteral("Dat/Dat.sqlib")),
                "Result = \"select n from (select 1 as n, cast('2024-03-01' as date) as d, cast('10:30:00' as time) as t "
                "from rdb$database union all select 2, cast('2024-03-02' as date), cast('10:30:00' as time) "
                "from rdb$database union all select 3, cast('2024-03-01' as date), cast('11:00:00' as time) "
                "from rdb$database) where d = :D and t = :T\";\r\n");
        // The names D and T have to match the :D and :T placeholders in the statement above, since
        // the values are bound by name.
        putFile(folder.filePath(QStringLiteral("Dat/Dat.info")),
                infoLine(1, 3, "D", "Дата", "", 0, 0) + infoLine(2, 4, "T", "Время", "", 0, 0));
        // The script itself evaluates normally; it is the database that rejects the statement,
        // because the table does not exist.
        putFile(folder.filePath(QStringLiteral("Bad/Bad.sqlib")), "Result = 'select n from no_such_table';\r\n");
        putFile(folder.filePath(QStringLiteral("Bad/Bad.info")), infoLine(1, 0, "Txt", "Текст", "", 0, 0));
        // Txt at position 0 may stay empty, while A and B at positions 1 and 2 are mandatory.
        putFile(folder.filePath(QStringLiteral("Must/Must.info")),
                infoLine(1, 0, "Txt", "Текст", "", 0, 0) + infoLine(2, 0, "A", "Первое", "", 1, 0)
                    + infoLine(3, 0, "B", "Второе", "", 1, 0));
    }
    void cleanup()
    {
        // The report folder and the bundle mode are set without a session, so dropping the
        // environment would not reset them for the next slot.
        ReportsFolder().clear();
        SetBundleMode(true);
        // The environment goes last. The forms are locals of the slots, so they are already
        // destroyed when their session disappears.
        env.reset();
    }

    void withoutParametersTheFirstReportPageShows();
    void emptyMandatoryValuesKeepTheSettingsPage();
    void valuesBecomeScriptAndTemplateVariables();
    void dateAndTimeParametersSelectTheirRows();
    void aFailedQueryShowsItsError();
    void archiveRecordTakesSummaryAndInfoTexts();
    void settingsListRoundTrip();
    void theShellOpensReportNodesWithTheForm();

private:
    std::unique_ptr<FormsTestEnv> env;
    // One directory serves the whole run; init() overwrites the bundle files in it each time.
    QTemporaryDir folder;
};

void TestReportParamForm::withoutParametersTheFirstReportPageShows()
{
    // ReportCode has to be set before show(), because showing the form sets up the report that the
    // code names.
    TFormBaseReportPattern form;
    form.ReportCode = QStringLiteral("BARE");
    form.resize(800, 500);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTabWidget *pages = form.PageControl();
    QVERIFY(!pages->isTabVisible(TFormBaseReport::PageSettings));
    QCOMPARE(form.ActivePage(), int(TFormBaseReport::PageGrid));
    // Nobody asked for a page here: with no parameters to fill in, the first query has already run
    // when the form appears.
    QVERIFY(form.QueryModel(0));
    QCOMPARE(form.QueryModel(0)->RecordCount(), 1);
    saveScreenshot(&form, QStringLiteral("report_param_form_bare"));
}

void TestReportParamForm::emptyMandatoryValuesKeepTheSettingsPage()
{
    QStringList hints;
    // Title and text are joined with a bar so that one comparison covers both. The earlier
    // notifier is kept to be put back at the end.
    auto previous = SetTrayHintNotifier([&](const QString &title, const QString &text, TBalloonIcon, int) {
        hints << title + QLatin1Char('|') + text;
    });
    TFormBaseReportPattern form;
    form.ReportCode = QStringLiteral("MUST");
    form.resize(800, 500);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    VerticalGrid *grid = form.VGridSettings();
    // Grid row 0 is a heading, so grid rows are not parameter positions and are looked up by name
    // instead.
    QCOMPARE(grid->rowCaption(0), QStringLiteral("Выберите значения фильтров"));
    const int a = grid->rowByName(QStringLiteral("A"));
    const int b = grid->rowByName(QStringLiteral("B"));
    // The caption is built from the row's number, its name and a star for a mandatory value: A is
    // the second parameter, hence "2. Первое*".
    QCOMPARE(grid->rowCaption(a), QStringLiteral("2. Первое*"));
    // set-up checks without messages
    QVERIFY(hints.isEmpty());
    // Focus starts on the optional row, so finding it on A later shows that the failed check moved
    // it there.
    grid->setFocusedRow(grid->rowByName(QStringLiteral("Txt")));

    hints.clear();
    QVERIFY(!form.SelectPage(TFormBaseReport::PageGrid, true));
    QCOMPARE(form.ActivePage(), int(TFormBaseReport::PageSettings));
    QVERIFY(!hints.isEmpty());
    // Both A and B are empty, yet the last hint names A, the first of them. The error style below
    // is set on both rows.
    QCOMPARE(hints.last(), QStringLiteral("Заполните обязательные поля|Не заполнено поле \"2. Первое*\""));
    QCOMPARE(grid->rowStyle(a), VerticalGridRowStyle::Error);
    QCOMPARE(grid->rowStyle(b), VerticalGridRowStyle::Error);
    QCOMPARE(grid->focusedRow(), a);
    saveScreenshot(&form, QStringLiteral("report_param_form_mandatory"));

    // filled, the page may be left and the rows are normal again
    form.ParamEditor()->SetValue(1, QStringLiteral("x"));
    // Positions 1 and 2 are A and B. Txt at position 0 stays empty and must not hold the page
    // back.
    form.ParamEditor()->SetValue(2, QStringLiteral("y"));
    QVERIFY(form.SelectPage(TFormBaseReport::PageGrid, true));
    QCOMPARE(grid->rowStyle(a), VerticalGridRowStyle::Content);
    QVERIFY(form.SummaryPanel()->text().contains(QStringLiteral("(Первое = x) ")));
    // the visit refreshed the rows; a changed value asks for the next refresh
    QVERIFY(!form.NeedsRefresh);
    // The value is changed from the settings page, as a user would do it; the change alone has to
    // raise NeedsRefresh.
    QVERIFY(form.SelectPage(TFormBaseReport::PageSettings, true));
    form.ParamEditor()->SetValue(0, QStringLiteral("t"));
    QVERIFY(form.NeedsRefresh);
    // The test's notifier holds a reference to the local hints list, so it must not stay installed
    // after this function returns.
    SetTrayHintNotifier(previous);
}

void TestReportParamForm::valuesBecomeScriptAndTemplateVariables()
{
    ParamFormProbe form;
    form.ReportCode = QStringLiteral("PAR");
    form.resize(800, 500);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    TParamEditor *editor = form.ParamEditor();
    editor->SetValue(1, QStringLiteral("abc"));
    editor->SetValue(2, QStringLiteral("01.03.2024"));
    // A parameter may hold several values at once; the checks below show how the script, the
    // template and frReportGetValue each see this list.
    editor->SetValue(3, QVariantList{10, 11});
    // 1 March 2024 is day 45352 counted from 30 December 1899. Of the list 10, 11 the script
    // variable Lst carries just the first value.
    TReportPattern *pattern = form.Pattern();
    // the date is a day number in the script, the text a string
    QCOMPARE(pattern->EvalScriptText(QStringLiteral("probe"), QStringLiteral("Result = String(DatBeg) + '|' + Txt + '|' + Lst;")),
             QStringLiteral("45352|abc|10"));
    const TRVariables &variables = form.Engine()->variables();
    // The leading space belongs to the name, so a lookup without it would not match.
    QVERIFY(variables.names().contains(QStringLiteral(" ReportParams")));
    // the template's variables are the texts as they stand, printed without quotes
    QCOMPARE(variables.value(QStringLiteral("PARAM_DatBeg")).toString(), QStringLiteral("01.03.2024"));
    QCOMPARE(variables.value(QStringLiteral("PARAM_Txt")).toString(), QStringLiteral("abc"));
    // A list becomes one template variable per element, numbered from 0: 10 goes to PARAM_Lst0 and
    // 11 to PARAM_Lst1.
    QCOMPARE(variables.value(QStringLiteral("PARAM_Lst0")).toString(), QStringLiteral("10"));
    QCOMPARE(variables.value(QStringLiteral("PARAM_Lst1")).toString(), QStringLiteral("11"));
    // Cat is of kind 12 and carries no value, so it yields no variable.
    QVERIFY(!variables.contains(QStringLiteral("PARAM_Cat")));
    // A single title band is enough, as it prints once and needs no dataset.
    form.Engine()->setReportTemplate(TRTemplate::loadXml(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><zelmarReport version=\"1\" name=\"P\">"
        "<band type=\"reportTitle\" name=\"T\" height=\"6\"><text left=\"0\" top=\"0\" width=\"150\" height=\"6\">"
        "Текст: [PARAM_Txt], с [PARAM_DatBeg]</text></band></zelmarReport>",
        QStringLiteral("probe.frf")));
    // dump() puts a printed text in quotes. Searching with both quotes included therefore matches
    // the whole text and would reveal extra quotes around a value.
    const QString printed = form.Engine()->prepare().dump();
    QVERIFY2(printed.contains(QStringLiteral("\"Текст: abc, с 01.03.2024\"")), qPrintable(printed));

    // "param_" names give the row's value as it stands; any other goes to the shared values
    QVariant value;
    QVERIFY(form.frReportGetValue(QStringLiteral("param_Txt"), value));
    QCOMPARE(value.toString(), QStringLiteral("abc"));
    QVERIFY(form.frReportGetValue(QStringLiteral("param_Lst"), value));
    QCOMPARE(value.toList(), (QVariantList{10, 11}));
    // The three names are an unknown parameter, the prefix in the wrong case and the row without a
    // value. Both variants start as "unset", so a write made by just one of the calls would show
    // up as a difference.
    for (const QString &name : {QStringLiteral("param_Nope"), QStringLiteral("PARAM_Txt"), QStringLiteral("param_Cat")}) {
        QVariant mine(QStringLiteral("unset"));
        QVariant common(QStringLiteral("unset"));
        QCOMPARE(form.frReportGetValue(name, mine), form.GetCommonValue(name, common));
        QCOMPARE(mine, common);
    }
    saveScreenshot(&form, QStringLiteral("report_param_form_values"));
}

void TestReportParamForm::dateAndTimeParametersSelectTheirRows()
{
    TFormBaseReportPattern form;
    form.ReportCode = QStringLiteral("DAT");
    form.resize(800, 500);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Values are given as the texts a user types; the bound query parameters still have to match a
    // date and a time column.
    form.ParamEditor()->SetValue(0, QStringLiteral("01.03.2024"));
    form.ParamEditor()->SetValue(1, QStringLiteral("10:30"));
    QVERIFY(form.SelectPage(TFormBaseReport::PageGrid, true));
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join('\n')));
    QVERIFY(form.QueryModel(0));
    QCOMPARE(form.QueryModel(0)->RecordCount(), 1);
    // The value 1 identifies the row with both 2024-03-01 and 10:30; rows 2 and 3 each match only
    // one of the two conditions. The unquoted alias n comes back in upper case.
    QCOMPARE(form.QueryModel(0)->Value(0, QStringLiteral("N")).toInt(), 1);
    saveScreenshot(&form, QStringLiteral("report_param_form_dates"));

    // another day and time select the other rows; an empty date selects none
    const struct
    {
        const char *date;
        const char *time;
        int rows;
    } cases[] = {{"02.03.2024", "10:30", 1}, {"01.03.2024", "11:00", 1}, {"", "10:30", 0}};
    // 02.03.2024 with 10:30 finds row 2, and 01.03.2024 with 11:00 finds row 3. The empty date
    // matches nothing, because comparing a column with NULL is not true for any row.
    for (const auto &c : cases) {
        // Going back to the settings first makes the next SelectPage a real change of page, which
        // is when the changed values are applied.
        QVERIFY(form.SelectPage(TFormBaseReport::PageSettings, true));
        form.ParamEditor()->SetValue(0, QString::fromLatin1(c.date));
        form.ParamEditor()->SetValue(1, QString::fromLatin1(c.time));
        QVERIFY(form.SelectPage(TFormBaseReport::PageGrid, true));
        QCOMPARE(form.QueryModel(0)->RecordCount(), c.rows);
    }
    // The empty date has to give an empty result, not a database error message.
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join('\n')));
}

void TestReportParamForm::aFailedQueryShowsItsError()
{
    TFormBaseReportPattern form;
    form.ReportCode = QStringLiteral("BAD");
    form.resize(800, 500);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.SelectPage(TFormBaseReport::PageGrid, true);
    // constLast() needs a non-empty list, so this check has to come first.
    QVERIFY(!env->messages().isEmpty());
    QVERIFY2(env->messages().constLast().contains(QLatin1String("NO_SUCH_TABLE"), Qt::CaseInsensitive),
             qPrintable(env->messages().join('\n')));
}

void TestReportParamForm::archiveRecordTakesSummaryAndInfoTexts()
{
    ParamFormProbe form;
    form.ReportCode = QStringLiteral("PAR");
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.ParamEditor()->SetValue(1, QStringLiteral("abc"));
    form.ParamEditor()->SetValue(4, QStringLiteral("N-7"));
    // The record is only filled in memory here and is not stored.
    TpdReports record(env->session());
    form.FillArchiveRecord(record);
    // Filters takes the filled rows as "caption: value". Num1 is left out, as its info number 1
    // sends N-7 to Info1 instead.
    QCOMPARE(record.Filters(), QStringLiteral("Текст: abc"));
    QCOMPARE(record.Info1(), QStringLiteral("N-7"));
    QCOMPARE(record.Info2(), QString());
    form.ParamEditor()->SetValue(2, QStringLiteral("01.03.2024"));
    // Filling the same record again replaces the text instead of adding to it; the two parts are
    // separated by two spaces.
    form.FillArchiveRecord(record);
    QCOMPARE(record.Filters(), QStringLiteral("Текст: abc  Дата начала: 01.03.2024"));
    saveScreenshot(&form, QStringLiteral("report_param_form_archive"));
}

void TestReportParamForm::settingsListRoundTrip()
{
    // The path depends on the report code, so a form that is never shown supplies it. That form is
    // gone before the file is written.
    QString path;
    {
        TFormBaseReportPattern probe;
        probe.ReportCode = QStringLiteral("PAR");
        path = NamedTextLocalPath(probe.GetSettingsListPath());
    }
    // Gone matches no parameter of the report. The Org line has a third column, the id that
    // belongs to its text.
    putFile(path, "Gone\tstale\r\nTxt\tabc\r\nOrg\tАльфа\t0\r\n");
    {
        TFormBaseReportPattern form;
        form.ReportCode = QStringLiteral("PAR");
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(ParamText(*form.ParamEditor(), 1), QStringLiteral("abc"));
        // For Org the id is restored into ParamIDs, while the stored text Альфа is not shown.
        QCOMPARE(ParamText(*form.ParamEditor(), 5), QString());
        QCOMPARE(form.ParamSet()->ParamIDs.value(5), QStringLiteral("0"));
        form.ParamEditor()->SetValue(2, QStringLiteral("01.03.2024"));
        saveScreenshot(&form, QStringLiteral("report_param_form_settings"));
        // The values are written by the time this block ends, so the file is read only after it.
        form.close();
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // A name the report does not know is dropped on saving and does not survive the round trip.
    QVERIFY2(!text.contains(QStringLiteral("Gone")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Txt\tabc")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("DatBeg\t01.03.2024")), qPrintable(text));

    // A new form has to pick up the date from the file, as nothing else carries it over from the
    // closed one.
    TFormBaseReportPattern again;
    again.ReportCode = QStringLiteral("PAR");
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    QCOMPARE(ParamText(*again.ParamEditor(), 2), QStringLiteral("01.03.2024"));
}

void TestReportParamForm::theShellOpensReportNodesWithTheForm()
{
    RegisterReportsWindows();
    QVERIFY(LookupFormClass(QStringLiteral("TFormBaseReportPattern")));
    // Comparing the addresses proves that the name leads to this very class and not to a base
    // class or a namesake.
    QCOMPARE(LookupFormClass(QStringLiteral("TFormBaseReportPattern")), &TFormBaseReportPattern::staticMetaObject);
}

// The slots show widgets, so the generated main() has to create a full application object. The
// .moc include is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestReportParamForm)
#include "tst_report_param_form.moc"
