// The airline report dialog on a real database, driven through its widgets: OK and Escape, the
// popup menu's commands, the question boxes answered, the blank-number dialog typed into and its
// OK or Cancel, the register typed into its choice dialog; what was stored is read back on a
// connection of its own (screenshots in the build folder).
#include "scs_reports_windows_fixture.h"

#include <sales/reports/windows/scs_office_widgets.h>
#include <sales/reports/windows/scs_reestr_forms.h>
#include <sales/reports/windows/scs_report_dlg.h>

#include <sales/model/scs_pd_common.h>
#include <sales/model/scs_sale.h>
#include <sales/model/scs_settings.h>
#include <sales/reports/scs_pd_report_to_airline.h>

#include <core/base/fw_ids.h>
#include <core/model/pd_list_dataset.h>
#include <core/model/zelmar_bin.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sql_object.h>
#include <core/sql/sql_params.h>
#include <core/sql/tests/db_fixture.h>
#include <flow/flow_operations.h>
#include <forms/base/localization_res.h>
#include <forms/base/params_edit.h>
#include <forms/controls/brx_controls.h>
#include <forms/controls/brx_db_controls.h>
#include <forms/controls/labeled_edits.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/grid_view.h>
#include <forms/lists/nsi_select.h>
#include <refbooks/sprstd_constants.h>
#include <testing/widget_test.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

using namespace zelmar::testing;

namespace {

// Report 30 of airline 555 and the agency for January 2024 in the business process 9875 (its
// numerator at 41), report 31 of the same airline holding sale 105, cashier reports 40 and 41.
// Sales of 555 in January in no airline report: 101 (sub-division 7), 102 (the last day, late
// in the evening), 111 and 112 of cashier report 40, 113 of cashier report 41; outside: 103 in
// February, 104 of airline 628, 105 in report 31, 114 of 628 in cashier report 41. Every sale is
// paid in USD and has a blank number.
const QList<const char *> ReportRows = {
    "INSERT INTO sequences (id, name, fvalue, ftype) VALUES (9701, 'NSCSREPORT', 41, 0)",
    "INSERT INTO flow_process_in (id, kod, name, sequences_id, form, pd_class) VALUES (9875, "
    "'SCS_REPORT', "
    "'Отчёт авиакомпании', 9701, 'TFormScsReportDlg', 'TpdScsReport')",
    "INSERT INTO pdr (pdr_id, name, num) VALUES (7, 'Касса 7', 7)",
    "INSERT INTO scs_report_to_airline (scs_report_to_airline_id, kod_avia, org_id, num, "
    "dat_begin, dat_end, kol_bso, "
    "flow_process_in_id, in_report) VALUES (30, '555', 9884, 7, '2024-01-01', '2024-01-31', 0, "
    "9875, 0)",
    "INSERT INTO scs_report_to_airline (scs_report_to_airline_id, kod_avia, org_id, num, "
    "dat_begin, dat_end, kol_bso, "
    "flow_process_in_id, in_report) VALUES (31, '555', 9884, 6, '2023-12-01', '2023-12-31', 1, "
    "9875, 0)",
    "INSERT INTO scs_report_to_airline (scs_report_to_airline_id, num, dat_begin, dat_end, "
    "in_report) "
    "VALUES (40, 1, '2024-01-10', '2024-01-10', 1)",
    "INSERT INTO scs_report_to_airline (scs_report_to_airline_id, num, dat_begin, dat_end, "
    "in_report) "
    "VALUES (41, 2, '2024-01-11', '2024-01-11', 1)",
};

// One row of scs_sale in short form, turned into SQL by saleInsert(). Columns that are the same
// for every sale (status, currency, organisation, business process) are fixed there and not kept
// here.
struct SaleRow
{
    int id;
    const char *kod;
    // Goes between quotes into the SQL as it stands, so it has to be a complete "yyyy-mm-dd
    // hh:mm:ss" text.
    const char *dat;
    int pdr;
    // Id of the cashier report the sale belongs to; 0 means none and is stored as NULL.
    int kassir;
    // Id of the airline report holding the sale, not an airline: the airline is in kod. 0 is
    // stored as NULL, which is what makes a sale available for loading.
    int airline;
    int typeOperation;
};

// The times sit close to the ends of the period on purpose: 102 falls half an hour before January
// is over and must be taken, 103 nine hours after and must not. 112 is the only row of operation
// 9862. The expected id lists of the tests below are worked out from this table, so a row added or
// changed here alters them.
const SaleRow Sales[] = {
    {101, "555", "2024-01-10 10:00:00", 7, 0, 0, 9861},
    {102, "555", "2024-01-31 23:30:00", 8, 0, 0, 9861},
    {103, "555", "2024-02-01 09:00:00", 7, 0, 0, 9861},
    {104, "628", "2024-01-15 09:00:00", 7, 0, 0, 9861},
    {105, "555", "2024-01-15 09:00:00", 7, 0, 31, 9861},
    {111, "555", "2024-01-10 11:00:00", 9, 40, 0, 9861},
    {112, "555", "2024-01-10 12:00:00", 9, 40, 0, 9862},
    {113, "555", "2024-01-11 12:00:00", 9, 41, 0, 9861},
    {114, "628", "2024-01-11 13:00:00", 9, 41, 0, 9861},
};

// The blank number is derived from the id, 4212000000 + id, so sale 101 has the number 4212000101.
// %3 stands twice in the text and one arg() call fills both places, which gives num and sabre_num
// the same value. The calls fill the lowest placeholder left, so their order has to follow the
// numbering.
QString saleInsert(const SaleRow &s)
{
    // An id of 0 must become the word NULL and not a number, otherwise the sale would point at a
    // report 0 instead of being in no report.
    const auto idOrNull = [](int id) { return id ? QString::number(id) : QStringLiteral("NULL"); };
    return QStringLiteral(
        "INSERT INTO scs_sale (scs_sale_id, status, kod_avia, num, sabre_num, type_operation_id, "
        "cur_fare_id, dat, pdr_id, org_id, e_ticket, scs_report_to_kassir_id, "
        "scs_report_to_airline_id, flow_process_in_id) VALUES (%1, 1, '%2', %3, '%3', %4, 9881, "
        "'%5', %6, 9884, 0, %7, %8, 9871)")
        .arg(s.id)
        .arg(QLatin1String(s.kod))
        .arg(4212000000LL + s.id)
        .arg(s.typeOperation)
        .arg(QLatin1String(s.dat))
        .arg(s.pdr)
        .arg(idOrNull(s.kassir), idOrNull(s.airline));
}

// Gives null for a window that is not a message box; the callers use that to close an unexpected
// dialog instead of clicking a button it does not have.
QMessageBox *box(QWidget *modal)
{
    return qobject_cast<QMessageBox *>(modal);
}

} // namespace

// Each test puts its sales in place with exec() and a commit, opens the dialog with open(), works
// its widgets and compares what plain() or idsInReport() reads back. Modal windows block the call
// that opens them, so their answer is always armed before the action is triggered. The report and
// the parameters a dialog works on are members, because the dialog is made over pointers to them
// and they have to outlive it.
class TestScsReportDlg : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestScsReportDlg()
        : ListFormFixture(QStringLiteral("scs_report_dlg_plain"))
    { }

private Q_SLOTS:
    void init();
    void cleanup();
    // the dialog
    void aNewReportHasItsNumberAndIdBeforeAnyLine();
    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once for
    // every row filled there, with init() and cleanup() around each row.
    void theHeadIsValidatedIntoOneMessage_data();
    void theHeadIsValidatedIntoOneMessage();
    void payInReportHidesTheFourBulkItems_data();
    void payInReportHidesTheFourBulkItems();
    void viewModeDisablesTheChangingItems();
    void theEnglishCaptionsComeFromTheResourceTexts();
    void theForcedChoiceIsReachedThroughTheWidgetTable();
    // the bulk commands
    void loadAllTakesTheSalesOfThePeriodAndUnloadAllFreesThem_data();
    void loadAllTakesTheSalesOfThePeriodAndUnloadAllFreesThem();
    void cashierReportsChosenBringTheirSalesOfTheAirline();
    void deletingALineOfACashierReportTakesOutAllItsLines();
    void aLineOfNoCashierReportIsNoCashierReport();
    void aRegisterInAnotherCurrencyChangesNoLine();
    void aProcessWithoutLogHasNoLog();
    void anUnknownAirlineCodeKeepsTheFocus();
    // the lines
    void aBlankEnteredBecomesACommittedLine();
    void aCancelledBlankLeavesNoSale();
    void theSideBarEntersARefundBlank();
    void aCopyOfASaleLeavesItsSourceAsItWas();
    void aLineIsEditedAndViewedThroughItsOperation();
    void aLineTakesTheChosenBusinessProcess();
    void aCopyOfAJoinedBlankIsRefusedBeforeAnythingIsSaved();
    void escapeRecountsTheBlanksOfTheCommittedLines();

private:
    // Answers the blank-number dialog with the number typed and OK; false when it did not open.
    static void answerFillNum(const QString &number, bool *shown);
    // The dialog over report 30 (or the given one), made and shown as the dialog runner does.
    std::unique_ptr<TFormScsReportDlg> open(int mode, TpdScsReport *report = nullptr);
    // OK (or the close) of the caller: the caller's object stored and committed.
    void storeAsCaller();
    // Triggers a menu item with its questions answered Yes.
    void triggerAnsweringYes(QAction *action, int questions, QStringList *asked = nullptr);
    // Ids of the sales in the report, ascending and joined by commas, such as "101,111"; empty
    // when the report holds none.
    QString idsInReport(int reportId);
    // The caller's object: open() fills it, the dialog edits through it and storeAsCaller() saves
    // it.
    std::unique_ptr<TpdScsReport> report;
    // Holds a plain pointer to the report above, so it is replaced or dropped together with it.
    std::unique_ptr<TParamsEdit> params;
};

// Runs before every test and every data row, so each starts from the same rows whatever the one
// before did. When it fails, Qt Test skips the test itself.
void TestScsReportDlg::init()
{
    QVERIFY2(MakeScsReportsEnv(*this), qPrintable(env->errorString()));
    LoadNamedTextFolder(sourceDir() + QStringLiteral("/sales/reports/windows/texts/"));
    for (const char *row : ReportRows)
        exec(QString::fromUtf8(row));
    // The reports come before the sales, since the sales refer to reports 31, 40 and 41 by id.
    for (const SaleRow &s : Sales)
        exec(saleInsert(s));
    // Without the commit the connection the tests read back on would not see these rows.
    session()->Commit();
}

// Takes things down in the reverse order of their making: the parameters point to the report, and
// both were made on the session that goes with the environment.
void TestScsReportDlg::cleanup()
{
    // The handlers set by the tests capture local variables by reference. One left in place would
    // be called with variables of a test that has already returned.
    SetSelectFromNsiHandler({});
    params.reset();
    report.reset();
    dropEnv();
}

// Takes ownership of the given report; without one, report 30 is loaded from the database. Returns
// null when the dialog could not be made or did not appear, so every test checks the result first.
// A dialog from an earlier call must be gone by then, because the report and parameters under it
// are replaced here.
std::unique_ptr<TFormScsReportDlg> TestScsReportDlg::open(int mode, TpdScsReport *given)
{
    if (given) {
        report.reset(given);
    } else {
        report = std::make_unique<TpdScsReport>(session());
        report->Load(TObjectID::fromInt(30));
    }
    params = std::make_unique<TParamsEdit>(report.get(), mode, session());
    // The factory returns the base type. The cast gives null if the class made is a different one,
    // and the check below turns that into a failed test instead of a crash.
    std::unique_ptr<TFormScsReportDlg> form(
        qobject_cast<TFormScsReportDlg *>(TFormBaseDB::CreateWithParams(
            &TFormScsReportDlg::staticMetaObject, params.get(), QStringLiteral("DEF"))));
    if (!form)
        return nullptr;
    // The lines are loaded before the step that relies on them, and both before the window is
    // shown.
    form->LoadDetails();
    form->AfterLoadDetails();
    // Loading may leave the working copy marked as changed. Clearing the mark lets a test
    // attribute a later GetModified() to its own action; a new report keeps its mark.
    if (mode == TParamsEdit::mdEdit || mode == TParamsEdit::mdView)
        form->WorkingCopy()->SetModified(false);
    form->resize(1200, 600);
    form->show();
    form->activateWindow();
    // Clicks and keys sent to a window not yet on the screen may be lost, so the dialog is handed
    // out only once it is exposed.
    if (!QTest::qWaitForWindowExposed(form.get()))
        return nullptr;
    return form;
}

// The dialog itself does not finish the job on OK: the caller saves its object and commits. The
// tests that read kol_bso after OK call this first, since the other connection sees committed data
// only.
void TestScsReportDlg::storeAsCaller()
{
    report->Save();
    session()->Commit();
}

// Answers a chain of question boxes, each opening after the previous one is answered. With
// questions = 2 the first box leaves left at 1 and arms the handler again, the second brings it to
// 0 and arms nothing. With 0 no answer is armed at all. Each box is noted in asked as
// "title|text", in the order shown.
void TestScsReportDlg::triggerAnsweringYes(QAction *action, int questions, QStringList *asked)
{
    // Declared apart from its assignment because the lambda refers to itself to arm the next
    // answer. It is captured by reference and stays alive until trigger() returns, by which time
    // the boxes are closed.
    std::function<void(QWidget *)> answer;
    int left = questions;
    answer = [&](QWidget *modal) {
        if (QMessageBox *b = box(modal)) {
            if (asked)
                *asked << b->windowTitle() + u'|' + b->text();
            // The next answer is armed before Yes is clicked: the click lets the command go on to
            // its next question, and nothing here would run in between to answer it.
            if (--left > 0)
                answerModal(answer);
            b->button(QMessageBox::Yes)->click();
        } else {
            // An unexpected window is closed, as the test would otherwise wait in it for ever. The
            // comparison of the questions asked then shows what was missing.
            modal->close();
        }
    };
    if (questions > 0)
        answerModal(answer);
    action->trigger();
}

// The inner query does the sorting so that the joined text has a fixed order and can be compared
// as a whole. Reading goes through plain(), so only committed lines count.
QString TestScsReportDlg::idsInReport(int reportId)
{
    return plain(
        QStringLiteral("select list(scs_sale_id, ',') from (select scs_sale_id from scs_sale where "
                       "scs_report_to_airline_id = ? order by scs_sale_id)"),
        {reportId})
        .toString();
}

// --- the dialog -------------------------------------------------------------------------------

void TestScsReportDlg::aNewReportHasItsNumberAndIdBeforeAnyLine()
{
    // A bare pointer, because open() takes it over and keeps it in the report member.
    auto *fresh = new TpdScsReport(session());
    // The process decides which numerator gives the number: 9875 uses sequence 9701, standing at
    // 41.
    fresh->SetFlowProcessInID(TObjectID::fromInt(9875));
    fresh->SetKodAvia(QStringLiteral("555"));
    auto dlg = open(TParamsEdit::mdInsert, fresh);
    QVERIFY(dlg);
    saveScreenshot(dlg.get(), QStringLiteral("scs_report_dlg_new"));
    QCOMPARE(dlg->LineCount(), 0);
    TpdScsReport *shown = dlg->Report();
    QVERIFY(shown->HasID());
    QCOMPARE(shown->FlowProcessInID().toInt(), 9875);
    // the numerator stood at 41
    QCOMPARE(shown->Num(), 42.0);
    QCOMPARE(dlg->edNum->text(), QStringLiteral("42"));
    // Loaded anew by id, which proves that the row exists in the database and not just in the
    // dialog's object.
    TpdScsReport stored(session());
    stored.Load(shown->GetID());
    QCOMPARE(stored.Num(), 42.0);
    QCOMPARE(stored.FlowProcessInID().toInt(), 9875);
    // With no line yet the dialog can still be cancelled; the tests with committed lines find this
    // button hidden.
    QVERIFY(dlg->btnCancel()->isVisible());
}

// An empty closed column leaves the closing date unset, and an empty message means the head is
// accepted.
void TestScsReportDlg::theHeadIsValidatedIntoOneMessage_data()
{
    QTest::addColumn<QString>("kod");
    QTest::addColumn<bool>("org");
    QTest::addColumn<QString>("begin");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("closed");
    QTest::addColumn<QString>("message");
    // Begins with a line break because it is appended to whatever was found before it. With code
    // and organisation both missing the message is the code's text followed by this one, in a
    // single box.
    const QString bad = QStringLiteral("\r\nШапка отчета заполнена некорректно\r\n");
    // The bounds are inclusive: a period beginning and ending on the same day is valid.
    QTest::newRow("one day") << "555" << true << "2024-01-10"
                             << "2024-01-10" << QString() << QString();
    QTest::newRow("end before begin") << "555" << true << "2024-01-10"
                                      << "2024-01-09" << QString() << bad;
    QTest::newRow("no organisation") << "555" << false << "2024-01-01"
                                     << "2024-01-31" << QString() << bad;
    QTest::newRow("no code, no organisation")
        << "" << false << "2024-01-01"
        << "2024-01-31" << QString() << QStringLiteral("Не заполнен код АК") + bad;
    // The head itself is correct here; only the end, 31 January, lies before the closing date of 1
    // February.
    QTest::newRow("end before the closing date")
        << "555" << true << "2024-01-01"
        << "2024-01-31"
        << "2024-02-01"
        << QStringLiteral("Дата конца периода меньше даты закрытия операций в базе!");
}

void TestScsReportDlg::theHeadIsValidatedIntoOneMessage()
{
    QFETCH(QString, kod);
    QFETCH(bool, org);
    QFETCH(QString, begin);
    QFETCH(QString, end);
    QFETCH(QString, closed);
    QFETCH(QString, message);
    // The faulty head is written straight into the table, since the dialog is meant to meet it on
    // OK and not while it is being typed. An empty code is stored as NULL.
    exec(QStringLiteral("update scs_report_to_airline set kod_avia = %1, org_id = %2, dat_begin = "
                        "'%3', dat_end = '%4' "
                        "where scs_report_to_airline_id = 30")
             .arg(kod.isEmpty() ? QStringLiteral("NULL") : u'\'' + kod + u'\'',
                 org ? QStringLiteral("9884") : QStringLiteral("NULL"), begin, end));
    if (!closed.isEmpty())
        SetDateClose(session(), TDateTime::fromDate(QDate::fromString(closed, Qt::ISODate)));
    session()->Commit();
    auto dlg = open(TParamsEdit::mdEdit);
    QVERIFY(dlg);
    // Drops anything reported while the dialog was opening, so that the comparison below sees the
    // messages of the click alone.
    env->clearMessages();
    QTest::mouseClick(dlg->btnOk(), Qt::LeftButton);
    saveScreenshot(dlg.get(),
        QStringLiteral("scs_report_dlg_validate_")
            + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));
    // An accepted head closes the dialog with mrOk. A refused one must give exactly one message
    // and leave the dialog open for correction.
    if (message.isEmpty()) {
        QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
        QCOMPARE(dlg->result(), int(TFormBase::mrOk));
    } else {
        QCOMPARE(env->messages(), QStringList {message});
        QVERIFY(dlg->isVisible());
    }
}

void TestScsReportDlg::payInReportHidesTheFourBulkItems_data()
{
    QTest::addColumn<bool>("payInReport");
    QTest::newRow("set") << true;
    QTest::newRow("not set") << false;
}

void TestScsReportDlg::payInReportHidesTheFourBulkItems()
{
    QFETCH(bool, payInReport);
    // The setting is written and committed before the dialog is opened, so that the dialog finds
    // it already in force.
    ScsWriteText(session(), {ScsKeyTypePayInReport, ScsScope::Global}, ScsFlag::Write(payInReport));
    session()->Commit();
    auto dlg = open(TParamsEdit::mdEdit);
    QVERIFY(dlg);
    for (QAction *a : {dlg->pmInsertKassir, dlg->N1, dlg->pmLoadAll, dlg->pmUnloadAll})
        QCOMPARE(a->isVisible(), !payInReport);
    // Changing the register is not one of the four bulk items and stays visible with either value
    // of the setting.
    QVERIFY(dlg->btChangeReestr->isVisible());
}

void TestScsReportDlg::viewModeDisablesTheChangingItems()
{
    // Gives the report a line, so that an empty grid cannot be the reason for the items being
    // disabled.
    exec(QStringLiteral(
        "update scs_sale set scs_report_to_airline_id = 30 where scs_sale_id = 101"));
    session()->Commit();
    auto dlg = open(TParamsEdit::mdView);
    QVERIFY(dlg);
    for (QAction *a : {dlg->pmInsertKassir, dlg->N1, dlg->btChangeReestr, dlg->btChangeProcess,
             dlg->Action(QStringLiteral("aInsert")), dlg->Action(QStringLiteral("aEdit")),
             dlg->Action(QStringLiteral("aDelete"))})
        QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
    // Viewing a line changes nothing and stays possible in view mode.
    QVERIFY(dlg->Action(QStringLiteral("aForm"))->isEnabled());
    QVERIFY(dlg->ListSetLines()->isVisible());
    QCOMPARE(dlg->ListSetLines()->tabText(0), QStringLiteral("Все"));
    // the two buttons of the bottom panel stay hidden in this dialog
    QVERIFY(!dlg->btBsp->isVisible());
    QVERIFY(!dlg->btReports->isVisible());
}

// Switches an open dialog to locale 1033 and checks both sources of captions: the built-in English
// texts, and the localiser's text, which wins where it has an entry.
void TestScsReportDlg::theEnglishCaptionsComeFromTheResourceTexts()
{
    auto dlg = open(TParamsEdit::mdEdit);
    QVERIFY(dlg);
    const int locale = CurrentLocale();
    CurrentLocale() = 1033;
    // Only the one caption is given here; the other English captions checked below have to come
    // from the built-in texts.
    Localizer().LoadFromText(QStringLiteral("[1033]\nsScsReportDlgLoadAll=\"Load all sales\"\n"));
    Localizer().Locale = 1033;
    Localizer().Active = true;
    dlg->Localize();
    // The localiser and the locale are global. They are put back before the first comparison,
    // because a failed QCOMPARE returns from the test at once and would leave later tests in
    // English.
    Localizer().Clear();
    Localizer().Active = false;
    CurrentLocale() = locale;
    QCOMPARE(dlg->gbKodAvia->title(), QStringLiteral("Airline"));
    QCOMPARE(dlg->gbParams->title(), QStringLiteral("Report's params"));
    QCOMPARE(dlg->edNum->EditLabel()->text(), QStringLiteral("n."));
    QCOMPARE(dlg->btBsp->text(), QStringLiteral("Save as BSP"));
    QCOMPARE(dlg->pmInsertKassir->text(), QStringLiteral("Add manager's report"));
    // the localiser's text replaces the built-in one
    QCOMPARE(dlg->pmLoadAll->text(), QStringLiteral("Load all sales"));
    saveScreenshot(dlg.get(), QStringLiteral("scs_report_dlg_english"));
}

void TestScsReportDlg::theForcedChoiceIsReachedThroughTheWidgetTable()
{
    // A copy of the whole table and not a reference, so that it can be put back after its entry
    // has been replaced.
    const TScsOfficeWidgets kept = ScsOfficeWidgets();
    ScsOfficeWidgets().SprstdChoose = nullptr;
    // With no dialog assigned the call must fail with a text naming the entry, not return a
    // choice.
    QCOMPARE(failureText([] { ScsSprstdChoose(QStringLiteral("Код XX не найден"), 6009); }),
        QStringLiteral("TScsOfficeWidgets.SprstdChoose: no dialog assigned!"));
    QString askedText;
    int askedBook = 0;
    // Stands in for the dialog: it notes its arguments and returns 3, so the checks can tell that
    // text and book get through unchanged and that the answer comes back as given.
    ScsOfficeWidgets().SprstdChoose = [&](const QString &text, int book) {
        askedText = text;
        askedBook = book;
        return 3;
    };
    QCOMPARE(ScsSprstdChoose(QStringLiteral("Код XX не найден"), 6009), 3);
    QCOMPARE(askedText, QStringLiteral("Код XX не найден"));
    QCOMPARE(askedBook, 6009);
    ScsOfficeWidgets() = kept;
}

// --- the bulk commands ------------------------------------------------------------------------

void TestScsReportDlg::loadAllTakesTheSalesOfThePeriodAndUnloadAllFreesThem_data()
{
    // 0 means that the report names no sub-division and the sales of all of them are taken.
    QTest::addColumn<int>("pdr");
    QTest::addColumn<QString>("loaded");
    // 103 is of February, 104 of another airline, 105 in another report
    QTest::newRow("any sub-division") << 0 << "101,102,111,112,113";
    // Only 101 is left: 102 is of sub-division 8, the cashier reports' sales are of 9, and 103,
    // also of 7, is outside the period.
    QTest::newRow("sub-division 7") << 7 << "101";
}

// Loads, closes with OK and stores, then opens the report again and unloads. The second half needs
// the first to have been committed, since it loads the report afresh from the database.
void TestScsReportDlg::loadAllTakesTheSalesOfThePeriodAndUnloadAllFreesThem()
{
    QFETCH(int, pdr);
    QFETCH(QString, loaded);
    if (pdr)
        exec(QStringLiteral(
            "update scs_report_to_airline set pdr_id = %1 where scs_report_to_airline_id = 30")
                 .arg(pdr));
    session()->Commit();
    auto dlg = open(TParamsEdit::mdEdit);
    QVERIFY(dlg);
    dlg->pmLoadAll->trigger();
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    // committed at once: the other connection sees the lines
    QCOMPARE(idsInReport(30), loaded);
    // One more than the commas: "101,102,111,112,113" has four and stands for five lines.
    QCOMPARE(dlg->LineCount(), int(loaded.count(u',') + 1));
    // Once lines are in, the head they were selected by is locked and Cancel disappears, as the
    // lines are already committed and could not be taken back.
    QVERIFY(dlg->HeadReadOnly());
    QVERIFY(!dlg->btnCancel()->isVisible());
    saveScreenshot(dlg.get(), QStringLiteral("scs_report_dlg_load_all_") + QString::number(pdr));
    QTest::mouseClick(dlg->btnOk(), Qt::LeftButton);
    QCOMPARE(dlg->result(), int(TFormBase::mrOk));
    storeAsCaller();
    // every loaded sale has a blank number
    QCOMPARE(
        plain(QStringLiteral(
                  "select kol_bso from scs_report_to_airline where scs_report_to_airline_id = 30"))
            .toInt(),
        int(loaded.count(u',') + 1));
    // The first dialog has to go before open() replaces the report and the parameters it was made
    // over.
    dlg.reset();

    dlg = open(TParamsEdit::mdEdit);
    QVERIFY(dlg);
    dlg->pmUnloadAll->trigger();
    QVERIFY(idsInReport(30).isEmpty());
    QCOMPARE(dlg->LineCount(), 0);
    // Unloading frees the lines of its own report only; sale 105 stays in report 31.
    QCOMPARE(idsInReport(31), QStringLiteral("105"));
    QTest::mouseClick(dlg->btnOk(), Qt::LeftButton);
    storeAsCaller();
    // The count has to follow the lines down as well: stored as 5 or 1 by the first half, it must
    // now be 0.
    QCOMPARE(
        plain(QStringLiteral(
                  "select kol_bso from scs_report_to_airline where scs_report_to_airline_id = 30"))
            .toInt(),
        0);
}

void TestScsReportDlg::cashierReportsChosenBringTheirSalesOfTheAirline()
{
    auto dlg = open(TParamsEdit::mdEdit);
    QVERIFY(dlg);
    TNsiChoice asked;
    // Takes the place of the selection dialog: value receives the ids of both cashier reports as a
    // list, and true means that a choice was made.
    SetSelectFromNsiHandler([&](const TNsiChoice &choice, QVariant &value) {
        asked = choice;
        value = QVariantList {QVariant::fromValue(TObjectID::fromInt(40)),
            QVariant::fromValue(TObjectID::fromInt(41))};
        return true;
    });
    dlg->pmInsertKassir->trigger();
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    QCOMPARE(asked.NodeNum, 11004);
    // The list can be given back only because the dialog asked for a multiple choice.
    QVERIFY(asked.MultiChoice);
    const QVariantList filter = asked.ListParam.toList();
    QCOMPARE(filter.size(), 4);
    // The last of the four filter values is the airline of the report, so the cashier reports are
    // offered for that airline.
    QCOMPARE(filter.at(3).toString(), QStringLiteral("555"));
    // 114 of cashier report 41 is of airline 628
    QCOMPARE(idsInReport(30), QStringLiteral("111,112,113"));
    QCOMPARE(dlg->LineCount(), 3);
    saveScreenshot(dlg.get(), QStringLiteral("scs_report_dlg_kassir_reports"));
}

void TestScsReportDlg::deletingALineOfACashierReportTakesOutAllItsLines()
{
    // 111 and 112 belong to cashier report 40 and 101 to none, which lets the test tell lines
    // removed with their cashier report from a line that must stay.
    exec(QStringLiteral(
        "update scs_sale set scs_report_to_airline_id = 30 where scs_sale_id in (101, 111, 112)"));
    session()->Commit();
    auto dlg = open(TParamsEdit::mdEdit);
    QVERIFY(dlg);
    QCOMPARE(dlg->LineCount(), 3);
    // Only 112 is the current line; 111 has to leave because it shares cashier report 40 with it.
    dlg->LocateLine(TObjectID::fromInt(112));
    QStringList asked;
    // Two questions come in turn: first whether to delete the record, then whether to delete the
    // whole cashier report.
    triggerAnsweringYes(dlg->Action(QStringLiteral("aDelete")), 2, &asked);
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    QCOMPARE(asked,
        (QStringList {QStringLiteral("Вопрос|Удалить запис(и)ь?"),
            QStringLiteral("Вопрос|Удалить отчёт кассира?")}));
    QCOMPARE(idsInReport(30), QStringLiteral("101"));
    // the sales stay, out of the report; the cashier report is free again
    QCOMPARE(plain(QStringLiteral("select count(*) from scs_sale where scs_sale_id in (111, 112)"))
                 .toInt(),
        2);
    // in_report was inserted as 1 for report 40 and must return to 0, so that it can be chosen
    // again.
    QCOMPARE(
        plain(
            QStringLiteral(
                "select in_report from scs_report_to_airline where scs_report_to_airline_id = 40"))
            .toInt(),
        0);
    QCOMPARE(dlg->LineCount(), 1);
}

// The current line decides, not the contents of the report: 111 of cashier report 40 is present
// too, but the command on 101 is refused and both lines stay.
void TestScsReportDlg::aLineOfNoCashierReportIsNoCashierReport()
{
    exec(QStringLiteral(
        "update scs_sale set scs_report_to_airline_id = 30 where scs_sale_id in (101, 111)"));
    session()->Commit();
    auto dlg = open(TParamsEdit::mdEdit);
    QVERIFY(dlg);
    dlg->LocateLine(TObjectID::fromInt(101));
    dlg->N1->trigger();
    QCOMPARE(env->messages(), QStringList {QStringLiteral("Бланк не принадлежит отчету кассира.")});
    QCOMPARE(idsInReport(30), QStringLiteral("101,111"));
}

// Every sale is in currency 9881. Register 1 is in 9882 and must be refused for all three lines,
// register 2 is in 9881 and must be given to all three.
void TestScsReportDlg::aRegisterInAnotherCurrencyChangesNoLine()
{
    exec(QStringLiteral("INSERT INTO scs_reestr (owner, reestr_id, kod, short_name, name, "
                        "currency_id) VALUES ('ADMIN', 9401, 1, '1', 'Реестр EUR', 9882)"));
    exec(QStringLiteral("INSERT INTO scs_reestr (owner, reestr_id, kod, short_name, name, "
                        "currency_id) VALUES ('ADMIN', 9402, 2, '2', 'Реестр USD', 9881)"));
    exec(QStringLiteral(
        "update scs_sale set scs_report_to_airline_id = 30 where scs_sale_id in (101, 102, 111)"));
    session()->Commit();
    auto dlg = open(TParamsEdit::mdEdit);
    QVERIFY(dlg);
    // Used twice with different codes. The answer to the choice dialog is armed first, since the
    // key press at the end opens that dialog and returns only after it is closed.
    const auto chooseByCode = [&](const QString &code) {
        answerModal([code](QWidget *modal) {
            auto *choice = qobject_cast<TFormScsDlgReestrComb *>(modal);
            if (!choice) {
                modal->close();
                return;
            }
            QLineEdit *edit = choice->EdReestrE->lineEdit();
            edit->setFocus();
            TypeScsText(edit, code);
            QTest::mouseClick(choice->btnOK, Qt::LeftButton);
        });
        // all lines selected, then Ctrl+D as the user does
        dlg->activateWindow();
        // Key presses and focus reach the grid only in an active window, and after the first round
        // the choice dialog has taken the activation away.
        QVERIFY(QTest::qWaitForWindowActive(dlg.get()));
        dlg->cxGrid()->view()->setFocus();
        dlg->Action(QStringLiteral("aSelectAll"))->trigger();
        // Confirms that the command is about to work on all the lines, without which the checks on
        // the stored rows would prove little.
        QCOMPARE(dlg->cxGrid()->selectedCount(), 3);
        QTest::keyClick(dlg->cxGrid()->view(), Qt::Key_D, Qt::ControlModifier);
    };
    chooseByCode(QStringLiteral("1"));
    QCOMPARE(env->messages(),
        QStringList {QStringLiteral("Валюта расчета не совпадает с валютой реестра")});
    // saleInsert() sets no reestr_id, so any value found here would come from the refused command.
    QCOMPARE(
        plain(QStringLiteral("select count(*) from scs_sale where reestr_id is not null")).toInt(),
        0);
    // The refusal of the first round must not be counted against the second.
    env->clearMessages();
    chooseByCode(QStringLiteral("2"));
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    QCOMPARE(plain(QStringLiteral("select list(scs_sale_id, ',') from (select scs_sale_id from "
                                  "scs_sale where reestr_id = 9402 "
                                  "order by scs_sale_id)"))
                 .toString(),
        QStringLiteral("101,102,111"));
    saveScreenshot(dlg.get(), QStringLiteral("scs_report_dlg_reestr"));
}

void TestScsReportDlg::aProcessWithoutLogHasNoLog()
{
    exec(QStringLiteral(
        "update scs_sale set scs_report_to_airline_id = 30 where scs_sale_id = 101"));
    session()->Commit();
    auto dlg = open(TParamsEdit::mdEdit);
    QVERIFY(dlg);
    bool chooserOpened = false;
    // Only records that a chooser was opened and returns false, as if nothing had been chosen. The
    // test wants it never to be called: the message has to come instead of the choice.
    SetSelectFromNsiHandler([&](const TNsiChoice &, QVariant &) {
        chooserOpened = true;
        return false;
    });
    dlg->btLog->trigger();
    QCOMPARE(env->messages(), QStringList {QStringLiteral("По данной б/о лог не ведется")});
    QVERIFY(!chooserOpened);
}

void TestScsReportDlg::anUnknownAirlineCodeKeepsTheFocus()
{
    auto dlg = open(TParamsEdit::mdEdit);
    QVERIFY(dlg);
    QLineEdit *edit = dlg->edKodAvia->lineEdit();
    edit->setFocus();
    // Selecting the old code first makes the typed one replace it instead of being added to it.
    edit->selectAll();
    TypeScsText(edit, QStringLiteral("999"));
    // Leaving the field is what starts the check of the code.
    QTest::keyClick(edit, Qt::Key_Tab);
    QCOMPARE(
        env->messages(), QStringList {QStringLiteral("Авиакомпании с таким кодом не существует.")});
    // The focus may come back only after pending events are handled, so the condition is tried
    // repeatedly. It may rest on the control or on the line edit inside it.
    QTRY_VERIFY(edit->hasFocus() || dlg->edKodAvia->hasFocus());
    saveScreenshot(dlg.get(), QStringLiteral("scs_report_dlg_unknown_airline"));
}

// --- the lines --------------------------------------------------------------------------------

void TestScsReportDlg::aBlankEnteredBecomesACommittedLine()
{
    auto dlg = open(TParamsEdit::mdEdit);
    QVERIFY(dlg);
    bool shown = false;
    // Armed before the insert action, which does not return until the blank-number dialog is
    // closed.
    answerFillNum(QStringLiteral("4212000077"), &shown);
    dlg->Action(QStringLiteral("aInsert"))->trigger();
    QVERIFY(shown);
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    // No id is known beforehand; the report was empty, so the one sale found in it is the new one.
    // Finding it through plain() also shows that it was committed without an OK of the report
    // dialog.
    const QVariant id = plain(
        QStringLiteral("select scs_sale_id from scs_sale where scs_report_to_airline_id = 30"));
    QVERIFY(id.isValid());
    QCOMPARE(plain(QStringLiteral("select cast(num as bigint) from scs_sale where scs_sale_id = ?"),
                 {id})
                 .toLongLong(),
        4212000077LL);
    QCOMPARE(dlg->LineCount(), 1);
    QCOMPARE(dlg->CurrentLineID().toInt(), id.toLongLong());
    // The blanks are counted in the dialog and kept in the report object as well, and the two must
    // agree.
    QCOMPARE(dlg->CountReportBlanks(), 1);
    QCOMPARE(dlg->Report()->KolBso(), 1);
    QVERIFY(!dlg->btnCancel()->isVisible());
}

// Only arms the answer and returns; the typing happens later, when the dialog opens. That is why
// shown is a pointer: the caller's variable has to live until the action has been triggered, and
// it stays false if another window or none appeared.
void TestScsReportDlg::answerFillNum(const QString &number, bool *shown)
{
    answerModal([number, shown](QWidget *modal) {
        auto *fill = qobject_cast<TFormFillNum *>(modal);
        if (!fill) {
            modal->close();
            return;
        }
        *shown = true;
        saveScreenshot(fill, QStringLiteral("scs_report_dlg_fill_num"));
        // a new line's operation is a sale unless the opener chose one
        if (fill->cbTypeOperation->isVisible() && fill->cbTypeOperation->currentIndex() == 0) {
            fill->cbTypeOperation->setFocus();
            QTest::keyClick(fill->cbTypeOperation, Qt::Key_Down);
        }
        // the ticket number gives the blank type (leaving its group), then the blank's own number
        fill->edSabreNum->setFocus();
        fill->edSabreNum->selectAll();
        TypeScsText(fill->edSabreNum, number);
        // Moving the focus here is also what makes the dialog leave the ticket number's group and
        // settle the blank type.
        fill->NumEdit()->setFocus();
        fill->NumEdit()->selectAll();
        TypeScsText(fill->NumEdit(), number);
        // OK runs the sale's own dialog of its business process: the sale's process, answered OK
        const TFlowProcessChooser keptChooser = FlowProcessChooser();
        const TFlowDialogRunner keptRunner = FlowDialogRunner();
        // Gives 9871, the process the sales of this file are inserted with, and true as if the
        // user had chosen it.
        FlowProcessChooser() = [](TObjectID &id, const QVariant &, int, TDMSession *, TpdTree *, const QString &) {
            id = TObjectID::fromInt(9871);
            return true;
        };
        FlowDialogRunner() = [](TFlowDialogRequest &) { return 1; };
        QTest::mouseClick(fill->OkButton(), Qt::LeftButton);
        // Both hooks are global and are put back as soon as the click has been handled, so that
        // nothing after it runs with these answers.
        FlowProcessChooser() = keptChooser;
        FlowDialogRunner() = keptRunner;
        // a refused OK leaves the dialog open: cancelled, so that the test reports the refusal
        if (fill->isVisible())
            fill->reject();
    });
}

void TestScsReportDlg::theSideBarEntersARefundBlank()
{
    auto dlg = open(TParamsEdit::mdEdit);
    QVERIFY(dlg);
    // The first group of the side bar has two buttons; the second enters a blank of operation
    // 9862.
    const QList<QToolButton *> blanks = dlg->SideItems(0);
    QCOMPARE(blanks.size(), 2);
    bool shown = false;
    answerFillNum(QStringLiteral("4212000088"), &shown);
    QTest::mouseClick(blanks.at(1), Qt::LeftButton);
    QVERIFY(shown);
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    QCOMPARE(
        plain(QStringLiteral(
                  "select type_operation_id from scs_sale where scs_report_to_airline_id = 30"))
            .toInt(),
        9862);
}

// Guards against the copy writing into the row it was made from: afterwards there must be two
// lines, with 101 still carrying 4212000000 + 101 and the other one the typed number's sale.
void TestScsReportDlg::aCopyOfASaleLeavesItsSourceAsItWas()
{
    // a copy keeps the blank type of its source
    exec(QStringLiteral(
        "update scs_sale set scs_report_to_airline_id = 30, bso_type_id = 9851 where scs_sale_id = 101"));
    session()->Commit();
    auto dlg = open(TParamsEdit::mdEdit);
    QVERIFY(dlg);
    dlg->LocateLine(TObjectID::fromInt(101));
    bool shown = false;
    answerFillNum(QStringLiteral("4212000099"), &shown);
    dlg->Action(QStringLiteral("aCopy"))->trigger();
    QVERIFY(shown);
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    QCOMPARE(
        plain(QStringLiteral("select count(*) from scs_sale where scs_report_to_airline_id = 30"))
            .toInt(),
        2);
    // the source keeps its number; the copy is of the same airline and operation
    QCOMPARE(
        plain(QStringLiteral("select cast(num as bigint) from scs_sale where scs_sale_id = 101"))
            .toLongLong(),
        4212000101LL);
    // Both values are read as one text, here "555/9861", and the source is excluded by its id so
    // that only the copy is looked at.
    QCOMPARE(plain(QStringLiteral("select kod_avia || '/' || type_operation_id from scs_sale where "
                                  "scs_report_to_airline_id = 30 "
                                  "and scs_sale_id <> 101"))
                 .toString(),
        QStringLiteral("555/9861"));
    QCOMPARE(dlg->LineCount(), 2);
    QCOMPARE(dlg->Report()->KolBso(), 2);
}

// Replaces the runner of the sale's own dialog with one that notes what it was asked to do. That
// shows which mode each command uses and on which sale, without opening a window.
void TestScsReportDlg::aLineIsEditedAndViewedThroughItsOperation()
{
    exec(QStringLiteral(
        "update scs_sale set scs_report_to_airline_id = 30 where scs_sale_id in (101, 102)"));
    session()->Commit();
    auto dlg = open(TParamsEdit::mdEdit);
    QVERIFY(dlg);
    QList<QPair<int, qint64>> runs;
    const TFlowDialogRunner kept = FlowDialogRunner();
    FlowDialogRunner() = [&](TFlowDialogRequest &request) {
        // A request without a document is noted with id 0, which matches no sale and so fails the
        // comparison.
        runs << qMakePair(
            request.Mode, request.Document ? request.Document->GetID().toInt() : qint64(0));
        // The first run, the edit, is answered 1 as accepted; the second, the view, 2.
        return runs.size() == 1 ? 1 : 2;
    };
    dlg->LocateLine(TObjectID::fromInt(102));
    // the double click edits in an editable dialog; the view item views
    QTest::mouseDClick(dlg->cxGrid()->view()->viewport(), Qt::LeftButton, {},
        dlg->cxGrid()->view()->visualRect(dlg->cxGrid()->view()->currentIndex()).center());
    // Read between the two commands, so that the mark can only come from the edit and not from the
    // viewing after it.
    const bool changedByEdit = dlg->Report()->GetModified();
    dlg->Action(QStringLiteral("aForm"))->trigger();
    // The runner captures the local list by reference and has to be put back before any check can
    // return from the test.
    FlowDialogRunner() = kept;
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    QCOMPARE(runs, (QList<QPair<int, qint64>> {{1, 102}, {2, 102}}));
    QVERIFY(changedByEdit);
    // the grid is back on the line
    QCOMPARE(dlg->CurrentLineID().toInt(), 102);
}

void TestScsReportDlg::aLineTakesTheChosenBusinessProcess()
{
    exec(QStringLiteral(
        "update scs_sale set scs_report_to_airline_id = 30 where scs_sale_id in (101, 102)"));
    session()->Commit();
    auto dlg = open(TParamsEdit::mdEdit);
    QVERIFY(dlg);
    dlg->LocateLine(TObjectID::fromInt(102));
    TNsiChoice asked;
    QVariant start;
    // value works both ways: it arrives with the line's present process, kept in start, and leaves
    // with the chosen one.
    SetSelectFromNsiHandler([&](const TNsiChoice &choice, QVariant &value) {
        asked = choice;
        start = value;
        value = QVariant::fromValue(TObjectID::fromInt(9873));
        return true;
    });
    dlg->btChangeProcess->trigger();
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    QCOMPARE(asked.NodeNum, 6032);
    QCOMPARE(asked.ListParam.toString(), QStringLiteral("10101"));
    QCOMPARE(VariantToObjectID(start).toInt(), 9871);
    QCOMPARE(
        plain(QStringLiteral("select flow_process_in_id from scs_sale where scs_sale_id = 102"))
            .toInt(),
        9873);
    // The other line of the report keeps its process: the command acts on the current line only.
    QCOMPARE(
        plain(QStringLiteral("select flow_process_in_id from scs_sale where scs_sale_id = 101"))
            .toInt(),
        9871);
    // The lines are reloaded after the change, and the position must not jump to another one.
    QCOMPARE(dlg->CurrentLineID().toInt(), 102);
    QVERIFY(dlg->Report()->GetModified());
}

void TestScsReportDlg::aCancelledBlankLeavesNoSale()
{
    // Counted over the whole table and not per report, so that a sale left behind without a report
    // would be noticed too.
    const int before = plain(QStringLiteral("select count(*) from scs_sale")).toInt();
    auto dlg = open(TParamsEdit::mdEdit);
    QVERIFY(dlg);
    answerModal([&](QWidget *modal) {
        if (auto *fill = qobject_cast<TFormFillNum *>(modal))
            QTest::mouseClick(fill->CancelButton(), Qt::LeftButton);
        else
            modal->close();
    });
    dlg->Action(QStringLiteral("aInsert"))->trigger();
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    QCOMPARE(plain(QStringLiteral("select count(*) from scs_sale")).toInt(), before);
    // nothing of it is left in the dialog's transaction either
    session()->Commit();
    // Counted a second time because the other connection sees only committed rows: a sale still
    // pending in the dialog's transaction would have shown up after this commit.
    QCOMPARE(plain(QStringLiteral("select count(*) from scs_sale")).toInt(), before);
    QCOMPARE(dlg->LineCount(), 0);
}

// The refusal has to come before the blank dialog and before any write, so the test watches the
// SQL itself besides the final row count.
void TestScsReportDlg::aCopyOfAJoinedBlankIsRefusedBeforeAnythingIsSaved()
{
    // 101 becomes a blank joined to a main sale (operation type code 4)
    exec(QStringLiteral("update scs_sale set scs_report_to_airline_id = 30, type_operation_id = "
                        "9864 where scs_sale_id = 101"));
    session()->Commit();
    const int before = plain(QStringLiteral("select count(*) from scs_sale")).toInt();
    auto dlg = open(TParamsEdit::mdEdit);
    QVERIFY(dlg);
    dlg->LocateLine(TObjectID::fromInt(101));
    bool dialogShown = false;
    // An answer is armed although no dialog is expected. If one does open, it is noted and closed,
    // and the test fails on dialogShown instead of hanging.
    answerModal(
        [&](QWidget *modal) {
            dialogShown = qobject_cast<TFormFillNum *>(modal) != nullptr;
            modal->close();
        },
        500);
    QStringList saleWrites;
    TSQLMonitorListener monitor([&](QObject *, const QString &text, const QString &,
                                    const TSQLParams *, TPDObject *) {
        // Line breaks and letter case are evened out so that the start of the statement can be
        // recognised however it was written. Reads of scs_sale are let through; inserts and
        // updates are kept in their original form for the failure text.
        const QString sql = text.simplified().toLower();
        if (sql.contains(QLatin1String("scs_sale"))
            && (sql.startsWith(QLatin1String("insert")) || sql.startsWith(QLatin1String("update"))))
            saleWrites << text;
    });
    dlg->Action(QStringLiteral("aCopy"))->trigger();
    // Stopped before the unloading below, which writes to scs_sale itself and has nothing to do
    // with the copy.
    monitor.Stop();
    QCOMPARE(env->messages(),
        QStringList {QStringLiteral("Нельзя скопировать бланк с присоединённого")});
    QVERIFY2(saleWrites.isEmpty(), qPrintable(saleWrites.join(u'|')));
    QVERIFY(!dialogShown);
    // a later commit of the dialog stores no sale of it either
    dlg->pmUnloadAll->trigger();
    QCOMPARE(plain(QStringLiteral("select count(*) from scs_sale")).toInt(), before);
}

// The lines are put into the report by plain SQL and its kol_bso is still 0, so the 2 read at the
// end can only come from a recount made while the dialog closes. No storeAsCaller() is called
// here: the dialog has to store the count by itself on Escape.
void TestScsReportDlg::escapeRecountsTheBlanksOfTheCommittedLines()
{
    exec(QStringLiteral(
        "update scs_sale set scs_report_to_airline_id = 30 where scs_sale_id in (101, 102)"));
    session()->Commit();
    auto dlg = open(TParamsEdit::mdEdit);
    QVERIFY(dlg);
    QVERIFY(!dlg->btnCancel()->isVisible());
    // Should a question appear on closing, it is answered No; the count has to be right without
    // the user agreeing to save anything.
    answerModal(
        [](QWidget *modal) {
            if (QMessageBox *b = box(modal))
                b->button(QMessageBox::No)->click();
            else
                modal->close();
        },
        500);
    QTest::keyClick(dlg.get(), Qt::Key_Escape);
    QVERIFY(!dlg->isVisible());
    QCOMPARE(
        plain(QStringLiteral(
                  "select kol_bso from scs_report_to_airline where scs_report_to_airline_id = 30"))
            .toInt(),
        2);
}

// Makes a main() with a QApplication, which widgets need, and runs the private slots of the class.
// The moc file is included below because a Q_OBJECT class is defined in this source and not in a
// header.
QTEST_MAIN(TestScsReportDlg)
#include "tst_scs_report_dlg.moc"
