// The agent invoices' windows on a real database, driven through their widgets: the payment
// dialog "Платеж" (its fields by pay-type code, the payment-date rule, the cross rates), the
// payment lists of an invoice and of a proforma (insert, edit, delete with the cashier sale of
// each confirmed payment, a closed daily report that leaves neither half), the service frame, the
// bookmark tabs, reopening, the list of payment lines and the printed invoice (preview, PDF,
// XLSX). Screenshots go to the build folder.
#include <sales/office/windows/sales_office_windows.h>
#include <sales/office/windows/scs_agent_account_report.h>
#include <sales/office/windows/scs_sp_account_agent.h>
#include <sales/office/windows/scs_sp_account_agent_dlg.h>
#include <sales/office/windows/scs_sp_account_agent_frames.h>
#include <sales/office/windows/scs_sp_account_agent_lists.h>
#include <sales/office/windows/scs_sp_account_agent_pay.h>

#include <sales/office/sales_office.h>
#include <sales/reports/sales_reports.h>

#include <flow/flow.h>
#include <flow/flow_doc_list_logic.h>
#include <flow/windows/flow_dlg_registry.h>
#include <refbooks/refbooks.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>
#include <sales/model/sales_model.h>
#include <sales/model/scs_agent_pd_common.h>
#include <sales/model/scs_pd_common.h>
#include <sales/model/scs_sp_account_agent.h>
#include <sales/model/scs_sp_account_line_oplata.h>
#include <sales/model/scs_sp_proforma.h>
#include <flow/flow_pd_process_in.h>

#include <reports/engine/rpt_prepared.h>
#include <reports/engine/rpt_preview.h>
#include <reports/engine/rpt_renderer.h>
#include <reports/report_registry.h>

#include <forms/base/form_base_mdi.h>
#include <forms/base/params_edit.h>
#include <forms/controls/brx_db_controls.h>
#include <forms/controls/labeled_edits.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/grid_view.h>
#include <forms/grid/tests/grid_test_support.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/lists/form_adapters.h>
#include <forms/lists/list_bookmarks.h>
#include <forms/lists/form_base_db_grid.h>
#include <forms/tests/forms_testing.h>
#include <forms/tests/list_form_fixture.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/base/fw_messages.h>
#include <core/model/dmsession.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>

#include <testing/widget_test.h>
#include <sales/office/tests/scs_office_widget_testing.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QMainWindow>
#include <QMessageBox>
#include <QTest>
#include <QTabBar>
#include <QToolBar>

#include <memory>

using namespace zelmar::testing;

namespace {

// The ids are repeated as plain numbers in the SQL rows of init(), so a changed constant needs the
// same change there. Byr becomes the national currency of the session in init(); Usd and Eur have
// rates of 2.5 and 3.0 on 05.03.2024.
constexpr int Byr = 9901, Usd = 9902, Eur = 9903;
constexpr int Client = 9405;
// ProcAgent is the process both invoices belong to. Which of ProcSaleInvoice and ProcRefundInvoice
// a cashier sale gets follows the sign of the payment: 300 gives 7201, -40 gives 7202.
constexpr int ProcKassir = 7010, ProcSaleInvoice = 7201, ProcRefundInvoice = 7202, ProcAgent = 7203;
// The pay types answer to the codes CA, CC, FF and BT typed in the payment dialog. BT stands for a
// code without field rules of its own.
constexpr int PayCash = 9601, PayCard = 9602, PayFirm = 9603, PayBank = 9604;
// Invoice starts as 300 BYR with nothing paid and one ticket line of 200; its stored total is thus
// not the sum of its lines, and tests that recount it get another number. InvoiceUsd is 100 USD
// without lines. Proforma has four lines of 100, 50, 10 and 90, together 250.
constexpr int Invoice = 9620, InvoiceUsd = 9621, Proforma = 9660;
constexpr int ClosedReport = 9610;
// This is both the date of Invoice and the one day of the closed cashier report 9610. A payment
// typed with it passes the date rule and meets the closed report next. The invoice row also holds
// the time 14:30, which does not keep a payment of the same day out.
const char InvoiceDay[] = "05.03.2024";

TObjectID oid(qint64 id)
{
    return TObjectID::fromInt(id);
}

// The arguments run day, month, year, as the dates in the windows are written, while QDate takes
// them the other way round.
TDateTime dayOf(int d, int m, int y)
{
    return TDateTime::fromDate(QDate(y, m, d));
}

// Cancel of a dialog: the question whether to save answered with No.
void cancelDialog(TFormBaseDB *dialog)
{
    // The answer is set up before the click, because the click does not return while the modal
    // question waits. A modal window that is not a message box is closed, so an unexpected one
    // ends the wait and the test's own checks can fail.
    answerModal([](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            box->button(QMessageBox::No)->click();
        else
            modal->close();
    });
    QTest::mouseClick(dialog->btnCancel(), Qt::LeftButton);
}

// The text of a PDF file as pdftotext lays it out; empty when the tool fails.
QString agentPdfText(const QString &path)
{
    // The last argument "-" sends the text to standard output instead of a file, and -layout keeps
    // the words in their printed places. That gives theInvoicePrintsWithItsLines() a text whose
    // order it can check.
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // waitForFinished() is false when the program could not start or ran longer than 20 seconds.
    // The caller then gets an empty text and fails on the first part it looks for, so a machine
    // without pdftotext fails that test.
    if (!pdftotext.waitForFinished(20000))
        return QString();
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

} // namespace

// Qt Test runs init() and cleanup() around each test function and again around each row of its
// _data function. Tests therefore count whole tables, such as scs_sp_account_line_oplata, and rely
// on finding nothing there but the rows of init() and their own. A payment line added to init()
// would break many of these counts.
class TestScsSpAccountAgent : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestScsSpAccountAgent() : ListFormFixture(QStringLiteral("scs_sp_account_agent_plain")) { }

private Q_SLOTS:
    void init();
    void cleanup();
    void theRegistriesKnowTheForms();
    void theFieldsFollowThePayTypeCode_data();
    void theFieldsFollowThePayTypeCode();
    void aPaymentDateOutsideTheRangeIsRefused_data();
    void aPaymentDateOutsideTheRangeIsRefused();
    void aConfirmedPaymentIsOneCashierSale_data();
    void aConfirmedPaymentIsOneCashierSale();
    void deletingAPaymentTakesItsCashierSale();
    void aClosedDailyReportLeavesNeitherHalf();
    void aProformaProposesWhatIsLeftAndDropsToZero();
    void theCrossRateGivesThePaymentSum();
    void aEuroPaymentOnADollarInvoice_data();
    void aEuroPaymentOnADollarInvoice();
    void theServiceFrameFollowsTheProforma();
    void theBookmarksSortByWhatIsDue();
    void reopeningWithAPaymentOnACheckListIsRefused();
    void theListOfPaymentLinesTakesTheCheckParameters();
    void theInvoicePrintsWithItsLines();
    void theAgentListPaysFromItsPanel();
    void theAgentDialogRefusesAnEarlierPayment();
    void deletingAServiceFromThePanelRecountsTheInvoice();
    void theDemoInvoiceOpensWithItsServicesAndPayments();

private:
    // What the opener commits after the dialogs, read on a connection of its own.
    QVariant value(const QString &sql)
    {
        // The commit makes the work of the session visible to the other connection. It also makes
        // that work final, so a test that has to throw away a failed attempt must call Rollback()
        // before its first value(), count() or number().
        env->session()->Commit();
        return plain(sql);
    }
    // It also reads single numbers, such as a status. A null converts to 0 here and in number(),
    // so a check that expects 0 does not tell a null from a stored zero.
    int count(const QString &sql) { return value(sql).toInt(); }
    double number(const QString &sql) { return value(sql).toDouble(); }
    // The payment list of the invoice (or of the proforma), shown.
    TFormScsSpAccountDlgAgentDlg *openList(int ownerId, bool proforma = false);
    // "Добавить" of the list; the payment dialog gets the answer, then OK (cancel when refused).
    void insertThroughDialog(TFormScsSpAccountDlgAgentDlg *list,
                             const std::function<void(TFormScsSpAccountDlgAgentDlgDlg *)> &answer, bool cancelAfter = false);
    // The payment dialog over the line, shown.
    TFormScsSpAccountDlgAgentDlgDlg *openPayment(TpdScsAgentSpAccountLineOplata *line, int mode);
    // A confirmed payment of the invoice through the list: the code, the day and the sum typed.
    void payThroughList(TFormScsSpAccountDlgAgentDlg *list, const QString &code, const QString &day, const QString &sum);
    QString salesOfLine(const QString &lineId);
    TFormScsSpAccountAgent *openAgentList();
    // The parameters are declared before the list that is created over them. Members are destroyed
    // in reverse order, so the list goes first even if cleanup() did not reset it.
    std::unique_ptr<TParamsDBGrid> agentParams;
    std::unique_ptr<TFormBaseDBGrid> agentList;

    // Filled by the handler set in init(). Tests compare the whole list, which proves that a text
    // was shown once and nothing else was, so a test with several steps has to clear it between
    // them.
    QStringList messages;
    // The handler reads this at the moment of each question, so a test can refuse one question and
    // accept the next by changing it between two actions.
    bool answerYes = true;
    TShowMessageHandler previousMessages;
    TAskYesNoHandler previousAsk;
    // The owner document, its parameters and the dialog form a chain in which each one is built
    // over the one before. The declaration order keeps the dialog the first to be destroyed. The
    // payment line, its parameters and its dialog below follow the same rule.
    std::unique_ptr<TPDObject> owner;
    std::unique_ptr<TParamsEdit> params;
    std::unique_ptr<TFormScsSpAccountDlgAgentDlg> listDialog;
    std::unique_ptr<TpdScsAgentSpAccountLineOplata> line;
    std::unique_ptr<TParamsEdit> lineParams;
    std::unique_ptr<TFormScsSpAccountDlgAgentDlgDlg> paymentDialog;
};

// It builds the whole world of one test: the class registries, the named SQL texts, the rows, then
// the session settings the payment code works with. The settings come after the rows because they
// are objects loaded from them.
void TestScsSpAccountAgent::init()
{
    QVERIFY2(makeEnv({}), qPrintable(env->errorString()));
    // The classes are registered before anything is loaded or opened by name. The process row
    // 7203, for example, keeps its document class and its dialog as text, and
    // theRegistriesKnowTheForms() looks forms up the same way.
    RegisterSysClasses();
    RegisterCommonClasses();
    RegisterRefbooksClasses();
    RegisterFlowClasses();
    RegisterSalesModelClasses();
    RegisterSalesReportsClasses();
    RegisterSalesOfficeClasses();
    RegisterSalesOfficeWindows();
    SetupNamedSQL();
    // The folders are joined straight to sourceDir(), so each one needs its leading slash. The
    // texts come from the source tree, which means a changed SQL file is picked up without a
    // rebuild.
    for (const char *folder : {"/refbooks/sql/", "/flow/sql/", "/finance/model/sql/", "/sales/model/sql/", "/sales/reports/sql/",
                               "/sales/office/sql/", "/sales/office/windows/texts/"})
        LoadNamedTextFolder(sourceDir() + QLatin1String(folder));
    for (const char *row : {
             "INSERT INTO currency (currency_id, kod, name, round_to, koef) VALUES (9901, 'BYR', 'Бел. рубль', 2, 1)",
             "INSERT INTO currency (currency_id, kod, name, round_to, koef) VALUES (9902, 'USD', 'Доллар США', 2, 1)",
             "INSERT INTO currency (currency_id, kod, name, round_to, koef) VALUES (9903, 'EUR', 'Евро', 2, 1)",
             "INSERT INTO currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) VALUES (9690, '2024-03-05', 9902, 2, 2.5, 1)",
             "INSERT INTO currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) VALUES (9691, '2024-03-05', 9903, 2, 3.0, 1)",
             "INSERT INTO org (org_id, name) VALUES (9401, 'Агентство')",
             "INSERT INTO org (org_id, name) VALUES (9405, 'КЛИЕНТ')",
             "INSERT INTO pdr (pdr_id, name, org_id) VALUES (9451, 'Касса', 9401)",
             "INSERT INTO people (id, name) VALUES (9551, 'Иванова')",
             "INSERT INTO employes (id, kod, people_id, pdr_id, is_mol) VALUES (9501, 'KASSIR', 9551, 9451, 1)",
             "INSERT INTO flow_type (flow_type_id, name, kod) VALUES (9801, 'Приход', 1)",
             "INSERT INTO flow_process_in (id, kod, name, flow_type_id) VALUES (7010, 'KASSIR', 'Отчёт кассира', 9801)",
             "INSERT INTO flow_process_in (id, kod, name, flow_type_id) VALUES (7201, 'SALE_INV', 'Продажа по инвойсу', 9801)",
             "INSERT INTO flow_process_in (id, kod, name, flow_type_id) VALUES (7202, 'REFUND_INV', 'Возврат по инвойсу', 9801)",
             "INSERT INTO flow_process_in (id, kod, name, flow_type_id, pd_class, form) "
             "VALUES (7203, 'AGENT', 'Инвойсы агента', 9801, 'TpdScsSpAccountAgent', 'TFormScsSpAccountDlgAgent')",
             "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name) VALUES (9601, 'CA', 'CA', 1, 'Наличные')",
             "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name, type_add_inf) VALUES (9602, 'CC', 'CC', 2, 'Карта', 3)",
             "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name) VALUES (9603, 'FF', 'FF', 3, 'Оплата фирмой')",
             "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name) VALUES (9604, 'BT', 'BT', 4, 'Банковский перевод')",
             "INSERT INTO scs_type_operation (id, kod, code, name) VALUES (9701, 'S', 1, 'Продажа')",
             "INSERT INTO scs_sp_account (scs_sp_account_id, flow_process_in_id, status, num, dat, currency_id, course, org_id, "
             "psum_s_nds_curr, opl_psum_curr) VALUES (9620, 7203, 1, 7, '2024-03-05 14:30:00', 9901, 1, 9405, 300, 0)",
             "INSERT INTO scs_sp_account (scs_sp_account_id, flow_process_in_id, status, num, dat, currency_id, course, org_id, "
             "psum_s_nds_curr, opl_psum_curr) VALUES (9621, 7203, 1, 8, '2024-03-05', 9902, 1, 9405, 100, 0)",
             "INSERT INTO scs_sale (scs_sale_id, type_operation_id, cur_fare_id, dat, num, percent_nds, psum_fare, psum_total, "
             "psum_spkomis, psum_other_charges, fio_pass) VALUES (9630, 9701, 9901, '2024-03-04', 1, 0, 200, 200, 0, 0, 'PETROV/IVAN')",
             "INSERT INTO scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, psum, kurs, psum_fare) VALUES (9640, 9630, 9604, 9901, 200, 1, 200)",
             "INSERT INTO scs_sp_account_line (scs_sp_account_line_id, scs_sp_account_id, scs_pay_id, lines_accounts, psum_s_nds_curr) "
             "VALUES (9625, 9620, 9640, '0001', 200)",
             "INSERT INTO scs_report_to_airline (scs_report_to_airline_id, mol_id, org_id, pdr_id, dat_begin, dat_end, status, num) "
             "VALUES (9610, 9501, 9401, 9451, '2024-03-05', '2024-03-05', 2, 1)",
             "INSERT INTO scs_sp_proforma (scs_sp_proforma_id, status, num, dat, currency_id, course, org_id, currency_prod_id, psum_opl) "
             "VALUES (9660, 2, 5, '2024-03-01', 9901, 1, 9405, 9901, 0)",
             "INSERT INTO scs_sp_uslugi (scs_sp_uslugi_id, kod, name, percent_nds, percent_tax, psum, currency_id) VALUES (9650, 'TICKET', 'Билет', 0, 0, 0, 9901)",
             "INSERT INTO scs_sp_uslugi (scs_sp_uslugi_id, kod, name, percent_nds, percent_tax, psum, currency_id) VALUES (9651, 'ticket', 'Билет (э)', 0, 0, 0, 9901)",
             "INSERT INTO scs_sp_uslugi (scs_sp_uslugi_id, kod, name, percent_nds, percent_tax, psum, currency_id) VALUES (9652, '*', 'Прочее', 0, 0, 0, 9901)",
             "INSERT INTO scs_sp_uslugi (scs_sp_uslugi_id, kod, name, percent_nds, percent_tax, psum, currency_id) VALUES (9653, 'SERV', 'Сервисный сбор', 20, 0, 60, 9901)",
             "INSERT INTO scs_sp_proforma_line (scs_sp_proforma_line_id, scs_sp_proforma_id, kol, scs_sp_uslugi_id, info, percent_nds, psum_s_nds_nde) VALUES (9670, 9660, 1, 9650, 'Билет', 0, 100)",
             "INSERT INTO scs_sp_proforma_line (scs_sp_proforma_line_id, scs_sp_proforma_id, kol, scs_sp_uslugi_id, info, percent_nds, psum_s_nds_nde) VALUES (9671, 9660, 1, 9651, 'Билет', 0, 50)",
             "INSERT INTO scs_sp_proforma_line (scs_sp_proforma_line_id, scs_sp_proforma_id, kol, scs_sp_uslugi_id, info, percent_nds, psum_s_nds_nde) VALUES (9672, 9660, 1, 9652, 'Прочее', 0, 10)",
             "INSERT INTO scs_sp_proforma_line (scs_sp_proforma_line_id, scs_sp_proforma_id, kol, scs_sp_uslugi_id, info, percent_nds, psum_s_nds_nde) VALUES (9673, 9660, 2, 9653, 'Сбор за два билета', 20, 90)",
         })
        exec(QString::fromUtf8(row));
    TDMSession *s = env->session();
    s->Commit();
    SetNdeCurrencyID(s, oid(Byr));
    // The work date is one day after the invoice, so payments may be dated 05.03 or 06.03.2024. As
    // the cashier's report of 05.03 is closed, the cash payments that have to succeed are dated
    // 06.03.
    SetDateWork(s, dayOf(6, 3, 2024));
    std::unique_ptr<TpdMol> mol(new TpdMol(s));
    mol->Load(oid(9501));
    SetCurrentMol(s, mol.get());
    std::unique_ptr<TpdOrg> agency(new TpdOrg(s));
    agency->Load(oid(9401));
    SetCurrentOrg(s, agency.get());
    // Each setter is paired with the id of the process it receives, so one loop loads and hands
    // over all three. Another process of the session needs its row above and one more pair here.
    for (const auto &[setter, id] : std::initializer_list<std::pair<void (*)(TDMSession *, TpdProcessIn *), int>> {
             {&SetScsSaleInvoice, ProcSaleInvoice}, {&SetScsRefundInvoice, ProcRefundInvoice}, {&SetScsFlowKassir, ProcKassir}}) {
        std::unique_ptr<TpdProcessIn> process(new TpdProcessIn(s));
        process->Load(oid(id));
        setter(s, process.get());
    }
    s->Commit();
    messages.clear();
    answerYes = true;
    // The program's messages and questions go to this object instead of opening windows, so
    // actions that only tell or ask run without a modal answer. The handlers hold a pointer to
    // this object, and for that reason cleanup() must put the previous ones back.
    previousMessages = SetShowMessageHandler([this](const QString &text) { messages << text; });
    previousAsk = SetAskYesNoHandler([this](const QString &, TQuestionKind) { return answerYes; });
}

// The order is the reverse of the building: windows first, then their parameters, then the
// documents, and the environment last, since all of them were made on its session. The handlers
// are restored after the windows are gone, so a message raised while one closes still lands in the
// list.
void TestScsSpAccountAgent::cleanup()
{
    agentList.reset();
    agentParams.reset();
    paymentDialog.reset();
    lineParams.reset();
    line.reset();
    listDialog.reset();
    params.reset();
    owner.reset();
    SetShowMessageHandler(previousMessages);
    SetAskYesNoHandler(previousAsk);
    // This pairs with RegisterSalesOfficeWindows() in init(), which runs again before the next
    // test or data row.
    UnregisterSalesOfficeWindows();
    dropEnv();
}

TFormScsSpAccountDlgAgentDlg *TestScsSpAccountAgent::openList(int ownerId, bool proforma)
{
    // The old dialog goes before its document and parameters are replaced below; otherwise it
    // would be left with pointers to deleted objects.
    listDialog.reset();
    const QMetaObject *docClass = proforma ? &TpdScsSpProforma::staticMetaObject : &TpdScsSpAccountAgent::staticMetaObject;
    // The test holds its own object of the document. What the dialog saves is checked by SQL on
    // another connection and not on this object, so the checks cover what was really stored.
    owner.reset(TPDObject::CreateById(docClass, env->session(), oid(ownerId)));
    params = std::make_unique<TParamsEdit>(owner.get(), TParamsEdit::mdEdit, env->session());
    // An invoice gets the derived account dialog and a proforma the general one. Both are handed
    // back as the general type, so insertThroughDialog() and payThroughList() take either.
    const QMetaObject *cls = proforma ? &TFormScsSpAccountDlgAgentDlg::staticMetaObject
                                      : &TFormScsSpAccountDlgAgentAccountDlg::staticMetaObject;
    listDialog.reset(static_cast<TFormScsSpAccountDlgAgentDlg *>(TFormBaseDB::CreateWithParams(cls, params.get(), QStringLiteral("DEF"))));
    listDialog->LoadDetails();
    listDialog->show();
    listDialog->activateWindow();
    // A window that does not appear in time gives only a warning and the test goes on, since
    // events are sent to the widgets directly. The warning in the log helps to explain a later
    // check that fails on focus.
    if (!QTest::qWaitForWindowExposed(listDialog.get()))
        qWarning("dialog not exposed");
    return listDialog.get();
}

// It opens the payment dialog over a line directly, without a list and without a modal loop, so a
// test can type a value and check the fields at once. The line stays with the caller and has to
// outlive the dialog, which is why the tests keep it in a member.
TFormScsSpAccountDlgAgentDlgDlg *TestScsSpAccountAgent::openPayment(TpdScsAgentSpAccountLineOplata *payment, int mode)
{
    // The previous dialog is destroyed first because the assignment below deletes the parameters
    // it was created over.
    paymentDialog.reset();
    lineParams = std::make_unique<TParamsEdit>(payment, mode, env->session());
    paymentDialog.reset(static_cast<TFormScsSpAccountDlgAgentDlgDlg *>(TFormBaseDB::CreateWithParams(
        &TFormScsSpAccountDlgAgentDlgDlg::staticMetaObject, lineParams.get(), QStringLiteral("DEF"))));
    paymentDialog->LoadDetails();
    paymentDialog->show();
    paymentDialog->activateWindow();
    if (!QTest::qWaitForWindowExposed(paymentDialog.get()))
        qWarning("dialog not exposed");
    return paymentDialog.get();
}

void TestScsSpAccountAgent::insertThroughDialog(TFormScsSpAccountDlgAgentDlg *list,
                                                const std::function<void(TFormScsSpAccountDlgAgentDlgDlg *)> &answer,
                                                bool cancelAfter)
{
    // The answer is copied into the handler because it runs later, inside the modal loop of the
    // triggered action. cancelAfter decides what happens to a refused dialog: with it the dialog
    // is cancelled, without it the dialog is left open.
    answerModal([answer, cancelAfter](QWidget *modal) {
        auto *dialog = qobject_cast<TFormScsSpAccountDlgAgentDlgDlg *>(modal);
        // Any other modal window is closed, so that the triggered action can return. The missing
        // payment then shows in the counts of the test.
        if (!dialog) {
            modal->close();
            return;
        }
        answer(dialog);
        // The answer may already have closed the dialog, as the proforma test does by cancelling
        // inside it. OK is pressed only on a dialog that is still open.
        if (dialog->isVisible())
            QTest::mouseClick(dialog->btnOk(), Qt::LeftButton);
        // A dialog that is still visible after OK was refused. Cancelling it leads back to the
        // list with nothing saved, which is what the tests of refused payments count afterwards.
        if (dialog->isVisible() && cancelAfter)
            cancelDialog(dialog);
    });
    // The handler has to be in place by now, because the action returns only after the payment
    // dialog is closed. A caller can therefore read the database right after this call.
    list->Frame()->Action(QStringLiteral("aInsert"))->trigger();
}

void TestScsSpAccountAgent::payThroughList(TFormScsSpAccountDlgAgentDlg *list, const QString &code, const QString &day,
                                           const QString &sum)
{
    // An empty day or sum leaves the value the dialog proposes. An empty sum on the fresh 300 BYR
    // invoice thus pays the full 300. The dialog is cancelled when OK is refused, so the list is
    // free again in either case.
    insertThroughDialog(
        list,
        [code, day, sum](TFormScsSpAccountDlgAgentDlgDlg *d) {
            // The code is typed first because the date is not shown until a pay type is known.
            // Moving the focus to another field ends the editing, and only then does the dialog
            // take the typed text over.
            TypeAndLeave(d->edTypePay->lineEdit(), code, d->edPsumCurrOpl);
            if (!day.isEmpty())
                TypeAndLeave(d->edAddDat, day, d->edPsumCurrOpl);
            if (!sum.isEmpty()) {
                // OK with the sum's editor still open
                d->edPsumCurrOpl->setFocus();
                // The proposed sum is selected and deleted first, so the typed digits replace it
                // instead of being added to it.
                d->edPsumCurrOpl->selectAll();
                QTest::keyClick(d->edPsumCurrOpl, Qt::Key_Delete);
                QTest::keyClicks(d->edPsumCurrOpl, sum);
            }
            saveScreenshot(d, QStringLiteral("scs_sp_account_agent_payment_") + code.toLower());
        },
        true);
}

// A cashier sale is tied to its payment only by rem2, which holds the id of the payment line as
// text. The result is the end of a query, table and condition together; the caller puts "select
// ... from " in front of it.
QString TestScsSpAccountAgent::salesOfLine(const QString &lineId)
{
    return QStringLiteral("scs_sale where rem2 = '") + lineId + u'\'';
}

// --- the tests -------------------------------------------------------------------------------------

void TestScsSpAccountAgent::theRegistriesKnowTheForms()
{
    QVERIFY(FindFlowDlgForm(QStringLiteral("TFormScsSpAccountDlgAgentDlg"), true));
    QVERIFY(LookupFormClass(QStringLiteral("TFormScsSpAccountLineOplata")));
    QVERIFY(LookupReportClass(QStringLiteral("TFormScsAgentAccount")));
    // The tree number is read from the class itself. A class without that entry gives the index -1
    // and an empty value, so the comparison fails with a readable text.
    QCOMPARE(QString::fromLatin1(TFormScsSpAccountLineOplata::staticMetaObject.classInfo(
                 TFormScsSpAccountLineOplata::staticMetaObject.indexOfClassInfo("TreeNum")).value()),
             QStringLiteral("10202"));
    QCOMPARE(QString::fromLatin1(TFormScsAgentAccount::staticMetaObject.classInfo(
                 TFormScsAgentAccount::staticMetaObject.indexOfClassInfo("TreeNum")).value()),
             QStringLiteral("10206"));
}

// The lists of fields are compared in order, so a row must name the fields in the order
// ShownFields() returns them. The payer is taken from the invoice in the rows that show edOrg,
// here FF and BT.
void TestScsSpAccountAgent::theFieldsFollowThePayTypeCode_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<bool>("currencyReadOnly");
    QTest::addColumn<bool>("payerIsTheClient");
    const QString head = QStringLiteral("edTypePay,edTypePayName,edAddDat");
    QTest::newRow("CA") << QStringLiteral("CA")
                        << QStringLiteral("edTypePay,edTypePayName,edAddDat,edCurrency,edPsum,edPsumCurrOpl,edKurs,edAddNum,cbPayer").split(u',')
                        << false << false;
    // A card payment shows neither the rate nor the sum in the invoice's currency, and its
    // currency is locked. The other codes leave the currency open.
    QTest::newRow("CC") << QStringLiteral("CC")
                        << QStringLiteral("edTypePay,edTypePayName,edAddDat,edCurrency,edPsumCurrOpl,edAddNum").split(u',')
                        << true << false;
    QTest::newRow("FF") << QStringLiteral("FF")
                        << QStringLiteral("edTypePay,edTypePayName,edAddDat,edCurrency,edPsumCurrOpl,edAddNum,edOrg,edBankDoc").split(u',')
                        << false << true;
    // BT has no branch of its own, so this row fixes what a pay type added later will show unless
    // it gets its own rule.
    QTest::newRow("another code") << QStringLiteral("BT")
                                  << QStringLiteral("edTypePay,edTypePayName,edAddDat,edCurrency,edPsum,edPsumCurrOpl,edKurs,edAddNum,edOrg").split(u',')
                                  << false << true;
}

void TestScsSpAccountAgent::theFieldsFollowThePayTypeCode()
{
    QFETCH(QString, code);
    QFETCH(QStringList, shown);
    QFETCH(bool, currencyReadOnly);
    QFETCH(bool, payerIsTheClient);
    std::unique_ptr<TpdScsSpAccountAgent> invoice(static_cast<TpdScsSpAccountAgent *>(
        TPDObject::CreateById(&TpdScsSpAccountAgent::staticMetaObject, env->session(), oid(Invoice))));
    // The line is new and never saved. The proposal fills it from the invoice as the list would,
    // and the dialog is then opened over it in insert mode.
    line = std::make_unique<TpdScsAgentSpAccountLineOplata>(env->session());
    ScsProposeInvoicePayment(line.get(), invoice.get());
    // no payer yet: the codes that show the payer take the invoice's client
    line->SetOrgId(TObjectID());
    TFormScsSpAccountDlgAgentDlgDlg *d = openPayment(line.get(), TParamsEdit::mdInsert);
    // without a code only the code, the currency and the payment sum
    QCOMPARE(d->ShownFields(), QStringLiteral("edTypePay,edTypePayName,edCurrency,edPsumCurrOpl").split(u','));
    // Leaving the code field is what makes the dialog look the pay type up and rearrange its
    // fields. Nothing else is needed between typing and the checks below.
    TypeAndLeave(d->edTypePay->lineEdit(), code, d->edPsumCurrOpl);
    QCOMPARE(d->PayTypeCode(), code);
    QCOMPARE(d->ShownFields(), shown);
    QCOMPARE(d->edCurrency->ReadOnly(), currencyReadOnly);
    // Both directions are checked: a locked currency must not take the focus, and an open one must
    // be reachable.
    QCOMPARE(d->edCurrency->focusPolicy() == Qt::NoFocus, currencyReadOnly);
    // The comparison also holds for the rows with false: for CA and CC the payer must stay empty,
    // so a client filled in too early fails here as well.
    QCOMPARE(d->Line()->OrgId() == oid(Client), payerIsTheClient);
    if (payerIsTheClient)
        QCOMPARE(d->edOrg->text(), QStringLiteral("КЛИЕНТ"));
    // the drop-down holds the invoice's passengers
    if (code == QLatin1String("CA"))
        QCOMPARE(d->cbPayer->itemText(0), QStringLiteral("PETROV/IVAN"));
    saveScreenshot(d, QStringLiteral("scs_sp_account_agent_fields_") + code.toLower());
}

void TestScsSpAccountAgent::aPaymentDateOutsideTheRangeIsRefused_data()
{
    QTest::addColumn<QString>("day");
    QTest::addColumn<bool>("refused");
    // the invoice of 05.03.2024, the work date 06.03.2024
    QTest::newRow("before the invoice") << QStringLiteral("04.03.2024") << true;
    // One day past the upper bound, while the last row lies on the bound itself. Together they
    // show that the work date belongs to the allowed range.
    QTest::newRow("after the work date") << QStringLiteral("07.03.2024") << true;
    // This is the date field's mask without digits. It is not an empty string, so payThroughList()
    // types it and clears the date the dialog proposed; an empty string would have kept that date.
    QTest::newRow("no date") << QStringLiteral("  .  .    ") << true;
    QTest::newRow("the work date") << QStringLiteral("06.03.2024") << false;
}

void TestScsSpAccountAgent::aPaymentDateOutsideTheRangeIsRefused()
{
    QFETCH(QString, day);
    QFETCH(bool, refused);
    TFormScsSpAccountDlgAgentDlg *list = openList(Invoice);
    saveScreenshot(list, QStringLiteral("scs_sp_account_agent_payments"));
    // The sum is left as proposed, so the date is the only thing that can be refused.
    payThroughList(list, QStringLiteral("BT"), day, QString());
    const int lines = count(QStringLiteral("select count(*) from scs_sp_account_line_oplata"));
    if (refused) {
        // Exactly one message is expected, so a refusal that is shown twice, or one followed by
        // another complaint, fails as well.
        QCOMPARE(messages, QStringList {ScsAgentPayDateText()});
        QCOMPARE(messages.first(), QStringLiteral("Дата оплаты должна быть больше даты инвойса и \r\nменьше рабочей даты."));
        // cancelled after the refusal: no line, no cashier sale
        QCOMPARE(lines, 0);
        // The sale 9630 of init() has no rem2, so this condition counts only sales made for
        // payments. Zero means that the refusal left nothing with the cashier either.
        QCOMPARE(count(QStringLiteral("select count(*) from scs_sale where rem2 is not null")), 0);
    } else {
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
        QCOMPARE(lines, 1);
        // The open list is checked beside the database, because it has to show the new line
        // without being opened again.
        QCOMPARE(list->PaymentLines()->Count(), 1);
    }
}

void TestScsSpAccountAgent::aConfirmedPaymentIsOneCashierSale_data()
{
    QTest::addColumn<QString>("sum");
    QTest::addColumn<double>("psum");
    QTest::addColumn<int>("process");
    // the proposal is what is due: 300 − 0
    QTest::newRow("the proposed sum") << QString() << 300.0 << ProcSaleInvoice;
    // The minus makes the payment a refund: the sale gets the refund process and keeps the
    // negative sum, and the paid sum of the invoice falls from 0 to -40.
    QTest::newRow("a refund") << QStringLiteral("-40") << -40.0 << ProcRefundInvoice;
}

// One payment has to leave four traces that agree: the payment line, one cashier sale tied to it,
// a report of the cashier for that day, and the paid sum on the invoice.
void TestScsSpAccountAgent::aConfirmedPaymentIsOneCashierSale()
{
    QFETCH(QString, sum);
    QFETCH(double, psum);
    QFETCH(int, process);
    TFormScsSpAccountDlgAgentDlg *list = openList(Invoice);
    payThroughList(list, QStringLiteral("CA"), QStringLiteral("06.03.2024"), sum);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
    QCOMPARE(count(QStringLiteral("select count(*) from scs_sp_account_line_oplata")), 1);
    // The table holds this one line, so no condition is needed to find it. Its id is the key by
    // which the sale is looked up below.
    const QString lineId = value(QStringLiteral("select scs_sp_account_line_oplata_id from scs_sp_account_line_oplata")).toString();
    QCOMPARE(count(QStringLiteral("select count(*) from ") + salesOfLine(lineId)), 1);
    // The remark is built from the number and the date of the invoice. The row in init() holds
    // 14:30 as well, and the time must not appear in the text.
    QCOMPARE(value(QStringLiteral("select rem from ") + salesOfLine(lineId)).toString(),
             QStringLiteral("Invoice № 7 ") + QLatin1String(InvoiceDay));
    QCOMPARE(value(QStringLiteral("select flow_process_in_id from ") + salesOfLine(lineId)).toInt(), process);
    QCOMPARE(number(QStringLiteral("select psum_fare from ") + salesOfLine(lineId)), psum);
    QCOMPARE(number(QStringLiteral("select psum from scs_sp_account_line_oplata")), psum);
    // the sale lies in the cashier's open report of the payment day, made for it
    QCOMPARE(count(QStringLiteral("select count(*) from scs_report_to_airline where mol_id = 9501 and dat_begin = '2024-03-06' and status = 1")), 1);
    // the invoice's paid sum follows
    QCOMPARE(number(QStringLiteral("select opl_psum_curr from scs_sp_account where scs_sp_account_id = 9620")), psum);
    QCOMPARE(list->PaymentLines()->Count(), 1);
}

// The deletion has to undo all that the insertion did: the line, its cashier sale and the 120
// added to the paid sum. The refused question comes first, on the same line, to show that nothing
// is touched before the answer.
void TestScsSpAccountAgent::deletingAPaymentTakesItsCashierSale()
{
    TFormScsSpAccountDlgAgentDlg *list = openList(Invoice);
    payThroughList(list, QStringLiteral("CA"), QStringLiteral("06.03.2024"), QStringLiteral("120"));
    const QString lineId = value(QStringLiteral("select scs_sp_account_line_oplata_id from scs_sp_account_line_oplata")).toString();
    QCOMPARE(count(QStringLiteral("select count(*) from ") + salesOfLine(lineId)), 1);
    // the question refused changes nothing
    answerYes = false;
    // The handler of init() now answers No. The line must still be the current one afterwards,
    // since the second attempt deletes it without selecting it again.
    list->Frame()->Action(QStringLiteral("aDelete"))->trigger();
    QCOMPARE(count(QStringLiteral("select count(*) from scs_sp_account_line_oplata")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from ") + salesOfLine(lineId)), 1);
    answerYes = true;
    list->Frame()->Action(QStringLiteral("aDelete"))->trigger();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
    QCOMPARE(count(QStringLiteral("select count(*) from scs_sp_account_line_oplata")), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from ") + salesOfLine(lineId)), 0);
    QCOMPARE(number(QStringLiteral("select opl_psum_curr from scs_sp_account where scs_sp_account_id = 9620")), 0.0);
    QCOMPARE(list->PaymentLines()->Count(), 0);
}

// Three ways to meet a closed report are tried: a new payment on its day, an old payment moved to
// that day, and the deletion of a payment whose sale already lies in it. In each the payment line
// and the cashier sale must stay in step.
void TestScsSpAccountAgent::aClosedDailyReportLeavesNeitherHalf()
{
    // a new payment on the day of the closed report
    TFormScsSpAccountDlgAgentDlg *list = openList(Invoice);
    // The day is allowed by the date rule, so the refusal comes from the report 9610. The dialog
    // is cancelled after it, which lets the next payment start from a clean list.
    payThroughList(list, QStringLiteral("CA"), QLatin1String(InvoiceDay), QStringLiteral("50"));
    QCOMPARE(messages, QStringList {QStringLiteral("Daily report is closed.")});
    QCOMPARE(count(QStringLiteral("select count(*) from scs_sp_account_line_oplata")), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from scs_sale where rem2 is not null")), 0);

    // a confirmed payment of 06.03 moved to the closed day: its sale and its line stay as they were
    messages.clear();
    payThroughList(list, QStringLiteral("CA"), QStringLiteral("06.03.2024"), QStringLiteral("50"));
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
    const QString lineId = value(QStringLiteral("select scs_sp_account_line_oplata_id from scs_sp_account_line_oplata")).toString();
    // The id of the sale is kept to show later that the very same record survived. A sale deleted
    // and made anew during the refused edit would pass a count but not this comparison.
    const QString saleId = value(QStringLiteral("select scs_sale_id from ") + salesOfLine(lineId)).toString();
    QVERIFY(!saleId.isEmpty());
    // This repeats the handler of insertThroughDialog() in short, since that helper triggers the
    // insertion and here the existing line is edited.
    answerModal([](QWidget *modal) {
        auto *d = qobject_cast<TFormScsSpAccountDlgAgentDlgDlg *>(modal);
        if (!d) {
            modal->close();
            return;
        }
        TypeAndLeave(d->edAddDat, QLatin1String(InvoiceDay), d->edPsumCurrOpl);
        QTest::mouseClick(d->btnOk(), Qt::LeftButton);
        // The picture is taken after OK, so it shows the dialog as the refusal leaves it, still
        // open with the typed day.
        saveScreenshot(d, QStringLiteral("scs_sp_account_agent_payment_closed_day"));
        if (d->isVisible())
            cancelDialog(d);
    });
    list->Frame()->Action(QStringLiteral("aEdit"))->trigger();
    QCOMPARE(messages, QStringList {QStringLiteral("Daily report is closed.")});
    QCOMPARE(value(QStringLiteral("select scs_sale_id from ") + salesOfLine(lineId)).toString(), saleId);
    // The typed day was 05.03, the stored one is still 06.03: the refused edit did not reach the
    // line.
    QCOMPARE(value(QStringLiteral("select add_dat from scs_sp_account_line_oplata")).toDate(), QDate(2024, 3, 6));
    QCOMPARE(number(QStringLiteral("select psum from scs_sp_account_line_oplata")), 50.0);
    QCOMPARE(number(QStringLiteral("select opl_psum_curr from scs_sp_account where scs_sp_account_id = 9620")), 50.0);

    // a payment whose sale lies in the closed report cannot be deleted; both stay
    messages.clear();
    // The sale is put into the closed report by SQL, because the dialogs refuse to bring it there.
    // The day of the payment stays 06.03, so only the report of the sale can stop the deletion.
    exec(QStringLiteral("update scs_sale set scs_report_to_kassir_id = 9610 where scs_sale_id = ") + saleId);
    env->session()->Commit();
    // The update went past the loaded objects. The caches are cleared and the list is read again,
    // so that the deletion sees the new report and not a remembered one.
    env->session()->ClearCaches();
    list->ReloadLines(TObjectID());
    list->Frame()->Action(QStringLiteral("aDelete"))->trigger();
    // The text takes the name from the person of the report's cashier and the day from the report,
    // 05.03.2024, not from the payment of 06.03.
    QCOMPARE(messages, QStringList {QStringLiteral("Работа с отчетом кассира Иванова за 05.03.2024 завершена. Удаление невозможно!")});
    QCOMPARE(count(QStringLiteral("select count(*) from scs_sp_account_line_oplata")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from ") + salesOfLine(lineId)), 1);
}

void TestScsSpAccountAgent::aProformaProposesWhatIsLeftAndDropsToZero()
{
    // Summa 250 (100 + 50 + 10 + 90), three payments of 100: 250 − 300 = −50
    for (int i = 0; i < 3; ++i)
        exec(QStringLiteral("INSERT INTO scs_sp_account_line_oplata (scs_sp_account_line_oplata_id, scs_sp_proforma_id, cur_fare_id, "
                            "currency_id, psum, psum_curr_opl, kurs, scs_type_pay_id, add_dat) VALUES (%1, 9660, 9901, 9901, 100, 100, 1, 9604, '2024-03-06')")
                 .arg(9680 + i));
    // The payments were inserted by SQL, which does not touch the proforma, so the paid sum has to
    // be set by hand to match them: 3 × 100 = 300.
    exec(QStringLiteral("update scs_sp_proforma set psum_opl = 300 where scs_sp_proforma_id = 9660"));
    env->session()->Commit();
    TFormScsSpAccountDlgAgentDlg *list = openList(Proforma, true);
    QCOMPARE(list->PaymentLines()->Count(), 3);
    // The value is read while the dialog is open and compared after the action returns. A failed
    // check inside the handler would only leave the handler and let the test run on.
    double proposed = 0;
    insertThroughDialog(
        list,
        [&proposed](TFormScsSpAccountDlgAgentDlgDlg *d) {
            proposed = d->Line()->Psum();
            saveScreenshot(d, QStringLiteral("scs_sp_account_agent_proforma_payment"));
            // The dialog is closed here, inside the answer, so insertThroughDialog() finds it
            // hidden and does not press OK.
            cancelDialog(d);
        });
    // An overpaid proforma proposes a negative sum, the amount to give back, and is not cut off at
    // zero.
    QCOMPARE(proposed, -50.0);
    // cancelled: no fourth line
    QCOMPARE(count(QStringLiteral("select count(*) from scs_sp_account_line_oplata")), 3);
    // the payer of a proforma's line is the proforma's client
    const QList<double> left {200, 100, 0};
    for (double expected : left) {
        // The list is moved to its first line before each deletion, so there is always a current
        // line whatever the previous deletion left selected. The lines are all 100, so it does not
        // matter which of them goes first.
        list->Frame()->FDataset()->First();
        list->Frame()->Action(QStringLiteral("aDelete"))->trigger();
        QCOMPARE(number(QStringLiteral("select psum_opl from scs_sp_proforma where scs_sp_proforma_id = 9660")), expected);
    }
    QCOMPARE(count(QStringLiteral("select count(*) from scs_sp_account_line_oplata")), 0);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
    saveScreenshot(list, QStringLiteral("scs_sp_account_agent_proforma_payments"));
}

void TestScsSpAccountAgent::theCrossRateGivesThePaymentSum()
{
    // The function is first checked alone, without a window. The rate tells how much of the
    // invoice's currency one unit of the payment currency costs, so the payment sum is the invoice
    // sum divided by it.
    line = std::make_unique<TpdScsAgentSpAccountLineOplata>(env->session());
    line->SetCurFareId(oid(Byr));
    line->SetCurrencyId(oid(Usd));
    line->SetKurs(2);
    line->SetPsum(300);
    ScsPaymentSumAtRate(line.get());
    // 300 / 2
    QCOMPARE(line->PsumCurrOpl(), 150.0);
    QCOMPARE(line->Psum(), 300.0);
    // typed into the dialog: the payment sum at the rate 2 gives twice its amount
    std::unique_ptr<TpdScsSpAccountAgent> invoice(static_cast<TpdScsSpAccountAgent *>(
        TPDObject::CreateById(&TpdScsSpAccountAgent::staticMetaObject, env->session(), oid(Invoice))));
    // The earlier line can be replaced because no dialog has been opened over it. From here on the
    // line has to stay until the dialog is gone.
    line = std::make_unique<TpdScsAgentSpAccountLineOplata>(env->session());
    ScsProposeInvoicePayment(line.get(), invoice.get());
    TFormScsSpAccountDlgAgentDlgDlg *d = openPayment(line.get(), TParamsEdit::mdInsert);
    TypeAndLeave(d->edTypePay->lineEdit(), QStringLiteral("BT"), d->edPsumCurrOpl);
    // The rate is entered before the sum, so the last step is the typed 150 and the invoice sum
    // must come out of it: 150 × 2 = 300. This is the opposite direction of the calculation above.
    TypeAndLeave(d->edKurs, QStringLiteral("2"), d->edPsumCurrOpl);
    TypeAndLeave(d->edPsumCurrOpl, QStringLiteral("150"), d->edKurs);
    QCOMPARE(d->Line()->Kurs(), 2.0);
    QCOMPARE(d->Line()->PsumCurrOpl(), 150.0);
    QCOMPARE(d->Line()->Psum(), 300.0);
    saveScreenshot(d, QStringLiteral("scs_sp_account_agent_cross_rate"));
}

// Both rows must give the same money. Only the way the rates are written down differs, and the
// setting tells the program how to read them.
void TestScsSpAccountAgent::aEuroPaymentOnADollarInvoice_data()
{
    QTest::addColumn<bool>("reverse");
    QTest::newRow("rates per unit") << false;
    QTest::newRow("USE_REVERSE_COURSE") << true;
}

void TestScsSpAccountAgent::aEuroPaymentOnADollarInvoice()
{
    QFETCH(bool, reverse);
    SetUseReverseCourse(env->session(), reverse);
    // the same rates as units of the currency per national unit: 1 / 2.5 and 1 / 3.0
    if (reverse) {
        // 1 / 2.5 is exactly 0.4, while 1 / 3 is cut to nine digits. The cut does not reach the
        // result: 100 / 0.4 = 250, and 250 × 0.333333333 is 83.33333325, which rounds to 83.33.
        exec(QStringLiteral("update currency_kurs set kurs = 0.4 where id = 9690"));
        exec(QStringLiteral("update currency_kurs set kurs = 0.333333333 where id = 9691"));
    }
    env->session()->Commit();
    TFormScsSpAccountDlgAgentDlg *list = openList(InvoiceUsd);
    insertThroughDialog(
        list,
        [](TFormScsSpAccountDlgAgentDlgDlg *d) {
            TypeAndLeave(d->edTypePay->lineEdit(), QStringLiteral("BT"), d->edPsumCurrOpl);
            // The currency is changed after the pay type, whose choice brings up the sum field
            // that receives the focus here. The rates come from the rows of 05.03.2024, the only
            // ones there are, though the payment is dated a day later.
            TypeAndLeave(d->edCurrency->lineEdit(), QStringLiteral("EUR"), d->edPsum);
            TypeAndLeave(d->edAddDat, QStringLiteral("06.03.2024"), d->edPsum);
            saveScreenshot(d, QStringLiteral("scs_sp_account_agent_eur_on_usd"));
        },
        true);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
    // 100 USD × 2.5 ÷ 3.0 = 83.33 EUR
    QCOMPARE(number(QStringLiteral("select psum from scs_sp_account_line_oplata")), 100.0);
    // psum stays in the currency of the invoice, and this column holds the money in the payment
    // currency, stored with two decimals.
    QCOMPARE(number(QStringLiteral("select psum_curr_opl from scs_sp_account_line_oplata")), 83.33);
    QCOMPARE(value(QStringLiteral("select currency_id from scs_sp_account_line_oplata")).toInt(), Eur);
}

void TestScsSpAccountAgent::theServiceFrameFollowsTheProforma()
{
    std::unique_ptr<TpdScsSpAccountAgent> invoice(static_cast<TpdScsSpAccountAgent *>(
        TPDObject::CreateById(&TpdScsSpAccountAgent::staticMetaObject, env->session(), oid(Invoice))));
    // The frame is declared after the invoice and so destroyed before it. That order matters
    // because the frame is given a plain pointer to the invoice.
    TFrameScsSpAccountLineDopUslugi frame;
    frame.resize(800, 200);
    invoice->SetProformaID(oid(Proforma));
    // Setting the id does not bring the services over in this test; the change is announced
    // separately, with the new proforma and an empty old one. It is done before the frame gets the
    // invoice, so the frame starts with the lines ready.
    invoice->ProformaChanged(oid(Proforma), TObjectID());
    frame.SetInvoice(invoice.get());
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    // "TICKET", "ticket" and "*" give none: the fee alone, 2 × 45
    QAbstractItemModel *model = frame.FrameGrid()->view()->model();
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(model->index(0, frame.ColumnOf(QStringLiteral("ScsSpUslugi.Name"))).data().toString(), QStringLiteral("Сервисный сбор"));
    QCOMPARE(model->index(0, frame.ColumnOf(QStringLiteral("Info"))).data().toString(), QStringLiteral("Сбор за два билета"));
    // The proforma line holds the sum for both tickets, 90 for a quantity of 2. The service line
    // holds the price of one, 90 / 2 = 45, and the quantity beside it.
    QCOMPARE(invoice->LinesDop()->GetItem(0)->SumObject()->PCost(), 45.0);
    QCOMPARE(invoice->LinesDop()->GetItem(0)->SumObject()->Kol(), 2.0);
    // count() commits the session first, so this shows that the service line was written by the
    // change of the proforma itself, without a save of the invoice.
    QCOMPARE(count(QStringLiteral("select count(*) from scs_sp_account_line_dop_uslugi where scs_sp_account_id = 9620")), 1);
    saveScreenshot(&frame, QStringLiteral("scs_sp_account_agent_services"));
}

// The same rule exists twice, as an SQL condition for the list and as a method for a loaded
// invoice. The test runs both on the same rows, so a change to one without the other is noticed.
void TestScsSpAccountAgent::theBookmarksSortByWhatIsDue()
{
    const struct
    {
        // With 300 to pay, 300 leaves nothing due and the invoice is processed; 299.99 leaves 0.01
        // and keeps it in work.
        const char *what;
        double paid;
        int tab;
    } cases[] = {{"fully paid", 300, FlowBookmarkTab::Processed}, {"one kopeck short", 299.99, FlowBookmarkTab::InWork}};
    for (const auto &c : cases) {
        exec(QStringLiteral("update scs_sp_account set status = 2, opl_psum_curr = %1 where scs_sp_account_id = 9620").arg(c.paid));
        env->session()->Commit();
        // Both tabs are queried for each case, so the invoice must be found in one and missing
        // from the other.
        for (int tab : {FlowBookmarkTab::InWork, FlowBookmarkTab::Processed}) {
            // The condition is added straight to the end of a WHERE clause, so it has to bring its
            // own joining word. For the tab of all invoices it is an empty string, which leaves
            // the query unrestricted.
            const QString sql = QStringLiteral("select count(*) from scs_sp_account where scs_sp_account_id = 9620")
                + TSabreSpAccountBookmark::TabCondition(tab);
            QCOMPARE(count(sql), tab == c.tab ? 1 : 0);
        }
        QCOMPARE(TSabreSpAccountBookmark::TabCondition(FlowBookmarkTab::All), QString());
        // The paid sum was changed by SQL. Without this the invoice could come from the cache with
        // the sum of the previous case.
        env->session()->ClearCaches();
        std::unique_ptr<TpdScsSpAccountAgent> invoice(static_cast<TpdScsSpAccountAgent *>(
            TPDObject::CreateById(&TpdScsSpAccountAgent::staticMetaObject, env->session(), oid(Invoice))));
        TSabreSpAccountBookmark tabs;
        QCOMPARE(tabs.GetObjectTab(invoice.get()), c.tab);
    }
    // in work or exported stays in processing even when paid
    QCOMPARE(TSabreSpAccountBookmark::TabOf(1, 0), int(FlowBookmarkTab::InWork));
    QCOMPARE(TSabreSpAccountBookmark::TabOf(4, 0), int(FlowBookmarkTab::InWork));
    // Status 6 goes to the processed tab with the same second argument that leaves 1 and 4 in
    // work. The enum value is converted because QCOMPARE needs both sides to be of one type.
    QCOMPARE(TSabreSpAccountBookmark::TabOf(6, 0), int(FlowBookmarkTab::Processed));
}

void TestScsSpAccountAgent::reopeningWithAPaymentOnACheckListIsRefused()
{
    exec(QStringLiteral("update scs_sp_account set status = 2 where scs_sp_account_id = 9620"));
    exec(QStringLiteral("INSERT INTO scs_sp_list_check (scs_sp_list_check_id, status, dat, num) VALUES (9683, 1, '2024-03-07', 1)"));
    // The column scs_sp_list_check_id ties the payment to the check list inserted above. It is
    // what the reopening below has to stumble over.
    exec(QStringLiteral("INSERT INTO scs_sp_account_line_oplata (scs_sp_account_line_oplata_id, scs_sp_account_id, scs_sp_list_check_id, "
                        "cur_fare_id, currency_id, psum, psum_curr_opl, kurs, scs_type_pay_id, add_dat) "
                        "VALUES (9684, 9620, 9683, 9901, 9901, 300, 300, 1, 9602, '2024-03-06')"));
    env->session()->Commit();
    std::unique_ptr<TpdScsSpAccountAgent> invoice(static_cast<TpdScsSpAccountAgent *>(
        TPDObject::CreateById(&TpdScsSpAccountAgent::staticMetaObject, env->session(), oid(Invoice))));
    // The text is kept outside the try block and compared after the rollback. If nothing is thrown
    // it stays empty and the comparison fails, so a successful reopening does not slip through.
    QString error;
    try {
        invoice->OpenDoc();
    } catch (const EFWError &e) {
        error = e.message();
    }
    // The next count() commits the session. Without the rollback it would make permanent whatever
    // the refused reopening had already changed, and the status check would no longer show what a
    // refused user gets.
    env->session()->Rollback();
    QCOMPARE(error, QStringLiteral("Возобновление невозможно. Оплаты по инвойсу разнесены."));
    QCOMPARE(count(QStringLiteral("select status from scs_sp_account where scs_sp_account_id = 9620")), 2);
}

void TestScsSpAccountAgent::theListOfPaymentLinesTakesTheCheckParameters()
{
    // Only 9690 meets all the conditions. Each of the others fails in one: 9691 by its currency,
    // 9692 by its pay type, 9693 by its day. A condition that stops working therefore lets exactly
    // one extra row in.
    const struct
    {
        int id, currency, type;
        const char *day;
        int list;
    } rows[] = {{9690, Byr, PayCard, "2024-03-06", 0}, {9691, Usd, PayCard, "2024-03-06", 0},
                {9692, Byr, PayCash, "2024-03-06", 0}, {9693, Byr, PayCard, "2024-03-08", 0}};
    // The id is used twice in each row, as the key and inside the number, so the one row left in
    // the grid can be recognised by its text N9690.
    for (const auto &r : rows)
        exec(QStringLiteral("INSERT INTO scs_sp_account_line_oplata (scs_sp_account_line_oplata_id, scs_sp_account_id, cur_fare_id, "
                            "currency_id, psum, psum_curr_opl, kurs, scs_type_pay_id, add_dat, add_num) VALUES (%1, 9620, 9901, %2, 10, 10, 1, %3, '%4', 'N%1')")
                 .arg(r.id)
                 .arg(r.currency)
                 .arg(r.type)
                 .arg(QLatin1String(r.day)));
    env->session()->Commit();
    TParamsDBGrid gridParams;
    gridParams.ListType = TFormScsSpAccountLineOplata::ForListCheck;
    // elements 0, 2 and 3: the currency, the pay type and the day
    gridParams.ListParam = QVariantList {double(Byr), QString(), double(PayCard), QVariant::fromValue(dayOf(7, 3, 2024))};
    std::unique_ptr<TFormScsSpAccountLineOplata> form(static_cast<TFormScsSpAccountLineOplata *>(
        TFormBaseDBGrid::CreateWithParams(&TFormScsSpAccountLineOplata::staticMetaObject, &gridParams, QStringLiteral("DEF"))));
    // as the chooser of a cleared-cheque list opens it
    form->ListType = gridParams.ListType;
    form->resize(900, 300);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // A list opened to choose from hides its tool buttons; the check type of the list has to be
    // set before it is shown for this to be seen.
    QVERIFY(!form->ToolButtonsPanel()->isVisible());
    QCOMPARE(form->ListType, int(TFormScsSpAccountLineOplata::ForListCheck));
    QCOMPARE(form->List()->Count(), 1);
    QAbstractItemModel *model = form->DBGrid()->view()->model();
    // The rows are counted in the loaded list and again in the grid, so a grid that shows stale or
    // filtered rows is noticed.
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(model->index(0, form->DBGrid()->columnByField(QStringLiteral("AddNum"))).data().toString(), QStringLiteral("N9690"));
    QCOMPARE(form->windowTitle(), QStringLiteral("Линии оплаты по инвойсу"));
    saveScreenshot(form.get(), QStringLiteral("scs_sp_account_agent_line_oplata"));
}

void TestScsSpAccountAgent::theInvoicePrintsWithItsLines()
{
    // The fee of 60 already contains its VAT: 60 × 20 / 120 = 10. With the ticket of 200 the lines
    // give 260, so the 300.00 expected in print is the stored total of the invoice.
    exec(QStringLiteral("INSERT INTO scs_sp_account_line_dop_uslugi (scs_sp_account_line_dop_uslugi, scs_sp_account_id, "
                        "scs_sp_uslugi_id, info, kol, cost, percent_nds, psum_nds, tax_percent, psum_tax, psum) "
                        "VALUES (9695, 9620, 9653, 'Сбор', 1, 60, 20, 10, 0, 0, 60)"));
    exec(QStringLiteral("INSERT INTO scs_sp_account_line_oplata (scs_sp_account_line_oplata_id, scs_sp_account_id, cur_fare_id, "
                        "currency_id, psum, psum_curr_opl, kurs, scs_type_pay_id, add_dat) VALUES (9696, 9620, 9901, 9901, 120, 120, 1, 9602, '2024-03-06')"));
    // The payment was inserted by SQL, so the paid sum is set to match it. The printed rest comes
    // to 300 - 120 = 180.
    exec(QStringLiteral("update scs_sp_account set opl_psum_curr = 120 where scs_sp_account_id = 9620"));
    env->session()->Commit();
    env->mainWindow()->show();
    TFormBaseReport *form = TFormBaseReport::ShowReport(&TFormScsAgentAccount::staticMetaObject, QVariant::fromValue(oid(Invoice)),
                                                        false, nullptr, QStringLiteral("TFormScsAgentAccount.frf"), 1, QVariant(),
                                                        QString(), QString(), QString(), QString());
    QVERIFY(form);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
    auto *report = qobject_cast<TFormScsAgentAccount *>(form);
    QVERIFY(report);
    QCOMPARE(report->TicketLines()->RecordCount(), 1);
    QCOMPARE(report->ServiceLines()->RecordCount(), 1);
    QCOMPARE(report->PaymentLines()->RecordCount(), 1);
    // The reference points into the preview of the open form, so the form may be closed only after
    // both exports are done. The exports take this prepared report and do not build it again.
    const TRPreparedReport &prepared = form->Preview()->report();
    for (const char *text : {"Исполнительный счет № 7", "КЛИЕНТ", "PETROV/IVAN", "Сервисный сбор", "Оплата: Карта", "300.00", "120.00", "180.00"})
        QVERIFY2(prepared.findText(QString::fromUtf8(text)) >= 0, text);
    saveScreenshot(form, QStringLiteral("scs_agent_account_report"));
    // The folder and the files exported into it are removed when this object goes out of scope.
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("invoice.pdf"));
    TRRenderer::exportPdf(prepared, pdf);
    const QString text = agentPdfText(pdf);
    // Each search starts behind the previous hit, so the parts must come in this order and not
    // merely be present. The amounts depend on it: they have to stand after the payment line, as a
    // summary.
    int at = 0;
    // the ticket, the service, the payment, then cost, paid and the rest (300 − 120)
    for (const char *part : {"Исполнительный счет № 7", "PETROV/IVAN", "Сервисный сбор", "Оплата: Карта", "300.00", "120.00", "180.00"}) {
        const int found = text.indexOf(QString::fromUtf8(part), at);
        QVERIFY2(found >= 0, qPrintable(QString::fromUtf8(part) + QLatin1Char('\n') + text));
        at = found + 1;
    }
    const QString xlsx = folder.filePath(QStringLiteral("invoice.xlsx"));
    TRRenderer::exportXlsx(prepared, xlsx);
    // The cells come back by row and column and are flattened into one list. Only their texts are
    // checked, so moving a column does not break the test.
    const QMap<int, QMap<int, QString>> cells = GridTest::sheetCells(xlsx);
    QStringList all;
    for (const auto &row : cells)
        for (const QString &cell : row)
            all << cell;
    QVERIFY2(all.contains(QStringLiteral("PETROV/IVAN")), qPrintable(all.join(u'|')));
    QVERIFY2(all.contains(QStringLiteral("Сервисный сбор")), qPrintable(all.join(u'|')));
    // The report form is not held by a member, so cleanup() does not destroy it. It is closed
    // here, while the environment it was opened in still exists.
    form->close();
}


// --- the agent list, its panel and the agent invoice dialog ---------------------------------------

TFormScsSpAccountAgent *TestScsSpAccountAgent::openAgentList()
{
    // The name of the node becomes the title of the list, and the dialog's title starts with it
    // too. The tests compare both with this text.
    TpdTree *node = env->addNode(env->testFolderId(), QStringLiteral("Инвойс агента/Agent invoice"), 11003,
                                 QStringLiteral("TFormScsSpAccountAgent"), QStringLiteral("scs_agent_.bpl"));
    // The agent process is tied to the node by its id and number, both of which must match the
    // node made above. The id is known only now, so the row of init() could not hold it.
    exec(QStringLiteral("update flow_process_in set tree_id = %1, tree_num = 11003 where id = %2").arg(IDToStr(node->GetID())).arg(ProcAgent));
    // the list shows the rows of the logged-in user
    exec(QStringLiteral("update scs_sp_account set owner = 'ADMIN'"));
    env->session()->Commit();
    // The tree is read again only after the commit, so that it includes the new node and the
    // process tied to it.
    env->reloadTree();
    // An earlier list goes before the parameters it was created with are replaced in the next
    // line.
    agentList.reset();
    agentParams = std::make_unique<TParamsDBGrid>();
    agentParams->KeyField = QStringLiteral("ID");
    agentParams->TreeNode = node;
    agentParams->ListType = TFormBaseDBGrid::KeepListType;
    agentList.reset(TFormBaseDBGrid::CreateWithParams(&TFormScsSpAccountAgent::staticMetaObject, agentParams.get(), QString()));
    auto *form = qobject_cast<TFormScsSpAccountAgent *>(agentList.get());
    form->resize(1100, 650);
    form->show();
    QApplication::processEvents();
    // "Обновить" as the user presses it: the rows and the panel of the current one
    form->Action(QStringLiteral("aRefresh"))->trigger();
    // The pointer is only lent: agentList keeps the form, so it is valid until cleanup() or
    // another call of this method.
    return form;
}

// One payment is followed through the whole window: added in the panel, seen in the list's row,
// seen in the payment list opened from the toolbar, and deleted in the panel. After each step the
// database is checked as well.
void TestScsSpAccountAgent::theAgentListPaysFromItsPanel()
{
    TFormScsSpAccountAgent *form = openAgentList();
    QCOMPARE(form->windowTitle(), QStringLiteral("Инвойс агента/Agent invoice"));
    QCOMPARE(form->btOplata->text(), QStringLiteral("Оплата"));
    QVERIFY(form->btOplata->isVisible());
    // the bookmarks open on "Все": both invoices
    auto *tabs = dynamic_cast<TFormBaseBookmark *>(form->Bookmarks());
    QVERIFY(tabs && tabs->Tabs);
    QCOMPARE(tabs->Tabs->currentIndex(), 2);
    QCOMPARE(tabs->Tabs->tabText(2), QStringLiteral("3. Все"));
    QCOMPARE(form->Dataset()->RecordCount(), 2);
    // the panel is on without asking
    QVERIFY(form->LinesPanel());
    QVERIFY(form->LinesPanel()->DetailShown());
    auto *panel = qobject_cast<TFormScsSpAccountAdapterAgent *>(form->LinesPanel()->Dialog());
    QVERIFY(panel);
    QCOMPARE(panel->pcPages->count(), 3);
    QCOMPARE(panel->pcPages->tabText(0), QStringLiteral("Билеты"));
    QCOMPARE(panel->pcPages->tabText(1), QStringLiteral("Услуги"));
    QCOMPARE(panel->pcPages->tabText(2), QStringLiteral("Платежи"));
    TPDListDataset *rows = form->Dataset();
    int row = -1;
    // The order of the rows is not assumed. The search stops on the row of the invoice and leaves
    // it current, which makes the panel show that invoice without any further call.
    for (int i = 0; i < rows->RecordCount() && row < 0; ++i) {
        rows->SetCurrentRow(i);
        if (rows->GetCurrentObject()->GetID() == oid(Invoice))
            row = i;
    }
    QVERIFY(row >= 0);
    QCOMPARE(panel->Invoice()->GetID(), oid(Invoice));
    QCOMPARE(panel->FrameLines->FDataset()->RecordCount(), 1);
    // The button belongs to the pages that can be added to. It is hidden over the tickets and
    // appears once the payments page is in front.
    QVERIFY(!panel->btAdd->isVisible());
    panel->pcPages->setCurrentWidget(panel->tsPayments);
    QVERIFY(panel->btAdd->isVisible());
    TFrameScsSpAccountLineOplata *frame = panel->FramePayments;
    QCOMPARE(frame->FDataset()->RecordCount(), 0);

    // "Добавить": the whole cost proposed (300 − 0 paid); paid 120 in cash, saved with the sum's editor open
    QTest::mouseClick(panel->btAdd, Qt::LeftButton);
    // The new line is the current object of the frame, not yet in the database. The test keeps the
    // pointer to see the line change while the fields are filled in.
    auto *line = qobject_cast<TpdScsAgentSpAccountLineOplata *>(frame->FDataset()->GetCurrentObject());
    QVERIFY(line);
    QCOMPARE(line->PsumCurrOpl(), 300.0);
    // the pay type picked from its list by the first letter
    frame->edTypePay->setFocus();
    // The letter is Cyrillic and has no key code of its own, so the event carries it as text. The
    // drop-down searches its items by that text, and only one pay type begins with it.
    QTest::sendKeyEvent(QTest::Click, frame->edTypePay, Qt::Key_unknown, QStringLiteral("Н"), Qt::NoModifier);
    QCOMPARE(frame->edTypePay->currentText(), QStringLiteral("Наличные"));
    QCOMPARE(line->ScsTypePayId(), oid(PayCash));
    // The field is emptied before typing, as in payThroughList(), and the focus is left in it.
    // Saving must take over the 120 that has not been confirmed by leaving the field.
    frame->edPsumCurrOpl->setFocus();
    frame->edPsumCurrOpl->selectAll();
    QTest::keyClick(frame->edPsumCurrOpl, Qt::Key_Delete);
    QTest::keyClicks(frame->edPsumCurrOpl, QStringLiteral("120"));
    saveScreenshot(form, QStringLiteral("scs_sp_account_agent_list_payment"));
    QTest::mouseClick(panel->btSave, Qt::LeftButton);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
    QCOMPARE(count(QStringLiteral("select count(*) from scs_sp_account_line_oplata where scs_sp_account_id = 9620")), 1);
    const QString lineId = value(QStringLiteral("select scs_sp_account_line_oplata_id from scs_sp_account_line_oplata")).toString();
    QCOMPARE(value(QStringLiteral("select psum from scs_sp_account_line_oplata")).toDouble(), 120.0);
    QCOMPARE(count(QStringLiteral("select count(*) from ") + salesOfLine(lineId)), 1);
    QCOMPARE(value(QStringLiteral("select psum_fare from ") + salesOfLine(lineId)).toDouble(), 120.0);
    QCOMPARE(value(QStringLiteral("select opl_psum_curr from scs_sp_account where scs_sp_account_id = 9620")).toDouble(), 120.0);
    // The frame counts one line, so saving replaced the line being entered and did not add a
    // second one.
    QCOMPARE(frame->FDataset()->RecordCount(), 1);
    // the row shows 120 paid and 300 − 120 = 180 due
    QAbstractItemModel *model = form->DBGrid()->view()->model();
    // The row is asked from the grid because reading the list again after the save may have moved
    // it. The paid and the due sums are then read from the row that is current now.
    const int shown = form->DBGrid()->view()->currentIndex().row();
    QCOMPARE(model->index(shown, form->DBGrid()->columnByName(QStringLiteral("OplPsumCurr"))).data().toDouble(), 120.0);
    QCOMPARE(model->index(shown, form->DBGrid()->columnByName(QStringLiteral("PSumRent"))).data().toDouble(), 180.0);
    saveScreenshot(form, QStringLiteral("scs_sp_account_agent_list"));

    // "Оплата": the invoice's payment list, closed with OK
    int opened = -1;
    QString seen;
    answerModal([&opened, &seen](QWidget *modal) {
        // The class name is noted for any window that appears. For a message box its text is
        // added, so a failed comparison shows at once what came up instead of the payment list.
        seen = QString::fromLatin1(modal->metaObject()->className());
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            seen += QLatin1Char(' ') + box->text();
        if (auto *dialog = qobject_cast<TFormScsSpAccountDlgAgentAccountDlg *>(modal)) {
            opened = dialog->PaymentLines()->Count();
            saveScreenshot(dialog, QStringLiteral("scs_sp_account_agent_list_oplata"));
            QTest::mouseClick(dialog->btnOk(), Qt::LeftButton);
        } else {
            modal->close();
        }
    });
    form->btOplata->trigger();
    QCOMPARE(seen, QStringLiteral("TFormScsSpAccountDlgAgentAccountDlg"));
    QCOMPARE(opened, 1);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));

    // "Удалить" answered Yes: the line and its cashier sale go, nothing is paid
    answerYes = true;
    // One button serves the pages of the panel, and the page in front decides what it deletes:
    // here the payment, in deletingAServiceFromThePanelRecountsTheInvoice() a service.
    QTest::mouseClick(panel->btDelete, Qt::LeftButton);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
    QCOMPARE(count(QStringLiteral("select count(*) from scs_sp_account_line_oplata")), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from ") + salesOfLine(lineId)), 0);
    QCOMPARE(value(QStringLiteral("select opl_psum_curr from scs_sp_account where scs_sp_account_id = 9620")).toDouble(), 0.0);
}

void TestScsSpAccountAgent::theAgentDialogRefusesAnEarlierPayment()
{
    // a payment of 04.03.2024 on the invoice of 05.03.2024
    exec(QStringLiteral("INSERT INTO scs_sp_account_line_oplata (scs_sp_account_line_oplata_id, scs_sp_account_id, cur_fare_id, "
                        "currency_id, psum, psum_curr_opl, kurs, scs_type_pay_id, add_dat) VALUES (9697, 9620, 9901, 9901, 50, 50, 1, 9601, '2024-03-04')"));
    env->session()->Commit();
    owner.reset(TPDObject::CreateById(&TpdScsSpAccountAgent::staticMetaObject, env->session(), oid(Invoice)));
    params = std::make_unique<TParamsEdit>(owner.get(), TParamsEdit::mdEdit, env->session());
    // The dialog is local while its parameters and document are members. It is thus gone before
    // cleanup() deletes them, also when a check fails and leaves the test early.
    std::unique_ptr<TFormBaseDB> dialog(
        TFormBaseDB::CreateWithParams(&TFormScsSpAccountDlgAgent::staticMetaObject, params.get(), QStringLiteral("DEF")));
    auto *agent = qobject_cast<TFormScsSpAccountDlgAgent *>(dialog.get());
    QVERIFY(agent);
    agent->LoadDetails();
    agent->show();
    QVERIFY(QTest::qWaitForWindowExposed(agent));
    QVERIFY(agent->windowTitle().startsWith(QStringLiteral("Инвойс агента/Agent invoice")));
    QCOMPARE(agent->TicketListType(), 6);
    QCOMPARE(agent->edPeopleClient->EditLabel()->text(), QStringLiteral("Сотрудник"));
    QVERIFY(agent->FrameServices->isVisibleTo(agent));
    DataGrid *tickets = agent->DBGrid();
    // Columns are found by name and not by position, because a user's layout or a new column may
    // shift them.
    QCOMPARE(tickets->column(tickets->columnByName(QStringLiteral("LinesAccounts"))).caption, QStringLiteral("Номер билета"));
    QVERIFY(tickets->column(tickets->columnByName(QStringLiteral("KodAvia"))).visible);
    QCOMPARE(tickets->column(tickets->columnByName(QStringLiteral("KodAvia"))).caption, QStringLiteral("А/К"));
    QVERIFY(!tickets->column(tickets->columnByName(QStringLiteral("KodAgent"))).visible);
    saveScreenshot(agent, QStringLiteral("scs_sp_account_agent_dialog"));
    // The dialog is not given the payment; Validate() has to find it by the invoice. The refusal
    // uses the same text as the payment dialog, so the rule holds for payments that came in by
    // another way too.
    QVERIFY(!agent->Validate());
    QCOMPARE(messages, QStringList {ScsAgentPayDateText()});
    // dated the work day it passes that check
    messages.clear();
    exec(QStringLiteral("update scs_sp_account_line_oplata set add_dat = '2024-03-06' where scs_sp_account_line_oplata_id = 9697"));
    env->session()->Commit();
    // The result is left aside, since other rules may still refuse this invoice. What counts is
    // that the date text is missing. The dialog stayed open while the row was changed, so the
    // payments have to be read afresh for each check.
    agent->Validate();
    QVERIFY(!messages.contains(ScsAgentPayDateText()));
    dialog.reset();
}

void TestScsSpAccountAgent::theDemoInvoiceOpensWithItsServicesAndPayments()
{
    // what the demo rows take from the other modules' demo rows
    for (const char *row : {
             "INSERT INTO tree (tree_id, parent_id, name) VALUES (-914000, NULL, 'Продажа билетов')",
             "INSERT INTO currency (currency_id, kod, name, round_to, koef) VALUES (-2, 'USD', 'Доллар США', 2, 1)",
             "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name) VALUES (-1, 'CA1', 'CA1', 91, 'Наличные')",
             "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name) VALUES (-2, 'CC1', 'CC1', 92, 'Карта')",
             "INSERT INTO people (id, name) VALUES (-1, 'Кассиров')",
             "INSERT INTO employes (id, kod, people_id, pdr_id, is_mol) VALUES (-1, 'DEMO', -1, 9451, 1)",
             "INSERT INTO scs_report_to_airline (scs_report_to_airline_id, mol_id, pdr_id, num, dat_begin, dat_end, status) "
             "VALUES (-914101, -1, 9451, 2, CURRENT_DATE, CURRENT_DATE, 1)",
         })
        exec(QString::fromUtf8(row));
    // The demo script is run from the source tree as it stands, on top of the rows it expects from
    // elsewhere. A change to the script that breaks the figures or the links below shows here.
    QFile file(sourceDir() + QStringLiteral("/sales/office/schema/demo_agent.ib.sql"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QString script = QString::fromUtf8(file.readAll());
    // Comments are cut out first, because a semicolon inside one would split a statement in the
    // wrong place. Each opening mark must have its closing one, and the 2 removes the closing mark
    // as well.
    for (int from; (from = script.indexOf(QLatin1String("/*"))) >= 0;)
        script.remove(from, script.indexOf(QLatin1String("*/"), from) + 2 - from);
    // The split is a plain one, so the script must not have a semicolon inside a quoted text.
    // Pieces that are only blank, such as the end of the file, are skipped.
    for (const QString &statement : script.split(u';', Qt::SkipEmptyParts))
        if (!statement.trimmed().isEmpty())
            exec(statement.trimmed());
    env->session()->Commit();
    // the services 2 × 30 and 140: 200 with 10 of VAT; paid 120 and 50, each with its sale record
    QCOMPARE(value(QStringLiteral("select sum(psum) from scs_sp_account_line_dop_uslugi where scs_sp_account_id = -917001")).toDouble(), 200.0);
    QCOMPARE(value(QStringLiteral("select sum(psum_curr_opl) from scs_sp_account_line_oplata where scs_sp_account_id = -917001")).toDouble(), 170.0);
    // The join uses the same link as salesOfLine(): rem2 of the sale is the id of the payment line
    // as text. Two matches mean that both demo payments have their sale.
    QCOMPARE(count(QStringLiteral("select count(*) from scs_sale s join scs_sp_account_line_oplata l "
                                  "on s.rem2 = cast(l.scs_sp_account_line_oplata_id as varchar(20))")), 2);
    std::unique_ptr<TpdScsSpAccountAgent> invoice(static_cast<TpdScsSpAccountAgent *>(
        TPDObject::CreateById(&TpdScsSpAccountAgent::staticMetaObject, env->session(), oid(-917001))));
    QVERIFY(invoice->HasID());
    // The paid sum stored on the invoice must equal the sum of its payments, 120 + 50 = 170. The
    // program would keep them equal; the script has to do it by hand.
    QCOMPARE(invoice->OplPsumCurr(), 170.0);
    std::unique_ptr<TpdScsAgentSpAccountLineOplataList> lines(
        TpdScsAgentSpAccountLineOplataList::CreateByAccount(env->session(), invoice->GetID()));
    QCOMPARE(lines->Count(), 2);
    // The count above shows that the sales exist. This asks the program's own function for each
    // line, which also covers how it recognises a posted payment.
    for (int i = 0; i < lines->Count(); ++i)
        QVERIFY(ScsAgentPaymentPosted(lines->GetItem(i)));
    // The invoice passes to the member, so it outlives the dialog and is deleted by cleanup()
    // after the parameters. The local pointer is empty from here on.
    owner.reset(invoice.release());
    params = std::make_unique<TParamsEdit>(owner.get(), TParamsEdit::mdEdit, env->session());
    std::unique_ptr<TFormBaseDB> dialog(
        TFormBaseDB::CreateWithParams(&TFormScsSpAccountDlgAgent::staticMetaObject, params.get(), QStringLiteral("DEF")));
    auto *agent = qobject_cast<TFormScsSpAccountDlgAgent *>(dialog.get());
    QVERIFY(agent);
    agent->LoadDetails();
    agent->show();
    QVERIFY(QTest::qWaitForWindowExposed(agent));
    QCOMPARE(agent->FrameServices->FDataset()->RecordCount(), 2);
    saveScreenshot(agent, QStringLiteral("scs_sp_account_agent_demo"));
    dialog.reset();
}

void TestScsSpAccountAgent::deletingAServiceFromThePanelRecountsTheInvoice()
{
    // a fee of 60 with 10 of VAT inside and a booking of 140 without VAT beside the ticket of 200
    exec(QStringLiteral("INSERT INTO scs_sp_account_line_dop_uslugi (scs_sp_account_line_dop_uslugi, scs_sp_account_id, "
                        "scs_sp_uslugi_id, info, kol, cost, percent_nds, psum_nds, tax_percent, psum_tax, psum) "
                        "VALUES (9698, 9620, 9653, 'Сбор', 1, 60, 20, 10, 0, 0, 60)"));
    // This service carries no VAT, so once the fee is deleted no VAT may be left on the invoice.
    exec(QStringLiteral("INSERT INTO scs_sp_account_line_dop_uslugi (scs_sp_account_line_dop_uslugi, scs_sp_account_id, "
                        "scs_sp_uslugi_id, info, kol, cost, percent_nds, psum_nds, tax_percent, psum_tax, psum) "
                        "VALUES (9699, 9620, 9652, 'Гостиница', 1, 140, 0, 0, 0, 0, 140)"));
    // the ticket's line as an executive account keeps it: 200 not subject to VAT
    exec(QStringLiteral("update scs_sp_account_line set psum_curr = 0, percent_nds = 0, psum_nds_curr = 0, "
                        "psum_nobl_nds_curr = 200 where scs_sp_account_line_id = 9625"));
    TFormScsSpAccountAgent *form = openAgentList();
    auto *panel = qobject_cast<TFormScsSpAccountAdapterAgent *>(form->LinesPanel()->Dialog());
    QVERIFY(panel);
    QCOMPARE(panel->Invoice()->GetID(), oid(Invoice));
    panel->pcPages->setCurrentWidget(panel->tsServices);
    TPDListDataset *services = panel->FrameServices->FDataset();
    QCOMPARE(services->RecordCount(), 2);
    // The comma makes each row current before its id is compared, so the loop ends with the wanted
    // service selected for the button. If it is not found the last row stays current, and the
    // check below stops the test before the wrong service is deleted.
    for (int i = 0; i < services->RecordCount(); ++i)
        if (services->SetCurrentRow(i), services->GetCurrentObject()->GetID() == oid(9698))
            break;
    QCOMPARE(services->GetCurrentObject()->GetID(), oid(9698));
    saveScreenshot(form, QStringLiteral("scs_sp_account_agent_list_services"));
    answerYes = true;
    // The new total has to be built from the remaining lines, not by subtracting the deleted one.
    // The stored total was 300 and never matched the lines, so subtracting 60 would give 240,
    // while the lines give 200 + 140 = 340.
    QTest::mouseClick(panel->btDelete, Qt::LeftButton);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
    QCOMPARE(count(QStringLiteral("select count(*) from scs_sp_account_line_dop_uslugi where scs_sp_account_id = 9620")), 1);
    QCOMPARE(services->RecordCount(), 1);
    // the ticket's 200 and the booking's 140: 340 to pay, of which 140 for services, no VAT left
    QCOMPARE(number(QStringLiteral("select psum_s_nds_curr from scs_sp_account where scs_sp_account_id = 9620")), 340.0);
    // The only VAT was the 10 inside the deleted fee, so the column must fall to zero together
    // with it.
    QCOMPARE(number(QStringLiteral("select psum_nds_curr from scs_sp_account where scs_sp_account_id = 9620")), 0.0);
}

// The macro supplies main() with a QApplication, which the widgets need. The .moc file is included
// below it because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestScsSpAccountAgent)
#include "tst_scs_sp_account_agent.moc"
