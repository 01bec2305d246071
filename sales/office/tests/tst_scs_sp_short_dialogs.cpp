// The short blank-entry dialogs and the refund certificates on a real database, driven through
// their widgets: the blank's completeness and check digits, the annulment's placeholder number,
// the shadow payment of a refund, a blank that already carries the operation, the next blank
// after a master ticket; the certificate's cashier, its corrections when closed, the head lock
// while it has lines, the line choosers and the pop-up of a line. Screenshots go to the build
// folder.
#include <sales/office/windows/sales_office_windows.h>
#include <sales/office/windows/scs_sp_sale_dlg_shot.h>
#include <sales/office/windows/scs_sp_spravka.h>

#include <sales/office/sales_office.h>
#include <sales/reports/sales_reports.h>

#include <flow/flow.h>
#include <flow/flow_operations.h>
#include <flow/windows/flow_dlg_registry.h>
#include <refbooks/refbooks.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>
#include <sales/model/sales_model.h>
#include <sales/model/scs_sale.h>
#include <sales/model/scs_sp_spravka.h>

#include <forms/base/form_base_message.h>
#include <forms/base/form_base_mdi.h>
#include <forms/controls/brx_controls.h>
#include <forms/controls/labeled_edits.h>
#include <forms/grid/data_grid.h>
#include <forms/lists/nsi_select.h>
#include <forms/tests/forms_testing.h>
#include <forms/tests/list_form_fixture.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/base/fw_messages.h>
#include <core/model/dmsession.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/tests/db_fixture.h>
#include <sales/model/scs_pd_common.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>

#include <testing/widget_test.h>
#include <sales/office/tests/scs_office_widget_testing.h>

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

using namespace zelmar::testing;

namespace {

// These ids repeat the literals in the rows that init() inserts, so a change here has to be made
// there as well, or loads and comparisons will miss their rows.
constexpr int Usd = 9902;
constexpr int PayCash = 9601;
// Ids of flow_process_in rows. The form column of such a row names the dialog class, so the
// process given to a sale also decides its window title and the form a linked ticket opens in.
constexpr int ProcShot = 7101, ProcShotAnn = 7102, ProcShotRefund = 7103, ProcSpravka = 7110;
// addSale() mostly seeds OpSale, so finding OpRefund or OpAnnul in the table after OK proves that
// the dialog wrote the operation.
constexpr int OpSale = 9701, OpRefund = 9702, OpAnnul = 9703;
// The seeded number prefixes differ: '42' for TypeTicket and '246' for TypeAnnul. A number that
// starts with 42 therefore fits the first type and not the second.
constexpr int TypeTicket = 9201, TypeAnnul = 9202;
// Kassir is the id of a scs_report_to_airline row, a report and not a person. Mol is the employee
// that this report belongs to.
constexpr int Kassir = 9661, Mol = 9501;
// The cashier report's first day: a new short-entry ticket takes it as its date.
const char ReportDay[] = "2026-03-02";

} // namespace

// Each test seeds rows by SQL, opens one dialog over a loaded document, drives its widgets and
// then reads both the document and the tables. The helpers keep the current document, parameters
// and dialog in members, so opening the next dialog destroys the one before it and any pointer to
// it.
class TestScsSpShortDialogs : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestScsSpShortDialogs() : ListFormFixture(QStringLiteral("scs_sp_short_dialogs_plain")) { }

private Q_SLOTS:
    // Qt Test calls init() and cleanup() around each test function and also around each data row,
    // so rows of one table don't see each other's records and may reuse the same sale id.
    void init();
    void cleanup();
    // Short dialogs
    void theRegistryKnowsTheDialogs();
    void aBlankNumberZeroIsNotComplete();
    // A slot with the _data suffix is not run as a test. Qt Test calls it to fill the table from
    // which the slot of the same name fetches its columns.
    void anIncompleteBlankIsRefused_data();
    void anIncompleteBlankIsRefused();
    void leavingTheTicketNumberTakesTheReport_data();
    void leavingTheTicketNumberTakesTheReport();
    void theChoosersWriteTheirFields();
    void aWrongCheckDigitIsRefused_data();
    void aWrongCheckDigitIsRefused();
    void anAnnulmentTakesThePlaceholderNumber_data();
    void anAnnulmentTakesThePlaceholderNumber();
    void aRefundStoresAPositivePayment();
    void theShadowPaymentGivesTheOperation_data();
    void theShadowPaymentGivesTheOperation();
    void twoPaymentLinesStayAsTheyAre();
    void theSameBlankTwiceIsRefusedWithNothingSaved();
    void aNewTicketFollowsTheMaster();
    void theSourceTextIsShown_data();
    void theSourceTextIsShown();
    // Certificate
    void aNewCertificateCarriesTheCashier();
    void aClosedCertificateTakesCorrections();
    void theHeadIsLockedWhileThereAreLines();
    void aLineWithoutLinksPopsUpBothItemsDisabled();
    void theLineChoosersAskTheTicketList();
    void aLinkedTicketOpensInItsDialog();
    void theListRefreshesOnActivation();

private:
    // A sale of the cashier report (sum in USD for each payment), committed.
    void addSale(int id, int process, int operation, double num, int ch, const QString &sabre, int sabreCh,
                 int bsoType, const QList<double> &pays, double cpn = 0);
    // The dialog of the class over the loaded (or new) sale, shown.
    TFormScsSpSaleDlgShot *open(const QMetaObject *cls, int id, int mode = TParamsEdit::mdEdit, TpdSale *master = nullptr);
    // An id of 0 gives a new certificate. The readOnly flag goes into the parameters separately
    // from the mode, because a closed certificate is opened in edit mode with that flag set.
    TFormScsSpravkaDlg *openSpravka(int id, int mode = TParamsEdit::mdEdit, bool readOnly = false);
    // A certificate of the cashier on the report day in USD, with a line of the two links (0: none).
    void addSpravka(int id, int status, int lineId = 0, int ticketId = 0, int mcoId = 0);
    // toInt() turns null or unreadable text into 0, so use this for count(*) queries, where 0
    // really means no rows.
    int count(const QString &sql) { return plain(sql).toInt(); }
    // Asks the data-binding support object of the control and not the widget's own property, so it
    // works for plain edits and chooser edits alike.
    bool readOnly(QWidget *edit) { return TbrxDBSupport::Of(edit)->ReadOnly(); }

    // Collects the texts that the code under test passes to the message handler. Tests compare the
    // whole list, so an unexpected extra message fails them too. A test that goes on after an
    // expected message has to clear the list first.
    QStringList messages;
    // The handlers in force before the test. init() fills these four members and cleanup() puts
    // them back, since the replacements refer to this object or to locals of a test.
    TShowMessageHandler previousMessages;
    TAskYesNoHandler previousAsk;
    TSelectFromNsiHandler previousChooser;
    TFlowDialogRunner previousRunner;
    // Last payment id used. addSale() increments it before use, so the first payment of a test
    // gets 9801.
    int nextPay = 9800;
    // The order of these members matters: C++ destroys them in reverse, so the dialogs go first,
    // then the parameters, then the documents whose raw pointers the parameters were given.
    // cleanup() follows the same order by hand.
    std::unique_ptr<TpdSale> sale;
    std::unique_ptr<TpdScsSpSpravka> spravka;
    std::unique_ptr<TParamsEditFlow> params;
    std::unique_ptr<TFormScsSpSaleDlgShot> dialog;
    std::unique_ptr<TFormScsSpravkaDlg> spravkaDialog;
};

// Builds a new database environment, registers the classes, loads the named SQL, seeds the
// reference rows and replaces the handlers that would otherwise wait for a user.
void TestScsSpShortDialogs::init()
{
    QVERIFY2(makeEnv({}), qPrintable(env->errorString()));
    // The seeded processes refer to document and dialog classes by name, in the columns pd_class
    // and form, so registration comes before anything that works with those rows.
    RegisterSysClasses();
    RegisterCommonClasses();
    RegisterRefbooksClasses();
    RegisterFlowClasses();
    RegisterSalesModelClasses();
    RegisterSalesReportsClasses();
    RegisterSalesOfficeClasses();
    // Paired with UnregisterSalesOfficeWindows() in cleanup(). The two have to stay balanced
    // because init() runs again for the next test or data row.
    RegisterSalesOfficeWindows();
    SetupNamedSQL();
    // The named queries are read from the source tree, so the dialogs run the same SQL files that
    // are edited there. A module whose queries a dialog needs must have its folder in this list.
    for (const char *folder : {"/refbooks/sql/", "/flow/sql/", "/finance/model/sql/", "/sales/model/sql/", "/sales/reports/sql/",
                               "/sales/office/sql/"})
        LoadNamedTextFolder(sourceDir() + QLatin1String(folder));
    // Rows are listed so that a referenced row comes before the row that refers to it: the
    // organisation before its department, the person before the employee, the blank types before
    // their number prefixes. Keep that order when adding one.
    for (const char *row : {
             "INSERT INTO currency (currency_id, kod, name, round_to, koef) VALUES (9901, 'BYR', 'Бел. рубль', 2, 1)",
             "INSERT INTO currency (currency_id, kod, name, round_to, koef) VALUES (9902, 'USD', 'Доллар США', 2, 1)",
             "INSERT INTO org (org_id, name) VALUES (9401, 'Агентство')",
             "INSERT INTO pdr (pdr_id, name, org_id) VALUES (9451, 'Касса', 9401)",
             "INSERT INTO people (id, name) VALUES (9551, 'Иванова')",
             "INSERT INTO employes (id, kod, people_id, pdr_id, is_mol) VALUES (9501, 'KASSIR', 9551, 9451, 1)",
             "INSERT INTO flow_type (flow_type_id, name, kod) VALUES (9801, 'Приход', 1)",
             "INSERT INTO sequences (id, name, fvalue) VALUES (8010, 'NSPRAVKA', 5)",
             "INSERT INTO flow_process_in (id, kod, name, flow_type_id, pd_class, is_loged, form) "
             "VALUES (7101, 'SHOT', 'Упрощенный ввод бланка', 9801, 'TpdSaleSP', 0, 'TFormScsSpSaleDlgShot')",
             "INSERT INTO flow_process_in (id, kod, name, flow_type_id, pd_class, is_loged, form) "
             "VALUES (7102, 'SHOTANN', 'Аннулирование упрощенным вводом бланка', 9801, 'TpdSaleSP', 0, 'TFormScsSpSaleDlgShotAnn')",
             "INSERT INTO flow_process_in (id, kod, name, flow_type_id, pd_class, is_loged, form) "
             "VALUES (7103, 'SHOTREF', 'Возврат упрощенным вводом бланка', 9801, 'TpdSaleSP', 0, 'TFormScsSpSaleDlgShotRefund')",
             "INSERT INTO flow_process_in (id, kod, name, flow_type_id, pd_class, is_loged, form, sequences_id) "
             "VALUES (7110, 'SPRAVKA', 'Справка на возврат', 9801, 'TpdScsSpSpravka', 0, 'TFormScsSpravkaDlg', 8010)",
             "INSERT INTO scs_type_operation (id, kod, code, name) VALUES (9701, 'S', 1, 'Продажа')",
             "INSERT INTO scs_type_operation (id, kod, code, name) VALUES (9702, 'R', 2, 'Возврат')",
             "INSERT INTO scs_type_operation (id, kod, code, name) VALUES (9703, 'V', 3, 'Аннулирование')",
             "INSERT INTO scs_type_operation (id, kod, code, name) VALUES (9704, 'A', 4, 'Присоединение')",
             "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name, type_kassa_check) VALUES (9601, 'CA', 'CA', 1, 'Наличные', 1)",
             "INSERT INTO bso_type (type_id, kod, code_sim, name, kod_avia, count_coupon) VALUES (9201, 'TKT', 'TKT', 'Билет', '628', 4)",
             "INSERT INTO bso_type (type_id, kod, code_sim, name, kod_avia, count_coupon) VALUES (9202, 'ANN', 'ANN', 'Аннулирование', '628', 4)",
             "INSERT INTO scs_typebso_num (scs_typebso_num_id, bso_type_id, num, pcount, alien, num_ticket, num_blank, e_ticket) "
             "VALUES (9211, 9201, '42', 10, 0, 1, 0, 0)",
             "INSERT INTO scs_typebso_num (scs_typebso_num_id, bso_type_id, num, pcount, alien, num_ticket, num_blank, e_ticket) "
             "VALUES (9212, 9202, '246', 10, 0, 1, 0, 0)",
             "INSERT INTO scs_report_to_airline (scs_report_to_airline_id, mol_id, org_id, pdr_id, in_report, kol_bso, dat_begin, "
             "dat_end, status, num) VALUES (9661, 9501, 9401, 9451, 0, 0, '2026-03-02', '2026-03-02', 1, 1)",
         })
        exec(QString::fromUtf8(row));
    TDMSession *s = env->session();
    s->Commit();
    // The currency set here is BYR (9901), while addSale() and addSpravka() write USD (9902). A
    // USD value found in a result thus comes from the record or from a choice and can't be
    // mistaken for this setting.
    SetNdeCurrencyID(s, TObjectID::fromInt(9901));
    std::unique_ptr<TpdMol> mol(new TpdMol(s));
    mol->Load(TObjectID::fromInt(Mol));
    // Makes employee 9501 the current accountable person. A new certificate takes its cashier from
    // here, which aNewCertificateCarriesTheCashier checks and then undoes with an empty person.
    SetCurrentMol(s, mol.get());
    s->Commit();
    messages.clear();
    nextPay = 9800;
    // Keeps messages from opening a window, which would block the test, and records their text
    // instead.
    previousMessages = SetShowMessageHandler([this](const QString &text) { messages << text; });
    // Answers yes to each question asked through this handler. The duplicate-blank warning is a
    // real QMessageBox, so its test has to answer it separately.
    previousAsk = SetAskYesNoHandler([](const QString &, TQuestionKind) { return true; });
    // Starts with no chooser handler. A test that presses a chooser button installs its own and
    // decides there which id is picked.
    previousChooser = SetSelectFromNsiHandler({});
    // FlowDialogRunner() returns a reference to the stored runner, so the old value is copied here
    // and assigned back in cleanup(), with no setter in between.
    previousRunner = FlowDialogRunner();
}

// Takes things down in the order of their dependence: dialogs, parameters, documents, handlers,
// window registration and last the environment, whose session the documents were created with.
void TestScsSpShortDialogs::cleanup()
{
    dialog.reset();
    spravkaDialog.reset();
    params.reset();
    sale.reset();
    spravka.reset();
    SetShowMessageHandler(previousMessages);
    SetAskYesNoHandler(previousAsk);
    SetSelectFromNsiHandler(previousChooser);
    FlowDialogRunner() = previousRunner;
    UnregisterSalesOfficeWindows();
    dropEnv();
}

// Writes a sale directly by SQL, so the starting state doesn't depend on the code under test. The
// cashier and the department of the sale itself stay unset, and an empty ticket number is stored
// as null.
void TestScsSpShortDialogs::addSale(int id, int process, int operation, double num, int ch, const QString &sabre,
                                    int sabreCh, int bsoType, const QList<double> &pays, double cpn)
{
    // The payments are added up for the sale's own sums: {40, 60} gives 100 in psum_fare,
    // psum_fare_decl and psum_total. An empty list gives a sale with zero sums and no payment row.
    double total = 0;
    for (double p : pays)
        total += p;
    // Chained arg() calls fill the lowest remaining marker, so the calls below must follow the
    // numbering. %10 serves both currency columns and %12 the three sums, each filled by one call.
    exec(QStringLiteral("insert into scs_sale (scs_sale_id, flow_process_in_id, num, ch, cpn, kod_avia, sabre_num, sabre_ch, dat, "
                        "ticket_status, scs_report_to_kassir_id, cur_fare_id, cur_fare_decl_id, type_operation_id, psum_fare, "
                        "psum_fare_decl, psum_total, kurs_fare, e_ticket, alien, bso_type_id, org_id, status) values "
                        "(%1, %2, %3, %4, %5, '628', %6, %7, '%8', 4, %9, %10, %10, %11, %12, %12, %12, 1, 0, 0, %13, 9401, 1)")
             .arg(id)
             .arg(process)
             .arg(QString::number(num, 'f', 0))
             .arg(ch)
             .arg(QString::number(cpn, 'f', 0))
             .arg(sabre.isEmpty() ? QStringLiteral("null") : QLatin1Char('\'') + sabre + QLatin1Char('\''))
             .arg(sabreCh)
             .arg(QLatin1String(ReportDay))
             .arg(Kassir)
             .arg(Usd)
             .arg(operation)
             .arg(total)
             .arg(bsoType));
    // One scs_pay row for each amount. Both rates are 1, so psum and psum_fare hold the same
    // figure and a test can compare either without converting.
    for (double p : pays)
        exec(QStringLiteral("insert into scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, cur_fare_id, psum, psum_fare, "
                            "course, kurs, num_check) values (%1, %2, %3, %4, %4, %5, %5, 1, 1, 0)")
                 .arg(++nextPay)
                 .arg(id)
                 .arg(PayCash)
                 .arg(Usd)
                 .arg(p));
    // Committed at once, so a rollback by the dialog under test can't take the seeded rows with
    // it.
    env->session()->Commit();
}

// Opens a dialog of the given class over sale id, or over an empty document when id is 0. The
// returned pointer stays owned by the member dialog and is valid until the next open() or
// cleanup().
TFormScsSpSaleDlgShot *TestScsSpShortDialogs::open(const QMetaObject *cls, int id, int mode, TpdSale *master)
{
    // The old dialog has to go before its document is replaced on the next line, since it still
    // works on that document.
    dialog.reset();
    sale = std::make_unique<TpdSaleSP>(env->session());
    if (id)
        sale->Load(TObjectID::fromInt(id));
    params = std::make_unique<TParamsEditFlow>(sale.get(), mode, env->session());
    // Set before the dialog is created, because the dialog receives these parameters on
    // construction.
    params->MasterObject = master;
    // The cast is unchecked: cls must be TFormScsSpSaleDlgShot or a class derived from it.
    dialog.reset(static_cast<TFormScsSpSaleDlgShot *>(TFormBaseDBGridDlg::CreateWithParams(cls, params.get(), QStringLiteral("DEF"))));
    dialog->LoadDetails();
    dialog->show();
    // The tests check which field has the focus after a refused check digit, and a widget has the
    // focus only in the active window.
    dialog->activateWindow();
    // QVERIFY can't stand here because it returns without a value, and this function returns a
    // pointer. A window that fails to show is reported as a warning and the test goes on.
    if (!QTest::qWaitForWindowExposed(dialog.get()))
        qWarning("dialog not exposed");
    return dialog.get();
}

// --- short dialogs -------------------------------------------------------------------------------

void TestScsSpShortDialogs::theRegistryKnowsTheDialogs()
{
    // Each description has the form class=caption, and whole lines are compared, so a changed
    // caption fails here just as a missing class does.
    const QStringList lines = FlowDlgFormDescriptions();
    for (const char *line : {"TFormScsSpSaleDlgShot=Упрощенный ввод бланка",
                             "TFormScsSpSaleDlgShotAnn=Аннулирование упрощенным вводом бланка",
                             "TFormScsSpSaleDlgShotRefund=Возврат упрощенным вводом бланка",
                             "TFormScsSpravkaDlg=Справка на возврат"})
        QVERIFY2(lines.contains(QString::fromUtf8(line)), line);
    QCOMPARE(LookupFormClass(QStringLiteral("TFormScsSpSpravka")), &TFormScsSpSpravka::staticMetaObject);
    // the captions of the variants
    addSale(9000, ProcShot, OpSale, 0, 0, QString(), 0, TypeTicket, {});
    // Without a process the title has to come from the dialog class itself. The entry dialog shows
    // the difference: its own caption is spelled with ё, while the process name seeded in init()
    // is spelled with е.
    exec(QStringLiteral("update scs_sale set flow_process_in_id = null where scs_sale_id = 9000"));
    env->session()->Commit();
    QVERIFY(open(&TFormScsSpSaleDlgShotAnn::staticMetaObject, 9000)->windowTitle().startsWith(QStringLiteral("Аннулирование [")));
    // The annulment variant hides the sum and the payment. isVisibleTo() tests the widget's own
    // state relative to the dialog, whether or not the dialog is on the screen.
    QVERIFY(!dialog->edSum->isVisibleTo(dialog.get()) && !dialog->edpPay->isVisibleTo(dialog.get()));
    QVERIFY(open(&TFormScsSpSaleDlgShotRefund::staticMetaObject, 9000)->windowTitle().startsWith(QStringLiteral("Возврат [")));
    // The button for choosing the blank type is offered for a refund and hidden in plain entry,
    // which the last line of this test checks on the same sale.
    QVERIFY(dialog->edpBsoType->button(0)->isVisibleTo(dialog.get()));
    saveScreenshot(dialog.get(), QStringLiteral("scs_sp_sale_dlg_shot_refund"));
    QVERIFY(open(&TFormScsSpSaleDlgShot::staticMetaObject, 9000)->windowTitle().startsWith(QStringLiteral("Упрощённый ввод бланка [")));
    QVERIFY(!dialog->edpBsoType->button(0)->isVisibleTo(dialog.get()));
}

void TestScsSpShortDialogs::aBlankNumberZeroIsNotComplete()
{
    addSale(9001, ProcShot, OpSale, 1234567, 5, QStringLiteral("4212345678"), 2, TypeTicket, {40});
    TFormScsSpSaleDlgShot *d = open(&TFormScsSpSaleDlgShot::staticMetaObject, 9001);
    // the business process names the dialog
    QVERIFY2(d->windowTitle().startsWith(QStringLiteral("Упрощенный ввод бланка [")), qPrintable(d->windowTitle()));
    // 0 with a check digit no rule would accept: no check-digit test on leaving the group
    TypeAndLeave(d->edNum, QStringLiteral("0"), d->edpCurrency->lineEdit());
    // 0 leaves the remainder 0 when divided by 7, so digit 6 would be refused if a zero number
    // were checked. The empty message list shows that the check is skipped and that the refusal
    // comes later, on OK.
    TypeAndLeave(d->edCh, QStringLiteral("6"), d->edpCurrency->lineEdit());
    QCOMPARE(messages, QStringList());
    QTest::mouseClick(d->btnOk(), Qt::LeftButton);
    QCOMPARE(messages, QStringList {QStringLiteral("Бланк не заполнен.")});
    QVERIFY(d->isVisible());
    // Committing before the query makes it stricter: had the refused dialog written something
    // without committing it, this would make it permanent and the select would show it. Later
    // tests do the same.
    env->session()->Commit();
    QCOMPARE(plain(QStringLiteral("select num from scs_sale where scs_sale_id = 9001")).toDouble(), 1234567.0);
    saveScreenshot(d, QStringLiteral("scs_sp_sale_dlg_shot"));
}

void TestScsSpShortDialogs::anIncompleteBlankIsRefused_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<double>("num");
    QTest::addColumn<QString>("sabre");
    // 0 stands for a sale without a blank type. The test turns it into null after the insert.
    QTest::addColumn<int>("bsoType");
    QTest::addColumn<bool>("oldBlank");
    QTest::addColumn<bool>("complete");
    // 1234567 = 7 × 176366 + 5: check digit 5 with coupon 0
    QTest::newRow("no ticket number") << "TFormScsSpSaleDlgShot" << 1234567.0 << "" << TypeTicket << false << false;
    // The same blank as in the row above, but accepted: with the old-blank setting on, a missing
    // ticket number no longer makes the blank incomplete.
    QTest::newRow("no ticket number, old blanks") << "TFormScsSpSaleDlgShot" << 1234567.0 << "" << TypeTicket << true << true;
    QTest::newRow("no blank type") << "TFormScsSpSaleDlgShot" << 1234567.0 << "4212345678" << 0 << false << false;
    QTest::newRow("refund without ticket number") << "TFormScsSpSaleDlgShotRefund" << 1234567.0 << "" << TypeTicket << false
                                                  << false;
    QTest::newRow("complete") << "TFormScsSpSaleDlgShot" << 1234567.0 << "4212345678" << TypeTicket << false << true;
}

// Changes the sum and presses OK on a blank with one part missing, then expects either the refusal
// text with the dialog left open or a silent close.
void TestScsSpShortDialogs::anIncompleteBlankIsRefused()
{
    QFETCH(QString, form);
    QFETCH(double, num);
    QFETCH(QString, sabre);
    QFETCH(int, bsoType);
    QFETCH(bool, oldBlank);
    QFETCH(bool, complete);
    // The setting is stored before the dialog opens, so the dialog finds it whenever it reads it.
    SetScsIsOldBlank(env->session(), oldBlank);
    env->session()->Commit();
    addSale(9010, ProcShot, OpSale, num, 5, sabre, 2, bsoType, {40});
    // addSale() has a number for each marker and can't write null for the blank type, so the
    // column is cleared afterwards.
    if (!bsoType)
        exec(QStringLiteral("update scs_sale set bso_type_id = null where scs_sale_id = 9010"));
    env->session()->Commit();
    const QMetaObject *cls = form == QLatin1String("TFormScsSpSaleDlgShot") ? &TFormScsSpSaleDlgShot::staticMetaObject
                                                                           : &TFormScsSpSaleDlgShotRefund::staticMetaObject;
    TFormScsSpSaleDlgShot *d = open(cls, 9010);
    TypeAndLeave(d->edSum, QStringLiteral("45"), d->edpCurrency->lineEdit());
    QTest::mouseClick(d->btnOk(), Qt::LeftButton);
    QCOMPARE(messages, complete ? QStringList() : QStringList {QStringLiteral("Бланк не заполнен.")});
    // The result becomes 1 when OK is accepted. A refused dialog stays open and keeps the initial
    // result 0.
    QCOMPARE(d->result(), complete ? 1 : 0);
}

void TestScsSpShortDialogs::leavingTheTicketNumberTakesTheReport_data()
{
    QTest::addColumn<bool>("refund");
    QTest::newRow("entry") << false;
    QTest::newRow("refund: no report fields") << true;
}

void TestScsSpShortDialogs::leavingTheTicketNumberTakesTheReport()
{
    QFETCH(bool, refund);
    addSale(9011, ProcShot, OpSale, 1234567, 5, QStringLiteral("4212345678"), 2, TypeTicket, {40});
    // addSale() writes organisation 9401 itself, so without this update that check would pass even
    // if nothing had been copied. Once cleared, the values can come only from the cashier report.
    exec(QStringLiteral("update scs_sale set org_id = null, pdr_id = null, mol_id = null where scs_sale_id = 9011"));
    env->session()->Commit();
    TFormScsSpSaleDlgShot *d = open(refund ? &TFormScsSpSaleDlgShotRefund::staticMetaObject : &TFormScsSpSaleDlgShot::staticMetaObject,
                                    9011);
    // 4212345678 = 7 × 601763668 + 2; a wrong digit keeps the focus on the number
    TypeAndLeave(d->edSabreCh, QStringLiteral("4"), d->edpCurrency->lineEdit());
    QCOMPARE(messages, QStringList {QStringLiteral("Ошибка в контрольном разряде\r\nОжидается: 2")});
    // TypeAndLeave() moved the focus to the currency. Finding it on the ticket number shows that
    // the dialog took it back after the refusal.
    QVERIFY(d->edSabreNum->hasFocus());
    messages.clear();
    TypeAndLeave(d->edSabreCh, QStringLiteral("2"), d->edpCurrency->lineEdit());
    QCOMPARE(messages, QStringList());
    // The report 9661 was seeded with organisation 9401, department 9451 and employee 9501. Plain
    // entry copies all three on leaving the number, while the refund leaves them null. The values
    // are read from the document in memory, as nothing has been saved yet.
    QCOMPARE(d->Sale()->OrgID(), refund ? TObjectID() : TObjectID::fromInt(9401));
    QCOMPARE(d->Sale()->PdrID(), refund ? TObjectID() : TObjectID::fromInt(9451));
    QCOMPARE(d->Sale()->MolID(), refund ? TObjectID() : TObjectID::fromInt(Mol));
}

void TestScsSpShortDialogs::theChoosersWriteTheirFields()
{
    addSale(9012, ProcShotRefund, OpSale, 1234567, 5, QStringLiteral("4212345678"), 2, TypeTicket, {40});
    TFormScsSpSaleDlgShot *d = open(&TFormScsSpSaleDlgShotRefund::staticMetaObject, 9012);
    QList<TNsiChoice> asked;
    // Answers are taken from the front, so their order has to match the clicks: the blank type
    // first, the currency second.
    QList<int> answers {TypeAnnul, 9901};
    // The handler holds references to the locals of this test, so it may be called only while the
    // test runs. cleanup() replaces it afterwards.
    SetSelectFromNsiHandler([&](const TNsiChoice &choice, QVariant &value) {
        asked << choice;
        value = QVariant::fromValue(TObjectID::fromInt(answers.takeFirst()));
        return true;
    });
    QTest::mouseClick(d->edpBsoType->button(0), Qt::LeftButton);
    QTest::mouseClick(d->edpCurrency->button(0), Qt::LeftButton);
    QCOMPARE(messages.join(QLatin1Char('|')), QString());
    QCOMPARE(asked.size(), 2);
    // The two buttons must open different lists, and the numbers of the requested nodes tell them
    // apart. The handler returns an id whatever the list, so a wrong list would show up only here.
    QCOMPARE(asked.at(0).NodeNum, 6025);
    QCOMPARE(asked.at(1).NodeNum, 6009);
    // Both the stored id and the shown text are checked. The handler returns just an id, so the
    // codes ANN and BYR have to be looked up from the seeded rows.
    QCOMPARE(d->Sale()->BsoTypeID(), TObjectID::fromInt(TypeAnnul));
    QCOMPARE(d->edpBsoType->text(), QStringLiteral("ANN"));
    QCOMPARE(d->Sale()->SCurrencyID(), TObjectID::fromInt(9901));
    QCOMPARE(d->edpCurrency->text(), QStringLiteral("BYR"));
}

void TestScsSpShortDialogs::aWrongCheckDigitIsRefused_data()
{
    QTest::addColumn<double>("cpn");
    QTest::addColumn<QString>("typedCh");
    QTest::addColumn<QString>("expected");
    // 4212345678 = 7 × 601763668 + 2
    QTest::newRow("coupon 0") << 0.0 << "5" << "2";
    // 10^10 ≡ 3^10 = 59049 ≡ 4 and 555 ≡ 2 (mod 7): 555 × 10^10 ≡ 8 ≡ 1; 1 + 2 = 3
    QTest::newRow("coupon 555") << 555.0 << "2" << "3";
}

// Types a number with a wrong digit, reads the expected digit from the message and then enters
// that digit, so the calculation is checked in both directions.
void TestScsSpShortDialogs::aWrongCheckDigitIsRefused()
{
    QFETCH(double, cpn);
    QFETCH(QString, typedCh);
    QFETCH(QString, expected);
    // The sale starts with number 0, and the coupon comes from the seed alone because this test
    // doesn't type it. That is how the same typed number needs digit 2 in one row and 3 in the
    // other.
    addSale(9002, ProcShot, OpSale, 0, 0, QStringLiteral("4212345678"), 0, TypeTicket, {40}, cpn);
    TFormScsSpSaleDlgShot *d = open(&TFormScsSpSaleDlgShot::staticMetaObject, 9002);
    // Moving from the number to its check digit stays inside the group, so no check may run yet.
    // It would compare the new number with the old digit 0 and complain too early.
    TypeAndLeave(d->edNum, QStringLiteral("4212345678"), d->edCh);
    QCOMPARE(messages, QStringList());
    TypeAndLeave(d->edCh, typedCh, d->edpCurrency->lineEdit());
    QCOMPARE(messages, QStringList {QStringLiteral("Ошибка в контрольном разряде\r\nОжидается: ") + expected});
    // After the refusal the cursor goes back to the number and not to the digit, since either of
    // them may be the mistyped one.
    QVERIFY(d->edNum->hasFocus());
    // the right digit passes
    messages.clear();
    TypeAndLeave(d->edCh, expected, d->edpCurrency->lineEdit());
    QCOMPARE(messages, QStringList());
}

void TestScsSpShortDialogs::anAnnulmentTakesThePlaceholderNumber_data()
{
    QTest::addColumn<int>("bsoType");
    QTest::addColumn<QString>("failure");
    // An empty failure text means that OK must succeed. A filled one is the exact message expected
    // in its place.
    QTest::newRow("annulment blank type") << TypeAnnul << QString();
    // the number checks run on the placeholder: "246" is the annulment type's prefix
    QTest::newRow("ticket blank type") << TypeTicket << QStringLiteral("Тип бланка заполнен некорректно.");
}

// An annulment is entered with the blank number alone. On OK the dialog has to supply the ticket
// number, its check digit and the operation, and the blank type must agree with the number it
// supplied.
void TestScsSpShortDialogs::anAnnulmentTakesThePlaceholderNumber()
{
    QFETCH(int, bsoType);
    QFETCH(QString, failure);
    addSale(9003, ProcShotAnn, OpSale, 0, 0, QString(), 0, bsoType, {40});
    TFormScsSpSaleDlgShot *d = open(&TFormScsSpSaleDlgShotAnn::staticMetaObject, 9003);
    QVERIFY(d->IsAnnulment());
    // 1234567 = 7 × 176366 + 5
    TypeAndLeave(d->edNum, QStringLiteral("1234567"), d->edCh);
    TypeAndLeave(d->edCh, QStringLiteral("5"), d->edpCurrency->lineEdit());
    QCOMPARE(messages, QStringList());
    QTest::mouseClick(d->btnOk(), Qt::LeftButton);
    // With the ticket blank type the placeholder begins with 246 while the type expects 42, so OK
    // is refused. The test ends here for that row, as the checks below describe a saved sale.
    if (!failure.isEmpty()) {
        QCOMPARE(messages, QStringList {failure});
        QVERIFY(d->isVisible());
        return;
    }
    QCOMPARE(messages, QStringList());
    QCOMPARE(d->result(), 1);
    env->session()->Commit();
    // The seeded sale had no ticket number. The stored one is the annulment prefix 246 filled with
    // zeros to ten digits, the length that init() gives in pcount.
    QCOMPARE(plain(QStringLiteral("select sabre_num from scs_sale where scs_sale_id = 9003")).toString(), QStringLiteral("2460000000"));
    // 2460000000 = 7 × 351428571 + 3: the placeholder's own check digit with coupon 0
    QCOMPARE(plain(QStringLiteral("select sabre_ch from scs_sale where scs_sale_id = 9003")).toInt(), 3);
    // The sale was seeded as OpSale, so this value was set by the annulment dialog.
    QCOMPARE(plain(QStringLiteral("select type_operation_id from scs_sale where scs_sale_id = 9003")).toInt(), OpAnnul);
    QCOMPARE(plain(QStringLiteral("select num from scs_sale where scs_sale_id = 9003")).toDouble(), 1234567.0);
    QCOMPARE(plain(QStringLiteral("select cur_fare_id from scs_sale where scs_sale_id = 9003")).toInt(), Usd);
}

// Covers the sign rule for refunds: the payment row holds 100, and the dialog shows −100 when the
// same sale is loaded again.
void TestScsSpShortDialogs::aRefundStoresAPositivePayment()
{
    // The payment of 0 is there on purpose. The typed sum has to land in this existing row, so the
    // count below must remain 1.
    addSale(9004, ProcShotRefund, OpSale, 1234567, 5, QStringLiteral("4212345678"), 2, TypeTicket, {0});
    TFormScsSpSaleDlgShot *d = open(&TFormScsSpSaleDlgShotRefund::staticMetaObject, 9004);
    TypeAndLeave(d->edSum, QStringLiteral("100"), d->edpCurrency->lineEdit());
    QTest::mouseClick(d->btnOk(), Qt::LeftButton);
    QCOMPARE(messages, QStringList());
    QCOMPARE(d->result(), 1);
    env->session()->Commit();
    QCOMPARE(plain(QStringLiteral("select type_operation_id from scs_sale where scs_sale_id = 9004")).toInt(), OpRefund);
    QCOMPARE(count(QStringLiteral("select count(*) from scs_pay where scs_sale_id = 9004")), 1);
    // The operation carries the direction of the money, so the amount itself is stored without a
    // sign.
    QCOMPARE(plain(QStringLiteral("select psum from scs_pay where scs_sale_id = 9004")).toDouble(), 100.0);
    QCOMPARE(plain(QStringLiteral("select currency_id from scs_pay where scs_sale_id = 9004")).toInt(), Usd);
    // read again, the refund shows its sum negative
    d = open(&TFormScsSpSaleDlgShotRefund::staticMetaObject, 9004);
    // The sign is put back on reading: a stored 100 with the refund operation gives −100. A sum
    // that came back positive would look like a sale to the user.
    QCOMPARE(d->Sale()->SPsum(), -100.0);
    QVERIFY2(d->edSum->text().startsWith(QLatin1Char('-')), qPrintable(d->edSum->text()));
}

void TestScsSpShortDialogs::theShadowPaymentGivesTheOperation_data()
{
    // The payments that the sale has before the dialog opens. An empty list means that the dialog
    // has to create the payment itself.
    QTest::addColumn<QList<double>>("pays");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("operation");
    QTest::addColumn<double>("psum");
    QTest::newRow("a sale takes the sum") << QList<double> {40} << "55" << OpSale << 55.0;
    // The sign of the typed sum chooses the operation: −30 turns the seeded sale into OpRefund,
    // and 30 is stored as the payment.
    QTest::newRow("a negative sum is a refund, paid positive") << QList<double> {40} << "-30" << OpRefund << 30.0;
    QTest::newRow("no payment: one is made") << QList<double> {} << "25" << OpSale << 25.0;
}

void TestScsSpShortDialogs::theShadowPaymentGivesTheOperation()
{
    QFETCH(QList<double>, pays);
    QFETCH(QString, typed);
    QFETCH(int, operation);
    QFETCH(double, psum);
    addSale(9013, ProcShot, OpSale, 1234567, 5, QStringLiteral("4212345678"), 2, TypeTicket, pays);
    TFormScsSpSaleDlgShot *d = open(&TFormScsSpSaleDlgShot::staticMetaObject, 9013);
    // The other rows take their currency from the existing payment. Here there is none, so the
    // user's choice is imitated with a handler that returns USD.
    if (pays.isEmpty()) {
        // the currency of a ticket without payment is chosen
        SetSelectFromNsiHandler([](const TNsiChoice &, QVariant &value) {
            value = QVariant::fromValue(TObjectID::fromInt(Usd));
            return true;
        });
        QTest::mouseClick(d->edpCurrency->button(0), Qt::LeftButton);
        d->edpPay->setFocus();
    }
    TypeAndLeave(d->edSum, typed, d->edpCurrency->lineEdit());
    QTest::mouseClick(d->btnOk(), Qt::LeftButton);
    QCOMPARE(messages, QStringList());
    QCOMPARE(d->result(), 1);
    env->session()->Commit();
    QCOMPARE(plain(QStringLiteral("select type_operation_id from scs_sale where scs_sale_id = 9013")).toInt(), operation);
    // One row is expected in all three cases, whether the payment was updated or newly made, so a
    // second row beside the old one would fail here.
    QCOMPARE(count(QStringLiteral("select count(*) from scs_pay where scs_sale_id = 9013")), 1);
    QCOMPARE(plain(QStringLiteral("select psum from scs_pay where scs_sale_id = 9013")).toDouble(), psum);
    QCOMPARE(plain(QStringLiteral("select currency_id from scs_pay where scs_sale_id = 9013")).toInt(), Usd);
}

void TestScsSpShortDialogs::twoPaymentLinesStayAsTheyAre()
{
    // With two payments a single typed sum can't be divided between them, so the dialog has to
    // leave both rows as they are.
    addSale(9005, ProcShot, OpSale, 1234567, 5, QStringLiteral("4212345678"), 2, TypeTicket, {40, 60});
    TFormScsSpSaleDlgShot *d = open(&TFormScsSpSaleDlgShot::staticMetaObject, 9005);
    TypeAndLeave(d->edSum, QStringLiteral("999"), d->edpCurrency->lineEdit());
    QTest::mouseClick(d->btnOk(), Qt::LeftButton);
    QCOMPARE(messages, QStringList());
    QCOMPARE(d->result(), 1);
    env->session()->Commit();
    QCOMPARE(count(QStringLiteral("select count(*) from scs_pay where scs_sale_id = 9005")), 2);
    // The filter makes the sum sensitive to each row: 40 + 60 = 100 holds while both are
    // untouched. If one had become 999, only 40 or 60 would remain.
    QCOMPARE(plain(QStringLiteral("select sum(psum) from scs_pay where scs_sale_id = 9005 and psum in (40, 60)")).toDouble(), 100.0);
}

// The second sale is given the number and check digit of the first. The refusal has to come before
// the payment is created, so that there is nothing to undo.
void TestScsSpShortDialogs::theSameBlankTwiceIsRefusedWithNothingSaved()
{
    addSale(9006, ProcShot, OpSale, 1234567, 5, QStringLiteral("4212345678"), 2, TypeTicket, {40});
    // It has its own ticket number, 4212345679 = 7 × 601763668 + 3, so the only thing it shares
    // with the first sale is the blank number typed below. It has no payment, which makes a
    // wrongly created one visible.
    addSale(9007, ProcShot, OpSale, 0, 0, QStringLiteral("4212345679"), 3, TypeTicket, {});
    TFormScsSpSaleDlgShot *d = open(&TFormScsSpSaleDlgShot::staticMetaObject, 9007);
    TypeAndLeave(d->edNum, QStringLiteral("1234567"), d->edCh);
    TypeAndLeave(d->edCh, QStringLiteral("5"), d->edpCurrency->lineEdit());
    TypeAndLeave(d->edSum, QStringLiteral("50"), d->edpCurrency->lineEdit());
    QString text;
    QMessageBox::StandardButtons buttons;
    // Has to be set up before the click on OK: the click does not return until the modal box is
    // closed, and this function is what closes it.
    answerModal([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        text = box->text();
        buttons = box->standardButtons();
        saveScreenshot(box, QStringLiteral("scs_sp_sale_dlg_shot_duplicate"));
        box->button(QMessageBox::Yes)->click();
    });
    QTest::mouseClick(d->btnOk(), Qt::LeftButton);
    QCOMPARE(text, QStringLiteral("Над бланком уже проведена данная операция"));
    // Yes is the only button, so the box informs and does not offer to go on.
    QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Yes));
    QCOMPARE(messages, QStringList());
    QVERIFY(d->isVisible());
    // no payment line was made, no total or operation changed, not even uncommitted
    env->session()->Commit();
    QCOMPARE(count(QStringLiteral("select count(*) from scs_pay where scs_sale_id = 9007")), 0);
    QCOMPARE(plain(QStringLiteral("select num from scs_sale where scs_sale_id = 9007")).toDouble(), 0.0);
    // The payment list in memory must be empty as well. A line left there would be saved by the
    // next successful OK.
    QCOMPARE(d->Sale()->GetPayList()->Count(), 0);
}

void TestScsSpShortDialogs::aNewTicketFollowsTheMaster()
{
    // 1000 = 7 × 142 + 6, hence check digit 6. The new ticket is expected to continue with 1001.
    addSale(9008, ProcShot, OpSale, 1000, 6, QStringLiteral("4212345678"), 2, TypeTicket, {40});
    TpdSaleSP master(env->session());
    master.Load(TObjectID::fromInt(9008));
    dialog.reset();
    // open() is not used here because it creates an empty document, while this one needs its
    // process and its cashier report before the dialog is built.
    sale = std::make_unique<TpdSaleSP>(env->session());
    sale->SetFlowProcessInID(TObjectID::fromInt(ProcShot));
    // The report is the source of the ticket's date, which is compared with ReportDay below.
    sale->SetReportID(TObjectID::fromInt(Kassir));
    params = std::make_unique<TParamsEditFlow>(sale.get(), TParamsEdit::mdInsert, env->session());
    params->MasterObject = &master;
    dialog.reset(static_cast<TFormScsSpSaleDlgShot *>(
        TFormBaseDBGridDlg::CreateWithParams(&TFormScsSpSaleDlgShot::staticMetaObject, params.get(), QStringLiteral("DEF"))));
    dialog->LoadDetails();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    TpdSale *fresh = dialog->Sale();
    // The document was created without a key, so having one shows that the dialog gave it one
    // while opening. No button has been pressed yet.
    QVERIFY(fresh->HasID());
    QCOMPARE(fresh->Num(), 1001.0);
    QCOMPARE(dialog->edNum->text().trimmed(), QStringLiteral("1001"));
    QCOMPARE(dialog->edKodAvia->text(), QStringLiteral("628"));
    // stored when the dialog opened
    env->session()->Commit();
    // The key is generated at run time, so the queries take it as a bound parameter and not as a
    // literal like the other tests.
    const QVariantList id {QVariant::fromValue(fresh->GetID())};
    QCOMPARE(plain(QStringLiteral("select num from scs_sale where scs_sale_id = ?"), id).toDouble(), 1001.0);
    QCOMPARE(plain(QStringLiteral("select kod_avia from scs_sale where scs_sale_id = ?"), id).toString(), QStringLiteral("628"));
    // The same ticket_status that addSale() writes for the master.
    QCOMPARE(plain(QStringLiteral("select ticket_status from scs_sale where scs_sale_id = ?"), id).toInt(), 4);
    // The cast drops a possible time part, so the comparison is by day.
    QCOMPARE(plain(QStringLiteral("select cast(dat as date) from scs_sale where scs_sale_id = ?"), id).toDate(),
             QDate::fromString(QLatin1String(ReportDay), Qt::ISODate));
    // The title continues after the process name, so only its first 22 characters are compared: 10
    // + 1 + 4 + 1 + 6.
    QCOMPARE(dialog->windowTitle().left(22), QStringLiteral("Упрощенный ввод бланка"));
    saveScreenshot(dialog.get(), QStringLiteral("scs_sp_sale_dlg_shot_insert"));
}

void TestScsSpShortDialogs::theSourceTextIsShown_data()
{
    QTest::addColumn<QString>("fileSabre");
    QTest::addColumn<QString>("shown");
    QTest::newRow("the ticket image") << "TKT 4212345678 IVANOV" << "TKT 4212345678 IVANOV";
    // without an image: the file name of the first source record
    QTest::newRow("the source file") << "" << "oadp.001";
}

void TestScsSpShortDialogs::theSourceTextIsShown()
{
    QFETCH(QString, fileSabre);
    QFETCH(QString, shown);
    addSale(9009, ProcShot, OpSale, 1234567, 5, QStringLiteral("4212345678"), 2, TypeTicket, {40});
    exec(QStringLiteral("update scs_sale set file_sabre = '%1' where scs_sale_id = 9009").arg(fileSabre));
    // The source record exists in both data rows. The first row thus also shows that the ticket
    // image takes precedence over the file name.
    exec(QStringLiteral("insert into scs_sale_advanced (scs_sale_advanced_id, scs_sale_id, file_in) values (9091, 9009, 'oadp.001')"));
    env->session()->Commit();
    TFormScsSpSaleDlgShot *d = open(&TFormScsSpSaleDlgShot::staticMetaObject, 9009);
    QString title, text;
    QSize size;
    bool readOnlyText = false;
    // Installed before the action is triggered, since trigger() returns only after the modal
    // window is closed. By then the locals captured by reference are filled, and the comparisons
    // below can use them.
    answerModal([&](QWidget *modal) {
        auto *window = qobject_cast<TFormBaseMessage *>(modal);
        QVERIFY(window);
        title = window->windowTitle();
        text = window->mText()->toPlainText();
        readOnlyText = window->mText()->isReadOnly();
        size = window->size();
        saveScreenshot(window, QStringLiteral("scs_sp_sale_dlg_shot_mask"));
        window->close();
    });
    d->aShowMask->trigger();
    QCOMPARE(title, QStringLiteral("Исходный файл системы бронирования"));
    QCOMPARE(text, shown);
    QVERIFY(readOnlyText);
    QCOMPARE(size, QSize(800, 400));
}

// --- certificate ---------------------------------------------------------------------------------

void TestScsSpShortDialogs::addSpravka(int id, int status, int lineId, int ticketId, int mcoId)
{
    exec(QStringLiteral("insert into scs_sp_spravka (scs_sp_spravka_id, status, flow_process_in_id, dat, num, currency_id, mol_id, "
                        "fio, passport, psum_vozvrat, psum_uderg, psum_tax, psum_tarif, owner) values (%1, %2, %3, '%4', 1, %5, %6, "
                        "'IVANOV', 'MP1234567', 0, 0, 0, 0, 'ADMIN')")
             .arg(id)
             .arg(status)
             .arg(ProcSpravka)
             .arg(QLatin1String(ReportDay))
             .arg(Usd)
             .arg(Mol));
    // 0 means no link and is written as null, so the line is truly unlinked and does not point to
    // a sale with id 0.
    const auto link = [](int sale) { return sale ? QString::number(sale) : QStringLiteral("null"); };
    if (lineId)
        exec(QStringLiteral("insert into scs_sp_spravka_line (scs_sp_spravka_line_id, scs_sp_spravka_id, psum_vozvrat, psum_uderg, "
                            "psum_tax, psum_tarif, scs_sale_bso_id, scs_sale_kvit_id) values (%1, %2, 0, 0, 0, 0, %3, %4)")
                 .arg(lineId)
                 .arg(id)
                 .arg(link(ticketId), link(mcoId)));
    env->session()->Commit();
}

// The certificate's counterpart of open(), with the same ownership: the pointer is valid until the
// next call or cleanup().
TFormScsSpravkaDlg *TestScsSpShortDialogs::openSpravka(int id, int mode, bool readOnlyDialog)
{
    spravkaDialog.reset();
    spravka = std::make_unique<TpdScsSpSpravka>(env->session());
    if (id)
        spravka->Load(TObjectID::fromInt(id));
    else
        spravka->SetFlowProcessInID(TObjectID::fromInt(ProcSpravka));
    params = std::make_unique<TParamsEditFlow>(spravka.get(), mode, env->session());
    // Set before the dialog is created. Together with the mode it decides what can be edited:
    // read-only in edit mode still allows some corrections, read-only in view mode allows none.
    params->ReadOnly = readOnlyDialog;
    spravkaDialog.reset(static_cast<TFormScsSpravkaDlg *>(
        TFormBaseCxGridDlg::CreateWithParams(&TFormScsSpravkaDlg::staticMetaObject, params.get(), QStringLiteral("DEF"))));
    spravkaDialog->LoadDetails();
    spravkaDialog->show();
    spravkaDialog->activateWindow();
    if (!QTest::qWaitForWindowExposed(spravkaDialog.get()))
        qWarning("dialog not exposed");
    return spravkaDialog.get();
}

void TestScsSpShortDialogs::aNewCertificateCarriesTheCashier()
{
    TFormScsSpravkaDlg *d = openSpravka(0, TParamsEdit::mdInsert);
    QCOMPARE(d->Doc()->MolID(), TObjectID::fromInt(Mol));
    // The field shows the person's name from the people table, not the employee code KASSIR.
    QCOMPARE(d->edpMol->text(), QStringLiteral("Иванова"));
    QVERIFY(readOnly(d->edpMol));
    saveScreenshot(d, QStringLiteral("scs_sp_spravka_dlg"));
    // a user without an accountable person: no cashier
    TpdMol none(env->session());
    // An empty person replaces the one from init(). The next certificate must open without a
    // cashier and must not fail or keep the earlier one.
    SetCurrentMol(env->session(), &none);
    env->session()->Commit();
    d = openSpravka(0, TParamsEdit::mdInsert);
    QVERIFY(d->Doc()->MolID().isNull());
    QCOMPARE(d->edpMol->text(), QString());
}

void TestScsSpShortDialogs::aClosedCertificateTakesCorrections()
{
    addSale(9020, ProcShot, OpRefund, 1234567, 5, QStringLiteral("4212345678"), 2, TypeTicket, {100});
    // Status 2 is the closed state in this test. The certificate also has a line, which would lock
    // the name and passport of an open one, so the corrections allowed here override that lock as
    // well.
    addSpravka(9100, 2, 9110, 9020);
    TFormScsSpravkaDlg *d = openSpravka(9100, TParamsEdit::mdEdit, true);
    for (QWidget *edit : std::initializer_list<QWidget *> {d->edFio, d->edPassport, d->edAddress, d->edInfo, d->edNum})
        QVERIFY2(!readOnly(edit), qPrintable(edit->objectName()));
    // The cashier, the currency and the sums stay locked: a correction may change who received the
    // money and the number, but not the amounts.
    for (QWidget *edit : std::initializer_list<QWidget *> {d->edpMol, d->edCurrency, d->edPsumVozvrat})
        QVERIFY2(readOnly(edit), qPrintable(edit->objectName()));
    // The focus has to leave a field for its text to reach the document, so each edit ends by
    // moving to another field.
    TypeAndLeave(d->edPassport, QStringLiteral("MP7654321"), d->edFio);
    TypeAndLeave(d->edAddress, QStringLiteral("Minsk, Lenina 1"), d->edFio);
    QCOMPARE(d->Doc()->Passport(), QStringLiteral("MP7654321"));
    QCOMPARE(d->Doc()->Address(), QStringLiteral("Minsk, Lenina 1"));
    saveScreenshot(d, QStringLiteral("scs_sp_spravka_dlg_closed"));
    QTest::mouseClick(d->btnOk(), Qt::LeftButton);
    QCOMPARE(messages, QStringList());
    QCOMPARE(d->result(), 1);
    env->session()->Commit();
    QCOMPARE(plain(QStringLiteral("select passport from scs_sp_spravka where scs_sp_spravka_id = 9100")).toString(),
             QStringLiteral("MP7654321"));
    QCOMPARE(plain(QStringLiteral("select address from scs_sp_spravka where scs_sp_spravka_id = 9100")).toString(),
             QStringLiteral("Minsk, Lenina 1"));
    // Saving the correction must not reopen the certificate.
    QCOMPARE(plain(QStringLiteral("select status from scs_sp_spravka where scs_sp_spravka_id = 9100")).toInt(), 2);
    // in view mode nothing is kept editable
    d = openSpravka(9100, TParamsEdit::mdView, true);
    QVERIFY(readOnly(d->edPassport));
}

void TestScsSpShortDialogs::theHeadIsLockedWhileThereAreLines()
{
    addSale(9021, ProcShot, OpRefund, 1234567, 5, QStringLiteral("4212345678"), 2, TypeTicket, {100});
    addSpravka(9101, 1, 9111, 9021);
    TFormScsSpravkaDlg *d = openSpravka(9101);
    QCOMPARE(d->Dataset()->RecordCount(), 1);
    for (QWidget *edit : std::initializer_list<QWidget *> {d->edFio, d->edPassport, d->edCurrency, d->edPsumTarif})
        QVERIFY2(readOnly(edit), qPrintable(edit->objectName()));
    // Deletes through the dialog's dataset and not by SQL, because the dialog has to notice that
    // the last line is gone and unlock the head without being reopened.
    d->Dataset()->Delete();
    QCOMPARE(d->Dataset()->RecordCount(), 0);
    for (QWidget *edit : std::initializer_list<QWidget *> {d->edFio, d->edPassport, d->edCurrency, d->edPsumTarif})
        QVERIFY2(!readOnly(edit), qPrintable(edit->objectName()));
    // The cashier is not part of the lock: it stays read-only after the lines are gone, as it does
    // on a new certificate.
    QVERIFY(readOnly(d->edpMol));
}

void TestScsSpShortDialogs::aLineWithoutLinksPopsUpBothItemsDisabled()
{
    addSale(9022, ProcShot, OpRefund, 1234567, 5, QStringLiteral("4212345678"), 2, TypeTicket, {100});
    addSale(9023, ProcShot, OpSale, 2234567, 0, QStringLiteral("4212345670"), 0, TypeTicket, {10});
    const struct
    {
        int ticket, mco;
        bool ticketEnabled, mcoEnabled;
    } cases[] = {{0, 0, false, false}, {9022, 9023, true, true}};
    int line = 9112;
    for (const auto &c : cases) {
        addSpravka(line - 10, 1, line, c.ticket, c.mco);
        TFormScsSpravkaDlg *d = openSpravka(line - 10);
        // The starting values are the opposite of what the first case expects, so that case fails
        // if the timer function doesn't run.
        bool popped = false, ticketEnabled = true, mcoEnabled = true;
        // Started before the action, because the pop-up menu holds up trigger() with its own event
        // loop until it is closed. The timer fires inside that loop, reads the items and closes
        // the menu.
        QTimer::singleShot(50, this, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            // Compared with the dialog's own menu, so a different pop-up, or none, does not count.
            popped = menu == d->pmShow;
            ticketEnabled = d->miShowTicket->isEnabled();
            mcoEnabled = d->miShowMco->isEnabled();
            if (menu) {
                saveScreenshot(menu, QStringLiteral("scs_sp_spravka_popup"));
                menu->close();
            }
        });
        d->aDetails->trigger();
        QVERIFY(popped);
        QCOMPARE(ticketEnabled, c.ticketEnabled);
        QCOMPARE(mcoEnabled, c.mcoEnabled);
        ++line;
    }
}

// Picks a refunded ticket and a receipt for an empty line and checks both what the choosers ask
// for and the sums that the line calculates from the two answers.
void TestScsSpShortDialogs::theLineChoosersAskTheTicketList()
{
    addSale(9024, ProcShot, OpRefund, 1234567, 5, QStringLiteral("4212345678"), 2, TypeTicket, {100});
    // addSale() writes the same sum to the fare and the total. Here they have to differ, with the
    // fare negative, so that the change of sign and the split into fare and taxes can both be
    // seen.
    exec(QStringLiteral("update scs_sale set psum_fare = -80, psum_total = 100 where scs_sale_id = 9024"));
    addSale(9025, ProcShot, OpSale, 2234567, 0, QStringLiteral("4212345670"), 0, TypeTicket, {15});
    // A line without links, so both choosers begin with an empty field.
    addSpravka(9104, 1, 9114);
    TFormScsSpravkaDlg *d = openSpravka(9104);
    QList<TNsiChoice> asked;
    QList<int> answers {9024, 9025};
    SetSelectFromNsiHandler([&](const TNsiChoice &choice, QVariant &value) {
        asked << choice;
        value = QVariant::fromValue(TObjectID::fromInt(answers.takeFirst()));
        return true;
    });
    DataGrid *grid = d->cxGrid();
    // The grid's signal is emitted directly with the column found by its field name, so the test
    // doesn't depend on where the cell is on the screen.
    Q_EMIT grid->buttonClicked(grid->columnByField(QStringLiteral("ScsSaleBso.Num")), 0, 0);
    Q_EMIT grid->buttonClicked(grid->columnByField(QStringLiteral("ScsSaleKvit.Num")), 0, 0);
    QCOMPARE(messages, QStringList());
    QCOMPARE(asked.size(), 2);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(asked.at(i).NodeNum, 10101);
        // Both lists are limited by the head of the certificate. The order is fixed: its date, its
        // cashier, its currency.
        const QVariantList param = asked.at(i).ListParam.toList();
        QCOMPARE(param.size(), 3);
        QCOMPARE(param.at(0).value<TDateTime>().toDateTime().date(), QDate::fromString(QLatin1String(ReportDay), Qt::ISODate));
        QCOMPARE(param.at(1).value<TObjectID>(), TObjectID::fromInt(Mol));
        QCOMPARE(param.at(2).value<TObjectID>(), TObjectID::fromInt(Usd));
    }
    // refunds of that cashier, date and currency, then receipts of blank form 3
    QCOMPARE(asked.at(0).ListType, 2);
    QCOMPARE(asked.at(1).ListType, 3);
    TpdScsSpSpravkaLine *line = d->CurrentLine();
    QCOMPARE(line->ScsSaleBsoId(), TObjectID::fromInt(9024));
    QCOMPARE(line->ScsSaleKvitId(), TObjectID::fromInt(9025));
    // the fare taken positive, the taxes the rest of the total, the receipt's total withheld:
    // 80 + 20 - 15 = 85
    QCOMPARE(line->PsumTarif(), 80.0);
    QCOMPARE(line->PsumTax(), 20.0);
    QCOMPARE(line->PsumUderg(), 15.0);
    // The last of the four sums rests on the other three and on both links, so it also shows that
    // choosing the receipt recalculated a line that already had its ticket.
    QCOMPARE(line->PsumVozvrat(), 85.0);
    saveScreenshot(d, QStringLiteral("scs_sp_spravka_dlg_line"));
}

void TestScsSpShortDialogs::aLinkedTicketOpensInItsDialog()
{
    addSale(9026, ProcShot, OpRefund, 1234567, 5, QStringLiteral("4212345678"), 2, TypeTicket, {100});
    // This sale belongs to the annulment process although it is linked as a receipt. The form that
    // opens has to follow the sale's process and not the column it is linked in.
    addSale(9027, ProcShotAnn, OpSale, 2234567, 0, QStringLiteral("4212345670"), 0, TypeTicket, {10});
    // Each case fills one link and leaves the other empty, so the double click has to find the one
    // that is set.
    const struct
    {
        int ticket, mco, shown;
        const char *form;
    } cases[] = {{9026, 0, 9026, "TFormScsSpSaleDlgShot"}, {0, 9027, 9027, "TFormScsSpSaleDlgShotAnn"}};
    int line = 9116;
    for (const auto &c : cases) {
        addSpravka(line - 10, 1, line, c.ticket, c.mco);
        TFormScsSpravkaDlg *d = openSpravka(line - 10);
        QStringList forms;
        QList<int> modes;
        QList<TObjectID> shown;
        // The replaced runner opens no window. It records what was asked for, which is enough to
        // check the form, the mode and the document.
        FlowDialogRunner() = [&](TFlowDialogRequest &request) {
            forms << request.FormName;
            modes << request.Mode;
            auto *doc = qobject_cast<TpdSale *>(request.Document);
            shown << (doc ? doc->GetID() : TObjectID());
            return 2;
        };
        d->DBGridDblClick();
        QCOMPARE(messages, QStringList());
        QCOMPARE(forms, QStringList {QString::fromUtf8(c.form)});
        // The linked sale is opened for viewing: a certificate must not be a way to edit the
        // ticket.
        QCOMPARE(modes, QList<int> {int(FlowOp::View)});
        QCOMPARE(shown, QList<TObjectID> {TObjectID::fromInt(c.shown)});
        ++line;
    }
}

void TestScsSpShortDialogs::theListRefreshesOnActivation()
{
    addSpravka(9120, 1);
    // The list finds its certificates through the process attached to this tree node, so the
    // update below writes the node's id and the same number 1107 into the process row.
    TpdTree *node = env->addNode(env->testFolderId(), QStringLiteral("Справка на возврат"), 1107,
                                 QStringLiteral("TFormScsSpSpravka"), QStringLiteral("scs_sp_.bpl"));
    // the node's process lists the certificates
    exec(QStringLiteral("update flow_process_in set tree_id = ?, tree_num = 1107 where id = %1").arg(ProcSpravka).replace(
        QStringLiteral("?"), IDToStr(node->GetID())));
    env->session()->Commit();
    TParamsDBGrid listParams;
    listParams.KeyField = QStringLiteral("ID");
    listParams.TreeNode = node;
    listParams.ListType = TFormBaseDBGrid::KeepListType;
    std::unique_ptr<TFormBaseDBGrid> form(
        TFormBaseDBGrid::CreateWithParams(&TFormScsSpSpravka::staticMetaObject, &listParams, QString()));
    auto *list = qobject_cast<TFormScsSpSpravka *>(form.get());
    QVERIFY(list);
    list->resize(1000, 500);
    list->show();
    QApplication::processEvents();
    // Showing the form may already have loaded the data. The refresh is triggered only if it
    // hasn't, so that the first count is taken from an open dataset.
    if (!list->Dataset()->Active())
        list->Action(QStringLiteral("aRefresh"))->trigger();
    QCOMPARE(list->windowTitle().left(18), QStringLiteral("Справка на возврат"));
    const int before = list->Dataset()->RecordCount();
    QCOMPARE(before, 1);
    // Added behind the list's back by SQL, so the list can learn of it only by reading again.
    addSpravka(9121, 1);
    QEvent activate(QEvent::WindowActivate);
    // sendEvent() delivers the event at once, so the count can be compared on the next line. No
    // real change of windows is needed.
    QCoreApplication::sendEvent(list, &activate);
    // The option is off at the start, so activation alone must not reload the list. The same event
    // is sent again once the option is on, and the count goes from 1 to 2.
    QCOMPARE(list->Dataset()->RecordCount(), before);
    list->miRefreshOnActivate->setChecked(true);
    QCoreApplication::sendEvent(list, &activate);
    QCOMPARE(list->Dataset()->RecordCount(), before + 1);
    saveScreenshot(list, QStringLiteral("scs_sp_spravka_list"));
}

// Supplies main() with an application object and runs the private slots. The .moc file is included
// below because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestScsSpShortDialogs)
#include "tst_scs_sp_short_dialogs.moc"
