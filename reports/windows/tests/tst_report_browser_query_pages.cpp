// The report pattern form's browser page (XML of query 1, style sheet, GET and POST to a local
// HTTP server) and its query-editing page, on a real database.
#include <reports/windows/form_base_report_pattern_int.h>
#include <reports/windows/report_browser_page.h>
#include <reports/windows/report_query_page.h>
#include <reports/windows/reports_windows.h>

#include "report_pattern_test_util.h"

#include <reports/report_pattern.h>

#include <flow/exchange/flow_web_xml.h>

#include <forms/base/form_browser.h>
#include <forms/grid/data_grid.h>
#include <forms/tests/forms_testing.h>

#include <refbooks/sprstd_constants.h>

#include <core/base/fw_exceptions.h>
#include <core/model/zelmar_bin.h>
#include <core/sql/sd_query.h>
#include <core/sql/sd_query_model.h>
#include <core/sql/sd_session.h>
#include <core/system/sys_pd_routines.h>

#include <testing/fake_http.h>
#include <testing/widget_test.h>

// Drives the browser page and the query page of the report pattern form as a user would and checks
// what comes out: written files, messages, requests received by a local server, and rows in a real
// database. Each test starts from a new database environment and a temporary report folder, writes
// the scripts it needs there, then opens a form on them. Query 1 has to be run into its model
// before the browser page can build a document, and a document has to be built before anything is
// posted. Handlers and modes shared by the whole process are swapped during a test and put back in
// cleanup.
#define signals Q_SIGNALS
// The editor's header is written with Qt's lowercase keywords, so both are defined around its
// include and undefined straight after, which leaves the two words free as ordinary names below.
#define slots Q_SLOTS
#include <Qsci/qsciscintilla.h>
#undef signals
#undef slots

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace zelmar::testing;

namespace {

// A statement of rows from the database's one-row table: each row's values as SQL literals.
QByteArray rowsScript(const QStringList &columns, const QList<QStringList> &rows)
{
    // Each row becomes one select, and the selects are joined into a single statement. A row must
    // hold at least as many values as there are columns, since the values are picked by column
    // index.
    QStringList selects;
    for (int r = 0; r < rows.size(); ++r) {
        QStringList values;
        // The quotes are escaped because the statement itself stands inside a quoted script
        // literal: column NUM with value A gives cast(\'A\' as varchar(20)) as NUM. A value must
        // therefore hold no quote of its own and fit into 20 characters.
        for (int c = 0; c < columns.size(); ++c)
            values << QStringLiteral("cast(\\'%1\\' as varchar(20)) as %2").arg(rows[r][c], columns[c]);
        selects << QStringLiteral("select ") + values.join(QStringLiteral(", ")) + QStringLiteral(" from rdb$database");
    }
    // "union all" keeps rows that are alike, which a plain "union" would merge into one.
    return (QStringLiteral("Result = '") + selects.join(QStringLiteral(" union all ")) + QStringLiteral("';\r\n"))
        .toUtf8();
}

QByteArray readAll(const QString &path)
{
    // A file that cannot be opened reads as empty, so a missing file fails the comparison that
    // follows. Where absence itself is the point, the tests ask QFileInfo::exists instead.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Clicks the button of the open message box.
void answerBox(QMessageBox::StandardButton button)
{
    // To be called before the step that opens the box, because that step blocks until the box is
    // answered. A different modal window is closed, so that the test does not hang on it. The box
    // must offer the given button, as button() returns null for one it lacks.
    answerModal([button](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            box->button(button)->click();
        else
            modal->close();
    });
}

} // namespace

// The forms are locals of the test functions or of their helpers' callers, so they are gone before
// cleanup takes away the folder and the database they work on.
class TestReportBrowserQueryPages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test function and before each data row, so no rows or scripts
    // carry over from one case to the next.
    void init()
    {
        env = std::make_unique<FormsTestEnv>();
        QVERIFY2(env->isValid(), qPrintable(env->errorString()));
        folder = std::make_unique<QTemporaryDir>();
        // Puts the session in place, turns bundle mode off and points the reports folder at the
        // temporary one; the definitions written below are found through it.
        useReportFolder(*env, folder->path());
        // A browser report in the folder "Docs", and a grid report with a detail query.
        putFile(folder->filePath(QStringLiteral("Reports.list")),
                "40\tWeb\tWeb\t\t0\t0\t\tDocs\t1\tWEB\t\t0\t0\t0\t0\r\n"
                "41\tLines\tLines\t\t1\t0\t\t\t0\tLINES\t\t0\t0\t0\t0\r\n");
        // A script is a small program whose Result is the SQL text. This one is the main query of
        // WEB; the tests add query 1 as Web.sqlib1 when they need it.
        putFile(web(QStringLiteral("Web.sqlib")), "Result = 'select 1 as n from rdb$database';\r\n");
        // The scripts of LINES give the query page its three datasets: index 0 SQLDataset, 1
        // SQLDatasetDetail and 2 SQLDataset1. Their texts differ ("master", "from file", "select
        // 2") so that a test can tell which one was loaded or run.
        putFile(lines(QStringLiteral("Lines.sqlib")), "Result = 'select 1 as id, \\'master\\' as name from rdb$database';\r\n");
        putFile(lines(QStringLiteral("Lines_detail.sqlib")),
                "Result = 'select 1 as parent_id, \\'from file\\' as name from rdb$database';\r\n");
        putFile(lines(QStringLiteral("Lines.sqlib1")), "Result = 'select 2 as n from rdb$database';\r\n");
        infos.clear();
        // Messages are collected instead of shown, so no box blocks the run and a test can compare
        // the exact texts.
        previousInfo = SetShowInfoHandler([this](const QString &text) { infos << text; });
        // Setting a handler returns the one before it. The null is there just to learn that value,
        // which goes back at once; a test that expects a question sets its own handler.
        previousAsk = SetAskYesNoHandler(nullptr);
        SetAskYesNoHandler(previousAsk);
    }
    void cleanup()
    {
        // Both handlers go back first: the message handler writes into this object, and a question
        // handler set by a test may refer to locals that no longer exist.
        SetShowInfoHandler(previousInfo);
        SetAskYesNoHandler(previousAsk);
        // The administrator flag, the reports folder and the bundle mode are process-wide, so a
        // value left behind would change which pages and scripts the next test sees.
        BrxAdminMode() = false;
        ReportsFolder().clear();
        SetBundleMode(true);
        folder.reset();
        env.reset();
    }

    void rowsBecomeTheDocument_data();
    void rowsBecomeTheDocument();
    void commentsPrecedeTheRoot();
    void styleSheetGivesTheHtmlPage();
    void dateChangesReplaceTheDateParameter();
    void getRunsTheQueriesWithTheFetchedFlights();
    void postStatusesAreTold();
    void confirmedPostRunsTheBoundScriptAndArchives();
    void queryPageAddThenCompile();
    void changedScriptAsksBeforeAnotherDataset();
    void detailDatasetRunsItsDetailQuery();
    void refreshDoesNothingOnTheQueryPage();
    void bundleModeKeepsTheQueryPageReadOnly();

private:
    // WEB is listed under the folder "Docs", so its files lie in Docs/Web/, while those of LINES
    // lie directly in Lines/.
    QString web(const QString &file) const { return folder->filePath(QStringLiteral("Docs/Web/") + file); }
    QString lines(const QString &file) const { return folder->filePath(QStringLiteral("Lines/") + file); }
    // The document of query 1 as the page writes it, from the root element on.
    QByteArray documentBody(const QByteArray &text) const
    {
        // Finds the end of the last comment, since the fixed comments stand before the root
        // element. A text without comments is returned whole.
        const qsizetype at = text.indexOf("-->", text.lastIndexOf("<!--"));
        return at < 0 ? text : text.mid(at + 3).trimmed();
    }
    // The report shown on its query page, the administrator toggle down.
    std::unique_ptr<TFormBaseReportPatternInt> queryForm(const QString &code)
    {
        // The flag has to be up before the form is set up; without it the query page's tab stays
        // hidden, as styleSheetGivesTheHtmlPage checks.
        BrxAdminMode() = true;
        auto form = std::make_unique<TFormBaseReportPatternInt>();
        form->ReportCode = code;
        form->resize(900, 500);
        form->show();
        // QVERIFY returns from its function without a value and cannot stand in one that returns a
        // form, so a failure here is told as a warning and shows in the caller's checks.
        if (!form->SelectPage(TFormBaseReportPatternInt::PageQuery, true))
            qWarning("The query page was not selected");
        return form;
    }
    std::unique_ptr<TFormBaseReportPatternInt> webForm()
    {
        // This form is not shown, so SetupReport is called by hand; the tests that show their form
        // make no such call.
        auto form = std::make_unique<TFormBaseReportPatternInt>();
        form->ReportCode = QStringLiteral("WEB");
        form->SetupReport();
        return form;
    }
    std::unique_ptr<FormsTestEnv> env;
    std::unique_ptr<QTemporaryDir> folder;
    QStringList infos;
    TShowInfoHandler previousInfo;
    TAskYesNoHandler previousAsk;
};

void TestReportBrowserQueryPages::rowsBecomeTheDocument_data()
{
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QByteArray>("document");
    // The column names carry the structure. The value of ROOT0 names the root element; DOC_ROOT1
    // gives an element DOC, and a change of its value starts a new one; a plain name such as NUM
    // becomes a child element holding the value.
    const QStringList doc = {QStringLiteral("ROOT0"), QStringLiteral("DOC_ROOT1"), QStringLiteral("NUM")};
    // The second row's unchanged record value clears the write flag: its NUM is skipped.
    QTest::newRow("one record") << doc << QList<QStringList>{{"docs", "1", "A"}, {"docs", "1", "B"}}
                                << QByteArray("<docs><DOC><NUM>A</NUM></DOC></docs>");
    // The same columns as above with the record value changing from 1 to 2, so the second row
    // opens its own DOC.
    QTest::newRow("two records") << doc << QList<QStringList>{{"docs", "1", "A"}, {"docs", "2", "B"}}
                                 << QByteArray("<docs><DOC><NUM>A</NUM></DOC><DOC><NUM>B</NUM></DOC></docs>");
    // A new group goes beside the group before it, not into that group's last item.
    QTest::newRow("two levels")
        << QStringList{QStringLiteral("ROOT0"), QStringLiteral("GROUP_CHILD1"), QStringLiteral("ITEM_CHILD2"),
                       QStringLiteral("NAME")}
        << QList<QStringList>{{"g", "g1", "i1", "a"}, {"g", "g1", "i2", "b"}, {"g", "g2", "i3", "c"}}
        << QByteArray("<g><GROUP><ITEM><NAME>a</NAME></ITEM><ITEM><NAME>b</NAME></ITEM></GROUP>"
                      "<GROUP><ITEM><NAME>c</NAME></ITEM></GROUP></g>");
    // The suffix _CDATA is cut from the element's name and the value is written unescaped in a
    // CDATA section, so "<" and "&" stay as they are.
    QTest::newRow("cdata") << QStringList{QStringLiteral("ROOT0"), QStringLiteral("DOC_ROOT1"),
                                          QStringLiteral("COMMENT_CDATA")}
                           << QList<QStringList>{{"docs", "1", "x < y & z"}}
                           << QByteArray("<docs><DOC><COMMENT><![CDATA[x < y & z]]></COMMENT></DOC></docs>");
}

void TestReportBrowserQueryPages::rowsBecomeTheDocument()
{
    QFETCH(QStringList, columns);
    QFETCH(QList<QStringList>, rows);
    QFETCH(QByteArray, document);
    // The script has to be on disk before the query is run. Query 1 is the one the browser page
    // turns into XML.
    putFile(web(QStringLiteral("Web.sqlib1")), rowsScript(columns, rows));
    auto form = webForm();
    form->RunQueryIntoModel(1, false);
    form->BrowserPage()->BuildBrowserPage(false);
    const QByteArray text = readAll(web(QStringLiteral("Web.xml")));
    // The comments before the root are cut off first, so the expected text in the data table holds
    // just the elements.
    QCOMPARE(documentBody(text), document);
    // The view shows the written document.
    QCOMPARE(form->BrowserPage()->Browser()->Location(), QUrl::fromLocalFile(web(QStringLiteral("Web.xml"))));
    // The XML is shown as source, tags included, so the whole document can be searched for in the
    // view's plain text.
    QVERIFY(form->BrowserPage()->Browser()->PlainText().contains(QString::fromUtf8(document)));
}

void TestReportBrowserQueryPages::commentsPrecedeTheRoot()
{
    const QStringList columns = {QStringLiteral("ROOT0"), QStringLiteral("DOC_ROOT1")};
    putFile(web(QStringLiteral("Web.sqlib1")), rowsScript(columns, {{"docs", "1"}}));
    auto form = webForm();
    form->RunQueryIntoModel(1, false);

    // The comment script is read at each build, so it can be changed between two builds without
    // running query 1 again. Its result goes between the comment marks as it stands, spaces
    // included.
    putFile(web(QStringLiteral("Web.xmlinfo")), "Result = ' Заказы за день ';");
    form->BrowserPage()->BuildBrowserPage(false);
    QByteArray text = readAll(web(QStringLiteral("Web.xml")));
    QVERIFY2(text.startsWith("<?xml version = '1.0' encoding='utf-8'?>"), text.constData());
    const qsizetype info = text.indexOf(QStringLiteral("<!-- Заказы за день -->").toUtf8());
    const qsizetype maker = text.indexOf(QStringLiteral("<!-- Подготовлено с помощью программы Зелмар www.marvint.by-->").toUtf8());
    const qsizetype root = text.indexOf("<docs>");
    // Checks the order of three parts: the script's comment, the fixed comment, the root element.
    // The first must be above zero because the XML declaration opens the file.
    QVERIFY2(info > 0 && maker > info && root > maker, text.constData());

    // An empty comment script leaves only the fixed comment.
    putFile(web(QStringLiteral("Web.xmlinfo")), "Result = '';");
    form->BrowserPage()->BuildBrowserPage(false);
    text = readAll(web(QStringLiteral("Web.xml")));
    QCOMPARE(text.count("<!--"), 1);
    QVERIFY(text.indexOf("<!-- Подготовлено") < text.indexOf("<docs>"));

    // No rows: nothing is written.
    QFile::remove(web(QStringLiteral("Web.xml")));
    // The condition is false for each row, so the query still has its column but gives no records.
    // The old file was removed first, or its presence would prove nothing.
    putFile(web(QStringLiteral("Web.sqlib1")), "Result = 'select \\'d\\' as ROOT0 from rdb$database where 1 = 0';");
    form->RunQueryIntoModel(1, false);
    form->BrowserPage()->BuildBrowserPage(false);
    QVERIFY(!QFileInfo::exists(web(QStringLiteral("Web.xml"))));

    // A nesting level that is not a whole number from 1 stops the build with the column's name.
    putFile(web(QStringLiteral("Web.sqlib1")),
            rowsScript({QStringLiteral("ROOT0"), QStringLiteral("LINE_CHILD0")}, {{"docs", "1"}}));
    // The query itself runs without trouble, since LINE_CHILD0 is an ordinary column name to the
    // database; the level 0 is refused when the document is built.
    form->RunQueryIntoModel(1, false);
    QString failure;
    try {
        form->BrowserPage()->BuildBrowserPage(false);
    } catch (const EFWError &e) {
        failure = e.message();
    }
    QVERIFY2(failure.contains(QStringLiteral("LINE_CHILD0")) && failure.contains(QStringLiteral("_CHILD")),
             qPrintable(failure));
}

void TestReportBrowserQueryPages::styleSheetGivesTheHtmlPage()
{
    putFile(web(QStringLiteral("Web.sqlib1")),
            rowsScript({QStringLiteral("ROOT0"), QStringLiteral("DOC_ROOT1"), QStringLiteral("NUM")}, {{"docs", "1", "A7"}}));
    // The administrator flag is down here, which is why the browser tab is visible and the query
    // tab is not.
    TFormBaseReportPatternInt form;
    form.ReportCode = QStringLiteral("WEB");
    form.resize(900, 500);
    form.show();
    QVERIFY(form.PageControl()->isTabVisible(TFormBaseReportPatternInt::PageBrowser));
    QCOMPARE(form.PageControl()->tabText(TFormBaseReportPatternInt::PageBrowser), QStringLiteral("Браузер"));
    QVERIFY(!form.PageControl()->isTabVisible(TFormBaseReportPatternInt::PageQuery));
    // Entering the page refreshes and shows the XML.
    QVERIFY(form.SelectPage(TFormBaseReportPatternInt::PageBrowser, true));
    TReportBrowserPage *page = form.BrowserPage();
    QCOMPARE(page->Browser()->Location(), QUrl::fromLocalFile(web(QStringLiteral("Web.xml"))));

    // Without a style sheet the HTML button shows the XML too.
    page->Action(QStringLiteral("ToolButtonHtml"))->trigger();
    QCOMPARE(page->Browser()->Location(), QUrl::fromLocalFile(web(QStringLiteral("Web.xml"))));
    // The style sheet is looked for at the moment the button is pressed: the same button showed
    // the XML a step earlier and now gives Web.html.
    putFile(web(QStringLiteral("style.xsl")),
            "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
            "<xsl:output method=\"html\"/><xsl:template match=\"/\"><html><body><p>Номер <xsl:value-of "
            "select=\"/docs/DOC/NUM\"/></p></body></html></xsl:template></xsl:stylesheet>");
    page->Action(QStringLiteral("ToolButtonHtml"))->trigger();
    QCOMPARE(page->Browser()->Location(), QUrl::fromLocalFile(web(QStringLiteral("Web.html"))));
    QVERIFY2(page->Browser()->PlainText().contains(QStringLiteral("Номер A7")), qPrintable(page->Browser()->PlainText()));
    // The refresh builds without the style sheet.
    form.ActRefreshExecute();
    QCOMPARE(page->Browser()->Location(), QUrl::fromLocalFile(web(QStringLiteral("Web.xml"))));

    // "Сохранить" writes the shown document where the chooser says.
    const QString saved = folder->filePath(QStringLiteral("saved.xml"));
    QString filter;
    // The chooser is one shared function for all forms. It is kept, replaced by one that notes the
    // filter and answers with a fixed path, and put back right after the click, before a failing
    // check could leave the function while the replacement still refers to its locals.
    const TFormBaseReportPatternInt::TExportFileChooser chooser = TFormBaseReportPatternInt::ExportFileChooser();
    TFormBaseReportPatternInt::ExportFileChooser() = [&](QWidget *, const QString &, const QString &f) {
        filter = f;
        return saved;
    };
    page->Action(QStringLiteral("ToolButtonSaveWeb"))->trigger();
    TFormBaseReportPatternInt::ExportFileChooser() = chooser;
    QVERIFY(filter.contains(QStringLiteral("XML файл (*.xml)")));
    // The file saved last was shown as XML, after the refresh had left the HTML view, so the saved
    // text must hold the element and not the transformed page.
    QVERIFY2(readAll(saved).contains("<NUM>A7</NUM>"), readAll(saved).constData());
    saveScreenshot(&form, QStringLiteral("report_browser_page"));
}

void TestReportBrowserQueryPages::dateChangesReplaceTheDateParameter()
{
    // An address without parameters gets its date after "?", written as day, month, year: 1 March
    // 2024 becomes 01.03.2024.
    QCOMPARE(TReportBrowserPage::AddressOnDate(QStringLiteral("http://h/f"), QDate(2024, 3, 1)),
             QStringLiteral("http://h/f?date=01.03.2024"));
    // Both old date parameters go, the other parameter stays and the new date is put at the end.
    QCOMPARE(TReportBrowserPage::AddressOnDate(QStringLiteral("http://h/f?x=1&date=01.01.2024&date=2"), QDate(2024, 3, 1)),
             QStringLiteral("http://h/f?x=1&date=01.03.2024"));
    QCOMPARE(TReportBrowserPage::AddressOnDate(QStringLiteral("http://h/f?x=1"), QDate(2024, 3, 1)),
             QStringLiteral("http://h/f?x=1&date=01.03.2024"));

    auto form = webForm();
    TReportBrowserPage *page = form->BrowserPage();
    // Nothing is requested in this test; just the text of the address is worked on. Typing into
    // the field also sets the form's WebAddress.
    page->GetAddress()->setText(QStringLiteral("http://127.0.0.1:1/flights"));
    QCOMPARE(form->WebAddress, QStringLiteral("http://127.0.0.1:1/flights"));
    // Unchecked, the date changes nothing.
    page->DateBox()->setDate(QDate(2024, 2, 1));
    QCOMPARE(page->GetAddress()->text(), QStringLiteral("http://127.0.0.1:1/flights"));
    page->OnDate()->setChecked(true);
    // Two changes in a row must leave one date parameter, that of the second change, and not a
    // growing list.
    page->DateBox()->setDate(QDate(2024, 3, 1));
    page->DateBox()->setDate(QDate(2024, 3, 2));
    QCOMPARE(page->GetAddress()->text(), QStringLiteral("http://127.0.0.1:1/flights?date=02.03.2024"));
    QCOMPARE(form->WebAddress, page->GetAddress()->text());
}

void TestReportBrowserQueryPages::getRunsTheQueriesWithTheFetchedFlights()
{
    // The reply depends on the date in the address, so the number found in the document shows
    // which request it was built from: 735 with the date, 731 without.
    FakeHttpServer server([](const FakeHttpRequest &request) {
        FakeHttpReply reply;
        reply.body = request.target.contains("date=02.03.2024")
            ? QByteArray("<flights><flight><number>B2 735</number></flight></flights>")
            : QByteArray("<flights><flight><number>B2 731</number></flight></flights>");
        return reply;
    });
    // The flight's number reaches the query as a bound value.
    putFile(web(QStringLiteral("Web.sqlib1")),
            "Result = 'select \\'docs\\' as ROOT0, 1 as DOC_ROOT1, cast(:number1 as varchar(20)) as NUM "
            "from rdb$database';");
    auto form = webForm();
    TReportBrowserPage *page = form->BrowserPage();
    page->GetAddress()->setText(server.url(QStringLiteral("/flights")));
    // The button does the whole chain: it fetches the flights, runs the queries with their values
    // and writes Web.xml. The test runs no query and builds no page by itself.
    page->Action(QStringLiteral("tbGet"))->trigger();
    QVERIFY2(readAll(web(QStringLiteral("Web.xml"))).contains("<NUM>B2 731</NUM>"), readAll(web(QStringLiteral("Web.xml"))).constData());
    // The date is put into the address while the box is checked, so the second fetch asks for
    // /flights?date=02.03.2024 and the file is written anew.
    page->OnDate()->setChecked(true);
    page->DateBox()->setDate(QDate(2024, 3, 2));
    page->Action(QStringLiteral("tbGet"))->trigger();
    QVERIFY(readAll(web(QStringLiteral("Web.xml"))).contains("<NUM>B2 735</NUM>"));
    QCOMPARE(server.requests.last().target, QByteArray("/flights?date=02.03.2024"));
}

void TestReportBrowserQueryPages::postStatusesAreTold()
{
    // One path for each outcome: /busy answers 503, /fail answers 500, and /stall takes the
    // request and leaves it unanswered.
    FakeHttpServer server([](const FakeHttpRequest &request) {
        FakeHttpReply reply;
        if (request.target == "/busy") {
            reply.status = 503;
            reply.reason = "Service Unavailable";
        } else if (request.target == "/fail") {
            reply.status = 500;
            reply.reason = "Internal Server Error";
        } else if (request.target == "/stall") {
            reply.stall = true;
        }
        return reply;
    });
    putFile(web(QStringLiteral("Web.sqlib1")),
            rowsScript({QStringLiteral("ROOT0"), QStringLiteral("DOC_ROOT1"), QStringLiteral("NUM")}, {{"docs", "1", "A"}}));
    auto form = webForm();
    TReportBrowserPage *page = form->BrowserPage();
    // Nothing shown: nothing sent.
    page->PostAddress()->setText(server.url(QStringLiteral("/fail")));
    // No document has been built yet, so the click ends before a request is made, although an
    // address is set.
    page->tbPostClick();
    QVERIFY(server.requests.isEmpty());

    form->RunQueryIntoModel(1, false);
    page->BuildBrowserPage(false);
    int asked = 0;
    // Counts the questions. Confirmation is for a successful sending, so the count must still be 0
    // after each of the failures below.
    SetAskYesNoHandler([&asked](const QString &, TQuestionKind) {
        ++asked;
        return true;
    });
    page->Action(QStringLiteral("tbPost"))->trigger();
    // 500 is told as an unknown error and 503 as a server error, each with its code. The request
    // did reach the server, with the XML in a form-encoded body.
    QCOMPARE(infos, QStringList{QStringLiteral("Неизвестная ошибка. Код 500")});
    QCOMPARE(server.requests.size(), 1);
    QCOMPARE(server.requests.first().method, QByteArray("POST"));
    QCOMPARE(server.requests.first().headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
    QVERIFY2(server.requests.first().body.contains("<NUM>A</NUM>"), server.requests.first().body.constData());

    // The list gathers messages over the whole test, so it is emptied to let the next comparison
    // see just the new one.
    infos.clear();
    page->PostAddress()->setText(server.url(QStringLiteral("/busy")));
    page->Action(QStringLiteral("tbPost"))->trigger();
    QCOMPARE(infos, QStringList{QStringLiteral("Ошибка сервера. Код ответа 503")});
    QCOMPARE(asked, 0);

    // A peer that never answers ends the request at the total time-out with a clear message.
    const int oldTotal = WebTotalTimeoutSeconds();
    // The time-out is a process-wide setting, lowered to one second so that the stalled request
    // ends soon. It is restored before the checks, since a failing check leaves the function at
    // once.
    WebTotalTimeoutSeconds() = 1;
    page->PostAddress()->setText(server.url(QStringLiteral("/stall")));
    QString failure;
    try {
        // Called directly and not through its action, so that the exception reaches this try block
        // instead of having to cross Qt's signal delivery.
        page->tbPostClick();
    } catch (const EFWError &e) {
        failure = e.message();
    }
    WebTotalTimeoutSeconds() = oldTotal;
    QVERIFY2(failure.startsWith(QStringLiteral("Ошибка отправки ")) && failure.contains(QStringLiteral("Время ожидания истекло")),
             qPrintable(failure));
    QCOMPARE(asked, 0);
}

void TestReportBrowserQueryPages::confirmedPostRunsTheBoundScriptAndArchives()
{
    // The flight number holds a quote, a semicolon and a statement. Pasted into the SQL it would
    // end the literal; bound as a value it must arrive in the table letter for letter.
    FakeHttpServer server([](const FakeHttpRequest &request) {
        FakeHttpReply reply;
        if (request.target.startsWith("/flights"))
            reply.body = "<flights><flight><date>01.03.2024</date><number>O'Neil'; drop table brw_sent</number></flight></flights>";
        return reply;
    });
    env->session()->ExecDDL(QStringLiteral("create table brw_sent (id integer, note varchar(60))"));
    putFile(web(QStringLiteral("Web.sqlib1")),
            rowsScript({QStringLiteral("ROOT0"), QStringLiteral("DOC_ROOT1"), QStringLiteral("NUM")}, {{"docs", "1", "A"}}));
    // The fetched flight's text reaches the statement as a bound value.
    putFile(web(QStringLiteral("Web.updib")),
            "Result = 'insert into brw_sent (id, note) values (1, :number1); update brw_sent set id = id + 1';");
    auto form = webForm();
    TReportBrowserPage *page = form->BrowserPage();
    // The GET button is not pressed in this test; the value of :number1 comes from this address
    // all the same.
    page->GetAddress()->setText(server.url(QStringLiteral("/flights")));
    page->PostAddress()->setText(server.url(QStringLiteral("/post")));
    form->RunQueryIntoModel(1, false);
    page->BuildBrowserPage(false);
    const auto sentRows = [this] {
        std::unique_ptr<TSDQuery> q(env->session()->NewQuery());
        env->session()->ExecSQL(q.get(), QStringLiteral("select note from brw_sent order by id"), nullptr, nullptr);
        QStringList out;
        for (; !q->Eof(); q->Next())
            out << q->FieldValue(0).toString();
        // Ends the reading and drops whatever was not committed, so a row that is still found by a
        // later read had been committed by the page.
        env->session()->Rollback();
        return out;
    };
    const QString archiveFolder = web(QString());
    const auto archived = [&] {
        // The pattern asks for a date after the name: it matches Web01.03.2024.xml, with or
        // without something after the date, but not the working file Web.xml in the same folder.
        return QDir(archiveFolder).entryList({QStringLiteral("Web??.??.????*.xml")}, QDir::Files, QDir::Name);
    };

    QString question;
    // The document has already been sent when the question comes. Answering no means that the
    // script is not run and no copy is archived, as the next checks show.
    SetAskYesNoHandler([&question](const QString &text, TQuestionKind) {
        question = text;
        return false;
    });
    page->tbPostClick();
    QCOMPARE(question, QStringLiteral("Отправлено. Код ответа 200\r\n Подтвердить отправку? "));
    QVERIFY(sentRows().isEmpty());
    QVERIFY(archived().isEmpty());

    SetAskYesNoHandler([](const QString &, TQuestionKind) { return true; });
    page->tbPostClick();
    // Committed: the rollback after reading keeps the row.
    QCOMPARE(sentRows(), QStringList{QStringLiteral("O'Neil'; drop table brw_sent")});
    {
        // Both statements of the script ran.
        std::unique_ptr<TSDQuery> q(env->session()->NewQuery());
        env->session()->ExecSQL(q.get(), QStringLiteral("select id from brw_sent"), nullptr, nullptr);
        // The insert writes id 1 and the update adds 1, so 2 proves that the second statement ran
        // as well, and after the first.
        QCOMPARE(q->FieldValue(0).toInt(), 2);
        env->session()->Rollback();
    }
    const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    QCOMPARE(archived(), QStringList{QStringLiteral("Web") + today + QStringLiteral(".xml")});
    QVERIFY(readAll(archiveFolder + QStringLiteral("/Web") + today + QStringLiteral(".xml")).contains("<NUM>A</NUM>"));
    // A second sending the same day keeps the first copy.
    page->tbPostClick();
    // The plain dated name is taken by the first copy, so the second gets the time added: Web, the
    // date, then _hours_minutes_seconds.
    const QStringList two = archived();
    QCOMPARE(two.size(), 2);
    // Either entry may be the one with the time, because the check does not rely on how the two
    // names are sorted.
    QVERIFY2(QRegularExpression(QStringLiteral("^Web\\d\\d\\.\\d\\d\\.\\d{4}_\\d\\d_\\d\\d_\\d\\d\\.xml$")).match(two.last()).hasMatch()
                 || QRegularExpression(QStringLiteral("^Web\\d\\d\\.\\d\\d\\.\\d{4}_\\d\\d_\\d\\d_\\d\\d\\.xml$")).match(two.first()).hasMatch(),
             qPrintable(two.join(QLatin1Char(','))));

    // With SEND_XML_ARCHIVE the copy goes under that prefix.
    QTemporaryDir archive;
    // The value is put straight in front of the file name, hence the slash at its end. The commit
    // makes it outlast the rollbacks that follow.
    SetConstValue(env->session(), QStringLiteral("SEND_XML_ARCHIVE"), archive.path() + QStringLiteral("/"));
    env->session()->Commit();
    page->tbPostClick();
    // The new folder is empty, so this third copy of the day has the plain dated name again.
    QCOMPARE(QDir(archive.path()).entryList(QDir::Files), QStringList{QStringLiteral("Web") + today + QStringLiteral(".xml")});

    // A failing statement rolls back the whole script, writes no copy and ends silently.
    putFile(web(QStringLiteral("Web.updib")),
            "Result = 'insert into brw_sent (id, note) values (9, \\'lost\\'); insert into no_such_table values (1)';");
    // Set on this test's own session, which cleanup throws away, so it is not set back.
    env->session()->QuietErrors = true;
    bool silent = false;
    // The first statement is valid and the second names a table that does not exist. EAbort is
    // expected, the exception that ends an action without a message.
    try {
        page->tbPostClick();
    } catch (const EAbort &) {
        silent = true;
    }
    QVERIFY(silent);
    QCOMPARE(QDir(archive.path()).entryList(QDir::Files).size(), 1);
    // Three rows from the three confirmed sendings before this one; the row "lost" of the failed
    // script must not be among them.
    QCOMPARE(sentRows().size(), 3);
    QVERIFY(!sentRows().contains(QStringLiteral("lost")));
}

void TestReportBrowserQueryPages::queryPageAddThenCompile()
{
    // Raised before the form is made, since the tab is shown or hidden by it.
    BrxAdminMode() = true;
    TFormBaseReportPatternInt form;
    form.ReportCode = QStringLiteral("LINES");
    form.resize(900, 500);
    form.show();
    QVERIFY(form.PageControl()->isTabVisible(TFormBaseReportPatternInt::PageQuery));
    QCOMPARE(form.PageControl()->tabText(TFormBaseReportPatternInt::PageQuery), QStringLiteral("Редактирование запросов"));
    QVERIFY(form.SelectPage(TFormBaseReportPatternInt::PageQuery, true));
    TReportQueryPage *page = form.QueryPage();
    QCOMPARE(page->DatasetRow()->currentText(), QStringLiteral("SQLDataset"));
    QCOMPARE(page->DatasetRow()->count(), 3);
    // The path row shows the name with backslashes, whatever separator the disk uses.
    QVERIFY(page->PathRow()->text().endsWith(QStringLiteral("Lines\\Lines.sqlib")));
    QVERIFY(page->Editor()->text().contains(QStringLiteral("master")));
    // Loading a script into the editor must not count as a change, or choosing another dataset
    // would ask about a text nobody touched.
    QVERIFY(!page->ScriptChanged());
    QVERIFY(!page->ReadOnlyNote()->isVisible());

    // The new text replaces the loaded one and marks the script as changed. It has to compile as
    // it stands, which the next step checks.
    page->Action(QStringLiteral("ToolButtonAdd"))->trigger();
    QCOMPARE(page->Editor()->text(), TReportQueryPage::EmptyQueryScript());
    QVERIFY(page->ScriptChanged());
    page->Action(QStringLiteral("ToolButtonCompile"))->trigger();
    QCOMPARE(page->Footer()->text(), QStringLiteral("Compiled"));

    // A compile error names its position and puts the cursor on its line.
    page->Editor()->setText(QStringLiteral("var a = 1;\nResult = ;\n"));
    page->Action(QStringLiteral("ToolButtonCompile"))->trigger();
    QVERIFY2(page->Footer()->text().contains(QStringLiteral("  Position: 2")), qPrintable(page->Footer()->text()));
    int line = -1;
    int column = -1;
    page->Editor()->getCursorPosition(&line, &column);
    QCOMPARE(line, 1);

    page->SetScriptStyle(QStringLiteral("stSQL"));
    QCOMPARE(page->StyleRow()->currentText(), QStringLiteral("stSQL"));
    // Find asks "Find text" and selects the next occurrence.
    page->Editor()->setCursorPosition(0, 0);
    // Prepared before the action, because the dialog blocks until it is closed. A failing check
    // inside leaves just this inner function, not the test.
    answerModal([](QWidget *modal) {
        auto *dialog = qobject_cast<QInputDialog *>(modal);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Find text"));
        dialog->setTextValue(QStringLiteral("Result"));
        dialog->accept();
    });
    page->Action(QStringLiteral("aFind"))->trigger();
    QCOMPARE(page->Editor()->selectedText(), QStringLiteral("Result"));
    // A text that does not occur is answered with false and not with an error.
    QVERIFY(!page->FindText(QStringLiteral("nowhere")));
    saveScreenshot(&form, QStringLiteral("report_query_page"));
}

void TestReportBrowserQueryPages::changedScriptAsksBeforeAnotherDataset()
{
    const auto shown = queryForm(QStringLiteral("LINES"));
    TFormBaseReportPatternInt &form = *shown;
    TReportQueryPage *page = form.QueryPage();
    // Kept to show later that a discarded change did not reach the file.
    const QByteArray original = readAll(lines(QStringLiteral("Lines.sqlib")));

    // Cancel keeps the dataset and the text.
    page->Editor()->setText(QStringLiteral("Result = 'changed';"));
    // The answer is prepared first; the change of the row on the next line opens the box and waits
    // for it.
    answerBox(QMessageBox::Cancel);
    page->DatasetRow()->setCurrentIndex(2);
    // The row had already moved to 2 when the question came, so Cancel has to move it back to 0 as
    // well as keep the text.
    QCOMPARE(page->DatasetRow()->currentIndex(), 0);
    QCOMPARE(page->Editor()->text(), QStringLiteral("Result = 'changed';"));

    // No discards the change and loads the other script.
    answerBox(QMessageBox::No);
    page->DatasetRow()->setCurrentIndex(2);
    QCOMPARE(page->DatasetRow()->currentText(), QStringLiteral("SQLDataset1"));
    QVERIFY(page->PathRow()->text().endsWith(QStringLiteral("Lines.sqlib1")));
    QVERIFY(page->Editor()->text().contains(QStringLiteral("select 2 as n")));
    QVERIFY(!page->ScriptChanged());
    QCOMPARE(readAll(lines(QStringLiteral("Lines.sqlib"))), original);

    // Yes saves it into the file of the dataset it was written for.
    page->Editor()->setText(QStringLiteral("Result = 'select 3 as n from rdb$database';"));
    answerBox(QMessageBox::Yes);
    page->DatasetRow()->setCurrentIndex(0);
    // The text goes to Lines.sqlib1, the file of the dataset being left, and not to that of index
    // 0, which is just being chosen.
    QCOMPARE(readAll(lines(QStringLiteral("Lines.sqlib1"))), QByteArray("Result = 'select 3 as n from rdb$database';"));
    // Index 0 still shows "master", as the change made there earlier was dropped by No.
    QVERIFY(page->Editor()->text().contains(QStringLiteral("master")));

    // An unchanged script asks nothing.
    page->DatasetRow()->setCurrentIndex(1);
    QCOMPARE(page->DatasetRow()->currentText(), QStringLiteral("SQLDatasetDetail"));
}

void TestReportBrowserQueryPages::detailDatasetRunsItsDetailQuery()
{
    const auto shown = queryForm(QStringLiteral("LINES"));
    TFormBaseReportPatternInt &form = *shown;
    TReportQueryPage *page = form.QueryPage();
    page->DatasetRow()->setCurrentIndex(1);
    QCOMPARE(page->DatasetRow()->currentText(), QStringLiteral("SQLDatasetDetail"));
    // The editor's text runs, not the file's.
    page->Editor()->setText(QStringLiteral("Result = 'select 7 as parent_id, \\'from editor\\' as name from rdb$database';"));
    page->Action(QStringLiteral("ToolButtonRun"))->trigger();
    QCOMPARE(infos.size(), 1);
    // The time differs from run to run, so the message is matched by pattern with digits in its
    // place.
    QVERIFY2(QRegularExpression(QStringLiteral("^Время выполнения: \\d+ милисек\\.$")).match(infos.first()).hasMatch(),
             qPrintable(infos.first()));
    // The second argument asks for the detail model of query 0, where the rows of SQLDatasetDetail
    // belong.
    TSDQueryModel *rows = form.QueryModel(0, true);
    QVERIFY(rows);
    QCOMPARE(rows->RecordCount(), 1);
    QCOMPARE(rows->Value(0, QStringLiteral("NAME")).toString(), QStringLiteral("from editor"));
    QCOMPARE(page->Pages()->currentIndex(), 1);
    // The grid must show the very model the form holds, not a copy, with the two columns of the
    // editor's query.
    QCOMPARE(page->Results()->model(), static_cast<QAbstractItemModel *>(rows));
    QCOMPARE(page->Results()->columnCount(), 2);
    saveScreenshot(&form, QStringLiteral("report_query_page_results"));
}

void TestReportBrowserQueryPages::refreshDoesNothingOnTheQueryPage()
{
    BrxAdminMode() = true;
    TFormBaseReportPatternInt form;
    form.ReportCode = QStringLiteral("LINES");
    form.show();
    // Entering the grid page loads the rows, which gives "master" as the starting point.
    QVERIFY(form.SelectPage(TFormBaseReportPatternInt::PageGrid, true));
    QCOMPARE(form.QueryModel(0)->Value(0, QStringLiteral("NAME")).toString(), QStringLiteral("master"));
    // The file is changed behind the form's back, so that a query run by the refresh would show up
    // as "again".
    putFile(lines(QStringLiteral("Lines.sqlib")), "Result = 'select 1 as id, \\'again\\' as name from rdb$database';\r\n");
    QVERIFY(form.SelectPage(TFormBaseReportPatternInt::PageQuery, true));
    form.Action(QStringLiteral("actRefresh"))->trigger();
    QCOMPARE(form.QueryModel(0)->Value(0, QStringLiteral("NAME")).toString(), QStringLiteral("master"));
    // Elsewhere the refresh runs the queries.
    QVERIFY(form.SelectPage(TFormBaseReportPatternInt::PageGrid, true));
    form.Action(QStringLiteral("actRefresh"))->trigger();
    QCOMPARE(form.QueryModel(0)->Value(0, QStringLiteral("NAME")).toString(), QStringLiteral("again"));
}

void TestReportBrowserQueryPages::bundleModeKeepsTheQueryPageReadOnly()
{
    // Setup turned bundle mode off for the folder on disk; here the definitions come from bundle
    // entries, so it goes on again before the form is made.
    SetBundleMode(true);
    // The list and the script are put in as entries under their names, the script's with a leading
    // backslash and its folder. No file named Pack is written to disk.
    ZelmarBin().Put(QStringLiteral("Reports.list"), QStringLiteral("42\tPack\tPack\t\t1\t0\t\t\t0\tPACK\t\t0\t0\t0\t0\r\n"));
    ZelmarBin().Put(QStringLiteral("\\Pack\\Pack.sqlib"), QStringLiteral("Result = 'select 5 as n from rdb$database';"));
    const auto shown = queryForm(QStringLiteral("PACK"));
    TFormBaseReportPatternInt &form = *shown;
    TReportQueryPage *page = form.QueryPage();
    QVERIFY(page->Editor()->text().contains(QStringLiteral("select 5 as n")));
    QVERIFY(page->Editor()->isReadOnly());
    QVERIFY(page->ReadOnlyNote()->isVisible());
    QVERIFY(!page->ReadOnlyNote()->text().isEmpty());
    // The editor is read-only and the save button is off, and the note must be visible and hold a
    // text, so that the user learns the reason.
    QVERIFY(!page->Action(QStringLiteral("ToolButtonSaveScript"))->isEnabled());
    // Compiling and running still work on the bundle's text.
    page->Action(QStringLiteral("ToolButtonCompile"))->trigger();
    QCOMPARE(page->Footer()->text(), QStringLiteral("Compiled"));
    saveScreenshot(&form, QStringLiteral("report_query_page_bundle"));
}

// Supplies main with an application object, which the widgets need. The include after it brings in
// the meta-object code of the test class, as that class is declared in a source file.
QTEST_MAIN(TestReportBrowserQueryPages)
#include "tst_report_browser_query_pages.moc"
