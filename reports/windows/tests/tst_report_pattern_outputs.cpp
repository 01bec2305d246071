// The report pattern form's outputs and pages on a real database: the class operations and
// their output kinds (printer, PDF, XLSX, mail to a local SMTP server), the missing-template
// text, the pivot page, the row documents and the demo report of the program's bundle.
#include <reports/windows/form_base_report_pattern_int.h>
#include <reports/windows/reports_windows.h>

#include "report_pattern_test_util.h"

#include <reports/engine/rpt_engine.h>
#include <reports/engine/rpt_mail.h>
#include <reports/engine/rpt_template.h>
#include <reports/report_pattern.h>
#include <reports/report_registry.h>

#include <flow/flow_operations.h>

#include <forms/grid/chart_view.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/pivot_engine.h>
#include <forms/grid/pivot_grid.h>
#include <forms/base/form_base_db.h>
#include <forms/grid/grid_layout.h>
#include <forms/tests/forms_testing.h>

#include <refbooks/refbooks.h>
#include <refbooks/sprstd_constants.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>
#include <core/model/zelmar_bin.h>
#include <core/sql/sd_query.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query_model.h>
#include <core/system/sys_pd_tree.h>
#include <core/system/sys_smtp.h>

#include <testing/fake_smtp.h>
#include <testing/widget_test.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QTabBar>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace zelmar::testing;

namespace {

// The report pattern forms alive now (hidden instances must not stay behind).
int livePatternForms()
{
    // allWidgets() also returns hidden and parentless widgets, so a form that a print or export
    // left behind is counted although nobody sees it. A form that the calling test holds on its
    // own stack counts as well, which is why the comparisons with 0 stand only in tests without
    // such a form.
    int count = 0;
    for (QWidget *w : QApplication::allWidgets()) {
        if (qobject_cast<TFormBaseReportPatternInt *>(w))
            ++count;
    }
    return count;
}

// One masterData band bound to SQLDataset, so the engine prints one "Line ..." text for each row
// of the query. The word "Line" is literal and lets the tests look for "Line EUR" or count "Line
// USD" in the text taken from a PDF.
const QByteArray RowsTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<zelmarReport version="1" name="Statement">
  <page width="210" height="297" orientation="portrait" left="15" top="10" right="10" bottom="10"/>
  <dataset name="SQLDataset"/>
  <band type="masterData" name="Rows" dataset="SQLDataset" height="6">
    <text left="0" top="0" width="185" height="6">Line [SQLDataset.CURRENCY] [SQLDataset.SUMMA]</text>
  </band>
</zelmarReport>
)";

} // namespace

// Qt Test runs init() and cleanup() around every test function and every data row, so each gets a
// new environment and the same report files. The form's hooks are static and outlive both form and
// environment; a test that replaces one relies on cleanup() to put it back.
class TestReportPatternOutputs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // The environment comes first because the report folder setup and the form folder both
        // work on it and on its session.
        env = std::make_unique<FormsTestEnv>();
        QVERIFY2(env->isValid(), qPrintable(env->errorString()));
        useReportFolder(*env, folder.path());
        SetFormFolder(env->session(), env->formFolder());
        // A template report with its pivot and chart, one without a template, and one whose
        // rows carry documents.
        putFile(folder.filePath(QStringLiteral("Reports.list")),
                "40\tOut\tStatement\t\t1\t1\t\t\t0\tOUT\t\t0\t1\t1\t0\r\n"
                "41\tBare\tBare\t\t0\t1\t\t\t0\tBARE\t\t0\t0\t0\t0\r\n"
                "42\tDocs\tDocs\t\t1\t0\t\t\t0\tDOCS\t\t0\t0\t0\t0\r\n");
        // The script assigns the SQL text to Result. rdb$database has one row, so each select adds
        // exactly one: USD 0.1, USD 0.2, EUR 1234.57 and USD 0.7. Other tests rely on these
        // numbers: three "Line USD" texts in print, a USD sum of 1 and a EUR sum of 1234.57 in the
        // pivot.
        putFile(folder.filePath(QStringLiteral("Out/Out.sqlib")),
                "Result = \"select cast('USD' as varchar(3)) as currency, cast(0.1 as numeric(15,2)) as summa from rdb$database \"\r\n"
                "  + \"union all select cast('USD' as varchar(3)), cast(0.2 as numeric(15,2)) from rdb$database \"\r\n"
                "  + \"union all select cast('EUR' as varchar(3)), cast(1234.57 as numeric(15,2)) from rdb$database \"\r\n"
                "  + \"union all select cast('USD' as varchar(3)), cast(0.7 as numeric(15,2)) from rdb$database\";\r\n");
        // Captions and roles of the two query fields. The pivot test expects one row field
        // captioned "Валюта" and one data field from these lines, so a change here must be matched
        // there.
        putFile(folder.filePath(QStringLiteral("Out/Out.column")),
                "1\tВалюта\tCURRENCY\t80\t\t0\t1\t0\t0\t0\t\t\t0\t0\t0\t0\t1\t1\t2\t\t0\t0\r\n"
                "2\tСумма\tSUMMA\t80\t\t0\t2\t1\t0\t0\t\t\t0\t0\t0\t0\t1\t1\t4\t\t0\t0\r\n");
        // This text becomes the title above the pivot; the pivot test compares it word for word.
        putFile(folder.filePath(QStringLiteral("Out/Out.an_memo")), "Result = 'Суммы по валютам';\r\n");
        putFile(folder.filePath(QStringLiteral("Out/Out.fr3")), RowsTemplate);
        // BARE gets a query but no .fr3 file next to it, which is what leads the form to its
        // missing-template text.
        putFile(folder.filePath(QStringLiteral("Bare/Bare.sqlib")), "Result = 'select 1 as n from rdb$database';\r\n");
        // The two rows differ in their document key: row 0 has doc_id 0 and must be refused, row 1
        // has 77 and must open. Both carry the same flow_proc_in_id, so DOC_ID alone decides
        // between them.
        putFile(folder.filePath(QStringLiteral("Docs/Docs.sqlib")),
                "Result = 'select 1 as id, 0 as doc_id, 5 as flow_proc_in_id from rdb$database "
                "union all select 2, 77, 5 from rdb$database';\r\n");
    }
    // Tests put lambdas into the static hooks that capture their local variables by reference.
    // Those locals are gone when the test function returns, so the hooks must be replaced here
    // before another test can call them. The environment is released last, after the settings that
    // init() or a test changed are back.
    void cleanup()
    {
        TFormBaseReportPatternInt::ExportFileChooser() = savedChooser;
        TFormBaseReportPatternInt::DefaultPrinterSetup() = nullptr;
        TFormBaseReportPatternInt::RowDocumentOpener() = savedOpener;
        TRSetSmtpSettingsProvider(nullptr);
        ReportsFolder().clear();
        SetBundleMode(true);
        env.reset();
    }
    void initTestCase()
    {
        savedChooser = TFormBaseReportPatternInt::ExportFileChooser();
        savedOpener = TFormBaseReportPatternInt::RowDocumentOpener();
    }

    void printReportMakesEachOutputKind();
    void printReportMailsThePdfToTheServer();
    void printReportFreesItsFormAfterAFailure();
    void showReportOpensAnMdiChildOrAModalForm();
    void missingTemplateSaysSoOnTheShownFormOnly();
    void pivotPageSumsExactlyWithOneChartPointPerRow();
    void rowDocumentsOpenOnlyWithBothKeys();
    void theDemoReportOfTheBundleOpensFromItsNode();
    void templatePrintAndFolderSaveFollowTheArchiveSetting();
    void saveMenuListsFileFolderAndEachExport();
    void sheetsKeepTheirLayoutsInGridFiles();
    void engineProgressGoesToTheMainSession();
    void zoomTextsBecomeFactors_data();
    void zoomTextsBecomeFactors();

private:
    // The archive records as "file|oper" lines.
    QStringList archived() { return archiveRecords(env->session(), QStringLiteral("file_name, oper")); }
    // Lives for one test: made in init() and released in cleanup(). A form on a test's stack is
    // destroyed before that, when the test function returns.
    std::unique_ptr<FormsTestEnv> env;
    // Unlike env this lasts for the whole run, and files written by one test are still there in
    // the next. init() rewrites the files it names, so the script that the failure test breaks on
    // purpose is whole again afterwards.
    QTemporaryDir folder;
    TFormBaseReportPatternInt::TExportFileChooser savedChooser;
    TFormBaseReportPatternInt::TRowDocumentOpener savedOpener;
};

// Runs the same report through the registered class operations with only the output kind changed,
// and checks the file each kind leaves. The operations are found by class name, as for a caller
// that does not include the form.
void TestReportPatternOutputs::printReportMakesEachOutputKind()
{
    QTemporaryDir out;
    QStringList proposed;
    // Stands in for the file dialog: it notes the name the form proposes and answers with that
    // name inside the temporary folder. The list therefore shows both the naming rule and how
    // often the chooser was asked.
    TFormBaseReportPatternInt::ExportFileChooser() = [&](QWidget *, const QString &name, const QString &) {
        proposed << name;
        return out.filePath(name);
    };
    TReportClass ops = LookupReportClass(QStringLiteral("TFormBaseReportPatternInt"));
    // The suffix "_5" is joined to the report's name from Reports.list, "Statement", and the kind
    // adds the extension: "Statement_5.xlsx" for the spreadsheet, "Statement_5.pdf" for the PDF.
    auto print = [&](int kind) {
        ops.PrintReport(5, false, nullptr, QStringLiteral("OUT"), 0, QVariant(), kind, QString(), QString(),
                        QStringLiteral("_5"), QString());
    };

    // 2: the spreadsheet under the report's name and the export suffix.
    print(TFormBaseReportPatternInt::OutputXlsx);
    QCOMPARE(proposed, QStringList{QStringLiteral("Statement_5.xlsx")});
    QFile xlsx(out.filePath(QStringLiteral("Statement_5.xlsx")));
    QVERIFY(xlsx.open(QIODevice::ReadOnly));
    // An XLSX file is a ZIP archive, and those begin with the letters PK. This shows that a real
    // workbook was written without unpacking it.
    QVERIFY(xlsx.read(2) == "PK");

    // 1: the PDF with the rows of the query.
    print(TFormBaseReportPatternInt::OutputPdf);
    QCOMPARE(proposed.last(), QStringLiteral("Statement_5.pdf"));
    const QString pdf = pdfText(out.filePath(QStringLiteral("Statement_5.pdf")));
    QVERIFY2(pdf.contains(QStringLiteral("Line EUR")), qPrintable(pdf));

    // Anything else: the default printer, without a dialog (here a PDF printer).
    const QString printed = out.filePath(QStringLiteral("printed.pdf"));
    // The hook receives the printer before the report goes to it. Switching it to PDF with a file
    // name makes the output readable by the test and needs no printer on the machine.
    TFormBaseReportPatternInt::DefaultPrinterSetup() = [&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
    };
    print(TFormBaseReportPatternInt::OutputPrint);
    const QString text = pdfText(printed);
    // Three of the four query rows are USD, so the count proves that the band was repeated per row
    // and not printed once.
    QCOMPARE(text.count(QStringLiteral("Line USD")), 3);

    // A chooser that gives no file writes nothing.
    TFormBaseReportPatternInt::ExportFileChooser() = [](QWidget *, const QString &, const QString &) { return QString(); };
    // The PDF step above left this very file. It has to go first, or the check below would find
    // the old file and not tell whether the refused export wrote one.
    QFile::remove(out.filePath(QStringLiteral("Statement_5.pdf")));
    print(TFormBaseReportPatternInt::OutputPdf);
    QVERIFY(!QFile::exists(out.filePath(QStringLiteral("Statement_5.pdf"))));
    QCOMPARE(livePatternForms(), 0);
}

// Sends the report as a mail through the form's static PrintReport to a server inside the test,
// and then reads the address and the attachment name from the server's transcript.
void TestReportPatternOutputs::printReportMailsThePdfToTheServer()
{
    FakeSmtpServer server;
    TRSetSmtpSettingsProvider([&server] {
        TSmtpSettings settings;
        settings.host = QStringLiteral("127.0.0.1");
        settings.port = server.port();
        settings.from = QStringLiteral("reports@zelmar.test");
        settings.timeoutSeconds = 5;
        return settings;
    });
    // The mail dialog of the hidden instance: the address is typed and "Отправить" pressed.
    bool seen = false;
    // PrintReport blocks in the mail dialog, so the answer is queued before the call and runs in
    // the dialog's own event loop. The timer fires once: if events were processed before the
    // dialog is up, it would find no modal widget, return, and leave seen false.
    QTimer::singleShot(0, this, [&seen] {
        auto *dialog = qobject_cast<TRMailDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        seen = true;
        dialog->addressEdit()->setText(QStringLiteral("boss@zelmar.test"));
        dialog->subjectEdit()->setText(QStringLiteral("Statement"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("sendButton")), Qt::LeftButton);
    });
    TFormBaseReportPatternInt::PrintReport(nullptr, 5, false, nullptr, QStringLiteral("OUT"), 0, QVariant(),
                                           TFormBaseReportPatternInt::OutputMail, QString(), QString(),
                                           QStringLiteral("_mail"), QString());
    QVERIFY(seen);
    const QString transcript = QString::fromStdString(server.transcript());
    QCOMPARE(server.messages(), 1);
    QVERIFY2(transcript.contains(QStringLiteral("boss@zelmar.test")), qPrintable(transcript));
    // The attachment carries the report's name with the suffix of this call, "Statement" + "_mail"
    // + ".pdf". Cutting the transcript to 2000 characters only shortens the failure message; the
    // search covers all of it.
    QVERIFY2(transcript.contains(QStringLiteral("Statement_mail.pdf")), qPrintable(transcript.left(2000)));
    QCOMPARE(livePatternForms(), 0);
}

void TestReportPatternOutputs::printReportFreesItsFormAfterAFailure()
{
    // A script that does not compile fails the print; the hidden form goes all the same.
    putFile(folder.filePath(QStringLiteral("Bare/Bare.sqlib")), "Result = ;\r\n");
    // The text of the failure must name the script, so that a user with many reports knows which
    // file to correct. init() writes a valid Bare.sqlib again before the next test.
    const QString failure = failureText([] {
        TFormBaseReportPatternInt::PrintReport(nullptr, QVariant(), false, nullptr, QStringLiteral("BARE"), 0,
                                               QVariant(), 0, QString(), QString(), QString(), QString());
    });
    QVERIFY2(failure.contains(QStringLiteral("Bare.sqlib")), qPrintable(failure));
    QCOMPARE(livePatternForms(), 0);
}

// The third argument of ShowReport chooses the way: false gives back a form living in an MDI
// subwindow, true blocks until the user closes the form and gives back null, as the form is
// already freed by then.
void TestReportPatternOutputs::showReportOpensAnMdiChildOrAModalForm()
{
    TReportClass ops = LookupReportClass(QStringLiteral("TFormBaseReportPatternInt"));
    QVERIFY(ops);
    env->mainWindow()->show();
    TFormBaseReportPatternInt *form = TFormBaseReportPatternInt::ShowReport(nullptr, 5, false, nullptr,
        QStringLiteral("OUT"), 3, QVariant(), QString(), QStringLiteral("Flt"), QStringLiteral("_x"), QString());
    QVERIFY(form);
    // A QPointer turns null when its object is destroyed, so the test can tell a deleted form from
    // one that was only closed or hidden.
    QPointer<TFormBaseReportPatternInt> guard(form);
    QVERIFY(form->MdiSubWindow());
    QCOMPARE(form->MdiSubWindow()->mdiArea(), env->mdiArea());
    QCOMPARE(form->KeySuffix(), QStringLiteral("MDI"));
    QCOMPARE(form->ReportCode, QStringLiteral("OUT"));
    QCOMPARE(form->ReportMode, 3);
    QCOMPARE(form->FilterName, QStringLiteral("Flt"));
    QCOMPARE(form->ExportFileName(), QStringLiteral("Statement_x"));
    QVERIFY(form->isVisible());
    QCOMPARE(form->windowTitle(), QStringLiteral("Statement"));
    form->MdiSubWindow()->close();
    // The form may be deleted only when control is back in the event loop, so the check is
    // repeated while events are processed instead of being made once right after close().
    QTRY_VERIFY(guard.isNull());

    // Modal: shown, closed by the user, freed.
    QPointer<QWidget> modal;
    // Queued before the modal call for the same reason as in the mail test: ShowReport does not
    // return until something closes the form.
    QTimer::singleShot(0, this, [&modal] {
        modal = QApplication::activeModalWidget();
        if (modal)
            modal->close();
    });
    QVERIFY(!TFormBaseReportPatternInt::ShowReport(nullptr, 5, true, nullptr, QStringLiteral("OUT"), 0, QVariant(),
                                                   QString(), QString(), QString(), QString()));
    QVERIFY(modal.isNull());
    QCOMPARE(livePatternForms(), 0);
}

void TestReportPatternOutputs::missingTemplateSaysSoOnTheShownFormOnly()
{
    // The form reads its report when it is shown, so ReportCode has to be set before show(). The
    // other tests that build a form directly keep the same order.
    TFormBaseReportPatternInt form;
    form.ReportCode = QStringLiteral("BARE");
    form.resize(900, 600);
    form.show();
    const TRTemplate &shown = form.Engine()->reportTemplate();
    QCOMPARE(shown.bands.size(), 1);
    QCOMPARE(shown.bands.first().objects.size(), 1);
    const TRTemplateObject &text = shown.bands.first().objects.first();
    // The message joins the folder path as it stands with a backslash tail, so on a system with
    // forward slashes the expected text is mixed, for example "/tmp/abc\Bare\Bare.fr3".
    // Normalising the separators here would break the comparison.
    const QString candidate = folder.path() + QStringLiteral("\\Bare\\Bare.fr3");
    QCOMPARE(text.text, QStringLiteral("FILE NOT FOUND:\r\n") + candidate);
    QVERIFY(text.bold);
    QCOMPARE(text.fontSize, 25.0);
    QCOMPARE(text.color, QColor(Qt::red));
    // The text fills the page between its margins. On a page like that of RowsTemplate this would
    // be 210 - 15 - 10 = 185.
    QCOMPARE(text.width, shown.orientedPageSize().width() - shown.margins.left() - shown.margins.right());
    QVERIFY(form.SelectPage(TFormBaseReport::PageTemplate, true));
    saveScreenshot(&form, QStringLiteral("report_pattern_file_not_found"));

    // The hidden export keeps the empty template.
    QTemporaryDir out;
    // The last argument is the folder for the file, and the path of the written PDF comes back. No
    // chooser is involved, so the test needs no hook here.
    const QString path = TFormBaseReportPatternInt::ExportReportPdf(nullptr, QVariant(), QStringLiteral("bare"),
        nullptr, QStringLiteral("BARE"), 0, QVariant(), QString(), QString(), QString(), out.path());
    QVERIFY(!pdfText(path).contains(QStringLiteral("FILE NOT FOUND")));
}

void TestReportPatternOutputs::pivotPageSumsExactlyWithOneChartPointPerRow()
{
    TFormBaseReportPatternInt form;
    form.ReportCode = QStringLiteral("OUT");
    form.resize(1000, 700);
    form.show();
    QTabWidget *pages = form.PageControl();
    QCOMPARE(pages->tabText(TFormBaseReportPatternInt::PagePivot), QStringLiteral("Анализ"));
    QVERIFY(pages->isTabVisible(TFormBaseReportPatternInt::PagePivot));
    // The chart of the analysis sits on the pivot page itself, so the separate chart page of the
    // base form stays hidden for this report.
    QVERIFY(!pages->isTabVisible(TFormBaseReport::PageChart));
    QVERIFY(!form.PivotChart()->isHidden());

    QVERIFY(form.SelectPage(TFormBaseReportPatternInt::PagePivot, true));
    PivotEngine *engine = form.Pivot()->engine();
    // The engine is brought up to date before its fields, row items and cells are read. The same
    // call follows each later change in this test, since the counts are read straight from the
    // engine.
    engine->refresh();
    QCOMPARE(engine->areaFields(PivotArea::Row).size(), 1);
    QCOMPARE(engine->field(engine->areaFields(PivotArea::Row).first()).caption, QStringLiteral("Валюта"));
    QCOMPARE(engine->dataFields().size(), 1);
    QMap<QString, QString> sums;
    const QList<PivotAxisItem> rows = engine->rowItems();
    // Column 0 is enough because the report has a single data field and no check here involves a
    // column field. The map is keyed by the text of the row item, which makes the checks
    // independent of the order of the rows.
    for (int r = 0; r < rows.size(); ++r)
        sums.insert(engine->itemText(rows[r], PivotArea::Row), engine->cellText(r, 0));
    // 0.1 + 0.2 + 0.7 is exactly 1; the format is ",0.######".
    QCOMPARE(sums.value(QStringLiteral("USD")), QLocale().toString(1.0, 'f', 0));
    // The display format groups thousands, so in an English locale the cell reads "1,234.57".
    // Removing the group separator and using the locale's own decimal point lets the comparison
    // hold under any regional settings.
    QCOMPARE(sums.value(QStringLiteral("EUR")).remove(QLocale().groupSeparator()),
             QStringLiteral("1234") + QLocale().decimalPoint() + QStringLiteral("57"));
    // One category per currency, not per query row: four rows give two points. EUR stands first
    // although the query returns USD first.
    QCOMPARE(form.PivotChart()->categories(), (QStringList{"EUR", "USD"}));
    QVERIFY(form.PivotTitle()->isVisible());
    QCOMPARE(form.PivotTitle()->text(), QStringLiteral("Суммы по валютам"));
    saveScreenshot(&form, QStringLiteral("report_pattern_pivot"));

    // Collapse and expand of the tools act on every field.
    form.findChild<QAction *>(QStringLiteral("PivotCollapse"))->trigger();
    engine->refresh();
    form.findChild<QAction *>(QStringLiteral("PivotExpand"))->trigger();
    engine->refresh();
    // After collapse and expand the same number of row items must be back, so neither action may
    // drop an item for good.
    QCOMPARE(engine->rowItems().size(), rows.size());

    // A refresh on the page reads the rows again into the same fields.
    form.ActRefreshExecute();
    engine->refresh();
    // Still CURRENCY and SUMMA only. If a refresh added its fields again instead of reusing them,
    // the count would be 4.
    QCOMPARE(engine->fieldCount(), 2);
    QCOMPARE(form.PivotChart()->categories().size(), 2);
}

void TestReportPatternOutputs::rowDocumentsOpenOnlyWithBothKeys()
{
    QList<QPair<int, qint64>> opened;
    // Records what would have been opened and reports success, so no real document form or
    // document is needed. An empty list after a call means the form itself refused the row.
    TFormBaseReportPatternInt::RowDocumentOpener() = [&opened](TProcOperationsDoc &ops) {
        opened.append({ops.Operation, ops.DocID.toInt()});
        return true;
    };
    TFormBaseReportPatternInt form;
    form.ReportCode = QStringLiteral("DOCS");
    form.resize(900, 600);
    form.show();
    QVERIFY(form.SelectPage(TFormBaseReport::PageGrid, true));
    QVERIFY(form.ShowDocAction()->isEnabled());
    QCOMPARE(form.ShowDocAction()->shortcut(), QKeySequence(Qt::Key_F3));
    QCOMPARE(form.EditDocAction()->shortcut(), QKeySequence(Qt::Key_F4));
    form.Grid()->setCurrentSourceRow(0);
    QVERIFY(!form.OpenRowDocument(FlowOp::View));
    form.Grid()->setCurrentSourceRow(1);
    form.ShowDocAction()->trigger();
    form.EditDocAction()->trigger();
    // The refused call on row 0 left no entry; the two actions on row 1 left one each, with the
    // operation that belongs to F3 and to F4.
    QCOMPARE(opened, (QList<QPair<int, qint64>>{{FlowOp::View, 77}, {FlowOp::Edit, 77}}));

    // Off the grid page nothing opens.
    QVERIFY2(form.SelectPage(TFormBaseReport::PageSettings, true), qPrintable(env->messages().join(u'|')));
    QVERIFY(!form.OpenRowDocument(FlowOp::View));

    // A query without DOC_ID disables the view.
    TFormBaseReportPatternInt other;
    other.ReportCode = QStringLiteral("OUT");
    other.resize(900, 600);
    other.show();
    QVERIFY(other.SelectPage(TFormBaseReport::PageGrid, true));
    QVERIFY(!other.ShowDocAction()->isEnabled());
    QVERIFY(!other.OpenRowDocument(FlowOp::View));
    // The count is unchanged since the two actions, so none of the refused calls, off the grid
    // page or without DOC_ID, reached the opener.
    QCOMPARE(opened.size(), 2);
}

void TestReportPatternOutputs::theDemoReportOfTheBundleOpensFromItsNode()
{
    // The program's own bundle holds the demo definition and its folder.
    ZelmarBin().Clear();
    // The content of the bundle is replaced by the program's own file, whose path the build passes
    // in as a macro. The demo definition is then read from there and not from the folder that
    // init() filled.
    ZelmarBin().LoadFromFile(QStringLiteral(ZELMAR_BUNDLE_PATH));
    SetBundleMode(true);
    std::unique_ptr<TSDQuery> q(env->session()->NewQuery());
    // The order follows the references: the currency first, then the country that points to it,
    // then the two cities that point to the country. These rows give the values checked below, BYN
    // as the currency and 2 as the number of cities.
    for (const char *sql : {
             "insert into currency (currency_id, kod, kod_digital, name) values (-91, 'BYN', 933, 'Белорусский рубль')",
             "insert into country (country_id, kod, kod_digital, kod_alpha3, name, currency_id) "
             "values (-91, 'BY', 112, 'BLR', 'Беларусь', -91)",
             "insert into city (city_id, kod, code_sim, name, name_lat, country_id) "
             "values (-91, 'MSQ', 'MSQ', 'Минск', 'Minsk', -91)",
             "insert into city (city_id, kod, code_sim, name, name_lat, country_id) "
             "values (-92, 'GME', 'GME', 'Гомель', 'Gomel', -91)"})
        env->session()->ExecSQL(q.get(), QString::fromUtf8(sql), nullptr, nullptr);
    // The node carries the form's class name and the title that the window later shows. The tree
    // is read again after the insert, before the form is opened from the node.
    TpdTree *node = env->addNode(env->testFolderId(), QStringLiteral("Страны и валюты"), -1,
                                 QStringLiteral("TFormBaseReportPatternInt"));
    env->reloadTree();
    env->mainWindow()->resize(1100, 760);
    env->mainWindow()->show();

    TFormBase *opened = TFormBase::CreateMDI(&TFormBaseReportPatternInt::staticMetaObject, nullptr, node);
    auto *form = qobject_cast<TFormBaseReportPatternInt *>(opened);
    QVERIFY(form);
    QPointer<TFormBaseReportPatternInt> guard(form);
    form->resize(1000, 700);
    form->MdiSubWindow()->resize(1000, 700);
    form->MdiSubWindow()->show();
    QCOMPARE(form->windowTitle(), QStringLiteral("Страны и валюты"));
    QTabWidget *pages = form->PageControl();
    QVERIFY(pages->isTabVisible(TFormBaseReport::PageGrid));
    QVERIFY(pages->isTabVisible(TFormBaseReport::PageTemplate));
    QVERIFY(pages->isTabVisible(TFormBaseReportPatternInt::PagePivot));

    QVERIFY(form->SelectPage(TFormBaseReport::PageGrid, true));
    TSDQueryModel *rows = form->QueryModel(0);
    QVERIFY(rows);
    // The row is looked up by the country's name because the query may return other countries and
    // its order is not part of the check. -1 stays when no row matches.
    int belarus = -1;
    for (int r = 0; r < rows->RecordCount(); ++r) {
        if (rows->Value(r, QStringLiteral("COUNTRY")).toString() == QStringLiteral("Беларусь"))
            belarus = r;
    }
    QVERIFY(belarus >= 0);
    QCOMPARE(rows->Value(belarus, QStringLiteral("CURRENCY")).toString(), QStringLiteral("BYN"));
    QCOMPARE(rows->Value(belarus, QStringLiteral("CITIES")).toInt(), 2);
    QCOMPARE(form->TitleTemplate(), QStringLiteral("Страны, их валюты и города"));
    QVERIFY(form->Grid()->columnCount() > 1);
    saveScreenshot(env->mainWindow(), QStringLiteral("report_pattern_demo_grid"));

    QVERIFY(form->SelectPage(TFormBaseReportPatternInt::PagePivot, true));
    form->Pivot()->engine()->refresh();
    QVERIFY(form->Pivot()->engine()->rowItems().size() > 1);
    saveScreenshot(env->mainWindow(), QStringLiteral("report_pattern_demo_pivot"));

    QVERIFY(form->SelectPage(TFormBaseReport::PageTemplate, true));
    QVERIFY(form->Engine()->reportTemplate().band(QStringLiteral("Countries")));
    const QString pdf = pdfText(TFormBaseReportPatternInt::ExportReportPdf(nullptr, QVariant(), QStringLiteral("demo"),
        nullptr, QStringLiteral("DEMO_COUNTRIES"), 0, QVariant(), QString(), QString(), QString(), folder.path()));
    QVERIFY2(pdf.contains(QStringLiteral("Гомель")), qPrintable(pdf));
    saveScreenshot(env->mainWindow(), QStringLiteral("report_pattern_demo_template"));
    form->MdiSubWindow()->close();
    QTRY_VERIFY(guard.isNull());
}

void TestReportPatternOutputs::templatePrintAndFolderSaveFollowTheArchiveSetting()
{
    QTemporaryDir out;
    const QString printed = out.filePath(QStringLiteral("printed.pdf"));
    TFormBaseReportPatternInt::DefaultPrinterSetup() = [&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
    };
    TFormBaseReportPatternInt form;
    form.ReportCode = QStringLiteral("OUT");
    form.resize(900, 600);
    form.show();
    QVERIFY(form.SelectPage(TFormBaseReport::PageTemplate, true));
    // The print action is found by its object name, so renaming it in the form breaks this test at
    // the next line and not somewhere later.
    QAction *print = form.findChild<QAction *>(QStringLiteral("ActFRPrint"));
    QVERIFY(print);

    // Without the archive folder: printed, no record; "В папку" says what is missing.
    SetReportsFolderSave(env->session(), QString());
    print->trigger();
    QVERIFY(pdfText(printed).contains(QStringLiteral("Line EUR")));
    QVERIFY(archived().isEmpty());
    env->clearMessages();
    form.SaveMenu()->findChild<QAction *>(QStringLiteral("btSaveRep"))->trigger();
    QCOMPARE(env->messages(), QStringList{QStringLiteral("Не заполнена константа для сохранения отчетов")});

    // With it: the print keeps a record and its file.
    QTemporaryDir archive;
    SetReportsFolderSave(env->session(), archive.path());
    // The same open form is used after the setting has changed, so the archive folder has to be
    // read at each print and not once when the form is shown.
    print->trigger();
    QStringList records = archived();
    QCOMPARE(records.size(), 1);
    QVERIFY(records.first().endsWith(QStringLiteral("|Печать")));
    // A record reads "file|oper", so the part before the first bar is the file name relative to
    // the archive folder.
    QVERIFY(QFile::exists(archive.filePath(records.first().section(u'|', 0, 0))));

    // "В папку": the archive dialog; Cancel keeps no record, OK writes the file.
    answerModal([](QWidget *modal) {
        auto *dialog = qobject_cast<TFormBaseDB *>(modal);
        QVERIFY(dialog);
        // the new record counts as changed: the question whether to save it is answered No
        answerModal([](QWidget *question) {
            auto *box = qobject_cast<QMessageBox *>(question);
            QVERIFY(box);
            box->button(QMessageBox::No)->click();
        });
        dialog->btnCancel()->click();
    });
    // The dialog blocks, so its answer is prepared before this call. Inside that answer the reply
    // to the question is prepared before Cancel is pressed, because the click itself opens the
    // question and returns only once it is answered.
    form.SaveToFolder();
    QCOMPARE(archived().size(), 1);
    answerModal([](QWidget *modal) {
        auto *dialog = qobject_cast<TFormBaseDB *>(modal);
        QVERIFY(dialog);
        saveScreenshot(dialog, QStringLiteral("report_pattern_save_to_folder"));
        dialog->btnOk()->click();
    });
    form.SaveToFolder();
    records = archived();
    QCOMPARE(records.size(), 2);
    QVERIFY(QFile::exists(archive.filePath(records.last().section(u'|', 0, 0))));

    // A folder that cannot take the file: the message names the path and no record stays.
    const QString missing = archive.filePath(QStringLiteral("gone/deeper"));
    SetReportsFolderSave(env->session(), missing);
    answerModal([](QWidget *modal) { qobject_cast<TFormBaseDB *>(modal)->btnOk()->click(); });
    const QString failure = failureText([&form] { form.SaveToFolder(); });
    QVERIFY2(failure.contains(missing), qPrintable(failure));
    // Still the two records from before: a failed write must not leave a record that points to no
    // file.
    QCOMPARE(archived().size(), 2);
}

void TestReportPatternOutputs::saveMenuListsFileFolderAndEachExport()
{
    TFormBaseReportPatternInt form;
    form.ReportCode = QStringLiteral("OUT");
    form.FileSuffix = QStringLiteral("_m");
    form.show();
    QVERIFY(form.SelectPage(TFormBaseReport::PageTemplate, true));
    const QList<QAction *> items = form.SaveMenu()->actions();
    // More than two means that at least one export filter is listed after the two fixed items; the
    // loop below would otherwise check nothing.
    QVERIFY(items.size() > 2);
    QCOMPARE(items.at(0)->text(), QStringLiteral("В файл"));
    QCOMPARE(items.at(1)->text(), QStringLiteral("В папку"));
    for (int i = 2; i < items.size(); ++i)
        QVERIFY2(items.at(i)->text().endsWith(QStringLiteral("...")), qPrintable(items.at(i)->text()));

    // An export item archives under its caption and exports into the chosen file.
    QTemporaryDir archive;
    // The archive folder is set so that the export leaves a record too. One click then has two
    // results: the record checked at the end and the file in the folder of the chooser.
    SetReportsFolderSave(env->session(), archive.path());
    QTemporaryDir out;
    QStringList proposed;
    TFormBaseReportPatternInt::ExportFileChooser() = [&](QWidget *, const QString &name, const QString &) {
        proposed << name;
        return out.filePath(name);
    };
    QAction *pdf = nullptr;
    for (QAction *a : items) {
        if (a->text().contains(QStringLiteral("PDF")))
            pdf = a;
    }
    QVERIFY(pdf);
    pdf->trigger();
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    QCOMPARE(proposed, QStringList{QStringLiteral("Statement_m.pdf")});
    QVERIFY(pdfText(out.filePath(proposed.first())).contains(QStringLiteral("Line USD")));
    QCOMPARE(archived().size(), 1);
    QVERIFY(archived().first().endsWith(u'|' + pdf->text()));
}

void TestReportPatternOutputs::sheetsKeepTheirLayoutsInGridFiles()
{
    // Finds the column by field name, since its position depends on the layout just loaded. -1
    // means that the grid has no SUMMA column and cannot be mistaken for one of the widths set
    // below.
    auto widthOfSumma = [](TFormBaseReportPatternInt &form) {
        DataGrid *grid = form.Grid();
        for (int c = 0; c < grid->columnCount(); ++c) {
            if (grid->column(c).fieldName == QStringLiteral("SUMMA"))
                return grid->columnWidth(c);
        }
        return -1;
    };
    auto columnOf = [](TFormBaseReportPatternInt &form, const QString &field) {
        for (int c = 0; c < form.Grid()->columnCount(); ++c) {
            if (form.Grid()->column(c).fieldName == field)
                return c;
        }
        return -1;
    };
    {
        TFormBaseReportPatternInt form;
        form.ReportCode = QStringLiteral("OUT");
        form.resize(900, 600);
        form.show();
        QVERIFY(form.SelectPage(TFormBaseReport::PageGrid, true));
        QVERIFY(columnOf(form, QStringLiteral("SUMMA")) > 0);
        // The sheet "Все" with a wide sum; a new sheet "Узкий" with a narrow one.
        form.Grid()->setColumnWidth(columnOf(form, QStringLiteral("SUMMA")), 333);
        answerModal([](QWidget *modal) {
            auto *input = qobject_cast<QInputDialog *>(modal);
            QVERIFY(input);
            input->setTextValue(QStringLiteral("Узкий"));
            input->accept();
        });
        // Creating a sheet must first keep the layout of the one being left. The width goes 333 on
        // "Все", then 31 on "Узкий", and has to be 333 again after switching back to index 0.
        form.NewSheetExecute();
        QCOMPARE(form.GetSheetName(), QStringLiteral("Узкий"));
        form.Grid()->setColumnWidth(columnOf(form, QStringLiteral("SUMMA")), 31);
        // Back to "Все": its own layout.
        form.ListSet()->setCurrentIndex(0);
        QCOMPARE(widthOfSumma(form), 333);
        QVERIFY(QFile::exists(NamedTextLocalPath(form.Pattern()->GetGridSettingsPath(QStringLiteral("Все")))));
        QVERIFY(QFile::exists(NamedTextLocalPath(form.Pattern()->GetGridSettingsPath(QStringLiteral("Узкий")))));

        // Deleting "Все" loads the layout of "Узкий", which takes its place.
        answerModal([](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            QVERIFY(box);
            box->button(QMessageBox::Yes)->click();
        });
        form.DeleteSheetExecute();
        QCOMPARE(form.GetSheetName(), QStringLiteral("Узкий"));
        QCOMPARE(widthOfSumma(form), 31);

        // A renamed sheet keeps its file under the old name and starts from the default.
        answerModal([](QWidget *modal) {
            auto *input = qobject_cast<QInputDialog *>(modal);
            input->setTextValue(QStringLiteral("Новое"));
            input->accept();
        });
        form.RenameSheetExecute();
        QCOMPARE(form.GetSheetName(), QStringLiteral("Новое"));
        QVERIFY(!QFile::exists(NamedTextLocalPath(form.Pattern()->GetGridSettingsPath(QStringLiteral("Новое")))));
        // No file exists under the new name, so loading falls back to the default layout and the
        // width of 31 from the old sheet must be gone.
        form.LoadSettings(form.GetSheetName());
        QVERIFY(widthOfSumma(form) != 31);
        QVERIFY(QFile::exists(NamedTextLocalPath(form.Pattern()->GetGridSettingsPath(QStringLiteral("Узкий")))));
        form.close();
    }
    // Closing keeps the current sheet under its name.
    TFormBaseReportPatternInt again;
    again.ReportCode = QStringLiteral("OUT");
    again.resize(900, 600);
    again.show();
    QVERIFY(again.SelectPage(TFormBaseReport::PageGrid, true));
    QCOMPARE(again.GetSheetName(), QStringLiteral("Новое"));
    QVERIFY(QFile::exists(NamedTextLocalPath(again.Pattern()->GetGridSettingsPath(QStringLiteral("Новое")))));
}

void TestReportPatternOutputs::engineProgressGoesToTheMainSession()
{
    QStringList texts;
    // Progress may be reported many times with one text, so empty texts and direct repeats are
    // dropped. That keeps the list to the sequence of stages, which the comparison of neighbours
    // below relies on.
    env->session()->OnProgress = [&texts](QObject *, const QString &text, bool &, int, int) {
        if (!text.isEmpty() && (texts.isEmpty() || texts.last() != text))
            texts << text;
    };
    TFormBaseReportPatternInt form;
    form.ReportCode = QStringLiteral("OUT");
    form.show();
    QVERIFY(form.SelectPage(TFormBaseReport::PageTemplate, true));
    // The handler writes into a local list, so it is taken off before any check that could leave
    // the function early.
    env->session()->OnProgress = nullptr;
    QVERIFY2(texts.contains(QStringLiteral("Выполнение SQL запроса")), qPrintable(texts.join(u'|')));
    const int start = texts.indexOf(QStringLiteral("Формирование отчета"));
    QVERIFY2(start >= 0, qPrintable(texts.join(u'|')));
    // The end message must follow the start message directly. value() gives an empty string past
    // the end of the list, so a missing end message fails the comparison instead of reading out of
    // range.
    QCOMPARE(texts.value(start + 1), QStringLiteral("Отчет сформирован"));
}

void TestReportPatternOutputs::zoomTextsBecomeFactors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("zoom");
    QTest::newRow("150%") << QStringLiteral("150%") << 1.5;
    QTest::newRow("50 %") << QStringLiteral(" 50 %") << 0.5;
    QTest::newRow("200") << QStringLiteral("200") << 2.0;
    // A text without a number gives 0, which a caller can tell from every real zoom. The rows
    // above show that the percent sign is optional and that blanks around the number do not
    // matter: " 50 %" gives 0.5.
    QTest::newRow("not a number") << QStringLiteral("Вся страница") << 0.0;
}

void TestReportPatternOutputs::zoomTextsBecomeFactors()
{
    QFETCH(QString, text);
    QFETCH(double, zoom);
    QCOMPARE(TFormBaseReportPatternInt::ZoomOfText(text), zoom);
}

// Provides main() with the application object that widgets need. The include after it brings in
// the moc output, which is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestReportPatternOutputs)
#include "tst_report_pattern_outputs.moc"
