// The executive accounts on a real database, driven through their windows: the lines of an account
// (the limit of lines, the tickets added from the ticket list, a line of a closed cashier report),
// the amounts of a line, the head's checks and the organisation looked up by its typed name, the
// closed account's entries, the list types, the administrator's repair commands, the transfer to
// a new account and the blank-number dialog. Screenshots go to the build folder.
#include <sales/office/windows/sales_office_windows.h>
#include <sales/office/windows/scs_sp_account.h>
#include <sales/office/windows/scs_sp_account_adapter.h>
#include <sales/office/windows/scs_sp_account_dlg.h>
#include <sales/office/windows/scs_sp_account_num_bso.h>

#include <sales/office/sales_office.h>
#include <sales/office/scs_office_hooks.h>
#include <sales/reports/sales_reports.h>

#include <finance/model/fin_money_control.h>
#include <flow/flow.h>
#include <flow/flow_factory.h>
#include <flow/flow_operations.h>
#include <flow/windows/flow_dlg_registry.h>
#include <refbooks/refbooks.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>
#include <sales/model/sales_model.h>
#include <sales/model/scs_sale.h>
#include <sales/model/scs_sp_account.h>

#include <forms/base/form_base_mdi.h>
#include <forms/base/params_edit.h>
#include <forms/controls/brx_db_controls.h>
#include <forms/controls/labeled_edits.h>
#include <forms/grid/data_grid.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/lists/form_adapters.h>
#include <forms/lists/form_base_db_grid_dlg.h>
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
#include <core/system/sys_common.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_user_group.h>

#include <testing/widget_test.h>
#include <sales/office/tests/scs_office_test_fixture.h>
#include <sales/office/tests/scs_office_widget_testing.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <memory>

using namespace zelmar::testing;

namespace {

// The ids in this block are written again as literals in AccountRows, and several also stand in
// the expected values of the cases. A changed number has to be changed in those places together,
// or the inserts refer to rows that do not exist.
constexpr int Usd = 9902;
constexpr int OrgClient = 9402, OrgBeta = 9403;
constexpr int ProcAccount = 7201, ProcAccountNew = 7202;
constexpr int PayInvoice = 9611, PayCash = 9601;
constexpr int ReportOpen = 9661, ReportClosed = 9662;
constexpr int Mol = 9501;
// The account of most cases: number 7 of 05.03.2024 in USD to Аэро-Клиент.
constexpr int Account = 9101;
// The day goes between quotes straight into the insert of addAccount, so it keeps the ISO form. It
// is the same day as the work date set in init and as the open cashier report 9661. The case of
// the ticket list expects it back as QDate(2024, 3, 5).
const char AccountDay[] = "2024-03-05";

// The transfer stand-in, registered only while no procedure of the name exists: a new account in
// the next process made the child of the old one (the lines move with it), the transfer dialog,
// and on OK the old account off its balance record and the new one closed; on cancel the session
// rolled back.
void registerTransferStandIn()
{
    TFlowExportFactory *factory = TFlowExportFactory::Instance();
    // init calls this function before each case. A name already in the factory ends the call here,
    // so the procedure is not registered a second time and one that is already there is not
    // replaced.
    if (factory->FindItem(QLatin1String(TFormScsSpAccount::TransferProcName)))
        return;
    factory->RegisterProc(
        QLatin1String(TFormScsSpAccount::TransferProcName),
        [](TDMSession *session, const QString &, TPDObject *document, TObjectID, TObjectID nextId,
           TpdProcessOut *) -> TObjectID {
            // The cast is unchecked. It relies on the class given at the registration below,
            // TpdScsSpAccount, being the class of the document handed in.
            auto *old = static_cast<TpdScsSpAccount *>(document);
            auto made = std::make_unique<TpdScsSpAccount>(session);
            // The process, date, organisation and parent are filled in before the dialog opens, so
            // the cashier starts from the old account's values and may change them there. The
            // transfer case does this with the organisation and expects the changed one in the new
            // account.
            made->SetFlowProcessInID(nextId);
            made->SetDat(old->Dat());
            made->SetOrgId(old->OrgId());
            made->SetAccountParentId(old->GetID());
            // A false result is the cancelled dialog. The rollback undoes what the session has
            // pending, the null id tells the caller that no account came of it, and the unique_ptr
            // frees the unsaved object.
            if (!ScsOfficeHooks().TransferAccount(session, made.get(), nextId)) {
                session->Rollback();
                return TObjectID();
            }
            // An account that was never put on the balance has a null record id and nothing to
            // drop. The account of the transfer case is of this kind, as addAccount writes null by
            // default.
            if (!old->MoneyControlID().isNull())
                old->DropMoneyControl();
            // The status turns to 2, which the cases use for a closed account, only after the
            // dialog was accepted. The object dies when the procedure returns, so it must be saved
            // here, and its id is what the caller gets.
            made->SetStatus(2);
            made->Save();
            return made->GetID();
        },
        QStringLiteral("Переброска (замена теста)"), &TpdScsSpAccount::staticMetaObject, QStringLiteral("$Revision:1.0$"));
}

// The rows of every case: currencies, the agency and the clients, the cashier, the accounts'
// processes with the transfer's out-procedure, the pay types, an open and a closed cashier report.
const QList<const char *> AccountRows {
             "INSERT INTO currency (currency_id, kod, name, round_to, koef) VALUES (9901, 'BYR', 'Бел. рубль', 2, 1)",
             "INSERT INTO currency (currency_id, kod, name, round_to, koef) VALUES (9902, 'USD', 'Доллар США', 2, 1)",
             "INSERT INTO org (org_id, name) VALUES (9401, 'Агентство')",
             "INSERT INTO org (org_id, name) VALUES (9402, 'Аэро-Клиент')",
             "INSERT INTO org (org_id, name) VALUES (9403, 'Бета-Тур')",
             "INSERT INTO org (org_id, name) VALUES (9404, 'Аэро-Сервис')",
             "INSERT INTO pdr (pdr_id, name, org_id) VALUES (9451, 'Касса', 9401)",
             "INSERT INTO people (id, name) VALUES (9551, 'Иванова')",
             "INSERT INTO employes (id, kod, people_id, pdr_id, is_mol) VALUES (9501, 'KASSIR', 9551, 9451, 1)",
             "INSERT INTO flow_type (flow_type_id, name, kod) VALUES (9801, 'Приход', 1)",
             "INSERT INTO task (task_id, name) VALUES (9521, 'Расчёты')",
             "INSERT INTO sequences (id, name, fvalue) VALUES (8011, 'NACCOUNT', 20)",
             "INSERT INTO flow_process_in (id, kod, name, flow_type_id, pd_class, is_loged, form, sequences_id, task_id) "
             "VALUES (7201, 'ACC', 'Исполнительные счета', 9801, 'TpdScsSpAccount', 0, 'TFormScsSpAccountDlg', 8011, 9521)",
             "INSERT INTO flow_process_in (id, kod, name, flow_type_id, pd_class, is_loged, form, sequences_id, task_id) "
             "VALUES (7202, 'ACCNEW', 'Переброшенные счета', 9801, 'TpdScsSpAccount', 0, 'TFormScsSpAccountTransferDlg', "
             "8011, 9521)",
             "INSERT INTO flow_process_in (id, kod, name, flow_type_id, pd_class, is_loged, form) "
             "VALUES (7203, 'SALE', 'Продажа билетов', 9801, 'TpdSaleSP', 0, 'TFormScsSpSaleDlgShot')",
             "INSERT INTO flow_process_out (id, type_object, process_in_id, name, proc_export, kod_next_process, disable) "
             "VALUES (7211, 0, 7201, 'Переброска', 'TransferMoneyControl', 'ACCNEW', 0)",
             "INSERT INTO fin_contract (contract_id, type_zap, num, dat, num_contract, org_kontr_id, currency_id) "
             "VALUES (9770, 1, 1, '2024-01-02', '12', 9402, 9902)",
             "INSERT INTO scs_type_operation (id, kod, code, name) VALUES (9701, 'S', 1, 'Продажа')",
             "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name, type_kassa_check, is_create_invoice) "
             "VALUES (9601, 'CA', 'CA', 1, 'Наличные', 1, 0)",
             "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name, type_kassa_check, is_create_invoice) "
             "VALUES (9611, 'IN', 'IN', 1, 'По счёту', 0, 1)",
             "INSERT INTO scs_report_to_airline (scs_report_to_airline_id, mol_id, org_id, pdr_id, in_report, kol_bso, "
             "dat_begin, dat_end, status, num) VALUES (9661, 9501, 9401, 9451, 0, 0, '2024-03-05', '2024-03-05', 1, 1)",
             "INSERT INTO scs_report_to_airline (scs_report_to_airline_id, mol_id, org_id, pdr_id, in_report, kol_bso, "
             "dat_begin, dat_end, status, num) VALUES (9662, 9501, 9401, 9451, 0, 0, '2024-03-04', '2024-03-04', 2, 2)",
};

// Types the text into the edit key by key as a keyboard of any layout does (the key clicks of Qt
// Test know only ASCII), then moves the focus on so that the edit's exit steps run.
void typeAndLeave(QLineEdit *edit, const QString &text, QWidget *next)
{
    // Keys go to the edit that has the focus, and leaving it later counts only if it was entered
    // first. The selection lets the single Delete key remove the whole old text through the edit's
    // own key handling, and clear() empties whatever might remain.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    edit->clear();
    // A line edit inserts the text an event carries, not its key code. Each character therefore
    // travels as the text of a press with Qt::Key_unknown, which works for Cyrillic as well.
    // sendEvent delivers at once, so the events may live on the stack.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(edit, &release);
    }
    // Moving the focus makes the edit lose it, which starts its exit steps. The events are then
    // processed so that queued work is done before the caller looks at the result.
    next->setFocus();
    QCoreApplication::processEvents();
}

} // namespace

// One object of this class serves all the cases. init builds an environment with the rows of
// AccountRows, a case adds its sales, accounts and lines by plain SQL, opens a window through
// openAccount, openList or openTaskList, and compares the recorded messages, questions and choices
// and the stored rows. The helpers commit what they insert, so a rollback inside a case does not
// take its preparation away.
class TestScsSpAccount : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestScsSpAccount() : ListFormFixture(QStringLiteral("scs_sp_account_plain")) { }

private Q_SLOTS:
    // Qt Test runs init before and cleanup after each test function, and for a function with a
    // _data slot around each of its rows. A row of data therefore starts from a new environment as
    // well.
    void init();
    void cleanup();

    void theRegistryKnowsTheWindows();
    void aLineBeyondTheLimitIsRefusedButTheListAddsAll();
    void withoutTheTicketBookNothingIsAdded();
    void theLineAmountsFollowTheRate_data();
    void theLineAmountsFollowTheRate();
    void aLineOfAClosedCashierReportIsKept();
    void anIncompleteHeadIsRefused();
    void theTypedOrganisationIsLookedUp_data();
    void theTypedOrganisationIsLookedUp();
    void aClosedAccountKeepsOnlyItsEntries();
    void theListTypesGiveTheirAccounts();
    void agreeingAccountsOnlySayTheyAgree();
    void aDisagreeingAccountIsRebalancedAfterOneQuestion();
    void theRollbackTakesTheAccountOffItsRecord();
    void theRollbackOfSeveralTakesOffTheSharersOfARecord();
    void aNonAdministratorIsRefusedEveryRepair_data();
    void aNonAdministratorIsRefusedEveryRepair();
    void aTransferMovesTheLinesToAClosedNewAccount();
    void aCancelledTransferChangesNothing();
    void theBlankNumberMustChange_data();
    void theBlankNumberMustChange();
    void theCardVariantKeepsTheContractOfABalancedAccount();
    void theLinesPanelFollowsTheCurrentAccount();
    void theListRefreshesOnActivationUntilSwitchedOff();
    void aLineOpensItsTicketInViewMode();

private:
    // Adds a ticket together with its one payment. The defaults give a ticket of 100 without VAT,
    // commission or other charges, paid by invoice and standing in the open cashier report.
    void addSale(int id, int payId, int payType = PayInvoice, int report = ReportOpen, double percentNds = 0,
                 double fare = 100, double total = 100, double spKomis = 0, double other = 0);
    // A moneyControl of 0 means no balance record and is stored as null. The sums start at zero,
    // and cases that need amounts set them by an update afterwards.
    void addAccount(int id, int status, double num = 7, const char *dat = AccountDay, int moneyControl = 0);
    void addLine(int id, int account, int payId);
    // The returned pointer belongs to the member dialog and is valid until the next call or
    // cleanup. An id of 0 opens a new, empty account of process 7201.
    TFormScsSpAccountDlg *openAccount(int id, int mode = TParamsEdit::mdEdit,
                                      const QMetaObject *cls = &TFormScsSpAccountDlg::staticMetaObject);
    // The returned form belongs to the member list, so a second call makes the earlier pointer
    // invalid.
    TFormScsSpAccount *openList(int listType, const QVariant &param = QVariant());
    // The list of type 1 from the tree node 11003 that the accounts' process names.
    TFormScsSpAccount *openTaskList();
    // Reads the account anew from the database and leaves the object to the caller.
    std::unique_ptr<TpdScsSpAccount> loadAccount(int id);
    // The account closed onto the balance by "CloseAccount", committed.
    void putOnBalance(int id);
    // The user stays owned by kept, so the pointer may be given to ActiveUser() until cleanup.
    TpdUserGroup *userInGroup(const QString &name, const QString &group);
    int lineCount(int account);
    // The state is asked from the database support of the edit and not from the widget, so one
    // helper serves the different kinds of edits in the dialog.
    bool readOnly(QWidget *edit) { return TbrxDBSupport::Of(edit)->ReadOnly(); }

    // Warnings and information texts both land here, in the order shown. An empty list at the end
    // of a case therefore means that neither kind appeared.
    QStringList messages;
    QStringList questions;
    // The reply given to each question while a case runs. init sets it back to true.
    bool answerYes = true;
    // The requests made to the reference book chooser, in order. They are recorded even when the
    // choice is then cancelled.
    QList<TNsiChoice> choices;
    // The queued replies of the chooser, taken from the front, one for each request. With nothing
    // queued the chooser behaves as if it were cancelled.
    QList<QVariant> answers;
    // The handlers that were in force before init. cleanup puts them back, because the ones set by
    // init hold a pointer to this object.
    TShowMessageHandler previousMessages;
    TShowInfoHandler previousInfo;
    TAskYesNoHandler previousAsk;
    TSelectFromNsiHandler previousChooser;
    // Owns the objects made by userInGroup. They have to outlive the time in which one of them is
    // the active user.
    std::vector<std::unique_ptr<QObject>> kept;
    // params is built on the raw pointer of account, and dialog on that of params. They must be
    // released in the order dialog, params, account.
    std::unique_ptr<TpdScsSpAccount> account;
    std::unique_ptr<TParamsEditFlow> params;
    std::unique_ptr<TFormBaseDB> dialog;
    std::unique_ptr<TFormBaseDBGrid> list;
    // The list form gets this object as a raw pointer, so the form has to go first. Both cleanup
    // and the two functions that open a list keep to that order.
    std::unique_ptr<TParamsDBGrid> listParams;
};

void TestScsSpAccount::init()
{
    // On failure the macro leaves init at once, with the message of the environment, and none of
    // the steps below run. They need the session and the tables that are made here.
    QVERIFY2(MakeScsOfficeEnv(*this, ScsOfficeSqlFolders, AccountRows, [] { RegisterSalesReportsClasses(); }),
             qPrintable(env->errorString()));
    RegisterSalesOfficeWindows();
    registerTransferStandIn();
    TDMSession *s = env->session();
    s->Commit();
    // The national currency is BYR (9901), while the accounts and tickets of the cases are in USD
    // (9902).
    SetNdeCurrencyID(s, TObjectID::fromInt(9901));
    // The accountable person 9501 belongs to sub-division 9451 in AccountRows. The case of the
    // incomplete head expects a new account to take exactly this sub-division.
    std::unique_ptr<TpdMol> mol(new TpdMol(s));
    mol->Load(TObjectID::fromInt(Mol));
    SetCurrentMol(s, mol.get());
    std::unique_ptr<TpdOrg> own(new TpdOrg(s));
    own->Load(TObjectID::fromInt(9401));
    SetCurrentOrg(s, own.get());
    // The work date is the day of most accounts and tickets and of the open cashier report. The
    // closed report lies one day earlier.
    SetDateWork(s, TDateTime::fromDate(QDate(2024, 3, 5)));
    // Some cases and a cancelled transfer roll the session back. Whatever was set up here has to
    // be committed before that, or it would be lost in the middle of a case.
    s->Commit();
    // the ticket list's node, which "Добавить списком" needs
    env->addNode(env->testFolderId(), QStringLiteral("Продажи"), 10101);
    // The tree is read again after its nodes change, so that the windows find the new node. The
    // case that deletes node 10101 does the same.
    env->reloadTree();
    // The recording members outlive a case, because Qt Test keeps the same object. Without this,
    // the texts and unused answers of one case would show up in the next.
    messages.clear();
    questions.clear();
    choices.clear();
    answers.clear();
    answerYes = true;
    // From here on texts and questions are recorded instead of being shown. The lambdas capture
    // this, so they must not stay installed longer than the object lives.
    previousMessages = SetShowMessageHandler([this](const QString &text) { messages << text; });
    previousInfo = SetShowInfoHandler([this](const QString &text) { messages << text; });
    previousAsk = SetAskYesNoHandler([this](const QString &text, TQuestionKind) {
        questions << text;
        return answerYes;
    });
    // The request is stored before the answer is looked for, so a case can check what was asked
    // even when it queued no answer. In that event value stays untouched and false is returned, as
    // after a cancel.
    previousChooser = SetSelectFromNsiHandler([this](const TNsiChoice &choice, QVariant &value) {
        choices << choice;
        if (answers.isEmpty())
            return false;
        value = answers.takeFirst();
        return true;
    });
}

void TestScsSpAccount::cleanup()
{
    // The windows go before the params and the account they were built on, and all of these before
    // the environment, whose session they use.
    dialog.reset();
    params.reset();
    account.reset();
    list.reset();
    listParams.reset();
    // The active user may be one of the objects in kept, so the pointer is moved away before they
    // are deleted. env is checked because init may have failed before there was one.
    ActiveUser() = env ? env->admin() : nullptr;
    kept.clear();
    SetShowMessageHandler(previousMessages);
    SetShowInfoHandler(previousInfo);
    SetAskYesNoHandler(previousAsk);
    SetSelectFromNsiHandler(previousChooser);
    // The window classes are withdrawn after the windows themselves are gone, and dropEnv comes
    // last since the objects released above depend on the environment.
    UnregisterSalesOfficeWindows();
    dropEnv();
}

// Writes the ticket and its payment directly into the tables, without the checks of the sale
// windows, so a case can have any mix of amounts and reports.
void TestScsSpAccount::addSale(int id, int payId, int payType, int report, double percentNds, double fare,
                               double total, double spKomis, double other)
{
    // The ticket number is 6281000000 plus the id, so sale 9001 has the number 6281009001, which
    // the case of the amounts expects as the text of the line. The sum is a double because it does
    // not fit into a 32-bit int, and the format 'f' with 0 digits keeps it free of an exponent.
    // Process 7203 supplies the form that the last case expects to be opened.
    exec(QStringLiteral("insert into scs_sale (scs_sale_id, num, sabre_num, dat, cur_fare_id, type_operation_id, "
                        "flow_process_in_id, ticket_status, scs_report_to_kassir_id, kod_avia, fio_pass, orig_dist, "
                        "percent_nds, psum_fare, psum_total, psum_spkomis, psum_other_charges, mol_id, e_ticket) "
                        "values (%1, %2, '%2', '2024-03-05', %3, 9701, 7203, 4, %4, '628', 'PASSENGER/%1', 'MSQ-VNO', "
                        "%5, %6, %7, %8, %9, 9501, 1)")
             .arg(id)
             .arg(6281000000.0 + id, 0, 'f', 0)
             .arg(Usd)
             .arg(report)
             .arg(percentNds)
             .arg(fare)
             .arg(total)
             .arg(spKomis)
             .arg(other));
    // The payment covers the whole ticket: psum and psum_fare both take the total, in USD at a
    // rate of 1. The lines of an account refer to this payment by payId and not to the sale.
    exec(QStringLiteral("insert into scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, psum, psum_fare, "
                        "kurs, mol_id) values (%1, %2, %3, %4, %5, %5, 1, 9501)")
             .arg(payId)
             .arg(id)
             .arg(payType)
             .arg(Usd)
             .arg(total));
    // Committed at once, so that a rollback in the case or in the tested window leaves the ticket
    // in place.
    env->session()->Commit();
}

// Writes the head of an account with the given status. In these cases 1 stands for an account in
// work and 2 for a closed one.
void TestScsSpAccount::addAccount(int id, int status, double num, const char *dat, int moneyControl)
{
    // Client 9402, contract 9770, a course of 1 and the blank number A-100 are the same for all
    // accounts. The blank number case relies on A-100, and the contract case on 9770. The number
    // is formatted without decimals so that the double 7 is written as 7.
    exec(QStringLiteral("insert into scs_sp_account (scs_sp_account_id, flow_process_in_id, status, num, dat, "
                        "currency_id, course, org_id, contract_id, psum_curr, psum_nds_curr, psum_s_nds_curr, "
                        "opl_psum_curr, num_bso, owner, money_control_id) values (%1, %2, %3, %4, '%5', %6, 1, %7, 9770, "
                        "0, 0, 0, 0, 'A-100', 'ADMIN', %8)")
             .arg(id)
             .arg(ProcAccount)
             .arg(status)
             .arg(num, 0, 'f', 0)
             .arg(QLatin1String(dat))
             .arg(Usd)
             .arg(OrgClient)
             .arg(moneyControl ? QString::number(moneyControl) : QStringLiteral("null")));
    env->session()->Commit();
}

// Puts the line in directly, past the limit of lines and the checks of the dialog. Its sums are
// zero and those of the head are left alone, so a case that looks at amounts adds its lines
// through the dialog instead.
void TestScsSpAccount::addLine(int id, int accountId, int payId)
{
    exec(QStringLiteral("insert into scs_sp_account_line (scs_sp_account_line_id, scs_sp_account_id, scs_pay_id, "
                        "lines_accounts, psum_curr, psum_s_nds_curr) values (%1, %2, %3, 'T%1', 0, 0)")
             .arg(id)
             .arg(accountId)
             .arg(payId));
    env->session()->Commit();
}

// Counts the rows in the table. The dataset of an open dialog may differ from this until OK has
// saved the lines.
int TestScsSpAccount::lineCount(int accountId)
{
    return plain(QStringLiteral("select count(*) from scs_sp_account_line where scs_sp_account_id = %1").arg(accountId))
        .toInt();
}

std::unique_ptr<TpdScsSpAccount> TestScsSpAccount::loadAccount(int id)
{
    // The cases change rows by plain SQL behind the back of the session's objects. Dropping the
    // caches first makes Load give the values of the table.
    env->session()->ClearCaches();
    auto loaded = std::make_unique<TpdScsSpAccount>(env->session());
    loaded->Load(TObjectID::fromInt(id));
    return loaded;
}

// Runs the closing procedure by its name, without a window. The callers set the sums of the
// account beforehand, since the balance record is made from them.
void TestScsSpAccount::putOnBalance(int id)
{
    std::unique_ptr<TpdScsSpAccount> acc = loadAccount(id);
    bool cancel = false;
    // The process id comes from the loaded account, so the procedure runs for the process the
    // account belongs to, which is 7201 for accounts from addAccount.
    TFlowCloseFactory::Instance()->Execute(QStringLiteral("CloseAccount"), acc.get(), acc->FlowProcessInID(), cancel);
    env->session()->Commit();
}

TFormScsSpAccountDlg *TestScsSpAccount::openAccount(int id, int mode, const QMetaObject *cls)
{
    // The dialog of an earlier call still points to the params and the account replaced below, so
    // it is destroyed before them. A case that opens a second dialog must use the new pointer from
    // then on.
    dialog.reset();
    account = std::make_unique<TpdScsSpAccount>(env->session());
    if (id)
        account->Load(TObjectID::fromInt(id));
    else
        account->SetFlowProcessInID(TObjectID::fromInt(ProcAccount));
    params = std::make_unique<TParamsEditFlow>(account.get(), mode, env->session());
    // cls selects the variant of the dialog. The cast that follows is used without a check, so cls
    // has to be TFormScsSpAccountDlg or a class derived from it.
    dialog.reset(TFormBaseDBGridDlg::CreateWithParams(cls, params.get(), QStringLiteral("DEF")));
    auto *d = qobject_cast<TFormScsSpAccountDlg *>(dialog.get());
    // The details are loaded before the window is shown, so the case finds the lines of the
    // account in the dataset as soon as it gets the pointer.
    d->LoadDetails();
    d->show();
    // Key clicks and the exit steps of the edits depend on the focus, and a widget gets the focus
    // only in the active window.
    d->activateWindow();
    // The function returns a value, so the QVERIFY macros, which return without one, cannot be
    // used in it. A window that does not appear only leaves a warning in the log.
    if (!QTest::qWaitForWindowExposed(d))
        qWarning("dialog not exposed");
    return d;
}

TFormScsSpAccount *TestScsSpAccount::openList(int listType, const QVariant &param)
{
    // The old form is destroyed before listParams is replaced, because it was created on that
    // object.
    list.reset();
    listParams = std::make_unique<TParamsDBGrid>();
    listParams->KeyField = QStringLiteral("ID");
    // The type and its parameter decide which accounts are read. What the parameter holds depends
    // on the type: a currency and a date for ListTypeInWork, the own bank account and an
    // organisation for ListTypeBankAcc.
    listParams->ListType = listType;
    listParams->ListParam = param;
    list.reset(TFormBaseDBGrid::CreateWithParams(&TFormScsSpAccount::staticMetaObject, listParams.get(), QString()));
    auto *form = qobject_cast<TFormScsSpAccount *>(list.get());
    form->ListType = listType;
    form->resize(1100, 600);
    form->show();
    QApplication::processEvents();
    // The refresh is started explicitly once the type is set, so the rows the case reads belong to
    // that type.
    form->Action(QStringLiteral("aRefresh"))->trigger();
    return form;
}

TFormScsSpAccount *TestScsSpAccount::openTaskList()
{
    // The node is made first because the update below needs its id. Each call adds another node,
    // and the cases call this function once.
    TpdTree *node = env->addNode(env->testFolderId(), QStringLiteral("Исполнительный счёт"), 11003,
                                 QStringLiteral("TFormScsSpAccount"), QStringLiteral("scs_sp_.bpl"));
    // Ties process 7201 to the node by its id and its number. This is how the list opened from the
    // node is connected with the accounts that addAccount writes.
    exec(QStringLiteral("update flow_process_in set tree_id = %1, tree_num = 11003 where id = %2")
             .arg(IDToStr(node->GetID()))
             .arg(ProcAccount));
    env->session()->Commit();
    // The process row and the tree are both in the database before the tree is read again and the
    // form is created from the node.
    env->reloadTree();
    list.reset();
    listParams = std::make_unique<TParamsDBGrid>();
    listParams->KeyField = QStringLiteral("ID");
    listParams->TreeNode = node;
    // Unlike openList, no type is given here: KeepListType leaves it to the form and its node.
    listParams->ListType = TFormBaseDBGrid::KeepListType;
    list.reset(TFormBaseDBGrid::CreateWithParams(&TFormScsSpAccount::staticMetaObject, listParams.get(), QString()));
    auto *form = qobject_cast<TFormScsSpAccount *>(list.get());
    form->resize(1100, 600);
    form->show();
    QApplication::processEvents();
    // The form may have opened its dataset while it was being shown. The refresh is run only when
    // it has not, so the rows are not read twice.
    if (!form->Dataset()->Active())
        form->Action(QStringLiteral("aRefresh"))->trigger();
    return form;
}

TpdUserGroup *TestScsSpAccount::userInGroup(const QString &name, const QString &groupName)
{
    TDMSession *s = env->session();
    // The group and the user are saved before the link between them, because the link stores their
    // ids.
    auto *group = new TpdUserGroup(s);
    group->SetName(groupName);
    group->SetGType(QLatin1String(TpdUserGroup::TypeGroup));
    group->Save();
    auto *user = new TpdUserGroup(s);
    user->SetName(name);
    user->SetGType(QLatin1String(TpdUserGroup::TypeUser));
    user->Save();
    auto *link = new TpdUserGroupMember(s);
    link->SetGroupID(group->GetID());
    link->SetMemberID(user->GetID());
    link->Save();
    s->Commit();
    // Ownership passes to kept only here, after the commit. The returned pointer remains valid
    // until cleanup clears the list.
    kept.emplace_back(group);
    kept.emplace_back(user);
    kept.emplace_back(link);
    return user;
}

// --- registration ----------------------------------------------------------------------------------

void TestScsSpAccount::theRegistryKnowsTheWindows()
{
    QCOMPARE(LookupFormClass(QStringLiteral("TFormScsSpAccount")), &TFormScsSpAccount::staticMetaObject);
    const struct
    {
        const char *name, *description;
    } dialogs[] = {{"TFormScsSpAccountDlg", "Исполнительный счет"},
                   {"TFormScsSpAccountDlgKredit", "Исп. счет по кред. карте"},
                   {"TFormScsSpAccountDlgVz", "Исп. счет (взаимозачет)"},
                   {"TFormScsSpAccountTransferDlg", "Переброска"}};
    for (const auto &d : dialogs) {
        // The dialog is looked up by the same name that flow_process_in.form holds in AccountRows
        // for processes 7201 and 7202, so a name that is not registered would leave those
        // processes without their window.
        const QMetaObject *cls = FindFlowDlgForm(QLatin1String(d.name), true);
        QVERIFY2(cls, d.name);
        // The descriptions are kept as entries of the form name=description. The class names are
        // plain ASCII, while the Russian texts are stored in UTF-8 and have to be decoded as such.
        QVERIFY(FlowDlgFormDescriptions().contains(QLatin1String(d.name) + u'=' + QString::fromUtf8(d.description)));
    }
    QVERIFY(ScsOfficeHooks().TransferAccount);
    // the variants' captions
    addAccount(Account, 1);
    // Only as many characters as the expected text has are compared, 28 here and 33 for the other
    // variant. What the title holds after them does not matter.
    QCOMPARE(openAccount(Account, TParamsEdit::mdEdit, &TFormScsSpAccountDlgKredit::staticMetaObject)->windowTitle().left(28),
             QStringLiteral("Исполнительный счёт (кредит)"));
    saveScreenshot(dialog.get(), QStringLiteral("scs_sp_account_dlg_kredit"));
    QCOMPARE(openAccount(Account, TParamsEdit::mdEdit, &TFormScsSpAccountDlgVz::staticMetaObject)->windowTitle().left(33),
             QStringLiteral("Исполнительный счёт (взаимозачёт)"));
    saveScreenshot(dialog.get(), QStringLiteral("scs_sp_account_dlg_vz"));
}

// --- lines -----------------------------------------------------------------------------------------

void TestScsSpAccount::aLineBeyondTheLimitIsRefusedButTheListAddsAll()
{
    // The limit is lowered to 2 before the dialog is opened, and the two lines added below fill it
    // exactly, so the very next line is one too many.
    SetConstValue(env->session(), QStringLiteral("MAX_ISP"), QStringLiteral("2"));
    env->session()->Commit();
    for (int i = 0; i < 4; ++i)
        addSale(9001 + i, 9021 + i);
    addAccount(Account, 1);
    addLine(9111, Account, 9021);
    addLine(9112, Account, 9022);
    TFormScsSpAccountDlg *d = openAccount(Account);
    QCOMPARE(d->Dataset()->RecordCount(), 2);
    d->DBGrid()->setFocus();
    // Insert asks for one new line. With 2 of 2 lines in use it must be refused with the message,
    // and no empty row may be left in the grid.
    QTest::keyClick(d->DBGrid(), Qt::Key_Insert);
    QCOMPARE(messages, QStringList {QStringLiteral("Кол-во линий больше чем в константах.")});
    QCOMPARE(d->Dataset()->RecordCount(), 2);
    messages.clear();

    // the list is not limited and keeps the order of the choice
    answers << QVariant(QVariantList {QVariant::fromValue(TObjectID::fromInt(9004)), QVariant::fromValue(TObjectID::fromInt(9003))});
    // Ctrl+Insert opens the ticket list. The answer names sale 9004 before 9003, against the order
    // of their ids, so that the order of the choice can be told from a sorted one.
    QTest::keyClick(d->DBGrid(), Qt::Key_Insert, Qt::ControlModifier);
    QCOMPARE(messages, QStringList());
    QCOMPARE(choices.size(), 1);
    const TNsiChoice &asked = choices.first();
    // Node 10101 is the one init added for the ticket list. The dialog asks for several tickets at
    // once, keyed by ID.
    QCOMPARE(asked.NodeNum, 10101);
    QCOMPARE(asked.KeyFields, QStringLiteral("ID"));
    QVERIFY(asked.MultiChoice);
    QCOMPARE(asked.ListType, 5);
    // The parameter narrows the ticket list to what fits the account: the first entry is null
    // here, then follow the currency, the day of the account and Приход, the name of flow type
    // 9801 that process 7201 refers to.
    const QVariantList param = asked.ListParam.toList();
    QCOMPARE(param.size(), 4);
    QVERIFY(VariantToObjectID(param.at(0)).isNull());
    QCOMPARE(param.at(1).value<TObjectID>(), TObjectID::fromInt(Usd));
    QCOMPARE(param.at(2).value<TDateTime>().toDateTime().date(), QDate(2024, 3, 5));
    QCOMPARE(param.at(3).toString(), QStringLiteral("Приход"));
    // The two existing lines and the two chosen ones make 4, twice the limit. This way of adding
    // is not held to MAX_ISP.
    QCOMPARE(d->Dataset()->RecordCount(), 4);
    saveScreenshot(d, QStringLiteral("scs_sp_account_dlg_lines"));
    QTest::mouseClick(d->btnOk(), Qt::LeftButton);
    QCOMPARE(messages, QStringList());
    QCOMPARE(d->result(), 1);
    // The number of lines is checked in the table after the commit, so it shows what OK has stored
    // and not what the grid displays.
    env->session()->Commit();
    QCOMPARE(lineCount(Account), 4);
    const QVariant first = plain(QStringLiteral("select scs_sp_account_line_id from scs_sp_account_line where scs_pay_id = 9024"));
    const QVariant second = plain(QStringLiteral("select scs_sp_account_line_id from scs_sp_account_line where scs_pay_id = 9023"));
    // Payment 9024 belongs to sale 9004, which was chosen first, so its line must have the smaller
    // id.
    QVERIFY(first.toLongLong() < second.toLongLong());
    // A payment taken into an account gets a note with the number and date of the account in
    // add_inf and the id of its line in add_num. Both are read back for the two payments just
    // added.
    for (const auto &[pay, line] : {std::pair {9024, first}, std::pair {9023, second}}) {
        QCOMPARE(plain(QStringLiteral("select add_inf from scs_pay where scs_pay_id = %1").arg(pay)).toString(),
                 QStringLiteral("Исполнительный счёт № 7 от 05.03.2024"));
        QCOMPARE(plain(QStringLiteral("select add_num from scs_pay where scs_pay_id = %1").arg(pay)).toString(),
                 QString::number(line.toLongLong()));
    }
}

void TestScsSpAccount::withoutTheTicketBookNothingIsAdded()
{
    addSale(9001, 9021);
    addAccount(Account, 1);
    // Removes the node that init added and reads the tree again before the dialog opens, so that
    // the search for the ticket list finds nothing.
    exec(QStringLiteral("delete from tree where num = 10101"));
    env->session()->Commit();
    env->reloadTree();
    TFormScsSpAccountDlg *d = openAccount(Account);
    // The answer is queued although it should not be used: if the chooser were opened after all, a
    // ticket would be added and the count below would show it.
    answers << QVariant(QVariantList {QVariant::fromValue(TObjectID::fromInt(9001))});
    d->aAddList->trigger();
    QCOMPARE(messages, QStringList {QStringLiteral("Не найден справочник № 10101")});
    QVERIFY(choices.isEmpty());
    QCOMPARE(d->Dataset()->RecordCount(), 0);
}

// --- amounts ---------------------------------------------------------------------------------------

void TestScsSpAccount::theLineAmountsFollowTheRate_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("other");
    QTest::addColumn<double>("pSum");
    QTest::addColumn<double>("pSumNds");
    QTest::addColumn<double>("scsPSum");
    // The total of the head is the sum of the three parts. At 20 % this is 100 + 20 + 35 = 155,
    // where the other charges of 7 do not enter. Without a rate the first two parts are 0 and the
    // third alone gives 162, the 7 included.
    QTest::addColumn<double>("withNds");
    // fare 120 of a total 150 with a special commission of 5 and other charges of 7
    // at 20 %: 120 - 20 * 120 / 120 = 100 without VAT, 20 VAT, 150 - 120 + 5 = 35 not subject to it
    QTest::newRow("rate 20") << 20.0 << 7.0 << 100.0 << 20.0 << 35.0 << 155.0;
    // without a rate nothing is subject to VAT: 5 + 150 + 7 = 162
    QTest::newRow("no rate") << 0.0 << 7.0 << 0.0 << 0.0 << 162.0 << 162.0;
}

void TestScsSpAccount::theLineAmountsFollowTheRate()
{
    QFETCH(double, rate);
    QFETCH(double, other);
    QFETCH(double, pSum);
    QFETCH(double, pSumNds);
    QFETCH(double, scsPSum);
    QFETCH(double, withNds);
    // The fixed values 120, 150 and 5 are the fare, the total and the special commission named in
    // the data. Only the rate and the other charges come from the row.
    addSale(9001, 9021, PayInvoice, ReportOpen, rate, 120, 150, 5, other);
    addAccount(Account, 1);
    TFormScsSpAccountDlg *d = openAccount(Account);
    // The list is wrapped in a QVariant of its own. Streamed directly into a QList<QVariant>, its
    // items would be appended one by one and count as separate answers.
    answers << QVariant(QVariantList {QVariant::fromValue(TObjectID::fromInt(9001))});
    d->aAddList->trigger();
    QCOMPARE(messages, QStringList());
    QTest::mouseClick(d->btnOk(), Qt::LeftButton);
    QCOMPARE(d->result(), 1);
    env->session()->Commit();
    // The line and the head are read again from the tables, so the sums compared below are the
    // stored ones and not those left in the objects of the dialog.
    env->session()->ClearCaches();
    // The line is looked up by its payment, as its own id was given out during saving and is not
    // known here. HasID then tells a found line from an empty object.
    std::unique_ptr<TpdScsSpAccountLine> line(TpdScsSpAccountLine::CreateByPayID(env->session(), TObjectID::fromInt(9021)));
    QVERIFY(line->HasID());
    QCOMPARE(line->AccountSum()->PSum(), pSum);
    QCOMPARE(line->AccountSum()->PSumNds(), pSumNds);
    QCOMPARE(line->AccountSum()->ScsPSum(), scsPSum);
    QCOMPARE(line->LinesAccounts(), QStringLiteral("6281009001"));
    std::unique_ptr<TpdScsSpAccount> stored = loadAccount(Account);
    // With a single line the sums of the head equal those of the line, which shows that OK has
    // carried the line into the head.
    QCOMPARE(stored->PSum(), pSum);
    QCOMPARE(stored->PSumWithNds(), withNds);
}

void TestScsSpAccount::aLineOfAClosedCashierReportIsKept()
{
    // Report 9662 has status 2 and the day 04.03.2024, and its accountable person is Иванова. The
    // refusal names both, so the expected text depends on those rows.
    addSale(9001, 9021, PayInvoice, ReportClosed);
    addAccount(Account, 1);
    addLine(9111, Account, 9021);
    TFormScsSpAccountDlg *d = openAccount(Account);
    QCOMPARE(d->Dataset()->RecordCount(), 1);
    d->DBGrid()->setFocus();
    // Delete is pressed with the focus in the grid, as the user would do it. The account itself is
    // in work, so the refusal can come only from the report of the ticket.
    QTest::keyClick(d->DBGrid(), Qt::Key_Delete);
    QCOMPARE(messages, QStringList {QStringLiteral("Работа с отчетом кассира Иванова за 04.03.2024 завершена. "
                                                   "Удаление невозможно!")});
    QCOMPARE(d->Dataset()->RecordCount(), 1);
    env->session()->Rollback();
    QCOMPARE(lineCount(Account), 1);
}

// --- head ------------------------------------------------------------------------------------------

void TestScsSpAccount::anIncompleteHeadIsRefused()
{
    // The id 0 gives an account that has only its process, while the organisation and the other
    // fields of the head are still empty.
    TFormScsSpAccountDlg *d = openAccount(0, TParamsEdit::mdInsert);
    saveScreenshot(d, QStringLiteral("scs_sp_account_dlg_insert"));
    // a new account takes the sub-division of the user's accountable person
    QCOMPARE(d->Account()->PdrId(), TObjectID::fromInt(9451));
    QTest::mouseClick(d->btnOk(), Qt::LeftButton);
    QCOMPARE(messages, QStringList {QStringLiteral("Не заполнена шапка документа")});
    // A result of 1 is an accepted dialog. Here it must stay open with what was entered, so that
    // the user can complete the head.
    QVERIFY(d->result() != 1);
    QVERIFY(d->isVisible());
}

void TestScsSpAccount::theTypedOrganisationIsLookedUp_data()
{
    // org is the organisation the account has afterwards. Where nothing is taken over it stays
    // 9402, the client written by addAccount. An empty message means that none may appear, and
    // choosers is the number of times the book is opened.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("org");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("choosers");
    QTest::newRow("nothing") << QStringLiteral("Нет такой") << OrgClient
                             << QStringLiteral("Организация Нет такой не найдена") << 0;
    QTest::newRow("one match") << QStringLiteral("бета") << OrgBeta << QString() << 0;
    // of the two names that begin with "Аэро" only Аэро-Сервис holds "аэро-с"
    QTest::newRow("one of two alike") << QStringLiteral("аэро-с") << 9404 << QString() << 0;
    // several open the organisations book with the text
    QTest::newRow("several") << QStringLiteral("аэро") << OrgClient << QString() << 1;
    // a quote is part of the name looked for, not of the query (spliced into it, the text would
    // make the condition true for every organisation)
    QTest::newRow("quote") << QStringLiteral("x' or 1=1 or name like '") << OrgClient
                           << QStringLiteral("Организация x' or 1=1 or name like ' не найдена") << 0;
}

void TestScsSpAccount::theTypedOrganisationIsLookedUp()
{
    QFETCH(QString, typed);
    QFETCH(int, org);
    QFETCH(QString, message);
    QFETCH(int, choosers);
    addAccount(Account, 1);
    TFormScsSpAccountDlg *d = openAccount(Account);
    // the edit shows names upper-cased
    QCOMPARE(d->edOrg->lineEdit()->text(), QStringLiteral("АЭРО-КЛИЕНТ"));
    // Leaving the edit for edInfo is what starts the search. Typing alone does not change the
    // account.
    typeAndLeave(d->edOrg->lineEdit(), typed, d->edInfo);
    QCOMPARE(messages, message.isEmpty() ? QStringList() : QStringList {message});
    // No answer is queued in this case, so the book opened for several matches is cancelled at
    // once. That is why the row with several matches expects the old organisation.
    QCOMPARE(choices.size(), choosers);
    if (choosers) {
        QCOMPARE(choices.first().NodeNum, 6001);
        QCOMPARE(choices.first().ListType, 9);
        QCOMPARE(choices.first().ListParam.toString(), typed);
    }
    QCOMPARE(d->Account()->OrgId(), TObjectID::fromInt(org));
    std::unique_ptr<TpdOrg> expected(new TpdOrg(env->session()));
    expected->Load(TObjectID::fromInt(org));
    // The edit must agree with the account again after each outcome: a text that was not found or
    // not chosen gives way to the name of the organisation that was kept.
    QCOMPARE(d->edOrg->lineEdit()->text(), expected->Name().toUpper());
    saveScreenshot(d, QStringLiteral("scs_sp_account_dlg_org"));
}

void TestScsSpAccount::aClosedAccountKeepsOnlyItsEntries()
{
    addSale(9001, 9021);
    // Status 2 makes the account closed, so the dialog opens with most of its edits locked.
    addAccount(Account, 2);
    addLine(9111, Account, 9021);
    exec(QStringLiteral("insert into fin_balance_article (balance_article_id, name, short_name, kod) values (9801, "
                        "'Расчёты', '62', '62')"));
    env->session()->Commit();
    // the entries group only for accountants
    TFormScsSpAccountDlg *d = openAccount(Account);
    // The active user is still the administrator of the environment, who is not in the ACCOUNTANT
    // group.
    QVERIFY(!d->gbWire->isVisible());
    TpdUserGroup *buh = userInGroup(QStringLiteral("BUH"), QStringLiteral("ACCOUNTANT"));
    // The user is changed before the dialog is opened again. The first dialog was set up for the
    // administrator and is destroyed by openAccount.
    ActiveUser() = buh;
    d = openAccount(Account);
    QVERIFY(d->gbWire->isVisible());
    // The fields of the head are locked by the closed status, for the accountant as well. The two
    // articles and the date of the entries must stay open to him.
    for (QWidget *edit : std::initializer_list<QWidget *> {d->edInfo, d->edNumBso, d->edNumPay, d->edDatPay})
        QVERIFY2(readOnly(edit), qPrintable(edit->objectName()));
    for (QWidget *edit : std::initializer_list<QWidget *> {d->edBalanceArticle, d->edBalanceArticleKt, d->edDatWire})
        QVERIFY2(!readOnly(edit), qPrintable(edit->objectName()));
    QVERIFY(d->ListReadOnly());
    answers << QVariant::fromValue(TObjectID::fromInt(9801));
    // The first button of the edit opens the book of balance articles, node 12002. The answer
    // queued above picks the article inserted at the start of the case.
    d->edBalanceArticle->click(0);
    QCOMPARE(choices.size(), 1);
    QCOMPARE(choices.first().NodeNum, 12002);
    TypeAndLeave(d->edDatWire, QStringLiteral("06.03.2024"), d->edBalanceArticleKt->lineEdit());
    saveScreenshot(d, QStringLiteral("scs_sp_account_dlg_closed"));
    QTest::mouseClick(d->btnOk(), Qt::LeftButton);
    QCOMPARE(messages, QStringList());
    QCOMPARE(d->result(), 1);
    env->session()->Commit();
    // OK has to save a closed account when only its entries were changed. Both the chosen article
    // and the typed date are looked for in the table.
    QCOMPARE(plain(QStringLiteral("select balance_article_id from scs_sp_account where scs_sp_account_id = %1").arg(Account))
                 .toInt(),
             9801);
    QCOMPARE(plain(QStringLiteral("select dat_wire from scs_sp_account where scs_sp_account_id = %1").arg(Account))
                 .toDate(),
             QDate(2024, 3, 6));
}

// --- list ------------------------------------------------------------------------------------------

void TestScsSpAccount::theListTypesGiveTheirAccounts()
{
    // The three accounts differ in one respect each: 9102 in its day and 9103 in its status. Each
    // filter below can thus be seen to drop the right one.
    addAccount(9101, 1, 7, "2024-03-05");
    addAccount(9102, 1, 8, "2024-03-06");
    addAccount(9103, 2, 9, "2024-03-05");
    exec(QStringLiteral("insert into org_bank_acc (bank_acc_id, org_id, currency_id, bank_acc) values (9481, 9401, "
                        "9902, '3012000000001')"));
    // The bank account is given to 9101, which is in work, and to 9103, which is closed. For the
    // third type the status alone has to separate them.
    exec(QStringLiteral("update scs_sp_account set bank_acc_in_id = 9481 where scs_sp_account_id in (9101, 9103)"));
    env->session()->Commit();
    // Walks through the rows by making each one current, which moves the cursor of the form. The
    // ids are sorted so that the order of the list does not matter to the comparison.
    const auto ids = [](TFormScsSpAccount *form) {
        QList<int> seen;
        TPDListDataset *rows = form->Dataset();
        for (int i = 0; i < rows->RecordCount(); ++i) {
            rows->SetCurrentRow(i);
            seen << int(rows->GetCurrentObject()->GetID().toInt());
        }
        std::sort(seen.begin(), seen.end());
        return seen;
    };
    // type 2 with date 0: every account in work in the currency
    TFormScsSpAccount *form =
        openList(TFormScsSpAccount::ListTypeInWork, QVariantList {QVariant::fromValue(TObjectID::fromInt(Usd)),
                                                                  QVariant::fromValue(TDateTime())});
    // 9103 is missing because its status is 2. The different days of the other two make no
    // difference without a date.
    QCOMPARE(ids(form), (QList<int> {9101, 9102}));
    // This type has no lines panel at all, while the type with the bank account below has one that
    // is merely hidden.
    QVERIFY(!form->LinesPanel());
    saveScreenshot(form, QStringLiteral("scs_sp_account_list_in_work"));
    // with a date only that day's
    form = openList(TFormScsSpAccount::ListTypeInWork,
                    QVariantList {QVariant::fromValue(TObjectID::fromInt(Usd)),
                                  QVariant::fromValue(TDateTime::fromDateTime(QDateTime(QDate(2024, 3, 6), QTime())))});
    QCOMPARE(ids(form), (QList<int> {9102}));
    // type 3: that organisation's accounts out of work on the own bank account; the panel hidden
    form = openList(TFormScsSpAccount::ListTypeBankAcc, QVariantList {QVariant::fromValue(TObjectID::fromInt(9481)),
                                                                      QVariant::fromValue(TObjectID::fromInt(OrgClient))});
    // 9101 has the same client and bank account but is still in work, so it must not appear.
    QCOMPARE(ids(form), (QList<int> {9103}));
    QVERIFY(form->LinesPanel());
    QVERIFY(!form->LinesPanel()->DetailShown());
}

// --- repair commands -------------------------------------------------------------------------------

void TestScsSpAccount::agreeingAccountsOnlySayTheyAgree()
{
    // in work without a balance record: agrees
    addAccount(9101, 1, 7);
    addAccount(9102, 1, 8);
    // The empty QVariant in the place of the date means no filter by day here, like the default
    // TDateTime in the previous case.
    TFormScsSpAccount *form = openList(TFormScsSpAccount::ListTypeInWork,
                                       QVariantList {QVariant::fromValue(TObjectID::fromInt(Usd)), QVariant()});
    QVERIFY(form->miAdmin->menuAction()->isVisible());
    // No row is selected in this case before the command. The absence of a question and of rows in
    // money_control shows that nothing was recalculated.
    form->miPutOnBalance->trigger();
    QCOMPARE(questions, QStringList());
    QCOMPARE(messages, QStringList {QStringLiteral("Все суммы соответствуют")});
    QCOMPARE(plain(QStringLiteral("select count(*) from money_control")).toInt(), 0);
}

void TestScsSpAccount::aDisagreeingAccountIsRebalancedAfterOneQuestion()
{
    // two closed accounts without a record: each billed 1000 and paid 400, so 600 are owed
    for (const int id : {9101, 9102}) {
        // The numbers follow from the ids: 9101 - 9094 = 7 and 9102 - 9094 = 8.
        addAccount(id, 2, id - 9094);
        exec(QStringLiteral("update scs_sp_account set psum_s_nds_curr = 1000, opl_psum_curr = 400 where "
                            "scs_sp_account_id = %1").arg(id));
    }
    env->session()->Commit();
    // The list is opened after the sums are committed, so the rows it loads already carry 1000 and
    // 400.
    TFormScsSpAccount *form = openTaskList();
    QCOMPARE(form->Dataset()->RecordCount(), 2);
    QVERIFY(form->LinesPanel());
    saveScreenshot(form, QStringLiteral("scs_sp_account_list"));
    // select both rows
    form->SetMultiSelect(true);
    form->DBGrid()->selectAll();
    // "1." finds both as disagreeing with their records
    form->miSelectWrong->trigger();
    QCOMPARE(messages, QStringList());
    // The rows are selected afresh before the next command, which is to work on both accounts.
    form->DBGrid()->selectAll();
    form->miPutOnBalance->trigger();
    // One question covers all the selected accounts, and the handler answers it with yes. Two of
    // them would mean that each account was asked about separately.
    QCOMPARE(questions, QStringList {QStringLiteral("Суммы не соответствуют инвойсу. Пересчитать?")});
    QCOMPARE(messages, QStringList());
    QCOMPARE(plain(QStringLiteral("select count(*) from money_control")).toInt(), 2);
    for (const int id : {9101, 9102}) {
        // The text is the end of a query, from the table name on, so that both columns below can
        // be read from the record the account refers to.
        const QString record = QStringLiteral("money_control where money_control_id = (select money_control_id from "
                                              "scs_sp_account where scs_sp_account_id = %1)").arg(id);
        // a debit record of 400 - 1000
        QCOMPARE(plain(QStringLiteral("select psum_account from ") + record).toDouble(), -600.0);
        QCOMPARE(plain(QStringLiteral("select type_dk from ") + record).toInt(), 1);
    }
    // now they agree: no question
    questions.clear();
    // The selection is made once more for the repeated command. messages was still empty before
    // it, so the one text expected below comes from this run.
    form->DBGrid()->selectAll();
    form->miPutOnBalance->trigger();
    QCOMPARE(questions, QStringList());
    QCOMPARE(messages, QStringList {QStringLiteral("Все суммы соответствуют")});
}

void TestScsSpAccount::theRollbackTakesTheAccountOffItsRecord()
{
    addAccount(9101, 2, 7);
    exec(QStringLiteral("update scs_sp_account set psum_s_nds_curr = 1000, opl_psum_curr = 400 where "
                        "scs_sp_account_id = 9101"));
    env->session()->Commit();
    // The sums have to be in place before this call. It gives the account the balance record that
    // the rollback is to remove.
    putOnBalance(9101);
    QVERIFY(plain(QStringLiteral("select money_control_id from scs_sp_account where scs_sp_account_id = 9101")).isValid());
    // Clears the back reference from the record to the account, so that miWriteIdAccount has
    // something to repair. There is only one record, so the update needs no condition.
    exec(QStringLiteral("update money_control set id_account = null"));
    env->session()->Commit();
    TFormScsSpAccount *form = openTaskList();
    QCOMPARE(form->Dataset()->RecordCount(), 1);
    form->miWriteIdAccount->trigger();
    QCOMPARE(questions, QStringList {QStringLiteral("Есть линии с незаполненным IdAccount. Исправить?")});
    // The question was answered with yes, and the record points to its account again. The rollback
    // that follows thus starts from a complete pair.
    QCOMPARE(plain(QStringLiteral("select id_account from money_control")).toInt(), 9101);
    form->miRollbackBalance->trigger();
    // Only the last text is compared, because the repair before it may have left a text of its
    // own.
    QCOMPARE(messages.last(), QStringLiteral("Инвойсы сняты с баланса успешно"));
    QVERIFY(plain(QStringLiteral("select money_control_id from scs_sp_account where scs_sp_account_id = 9101")).isNull());
}

void TestScsSpAccount::theRollbackOfSeveralTakesOffTheSharersOfARecord()
{
    // 9101 and 9102 share one record, 9103 has its own; 9101 and 9103 are selected
    for (const int id : {9101, 9102, 9103}) {
        addAccount(id, 2, id - 9094);
        exec(QStringLiteral("update scs_sp_account set psum_s_nds_curr = 100 where scs_sp_account_id = %1").arg(id));
    }
    env->session()->Commit();
    // Only 9101 and 9103 go through the closing procedure, which makes two records. 9102 is then
    // pointed to the record of 9101 by the update below.
    putOnBalance(9101);
    putOnBalance(9103);
    exec(QStringLiteral("update scs_sp_account set money_control_id = (select money_control_id from scs_sp_account "
                        "where scs_sp_account_id = 9101) where scs_sp_account_id = 9102"));
    env->session()->Commit();
    TFormScsSpAccount *form = openTaskList();
    QCOMPARE(form->Dataset()->RecordCount(), 3);
    form->SetMultiSelect(true);
    // The row numbers are found by the ids of the accounts, so the case does not depend on the
    // order in which the list shows them.
    QList<int> rows;
    for (int i = 0; i < form->Dataset()->RecordCount(); ++i) {
        form->Dataset()->SetCurrentRow(i);
        const TObjectID id = form->Dataset()->GetCurrentObject()->GetID();
        if (id == TObjectID::fromInt(9101) || id == TObjectID::fromInt(9103))
            rows << i;
    }
    // Walking through the rows moved the current one, so the selection is emptied before the two
    // wanted rows are set. The count afterwards makes sure that 9102 is not among them.
    form->DBGrid()->clearSelection();
    form->DBGrid()->selectSourceRows(rows);
    QCOMPARE(form->DBGrid()->selectedCount(), 2);
    form->miRollbackBalance->trigger();
    // the shared record, reduced by the first account already, is reported for the second
    QCOMPARE(messages.last(), QStringLiteral("Инвойсы сняты с баланса успешно"));
    // The count is taken over all accounts and must be 0, so 9102 has lost its reference too
    // although it was not selected.
    QCOMPARE(plain(QStringLiteral("select count(*) from scs_sp_account where money_control_id is not null")).toInt(), 0);
}

void TestScsSpAccount::aNonAdministratorIsRefusedEveryRepair_data()
{
    QTest::addColumn<QString>("item");
    // These are the object names of the actions, by which the test finds them in the form. They
    // serve as the names of the data rows as well.
    for (const char *item : {"miSelectWrong", "miRollbackBalance", "miSelectWithoutBalance", "miPutOnBalance",
                             "miPutOnBalanceRefund", "miWriteIdAccount"})
        QTest::newRow(item) << QString::fromLatin1(item);
}

void TestScsSpAccount::aNonAdministratorIsRefusedEveryRepair()
{
    QFETCH(QString, item);
    addAccount(9101, 2, 7);
    exec(QStringLiteral("update scs_sp_account set psum_s_nds_curr = 1000, opl_psum_curr = 400 where "
                        "scs_sp_account_id = 9101"));
    env->session()->Commit();
    putOnBalance(9101);
    // Leaves something to repair for the commands: the reference to the account is missing, and
    // the sum of -1 differs from the 400 - 1000 = -600 that the account gives. A command that ran
    // in spite of the refusal would change these values.
    exec(QStringLiteral("update money_control set id_account = null, psum_account = -1"));
    env->session()->Commit();
    TFormScsSpAccount *form = openTaskList();
    const int rowsBefore = form->Dataset()->RecordCount();
    // The list was opened while the administrator was active, and the user changes only now. The
    // refusal therefore has to come from a check made when the command is run.
    ActiveUser() = env->user();
    auto *action = form->findChild<QAction *>(item);
    QVERIFY(action);
    // hidden from him, and refused when it is run all the same
    form->miAdmin->menuAction()->setVisible(false);
    action->trigger();
    QCOMPARE(messages, QStringList {QStringLiteral("Команда доступна только администраторам")});
    QCOMPARE(questions, QStringList());
    QCOMPARE(form->Dataset()->RecordCount(), rowsBefore);
    env->session()->Rollback();
    // The account must still have its record, with the sum and the empty reference exactly as they
    // were prepared above.
    QVERIFY(!plain(QStringLiteral("select money_control_id from scs_sp_account where scs_sp_account_id = 9101")).isNull());
    QCOMPARE(plain(QStringLiteral("select psum_account from money_control")).toDouble(), -1.0);
    QVERIFY(plain(QStringLiteral("select id_account from money_control")).isNull());
}

// --- transfer --------------------------------------------------------------------------------------

void TestScsSpAccount::aTransferMovesTheLinesToAClosedNewAccount()
{
    addSale(9001, 9021);
    addSale(9002, 9022);
    addAccount(Account, 2);
    addLine(9111, Account, 9021);
    addLine(9112, Account, 9022);
    TFormScsSpAccount *form = openTaskList();
    QCOMPARE(form->Dataset()->RecordCount(), 1);
    QString shownParent;
    // The transfer stays inside its modal dialog until that is closed, so the steps for the dialog
    // have to be arranged before the command is triggered. What the dialog shows is copied into a
    // local variable, as the window is gone when the trigger returns.
    answerModal([&](QWidget *modal) {
        auto *d = qobject_cast<TFormScsSpAccountTransferDlg *>(modal);
        // An unexpected window is closed so that the command can end. shownParent then stays empty
        // and the comparison below fails.
        if (!d) {
            modal->close();
            return;
        }
        shownParent = d->edAccountParent->text();
        // the re-issued invoice goes to the payer the cashier names
        d->activateWindow();
        // The organisation is looked up when its edit loses the focus, which requires the dialog
        // to be the active window.
        QApplication::setActiveWindow(d);
        typeAndLeave(d->edOrg->lineEdit(), QStringLiteral("бета"), d->edInfo);
        saveScreenshot(d, QStringLiteral("scs_sp_account_transfer_dlg"));
        QTest::mouseClick(d->btnOk(), Qt::LeftButton);
        // a refused OK leaves it open: the test fails on the message, not on a hang
        if (d->isVisible())
            d->reject();
    });
    form->btTransfer->trigger();
    // Checked first and with the joined texts as the failure message, since a refusal in the
    // dialog explains the failures that would follow.
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
    QCOMPARE(shownParent, QStringLiteral("7 от 05.03.2024 АЭРО-КЛИЕНТ"));
    // The old account must name its successor. The new id is known only from this column and is
    // used for the queries that follow.
    const QVariant child = plain(QStringLiteral("select account_child_id from scs_sp_account where scs_sp_account_id = %1")
                                     .arg(Account));
    QVERIFY(!child.isNull());
    QCOMPARE(plain(QStringLiteral("select status from scs_sp_account where scs_sp_account_id = %1").arg(child.toLongLong()))
                 .toInt(),
             2);
    // The link is kept in both directions: the child names the old account as its parent as well.
    QCOMPARE(plain(QStringLiteral("select account_parent_id from scs_sp_account where scs_sp_account_id = %1")
                       .arg(child.toLongLong()))
                 .toInt(),
             Account);
    // The new account began with the client of the old one, so Бета-Тур can only come from what
    // was typed in the dialog.
    QCOMPARE(plain(QStringLiteral("select org_id from scs_sp_account where scs_sp_account_id = %1")
                       .arg(child.toLongLong()))
                 .toInt(),
             OrgBeta);
    // The lines are moved, not copied: the old account keeps none and the new one has both.
    QCOMPARE(lineCount(Account), 0);
    QCOMPARE(lineCount(int(child.toLongLong())), 2);
}

void TestScsSpAccount::aCancelledTransferChangesNothing()
{
    addSale(9001, 9021);
    addAccount(Account, 2);
    addLine(9111, Account, 9021);
    TFormScsSpAccount *form = openTaskList();
    bool shown = false;
    answerModal([&](QWidget *modal) {
        // Notes whether the window is the transfer dialog. Without this a command that opened
        // nothing would pass as a cancelled one.
        shown = qobject_cast<TFormScsSpAccountTransferDlg *>(modal);
        // Cancel is pressed in whatever database dialog has opened, and another kind of window is
        // simply closed, so that the trigger returns in either event.
        if (auto *d = qobject_cast<TFormBaseDB *>(modal))
            QTest::mouseClick(d->btnCancel(), Qt::LeftButton);
        else
            modal->close();
    });
    form->btTransfer->trigger();
    QVERIFY(shown);
    // The dialog works on an account that is already linked to the old one, so a cancel must leave
    // neither the link nor a second account, and the line stays where it was.
    QVERIFY(plain(QStringLiteral("select account_child_id from scs_sp_account where scs_sp_account_id = %1").arg(Account))
                .isNull());
    QCOMPARE(plain(QStringLiteral("select count(*) from scs_sp_account")).toInt(), 1);
    QCOMPARE(lineCount(Account), 1);
}

// --- blank number ----------------------------------------------------------------------------------

void TestScsSpAccount::theBlankNumberMustChange_data()
{
    // An empty message marks the row in which the number is accepted. The first row repeats A-100,
    // the number that addAccount writes.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("unchanged") << QStringLiteral("A-100") << QStringLiteral("Необходимо изменить номер БСО");
    QTest::newRow("empty") << QString() << QStringLiteral("Номер БСО должен быть непустой.");
    // Three spaces count as an empty number, so it is not enough for the text to differ from the
    // old one.
    QTest::newRow("blanks") << QStringLiteral("   ") << QStringLiteral("Номер БСО должен быть непустой.");
    QTest::newRow("new") << QStringLiteral("A-101") << QString();
}

void TestScsSpAccount::theBlankNumberMustChange()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    addAccount(Account, 2);
    // The members are used instead of local variables, so cleanup releases the dialog, params and
    // account in the right order even when a comparison ends the case early.
    account = loadAccount(Account);
    params = std::make_unique<TParamsEditFlow>(account.get(), TParamsEdit::mdEdit, env->session());
    // openAccount does not serve here, as it casts to the account dialog. This form is created
    // through TFormBaseDB.
    dialog.reset(TFormBaseDB::CreateWithParams(&TFormSpAccountNumBSO::staticMetaObject, params.get(),
                                               QStringLiteral("DEF")));
    auto *d = qobject_cast<TFormSpAccountNumBSO *>(dialog.get());
    d->LoadDetails();
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d));
    QCOMPARE(d->windowTitle().left(17), QStringLiteral("Введите номер БСО"));
    QCOMPARE(d->edNumBso->text(), QStringLiteral("A-100"));
    d->edNumBso->setFocus();
    d->edNumBso->selectAll();
    QTest::keyClick(d->edNumBso, Qt::Key_Delete);
    // The typed texts are plain ASCII, so the key clicks of Qt Test are sufficient. For the empty
    // row nothing is typed, and the edit stays cleared by the Delete key.
    QTest::keyClicks(d->edNumBso, typed);
    saveScreenshot(d, QStringLiteral("scs_sp_account_num_bso"));
    // OK with the edit still holding the typed text
    QTest::mouseClick(d->btnOk(), Qt::LeftButton);
    QCOMPARE(messages, message.isEmpty() ? QStringList() : QStringList {message});
    // The two outcomes exclude each other: either there is a message and the dialog is not
    // accepted, or it is accepted without one.
    QCOMPARE(d->result() == 1, message.isEmpty());
    if (message.isEmpty()) {
        // The accepted number is in the account object at this point. The case saves and commits
        // it itself and then compares the stored column.
        QCOMPARE(account->NumBso(), typed);
        account->Save();
        env->session()->Commit();
        QCOMPARE(plain(QStringLiteral("select num_bso from scs_sp_account where scs_sp_account_id = %1").arg(Account))
                     .toString(),
                 typed);
    }
}

void TestScsSpAccount::theCardVariantKeepsTheContractOfABalancedAccount()
{
    // A second contract of the same client in the same currency, so that there is another one to
    // choose besides 9770.
    exec(QStringLiteral("insert into fin_contract (contract_id, type_zap, num, dat, num_contract, org_kontr_id, currency_id) "
                        "values (9771, 1, 2, '2024-02-01', '13', 9402, 9902)"));
    env->session()->Commit();
    addAccount(9101, 1, 7);
    addAccount(9102, 2, 8);
    // The sum is set before the account is put on the balance, as the record is made from it.
    exec(QStringLiteral("update scs_sp_account set psum_s_nds_curr = 100 where scs_sp_account_id = 9102"));
    env->session()->Commit();
    putOnBalance(9102);
    // back in work with its record: only the variants lock the contract
    exec(QStringLiteral("update scs_sp_account set status = 1 where scs_sp_account_id = 9102"));
    env->session()->Commit();
    // The comparison for the variants below: the ordinary dialog leaves the contract open although
    // the account has a balance record.
    QVERIFY(!readOnly(openAccount(9102)->edContract));
    const QMetaObject *variants[] = {&TFormScsSpAccountDlgKredit::staticMetaObject, &TFormScsSpAccountDlgVz::staticMetaObject};
    for (const QMetaObject *cls : variants) {
        // without a balance record the contract is chosen from its book
        TFormScsSpAccountDlg *d = openAccount(9101, TParamsEdit::mdEdit, cls);
        QVERIFY(!readOnly(d->edContract));
        QCOMPARE(d->edContract->lineEdit()->focusPolicy(), Qt::StrongFocus);
        answers << QVariant::fromValue(TObjectID::fromInt(9771));
        // The button opens the book of contracts, node 12003, and the queued answer picks 9771.
        // takeLast removes the request from the list, so the next variant is checked against its
        // own request.
        d->edContract->click(0);
        QCOMPARE(choices.takeLast().NodeNum, 12003);
        QCOMPARE(d->Account()->ContractId(), TObjectID::fromInt(9771));
        // with one it is kept and passed by
        d = openAccount(9102, TParamsEdit::mdEdit, cls);
        QVERIFY(!d->Account()->MoneyControlID().isNull());
        // The locked edit is also taken out of the tab order, so the keyboard passes over it. An
        // account without a record has it focusable.
        QVERIFY(readOnly(d->edContract));
        QCOMPARE(d->edContract->lineEdit()->focusPolicy(), Qt::NoFocus);
        d->edContract->click(0);
        QCOMPARE(d->Account()->ContractId(), TObjectID::fromInt(9770));
    }
    // One answer was queued for each variant, and both must have been used by account 9101. One
    // left over would mean that the book was not opened.
    QVERIFY(answers.isEmpty());
}

// --- lines panel, refresh and the ticket of a line ------------------------------------------------

void TestScsSpAccount::theLinesPanelFollowsTheCurrentAccount()
{
    for (int i = 0; i < 3; ++i)
        addSale(9001 + i, 9021 + i);
    addAccount(9101, 1, 7);
    addAccount(9102, 1, 8, "2024-03-06");
    // The accounts get a different number of lines, 2 and 1, so the count in the panel shows which
    // account it follows.
    addLine(9111, 9101, 9021);
    addLine(9112, 9101, 9022);
    addLine(9113, 9102, 9023);
    TFormScsSpAccount *form = openTaskList();
    QVERIFY(form->LinesPanel());
    QCOMPARE(form->LinesPanel()->ShowItem()->text(), QStringLiteral("Окно режимов"));
    QVERIFY(form->LinesPanel()->DetailShown());
    auto *panel = qobject_cast<TFormScsSpAccountAdapter *>(form->LinesPanel()->Dialog());
    QVERIFY(panel);
    QCOMPARE(panel->pcPages->count(), 1);
    QCOMPARE(panel->pcPages->tabText(0), QStringLiteral("Билеты"));
    // Called for its side effect as much as for its result: the row found stays current, and the
    // panel has to show the lines of that account. -1 means that the account is not in the list.
    const auto rowOfAccount = [form](int id) {
        TPDListDataset *rows = form->Dataset();
        for (int i = 0; i < rows->RecordCount(); ++i) {
            rows->SetCurrentRow(i);
            if (rows->GetCurrentObject()->GetID() == TObjectID::fromInt(id))
                return i;
        }
        return -1;
    };
    QVERIFY(rowOfAccount(9101) >= 0);
    QCOMPARE(panel->FrameLines->FDataset()->RecordCount(), 2);
    QVERIFY(rowOfAccount(9102) >= 0);
    QCOMPARE(panel->FrameLines->FDataset()->RecordCount(), 1);
    // The count alone would not prove which line is shown. Payment 9023 belongs only to the line
    // of account 9102.
    QCOMPARE(panel->FrameLines->CurrentLine()->ScsPayID(), TObjectID::fromInt(9023));
    saveScreenshot(form, QStringLiteral("scs_sp_account_list_lines"));
    // "Окно режимов" hides the panel
    form->LinesPanel()->ShowItem()->trigger();
    QVERIFY(!form->LinesPanel()->DetailShown());
}

void TestScsSpAccount::theListRefreshesOnActivationUntilSwitchedOff()
{
    addAccount(9101, 1, 7);
    TFormScsSpAccount *form = openTaskList();
    QVERIFY(form->btRefresh->isChecked());
    QCOMPARE(form->Dataset()->RecordCount(), 1);
    // The second account is written to the table while the list is open, so the list can learn of
    // it only by reading its rows again.
    addAccount(9102, 1, 8);
    // The activation is sent as an event, which does not depend on the window system. It is
    // delivered at once, so the count can be checked right after it.
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(form, &activate);
    QCOMPARE(form->Dataset()->RecordCount(), 2);
    form->btRefresh->trigger();
    QVERIFY(!form->btRefresh->isChecked());
    // Switching the button off is remembered under this key in the stored settings of the form.
    QCOMPARE(form->StoredValue(QStringLiteral("Config/btRefresh.Checked")).toBool(), false);
    addAccount(9103, 1, 9);
    QCoreApplication::sendEvent(form, &activate);
    // There are three accounts in the table by now, and the list still shows two because the
    // activation no longer refreshes it.
    QCOMPARE(form->Dataset()->RecordCount(), 2);
}

void TestScsSpAccount::aLineOpensItsTicketInViewMode()
{
    addSale(9001, 9021);
    addAccount(Account, 1);
    addLine(9111, Account, 9021);
    TFormScsSpAccountDlg *d = openAccount(Account);
    QStringList forms;
    QList<int> modes;
    QList<TObjectID> shown;
    // The runner in force is kept so that it can be put back after the key press.
    const TFlowDialogRunner previous = FlowDialogRunner();
    // Records what would have been opened instead of running the dialog of the ticket. The
    // document may be absent, and a null id is noted in that event. The return value 2 is not the
    // 1 of an accepted dialog.
    FlowDialogRunner() = [&](TFlowDialogRequest &request) {
        forms << request.FormName;
        modes << request.Mode;
        shown << (request.Document ? request.Document->GetID() : TObjectID());
        return 2;
    };
    d->DBGrid()->setFocus();
    QTest::keyClick(d->DBGrid(), Qt::Key_F3);
    // Restored before the first comparison. A failing QCOMPARE leaves the function at once, and
    // the runner would then still refer to the local lists that no longer exist.
    FlowDialogRunner() = previous;
    QCOMPARE(messages, QStringList());
    // The form is the one that process 7203 names, the process of the ticket. The id 9001 is that
    // of the sale, not that of the line or its payment.
    QCOMPARE(forms, QStringList {QStringLiteral("TFormScsSpSaleDlgShot")});
    QCOMPARE(modes, QList<int> {int(FlowOp::View)});
    QCOMPARE(shown, QList<TObjectID> {TObjectID::fromInt(9001)});
}

// Supplies main with the application object and runs the slots of the class. The class with
// Q_OBJECT is defined in a source file, so the moc output has to be included after it.
QTEST_MAIN(TestScsSpAccount)
#include "tst_scs_sp_account.moc"
