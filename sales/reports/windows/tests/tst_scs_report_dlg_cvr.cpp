// The airline report dialog of spreadsheet sales on a real database, driven through its widgets:
// "Загрузить из Excel" over a committed .xls workbook and an .xlsx one written here (three
// tickets each), the settings and file choices that end the command early, rows without an
// auto-load validator, a refused row, the import stopped from the choice dialog and cancelled
// from the progress window, workbooks that cannot be read (screenshots in the build folder).
#include "scs_reports_windows_fixture.h"

#include <sales/reports/windows/scs_office_widgets.h>
#include <sales/reports/windows/scs_report_dlg_cvr.h>

#include <sales/model/scs_sale.h>
#include <sales/reports/scs_pd_report_to_airline.h>

#include <flow/windows/flow_dlg_registry.h>
#include <forms/base/form_browser.h>
#include <forms/base/form_progress.h>
#include <forms/base/params_edit.h>
#include <forms/controls/brx_db_controls.h>
#include <forms/lists/nsi_select.h>
#include <core/base/fw_exceptions.h>
#include <core/base/fw_types.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_xlsx.h>
#include <testing/widget_test.h>

#include <QAction>
#include <QDate>
#include <QFile>
#include <QGroupBox>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace zelmar::testing;

namespace {

// The columns of the import settings of ticket rows, in sheet order.
const QStringList TicketColumns {QStringLiteral("KodAvia"), QStringLiteral("SabreNum"), QStringLiteral("CurFare"),
                                 QStringLiteral("PSumFare"), QStringLiteral("Route"), QStringLiteral("Tax"),
                                 QStringLiteral("Pay"), QStringLiteral("FioPass")};

// The sheet of the committed .xls fixture: a heading row, then three tickets of airline 555.
QList<QStringList> fixtureSheet()
{
    // The text file holds the same sheet as the .xls fixture, one line per row with tab-separated
    // cells. If it cannot be opened the result is an empty list.
    QFile f(sourceDir() + QStringLiteral("/sales/reports/windows/tests/data/report_tickets.txt"));
    QList<QStringList> rows;
    if (!f.open(QIODevice::ReadOnly))
        return rows;
    // Skipping empty parts drops the empty string after the final newline, which would otherwise
    // become a fourth ticket row. Index 0 is the heading, so sheet[1] to sheet[3] are the tickets
    // and the second index follows TicketColumns: sheet[2][5] is the Tax of the second ticket.
    for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts))
        rows << line.split(u'\t');
    return rows;
}

} // namespace

// Drives the real dialog while every window that would wait for a user is replaced by a handler
// that records the call and answers from a member. A test sets those members, opens the dialog,
// calls load() and then compares what was recorded with what the database holds. Stored rows are
// checked twice where it matters: through sql() for what is committed, and through
// salesInSession() for what the dialog's own transaction still holds.
class TestScsReportDlgCvr : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestScsReportDlgCvr() : ListFormFixture(QStringLiteral("scs_report_dlg_cvr_plain")) { }

private Q_SLOTS:
    void init();
    void cleanup();
    void itIsTheSpreadsheetVariantOfTheReportDialog();
    void theCommandEndsBeforeAnyFile_data();
    void theCommandEndsBeforeAnyFile();
    void aWorkbookOfThreeTicketsBecomesThreeSalesOfTheReport_data();
    void aWorkbookOfThreeTicketsBecomesThreeSalesOfTheReport();
    void theChosenSettingsAreTheOnesRead();
    void rowsWithoutAnAutoLoadValidatorAreSavedAfterTheMessage_data();
    void rowsWithoutAnAutoLoadValidatorAreSavedAfterTheMessage();
    void aRefusedRowLeavesNoSaleAndGoesToTheLog();
    void theImportStoppedInTheChoiceDialogLeavesNoRow();
    void aCancelOfTheProgressLeavesNoRow();
    void aWorkbookThatCannotBeReadLeavesNoRow_data();
    void aWorkbookThatCannotBeReadLeavesNoRow();

private:
    // Import settings of ticket rows (or of another class) reading from sheet row `first`.
    void addSettings(int id, const QString &pdName, int first = 2);
    // The dialog over a new report of airline 555 of the agency for January 2024.
    TFormScsReportDlgCvr *openDialog(const QString &kodAvia = QStringLiteral("555"));
    // The sheet written as an .xlsx workbook; its path.
    QString writeXlsx(const QString &name, const QList<QStringList> &rows);
    // The committed .xls fixture copied into the temporary folder; its path.
    QString copyXls();
    void load();
    // The sales the working session sees, its open transaction included.
    int salesInSession();
    QVariant sql(const QString &text) { return plain(text); }

    // Lives as long as the test object, so files of earlier tests and data rows are still there
    // when a later one writes its own.
    QTemporaryDir dir;
    // The three are declared in the order of dependence: params holds a raw pointer to report, and
    // dlg is created from params. Destruction in reverse order therefore removes the dialog first.
    std::unique_ptr<TpdScsReport> report;
    std::unique_ptr<TParamsEdit> params;
    std::unique_ptr<TFormScsReportDlgCvr> dlg;
    // Path the file dialog hands back; an empty one stands for a user who closed it without
    // choosing.
    QString chosenFile;
    int filesAsked = 0;
    QList<TNsiChoice> choosers;
    QVariant chooserAnswer;
    bool chooserChooses = false;
    QStringList infos;
    // an information was shown while the progress window stood over it
    bool infoUnderProgress = false;
    QStringList questions;
    // Exact texts of the questions to answer with yes. Any other question is answered no.
    QStringList yesTo;
    QStringList sprstdAsked;
    // Answer to a code not found in a reference book. It may also throw, which is how a test stops
    // the import from inside the question.
    std::function<int(const QString &, int)> sprstdAnswer;
    QString savedLog;
    QList<QUrl> opened;
};

void TestScsReportDlgCvr::init()
{
    QVERIFY2(MakeScsReportsEnv(*this), qPrintable(env->errorString()));
    LoadNamedTextFolder(sourceDir() + QStringLiteral("/sales/reports/windows/texts/"));
    // the tickets' payment code
    exec(QStringLiteral("INSERT INTO scs_type_pay_code (scs_type_pay_code_id, cod, scs_type_pay_id) VALUES (9721, 'CA', 9883)"));
    session()->Commit();
    // init() runs before every test function and every data row, while the window hooks outlive
    // them, so the progress window is installed only when no hook is there yet.
    if (!WaitWindowHooks().show)
        InstallProgressWindow();
    // Qt Test uses one object for the whole run, so recorded calls and answers of the previous
    // test must be cleared here. chooserAnswer needs no reset, because it is read only when
    // chooserChooses is true.
    filesAsked = 0;
    chosenFile.clear();
    choosers.clear();
    chooserChooses = false;
    infos.clear();
    questions.clear();
    yesTo.clear();
    sprstdAsked.clear();
    savedLog.clear();
    opened.clear();
    sprstdAnswer = [](const QString &, int) { return 0; };
    // The handler reads chosenFile when it is called, not when it is installed, so a test can set
    // the path at any time before load().
    FileDialogs().open = [this](const QString &) {
        ++filesAsked;
        return chosenFile;
    };
    FileDialogs().save = [this](const QString &, const QString &, const QString &, const QString &) { return savedLog; };
    // Returning false leaves the value untouched and stands for a chooser closed without a
    // selection.
    SetSelectFromNsiHandler([this](const TNsiChoice &choice, QVariant &value) {
        choosers << choice;
        if (chooserChooses)
            value = chooserAnswer;
        return chooserChooses;
    });
    infoUnderProgress = false;
    // The flag is only ever raised here, so a single information shown over a visible progress
    // window is enough to be noticed after the import has finished.
    SetShowInfoHandler([this](const QString &text) {
        infos << text;
        if (TFormProgress *window = ProgressWindow(); window && window->isVisible())
            infoUnderProgress = true;
    });
    SetAskYesNoHandler([this](const QString &text, TQuestionKind) {
        questions << text;
        return yesTo.contains(text);
    });
    // Reports success without starting a browser; the test looks at the recorded address instead.
    SetSystemBrowserOpener([this](const QUrl &url) {
        opened << url;
        return true;
    });
    // Goes through the member instead of binding an answer, so a test can replace sprstdAnswer
    // between two loads of the same dialog. The question is recorded before the answer is asked
    // for, so it is kept even when the answer throws.
    ScsOfficeWidgets().SprstdChoose = [this](const QString &text, int book) {
        sprstdAsked << text + u'/' + QString::number(book);
        return sprstdAnswer(text, book);
    };
}

void TestScsReportDlgCvr::cleanup()
{
    // The dialog goes first because it works on params, and params on report. All three must be
    // gone before dropEnv(), since they were built on the session of that environment.
    dlg.reset();
    params.reset();
    report.reset();
    // The handlers capture this test object, so none is left installed once the test is over.
    FileDialogs().open = nullptr;
    FileDialogs().save = nullptr;
    SetSelectFromNsiHandler({});
    SetShowInfoHandler({});
    SetAskYesNoHandler({});
    SetSystemBrowserOpener({});
    ScsOfficeWidgets().SprstdChoose = nullptr;
    dropEnv();
}

void TestScsReportDlgCvr::addSettings(int id, const QString &pdName, int first)
{
    // The marker %1 stands twice in the text and one arg() fills both, so settings 9711 are named
    // "Билеты 9711". The value of first goes into ignore_first: 2 starts at the first ticket below
    // the heading, 3 at the second ticket.
    exec(QStringLiteral("INSERT INTO excel_import (excel_import_id, name, pd_name, ignore_first, ignore_last, is_dbf) "
                        "VALUES (%1, 'Билеты %1', '%2', %3, 0, 0)")
             .arg(id)
             .arg(pdName)
             .arg(first));
    // Line ids are built from the settings id, so several settings do not collide as long as there
    // are fewer than 100 columns: 9711 gives 971100 to 971107. Sheet columns count from 1, so
    // KodAvia is column 1 and FioPass column 8.
    for (int i = 0; i < TicketColumns.size(); ++i)
        exec(QStringLiteral("INSERT INTO excel_import_line (excel_import_line_id, excel_import_id, prop_name, main_prop, "
                            "num_column) VALUES (%1, %2, '%3', 0, %4)")
                 .arg(id * 100 + i)
                 .arg(id)
                 .arg(TicketColumns[i])
                 .arg(i + 1));
    session()->Commit();
}

// Returns null when the form cannot be created or does not appear on screen, so callers wrap it in
// QVERIFY. The dialog stays owned by the dlg member. Handlers and settings have to be in place
// before load(), not before this call.
TFormScsReportDlgCvr *TestScsReportDlgCvr::openDialog(const QString &kodAvia)
{
    report = std::make_unique<TpdScsReport>(session());
    report->SetKodAvia(kodAvia);
    report->SetOrgID(TObjectID::fromInt(ScsReportsIds::Agency));
    report->SetDatBegin(TDateTime::fromDate(QDate(2024, 1, 1)));
    report->SetDatEnd(TDateTime::fromDate(QDate(2024, 1, 31)));
    report->SetContractID(TObjectID::fromInt(ScsReportsIds::Contract));
    params = std::make_unique<TParamsEdit>(report.get(), TParamsEdit::mdInsert, session());
    // The form is created through its meta-object and comes back as the base type. The cast gives
    // null for another class, which the check below turns into a failed test.
    dlg.reset(qobject_cast<TFormScsReportDlgCvr *>(
        TFormBaseDB::CreateWithParams(&TFormScsReportDlgCvr::staticMetaObject, params.get(), QStringLiteral("DEF"))));
    if (!dlg)
        return nullptr;
    dlg->SetTreeNode(nullptr);
    dlg->LoadDetails();
    dlg->AfterLoadDetails();
    dlg->resize(1200, 600);
    dlg->show();
    // Later steps set focus, type keys and take screenshots, which need a window that is really on
    // screen.
    if (!QTest::qWaitForWindowExposed(dlg.get()))
        return nullptr;
    return dlg.get();
}

// Writes every cell as text, amounts included, so the import gets strings just as they stand in
// the sheet. An empty path is returned when the library is not loaded or the workbook cannot be
// closed.
QString TestScsReportDlgCvr::writeXlsx(const QString &name, const QList<QStringList> &rows)
{
    const QString path = dir.filePath(name);
    const XlsxApi &x = xlsxApi();
    if (!x.loaded())
        return QString();
    lxw_workbook *book = x.workbookNew(QFile::encodeName(path).constData());
    lxw_worksheet *sheet = x.addWorksheet(book, nullptr);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            x.writeString(sheet, lxw_row_t(r), lxw_col_t(c), rows[r][c].toUtf8().constData(), nullptr);
    // The library writes the file only on close, so the path is valid for reading only after this
    // call has succeeded.
    return x.close(book) == LXW_NO_ERROR ? path : QString();
}

QString TestScsReportDlgCvr::copyXls()
{
    const QString path = dir.filePath(QStringLiteral("report_tickets.xls"));
    // QFile::copy refuses to overwrite, and more than one test copies to this name in the shared
    // folder, so an earlier copy has to go first.
    QFile::remove(path);
    QFile::copy(sourceDir() + QStringLiteral("/sales/reports/windows/tests/data/report_tickets.xls"), path);
    return path;
}

int TestScsReportDlgCvr::salesInSession()
{
    // The condition 0=0 holds for every row, so the list takes in all sales. It is read through
    // the session the dialog works on, which also shows rows not yet committed; a plain count from
    // another connection would miss them.
    std::unique_ptr<TPDList> sales(TPDList::CreateWhere(session(), QStringLiteral("0=0"), &TpdSale::staticMetaObject,
                                                        &TpdSaleList::staticMetaObject));
    return sales->Count();
}

// Runs the command to its end: all questions and file choices are answered by the handlers inside
// this call, so results can be compared as soon as it returns.
void TestScsReportDlgCvr::load()
{
    // the item of the grid's popup menu
    dlg->btLoadFromExcel->trigger();
}

void TestScsReportDlgCvr::itIsTheSpreadsheetVariantOfTheReportDialog()
{
    QVERIFY(FlowDlgFormDescriptions().contains(QStringLiteral("TFormScsReportDlgCvr=Отчет по продаже")));
    QCOMPARE(FindFlowDlgForm(QStringLiteral("TFormScsReportDlgCvr"), true), &TFormScsReportDlgCvr::staticMetaObject);
    QVERIFY(openDialog());
    saveScreenshot(dlg.get(), QStringLiteral("scs_report_dlg_cvr"));
    // the framework adds the mode
    QVERIFY2(dlg->windowTitle().startsWith(QStringLiteral("Отчёты по продаже [")), qPrintable(dlg->windowTitle()));
    QVERIFY(qobject_cast<TFormScsReportDlg *>(dlg.get()));
    QCOMPARE(dlg->edDateReport->parentWidget(), dlg->gbDateReport);
    QCOMPARE(dlg->gbDateReport->title(), QStringLiteral("Дата предоставления"));
    QCOMPARE(dlg->edDateReport->DataField(), QStringLiteral("DatReport"));
    QCOMPARE(dlg->btLoadFromExcel->text(), QStringLiteral("Загрузить из Excel"));
    QVERIFY(dlg->pmMainMenu()->actions().contains(dlg->btLoadFromExcel));
}

void TestScsReportDlgCvr::theCommandEndsBeforeAnyFile_data()
{
    QTest::addColumn<QString>("kodAvia");
    QTest::addColumn<int>("settings");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("choosers");
    QTest::addColumn<int>("files");
    // Each row satisfies the conditions before the one it tests, so the expected message or count
    // names the step that ended the command. The order is airline code, number of settings,
    // chooser, file. Here settings and a file are ready, and only the code is empty.
    QTest::newRow("no airline code") << QString() << 1 << QStringLiteral("x.xlsx")
                                     << QStringList {QStringLiteral("Не заполнен код АК")} << 0 << 0;
    QTest::newRow("no settings of ticket rows") << QStringLiteral("555") << 0 << QStringLiteral("x.xlsx")
                                                << QStringList {QStringLiteral("Не заполнен справочник загрузки из Excel 6061")}
                                                << 0 << 0;
    // Two settings force a choice. The chooser handler answers false by default, so one chooser
    // and no file dialog are expected.
    QTest::newRow("two settings, the chooser left") << QStringLiteral("555") << 2 << QStringLiteral("x.xlsx")
                                                    << QStringList() << 1 << 0;
    // With a single setting there is nothing to choose, so the file dialog is reached at once; the
    // empty path then ends the command.
    QTest::newRow("one setting, no file chosen") << QStringLiteral("555") << 1 << QString() << QStringList() << 0 << 1;
}

void TestScsReportDlgCvr::theCommandEndsBeforeAnyFile()
{
    QFETCH(QString, kodAvia);
    QFETCH(int, settings);
    QFETCH(QString, file);
    QFETCH(QStringList, messages);
    QFETCH(int, choosers);
    QFETCH(int, files);
    // settings of another class are never counted
    addSettings(9701, QStringLiteral("TpdScsSaleExcelWeb"));
    // Gives ids 9711 and 9712 when two settings are wanted. With none, only the settings of the
    // other class exist, and the command must report that nothing is filled in.
    for (int i = 0; i < settings; ++i)
        addSettings(9711 + i, QStringLiteral("TpdSaleExcel"));
    chosenFile = file.isEmpty() ? QString() : writeXlsx(file, fixtureSheet());
    QVERIFY(openDialog(kodAvia));
    load();
    QCOMPARE(env->messages(), messages);
    // The fetched local variable hides the member of the same name, so the recorded choosers need
    // this->.
    QCOMPARE(this->choosers.size(), choosers);
    if (choosers > 0) {
        QCOMPARE(this->choosers[0].NodeNum, 6061);
        QCOMPARE(this->choosers[0].ListType, 1);
        QCOMPARE(this->choosers[0].ListParam.toString(), QStringLiteral("TpdSaleExcel"));
    }
    QCOMPARE(filesAsked, files);
    QCOMPARE(sql(QStringLiteral("select count(*) from scs_sale")).toInt(), 0);
    // nor is any left in the dialog's open transaction
    QCOMPARE(salesInSession(), 0);
}

void TestScsReportDlgCvr::aWorkbookOfThreeTicketsBecomesThreeSalesOfTheReport_data()
{
    QTest::addColumn<bool>("xls");
    QTest::newRow("xls") << true;
    QTest::newRow("xlsx") << false;
}

void TestScsReportDlgCvr::aWorkbookOfThreeTicketsBecomesThreeSalesOfTheReport()
{
    QFETCH(bool, xls);
    addSettings(9711, QStringLiteral("TpdSaleExcel"));
    chosenFile = xls ? copyXls() : writeXlsx(QStringLiteral("report_tickets.xlsx"), fixtureSheet());
    QVERIFY(!chosenFile.isEmpty());
    QVERIFY(openDialog());
    // the report's date typed as a user does
    dlg->edDateReport->setFocus();
    // With the whole text selected, the typed digits replace the date instead of being inserted
    // into it; 05022024 becomes 5 February 2024.
    dlg->edDateReport->selectAll();
    TypeScsText(dlg->edDateReport, QStringLiteral("05022024"));
    load();
    saveScreenshot(dlg.get(), xls ? QStringLiteral("scs_report_dlg_cvr_xls") : QStringLiteral("scs_report_dlg_cvr_xlsx"));
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    QCOMPARE(infos.join(u'|'), QString());
    QCOMPARE(questions.join(u'|'), QString());
    // stored and committed: another connection sees the report with its date and its three sales
    const QVariant reportId = sql(QStringLiteral("select scs_report_to_airline_id from scs_report_to_airline"));
    QVERIFY(reportId.isValid());
    QCOMPARE(sql(QStringLiteral("select dat_report from scs_report_to_airline")).toDate(), QDate(2024, 2, 5));
    const QString ofReport = QStringLiteral(" from scs_sale where scs_report_to_airline_id = ") + reportId.toString();
    // The total and the count by report must both be 3. Together they show that no sale was stored
    // outside this report.
    QCOMPARE(sql(QStringLiteral("select count(*) from scs_sale")).toInt(), 3);
    QCOMPARE(sql(QStringLiteral("select count(*)") + ofReport).toInt(), 3);
    // every sale of the agency with its auto-load validator
    QCOMPARE(sql(QStringLiteral("select count(*)") + ofReport
                 + QStringLiteral(" and org_id = 9884 and validator_id = 9892 and validator = 'BY77777'"))
                 .toInt(),
             3);
    // fare + YQ: 100.00 + 5.00, 200.00 + 10.00, 150.50 + 7.25
    QCOMPARE(sql(QStringLiteral("select list(sabre_num || '=' || cast(psum_total_readonly as numeric(18,2)), ' ') from "
                                "(select sabre_num, psum_total_readonly") + ofReport + QStringLiteral(" order by sabre_num)"))
                 .toString(),
             QStringLiteral("4212000001=105.00 4212000002=210.00 4212000003=157.75"));
    // 105.00 + 210.00 + 157.75 = 472.75. The cast fixes two decimals, so that the sum can be
    // compared as text.
    QCOMPARE(sql(QStringLiteral("select cast(sum(psum_total_readonly) as numeric(18,2))") + ofReport).toString(),
             QStringLiteral("472.75"));
    // The YQ amounts alone, 5.00 + 10.00 + 7.25, read from the tax rows. This shows that the taxes
    // were stored as rows of their own and not just added to the totals.
    QCOMPARE(sql(QStringLiteral("select cast(sum(t.psum) as numeric(18,2)) from scs_tax t join scs_sale s on "
                                "s.scs_sale_id = t.scs_sale_id where s.scs_report_to_airline_id = ") + reportId.toString())
                 .toString(),
             QStringLiteral("22.25"));
}

void TestScsReportDlgCvr::theChosenSettingsAreTheOnesRead()
{
    // the first settings skip the first ticket (they start at sheet row 3); the second are chosen
    addSettings(9711, QStringLiteral("TpdSaleExcel"), 3);
    // The two settings differ only in the starting row, so the number of sales tells which were
    // used: 9711 would give two sales, 9712 gives three.
    addSettings(9712, QStringLiteral("TpdSaleExcel"), 2);
    chooserChooses = true;
    chooserAnswer = QVariant::fromValue(TObjectID::fromInt(9712));
    chosenFile = writeXlsx(QStringLiteral("t.xlsx"), fixtureSheet());
    QVERIFY(openDialog());
    load();
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    QCOMPARE(choosers.size(), 1);
    QCOMPARE(filesAsked, 1);
    QCOMPARE(sql(QStringLiteral("select count(*) from scs_sale where scs_report_to_airline_id is not null")).toInt(), 3);
}

void TestScsReportDlgCvr::rowsWithoutAnAutoLoadValidatorAreSavedAfterTheMessage_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("not marked for automatic loading")
        << QStringLiteral("UPDATE scs_validator_org SET is_auto_load = 0 WHERE scs_validator_org_id = 9892");
    // The report ends on 31 January 2024 and the validator on the 30th, one day short. Its start
    // in 2023 lies well before the report, so only the end date can rule it out.
    QTest::newRow("expired before the end of the report")
        << QStringLiteral("UPDATE scs_validator_org SET dat_begin = '01.01.2023', dat_end = '30.01.2024' "
                          "WHERE scs_validator_org_id = 9892");
    QTest::newRow("of another organisation")
        << QStringLiteral("UPDATE scs_validator_org SET org_id = 9970 WHERE scs_validator_org_id = 9892");
}

void TestScsReportDlgCvr::rowsWithoutAnAutoLoadValidatorAreSavedAfterTheMessage()
{
    QFETCH(QString, change);
    exec(change);
    addSettings(9711, QStringLiteral("TpdSaleExcel"));
    chosenFile = writeXlsx(QStringLiteral("t.xlsx"), fixtureSheet());
    QVERIFY(openDialog());
    load();
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    // one information per row, and every row saved without a validator
    QCOMPARE(infos, QStringList(3, QStringLiteral("Не найден валидатор в справочнике")));
    // An information hidden behind the progress window could not be answered by a user, so the
    // window must be out of sight whenever one is shown.
    QVERIFY(!infoUnderProgress);
    QCOMPARE(sql(QStringLiteral("select count(*) from scs_sale where scs_report_to_airline_id is not null and "
                                "org_id = 9884 and validator_id is null")).toInt(),
             3);
}

void TestScsReportDlgCvr::aRefusedRowLeavesNoSaleAndGoesToTheLog()
{
    addSettings(9711, QStringLiteral("TpdSaleExcel"));
    QList<QStringList> sheet = fixtureSheet();
    // the second ticket's taxes cannot be read
    sheet[2][5] = QStringLiteral("12.5YQ");
    chosenFile = writeXlsx(QStringLiteral("refused.xlsx"), sheet);
    savedLog = dir.filePath(QStringLiteral("import.log"));
    // The question about the list of errors is left out on purpose and is answered no. The next
    // two must still be asked, which shows that the log does not depend on the list.
    yesTo = {QStringLiteral("Сохранить лог загрузки?"), QStringLiteral("Просмотреть файл?")};
    QVERIFY(openDialog());
    load();
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    // The order counts too: the log can be offered for viewing only after it has been saved.
    QCOMPARE(questions, (QStringList {QStringLiteral("Сохранить список ошибок в файл?"),
                                      QStringLiteral("Сохранить лог загрузки?"), QStringLiteral("Просмотреть файл?")}));
    QFile log(savedLog);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    QVERIFY2(text.contains(QStringLiteral("12.5YQ")) && text.contains(QStringLiteral("не может быть загружена.")),
             qPrintable(text));
    QCOMPARE(opened, QList<QUrl> {QUrl::fromLocalFile(savedLog)});
    // the refused row left no sale, not even one without its taxes; the two others are stored
    QCOMPARE(sql(QStringLiteral("select list(sabre_num, ' ') from (select sabre_num from scs_sale order by sabre_num)"))
                 .toString(),
             QStringLiteral("4212000001 4212000003"));
    QCOMPARE(sql(QStringLiteral("select count(*) from scs_sale where scs_report_to_airline_id is not null")).toInt(), 2);
    // Counted in the session as well, so that a half-built second sale waiting in the open
    // transaction would be noticed.
    QCOMPARE(salesInSession(), 2);
}

void TestScsReportDlgCvr::theImportStoppedInTheChoiceDialogLeavesNoRow()
{
    addSettings(9711, QStringLiteral("TpdSaleExcel"));
    QList<QStringList> sheet = fixtureSheet();
    // the third ticket flies to an airport the book does not hold
    sheet[3][4] = QStringLiteral("FRA-ZZZ");
    chosenFile = writeXlsx(QStringLiteral("stopped.xlsx"), sheet);
    // "Отменить импорт" of the choice dialog
    sprstdAnswer = [](const QString &, int) -> int { Abort(); };
    QVERIFY(openDialog());
    load();
    saveScreenshot(dlg.get(), QStringLiteral("scs_report_dlg_cvr_stopped"));
    // the dialog of the ticket office was asked through the table, the import ended silently
    QCOMPARE(sprstdAsked.size(), 1);
    QVERIFY2(sprstdAsked[0].startsWith(QStringLiteral("Аэропорт ZZZ не найден/")), qPrintable(sprstdAsked[0]));
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    // the two tickets read before it are gone as well
    QCOMPARE(sql(QStringLiteral("select count(*) from scs_sale")).toInt(), 0);
    // nor is any left in the dialog's open transaction
    QCOMPARE(salesInSession(), 0);

    // answered "add the code", the same workbook loads whole
    sprstdAnswer = [](const QString &, int) { return 3; };
    // The same dialog and report are used again, so this also shows that a stopped import leaves
    // them fit for another load. Exactly three sales means the tickets of the first attempt were
    // not kept and doubled.
    load();
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    QCOMPARE(sql(QStringLiteral("select count(*) from scs_sale where scs_report_to_airline_id is not null")).toInt(), 3);
}

void TestScsReportDlgCvr::aCancelOfTheProgressLeavesNoRow()
{
    addSettings(9711, QStringLiteral("TpdSaleExcel"));
    QList<QStringList> sheet = fixtureSheet();
    // The unknown airport stands in the second ticket, so one ticket has already been read when
    // the cancel arrives and there is something to take back.
    sheet[2][4] = QStringLiteral("MSQ-ZZZ");
    chosenFile = writeXlsx(QStringLiteral("cancelled.xlsx"), sheet);
    // while the second ticket is read the user presses "Отмена" of the progress window, then
    // answers the question that is open
    bool windowShown = false;
    // The lambda captures a local variable by reference, so it must not be called after this test.
    // init() replaces it before the next one starts.
    sprstdAnswer = [&](const QString &, int) {
        if (TFormProgress *window = ProgressWindow()) {
            windowShown = true;
            saveScreenshot(window, QStringLiteral("scs_report_dlg_cvr_progress"));
            // The click happens inside the import's own call, while the question is still open.
            // The handler then answers as usual, and the import ends afterwards with the message
            // checked below.
            QTest::mouseClick(window->cxButtonCancel(), Qt::LeftButton);
        }
        return 3;
    };
    QVERIFY(openDialog());
    load();
    QVERIFY(windowShown);
    QCOMPARE(env->messages(), QStringList {QStringLiteral("Операция прервана пользователем")});
    QVERIFY(!ProgressWindow());
    // the first ticket, read before the cancel, and the airport added are taken back
    QCOMPARE(sql(QStringLiteral("select count(*) from scs_sale")).toInt(), 0);
    // nor is any left in the dialog's open transaction
    QCOMPARE(salesInSession(), 0);
    // Answer 3 adds the airport, and it does so within the same transaction as the tickets, so
    // taking back the import removes it too.
    QCOMPARE(sql(QStringLiteral("select count(*) from airport where code_sim = 'ZZZ'")).toInt(), 0);
    // the head stored before the import stays
    QCOMPARE(sql(QStringLiteral("select count(*) from scs_report_to_airline")).toInt(), 1);
}

void TestScsReportDlgCvr::aWorkbookThatCannotBeReadLeavesNoRow_data()
{
    QTest::addColumn<bool>("xls");
    QTest::newRow("xls cut in half") << true;
    QTest::newRow("xlsx cut in half") << false;
}

void TestScsReportDlgCvr::aWorkbookThatCannotBeReadLeavesNoRow()
{
    QFETCH(bool, xls);
    addSettings(9711, QStringLiteral("TpdSaleExcel"));
    const QString whole = xls ? copyXls() : writeXlsx(QStringLiteral("whole.xlsx"), fixtureSheet());
    // Half of a valid workbook keeps a proper beginning, so the file is recognised by its name and
    // first bytes but fails while being read. An .xlsx is a zip archive with its directory at the
    // end, which the cut removes.
    QFile full(whole);
    QVERIFY(full.open(QIODevice::ReadOnly));
    chosenFile = dir.filePath(xls ? QStringLiteral("cut.xls") : QStringLiteral("cut.xlsx"));
    QFile cut(chosenFile);
    QVERIFY(cut.open(QIODevice::WriteOnly));
    cut.write(full.readAll().left(int(full.size() / 2)));
    // Closing flushes the buffered bytes; until then the import could find a shorter file than
    // intended.
    cut.close();
    QVERIFY(openDialog());
    load();
    QCOMPARE(env->messages().size(), 1);
    // Only the beginning is compared, up to and including the path. Whatever text follows it is
    // left open, since the two formats need not fail in the same words.
    QVERIFY2(env->messages()[0].startsWith(QStringLiteral("Не удалось прочитать файл ") + chosenFile), qPrintable(env->messages()[0]));
    QCOMPARE(sql(QStringLiteral("select count(*) from scs_sale")).toInt(), 0);
    // nor is any left in the dialog's open transaction
    QCOMPARE(salesInSession(), 0);
    // A failed read must also take down the progress window, or it would stay over the dialog.
    QVERIFY(!ProgressWindow());
}

QTEST_MAIN(TestScsReportDlgCvr)
#include "tst_scs_report_dlg_cvr.moc"
