// The cash book's windows on a real database: the list of sheets, the sheet's dialog driven
// through its buttons ("Сформировать", "Очистить", OK and Cancel with its question answered),
// the report of a day through its settings page, and the printout of a sheet through the report
// engine (text dump, PDF read back by pdftotext, XLSX cells); what was stored is read back on a
// connection of its own (screenshots in the build folder).
#include "scs_printouts_testing.h"
#include "scs_reports_windows_fixture.h"

#include <sales/reports/windows/scs_kassa_book_forms.h>
#include <sales/reports/windows/scs_rep_printouts.h>

#include <sales/reports/scs_pd_money_kassir.h>
#include <sales/reports/scs_pd_report_to_airline_kassir.h>
#include <sales/reports/scs_pd_report_to_airline_kassir_base.h>
#include <sales/reports/scs_pd_sp_money_kassa_book.h>

#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>
#include <reports/engine/rpt_prepared.h>
#include <reports/engine/rpt_preview.h>
#include <reports/engine/rpt_renderer.h>
#include <reports/windows/form_base_report_period.h>
#include <reports/windows/tests/report_pattern_test_util.h>

#include <forms/base/params_edit.h>
#include <forms/controls/brx_controls.h>
#include <forms/controls/labeled_edits.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/tests/grid_test_support.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/lists/form_base_db_grid.h>
#include <forms/lists/nsi_select.h>

#include <core/model/dmsession.h>
#include <core/system/sys_pd_tree.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/tests/db_fixture.h>
#include <testing/widget_test.h>

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace zelmar::testing;

namespace {

// The SQL rows below write the currency as the literal 9881, so this constant has to keep that
// value; otherwise the chosen currency would find neither the rate row 9751 nor the previous
// sheet.
constexpr int Usd = ScsReportsIds::Usd;
// This id must match the flow_process_in row 9744 in BookRows, because openSheet puts new sheets
// into that process.
constexpr int BookProcess = 9744;
constexpr int PreviousSheet = 9801;
constexpr int Report = 9701;
constexpr int BookedRow = 9854;

// The cashiers Сидоров (9711), Антонова (9712) and Борисов (9713); the book's process with its
// numerator at 5; USD at 2.5 on 12.03.2024. The closed sheet of 11.03.2024 (№ 1): Сидоров closed
// with 96 USD (240 national), Антонова with 100 (250), Борисов with 0. Сидоров's cashier report
// of 12.03.2024 with its USD row: opening 100, in 40, out 30, closing 110.
const QList<const char *> BookRows = {
    "INSERT INTO org (org_id, name) VALUES (9702, 'АГЕНТСТВО ТЕСТ')",
    "INSERT INTO pdr (pdr_id, name, org_id) VALUES (9705, 'Касса 5', 9702)",
    "INSERT INTO people (id, name) VALUES (9711, 'Сидоров И.')",
    "INSERT INTO people (id, name) VALUES (9712, 'Антонова Е.')",
    "INSERT INTO people (id, name) VALUES (9713, 'Борисов П.')",
    "INSERT INTO employes (id, people_id, tabnum, pdr_id, is_mol) VALUES (9711, 9711, '301', 9705, 2)",
    "INSERT INTO employes (id, people_id, tabnum, pdr_id, is_mol) VALUES (9712, 9712, '302', 9705, 2)",
    "INSERT INTO employes (id, people_id, tabnum, pdr_id, is_mol) VALUES (9713, 9713, '303', 9705, 2)",
    "INSERT INTO sequences (id, name, fvalue, ftype) VALUES (9745, 'KASSA_BOOK', 5, 0)",
    "INSERT INTO flow_process_in (id, kod, name, sequences_id, form, pd_class) "
    "VALUES (9744, 'BOOK', 'Кассовая книга', 9745, 'TFormScsSpKassaBookDlg', 'TpdScsMoneyKassaBook')",
    "INSERT INTO flow_process_in (id, kod, name) VALUES (9733, 'KASSIR', 'Отчёты кассиров')",
    "INSERT INTO currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) VALUES (9751, '2024-03-12', 9881, 2, 2.5, 1)",
    "INSERT INTO scs_money_kassa_book (scs_money_kassa_book_id, currency_id, dat, status, num, flow_process_in_id, course, "
    "psum_curr_out, psum_nde_out) VALUES (9801, 9881, '2024-03-11', 2, 1, 9744, 2.4, 196, 490)",
    "INSERT INTO scs_money_kassir (scs_money_kassir_id, scs_money_kassa_book_id, mol_id, currency_id, psum_curr_in, "
    "psum_curr_oborot_in, psum_curr_oborot_out, psum_curr_out, psum_nde_out) VALUES (9851, 9801, 9711, 9881, 0, 0, 0, 96, 240)",
    "INSERT INTO scs_money_kassir (scs_money_kassir_id, scs_money_kassa_book_id, mol_id, currency_id, psum_curr_in, "
    "psum_curr_oborot_in, psum_curr_oborot_out, psum_curr_out, psum_nde_out) VALUES (9852, 9801, 9712, 9881, 0, 0, 0, 100, 250)",
    "INSERT INTO scs_money_kassir (scs_money_kassir_id, scs_money_kassa_book_id, mol_id, currency_id, psum_curr_in, "
    "psum_curr_oborot_in, psum_curr_oborot_out, psum_curr_out, psum_nde_out) VALUES (9853, 9801, 9713, 9881, 0, 0, 0, 0, 0)",
    "INSERT INTO scs_report_to_airline (scs_report_to_airline_id, org_id, pdr_id, mol_id, dat_begin, dat_end, status, "
    "flow_process_in_id, kol_bso, in_report, owner, num) VALUES (9701, 9702, 9705, 9711, '2024-03-12', '2024-03-12', 2, "
    "9733, 0, 0, 'ADMIN', 7)",
    "INSERT INTO scs_money_kassir (scs_money_kassir_id, scs_report_to_airline_id, mol_id, currency_id, psum_curr_in, "
    "psum_curr_oborot_in, psum_curr_oborot_out, psum_curr_out) VALUES (9854, 9701, 9711, 9881, 100, 40, 30, 110)",
};

// Pads the day to two digits, so 3 gives "2024-03-03" and 12 gives "2024-03-12". Year and month
// are fixed and the range is not checked.
QString day(int d)
{
    return QStringLiteral("2024-03-") + QString::number(d).rightJustified(2, QLatin1Char('0'));
}

} // namespace

// QtTest runs init, one test slot and cleanup in turn, so each test starts from freshly inserted
// rows and may change them freely. The document and parameter objects are members because the
// windows receive raw pointers to them, which have to stay valid for as long as a window is open.
class TestScsKassaBookForms : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestScsKassaBookForms() : ListFormFixture(QStringLiteral("scs_kassa_book_forms_plain")) { }

private Q_SLOTS:
    // QtTest treats init and cleanup as hooks around every test because of their names; the other
    // slots without arguments are run as tests.
    void init();
    void cleanup();
    void theListShowsTheSheetsUnderTheirBands();
    void generateBuildsTheSheetAndOkStoresIt();
    void cancelAfterGenerateOnANewSheetUnbooksEveryRow();
    void cancelAnsweredYesStoresTheBuiltSheet();
    void clearOnASheetWithoutLinesOnlyMarksItModified();
    void afterClearTheCashierReportMayBeRecounted();
    void cancelAfterClearKeepsTheRowsBooked();
    void theReportOfADayChecksItsParameters();
    void theReportOfADayListsTheCashRows();
    void theSheetPrintsItsLinesByCashierName();

private:
    // The dialog as the document list runs it, shown instead of run modally: a new sheet of the
    // day in the book's process, or a stored one.
    std::unique_ptr<TFormScsSpKassaBookDlg> openSheet(TObjectID id, int mode, int newDay = 12);
    // Inserts without committing, so the caller commits before opening a dialog or reading through
    // inSecond.
    void addSheet(int id, int d, int status);
    void answerCurrency(int id);
    QVariant inSecond(const QString &sql);
    // The document handed to the dialog. openSheet replaces it on each call, so only one dialog
    // from openSheet may be open at a time.
    std::unique_ptr<TpdScsMoneyKassaBook> edited;
    // Holds a raw pointer to the document above, so the two are always created together.
    std::unique_ptr<TParamsEdit> editParams;
    std::unique_ptr<TParamsDBGrid> listParams;
    // One folder for the whole run, removed with the test object. Tests that export into it need
    // distinct file names, as in buck.xlsx and sheet.xlsx.
    QTemporaryDir folder;
};

void TestScsKassaBookForms::init()
{
    // The base rows go in front because BookRows refers to currency 9881 without inserting it.
    QList<const char *> rows = ScsReportsRows;
    rows << BookRows;
    // A failure here makes QtTest skip the test body, so no test runs on a half-filled database.
    QVERIFY2(MakeScsReportsEnv(*this, rows), qPrintable(env->errorString()));
    LoadNamedTextFolder(sourceDir() + QStringLiteral("/sales/reports/windows/texts/"));
    // a new sheet takes the working date
    SetDateWork(session(), TDateTime::fromDate(QDate(2024, 3, 12)));
    // Ends the setup's transaction, so a Rollback inside a test undoes only what that test did
    // after its last commit.
    session()->Commit();
}

void TestScsKassaBookForms::cleanup()
{
    // The handler is installed through a free function and not on the fixture, so without this
    // reset one test's currency answer would carry over into the next.
    SetSelectFromNsiHandler({});
    edited.reset();
    editParams.reset();
    listParams.reset();
    // Comes last because the document and its parameters were built on session() and must be gone
    // before the environment is.
    dropEnv();
}

// A second connection sees only committed rows, so the tests call session()->Commit() before they
// check through this method. That is also what makes the cancel tests meaningful: anything left
// pending would be committed and then show up here.
QVariant TestScsKassaBookForms::inSecond(const QString &sql)
{
    return plain(sql);
}

// The sheet gets no lines and no totals, and its number is always 2, so it differs from the
// previous sheet's number 1. A test that needs a line books row 9854 into it with a separate
// UPDATE.
void TestScsKassaBookForms::addSheet(int id, int d, int status)
{
    exec(QStringLiteral("INSERT INTO scs_money_kassa_book (scs_money_kassa_book_id, currency_id, dat, status, num, "
                        "flow_process_in_id, course) VALUES (%1, 9881, '%2', %3, 2, 9744, 2.5)")
             .arg(id)
             .arg(day(d))
             .arg(status));
}

void TestScsKassaBookForms::answerCurrency(int id)
{
    // The id is captured by value because the handler is called later, from a button click, when
    // this method has long returned.
    SetSelectFromNsiHandler([id](const TNsiChoice &choice, QVariant &value) {
        // Node 6009 is the currencies' book, the same number theReportOfADayListsTheCashRows gives
        // its node. For any other book the handler returns false and leaves the value untouched.
        if (choice.NodeNum != 6009)
            return false;
        value = QVariant::fromValue(TObjectID::fromInt(id));
        return true;
    });
}

// A null id means a new sheet on newDay of March 2024; with a stored id newDay is ignored. Returns
// null when the dialog cannot be created or does not appear, so callers check the pointer first.
// The caller's pointer dies at the end of the test, before cleanup releases the document the
// dialog was given.
std::unique_ptr<TFormScsSpKassaBookDlg> TestScsKassaBookForms::openSheet(TObjectID id, int mode, int newDay)
{
    edited = std::make_unique<TpdScsMoneyKassaBook>(session());
    if (!id.isNull()) {
        edited->Load(id);
    } else {
        // Only the process and the day are preset. The currency stays empty, so the test has to
        // pick it with the button before it can generate.
        edited->SetFlowProcessInID(TObjectID::fromInt(BookProcess));
        edited->SetDat(TDateTime::fromDate(QDate(2024, 3, newDay)));
    }
    editParams = std::make_unique<TParamsEdit>(edited.get(), mode, session());
    // CreateWithParams returns the base form; the cast turns any other form class into null
    // instead of a wrongly typed pointer.
    std::unique_ptr<TFormScsSpKassaBookDlg> dlg(qobject_cast<TFormScsSpKassaBookDlg *>(
        TFormBaseDB::CreateWithParams(&TFormScsSpKassaBookDlg::staticMetaObject, editParams.get(), QStringLiteral("DEF"))));
    if (!dlg)
        return nullptr;
    // The dialog is not run modally here, so its detail loading is called by hand, in this order
    // and before the window is shown.
    dlg->LoadDetails();
    dlg->AfterLoadDetails();
    // For a stored sheet the flag is reset after loading, so a later Modified() reflects only what
    // the test did with the buttons. A new sheet keeps whatever state its creation left.
    if (mode != TParamsEdit::mdInsert)
        dlg->WorkingCopy()->SetModified(false);
    dlg->resize(1100, 520);
    dlg->show();
    dlg->activateWindow();
    // Mouse clicks and focus need a window that is really on the screen; a timeout is reported to
    // the test as null.
    if (!QTest::qWaitForWindowExposed(dlg.get()))
        return nullptr;
    return dlg;
}

void TestScsKassaBookForms::theListShowsTheSheetsUnderTheirBands()
{
    TpdTree *node = env->addNode(env->testFolderId(), QStringLiteral("Кассовая книга"), 0,
                                 QStringLiteral("TFormScsSpKassaBook"), QStringLiteral("scs_sp_.bpl"));
    // BookRows leaves the process without a tree node; this links it to the node the list is
    // opened from.
    exec(QStringLiteral("UPDATE flow_process_in SET tree_id = %1 WHERE id = 9744").arg(IDToStr(node->GetID())));
    // the list shows the rows of the logged-in user
    exec(QStringLiteral("UPDATE scs_money_kassa_book SET owner = 'ADMIN'"));
    session()->Commit();
    // The tree is read again only after the commit, so it includes the new node.
    env->reloadTree();
    listParams = std::make_unique<TParamsDBGrid>();
    listParams->TreeNode = node;
    std::unique_ptr<TFormBaseDBGrid> list(TFormBaseDBGrid::CreateWithParams(&TFormScsSpKassaBook::staticMetaObject,
                                                                            listParams.get(), QStringLiteral("DEF")));
    list->resize(1200, 400);
    list->show();
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));
    // "Кассовая книга" is 14 characters long; only this beginning is compared, so the title may
    // continue with other text.
    QCOMPARE(list->windowTitle().left(14), QStringLiteral("Кассовая книга"));
    QCOMPARE(list->RowCount(), 1);
    DataGrid *grid = list->DBGrid();
    QStringList bands;
    // One field is taken from each band, in the order the bands are expected below, so a column
    // moved to another band changes the list.
    for (const char *field : {"Currency.Kod", "PsumCurrIn", "PsumNdeOborotIn", "PsumCurrOborotOut", "PsumNdeOut",
                              "PsumCourseRazn"}) {
        const int column = grid->columnByField(QLatin1String(field));
        // The column is checked before it is used as an index, and the message names the missing
        // field.
        QVERIFY2(column >= 0, field);
        bands << grid->band(grid->column(column).band).caption;
    }
    QCOMPARE(bands, (QStringList {QStringLiteral("Документ"), QStringLiteral("Остаток нач."), QStringLiteral("Поступление"),
                                  QStringLiteral("Выбытие"), QStringLiteral("Остаток кон."), QStringLiteral("Прочее")}));
    QCOMPARE(list->Dataset()->FieldValue(QStringLiteral("Currency.Kod")).toString(), QStringLiteral("USD"));
    // 490 is the previous sheet's national closing, 240 + 250 + 0 over its three lines.
    QCOMPARE(list->Dataset()->FieldValue(QStringLiteral("PsumNdeOut")).toDouble(), 490.0);
    saveScreenshot(list.get(), QStringLiteral("scs_sp_kassa_book_list"));
}

void TestScsKassaBookForms::generateBuildsTheSheetAndOkStoresIt()
{
    // The answer has to be in place before the currency button is clicked, because the choice is
    // made during the click.
    answerCurrency(Usd);
    auto dlg = openSheet(TObjectID(), TParamsEdit::mdInsert);
    QVERIFY(dlg);
    QCOMPARE(dlg->windowTitle().left(14), QStringLiteral("Кассовая книга"));
    QCOMPARE(dlg->btGenerate->text(), QStringLiteral("Сформировать"));
    QCOMPARE(dlg->btnClear->text(), QStringLiteral("Очистить"));
    QVERIFY(dlg->DBGrid()->isReadOnly());
    QTest::mouseClick(dlg->edpCurrency->button(0), Qt::LeftButton);
    QCOMPARE(dlg->Sheet()->CurrencyId(), TObjectID::fromInt(Usd));
    // The rate comes from the currency_kurs row of 12.03.2024, the sheet's own day. The previous
    // sheet was stored with 2.4, so a course copied from there would fail here.
    QCOMPARE(dlg->Sheet()->Course(), 2.5);
    // Generating needs the currency chosen first: it selects the rows, and its course turns 40 USD
    // into 100 national.
    QTest::mouseClick(dlg->btGenerate, Qt::LeftButton);
    // Errors the dialog reports are collected in messages(); on failure they are printed joined by
    // a bar.
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    // Сидоров's row: national opening 240 from the previous sheet, in 40 × 2.5 = 100, out
    // 30 × 2.5 = 75, closing 110 × 2.5 = 275, difference 275 − 240 − 100 + 75 = 10; Антонова
    // carried over: 100 → 100, national 250 → 250, difference 0; Борисов with 0 left is not.
    TPDListDataset *lines = dlg->DBGrid()->dataset();
    QCOMPARE(lines->RecordCount(), 2);
    // The lines are keyed by cashier name, so the check does not depend on the order in which
    // generating adds them.
    QMap<QString, QList<double>> byName;
    for (int row = 0; row < lines->RecordCount(); ++row) {
        lines->SetCurrentRow(row);
        QList<double> sums;
        for (const char *field : {"PSumCurrIn", "PSumNdeIn", "PSumCurrOborotIn", "PSumNdeOborotIn", "PSumCurrOborotOut",
                                  "PSumNdeOborotOut", "PSumCurrOut", "PSumNdeOut", "PsumCourseRazn"})
            sums << lines->FieldValue(QLatin1String(field)).toDouble();
        byName.insert(lines->FieldValue(QStringLiteral("Mol.Name")).toString(), sums);
    }
    // The opening of 100 USD is the one on the report row 9854, not the 96 the previous sheet
    // closed with; only the national 240 is taken from that sheet.
    QCOMPARE(byName.value(QStringLiteral("Сидоров И.")), (QList<double> {100, 240, 40, 100, 30, 75, 110, 275, 10}));
    QCOMPARE(byName.value(QStringLiteral("Антонова Е.")), (QList<double> {100, 250, 0, 0, 0, 0, 100, 250, 0}));
    // the totals: 200, 490 / 40, 100 / 30, 75 / 210, 525 / 10
    TpdScsMoneyKassaBook *sheet = dlg->Sheet();
    // Each total is the sum of the two lines: 240 + 250 = 490 national opening, 110 + 100 = 210
    // USD closing, 275 + 250 = 525 national closing.
    QCOMPARE((QList<double> {sheet->PsumCurrIn(), sheet->PsumNdeIn(), sheet->PsumCurrOborotIn(), sheet->PsumNdeOborotIn(),
                             sheet->PsumCurrOborotOut(), sheet->PsumNdeOborotOut(), sheet->PsumCurrOut(), sheet->PsumNdeOut(),
                             sheet->PsumCourseRazn()}),
             (QList<double> {200, 490, 40, 100, 30, 75, 210, 525, 10}));
    saveScreenshot(dlg.get(), QStringLiteral("scs_sp_kassa_book_dlg"));
    QTest::mouseClick(dlg->btnOk(), Qt::LeftButton);
    QCOMPARE(dlg->result(), int(TFormBase::mrOk));
    // the document list commits what OK left
    session()->Commit();
    // OK only closed the dialog; dlg still owns it, so the sheet can be asked for its id.
    const QString sheetId = IDToStr(sheet->GetID());
    QCOMPARE(inSecond(QStringLiteral("select psum_nde_out from scs_money_kassa_book where scs_money_kassa_book_id = ") + sheetId)
                 .toDouble(),
             525.0);
    QCOMPARE(inSecond(QStringLiteral("select cast(dat as date) from scs_money_kassa_book where scs_money_kassa_book_id = ")
                      + sheetId)
                 .toDate(),
             QDate(2024, 3, 12));
    QCOMPARE(inSecond(QStringLiteral("select currency_id from scs_money_kassa_book where scs_money_kassa_book_id = ") + sheetId)
                 .toInt(),
             Usd);
    // The cashier's report row itself is booked into the sheet; it is not copied.
    QCOMPARE(inSecond(QStringLiteral("select scs_money_kassa_book_id from scs_money_kassir where scs_money_kassir_id = 9854"))
                 .toString(),
             sheetId);
    // Row 9854 and the row carried over for cashier 9712 make two.
    QCOMPARE(inSecond(QStringLiteral("select count(*) from scs_money_kassir where scs_money_kassa_book_id = ") + sheetId).toInt(), 2);
}

void TestScsKassaBookForms::cancelAfterGenerateOnANewSheetUnbooksEveryRow()
{
    answerCurrency(Usd);
    auto dlg = openSheet(TObjectID(), TParamsEdit::mdInsert);
    QVERIFY(dlg);
    QTest::mouseClick(dlg->edpCurrency->button(0), Qt::LeftButton);
    QTest::mouseClick(dlg->btGenerate, Qt::LeftButton);
    // Makes sure there is something to undo; with nothing built the checks after Cancel would
    // prove nothing.
    QCOMPARE(dlg->DBGrid()->dataset()->RecordCount(), 2);
    // "save the changes?" answered No
    QString asked;
    // Registered before the click, because the question box is modal and the click does not return
    // until it is answered.
    answerModal([&asked](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        // Inside the lambda a failed check leaves only the lambda, not the test; asked then stays
        // empty and the check after the click fails as well.
        QVERIFY(box);
        asked = box->text();
        QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
    });
    QTest::mouseClick(dlg->btnCancel(), Qt::LeftButton);
    QVERIFY(!asked.isEmpty());
    QVERIFY(!dlg->isVisible());
    // whatever the session commits next stores nothing of the cancelled sheet
    session()->Commit();
    // Only the previous sheet 9801 remains.
    QCOMPARE(inSecond(QStringLiteral("select count(*) from scs_money_kassa_book")).toInt(), 1);
    QVERIFY(inSecond(QStringLiteral("select scs_money_kassa_book_id from scs_money_kassir where scs_money_kassir_id = 9854")).isNull());
    // BookRows inserts four cashier rows, 9851 to 9854. A fifth would be the carried-over line
    // left behind by the cancelled sheet.
    QCOMPARE(inSecond(QStringLiteral("select count(*) from scs_money_kassir")).toInt(), 4);
    // the row is free for the next build, and its report may be reopened
    std::unique_ptr<TpdScsMoneyKassirList> free(
        TpdScsMoneyKassirList::CreateUnbooked(session(), TObjectID::fromInt(Usd), TDateTime::fromDate(QDate(2024, 3, 12))));
    // The one free row is 9854; the three others belong to sheet 9801.
    QCOMPARE(free->Count(), 1);
    QVERIFY(!TpdScsMoneyKassirList::HasBookedRows(session(), TObjectID::fromInt(Report)));
}

void TestScsKassaBookForms::cancelAnsweredYesStoresTheBuiltSheet()
{
    answerCurrency(Usd);
    auto dlg = openSheet(TObjectID(), TParamsEdit::mdInsert);
    QVERIFY(dlg);
    QTest::mouseClick(dlg->edpCurrency->button(0), Qt::LeftButton);
    QTest::mouseClick(dlg->btGenerate, Qt::LeftButton);
    // "save the changes?" answered Yes: the dialog closes through OK
    answerNextQuestion(QMessageBox::Yes);
    QTest::mouseClick(dlg->btnCancel(), Qt::LeftButton);
    QVERIFY(!dlg->isVisible());
    // Cancel was pressed, yet the result is that of OK, so the caller treats the sheet as saved.
    QCOMPARE(dlg->result(), int(TFormBase::mrOk));
    session()->Commit();
    const QString sheetId = IDToStr(dlg->Sheet()->GetID());
    // The previous sheet and the new one.
    QCOMPARE(inSecond(QStringLiteral("select count(*) from scs_money_kassa_book")).toInt(), 2);
    QCOMPARE(inSecond(QStringLiteral("select scs_money_kassa_book_id from scs_money_kassir where scs_money_kassir_id = 9854"))
                 .toString(),
             sheetId);
    // The same 275 + 250 as when OK is pressed directly, so both ways out store the same sheet.
    QCOMPARE(inSecond(QStringLiteral("select psum_nde_out from scs_money_kassa_book where scs_money_kassa_book_id = ") + sheetId)
                 .toDouble(),
             525.0);
}

void TestScsKassaBookForms::clearOnASheetWithoutLinesOnlyMarksItModified()
{
    // Day 13 has no cashier report and the sheet gets no lines, so the button has nothing to
    // unbook.
    addSheet(9802, 13, 1);
    session()->Commit();
    auto dlg = openSheet(TObjectID::fromInt(9802), TParamsEdit::mdEdit);
    QVERIFY(dlg);
    // Holds because openSheet resets the flag for stored sheets; without that the same check after
    // the click would say nothing about the button.
    QVERIFY(!dlg->Sheet()->Modified());
    // Counts the unbooked rows before the click, to show afterwards that clearing an empty sheet
    // neither frees nor takes a row.
    const QString before = inSecond(QStringLiteral("select count(*) from scs_money_kassir where scs_money_kassa_book_id is null")).toString();
    QTest::mouseClick(dlg->btnClear, Qt::LeftButton);
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    QVERIFY(dlg->Sheet()->Modified());
    QCOMPARE(dlg->DBGrid()->dataset()->RecordCount(), 0);
    // Commits without pressing OK, so anything the button had written to the session would become
    // visible to the counts below.
    session()->Commit();
    QCOMPARE(inSecond(QStringLiteral("select count(*) from scs_money_kassir where scs_money_kassa_book_id is null")).toString(), before);
    QCOMPARE(inSecond(QStringLiteral("select count(*) from scs_money_kassir")).toInt(), 4);
}

void TestScsKassaBookForms::afterClearTheCashierReportMayBeRecounted()
{
    addSheet(9802, 12, 1);
    // Books the cashier's row directly in the table, which gives a sheet with one line without
    // going through generating.
    exec(QStringLiteral("UPDATE scs_money_kassir SET scs_money_kassa_book_id = 9802 WHERE scs_money_kassir_id = 9854"));
    session()->Commit();
    // Each call drops the session's caches and loads the report anew, so the second recount sees
    // the booking as stored after the dialog and not as remembered from the first. The temporary
    // returned lives until the end of the statement that uses it.
    auto report = [this] {
        session()->ClearCaches();
        return std::unique_ptr<TpdScsReportKassir>(static_cast<TpdScsReportKassir *>(
            TPDObject::CreateById(&TpdScsReportKassir::staticMetaObject, session(), TObjectID::fromInt(Report))));
    };
    // failureText gives the text of the error raised by the call, or an empty string when there is
    // none, as the last check of this test expects.
    QCOMPARE(failureText([&] { report()->CalcCashTurnover(); }), QString::fromUtf8(ScsKassirRecountBookedText));
    // Drops whatever the refused recount left in the transaction. The sheet and its booking were
    // committed before and stay.
    session()->Rollback();
    auto dlg = openSheet(TObjectID::fromInt(9802), TParamsEdit::mdEdit);
    QVERIFY(dlg);
    QCOMPARE(dlg->DBGrid()->dataset()->RecordCount(), 1);
    QTest::mouseClick(dlg->btnClear, Qt::LeftButton);
    QCOMPARE(dlg->DBGrid()->dataset()->RecordCount(), 0);
    QTest::mouseClick(dlg->btnOk(), Qt::LeftButton);
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    session()->Commit();
    // Clearing emptied the grid, but the row is checked as free only after OK and the commit.
    QVERIFY(inSecond(QStringLiteral("select scs_money_kassa_book_id from scs_money_kassir where scs_money_kassir_id = 9854")).isNull());
    // The same call that was refused above now passes, with the booking as the only thing changed
    // in between.
    QCOMPARE(failureText([&] { report()->CalcCashTurnover(); }), QString());
}

void TestScsKassaBookForms::cancelAfterClearKeepsTheRowsBooked()
{
    addSheet(9802, 12, 1);
    exec(QStringLiteral("UPDATE scs_money_kassir SET scs_money_kassa_book_id = 9802 WHERE scs_money_kassir_id = 9854"));
    session()->Commit();
    auto dlg = openSheet(TObjectID::fromInt(9802), TParamsEdit::mdEdit);
    QVERIFY(dlg);
    QTest::mouseClick(dlg->btnClear, Qt::LeftButton);
    // The line is gone from the dialog's grid, while the stored booking must survive the Cancel
    // that follows.
    QCOMPARE(dlg->DBGrid()->dataset()->RecordCount(), 0);
    answerNextQuestion(QMessageBox::No);
    QTest::mouseClick(dlg->btnCancel(), Qt::LeftButton);
    QVERIFY(!dlg->isVisible());
    session()->Commit();
    // The commit after Cancel carries no unbooking: the row still points at sheet 9802.
    QCOMPARE(inSecond(QStringLiteral("select scs_money_kassa_book_id from scs_money_kassir where scs_money_kassir_id = 9854"))
                 .toInt(),
             9802);
    QVERIFY(TpdScsMoneyKassirList::HasBookedRows(session(), TObjectID::fromInt(Report)));
}

void TestScsKassaBookForms::theReportOfADayChecksItsParameters()
{
    // No currency answer is installed and no node 6009 is added in this test, which is what makes
    // the currency button run into the missing book.
    TFormScsSpKassaBuck form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.windowTitle(), QStringLiteral("Кассовая книга"));
    form.edpDat->SetDate(TDateTime::fromDate(QDate(2024, 3, 12)));
    // no currency: refused, the settings page stays
    QVERIFY(!form.SelectPage(TFormBaseReport::PageGrid, true));
    // The whole list is compared, so exactly one message is expected.
    QCOMPARE(env->messages(), QStringList {QString::fromUtf8(ScsBuckNoParamsText)});
    // the currencies' book missing: its error box, nothing chosen
    QString text;
    int buttons = 0;
    // text and buttons may be captured by reference, because the box is handled during the click
    // below, while both are still alive.
    answerModal([&](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            text = box->text();
            buttons = int(box->buttons().size());
        }
        // Whatever window appears is closed, so an unexpected one cannot block the run; text then
        // stays empty and the comparison fails.
        modal->close();
    });
    QTest::mouseClick(form.edpCurrency->button(0), Qt::LeftButton);
    QCOMPARE(text, QString::fromUtf8(ScsBuckNoCurrencyBookText));
    // A single button means a plain notice, not a question.
    QCOMPARE(buttons, 1);
    QVERIFY(!form.Currency()->HasID());
    // an unknown code typed: the focus goes back, nothing is taken
    QTest::keyClicks(form.edpCurrency->lineEdit(), QStringLiteral("XYZ"));
    // The exit check is called directly instead of moving the focus; false means the typed code
    // was not accepted.
    QVERIFY(!form.edpCurrencyExit());
    QVERIFY(!form.Currency()->HasID());
    // a currency and no date: refused as well
    form.edpCurrency->lineEdit()->selectAll();
    // Typed in small letters on purpose: the code is matched regardless of case and then shown as
    // "USD".
    QTest::keyClicks(form.edpCurrency->lineEdit(), QStringLiteral("usd"));
    QVERIFY(form.edpCurrencyExit());
    QCOMPARE(form.edpCurrency->text(), QStringLiteral("USD"));
    form.edpDat->Clear();
    // The first refusal left the same text in the list; without clearing it the comparison below
    // would find two entries.
    env->clearMessages();
    QVERIFY(!form.SelectPage(TFormBaseReport::PageGrid, true));
    QCOMPARE(env->messages(), QStringList {QString::fromUtf8(ScsBuckNoParamsText)});
}

void TestScsKassaBookForms::theReportOfADayListsTheCashRows()
{
    // With this node the currencies' book exists, so the button reaches the choice handler instead
    // of the error box of the previous test.
    env->addNode(env->testFolderId(), QStringLiteral("Валюты"), 6009, QStringLiteral("TFormCurrency"), QStringLiteral("sprstd_.bpl"));
    env->reloadTree();
    answerCurrency(Usd);
    TFormScsSpKassaBuck form;
    form.resize(900, 500);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(form.edpCurrency->button(0), Qt::LeftButton);
    QCOMPARE(form.edpCurrency->text(), QStringLiteral("USD"));
    // a day without cashier reports: an empty grid
    form.edpDat->SetDate(TDateTime::fromDate(QDate(2024, 3, 13)));
    QVERIFY(form.SelectPage(TFormBaseReport::PageGrid, true));
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    QCOMPARE(form.Dataset()->RecordCount(), 0);
    // the day of Сидоров's report: his row, 100 + 40 − 30 = 110
    QVERIFY(form.SelectPage(TFormBaseReport::PageSettings, true));
    // The old date is selected so the typed digits replace it. They are entered without dots, day
    // first, and the Dat macro below confirms they were read as 12.03.2024.
    form.edpDat->selectAll();
    QTest::keyClicks(form.edpDat, QStringLiteral("12032024"));
    QVERIFY(form.SelectPage(TFormBaseReport::PageGrid, true));
    QCOMPARE(form.Dataset()->RecordCount(), 1);
    DataGrid *grid = form.Grid();
    QStringList cells;
    // Values are compared as text, so this also checks that whole sums arrive as "100" without
    // decimals.
    for (const char *field : {"MolName", "MolNum", "PSumCurrIn", "PSumCurrOborotIn", "PSumCurrOborotOut", "PSumCurrOut"})
        cells << form.Dataset()->FieldValue(QLatin1String(field)).toString();
    QCOMPARE(cells, (QStringList {QStringLiteral("Сидоров И."), QStringLiteral("301"), QStringLiteral("100"),
                                  QStringLiteral("40"), QStringLiteral("30"), QStringLiteral("110")}));
    QCOMPARE(grid->column(grid->columnByField(QStringLiteral("PSumCurrOut"))).caption, QStringLiteral("На конец"));
    QString macro;
    form.GetMacroValue(QStringLiteral("Dat"), macro);
    QCOMPARE(macro, QStringLiteral("12.03.2024"));
    saveScreenshot(&form, QStringLiteral("scs_sp_kassa_buck"));
    const QString xlsx = folder.filePath(QStringLiteral("buck.xlsx"));
    form.SaveGridToFile(xlsx);
    // The sheet is flattened to one list because only the presence of the name matters, not its
    // cell. contains() needs a cell with exactly this text.
    QStringList all;
    for (const auto &row : GridTest::sheetCells(xlsx))
        for (const QString &cell : row)
            all << cell;
    QVERIFY2(all.contains(QStringLiteral("Сидоров И.")), qPrintable(all.join(u'|')));
}

void TestScsKassaBookForms::theSheetPrintsItsLinesByCashierName()
{
    // the previous sheet's lines stored in the order Сидоров, Антонова, Борисов
    TFormBaseReport *form = TFormBaseReport::ShowReport(
        &TFormScsSpRepMoneyKassir::staticMetaObject, QVariant::fromValue(TObjectID::fromInt(PreviousSheet)), false, nullptr,
        QStringLiteral("TFormScsSpRepMoneyKassir.frf"), 1, QVariant(), QString(), QString(), QString(), QString());
    QVERIFY(form);
    // ShowReport returns a raw pointer; the test takes ownership so the form is destroyed before
    // cleanup drops the environment.
    std::unique_ptr<TFormBaseReport> owned(form);
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    auto *printout = qobject_cast<TFormScsSpRepMoneyKassir *>(form);
    // All three lines are printed, including cashier 9713 with zero sums, whom generating would
    // not carry into the next sheet.
    QCOMPARE(printout->DetailDataset()->RecordCount(), 3);
    const QString dump = form->Preview()->report().dump();
    // indexOf gives -1 for a missing name. With a >= 0 and a < b < s all three names are proved
    // present and in alphabetical order, although they are stored in another.
    const int a = dump.indexOf(QStringLiteral("Антонова Е.")), b = dump.indexOf(QStringLiteral("Борисов П.")),
              s = dump.indexOf(QStringLiteral("Сидоров И."));
    QVERIFY2(a >= 0 && a < b && b < s, qPrintable(dump));
    // the totals of the sheet: 196 USD, 490 national
    QVERIFY2(dump.contains(QStringLiteral("196.00")) && dump.contains(QStringLiteral("490.00")), qPrintable(dump));
    QVERIFY2(dump.contains(QStringLiteral("Доллар США (USD)")), qPrintable(dump));
    saveScreenshot(form, QStringLiteral("scs_sp_rep_money_kassir"));
    const QString pdf = folder.filePath(QStringLiteral("sheet.pdf"));
    TRRenderer::exportPdf(form->Preview()->report(), pdf);
    const QString text = pdfText(pdf);
    // If the second name were missing its position would be -1 and the comparison would fail, so
    // both presence and order are covered.
    QVERIFY2(text.indexOf(QStringLiteral("Антонова Е.")) >= 0
                 && text.indexOf(QStringLiteral("Антонова Е.")) < text.indexOf(QStringLiteral("Сидоров И.")),
             qPrintable(text));
    const QString xlsx = folder.filePath(QStringLiteral("sheet.xlsx"));
    TRRenderer::exportXlsx(form->Preview()->report(), xlsx);
    QStringList all;
    for (const auto &row : GridTest::sheetCells(xlsx))
        for (const QString &cell : row)
            all << cell;
    // The line with zero sums is looked for, so a filter that dropped empty lines from the export
    // would be noticed.
    QVERIFY2(all.contains(QStringLiteral("Борисов П.")), qPrintable(all.join(u'|')));
}

// Creates the QApplication the widgets need and runs the slots. The moc include after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestScsKassaBookForms)
#include "tst_scs_kassa_book_forms.moc"
