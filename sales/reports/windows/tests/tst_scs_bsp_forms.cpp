// The BSP export form and the BSP import dialog on a real database, driven through their widgets:
// settlement files written here from the HOT format and chosen through the file dialog, the
// import's checks, a failed import rolled back, OK, Cancel and a second import; the export's log
// name, its period filter and the inspector's list, read back from the written file (screenshots
// in the build folder).
#include "scs_reports_windows_fixture.h"

#include <sales/reports/windows/scs_bsp_forms.h>

#include <sales/importers/bsp/bsp.h>
#include <sales/importers/bsp/bsp_import.h>
#include <sales/model/scs_pd_common.h>
#include <sales/model/scs_sale.h>
#include <sales/reports/scs_pd_report_prov.h>
#include <sales/reports/scs_pd_report_to_airline.h>

#include <forms/base/params_edit.h>
#include <forms/controls/brx_controls.h>
#include <forms/controls/brx_db_controls.h>
#include <forms/lists/nsi_select.h>
#include <core/base/fw_exceptions.h>
#include <core/base/fw_folders.h>
#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sd_kinds.h>
#include <core/system/sys_common.h>
#include <testing/widget_test.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace zelmar::testing;

namespace {

// The document number is the airline prefix 555 and ten digits. Without tenDigits these are
// 42120000 and the number padded to two places, so sale(1, ...) gives 5554212000001 and the export
// tests look for 4212000001. A number above 99 would make eleven digits. The date is written year,
// month, day: 240115 is 15.01.2024.
TBspTestSale sale(int number, const QString &date, const QString &tenDigits = QString())
{
    TBspTestSale s;
    s.number = number;
    s.date = date;
    s.document = QStringLiteral("555") + (tenDigits.isEmpty() ? QStringLiteral("42120000%1").arg(number, 2, 10, QLatin1Char('0')) : tenDigits);
    return s;
}

} // namespace

// The fixture base supplies the environment, the session and the screenshots; this class adds the
// form under test and the objects it was made from. A test opens a form with openImport or
// openExport, drives its widgets, and then compares the messages, the memo and the rows.
class TestScsBspForms : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestScsBspForms() : ListFormFixture(QStringLiteral("scs_bsp_forms_plain")) { }

private Q_SLOTS:
    // Qt Test runs init and cleanup around each test function and each data row, so a row starts
    // with a new environment and new hooks.
    void init();
    void cleanup();
    // import
    void theImportFileProposesItsLogFile_data();
    void theImportFileProposesItsLogFile();
    void theFilesAreCheckedBeforeAnyReading_data();
    void theFilesAreCheckedBeforeAnyReading();
    void okNeedsTheContractFromTheReportList();
    void okGivesEverySaleTheReportsOrganisation();
    void aTruncatedFileLeavesTheReportAsItWas();
    void aFailureAfterTheFirstSaleRollsTheWholeImportBack();
    void cancelLeavesNoRow();
    void aSecondImportOfTheFileAddsNothing();
    void theFileNamesAreKeptForTheNextRun();
    // export
    void theExportLogIsNamedAfterTheAirlineAndTheEndDate();
    void thePeriodFilterTakesSalesInNoDocumentFromAnyReport();
    void theInspectorFlagsTakeTheInspectorsListAndHideThePeriod();

private:
    // A new report in the dialog opened for insertion (the report list's second extra value).
    TFormBspImport *openImport(bool optional = false);
    // Chooses the file through the import file's button, as the file dialog answers.
    void chooseImportFile(const QString &file);
    // Takes the inner line edit, so the calls for the two file fields pass lineEdit(), while the
    // date fields are passed as they are.
    static void setText(QLineEdit *edit, const QString &text);
    QString file(const QString &name) const { return dir.filePath(name); }
    // Counts persistent objects seen by the session, by default without a restriction. The tests
    // set it beside plain() where the state after closing the form matters too.
    int count(const QString &table, const QString &where = QStringLiteral("0=0"));
    // The sales imported into a saved report of the session, committed: the report.
    std::unique_ptr<TpdScsReport> importedReport(const QList<TBspTestSale> &sales, TpdScsReport *into = nullptr);
    // The ten-digit ticket numbers of the transactions of a written file, in file order.
    static QStringList writtenTickets(const QString &path);
    // The report stays the caller's; the form gets a plain pointer to it.
    TFormBspExport *openExport(TpdScsReport *report, bool inspector);

    // The folder lives as long as the test object, not as long as one test, so files written by
    // one test are still there for the next. The check that hot_log.txt does not exist relies on
    // no earlier test having loaded hot.555.
    QTemporaryDir dir;
    // The parameters point to this report and the import form is made from the parameters, so the
    // three are released in the order form, parameters, report.
    std::unique_ptr<TpdScsReport> report;
    std::unique_ptr<TParamsEdit> params;
    std::unique_ptr<TFormBspImport> import;
    std::unique_ptr<TFormBspExport> exportForm;
    // The answer of the replaced file dialog. The handler reads it at the moment of the call, so
    // it has to be set before the button is clicked.
    QString chosen;
};

void TestScsBspForms::init()
{
    // The import and export need real tables and rows, so a failed environment ends the test here
    // with its own error text.
    QVERIFY2(MakeScsReportsEnv(*this), qPrintable(env->errorString()));
    FileDialogs().open = [this](const QString &) { return chosen; };
    // The stub answers 0 and leaves the identifier it was handed as it is, so a load runs through
    // without a person at the screen.
    BspAskHook() = [](const QString &, int, TObjectID &) { return 0; };
}

void TestScsBspForms::cleanup()
{
    import.reset();
    // The forms go before the parameters and the report, which they reach through plain pointers.
    exportForm.reset();
    params.reset();
    report.reset();
    FileDialogs().open = nullptr;
    // The tests' save hooks and the selection handler capture local variables by reference. Those
    // variables are gone when the test function has returned, so the hooks must not outlive it.
    BspSaveFileHook() = nullptr;
    BspAskHook() = nullptr;
    SetSelectFromNsiHandler({});
    if (env)
        session()->OnProgress = nullptr;
    // The environment goes last, since the report released above was created on its session.
    dropEnv();
}

// Builds the dialog by hand: a new report, parameters in insert mode, the form created through its
// meta-object, the loading steps, then show. With optional set, OK is expected to pass without the
// contract and the report date, as the test of the second import does. A null result means that
// the window did not appear, hence the QVERIFY around the calls.
TFormBspImport *TestScsBspForms::openImport(bool optional)
{
    // The report is created in memory and not saved here; the tests use HasID() to see whether a
    // load or OK has stored it.
    report = std::make_unique<TpdScsReport>(session());
    params = std::make_unique<TParamsEdit>(report.get(), TParamsEdit::mdInsert, session(), QVariantList {false, optional});
    import.reset(static_cast<TFormBspImport *>(
        TFormBaseDB::CreateWithParams(&TFormBspImport::staticMetaObject, params.get(), QStringLiteral("DEF"))));
    import->SetTreeNode(nullptr);
    import->LoadDetails();
    import->AfterLoadDetails();
    import->show();
    // Mouse and key events need a window that is really on the screen, so the helper waits for it
    // before handing the form out.
    if (!QTest::qWaitForWindowExposed(import.get()))
        return nullptr;
    return import.get();
}

void TestScsBspForms::chooseImportFile(const QString &name)
{
    // The name is set first because the click runs the file dialog's handler, which returns it,
    // before mouseClick comes back.
    chosen = name;
    QTest::mouseClick(import->dxImport->button(0), Qt::LeftButton);
}

// Enters the text with key events, as a user would, because QLineEdit::setText does not emit
// textEdited. Emptying the field first makes a change even when the same text is typed again,
// which the repeated imports of hot.555 need.
void TestScsBspForms::setText(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    TypeScsText(edit, text);
}

int TestScsBspForms::count(const QString &table, const QString &where)
{
    // in the working session: what its open transaction holds
    std::unique_ptr<TPDList> rows;
    // Two tables are known here: scs_sale, and for a different name the reports to airlines. A
    // count of a third table would need its own branch, otherwise it would silently count reports.
    if (table == QLatin1String("scs_sale"))
        rows.reset(TPDList::CreateWhere(session(), where, &TpdSale::staticMetaObject, &TpdSaleList::staticMetaObject));
    else
        rows.reset(TPDList::CreateWhere(session(), where, &TpdScsReport::staticMetaObject, &TPDList::staticMetaObject));
    return rows->Count();
}

// Writes a settlement file from the sales, imports it without the dialog, then saves and commits.
// The list must not be empty, since its first sale names the file. A report passed as into is
// taken over by the returned pointer, and it is destroyed if the file cannot be written.
std::unique_ptr<TpdScsReport> TestScsBspForms::importedReport(const QList<TBspTestSale> &sales, TpdScsReport *into)
{
    std::unique_ptr<TpdScsReport> r(into ? into : new TpdScsReport(session()));
    // Named after the first sale, so two imports in one test use different files: source_1.555 and
    // source_4.555 in the period test.
    const QString path = file(QStringLiteral("source_%1.555").arg(sales.first().number));
    if (!WriteBspTestFile(path, BspTestFileLines(sales)))
        return nullptr;
    QStringList lines;
    ImportReportFromBsp(session(), path, true, true, r.get(), &lines, file(QStringLiteral("source_log.txt")));
    r->Save();
    // Committed, so the sales are stored rows before the tests alter them by SQL and open the
    // export.
    session()->Commit();
    return r;
}

// Reads the number by its place in the line. A transaction header starts with BKS, has 24 at
// offset 11 (counted from 0, after three letters and eight further characters) and the ten digits
// at offset 28.
QStringList TestScsBspForms::writtenTickets(const QString &path)
{
    QFile f(path);
    // A marker in place of an empty list, so a file that was not written differs from a file
    // without transactions and shows up in the failed comparison.
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("<no file>")};
    QStringList tickets;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (QByteArray line : lines) {
        // Splitting at the line feed leaves a carriage return at the end of the line; trimming
        // takes it off.
        line = line.trimmed();
        if (line.startsWith("BKS") && line.mid(11, 2) == "24")
            tickets << QString::fromLatin1(line.mid(28, 10));
    }
    return tickets;
}

// One argument switches both inspector flags together. The report and the flags are set before
// show(), because the tests expect the log name, the end date and the visibility of the period box
// to be right as soon as this returns.
TFormBspExport *TestScsBspForms::openExport(TpdScsReport *r, bool inspector)
{
    exportForm = std::make_unique<TFormBspExport>();
    exportForm->Report = r;
    exportForm->InspectorList = inspector;
    exportForm->InspectorOrder = inspector;
    exportForm->show();
    if (!QTest::qWaitForWindowExposed(exportForm.get()))
        return nullptr;
    return exportForm.get();
}

// --- import ----------------------------------------------------------------------------------------

void TestScsBspForms::theImportFileProposesItsLogFile_data()
{
    QTest::addColumn<QString>("importFile");
    QTest::addColumn<QString>("logFile");
    // the first point of the whole path is taken
    QTest::newRow("no extension, a point in a folder") << QStringLiteral("/data/hot.files/hot") << QStringLiteral("/data/hot_log.txt");
    // The cut falls at the point before 628: /data/bs240131 remains and _log.txt is added to it.
    QTest::newRow("an extension") << QStringLiteral("/data/bs240131.628") << QStringLiteral("/data/bs240131_log.txt");
    // a point only as the first character: the whole path
    QTest::newRow("relative") << QStringLiteral("./x") << QStringLiteral("./x_log.txt");
}

void TestScsBspForms::theImportFileProposesItsLogFile()
{
    QFETCH(QString, importFile);
    QFETCH(QString, logFile);
    // A text is put into the memo after this, so that the later check for an empty memo proves
    // that choosing a file clears it.
    QVERIFY(openImport());
    import->mmLog->setPlainText(QStringLiteral("старый лог"));
    chooseImportFile(importFile);
    QCOMPARE(import->dxImport->text(), importFile);
    QCOMPARE(import->edtLogFile->text(), logFile);
    QVERIFY(import->mmLog->toPlainText().isEmpty());
    QVERIFY(import->btLoad->isEnabled());
    saveScreenshot(import.get(), QStringLiteral("scs_bsp_import_log_name"));
}

void TestScsBspForms::theFilesAreCheckedBeforeAnyReading_data()
{
    // The log is relative to the test folder, and an empty one leaves the log field empty. A cap
    // of 0 means that the setting is not touched and a real settlement file is written. In the
    // refusal %1 stands for the log path and %2 for the import file.
    QTest::addColumn<QString>("log");
    QTest::addColumn<int>("capMb");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("no log file") << QString() << 0 << QStringLiteral("Не выбран файл для лога.");
    QTest::newRow("the import file") << QStringLiteral("hot.555") << 0 << QStringLiteral("Файлы не могут совпадать.");
    QTest::newRow("the import file spelt otherwise") << QStringLiteral("./hot.555") << 0 << QStringLiteral("Файлы не могут совпадать.");
    QTest::newRow("a folder") << QStringLiteral(".") << 0 << QStringLiteral("Файл для лога %1 является папкой.");
    QTest::newRow("over the size cap") << QStringLiteral("hot_log.txt") << 1 << QStringLiteral("Файл %2 больше допустимых 1 МБ.");
}

void TestScsBspForms::theFilesAreCheckedBeforeAnyReading()
{
    QFETCH(QString, log);
    QFETCH(int, capMb);
    QFETCH(QString, refusal);
    const QString hot = file(QStringLiteral("hot.555"));
    QStringList lines = BspTestFileLines({sale(1, QStringLiteral("240115"))});
    if (capMb > 0) {
        // The cap is a stored setting, so it is set and committed before the dialog is opened.
        SetScsBspImportMaxMb(session(), capMb);
        session()->Commit();
        // one byte more than the cap
        QFile f(hot);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // For the cap of 1 MB this is 1 * 1024 * 1024 + 1 = 1048577 bytes. Spaces are enough,
        // because the refusal has to come before the content is read.
        f.write(QByteArray(capMb * 1024 * 1024 + 1, ' '));
    } else {
        QVERIFY(WriteBspTestFile(hot, lines));
    }
    QFile original(hot);
    QVERIFY(original.open(QIODevice::ReadOnly));
    // The bytes are kept because in two rows the log field names the import file itself: a log
    // opened before the comparison of the names would overwrite the input.
    const QByteArray before = original.readAll();
    original.close();
    QVERIFY(openImport());
    chooseImportFile(hot);
    const QString logPath = log.isEmpty() ? QString() : QDir::cleanPath(dir.path() + u'/' + log);
    // The path is normally cleaned, so "." becomes the test folder itself. The row that starts
    // with ./ keeps its spelling, because it has to show that two spellings of one file are
    // recognised as the same.
    const QString typed = log.isEmpty() ? QString() : (log.startsWith(QLatin1String("./")) ? dir.path() + u'/' + log : logPath);
    // Replaces the name that the choice of the import file has just proposed.
    setText(import->edtLogFile->lineEdit(), typed);
    QTest::mouseClick(import->btLoad, Qt::LeftButton);
    saveScreenshot(import.get(), QStringLiteral("scs_bsp_import_refused"));
    // QString::arg fills the lowest numbered marker present, so a text that holds just %2 also
    // takes its value from a single arg call.
    const QString expected = refusal.contains(QLatin1String("%1")) ? refusal.arg(typed)
                           : refusal.contains(QLatin1String("%2")) ? refusal.arg(hot) : refusal;
    QVERIFY2(env->messages().contains(expected), qPrintable(env->messages().join(u'|')));
    // nothing was read or written: the file as it was, no log file, no sale, the report unsaved
    QVERIFY(original.open(QIODevice::ReadOnly));
    QCOMPARE(original.readAll(), before);
    QVERIFY(!QFile::exists(file(QStringLiteral("hot_log.txt"))));
    QVERIFY(import->mmLog->toPlainText().isEmpty());
    QCOMPARE(count(QStringLiteral("scs_sale")), 0);
    QVERIFY(!import->Report()->HasID());
    // After a refusal the load button is off. A file name has to be entered again before the next
    // attempt.
    QVERIFY(!import->btLoad->isEnabled());
}

void TestScsBspForms::okNeedsTheContractFromTheReportList()
{
    const QString hot = file(QStringLiteral("hot.555"));
    QVERIFY(WriteBspTestFile(hot, BspTestFileLines({sale(1, QStringLiteral("240115"))})));
    QVERIFY(openImport());
    chooseImportFile(hot);
    QTest::mouseClick(import->btLoad, Qt::LeftButton);
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    // Both dates are filled in, so the refusal of OK comes from the contract that was not chosen.
    setText(import->edDatBegin, QStringLiteral("01.01.2024"));
    setText(import->edDatReport, QStringLiteral("05.02.2024"));
    // OK with the date edit still holding the focus
    QTest::mouseClick(import->btnOk(), Qt::LeftButton);
    saveScreenshot(import.get(), QStringLiteral("scs_bsp_import_no_contract"));
    QVERIFY2(env->messages().contains(QStringLiteral("Не все поля заполнены.")), qPrintable(env->messages().join(u'|')));
    QVERIFY(import->isVisible());
    // The load has already put a report into the open transaction; the refused OK must not have
    // stored it.
    QCOMPARE(plain(QStringLiteral("select count(*) from scs_report_to_airline")).toInt(), 0);
}

void TestScsBspForms::okGivesEverySaleTheReportsOrganisation()
{
    const QString hot = file(QStringLiteral("hot.555"));
    QVERIFY(WriteBspTestFile(hot, BspTestFileLines({sale(1, QStringLiteral("240115")), sale(2, QStringLiteral("240120"))})));
    QVERIFY(openImport());
    chooseImportFile(hot);
    QTest::mouseClick(import->btLoad, Qt::LeftButton);
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    QVERIFY(import->mmLog->toPlainText().contains(QStringLiteral("Всего загружено билетов 2 из 2")));
    // The agency, the airline code and the end of the period were not typed: they come from the
    // loaded file.
    QCOMPARE(import->edOrgName->text(), QStringLiteral("АГЕНТСТВО"));
    QCOMPARE(import->edKodAvia->text(), QStringLiteral("555"));
    QCOMPARE(import->edDatEnd->text(), QStringLiteral("31.01.2024"));
    // the sales lose their organisation, as sales of another load would have none
    exec(QStringLiteral("update scs_sale set org_id = null"));
    TNsiChoice asked;
    // Stands in for the selection window: it records what was asked for, answers contract 9890 and
    // returns true as for a choice made.
    SetSelectFromNsiHandler([&](const TNsiChoice &choice, QVariant &value) {
        asked = choice;
        value = QStringLiteral("9890");
        return true;
    });
    import->edContract->click(0);
    QCOMPARE(asked.NodeNum, 12003);
    QCOMPARE(IDToStr(import->Report()->ContractID()), QStringLiteral("9890"));
    // The contracts offered are limited to the organisation found by the import, 9884, the same
    // one the saved report carries below. simplified() makes the comparison independent of the
    // spacing in the condition.
    QCOMPARE(asked.Condition.simplified(), QStringLiteral("org_id = 9884"));
    QCOMPARE(import->edContract->text(), QStringLiteral("Договор с Аэрофлотом"));
    setText(import->edDatBegin, QStringLiteral("01.01.2024"));
    setText(import->edDatReport, QStringLiteral("05.02.2024"));
    saveScreenshot(import.get(), QStringLiteral("scs_bsp_import_ok"));
    QTest::mouseClick(import->btnOk(), Qt::LeftButton);
    QVERIFY2(!import->isVisible(), qPrintable(env->messages().join(u'|')));
    // The dialog's result is 1 after OK and 2 after Cancel.
    QCOMPARE(import->result(), 1);
    QVERIFY(report->HasID());
    const QString id = IDToStr(report->GetID());
    QCOMPARE(plain(QStringLiteral("select org_id || '|' || contract_id || '|' || kod_avia from scs_report_to_airline where scs_report_to_airline_id = ") + id)
                 .toString(),
             QStringLiteral("9884|9890|555"));
    // The first count shows that both sales belong to the report, the second that both have got
    // back the organisation that the update above took away. Together they exclude a sale that was
    // lost as well as one left without it.
    QCOMPARE(plain(QStringLiteral("select count(*) from scs_sale where scs_report_to_airline_id = ") + id).toInt(), 2);
    QCOMPARE(plain(QStringLiteral("select count(*) from scs_sale where org_id = 9884 and scs_report_to_airline_id = ") + id).toInt(), 2);
}

void TestScsBspForms::aTruncatedFileLeavesTheReportAsItWas()
{
    const QString hot = file(QStringLiteral("hot.555"));
    // Two sales give two headers. lastIndexOf finds the second one, and the + 1 keeps that line as
    // the last of the file. A string list matches the expression against the whole line, hence the
    // .* at its end.
    QStringList lines = BspTestFileLines({sale(1, QStringLiteral("240115")), sale(2, QStringLiteral("240120"))});
    // the file ends after the header of the second transaction
    lines = lines.mid(0, lines.lastIndexOf(QRegularExpression(QStringLiteral("^BKS.{8}24.*"))) + 1);
    QVERIFY(WriteBspTestFile(hot, lines));
    QVERIFY(openImport());
    // The airline code before the load; a failed import has to put the report object back to it,
    // not just the rows.
    const QString kodBefore = import->Report()->KodAvia();
    chooseImportFile(hot);
    QTest::mouseClick(import->btLoad, Qt::LeftButton);
    saveScreenshot(import.get(), QStringLiteral("scs_bsp_import_truncated"));
    QVERIFY(!env->messages().isEmpty());
    QVERIFY2(import->mmLog->toPlainText().contains(QStringLiteral("заголовок BKS30 не найден")),
             qPrintable(import->mmLog->toPlainText()));
    QCOMPARE(count(QStringLiteral("scs_sale")), 0);
    QCOMPARE(count(QStringLiteral("scs_report_to_airline")), 0);
    QVERIFY(!import->Report()->HasID());
    QCOMPARE(import->Report()->KodAvia(), kodBefore);
    QVERIFY(import->Report()->DatEnd().isNull());
}

void TestScsBspForms::aFailureAfterTheFirstSaleRollsTheWholeImportBack()
{
    const QString hot = file(QStringLiteral("hot.555"));
    QVERIFY(WriteBspTestFile(hot, BspTestFileLines({sale(1, QStringLiteral("240115")), sale(2, QStringLiteral("240120"))})));
    QVERIFY(openImport());
    const QString kodBefore = import->Report()->KodAvia();
    // the connection breaks when the second transaction is about to be loaded: the head is
    // saved and the first sale made by then
    session()->OnProgress = [](QObject *, const QString &text, bool &, int, int position) {
        // The text picks the import's own progress among other calls, and the position counts from
        // 0, so 1 is the second transaction. At position 0 there would be no sale yet that a
        // rollback could remove.
        if (text == QStringLiteral("Загрузка отчета из БСП") && position == 1)
            throw EFWError(QStringLiteral("Соединение с сервером потеряно"));
    };
    chooseImportFile(hot);
    QTest::mouseClick(import->btLoad, Qt::LeftButton);
    // Taken off at once, since the import at the end of this test would otherwise break at the
    // same place.
    session()->OnProgress = nullptr;
    saveScreenshot(import.get(), QStringLiteral("scs_bsp_import_failed"));
    QVERIFY2(env->messages().contains(QStringLiteral("Соединение с сервером потеряно")),
             qPrintable(env->messages().join(u'|') + QStringLiteral(" / ") + import->mmLog->toPlainText()));
    // the memo keeps the log with the failure; no sale and no report in the transaction
    QVERIFY(import->mmLog->toPlainText().contains(QStringLiteral("Соединение с сервером потеряно")));
    // Counted in the session that ran the import, so rows left in its open transaction would be
    // seen here too.
    QCOMPARE(count(QStringLiteral("scs_sale")), 0);
    QCOMPARE(count(QStringLiteral("scs_report_to_airline")), 0);
    QVERIFY(!import->Report()->HasID());
    QCOMPARE(import->Report()->KodAvia(), kodBefore);
    QVERIFY(import->Report()->DatEnd().isNull());
    // An empty date field may still show the points of its mask, so these and the blanks are
    // removed before the check.
    QVERIFY2(import->edDatEnd->text().remove(u'.').trimmed().isEmpty(), qPrintable(import->edDatEnd->text()));
    // a later import of the whole file stores both sales
    setText(import->dxImport->lineEdit(), hot);
    QTest::mouseClick(import->btLoad, Qt::LeftButton);
    // Two and not three: the sale made before the failure was not left behind.
    QCOMPARE(count(QStringLiteral("scs_sale")), 2);
}

void TestScsBspForms::cancelLeavesNoRow()
{
    const QString hot = file(QStringLiteral("hot.555"));
    QVERIFY(WriteBspTestFile(hot, BspTestFileLines({sale(1, QStringLiteral("240115"))})));
    QVERIFY(openImport());
    chooseImportFile(hot);
    QTest::mouseClick(import->btLoad, Qt::LeftButton);
    // The sale is in the open transaction at this point; without this check the zeros below would
    // also pass if nothing had been loaded.
    QCOMPARE(count(QStringLiteral("scs_sale")), 1);
    QString question;
    // The handler is prepared before the click, because the question is modal and holds the click
    // until it is answered. It presses No and closes a window of a different kind, so the test
    // cannot hang.
    answerModal([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (box && box->button(QMessageBox::No)) {
            question = box->text();
            box->button(QMessageBox::No)->click();
        } else {
            w->close();
        }
    });
    QTest::mouseClick(import->btnCancel(), Qt::LeftButton);
    QVERIFY(!question.isEmpty());
    QVERIFY(!import->isVisible());
    QCOMPARE(import->result(), 2);
    // The first pair of counts looks into the working session, the second reads the tables with
    // plain SQL after the dialog has closed.
    QCOMPARE(count(QStringLiteral("scs_sale")), 0);
    QCOMPARE(count(QStringLiteral("scs_report_to_airline")), 0);
    QCOMPARE(plain(QStringLiteral("select count(*) from scs_sale")).toInt(), 0);
    QCOMPARE(plain(QStringLiteral("select count(*) from scs_report_to_airline")).toInt(), 0);
}

void TestScsBspForms::aSecondImportOfTheFileAddsNothing()
{
    const QString hot = file(QStringLiteral("hot.555"));
    QVERIFY(WriteBspTestFile(hot, BspTestFileLines({sale(1, QStringLiteral("240115")), sale(2, QStringLiteral("240120"))})));
    // Opened with the optional flag, so that OK can be pressed below with just the start date
    // filled in.
    QVERIFY(openImport(true));
    chooseImportFile(hot);
    QTest::mouseClick(import->btLoad, Qt::LeftButton);
    QCOMPARE(count(QStringLiteral("scs_sale")), 2);
    // the file name typed again enables "Загрузить"
    setText(import->dxImport->lineEdit(), hot);
    QVERIFY(import->btLoad->isEnabled());
    QTest::mouseClick(import->btLoad, Qt::LeftButton);
    saveScreenshot(import.get(), QStringLiteral("scs_bsp_import_twice"));
    // A ticket that is already loaded is a line in the log and not an error message; the number of
    // sales stays at two.
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    QVERIFY(import->mmLog->toPlainText().contains(QStringLiteral("уже загружен")));
    QCOMPARE(count(QStringLiteral("scs_sale")), 2);
    setText(import->edDatBegin, QStringLiteral("01.01.2024"));
    QTest::mouseClick(import->btnOk(), Qt::LeftButton);
    QVERIFY2(!import->isVisible(), qPrintable(env->messages().join(u'|')));
    QCOMPARE(plain(QStringLiteral("select count(*) from scs_sale")).toInt(), 2);
    // Both loads went into the same report, so OK stores one.
    QCOMPARE(plain(QStringLiteral("select count(*) from scs_report_to_airline")).toInt(), 1);
}

void TestScsBspForms::theFileNamesAreKeptForTheNextRun()
{
    QVERIFY(openImport());
    chooseImportFile(QStringLiteral("/data/bs240131.628"));
    // Nothing was loaded and the dialog is cancelled, yet the two file names have to be
    // remembered.
    QTest::mouseClick(import->btnCancel(), Qt::LeftButton);
    QVERIFY(!import->isVisible());
    import.reset();
    // The first form is released before this, because openImport replaces the report and the
    // parameters that it was made from.
    QVERIFY(openImport());
    QCOMPARE(import->dxImport->text(), QStringLiteral("/data/bs240131.628"));
    QCOMPARE(import->edtLogFile->text(), QStringLiteral("/data/bs240131_log.txt"));
    QVERIFY(import->btLoad->isEnabled());
    saveScreenshot(import.get(), QStringLiteral("scs_bsp_import_kept_files"));
}

// --- export ----------------------------------------------------------------------------------------

void TestScsBspForms::theExportLogIsNamedAfterTheAirlineAndTheEndDate()
{
    report = std::make_unique<TpdScsReport>(session());
    report->SetKodAvia(QStringLiteral("628"));
    report->SetDatEnd(TDateTime::fromDate(QDate(2024, 1, 31)));
    QVERIFY(openExport(report.get(), false));
    // The name is bs, the end date as year, month and day, _log and the airline code as the
    // extension: 31.01.2024 and 628 give bs240131_log.628 in the program folder.
    const QString expected = ProgramFolder() + QStringLiteral("/bs240131_log.628");
    QCOMPARE(exportForm->edtLogFile->text(), expected);
    QCOMPARE(exportForm->edpDatEnd->date(), QDate(2024, 1, 31));
    QVERIFY(exportForm->gbPeriod->isVisible());
    // emptied by hand, "Сформировать" names it again
    exportForm->edtLogFile->setText(QString());
    QTest::mouseClick(exportForm->bCreateBSP, Qt::LeftButton);
    QCOMPARE(exportForm->edtLogFile->text(), expected);
    saveScreenshot(exportForm.get(), QStringLiteral("scs_bsp_export_log_name"));
}

// The period of 01.01 to 31.01 includes both of its ends. Sales 1 and 2 lie on them and are taken,
// 3 of 01.02 is outside, 4 belongs to the other report but is in no document and is taken, and 5
// is left out because of its document.
void TestScsBspForms::thePeriodFilterTakesSalesInNoDocumentFromAnyReport()
{
    // the report's sales of 01.01, 31.01 and 01.02, another report's of 15.01 and 16.01
    auto own = importedReport({sale(1, QStringLiteral("240101")), sale(2, QStringLiteral("240131")), sale(3, QStringLiteral("240201"))});
    QVERIFY(own);
    auto other = importedReport({sale(4, QStringLiteral("240115")), sale(5, QStringLiteral("240116"))});
    QVERIFY(other);
    // the sale of 16.01 is in a document
    exec(QStringLiteral("update scs_sale set doc_id = 777 where num = 4212000005 or sabre_num like '%4212000005%'"));
    // The document number is committed before the export form is opened on the report.
    session()->Commit();
    QCOMPARE(count(QStringLiteral("scs_sale")), 5);
    const QString written = file(QStringLiteral("bs240131.555"));
    // Answers the question for the target file with a fixed path, so both exports of this test
    // write to the same file.
    BspSaveFileHook() = [&](const QString &, const QString &, const QString &) { return written; };
    QVERIFY(openExport(own.get(), false));
    const QString log = file(QStringLiteral("export_log.txt"));
    // A log in the test folder replaces the proposed name, which lies in the program folder.
    exportForm->edtLogFile->setText(log);
    exportForm->edpDatBegin->setDate(QDate(2024, 1, 1));
    exportForm->edpDatEnd->setDate(QDate(2024, 1, 31));
    // The click goes to the left edge, where the check mark is. A check box reacts to its mark and
    // text, not to the empty rest of a wide widget, so a click in the middle could miss.
    QTest::mouseClick(exportForm->cbPeriod, Qt::LeftButton, {}, QPoint(4, exportForm->cbPeriod->height() / 2));
    QVERIFY(exportForm->cbPeriod->isChecked());
    QTest::mouseClick(exportForm->bCreateBSP, Qt::LeftButton);
    saveScreenshot(exportForm.get(), QStringLiteral("scs_bsp_export_period"));
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    QStringList tickets = writtenTickets(written);
    // Sorted, because the test is about which tickets are written and not about their order.
    tickets.sort();
    QCOMPARE(tickets, (QStringList {QStringLiteral("4212000001"), QStringLiteral("4212000002"), QStringLiteral("4212000004")}));
    // the writer's log lines stand in the memo as in the log file
    QFile f(log);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The file has Windows line ends and the memo plain line feeds, so each is split in its own
    // way before the lines are compared.
    const QStringList fileLines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QVERIFY(!fileLines.isEmpty());
    QCOMPARE(exportForm->mmLog->toPlainText().split(u'\n', Qt::SkipEmptyParts), fileLines);
    // without the filter: the report's own three
    QTest::mouseClick(exportForm->cbPeriod, Qt::LeftButton, {}, QPoint(4, exportForm->cbPeriod->height() / 2));
    QTest::mouseClick(exportForm->bCreateBSP, Qt::LeftButton);
    // The same file after the second export. Sale 3 is back and sale 4 is gone, so the filter had
    // both narrowed the report and reached beyond it.
    tickets = writtenTickets(written);
    tickets.sort();
    QCOMPARE(tickets, (QStringList {QStringLiteral("4212000001"), QStringLiteral("4212000002"), QStringLiteral("4212000003")}));
}

void TestScsBspForms::theInspectorFlagsTakeTheInspectorsListAndHideThePeriod()
{
    auto source = importedReport({sale(1, QStringLiteral("240110")), sale(2, QStringLiteral("240111")), sale(3, QStringLiteral("240112"))});
    QVERIFY(source);
    // The register row that the sales are tied to below.
    exec(QStringLiteral("INSERT INTO scs_reestr_proverka (scs_reestr_proverka_id, kod, short_name) VALUES (9411, 1, 'П1')"));
    auto inspector = std::make_unique<TpdScsReportProv>(session());
    inspector->SetKodAvia(QStringLiteral("555"));
    inspector->SetOrgID(TObjectID::fromInt(ScsReportsIds::Agency));
    inspector->SetDatBegin(TDateTime::fromDate(QDate(2024, 1, 1)));
    inspector->SetDatEnd(TDateTime::fromDate(QDate(2024, 1, 31)));
    inspector->Save();
    const QString id = IDToStr(inspector->GetID());
    // the first two processed in a register, the third still to be processed
    exec(QStringLiteral("update scs_sale set report_prov_id = ") + id + QStringLiteral(", scs_reestr_proverka_id = 9411, prov_status = 1"));
    // The update before this one has no condition and marks all three sales as processed; this one
    // sets the third back, so it differs from the others by its status and not by its register.
    exec(QStringLiteral("update scs_sale set prov_status = 0 where num = 4212000003 or sabre_num like '%4212000003%'"));
    session()->Commit();
    const QString written = file(QStringLiteral("bs240131.555"));
    BspSaveFileHook() = [&](const QString &, const QString &, const QString &) { return written; };
    QVERIFY(openExport(inspector.get(), true));
    exportForm->edtLogFile->setText(file(QStringLiteral("export_log.txt")));
    QVERIFY(!exportForm->gbPeriod->isVisible());
    // the hidden period box has no effect
    exportForm->cbPeriod->setChecked(true);
    // The period is set to 12.01 alone, which is the date of sale 3. If the hidden box were
    // obeyed, the export could not give sales 1 and 2, which are expected below.
    exportForm->edpDatBegin->setDate(QDate(2024, 1, 12));
    exportForm->edpDatEnd->setDate(QDate(2024, 1, 12));
    QTest::mouseClick(exportForm->bCreateBSP, Qt::LeftButton);
    saveScreenshot(exportForm.get(), QStringLiteral("scs_bsp_export_inspector"));
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    QStringList tickets = writtenTickets(written);
    tickets.sort();
    QCOMPARE(tickets, (QStringList {QStringLiteral("4212000001"), QStringLiteral("4212000002")}));
}

QTEST_MAIN(TestScsBspForms)
#include "tst_scs_bsp_forms.moc"
