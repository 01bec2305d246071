// The dialog of a loaded ticket on a real database, driven through its widgets: what a loaded,
// a printed and a manual ticket may change, the airline label, the administrator guard of the
// sums, the payment buttons with and without the cash desk, "Опл" failing, saving (and a
// refused save that leaves the database as it was), the blank-number range dialog and the
// dialog registry. Screenshots go to the build folder.
#include <sales/office/windows/sales_office_windows.h>
#include <sales/office/windows/scs_frame_oplata.h>
#include <sales/office/windows/scs_frame_tax.h>
#include <sales/office/windows/scs_sp_sale_dlg_copy.h>
#include <sales/office/windows/scs_sp_sale_sabre_dlg.h>

#include <sales/office/sales_office.h>
#include <sales/office/scs_office_hooks.h>

#include "scs_office_test_fixture.h"

#include <fiscal/windows/fiscal_windows.h>
#include <fiscal/windows/scs_sales_register.h>

#include <fiscal/form_base_sales_register.h>
#include <fiscal/simulator/fiscal_simulator.h>

#include <finance/model/fin_check.h>
#include <flow/flow.h>
#include <flow/windows/flow_dlg_registry.h>
#include <refbooks/refbooks.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>
#include <sales/model/sales_model.h>
#include <sales/model/scs_pd_common.h>
#include <sales/model/scs_sale.h>

#include <forms/controls/labeled_edits.h>
#include <forms/grid/grid_view.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/tests/forms_testing.h>
#include <forms/tests/list_form_fixture.h>

#include <core/base/fw_ids.h>
#include <core/base/fw_messages.h>
#include <core/model/dmsession.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>

#include <testing/widget_test.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace zelmar::testing;

namespace {

using ScsOfficeIds::Kassir;
using ScsOfficeIds::PayCash;
using ScsOfficeIds::Usd;
// The number is repeated as a literal in the flow_process_in row that init() inserts. Change both
// together, or the tickets of addTicket() point to a process that does not exist.
constexpr int ProcSabre = 7005;
// Both ids are repeated as literals in the bso_type rows of init(). 9201 has four coupons and owns
// the number ranges 12… and 77…; 9202 has one coupon and no range, which is what
// aRefusedSaveLeavesTheDatabaseAsItWas relies on.
constexpr int TypeTicket = 9201, TypeOther = 9202;

} // namespace

// Qt Test calls init() before and cleanup() after each test function and each data row, so every
// run starts on a database of its own and fixed ids such as 9001 can be used again. A test usually
// stores a ticket with addTicket(), adjusts it by SQL, commits, opens it with open(), drives the
// widgets and then reads the tables back with value(). The texts shown to the user collect in
// messages, and yes decides how a question is answered; both come from the base classes.
class TestScsSpSaleSabreDlg : public QObject, public ListFormFixture, public ScsOfficeDialogAnswers
{
    Q_OBJECT
public:
    TestScsSpSaleSabreDlg() : ListFormFixture(QStringLiteral("scs_sp_sale_sabre_dlg_plain")) { }

private Q_SLOTS:
    void init();
    void cleanup();
    void aLoadedTicketHidesBlankNumberAndPayments_data();
    void aLoadedTicketHidesBlankNumberAndPayments();
    void aPrintedTicketChangesOnlyNumberRemarkPaymentsAndTaxes();
    void aCouponTypedIntoItsCellIsSavedByOk();
    void fcOptimizeParsesTheFareCalculation();
    void theAirlineLabel_data();
    void theAirlineLabel();
    void aManualTicketGetsItsCoupons();
    void disabledEditingRefusesTheFareSum();
    void payButtons_data();
    void payButtons();
    void aFailedPaymentIsReported();
    void theCheckIsPrintedOnTheRegistrar();
    void leavingTheTaxesRebuildsTheTotal();
    void aRefusedSaveLeavesTheDatabaseAsItWas();
    void theAgentDialogShowsTheCommission();
    void theCopyRangeIsChecked();
    void theDialogsAreRegistered();

private:
    // A ticket of the cashier report with one cash payment of the total (rate 2 stored), committed.
    void addTicket(int id, int status, double total = 100, const QString &kodAvia = QStringLiteral("555"));
    // The pointer returned belongs to the member dialog and dies with the next open(). With id 0
    // the document is not loaded and stays empty; cls chooses a derived dialog class, null means
    // the plain one.
    TFormScsSpSaleSabreDlg *open(int id, int mode = TParamsEdit::mdEdit, const QMetaObject *cls = nullptr);
    // Types the text into the edit with the keyboard (after clearing it).
    void typeInto(QLineEdit *edit, const QString &text);
    QVariant value(const QString &sql) { return plain(sql); }

    // Started only by theCheckIsPrintedOnTheRegistrar, but handed to the teardown after every
    // test.
    TFiscalSimulator sim;
    // The last payment id given out. addTicket() increments it first, so the first payment of a
    // test is 9801.
    int nextPay = 9800;
    // The order of these three members matters: params holds a plain pointer to sale and the
    // dialog is created from a plain pointer to params. Members are destroyed in reverse order, so
    // the dialog goes first and the document last.
    std::unique_ptr<TpdSaleSP> sale;
    std::unique_ptr<TParamsEditFlow> params;
    std::unique_ptr<TFormScsSpSaleSabreDlg> dialog;
};

void TestScsSpSaleSabreDlg::init()
{
    // The lists are joined below in a fixed order, because rows refer to rows inserted before
    // them: the process and the operation come first, the blank types after the agency and check
    // rows.
    const QList<const char *> own {
        "INSERT INTO flow_process_in (id, kod, name, flow_type_id, pd_class, is_loged, form) "
        "VALUES (7005, 'SABRE', 'Билет Sabre (загруженный)', 9801, 'TpdSaleSP', 1, 'TFormScsSpSaleSabreDlg')",
        "INSERT INTO scs_type_operation (id, kod, code, name) VALUES (9701, 'S', 1, 'Продажа')",
        ScsOfficeRows::FuelTax,
    };
    // Within this list the blank types must stand before their number ranges, which refer to type
    // 9201.
    const QList<const char *> blanks {
        ScsOfficeRows::PayCash,
        "INSERT INTO bso_type (type_id, kod, code_sim, name, kod_avia, count_coupon) VALUES (9201, 'TKT', 'TKT', 'Билет', '555', 4)",
        "INSERT INTO bso_type (type_id, kod, code_sim, name, kod_avia, count_coupon) VALUES (9202, 'MCO', 'MCO', 'МСО', '555', 1)",
        // ticket numbers of 12…, blank numbers of 77…
        "INSERT INTO scs_typebso_num (scs_typebso_num_id, bso_type_id, num, pcount, alien, num_ticket, num_blank, e_ticket) "
        "VALUES (9211, 9201, '12', 10, 0, 1, 0, 0)",
        "INSERT INTO scs_typebso_num (scs_typebso_num_id, bso_type_id, num, pcount, alien, num_ticket, num_blank, e_ticket) "
        "VALUES (9212, 9201, '77', 10, 0, 0, 1, 0)",
        "INSERT INTO scs_report_to_airline (scs_report_to_airline_id, mol_id, in_report, kol_bso, dat_begin, dat_end, status, num) "
        "VALUES (9661, 9501, 0, 0, '2026-12-01', CURRENT_DATE, 1, 1)",
    };
    // the national currency in whole units; what a fiscal check of a ticket needs
    QVERIFY2(MakeScsOfficeEnv(*this, ScsOfficeSqlFolders,
                              QList<const char *> {"INSERT INTO currency (currency_id, kod, name, round_to, koef) "
                                                   "VALUES (9901, 'BYR', 'Бел. рубль', 0, 1)",
                                                   ScsOfficeRows::Usd}
                                  + ScsOfficeRows::Agency + own + ScsOfficeRows::SaleCheck + blanks),
             qPrintable(env->errorString()));
    registerDialogWindows();
    TDMSession *s = env->session();
    SetScsCashierOfToday(s);
    s->Commit();
    // FiscalMode() hands out a reference to a shared setting that several tests switch on. Setting
    // it back here keeps one test from changing which buttons the next one sees.
    FiscalMode() = false;
    nextPay = 9800;
    // Starts collecting messages and answering questions; cleanup() ends it with releaseAnswers().
    captureAnswers();
}

void TestScsSpSaleSabreDlg::cleanup()
{
    // The dialog goes before the parameters and the document it works on, and all three before the
    // environment, since the document was constructed on its session.
    dialog.reset();
    params.reset();
    sale.reset();
    releaseAnswers();
    DropScsOfficeDialogEnv(*this, sim);
}

// The total is stored as the fare, the declared fare, the ticket's total and both sums of the
// payment, so the ticket adds up without taxes. The ticket has no blank number yet (num 0), and
// its remark "OLD" is what later tests look for when they check whether a save went through.
void TestScsSpSaleSabreDlg::addTicket(int id, int status, double total, const QString &kodAvia)
{
    // QString::arg replaces every occurrence of the lowest marker left, so one argument fills all
    // the %6 and one all the %7. The arguments must stay in marker order; a new column in the
    // middle means renumbering the markers after it.
    exec(QStringLiteral("insert into scs_sale (scs_sale_id, flow_process_in_id, num, ch, cpn, kod_avia, sabre_num, sabre_ch, dat, "
                        "ticket_status, scs_report_to_kassir_id, cur_fare_id, cur_fare_decl_id, type_operation_id, psum_fare, "
                        "psum_fare_decl, psum_total, kurs_fare, e_ticket, alien, bso_type_id, validator, org_id, status, "
                        "fio_pass, rem) values "
                        "(%1, %2, 0, 0, 555, '%3', '1234567890', 4, CURRENT_DATE, %4, %5, %6, %6, 9701, %7, %7, %7, 1, 0, 0, "
                        "%8, 'MSQ123', 9401, 1, 'IVANOV/IVAN', 'OLD')")
             .arg(id)
             .arg(ProcSabre)
             .arg(kodAvia)
             .arg(status)
             .arg(Kassir)
             .arg(Usd)
             .arg(total, 0, 'f', 2)
             .arg(TypeTicket));
    // The payment's kurs is 2 while the ticket's kurs_fare is 1. Saving the dialog sets the
    // payment's rate to 1, so the stored value tells whether the payments were written.
    exec(QStringLiteral("insert into scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, cur_fare_id, psum, psum_fare, "
                        "course, kurs, num_check) values (%1, %2, %3, %4, %4, %5, %5, 1, 2, 0)")
             .arg(++nextPay)
             .arg(id)
             .arg(PayCash)
             .arg(Usd)
             .arg(total, 0, 'f', 2));
    // Committed, so that a rollback during a refused save goes back to this ticket and does not
    // take it away too.
    env->session()->Commit();
}

TFormScsSpSaleSabreDlg *TestScsSpSaleSabreDlg::open(int id, int mode, const QMetaObject *cls)
{
    // The old dialog has to go before sale is assigned below, because that assignment destroys the
    // document it still works on.
    dialog.reset();
    sale = std::make_unique<TpdSaleSP>(env->session());
    if (id != 0)
        sale->Load(TObjectID::fromInt(id));
    params = std::make_unique<TParamsEditFlow>(sale.get(), mode, env->session());
    // The cast is not checked, so cls must be TFormScsSpSaleSabreDlg or a class derived from it.
    // theAgentDialogShowsTheCommission confirms the real class with qobject_cast.
    dialog.reset(static_cast<TFormScsSpSaleSabreDlg *>(TFormBaseDBGridDlg::CreateWithParams(
        cls ? cls : &TFormScsSpSaleSabreDlg::staticMetaObject, params.get(), QStringLiteral("DEF"))));
    dialog->LoadDetails();
    // Loading the details may leave the working copy marked as modified. The mark is cleared so
    // that a test can tell its own change from the loading; a new document keeps it.
    if (mode != TParamsEdit::mdInsert && dialog->WorkingCopy())
        dialog->WorkingCopy()->SetModified(false);
    ShowScsDialog(dialog.get());
    return dialog.get();
}

// The text arrives as key events, the way a user enters it, so the edit's own key handling takes
// part, which setText() would pass by.
void TestScsSpSaleSabreDlg::typeInto(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    // Lets the handlers of the focus change run before the old text is selected; a handler that
    // rewrites the text later would undo the selection.
    QCoreApplication::processEvents();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// --- what a ticket may change ----------------------------------------------------------------------

void TestScsSpSaleSabreDlg::aLoadedTicketHidesBlankNumberAndPayments_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("status 0") << 0;
    QTest::newRow("status 1") << 1;
}

void TestScsSpSaleSabreDlg::aLoadedTicketHidesBlankNumberAndPayments()
{
    QFETCH(int, status);
    // With fiscal mode on, the disabled check button follows from the ticket's status and not from
    // the mode.
    FiscalMode() = true;
    addTicket(9001, status);
    TFormScsSpSaleSabreDlg *d = open(9001);
    QCOMPARE(d->Sale()->TicketStatus()->ValueIndex(), status);
    QVERIFY(!d->edNum->isVisible());
    QVERIFY(!d->frOplata->isVisible());
    QVERIFY(d->edTypePay->isVisible());
    QVERIFY(!d->btnPrintChk->isEnabled());
    QVERIFY(!d->btOpl->isVisible());
    QVERIFY(d->btFcOptimize->isVisible());
    QVERIFY2(d->windowTitle().startsWith(QStringLiteral("Билет Sabre (загруженный)")), qPrintable(d->windowTitle()));
    // The whole list is compared, so an added coupon kind or a changed order fails here as well.
    QCOMPARE(d->DBGrid()->column(d->DBGrid()->columnByField(QStringLiteral("TypeCoupon.Name"))).editor.items,
             (QStringList {QStringLiteral("V-Void"), QStringLiteral("F-Flight"), QStringLiteral("S-Arnk")}));
    // Both data rows would write to the same screenshot name, so only one of them takes the
    // picture.
    if (status == 1)
        saveScreenshot(d, QStringLiteral("scs_sp_sale_sabre_dlg"));
}

void TestScsSpSaleSabreDlg::aPrintedTicketChangesOnlyNumberRemarkPaymentsAndTaxes()
{
    // Status 2 is a printed ticket. The test first checks which editors are open or locked, then
    // saves a change through the open ones and reads the row back.
    addTicket(9002, 2);
    TFormScsSpSaleSabreDlg *d = open(9002);
    QVERIFY(d->edNum->isVisible());
    QVERIFY(d->frOplata->isVisible());
    QVERIFY(!d->edTypePay->isVisible());
    QVERIFY(!d->edNum->ReadOnly());
    QVERIFY(!d->edRem->ReadOnly());
    QVERIFY(!d->frOplata->DBGrid()->isReadOnly());
    QVERIFY(!d->frTaxes->DBGrid()->isReadOnly());
    QVERIFY(!d->frDetails->DBGrid()->isReadOnly());
    // These widgets are of different classes, so their read-only state is asked through the
    // database support attached to each. For the currency it sits on the line edit inside the
    // combo box.
    for (QWidget *fixed : std::initializer_list<QWidget *> {d->edFioPass, d->edPsumTotal, d->edPsumFareDecl, d->edCurFare->lineEdit(),
                                                             d->edPsumFare, d->edProreitInfo})
        QVERIFY2(TbrxDBSupport::Of(fixed)->ReadOnly(), qPrintable(fixed->objectName()));
    // This is the coupon grid, which aCouponTypedIntoItsCellIsSavedByOk finds writable for status
    // 0. The grid of frDetails checked above is another one and stays open.
    QVERIFY(d->DBGrid()->isReadOnly());
    saveScreenshot(d, QStringLiteral("scs_sp_sale_sabre_dlg_printed"));
    // typed into the remark and, with its editor still holding the text, OK
    typeInto(d->edNum, QStringLiteral("7700000005"));
    // The remark is typed last, so its text is still in the focused editor when OK is clicked and
    // the save has to collect it first.
    typeInto(d->edRem, QStringLiteral("NONREF"));
    QTest::mouseClick(d->btnOk(), Qt::LeftButton);
    QCOMPARE(messages, QStringList());
    QCOMPARE(d->result(), 1);
    env->session()->Commit();
    // Compared as double because 7700000005 does not fit a 32-bit integer; a double holds it
    // exactly. It has ten digits and starts with 77, the prefix of the blank range 9212.
    QCOMPARE(value(QStringLiteral("select num from scs_sale where scs_sale_id = 9002")).toDouble(), 7700000005.0);
    QCOMPARE(value(QStringLiteral("select rem from scs_sale where scs_sale_id = 9002")).toString(), QStringLiteral("NONREF"));
    // A field that was locked in the dialog must come through the save unchanged.
    QCOMPARE(value(QStringLiteral("select fio_pass from scs_sale where scs_sale_id = 9002")).toString(), QStringLiteral("IVANOV/IVAN"));
    // saving set every payment's rate to 1 before the payments were written
    QCOMPARE(value(QStringLiteral("select kurs from scs_pay where scs_sale_id = 9002")).toDouble(), 1.0);
    // the payment-type text rebuilt from the payments
    QVERIFY(!value(QStringLiteral("select type_opl_txt from scs_sale where scs_sale_id = 9002")).toString().isEmpty());
}

void TestScsSpSaleSabreDlg::aCouponTypedIntoItsCellIsSavedByOk()
{
    // Status 0 keeps the coupon grid open for typing.
    addTicket(9012, 0);
    // The coupon starts with the status "NS", so finding "OK" at the end proves that the typed
    // text was stored.
    exec(QStringLiteral("insert into scs_sale_detail (id, scs_sale_id, num_coup, type_coup, status, carrier) "
                        "values (9921, 9012, 1, 1, 'NS', 'B2')"));
    env->session()->Commit();
    TFormScsSpSaleSabreDlg *d = open(9012);
    TbrxDBGrid *grid = d->DBGrid();
    QVERIFY(!grid->isReadOnly());
    QCOMPARE(d->Dataset()->RecordCount(), 1);
    grid->view()->setFocus();
    // The cell is found by its field name and not by a column number, so moving columns in the
    // grid does not break the test.
    grid->setCurrentSourceRow(0, grid->columnByField(QStringLiteral("Status")));
    QVERIFY(grid->editCurrentCell());
    auto *editor = qobject_cast<QLineEdit *>(grid->currentEditor());
    QVERIFY(editor);
    // Selecting the text first makes the typed "OK" replace "NS" instead of being added to it.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("OK"));
    // OK with the cell editor still open
    QTest::mouseClick(d->btnOk(), Qt::LeftButton);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
    QCOMPARE(d->result(), 1);
    env->session()->Commit();
    QCOMPARE(value(QStringLiteral("select status from scs_sale_detail where id = 9921")).toString(), QStringLiteral("OK"));
}

void TestScsSpSaleSabreDlg::fcOptimizeParsesTheFareCalculation()
{
    addTicket(9013, 0);
    // addTicket() leaves the fare calculation empty, so the text to be parsed is put in by SQL and
    // committed before the dialog loads the ticket.
    exec(QStringLiteral("update scs_sale set proreyt_info = 'MSQ B2 MOW100.00NUC100.00END ROE1.000000' where scs_sale_id = 9013"));
    env->session()->Commit();
    TFormScsSpSaleSabreDlg *d = open(9013);
    QVERIFY(d->btFcOptimize->isVisible());
    // This holds because open() cleared the modified mark; otherwise the check after the click
    // would prove nothing.
    QVERIFY(!d->IsModified());
    QTest::mouseClick(d->btFcOptimize, Qt::LeftButton);
    QCOMPARE(messages, QStringList());
    QVERIFY(d->IsModified());
    // The value keeps its prefix: the last word of the fare calculation is taken over whole,
    // "ROE1.000000" and not 1.
    QCOMPARE(d->Sale()->ROE(), QStringLiteral("ROE1.000000"));
    // a view offers no optimising
    QVERIFY(!open(9013, TParamsEdit::mdView)->btFcOptimize->isVisible());
}

void TestScsSpSaleSabreDlg::theAirlineLabel_data()
{
    QTest::addColumn<QString>("kodAvia");
    QTest::addColumn<QString>("label");
    // For airline 628 the label keeps the caption "ROVEROD" and does not show the code; for 555
    // the code itself is the text.
    QTest::newRow("628 keeps its caption") << "628" << "ROVEROD";
    QTest::newRow("another airline") << "555" << "555";
}

void TestScsSpSaleSabreDlg::theAirlineLabel()
{
    QFETCH(QString, kodAvia);
    QFETCH(QString, label);
    addTicket(9003, 2, 100, kodAvia);
    QCOMPARE(open(9003)->lbKodAvia->text(), label);
}

void TestScsSpSaleSabreDlg::aManualTicketGetsItsCoupons()
{
    // open() is not used here, because the new document must have its process, blank type,
    // operation, currency and report before the dialog receives it in insert mode.
    TDMSession *s = env->session();
    // The two settings come back below as the ticket's KodOper and NumIATA, which shows that the
    // dialog fills them in for a new ticket.
    SetScsSabreKassir(s, QStringLiteral("KASSA7"));
    SetScsKodAgenta(s, QStringLiteral("96123456"));
    s->Commit();
    // As in open(), the previous dialog has to be gone before its document is replaced.
    dialog.reset();
    sale = std::make_unique<TpdSaleSP>(s);
    sale->SetFlowProcessInID(TObjectID::fromInt(ProcSabre));
    sale->SetBsoTypeID(TObjectID::fromInt(TypeTicket));
    sale->SetTypeOperationID(TObjectID::fromInt(9701));
    sale->SetCurFareID(TObjectID::fromInt(Usd));
    sale->SetKodAvia(QStringLiteral("555"));
    sale->SetReportID(TObjectID::fromInt(Kassir));
    params = std::make_unique<TParamsEditFlow>(sale.get(), TParamsEdit::mdInsert, s);
    dialog.reset(static_cast<TFormScsSpSaleSabreDlg *>(
        TFormBaseDBGridDlg::CreateWithParams(&TFormScsSpSaleSabreDlg::staticMetaObject, params.get(), QStringLiteral("DEF"))));
    dialog->LoadDetails();
    QCOMPARE(messages, QStringList());
    TpdSaleSP *made = dialog->Sale();
    // OK is never pressed in this test: the id, the status, the print mark and the coupons are all
    // there once LoadDetails() has run.
    QVERIFY(made->HasID());
    QCOMPARE(made->TicketStatus()->ValueIndex(), 4);
    QCOMPARE(made->PrPrint(), QStringLiteral("04"));
    QCOMPARE(made->KodOper(), QStringLiteral("KASSA7"));
    QCOMPARE(made->NumIATA(), QStringLiteral("96123456"));
    QCOMPARE(made->Dat().toDate(), QDate(2026, 12, 1));
    // The four coupons match count_coupon of blank type 9201; type 9202 has a count of 1.
    QCOMPARE(dialog->Dataset()->RecordCount(), 4);
    s->Commit();
    const QString id = IDToStr(made->GetID());
    // The inner query puts the coupons in order before list() joins them. The numbers may come
    // back with decimals, so "1.000000,2.000000" is cut down to "1,2" before the comparison.
    QCOMPARE(value(QStringLiteral("select list(num_coup, ',') from (select num_coup from scs_sale_detail where scs_sale_id = %1 "
                                  "order by num_coup)")
                       .arg(id))
                 .toString()
                 .remove(QStringLiteral(".000000")),
             QStringLiteral("1,2,3,4"));
    QCOMPARE(value(QStringLiteral("select ticket_status from scs_sale where scs_sale_id = %1").arg(id)).toInt(), 4);
    QCOMPARE(value(QStringLiteral("select pr_print from scs_sale where scs_sale_id = %1").arg(id)).toString(), QStringLiteral("04"));
}

void TestScsSpSaleSabreDlg::disabledEditingRefusesTheFareSum()
{
    addTicket(9004, 0);
    // The setting forbids editing of the sums, but not to an administrator. The same ticket is
    // opened once as each user, and nothing is saved in between.
    SetScsIsDisableEdit(env->session(), true);
    env->session()->Commit();
    for (bool admin : {true, false}) {
        messages.clear();
        // The login changes before open(), so that the dialog is built and entered as this user.
        env->loginAs(admin ? env->admin() : env->user());
        TFormScsSpSaleSabreDlg *d = open(9004);
        // a ticket of a report: the fare sum is typed, the total follows
        QVERIFY(!d->edPsumFare->ReadOnly());
        QVERIFY(d->edPsumTotal->ReadOnly());
        // The focus is parked on another field first, so that the fare edit really receives it
        // afterwards; the refusal comes on entering the field, not on opening the dialog.
        d->edFioPass->setFocus();
        QTest::mouseClick(d->edPsumFare, Qt::LeftButton);
        d->edPsumFare->setFocus();
        QCoreApplication::processEvents();
        if (admin) {
            QCOMPARE(messages, QStringList());
            QVERIFY(!d->edPsumFare->ReadOnly());
        } else {
            // value(0) gives an empty string for an empty list, so a missing message fails the
            // comparison instead of ending the program.
            QCOMPARE(messages.value(0), QStringLiteral("Редактирование запрещено администратором"));
            // The edit was writable just after opening, as checked above, and has been locked by
            // the attempt to enter it.
            QVERIFY(d->edPsumFare->ReadOnly());
        }
    }
}

void TestScsSpSaleSabreDlg::payButtons_data()
{
    QTest::addColumn<bool>("kassa");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("numCheck");
    // visible: "Опл" (enabled or not), "Чек", "Копия"
    QTest::addColumn<QString>("shown");
    // With the cash desk, "Опл" can be pressed only for the printed ticket; statuses 5 and 6 show
    // it disabled.
    QTest::newRow("kassa, printed") << true << 2 << 0 << "opl";
    QTest::newRow("kassa, sent for payment") << true << 5 << 0 << "opl-disabled";
    QTest::newRow("kassa, paid") << true << 6 << 0 << "opl-disabled";
    QTest::newRow("fiscal, printed") << false << 2 << 0 << "chk";
    // The check number 77 stands for a check already printed: only its copy is offered. Without a
    // check number the printed ticket offers "Чек", and a loaded ticket shows none of the three
    // buttons.
    QTest::newRow("fiscal, check printed") << false << 6 << 77 << "copy";
    QTest::newRow("fiscal, loaded") << false << 0 << 0 << "";
}

void TestScsSpSaleSabreDlg::payButtons()
{
    QFETCH(bool, kassa);
    QFETCH(int, status);
    QFETCH(int, numCheck);
    QFETCH(QString, shown);
    // "-1" switches the cash desk on and "0" switches it off.
    SetConstValue(env->session(), QStringLiteral("SCS_USE_KASSA"), kassa ? QStringLiteral("-1") : QStringLiteral("0"));
    // Fiscal mode is on in every row, so the cash desk rows also show that the desk takes the
    // place of the check buttons.
    FiscalMode() = true;
    addTicket(9005, status);
    // addTicket() stores check number 0, so the row's own number is set afterwards and before the
    // dialog reads the payments.
    exec(QStringLiteral("update scs_pay set num_check = %1 where scs_sale_id = 9005").arg(numCheck));
    env->session()->Commit();
    TFormScsSpSaleSabreDlg *d = open(9005);
    QCOMPARE(ShownPayButtons(d), shown);
}

void TestScsSpSaleSabreDlg::aFailedPaymentIsReported()
{
    // the cash desk without the cashier-report settings the payment needs
    SetConstValue(env->session(), QStringLiteral("SCS_USE_KASSA"), QStringLiteral("-1"));
    addTicket(9006, 2);
    TFormScsSpSaleSabreDlg *d = open(9006);
    QVERIFY(d->btOpl->isVisible() && d->btOpl->isEnabled());
    // No to the question: nothing happens
    yes = false;
    QTest::mouseClick(d->btOpl, Qt::LeftButton);
    QCOMPARE(messages, QStringList());
    // After No the button must still work, because the same one is clicked again with Yes.
    QVERIFY(d->btOpl->isEnabled());
    yes = true;
    QTest::mouseClick(d->btOpl, Qt::LeftButton);
    // Other messages may come before it, so only the last one is compared.
    QCOMPARE(messages.value(messages.size() - 1), QStringLiteral("Операция создания квитанции прекращена"));
    // After the failed attempt the cash desk button is off and the check button is on.
    QVERIFY(!d->btOpl->isEnabled());
    QVERIFY(d->btnPrintChk->isEnabled());
}

void TestScsSpSaleSabreDlg::theCheckIsPrintedOnTheRegistrar()
{
    TDMSession *s = env->session();
    // The four settings name the report, the processes and the type used for a fiscal check. They
    // are committed before anything is printed.
    SetConstValue(s, QStringLiteral("FIN_CHECK_REPORT"), QStringLiteral("7003"));
    SetConstValue(s, QStringLiteral("FLOW_KASSIR"), QStringLiteral("7010"));
    SetConstValue(s, QStringLiteral("FIN_CHECK_SALE_PROC"), QStringLiteral("7020"));
    SetConstValue(s, QStringLiteral("FIN_CHECK_SALE_TYPE"), QStringLiteral("7101"));
    s->Commit();
    sim.SetNumber(QStringLiteral("SIM0002"));
    QVERIFY(sim.Start());
    // The address can be set only after Start(), when the simulator knows its port.
    FinFiscalServer() = {QStringLiteral("127.0.0.1"), sim.Port()};
    {
        // A client of its own asks the registrar for its number and initialises the rests before
        // the dialog prints. The block destroys it before the dialog is opened.
        TFormBaseSalesRegister client(s);
        client.GetRegisterNum();
        client.InitFiscalRests();
        s->Commit();
    }
    FiscalMode() = true;
    addTicket(9010, 2);
    TFormScsSpSaleSabreDlg *d = open(9010);
    QVERIFY(d->btnPrintChk->isVisible() && d->btnPrintChk->isEnabled());
    QVERIFY(!d->btnChkCopy->isVisible());
    // No to the question: nothing printed
    yes = false;
    QTest::mouseClick(d->btnPrintChk, Qt::LeftButton);
    QVERIFY(d->btnPrintChk->isEnabled());
    QCOMPARE(value(QStringLiteral("select num_check from scs_pay where scs_sale_id = 9010")).toInt(), 0);
    yes = true;
    // The answer must be arranged before the click, because the click does not return until the
    // modal register window has been closed.
    answerModal([](QWidget *modal) { QTest::mouseClick(qobject_cast<TFormScsSalesRegister *>(modal)->OkButton(), Qt::LeftButton); });
    QTest::mouseClick(d->btnPrintChk, Qt::LeftButton);
    QCOMPARE(messages, QStringList());
    QVERIFY(value(QStringLiteral("select num_check from scs_pay where scs_sale_id = 9010")).toInt() > 0);
    QVERIFY(!d->btnPrintChk->isEnabled());
    // Once the check is on paper the dialog can no longer be cancelled, nor the payments
    // recalculated.
    QVERIFY(!d->btnCancel()->isEnabled());
    QVERIFY(!d->frOplata->RecalcAction()->isEnabled());
    // the printed check: "Копия" prints its copy, "Чек" stays off
    sim.ClearCommands();
    // The dialog is built anew from the stored rows, so the buttons now follow from the check
    // number in the database and not from the state of the dialog that printed.
    d = open(9010);
    QVERIFY(d->btnChkCopy->isVisible());
    QVERIFY(!d->btnPrintChk->isVisible());
    QTest::mouseClick(d->btnChkCopy, Qt::LeftButton);
    QCOMPARE(messages, QStringList());
    // The commands were cleared before reopening, so those of the first print do not count here.
    QCOMPARE(ScsCommandCount(sim, 24), 1);
    QVERIFY(!d->btnPrintChk->isEnabled());
}

void TestScsSpSaleSabreDlg::leavingTheTaxesRebuildsTheTotal()
{
    // a fare of 100 and taxes of 12.50 and 7.25 in the payment currency: 119.75
    addTicket(9011, 2, 119.75);
    // addTicket() used 119.75 for the fare too. It is lowered to 100, which leaves 19.75 for the
    // two taxes.
    exec(QStringLiteral("update scs_sale set psum_fare = 100 where scs_sale_id = 9011"));
    for (const auto &[id, sum] : {std::pair {9911, QStringLiteral("12.5")}, std::pair {9912, QStringLiteral("7.25")}})
        exec(QStringLiteral("insert into scs_tax (tax_id, scs_sale_id, type_tax_id, currency_id, cur_fare_id, kurs, psum, psum_fare, pd) "
                            "values (%1, 9011, 9651, %2, %2, 1, %3, %3, 0)")
                 .arg(id)
                 .arg(Usd)
                 .arg(sum));
    // A wrong total on purpose: only a rebuild can turn 1 into 119.75.
    exec(QStringLiteral("update scs_sale set psum_total = 1 where scs_sale_id = 9011"));
    env->session()->Commit();
    TFormScsSpSaleSabreDlg *d = open(9011);
    // Opening the ticket does not recalculate, so the wrong total is still there before the focus
    // moves.
    QCOMPARE(d->Sale()->PsumTotal(), 1.0);
    // The focus has to be inside the tax grid first, because leaving the taxes is what starts the
    // rebuild. Each move is followed by event processing so that its handlers have run.
    d->frTaxes->DBGrid()->view()->setFocus();
    QCoreApplication::processEvents();
    d->edRem->setFocus();
    QCoreApplication::processEvents();
    // 100 + 12.50 + 7.25 = 119.75.
    QCOMPARE(d->Sale()->PsumTotal(), 119.75);
    QCOMPARE(d->Sale()->PsumTotalReadOnly(), 119.75);
}

void TestScsSpSaleSabreDlg::aRefusedSaveLeavesTheDatabaseAsItWas()
{
    // the ticket number belongs to another blank type than the ticket's: the number check
    // refuses after the payments were written
    addTicket(9007, 2);
    exec(QStringLiteral("update scs_sale set bso_type_id = %1 where scs_sale_id = 9007").arg(TypeOther));
    env->session()->Commit();
    TFormScsSpSaleSabreDlg *d = open(9007);
    typeInto(d->edRem, QStringLiteral("CHANGED"));
    QTest::mouseClick(d->btnOk(), Qt::LeftButton);
    QVERIFY2(messages.value(0).endsWith(QStringLiteral("Тип бланка заполнен некорректно.")), qPrintable(messages.join(QLatin1Char('|'))));
    // A refused save keeps the dialog open with what was typed, and the second half of the test
    // goes on from there.
    QVERIFY(d->isVisible());
    // If the refused save had left writes waiting in the session, this commit would store them and
    // the next two checks would fail.
    env->session()->Commit();
    // the payment keeps its stored rate 2 and the ticket its remark
    QCOMPARE(value(QStringLiteral("select kurs from scs_pay where scs_sale_id = 9007")).toDouble(), 2.0);
    QCOMPARE(value(QStringLiteral("select rem from scs_sale where scs_sale_id = 9007")).toString(), QStringLiteral("OLD"));
    // put right, the same dialog saves: the payment written again with rate 1
    messages.clear();
    // The blank type is put right both in the table and in the loaded document, because the open
    // dialog works on the document and does not read the row again.
    exec(QStringLiteral("update scs_sale set bso_type_id = %1 where scs_sale_id = 9007").arg(TypeTicket));
    d->Sale()->SetBsoTypeID(TObjectID::fromInt(TypeTicket));
    QTest::mouseClick(d->btnOk(), Qt::LeftButton);
    QCOMPARE(messages, QStringList());
    env->session()->Commit();
    QCOMPARE(value(QStringLiteral("select kurs from scs_pay where scs_sale_id = 9007")).toDouble(), 1.0);
    // The remark was typed before the refusal and not typed again, so it survived in the dialog.
    QCOMPARE(value(QStringLiteral("select rem from scs_sale where scs_sale_id = 9007")).toString(), QStringLiteral("CHANGED"));
}

void TestScsSpSaleSabreDlg::theAgentDialogShowsTheCommission()
{
    addTicket(9008, 2);
    TFormScsSpSaleSabreDlg *plainDialog = open(9008);
    QVERIFY(!plainDialog->gbCommission->isVisible());
    QVERIFY(!plainDialog->edPSumSPKomis->isVisible());
    // This call destroys plainDialog, which must not be used from here on.
    TFormScsSpSaleSabreDlg *d = open(9008, TParamsEdit::mdEdit, &TFormScsSpSaleSabreDlgAgent::staticMetaObject);
    QVERIFY(qobject_cast<TFormScsSpSaleSabreDlgAgent *>(d));
    QVERIFY(d->gbCommission->isVisible());
    QVERIFY(d->edPSumSPKomis->isVisible());
    saveScreenshot(d, QStringLiteral("scs_sp_sale_sabre_dlg_agent"));
}

void TestScsSpSaleSabreDlg::theCopyRangeIsChecked()
{
    TFormScsSpSaleDlgCopy copy;
    QCOMPARE(copy.windowTitle(), QStringLiteral("Копирование"));
    copy.show();
    // The focus checks and key presses below need a window that is shown and active.
    QVERIFY(QTest::qWaitForWindowExposed(&copy));
    copy.activateWindow();
    typeInto(copy.edStartNum(), QStringLiteral("20"));
    // Enter in a field only moves the focus on
    QTest::keyClick(copy.edStartNum(), Qt::Key_Return);
    QVERIFY(copy.isVisible());
    QVERIFY(copy.edEndNum()->hasFocus());
    typeInto(copy.edEndNum(), QStringLiteral("10"));
    saveScreenshot(&copy, QStringLiteral("scs_sp_sale_dlg_copy"));
    // With the focus on OK itself, Enter confirms. The range 20 to 10 runs backwards, so the
    // dialog reports it and stays open.
    copy.OkButton()->setFocus();
    QTest::keyClick(copy.OkButton(), Qt::Key_Return);
    QCOMPARE(messages, QStringList {QStringLiteral("Неверный период номеров.")});
    QVERIFY(copy.isVisible());
    // an unreadable start counts as 0
    copy.edStartNum()->setText(QStringLiteral("x"));
    // Read back at once, without confirming; the proper numbers are typed next.
    QCOMPARE(copy.StartNum(), 0.0);
    typeInto(copy.edStartNum(), QStringLiteral("10"));
    typeInto(copy.edEndNum(), QStringLiteral("20"));
    copy.OkButton()->setFocus();
    QTest::keyClick(copy.OkButton(), Qt::Key_Return);
    QCOMPARE(copy.result(), int(QDialog::Accepted));
    QCOMPARE(copy.StartNum(), 10.0);
    QCOMPARE(copy.EndNum(), 20.0);
}

void TestScsSpSaleSabreDlg::theDialogsAreRegistered()
{
    const QStringList lines = FlowDlgFormDescriptions();
    QVERIFY(lines.contains(QStringLiteral("TFormScsSpSaleSabreDlg=Билет Sabre")));
    // Looking the class up by name must give the very meta-object that open() can pass as cls.
    QCOMPARE(FindFlowDlgForm(QStringLiteral("TFormScsSpSaleSabreDlgAgent"), true), &TFormScsSpSaleSabreDlgAgent::staticMetaObject);
    // a second registration changes nothing
    RegisterSalesOfficeWindows();
    QCOMPARE(FlowDlgFormDescriptions().count(QStringLiteral("TFormScsSpSaleSabreDlg=Билет Sabre")), 1);
    // the business process opens the ticket in it
    addTicket(9009, 2);
    // A document of its own on the stack, independent of the members that open() uses.
    TpdSaleSP doc(env->session());
    doc.Load(TObjectID::fromInt(9009));
    QString title;
    // Arranged before ShowProcessDialog(), which blocks until the dialog closes. The title is
    // copied inside the callback, because the window may be gone afterwards.
    answerModal([&](QWidget *modal) {
        title = modal->windowTitle();
        qobject_cast<TFormScsSpSaleSabreDlg *>(modal)->btnCancel()->click();
    });
    // The dialog was closed with Cancel, which the call reports as 2; a save by OK gave the result
    // 1 in the tests above.
    QCOMPARE(ShowProcessDialog(&doc, TParamsEdit::mdView, env->session()), 2);
    // The window title begins with the name of the process from the flow_process_in row of init(),
    // not with the dialog's registered description.
    QVERIFY2(title.startsWith(QStringLiteral("Билет Sabre (загруженный)")), qPrintable(title));
}

QTEST_MAIN(TestScsSpSaleSabreDlg)
#include "tst_scs_sp_sale_sabre_dlg.moc"
