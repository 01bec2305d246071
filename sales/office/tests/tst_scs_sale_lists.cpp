// The sale lists on a real database, driven through their widgets: the list types of
// "Продажа билетов", the blank search "Поиск бланка" and its editable variant "Поиск билета" with
// the edit and delete rules of cashier reports, the ticket search "Поиск билетов" with its bound
// passenger patterns, its pages and its templates, the Sirena list and the two sale frames.
// Screenshots go to the build folder.
#include <sales/office/windows/sales_office_windows.h>
#include <sales/office/windows/scs_frame_sale.h>
#include <sales/office/windows/scs_sale_lists.h>
#include <sales/office/windows/scs_sale_search.h>

#include <sales/office/scs_office_hooks.h>
#include <sales/office/tests/scs_office_test_fixture.h>
#include <sales/office/tests/scs_office_widget_testing.h>
#include <sales/model/scs_sale.h>

#include <fiscal/windows/scs_frame_fiscal_operations.h>
#include <fiscal/fiscal.h>
#include <flow/exchange/flow_std_procs.h>
#include <flow/exchange/flow_print.h>
#include <flow/flow_operations.h>
#include <flow/windows/flow_doc_lists.h>
#include <flow/windows/flow_flow_log_frame.h>

#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_staff.h>

#include <forms/base/form_base_mdi.h>
#include <forms/controls/brx_controls.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/grid_proxy_model.h>
#include <forms/grid/grid_view.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/lists/form_base_db_grid.h>
#include <forms/lists/nsi_select.h>
#include <forms/tests/forms_testing.h>
#include <forms/tests/list_form_fixture.h>

#include <core/base/fw_ids.h>
#include <core/base/fw_messages.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sql_object.h>
#include <core/sql/sql_params.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_tree.h>
#include <core/system/sys_pd_user_group.h>
#include <core/system/sys_pd_user_group_member.h>

#include <testing/widget_test.h>
#include <testing/zelmar_test.h>

#include <QApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <memory>

using namespace zelmar::testing;

namespace {

// Runs the sale windows against a database that init() builds for each test: the reference rows of
// Rows, then the sales of Sales with their payments. A test opens a window with open(), which
// makes a tree node for it and ties the sale processes to that node, then types, clicks and
// triggers actions as a user would. The outcome is read from the list objects through listedIds(),
// from the tables through count() and plain(), and from the texts that the handlers of init()
// collect in place of real message boxes and dialogs. Rows changed by a test are committed before
// the window reads them again.
constexpr int Byr = 9901, Usd = 9902;
// The SQL texts of Rows repeat these ids as plain digits, so a changed constant must be changed
// there too. The card payment 9602, the "IN" payment 9604 and the operation 9703 have no constant
// and appear as digits wherever they are used.
constexpr int Kassir1 = 9501, Kassir2 = 9502;
constexpr int PayCash = 9601, PayInvoice = 9603;
constexpr int OpSale = 9701, OpRefund = 9702, OpAddition = 9704;
// The three reports differ in their status: 1 for the open one, 2 for the closed one and 6 for the
// posted one. The edit and delete tests depend on which of them a sale points to.
constexpr int ReportOpen = 9661, ReportClosed = 9662, ReportPosted = 9663;
constexpr int ProcSale = 7201, ProcOther = 7202;
// The id of the flow condition row in Rows, whose tree_num 51015 is also the number of the ticket
// search window. A test makes templates available by storing this id in the constant
// SCS_SALE_TEMPLATE_COND_ID.
constexpr int TemplateCondition = 7301;

// The agency, two cashiers (Иванова 9501, Петрова 9502), the kinds of operation and payment, a
// ticket blank (form 1) and an MCO blank (form 3), three cashier reports (open, closed, posted).
const QList<const char *> Rows = {
    "INSERT INTO currency (currency_id, kod, name, round_to, koef) VALUES (9901, 'BYR', 'Бел. рубль', 2, 1)",
    "INSERT INTO currency (currency_id, kod, name, round_to, koef) VALUES (9902, 'USD', 'Доллар США', 2, 1)",
    "INSERT INTO org (org_id, name) VALUES (9401, 'Агентство')",
    "INSERT INTO pdr (pdr_id, name, org_id) VALUES (9451, 'Касса', 9401)",
    "INSERT INTO people (id, name) VALUES (9551, 'Иванова')",
    "INSERT INTO people (id, name) VALUES (9552, 'Петрова')",
    "INSERT INTO employes (id, kod, people_id, pdr_id, is_mol) VALUES (9501, 'KASSIR1', 9551, 9451, 1)",
    "INSERT INTO employes (id, kod, people_id, pdr_id, is_mol) VALUES (9502, 'KASSIR2', 9552, 9451, 1)",
    "INSERT INTO flow_type (flow_type_id, name, kod) VALUES (9801, 'Приход', 1)",
    "INSERT INTO flow_process_in (id, kod, name, flow_type_id, pd_class, is_loged, form) "
    "VALUES (7201, 'SALE', 'Продажа билетов', 9801, 'TpdSaleSP', 0, 'TTestSaleDlg')",
    "INSERT INTO flow_process_in (id, kod, name, flow_type_id, pd_class, is_loged, form) "
    "VALUES (7202, 'OTHER', 'Прочие билеты', 9801, 'TpdSaleSP', 0, 'TTestSaleDlg')",
    "INSERT INTO flow_process_in (id, kod, name, flow_type_id, pd_class, is_loged, form) "
    "VALUES (7203, 'SIRENA', 'Билеты Сирена', 9801, 'TpdScsSaleSirena', 0, '')",
    "INSERT INTO flow_condition (flow_condition_id, tree_num, name, code, type_condition, type_object, is_auto, "
    "is_blocked, is_can_del, is_can_open, is_tree_admin, icon_index) VALUES (7301, 51015, 'Шаблон', 'TEMPLATE', 0, 0, 0, 0, "
    "0, 1, 0, 0)",
    "INSERT INTO scs_type_operation (id, kod, code, name) VALUES (9701, 'S', 1, 'Продажа')",
    "INSERT INTO scs_type_operation (id, kod, code, name) VALUES (9702, 'R', 2, 'Возврат')",
    "INSERT INTO scs_type_operation (id, kod, code, name) VALUES (9703, 'V', 3, 'Аннулирование')",
    "INSERT INTO scs_type_operation (id, kod, code, name) VALUES (9704, 'A', 4, 'Присоединение')",
    "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name, type_kassa_check, is_create_invoice) "
    "VALUES (9601, 'CA', 'CA', 1, 'Наличные', 1, 0)",
    "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name, type_kassa_check, is_create_invoice) "
    "VALUES (9602, 'CC', 'CC', 2, 'Карта', 2, 0)",
    "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name, type_kassa_check, is_create_invoice) "
    "VALUES (9603, 'INV', 'INV', 5, 'Исполнительный счёт', 0, 1)",
    "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name, type_kassa_check, is_create_invoice) "
    "VALUES (9604, 'IN', 'IN', 6, 'Безналичный расчёт', 0, 0)",
    "INSERT INTO bso_form (ID, name) VALUES (1, 'Пассажирский билет')",
    "INSERT INTO bso_form (ID, name) VALUES (3, 'MCO')",
    "INSERT INTO bso_type (type_id, kod, code_sim, name, kod_avia, count_coupon, form_bso_id) "
    "VALUES (9201, 'TKT', 'TKT', 'Билет', '628', 4, 1)",
    "INSERT INTO bso_type (type_id, kod, code_sim, name, kod_avia, count_coupon, form_bso_id) "
    "VALUES (9203, 'MCO', 'MCO', 'MCO', '628', 1, 3)",
    "INSERT INTO scs_report_to_airline (scs_report_to_airline_id, mol_id, org_id, pdr_id, in_report, kol_bso, dat_begin, "
    "dat_end, status, num) VALUES (9661, 9501, 9401, 9451, 0, 0, '2026-03-02', '2026-03-02', 1, 1)",
    "INSERT INTO scs_report_to_airline (scs_report_to_airline_id, mol_id, org_id, pdr_id, in_report, kol_bso, dat_begin, "
    "dat_end, status, num) VALUES (9662, 9501, 9401, 9451, 0, 0, '2025-12-01', '2025-12-01', 2, 2)",
    "INSERT INTO scs_report_to_airline (scs_report_to_airline_id, mol_id, org_id, pdr_id, in_report, kol_bso, dat_begin, "
    "dat_end, status, num) VALUES (9663, 9502, 9401, 9451, 0, 0, '2026-03-02', '2026-03-02', 6, 3)",
};

// One sale of the fixture, written as an aggregate. The two members with default values stand
// last, so a row that uses the usual process and has no main sale can leave them out. Zero in mol,
// report or mainId becomes SQL null in addSales(), while zero in num is stored as the number 0.
struct SaleRow
{
    // The id also decides the payment: addSales() gives a payment of 120 to each sale below 110,
    // and those from 110 on get theirs from the separate statements. A new sale must therefore be
    // numbered with that border in mind.
    int id;
    int operation;
    int mol;       // 0: none
    // Put into the statement as it stands, with or without a time. The times of 101 and 109
    // matter: they show whether a period that ends on 2026-03-02 takes in the whole of that day.
    const char *dat;
    int currency;
    int bsoType;
    int report;    // 0: none
    const char *fio;
    const char *pnr;
    // A double because ten digits such as 4212345001 don't fit a 32-bit int, while a double holds
    // whole numbers of this size exactly. The same value fills both the blank number num and the
    // ticket number sabre_num.
    double num;
    int process = ProcSale;
    // A main sale other than 0 also sets is_conj to 1. Only 109 has one: it points to 101, and the
    // template test starts from it.
    int mainId = 0;
};

// The fixture sales. Cashier 9501: 101 a sale, 102 a refund, 104 a refund of another day, 105 a
// refund in BYR, 106 an MCO, 107 a sale of December (closed report); cashier 9502: 103 a refund,
// 108 a sale of the posted report; 109 the conjunction blank of 101; 110 to 114 the invoicing
// sales of 2026-03-02; 115 to 117 the sales with an "IN" payment (see addSales).
const SaleRow Sales[] = {
    {101, OpSale, Kassir1, "2026-03-02 10:15:00", Usd, 9201, ReportOpen, "IVANOV/IVAN MR", "ABC123", 4212345001},
    {102, OpRefund, Kassir1, "2026-03-02", Usd, 9201, ReportOpen, "Ivanova/Olga Mrs", "ABD777", 4212345002},
    {103, OpRefund, Kassir2, "2026-03-02", Usd, 9201, ReportPosted, "PETROV-IVANOV/ILYA MR", "XYZ001", 4212345003},
    {104, OpRefund, Kassir1, "2026-03-03", Usd, 9201, 0, "SIDOROV/OLEG MR", "QQQ111", 4212345004},
    {105, OpRefund, Kassir1, "2026-03-02", Byr, 9201, 0, "SIDOROVA/ANNA MRS", "QQQ222", 4212345005},
    {106, OpSale, Kassir1, "2026-03-02", Usd, 9203, ReportOpen, "O'BRIEN/SEAN MR", "OBR001", 4212345006},
    {107, OpSale, Kassir1, "2025-12-01", Usd, 9201, ReportClosed, "KOZLOV/PAVEL MR", "OLD001", 4212345007},
    {108, OpSale, Kassir2, "2026-03-02", Usd, 9201, ReportPosted, "MOROZOV/IGOR MR", "PST001", 4212345008},
    {109, OpAddition, Kassir1, "2026-03-02 10:16:00", Usd, 9201, ReportOpen, "IVANOV/IVAN MR", "ABC123", 4212345009,
     ProcSale, 101},
    {110, OpSale, 0, "2026-03-02", Usd, 9201, 0, "INV/ONE", "INV001", 4212345010},
    {111, OpSale, 0, "2026-03-02", Usd, 9201, 0, "INV/TWO", "INV002", 4212345011},
    {112, OpSale, 0, "2026-03-02", Usd, 9201, 0, "INV/THREE", "INV003", 4212345012},
    {113, OpSale, 0, "2026-03-02", Usd, 9201, 0, "INV/FOUR", "INV004", 4212345013},
    {114, OpSale, 0, "2026-03-02", Usd, 9201, 0, "INV/FIVE", "INV005", 0, ProcOther},
    {115, OpSale, 0, "2026-03-02", Usd, 9201, 0, "IN/ONE", "IN0001", 4212345015},
    {116, OpSale, 0, "2026-03-02", Usd, 9201, 0, "IN/TWO", "IN0002", 4212345016},
    {117, OpSale, 0, "2026-03-04", Usd, 9201, 0, "IN/THREE", "IN0003", 4212345017},
};

// Keeps the order it is given, so callers pass the sorted result of listedIds(). An empty list
// gives an empty text, which equals the empty expectation of a data row where nothing is to be
// found: 101 and 102 give "101,102", none gives "".
QString idList(const QList<int> &ids)
{
    QStringList texts;
    for (int id : ids)
        texts << QString::number(id);
    return texts.join(QLatin1Char(','));
}

} // namespace

// The one object serves all the tests, so its members outlive a test and init() has to clear them.
// The base class supplies the environment env and the helpers exec(), plain() and
// saveScreenshot(). The window under test is held by form; the typed pointers in the tests merely
// look at it.
class TestScsSaleLists : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestScsSaleLists() : ListFormFixture(QStringLiteral("scs_sale_lists_plain")) { }

private Q_SLOTS:
    void init();
    void cleanup();
    void theRegistryKnowsTheLists();
    // "Продажа билетов"
    void theListTypesPickTheirSales_data();
    void theListTypesPickTheirSales();
    void theSaleListIsReadOnly();
    // "Поиск бланка"
    void theBlankSearchListsNothingOnOpening();
    void aCashierAloneListsHisTicketsOfAnyDate();
    void aNumberThatIsNotOneIsRefusedBeforeAnyQuery_data();
    void aNumberThatIsNotOneIsRefusedBeforeAnyQuery();
    // "Поиск билета"
    void onlyAnAccountantEdits();
    void aTicketOfAPostedReportIsNotEdited();
    void aTicketOfAClosedReportIsNotDeleted();
    void aCashTicketIsDeletedAfterTheReminder();
    // "Поиск билетов"
    void theTicketSearchListsNothingBeforeFind();
    void thePassengerIsAPatternOfItsStart_data();
    void thePassengerIsAPatternOfItsStart();
    void aPassengerWithAnApostropheChangesNothing();
    void theSearchNumbersAreRefused();
    void thePagesFollowTheCursor_data();
    void thePagesFollowTheCursor();
    void aTemplateOfAConjunctionTicketStandsAlone();
    void theTemplateButtonsNeedTheCondition();
    void aDoubleClickViewsForANonAdministrator();
    void printPrintsTheTicketByItsPrintForm();
    void theGenericSearchTakesThePanelsPlace();
    // "Билеты Сирена" and the frames
    void theSirenaListShowsItsRows();
    void theOperationFilterNeverOffersAChosenType();
    void theSaleFramePrintsItsGrid();

private:
    void addSales();
    // The list window of the class over the node of its number, shown.
    template<class Form>
    Form *open(int listType = 0, const QVariant &listParam = QVariant(),
               const std::function<void(Form *)> &beforeShow = {});
    QList<int> listedIds(TFormBaseDBGrid *form);
    // A null result also counts as 0, so this can't tell null from zero. Where that difference
    // matters, the tests call plain() themselves and ask isNull().
    int count(const QString &sql) { return plain(sql).toInt(); }
    // Sets the answer of the next cashier chooser without opening one. It stays in force until
    // changed, so a test can close the window, open another and pick the same cashier again by the
    // button alone.
    void chooseKassir(int id) { m_chosenKassir = id; }
    void loginIvanov(bool accountant);
    // Puts the cursor on the row of the sale.
    void goTo(TFormBaseDBGrid *form, int saleId);

    // Texts the framework would show in a message box, in order. Most tests compare the whole list
    // or require it to be empty, so an unexpected extra message fails them as well.
    QStringList messages;
    // Texts that come through the Warning hook of the sales office. They are kept apart from
    // messages because the delete rules speak through this hook, and a test can then require a
    // warning and no message.
    QStringList warnings;
    // One entry for each ticket dialog asked for, as "mode:document id". Viewing sale 102 gives
    // "2:102" and editing sale 101 gives "1:101".
    QStringList dialogs;
    int m_chosenKassir = 0;
    // The requests made to the chooser, kept so that a test can check the node number and the
    // condition a window asked with.
    QList<TNsiChoice> choices;
    // The answer for choosers other than the cashier's. While it is invalid the chooser reports
    // that nothing was picked.
    QVariant m_chosenValue;
    // The handlers found by init(), put back by cleanup(). They are process-wide while the
    // replacements capture this object, so both ends must name the same five.
    TShowMessageHandler previousMessages;
    TAskYesNoHandler previousAsk;
    TSelectFromNsiHandler previousChooser;
    TFlowDialogRunner previousRunner;
    std::function<void(const QString &)> previousWarning;
    // Declared before form, and released after it in cleanup(), because the window is created from
    // a raw pointer to these parameters.
    std::unique_ptr<TParamsDBGrid> params;
    std::unique_ptr<TFormBaseDBGrid> form;
    // Owns the user object that loginIvanov() builds, since loginAs() is handed a raw pointer to
    // it.
    std::unique_ptr<TpdUserGroup> ivanov;
};

// Runs before each test and before each data row. The database and the class registrations come
// first, then the windows and the sales, and last the handlers, so what is raised while the
// environment is built is not mixed into the texts a test checks.
void TestScsSaleLists::init()
{
    // Creates the database with the reference rows. The callback adds the flow procedures and the
    // fiscal classes to what the shared sales office environment registers. A failure stops init()
    // here with the error text of the environment.
    QVERIFY2(MakeScsOfficeEnv(*this, ScsOfficeSqlFolders, Rows,
                              [] {
                                  RegisterFlowStdProcs();
                                  RegisterFiscalClasses();
                              }),
             qPrintable(env->errorString()));
    RegisterSalesOfficeWindows();
    addSales();
    TDMSession *s = env->session();
    // Makes BYR the currency stored in the session's settings and commits it before any window is
    // opened. The sales themselves are in USD, except 105.
    SetNdeCurrencyID(s, TObjectID::fromInt(Byr));
    s->Commit();
    // The recorded texts and the chosen answers of the previous test are dropped here; without
    // this the exact comparisons of messages, warnings and dialogs would see old entries.
    messages.clear();
    warnings.clear();
    dialogs.clear();
    choices.clear();
    m_chosenKassir = 0;
    m_chosenValue = QVariant();
    previousMessages = SetShowMessageHandler([this](const QString &text) { messages << text; });
    // Answers yes to every question, so a deletion gets past its confirmation and the tests see
    // the rule behind it, not the question.
    previousAsk = SetAskYesNoHandler([](const QString &, TQuestionKind) { return true; });
    previousChooser = SetSelectFromNsiHandler([this](const TNsiChoice &choice, QVariant &value) {
        choices << choice;
        // A cashier request (node 6003) is answered with the chosen cashier if there is one. Other
        // requests, and a cashier request with none chosen, fall through to m_chosenValue, and
        // false at the end stands for a chooser closed without a choice.
        if (choice.NodeNum == 6003 && m_chosenKassir) {
            value = QVariant::fromValue(TObjectID::fromInt(m_chosenKassir));
            return true;
        }
        if (m_chosenValue.isValid()) {
            value = m_chosenValue;
            return true;
        }
        return false;
    });
    previousRunner = FlowDialogRunner();
    // FlowDialogRunner() returns a reference to the stored function, so assigning to it swaps the
    // runner. The replacement opens no window: it notes the mode and the document id, which would
    // otherwise need a modal dialog to be closed by hand.
    FlowDialogRunner() = [this](TFlowDialogRequest &request) {
        dialogs << QString::number(request.Mode) + QLatin1Char(':') + IDToStr(request.Document->GetID());
        return 2;
    };
    previousWarning = ScsOfficeHooks().Warning;
    // The old hook was copied on the line above, because this assignment overwrites it in place.
    ScsOfficeHooks().Warning = [this](const QString &text) { warnings << text; };
}

// Undoes init() roughly in reverse. The window goes first, while its parameters, the handlers and
// the database are still there; the handlers go back before the test object can be destroyed,
// since they capture it; the environment is dropped last.
void TestScsSaleLists::cleanup()
{
    form.reset();
    ivanov.reset();
    params.reset();
    SetShowMessageHandler(previousMessages);
    SetAskYesNoHandler(previousAsk);
    SetSelectFromNsiHandler(previousChooser);
    FlowDialogRunner() = previousRunner;
    ScsOfficeHooks().Warning = previousWarning;
    UnregisterSalesOfficeWindows();
    dropEnv();
}

void TestScsSaleLists::addSales()
{
    // Raised before use, so the payments of 101 to 109 get the ids 9801 to 9809. That leaves them
    // clear of 9911 and the later ids in the statements below, which the list type tests name
    // directly.
    int pay = 9800;
    for (const SaleRow &r : Sales) {
        // A marker used twice is filled by one argument: %1 is both the id and the end of 'MASK OF
        // %1', and %8 fills both currencies. The numbers are formatted with 'f' and no decimals,
        // since the default form of a double would turn 4212345001 into an exponent. The passenger
        // replaces "?" after all the markers are filled, with each apostrophe doubled, so O'BRIEN
        // is written as 'O''BRIEN'.
        exec(QStringLiteral("insert into scs_sale (scs_sale_id, status, flow_process_in_id, num, kod_avia, sabre_num, dat, "
                            "ticket_status, scs_report_to_kassir_id, mol_id, cur_fare_id, cur_fare_decl_id, "
                            "type_operation_id, psum_fare, psum_fare_decl, psum_total, kurs_fare, e_ticket, alien, "
                            "bso_type_id, org_id, fio_pass, num_bron, file_sabre, owner, main_id, is_conj) values "
                            "(%1, 1, %2, %3, '628', '%4', '%5', 4, %6, %7, %8, %8, %9, 100, 100, 120, 1, 0, 0, %10, 9401, "
                            "?, '%11', 'MASK OF %1', 'ADMIN', %12, %13)")
                 .arg(r.id)
                 .arg(r.process)
                 .arg(QString::number(r.num, 'f', 0))
                 .arg(QString::number(r.num, 'f', 0))
                 .arg(QLatin1String(r.dat))
                 .arg(r.report ? QString::number(r.report) : QStringLiteral("null"))
                 .arg(r.mol ? QString::number(r.mol) : QStringLiteral("null"))
                 .arg(r.currency)
                 .arg(r.operation)
                 .arg(r.bsoType)
                 .arg(QLatin1String(r.pnr))
                 .arg(r.mainId ? QString::number(r.mainId) : QStringLiteral("null"))
                 .arg(r.mainId ? 1 : 0)
                 .replace(QStringLiteral("?"), QLatin1Char('\'') + QString::fromUtf8(r.fio).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'')));
        // a cash payment for every sale except the invoicing ones (their own below)
        if (r.id < 110)
            exec(QStringLiteral("insert into scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, cur_fare_id, "
                                "psum, psum_fare, kurs, course, num_check) values (%1, %2, %3, %4, %4, 120, 120, 1, 1, 0)")
                     .arg(++pay)
                     .arg(r.id)
                     .arg(r.id == 108 ? 9602 : PayCash)
                     .arg(r.currency));
    }
    // the conjunction blank carries a tax of its own
    exec(QStringLiteral("insert into scs_tax (tax_id, scs_sale_id, type_tax_id, currency_id, cur_fare_id, kurs, psum, "
                        "psum_fare, pd, num_coup) values (9901, 109, null, 9902, 9902, 1, 20, 20, 0, 0)"));
    // 110: its first invoicing payment 9911 is already on an account line; 111: its payment 9921
    // is on one too; 112: an invoicing payment on no line; 113: only card; 114: another process.
    for (const char *row : {
             "insert into scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, cur_fare_id, psum, psum_fare, "
             "kurs, course) values (9911, 110, 9603, 9902, 9902, 120, 120, 1, 1)",
             "insert into scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, cur_fare_id, psum, psum_fare, "
             "kurs, course) values (9921, 111, 9603, 9902, 9902, 120, 120, 1, 1)",
             "insert into scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, cur_fare_id, psum, psum_fare, "
             "kurs, course) values (9931, 112, 9603, 9902, 9902, 120, 120, 1, 1)",
             "insert into scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, cur_fare_id, psum, psum_fare, "
             "kurs, course) values (9941, 113, 9602, 9902, 9902, 120, 120, 1, 1)",
             "insert into scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, cur_fare_id, psum, psum_fare, "
             "kurs, course) values (9951, 114, 9603, 9902, 9902, 120, 120, 1, 1)",
             // 115: an "IN" payment without additional information; 116 and 117: with it
             "insert into scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, cur_fare_id, psum, psum_fare, "
             "kurs, course) values (9981, 115, 9604, 9902, 9902, 120, 120, 1, 1)",
             "insert into scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, cur_fare_id, psum, psum_fare, "
             "kurs, course, add_inf) values (9982, 116, 9604, 9902, 9902, 120, 120, 1, 1, 'Исполнительный счёт № 5')",
             "insert into scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, cur_fare_id, psum, psum_fare, "
             "kurs, course, add_inf) values (9983, 117, 9604, 9902, 9902, 120, 120, 1, 1, 'Исполнительный счёт № 6')",
             "insert into scs_sp_account_line (scs_sp_account_line_id, scs_pay_id) values (9961, 9911)",
             "insert into scs_sp_account_line (scs_sp_account_line_id, scs_pay_id) values (9962, 9921)",
         })
        exec(QString::fromUtf8(row));
    // Nothing is visible outside this session until here, and the windows and checks rely on the
    // rows being stored.
    env->session()->Commit();
}

// Opens a window the way the program does, through its class and its tree node, and returns it
// typed. The window belongs to form, so the returned pointer ends with the next open() or
// form.reset(). A null result means the created object is not of the class asked for.
template<class Form>
Form *TestScsSaleLists::open(int listType, const QVariant &listParam, const std::function<void(Form *)> &beforeShow)
{
    // The window of an earlier call must go before params is replaced below, as it was created
    // from those parameters.
    form.reset();
    const QMetaObject *cls = &Form::staticMetaObject;
    // The node number is taken from the class information of the form, so the tests can't drift
    // from the number the class declares: 10101 for TFormSale1, 51015 for TFormScsSaleSearch.
    const int num = QString::fromLatin1(cls->classInfo(cls->indexOfClassInfo("TreeNum")).value()).toInt();
    TpdTree *node = env->addNode(env->testFolderId(), QString::fromLatin1(cls->className()), num,
                                 QString::fromLatin1(cls->className()), QStringLiteral("scs_.bpl"));
    // Ties the three processes to the node just made, by its id and number. The fixture sales
    // refer to their node only through the process, so a second open() in one test moves them to
    // the new node.
    exec(QStringLiteral("update flow_process_in set tree_id = %1, tree_num = %2 where id in (7201, 7202, 7203)")
             .arg(IDToStr(node->GetID()))
             .arg(num));
    env->session()->Commit();
    params = std::make_unique<TParamsDBGrid>();
    params->KeyField = QStringLiteral("ID");
    params->TreeNode = node;
    params->ListType = listType;
    params->ListParam = listParam;
    form.reset(TFormBaseDBGrid::CreateWithParams(cls, params.get(), QString()));
    auto *typed = qobject_cast<Form *>(form.get());
    if (!typed)
        return nullptr;
    // as a chooser's opener does
    typed->ListType = listType;
    // The hook runs when the window exists but has not been shown. A search frame has to be set at
    // this point for the window to come up already in its generic search layout.
    if (beforeShow)
        beforeShow(typed);
    typed->resize(1200, 600);
    typed->show();
    // A window that doesn't get exposed only prints a warning. The test goes on, because its
    // checks read the data and the widgets rather than the screen.
    if (!QTest::qWaitForWindowExposed(typed))
        qWarning("list not exposed");
    QApplication::processEvents();
    // A list that has not opened its dataset by being shown is refreshed through its own action.
    // The search windows are opened with this too, so their "nothing before the search" checks
    // hold even when a refresh has been tried.
    if (!typed->Dataset()->Active())
        typed->Action(QStringLiteral("aRefresh"))->trigger();
    return typed;
}

// Reads the ids from the list objects behind the grid, not from the cells. They are sorted because
// the tests check which sales are found, not the order of the rows; a window without a list gives
// an empty result.
QList<int> TestScsSaleLists::listedIds(TFormBaseDBGrid *f)
{
    QList<int> ids;
    if (TPDList *list = f->List())
        for (int i = 0; i < list->Count(); ++i)
            ids << IDToStr(list->Item(i)->GetID()).toInt();
    std::sort(ids.begin(), ids.end());
    return ids;
}

// A QVERIFY inside a helper returns from the helper, not from the test that called it, so after a
// sale is not found the test is marked failed but its next lines still run. The events are
// processed so that anything queued by the cursor move is done before the caller looks.
void TestScsSaleLists::goTo(TFormBaseDBGrid *f, int saleId)
{
    QVERIFY(f->LocateValue(QStringLiteral("ID"), QVariant::fromValue(TObjectID::fromInt(saleId))));
    QApplication::processEvents();
}

// Logs in the environment's ordinary user, on request as a member of the group ACCOUNTANT. Call it
// before open(), so that the window is created for that user.
void TestScsSaleLists::loginIvanov(bool accountant)
{
    if (accountant) {
        std::unique_ptr<TpdUserGroup> group(new TpdUserGroup(env->session()));
        group->SetName(QStringLiteral("ACCOUNTANT"));
        group->SetGType(QLatin1String(TpdUserGroup::TypeGroup));
        // Saved before the link is filled in, because the membership row needs the id of the
        // group.
        group->Save();
        std::unique_ptr<TpdUserGroupMember> link(new TpdUserGroupMember(env->session()));
        link->SetGroupID(group->GetID());
        link->SetMemberID(env->user()->GetID());
        link->Save();
        // The group and the membership must be stored before the user is loaded below, which is
        // when a fresh object can pick up the new group.
        env->session()->Commit();
    }
    // a fresh object of the user: the groups of the one logged in before are cached
    ivanov.reset(new TpdUserGroup(env->session()));
    ivanov->Load(env->user()->GetID());
    env->loginAs(ivanov.get());
}

// --- registration ------------------------------------------------------------------------------------

void TestScsSaleLists::theRegistryKnowsTheLists()
{
    // For each window: the class name it is registered under, its title and its number in the
    // tree. Both the name and the number are what a stored tree node uses to find the window, so a
    // change in either would leave existing nodes without it.
    const struct
    {
        const char *cls;
        const char *caption;
        int num;
    } lists[] = {{"TFormSale1", "Продажа билетов", 10101},
                 {"TFormSaleFilter", "Поиск бланка", 51012},
                 {"TFormSaleFilter2", "Поиск билета", 11120},
                 {"TFormScsSaleSearch", "Поиск билетов", 51015},
                 {"TFormScsSaleSirena", "Билеты Сирена", 10109}};
    for (const auto &l : lists) {
        const QMetaObject *cls = LookupFormClass(QLatin1String(l.cls));
        QVERIFY2(cls, l.cls);
        QCOMPARE(QString::fromLatin1(cls->classInfo(cls->indexOfClassInfo("TreeNum")).value()).toInt(), l.num);
        QCOMPARE(QString::fromLatin1(cls->classInfo(cls->indexOfClassInfo("ModuleName")).value()),
                 QStringLiteral("scs_.bpl"));
        // Builds the window by its meta-object alone, which works only if the class declares an
        // invokable constructor taking a parent and a text; otherwise the result is null and the
        // next check fails. There is no parent, so the unique pointer owns the window.
        std::unique_ptr<QWidget> w(static_cast<QWidget *>(cls->newInstance(Q_ARG(QWidget *, nullptr), Q_ARG(QString, QString()))));
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QString::fromUtf8(l.caption));
    }
    // the chooser of the executive accounts and certificates is the sale list of book 10101
    QCOMPARE(QLatin1String(TFormSale1::staticMetaObject.superClass()->className()), QLatin1String("TFormFlowDoc2"));
}

// --- "Продажа билетов" ------------------------------------------------------------------------------------

void TestScsSaleLists::theListTypesPickTheirSales_data()
{
    QTest::addColumn<int>("listType");
    // The order of the parameters depends on the type: type 1 takes payment and currency, 2 and 3
    // take day, cashier and currency, 4 takes currency and day, 5 takes pay type, currency, day
    // and process, and 6 takes payment, currency and day. An id in the wrong place would still be
    // a valid id, so the mistake would show up only as a wrong list.
    QTest::addColumn<QVariantList>("param");
    QTest::addColumn<QString>("expected");
    const QVariant day = QVariant::fromValue(TDateTime::fromDate(QDate(2026, 3, 2)));
    // Wraps a number as an object id inside a variant, the form in which the list parameters are
    // passed.
    const auto id = [](int v) { return QVariant::fromValue(TObjectID::fromInt(v)); };
    // type 0: the work period from 2026-03-01 with no end: everything but the December sale 107
    QTest::newRow("0 work period, open end") << 0 << QVariantList()
                                             << QStringLiteral("101,102,103,104,105,106,108,109,110,111,112,113,114,115,116,117");
    // type 1: the work period in USD with an "IN" payment that has no additional information
    // (115) or is the given payment (117's 9983); not 116
    QTest::newRow("1 uninvoiced of the currency") << 1 << QVariantList {id(9983), id(Usd)} << QStringLiteral("115,117");
    // The same payment with BYR: 115 and 117 are both in USD, so even the payment given by id
    // brings nothing in.
    QTest::newRow("1 other currency") << 1 << QVariantList {id(9983), id(Byr)} << QString();
    // type 4: 2026-03-02 in USD with an "IN" payment without additional information
    QTest::newRow("4 uninvoiced of the day") << 4 << QVariantList {id(Usd), day} << QStringLiteral("115");
    // type 2: refunds of cashier 9501 on 2026-03-02 in USD: not 103 (other cashier), 104 (other day), 105 (BYR)
    QTest::newRow("2 refunds of the cashier day") << 2 << QVariantList {day, id(Kassir1), id(Usd)} << QStringLiteral("102");
    // Of the two sales of cashier 9502 on that day, 103 is a refund and 108 a sale, so 103 alone
    // remains.
    QTest::newRow("2 other cashier") << 2 << QVariantList {day, id(Kassir2), id(Usd)} << QStringLiteral("103");
    // type 3: blank form 3 only
    QTest::newRow("3 MCO of the cashier day") << 3 << QVariantList {day, id(Kassir1), id(Usd)} << QStringLiteral("106");
    // type 6: numbered, USD, 2026-03-02, an invoicing payment; 110 dropped (its first invoicing
    // payment 9911 is not the given 9921 and is on an account line); 111 kept (given payment);
    // 112 kept (no line); 113 no invoicing payment; 114 has no blank number
    QTest::newRow("6 invoiceable of the day") << 6 << QVariantList {id(9921), id(Usd), day} << QStringLiteral("111,112");
    // type 5: the named list with its four bound parameters (pay type, currency, date, process)
    QTest::newRow("5 by pay, currency and date") << 5 << QVariantList {id(PayInvoice), id(Usd), day, id(ProcSale)}
                                                 << QStringLiteral("110,111,112");
    // Differs from the row above by the process alone. Sale 114 has 0 as its blank number and is
    // still listed, while type 6 leaves it out; likewise 110 is in the list of type 5 although its
    // payment is on an account line.
    QTest::newRow("5 other process") << 5 << QVariantList {id(PayInvoice), id(Usd), day, id(ProcOther)} << QStringLiteral("114");
}

void TestScsSaleLists::theListTypesPickTheirSales()
{
    QFETCH(int, listType);
    QFETCH(QVariantList, param);
    QFETCH(QString, expected);
    // The work period starts on 2026-03-01, and the zero date leaves its end open. Types 0 and 1
    // are bounded by it: this is what keeps the December sale 107 out.
    SetDateWPeriod(env->session(), TDateTime::fromDate(QDate(2026, 3, 1)), TDateTime(0));
    env->session()->Commit();
    QStringList statements;
    // Listens before the window is opened, because the list is read while it opens. It keeps the
    // statements on scs_sale that carry a parameter named aFlowProcessID, which shows that the
    // process travels as a bound value.
    TSQLMonitorListener monitor([&statements](QObject *, const QString &text, const QString &, const TSQLParams *params,
                                              TPDObject *) {
        if (text.contains(QLatin1String("scs_sale"), Qt::CaseInsensitive) && params && params->FindParam(QStringLiteral("aFlowProcessID")))
            statements << text;
    });
    TFormSale1 *list = open<TFormSale1>(listType, param);
    QVERIFY(list);
    // Compares the complete set, so a sale too many fails just as one too few.
    QCOMPARE(idList(listedIds(list)), expected);
    if (listType == 5)
        QVERIFY2(!statements.isEmpty(), "the named list binds its parameters");
    // The name holds the type but not the data row, so the two rows of type 1, 2 or 5 use the same
    // screenshot name.
    saveScreenshot(list, QStringLiteral("scs_sale1_type%1").arg(listType));
}

void TestScsSaleLists::theSaleListIsReadOnly()
{
    SetDateWPeriod(env->session(), TDateTime::fromDate(QDate(2026, 3, 1)), TDateTime(0));
    TFormSale1 *list = open<TFormSale1>();
    QVERIFY(list->DBGrid()->isReadOnly());
    goTo(list, 101);
    // The cursor is on sale 101 at this point, so the delete action is off because of the window's
    // rule and not for want of a row.
    QVERIFY(!list->Action(QStringLiteral("aDelete"))->isEnabled());
    const int sums = list->DBGrid()->columnByName(QStringLiteral("PsumTotal"));
    QCOMPARE(list->DBGrid()->column(sums).displayFormat, QStringLiteral(",#.##"));
    // columnByName() gives an index, and a negative one stands for a column that isn't there.
    QVERIFY(list->DBGrid()->columnByName(QStringLiteral("OrigDist")) >= 0);
}

// --- "Поиск бланка" ------------------------------------------------------------------------------------

void TestScsSaleLists::theBlankSearchListsNothingOnOpening()
{
    TSQLMonitorListener monitor;
    int saleSelects = 0;
    // Attached before open(), so it also sees the statements of the opening itself and of the
    // refresh open() may trigger. Only statements that begin with "select" and name scs_sale are
    // counted.
    monitor.Listen([&saleSelects](QObject *, const QString &text, const QString &, const TSQLParams *, TPDObject *) {
        if (text.trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive) && text.contains(QLatin1String("scs_sale")))
            ++saleSelects;
    });
    TFormSaleFilter *list = open<TFormSaleFilter>();
    QCOMPARE(list->RowCount(), 0);
    QVERIFY(!list->FilterUsed());
    QVERIFY(!list->Action(QStringLiteral("aForm"))->isEnabled());
    // Zero rows alone could come from a query that found nothing. This shows that no sale query
    // was sent at all while the filter is empty.
    QCOMPARE(saleSelects, 0);
    QVERIFY(list->pnFilter->isVisible());
    saveScreenshot(list, QStringLiteral("scs_sale_filter_empty"));
}

void TestScsSaleLists::aCashierAloneListsHisTicketsOfAnyDate()
{
    TFormSaleFilter *list = open<TFormSaleFilter>();
    chooseKassir(Kassir1);
    // The button asks the chooser, which answers with cashier 9501 at once; the edit then shows
    // the name while KassirID() holds the id.
    list->edKassir->button(0)->click();
    QCOMPARE(list->edKassir->text(), QStringLiteral("Иванова"));
    QTest::mouseClick(list->btShow, Qt::LeftButton);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
    // every ticket of the cashier, the December one of the closed report included
    QCOMPARE(idList(listedIds(list)), QStringLiteral("101,102,104,105,106,107,109"));
    // The form action was off on the empty list and comes on with the first rows.
    QVERIFY(list->Action(QStringLiteral("aForm"))->isEnabled());
    saveScreenshot(list, QStringLiteral("scs_sale_filter_kassir"));
    // Backspace in the cashier edit clears the cashier: every ticket again
    list->edKassir->lineEdit()->setFocus();
    QTest::keyClick(list->edKassir->lineEdit(), Qt::Key_Backspace);
    // The id has to go with the text. If only the text were cleared, the next search would still
    // be limited to cashier 9501.
    QVERIFY(list->KassirID().isNull());
    QVERIFY(list->edKassir->text().isEmpty());
    QTest::mouseClick(list->btShow, Qt::LeftButton);
    // With no cashier and no other filter the list holds every fixture sale, 110 to 117 among
    // them, which have no cashier at all.
    QCOMPARE(list->List()->Count(), int(std::size(Sales)));
    // so does "."
    list->edKassir->button(0)->click();
    // Confirms that the cashier is set again, otherwise the check after the "." key would pass
    // without the key doing anything.
    QVERIFY(!list->KassirID().isNull());
    QTest::keyClick(list->edKassir->lineEdit(), Qt::Key_Period);
    QVERIFY(list->KassirID().isNull());
    // a period and a blank number narrow it
    TypeAndLeave(list->edNum, QStringLiteral("4212345002"), list->edSabreNum);
    QTest::mouseClick(list->btShow, Qt::LeftButton);
    QCOMPARE(idList(listedIds(list)), QStringLiteral("102"));
    // a double click views the ticket
    list->DBGridDblClick();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
    // Exactly one dialog, in view mode, for the only row left by the number 4212345002.
    QCOMPARE(dialogs, QStringList {QStringLiteral("2:102")});
}

void TestScsSaleLists::aNumberThatIsNotOneIsRefusedBeforeAnyQuery_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    // The first column is the object name of the edit, by which the test finds it. The texts cover
    // a letter after digits, a quoted SQL condition and a minus sign; the last one matters because
    // "-5" would pass as an integer.
    QTest::newRow("ticket 12a") << QStringLiteral("edSabreNum") << QStringLiteral("12a");
    QTest::newRow("ticket with an apostrophe") << QStringLiteral("edSabreNum") << QStringLiteral("1' or '1'='1");
    QTest::newRow("blank 12a") << QStringLiteral("edNum") << QStringLiteral("12a");
    QTest::newRow("blank signed") << QStringLiteral("edNum") << QStringLiteral("-5");
}

void TestScsSaleLists::aNumberThatIsNotOneIsRefusedBeforeAnyQuery()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    TFormSaleFilter *list = open<TFormSaleFilter>();
    auto *edit = list->findChild<QLineEdit *>(field);
    QVERIFY(edit);
    int saleSelects = 0;
    // Created after the window is open, so it counts only what the click on the button sends. Any
    // statement that names the sale table counts here, not just a select.
    TSQLMonitorListener monitor([&saleSelects](QObject *, const QString &sql, const QString &, const TSQLParams *, TPDObject *) {
        if (sql.contains(QLatin1String("scs_sale"), Qt::CaseInsensitive))
            ++saleSelects;
    });
    TypeAndLeave(edit, text, list->btShow);
    QTest::mouseClick(list->btShow, Qt::LeftButton);
    // One message even though leaving the edit and pressing the button both happen: the refusal is
    // reported once.
    QCOMPARE(messages, QStringList {QStringLiteral("Неверный номер бланка")});
    QCOMPARE(saleSelects, 0);
    QCOMPARE(list->RowCount(), 0);
    QVERIFY(!list->Action(QStringLiteral("aForm"))->isEnabled());
}

// --- "Поиск билета" ------------------------------------------------------------------------------------

void TestScsSaleLists::onlyAnAccountantEdits()
{
    loginIvanov(false);
    TFormSaleFilter2 *list = open<TFormSaleFilter2>();
    chooseKassir(Kassir1);
    list->edKassir->button(0)->click();
    QTest::mouseClick(list->btShow, Qt::LeftButton);
    goTo(list, 101);
    QAction *edit = list->Action(QStringLiteral("aEdit"));
    // The action is enabled for a cashier as well. The restriction takes effect when it is
    // triggered, so checking the enabled state alone would not show it.
    QVERIFY(edit->isEnabled());
    edit->trigger();
    // a cashier's edit does nothing
    QVERIFY2(dialogs.isEmpty(), qPrintable(dialogs.join(QLatin1Char('|'))));
    // The refusal is silent: neither a dialog nor a message.
    QVERIFY(messages.isEmpty());
    saveScreenshot(list, QStringLiteral("scs_sale_filter2"));
    // Closes the first window before the rights change, so the second part works with a window
    // opened by the accountant.
    form.reset();
    // the accountant's own ticket: the rights of the node allow him his own rows
    exec(QStringLiteral("update scs_sale set owner = 'IVANOV' where scs_sale_id = 101"));
    env->session()->Commit();
    loginIvanov(true);
    list = open<TFormSaleFilter2>();
    // chooseKassir() isn't called again; cashier 9501 is still the chosen answer from the first
    // part.
    list->edKassir->button(0)->click();
    QTest::mouseClick(list->btShow, Qt::LeftButton);
    goTo(list, 101);
    list->Action(QStringLiteral("aEdit"))->trigger();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
    QCOMPARE(dialogs, QStringList {QStringLiteral("1:101")});
}

void TestScsSaleLists::aTicketOfAPostedReportIsNotEdited()
{
    // Logged in as an accountant so that the role doesn't stop the edit before the report is
    // looked at.
    loginIvanov(true);
    TFormSaleFilter2 *list = open<TFormSaleFilter2>();
    chooseKassir(Kassir2);
    list->edKassir->button(0)->click();
    QTest::mouseClick(list->btShow, Qt::LeftButton);
    goTo(list, 108);
    list->Action(QStringLiteral("aEdit"))->trigger();
    // Sale 108 belongs to report 9663 with status 6. Its owner is still ADMIN, unlike the row
    // prepared in onlyAnAccountantEdits(), yet the one message is about the postings.
    QCOMPARE(messages, QStringList {QStringLiteral("По отчету сформированы проводки")});
    QVERIFY(dialogs.isEmpty());
}

void TestScsSaleLists::aTicketOfAClosedReportIsNotDeleted()
{
    TFormSaleFilter2 *list = open<TFormSaleFilter2>();
    chooseKassir(Kassir1);
    list->edKassir->button(0)->click();
    QTest::mouseClick(list->btShow, Qt::LeftButton);
    goTo(list, 107);
    QAction *del = list->Action(QStringLiteral("aDelete"));
    // The closed report doesn't disable the action; the rule is applied when the deletion is asked
    // for, and the user is told the reason.
    QVERIFY(del->isEnabled());
    del->trigger();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
    QCOMPARE(warnings, QStringList {QStringLiteral("Отчет кассира закрыт, удаление невозможно.")});
    // The sale and its payment are checked separately, so a deletion broken off after the payments
    // were removed would be noticed too.
    QCOMPARE(count(QStringLiteral("select count(*) from scs_sale where scs_sale_id = 107")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from scs_pay where scs_sale_id = 107")), 1);
    // a report that no longer exists is closed as well
    exec(QStringLiteral("update scs_sale set scs_report_to_kassir_id = 9669 where scs_sale_id = 104"));
    env->session()->Commit();
    warnings.clear();
    // The list is read again so that the row of 104 carries the new report number 9669. Before the
    // update it had no report, and a sale without one can be deleted, as 105 shows in the next
    // test.
    QTest::mouseClick(list->btShow, Qt::LeftButton);
    goTo(list, 104);
    del->trigger();
    QCOMPARE(warnings, QStringList {QStringLiteral("Отчет кассира закрыт, удаление невозможно.")});
    QCOMPARE(count(QStringLiteral("select count(*) from scs_sale where scs_sale_id = 104")), 1);
}

void TestScsSaleLists::aCashTicketIsDeletedAfterTheReminder()
{
    TFormSaleFilter2 *list = open<TFormSaleFilter2>();
    chooseKassir(Kassir1);
    list->edKassir->button(0)->click();
    QTest::mouseClick(list->btShow, Qt::LeftButton);
    // Sale 102 was paid in cash and sits in the open report 9661, so nothing forbids the deletion
    // and the cash balance is affected.
    goTo(list, 102);
    list->Action(QStringLiteral("aDelete"))->trigger();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
    QCOMPARE(warnings, QStringList {QStringLiteral("Не забудьте пересчитать остатки по кассе.")});
    QCOMPARE(count(QStringLiteral("select count(*) from scs_sale where scs_sale_id = 102")), 0);
    // The payment goes with its sale; a row left behind would point to a sale that no longer
    // exists.
    QCOMPARE(count(QStringLiteral("select count(*) from scs_pay where scs_sale_id = 102")), 0);
    QVERIFY(!listedIds(list).contains(102));
    // a card ticket of no cashier report goes without the reminder
    warnings.clear();
    // Sale 105 has no report and was paid in cash like the others. Changing its payment to the
    // card type 9602 leaves no cash to count again, so the deletion should raise no warning.
    exec(QStringLiteral("update scs_pay set scs_type_pay_id = 9602 where scs_sale_id = 105"));
    env->session()->Commit();
    QTest::mouseClick(list->btShow, Qt::LeftButton);
    goTo(list, 105);
    list->Action(QStringLiteral("aDelete"))->trigger();
    QVERIFY(warnings.isEmpty());
    QCOMPARE(count(QStringLiteral("select count(*) from scs_sale where scs_sale_id = 105")), 0);
}

// --- "Поиск билетов" ------------------------------------------------------------------------------------

void TestScsSaleLists::theTicketSearchListsNothingBeforeFind()
{
    TFormScsSaleSearch *search = open<TFormScsSaleSearch>();
    QCOMPARE(search->RowCount(), 0);
    QVERIFY(!search->Searched());
    // The condition that is false for every row keeps the list empty even if the query is run,
    // which is how a refresh before the search stays without result.
    QCOMPARE(search->GetWhere().Text, QStringLiteral("0=1"));
    // a refresh before "Найти" lists nothing either
    search->Action(QStringLiteral("aRefresh"))->trigger();
    QCOMPARE(search->RowCount(), 0);
    // the tool panel and the framework's buttons are hidden, the filter panel is shown
    QVERIFY(!search->ToolButtonsPanel()->isVisible());
    QVERIFY(search->pnFilter->isVisible());
    QCOMPARE(search->pcDetails->tabText(0), QStringLiteral("Маска"));
    QCOMPARE(search->pcDetails->tabText(1), QStringLiteral("Лог"));
    QCOMPARE(search->pcDetails->tabText(2), QStringLiteral("Чек"));
    QCOMPARE(search->edFio->toolTip(), QStringLiteral("Ввведите фамилию либо часть фамилии (например, IVANOV)"));
    saveScreenshot(search, QStringLiteral("scs_sale_search_empty"));
    form.reset();
    // The window has been opened, refreshed and closed by now, and the number of sales is still
    // that of the fixture.
    QCOMPARE(count(QStringLiteral("select count(*) from scs_sale")), int(std::size(Sales)));
}

void TestScsSaleLists::thePassengerIsAPatternOfItsStart_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // 101 and 109 IVANOV/IVAN, 102 Ivanova/Olga, 103 PETROV-IVANOV/ILYA
    QTest::newRow("iva") << QStringLiteral("edFio") << QStringLiteral("iva") << QStringLiteral("101,102,109");
    // The typed "%" is kept as a wildcard and another is added at the end: "%IVA%" also reaches
    // 103, where the text stands in the middle, while "IVA%" does not.
    QTest::newRow("%iva") << QStringLiteral("edFio") << QStringLiteral("%iva") << QStringLiteral("101,102,103,109");
    // "_VANOV%" lets the first letter be anything, so both the upper-case 101 and 109 and the
    // mixed-case 102 match.
    QTest::newRow("underscore wildcard") << QStringLiteral("edFio") << QStringLiteral("_vanov") << QStringLiteral("101,102,109");
    // Sale 102 is stored in mixed case and is still found, so case is ignored on the stored side
    // as well as in the typed text. 101 and 109 drop out because they have "/" where the pattern
    // has its last "A".
    QTest::newRow("typed in upper case") << QStringLiteral("edFio") << QStringLiteral("IVANOVA") << QStringLiteral("102");
    QTest::newRow("pnr abd") << QStringLiteral("edPnr") << QStringLiteral("abd") << QStringLiteral("102");
    // One letter fewer than the row above widens the result: "AB%" fits ABC123 of 101 and 109 as
    // well as ABD777 of 102, while "ABD%" fits the last alone.
    QTest::newRow("pnr ab") << QStringLiteral("edPnr") << QStringLiteral("ab") << QStringLiteral("101,102,109");
}

void TestScsSaleLists::thePassengerIsAPatternOfItsStart()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    TFormScsSaleSearch *search = open<TFormScsSaleSearch>();
    auto *edit = search->findChild<QLineEdit *>(field);
    QVERIFY(edit);
    QStringList bound;
    // Collects the parameters of each statement with LIKE as "name=value". For "iva" in the
    // passenger edit the list must contain "FIO_PASS=IVA%", which shows the upper case and the
    // added "%" as they reach the database.
    TSQLMonitorListener monitor([&bound](QObject *, const QString &sql, const QString &, const TSQLParams *params, TPDObject *) {
        if (!params || !sql.contains(QLatin1String("like"), Qt::CaseInsensitive))
            return;
        for (int i = 0; i < params->Count(); ++i)
            bound << params->Item(i)->Name + QLatin1Char('=') + params->Item(i)->Value.toString();
    });
    TypeAndLeave(edit, text, search->btFind);
    QTest::mouseClick(search->btFind, Qt::LeftButton);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
    QCOMPARE(idList(listedIds(search)), expected);
    // the typed text travels as a bound value, never in the statement
    QVERIFY2(bound.contains((field == QLatin1String("edFio") ? QStringLiteral("FIO_PASS=") : QStringLiteral("NUM_BRON="))
                            + text.toUpper() + QLatin1Char('%')),
             qPrintable(bound.join(QLatin1Char('|'))));
    // One picture is enough for the whole set of data rows.
    if (text == QLatin1String("iva"))
        saveScreenshot(search, QStringLiteral("scs_sale_search_iva"));
}

void TestScsSaleLists::aPassengerWithAnApostropheChangesNothing()
{
    TFormScsSaleSearch *search = open<TFormScsSaleSearch>();
    // Taken before anything is typed, to be compared after both searches.
    const int before = count(QStringLiteral("select count(*) from scs_sale"));
    TypeAndLeave(search->edFio, QStringLiteral("O'BRIEN"), search->btFind);
    QTest::mouseClick(search->btFind, Qt::LeftButton);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
    // The apostrophe is part of the name and finds O'BRIEN/SEAN MR; it neither ends the text nor
    // has to be doubled by the user.
    QCOMPARE(idList(listedIds(search)), QStringLiteral("106"));
    // a text that would end the literal and add a statement is only a passenger name
    TypeAndLeave(search->edFio, QStringLiteral("x'; delete from scs_sale; --"), search->btFind);
    QTest::mouseClick(search->btFind, Qt::LeftButton);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
    // The whole typed text was looked for as a name, and no passenger has it. The search still ran
    // without an error message.
    QCOMPARE(search->RowCount(), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from scs_sale")), before);
}

void TestScsSaleLists::theSearchNumbersAreRefused()
{
    TFormScsSaleSearch *search = open<TFormScsSaleSearch>();
    TypeAndLeave(search->edSabreNum, QStringLiteral("12a"), search->btFind);
    QTest::mouseClick(search->btFind, Qt::LeftButton);
    QCOMPARE(messages, QStringList {QStringLiteral("Неверный номер бланка")});
    // A refused number must not count as a search, otherwise the next refresh would list sales by
    // a filter the user never got accepted.
    QVERIFY(!search->Searched());
    QCOMPARE(search->RowCount(), 0);
    // the numbers, the cashier and the period together
    messages.clear();
    // The refused text has to be cleared first, since both number edits take part in the next
    // search.
    TypeAndLeave(search->edSabreNum, QString(), search->btFind);
    TypeAndLeave(search->edNum, QStringLiteral("4212345001"), search->btFind);
    QTest::mouseClick(search->btFind, Qt::LeftButton);
    QCOMPARE(idList(listedIds(search)), QStringLiteral("101"));
    TypeAndLeave(search->edNum, QString(), search->btFind);
    chooseKassir(Kassir1);
    search->edKassir->button(0)->click();
    search->edDatBeg->setDate(QDate(2026, 3, 2));
    // Both dates are the same day. 101 at 10:15 and 109 at 10:16 are expected in the result, so
    // the end date must reach to the end of the day: a comparison with its midnight would lose
    // them.
    search->edDatEnd->setDate(QDate(2026, 3, 2));
    QTest::mouseClick(search->btFind, Qt::LeftButton);
    // the whole last day: the tickets of 2026-03-02 at any hour; not 104 (03-03) nor 107 (December)
    QCOMPARE(idList(listedIds(search)), QStringLiteral("101,102,105,106,109"));
    QVERIFY(messages.isEmpty());
}

void TestScsSaleLists::thePagesFollowTheCursor_data()
{
    QTest::addColumn<bool>("useKassa");
    QTest::addColumn<QString>("listName");
    QTest::newRow("SCS_USE_KASSA on") << true << QStringLiteral("CreateBySaleIDFinCheck");
    QTest::newRow("SCS_USE_KASSA off") << false << QStringLiteral("CreateBySaleID");
}

void TestScsSaleLists::thePagesFollowTheCursor()
{
    QFETCH(bool, useKassa);
    QFETCH(QString, listName);
    // Stored before the window is opened, so the setting is in place from the start. The data rows
    // differ in this value, and the receipt page must choose its list by it.
    exec(QStringLiteral("insert into constants (id, kod, indication, fvalue, is_encoded) values (9991, 'SCS_USE_KASSA', 0, '%1', 0)")
             .arg(useKassa ? QStringLiteral("1") : QStringLiteral("0")));
    env->session()->Commit();
    TFormScsSaleSearch *search = open<TFormScsSaleSearch>();
    TypeAndLeave(search->edFio, QStringLiteral("iva"), search->btFind);
    QTest::mouseClick(search->btFind, Qt::LeftButton);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
    // Three sales match, 101, 102 and 109, and the test doesn't assume which comes first; it asks
    // the window where the cursor is.
    const int current = IDToStr(search->CurrentFieldValue(QStringLiteral("ID")).value<TObjectID>()).toInt();
    // addSales() puts the sale's own id into this text, so the page of another sale can't be
    // mistaken for the right one.
    QCOMPARE(search->memMask->toPlainText(), QStringLiteral("MASK OF %1").arg(current));
    QCOMPARE(search->frLog->DocID(), TObjectID::fromInt(current));
    QCOMPARE(search->frCheck->SaleId(), TObjectID::fromInt(current));
    QCOMPARE(search->frCheck->ListName(), listName);
    // the pages follow a move of the cursor
    const int other = current == 102 ? 101 : 102;
    goTo(search, other);
    QCOMPARE(search->memMask->toPlainText(), QStringLiteral("MASK OF %1").arg(other));
    QCOMPARE(search->frLog->DocID(), TObjectID::fromInt(other));
    QCOMPARE(search->frCheck->SaleId(), TObjectID::fromInt(other));
    QVERIFY(search->frLog->ReadOnly);
    QVERIFY(search->frCheck->ReadOnly);
    // a refresh fills them once, after the new list is shown
    const int refreshes = search->frCheck->Refreshes();
    search->Action(QStringLiteral("aRefresh"))->trigger();
    QCOMPARE(search->frCheck->Refreshes(), refreshes);
    // The refresh keeps the cursor on the same sale, and the receipt page still belongs to it.
    QCOMPARE(search->frCheck->SaleId(), TObjectID::fromInt(other));
    search->pcDetails->setCurrentIndex(1);
    saveScreenshot(search, QStringLiteral("scs_sale_search_pages"));
}

void TestScsSaleLists::aTemplateOfAConjunctionTicketStandsAlone()
{
    // The constant names the condition that marks a sale as a template. It must be stored before
    // the window is opened, as the template button and action are shown only with it;
    // theTemplateButtonsNeedTheCondition() covers the case without it.
    exec(QStringLiteral("insert into constants (id, kod, indication, fvalue, is_encoded) values (9992, "
                        "'SCS_SALE_TEMPLATE_COND_ID', 0, '%1', 0)")
             .arg(TemplateCondition));
    env->session()->Commit();
    TFormScsSaleSearch *search = open<TFormScsSaleSearch>();
    QVERIFY(search->btTemplate->isVisible());
    QVERIFY(search->aTemplate->isVisible());
    TypeAndLeave(search->edSabreNum, QStringLiteral("4212345009"), search->btFind);
    QTest::mouseClick(search->btFind, Qt::LeftButton);
    QCOMPARE(idList(listedIds(search)), QStringLiteral("109"));
    // A new sale is recognised by a highest id that has changed: 117 before the click, and the id
    // of the template after it.
    const int before = count(QStringLiteral("select max(scs_sale_id) from scs_sale"));
    QTest::mouseClick(search->btTemplate, Qt::LeftButton);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
    const int made = count(QStringLiteral("select max(scs_sale_id) from scs_sale"));
    QVERIFY(made != before);
    // The source has status 4; the template starts at 0 instead of taking it over.
    QCOMPARE(plain(QStringLiteral("select ticket_status from scs_sale where scs_sale_id = %1").arg(made)).toInt(), 0);
    QCOMPARE(plain(QStringLiteral("select condition_id from scs_sale where scs_sale_id = %1").arg(made)).toInt(), TemplateCondition);
    // Asked with isNull() because count() would turn null into 0 and hide the difference.
    QVERIFY(plain(QStringLiteral("select main_id from scs_sale where scs_sale_id = %1").arg(made)).isNull());
    // The number and the passenger are copied from 109, while the checks below show what must stay
    // behind: the joined mark, the report, the tax and the payment.
    QCOMPARE(plain(QStringLiteral("select sabre_num from scs_sale where scs_sale_id = %1").arg(made)).toString(),
             QStringLiteral("4212345009"));
    QCOMPARE(plain(QStringLiteral("select fio_pass from scs_sale where scs_sale_id = %1").arg(made)).toString(),
             QStringLiteral("IVANOV/IVAN MR"));
    // stand-alone: no main sale, not marked as a joined blank, in no cashier report
    QCOMPARE(plain(QStringLiteral("select is_conj from scs_sale where scs_sale_id = %1").arg(made)).toInt(), 0);
    // A missing report may be stored as null or as 0, and both are accepted.
    QCOMPARE(plain(QStringLiteral("select coalesce(scs_report_to_kassir_id, 0) from scs_sale where scs_sale_id = %1").arg(made)).toInt(), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from scs_tax where scs_sale_id = %1").arg(made)), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from scs_pay where scs_sale_id = %1").arg(made)), 0);
    // the source keeps its own
    QCOMPARE(count(QStringLiteral("select count(*) from scs_tax where scs_sale_id = 109")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from scs_pay where scs_sale_id = 109")), 1);
    // The source is still joined to 101, so the link was cleared on the copy alone.
    QCOMPARE(plain(QStringLiteral("select main_id from scs_sale where scs_sale_id = 109")).toInt(), 101);
    // the list shows the template under the cursor
    QCOMPARE(IDToStr(search->CurrentFieldValue(QStringLiteral("ID")).value<TObjectID>()).toInt(), made);
    // "Сбросить состояние" clears the template's condition
    search->pmResetCondition->trigger();
    // Clearing the condition keeps the sale itself, and the cursor remains on it.
    QVERIFY(plain(QStringLiteral("select condition_id from scs_sale where scs_sale_id = %1").arg(made)).isNull());
    QCOMPARE(IDToStr(search->CurrentFieldValue(QStringLiteral("ID")).value<TObjectID>()).toInt(), made);
    saveScreenshot(search, QStringLiteral("scs_sale_search_template"));
}

void TestScsSaleLists::theTemplateButtonsNeedTheCondition()
{
    TFormScsSaleSearch *search = open<TFormScsSaleSearch>();
    // No test data sets the condition constant by default, so here it is missing. The template
    // button and action are hidden and the other buttons stay.
    QVERIFY(!search->btTemplate->isVisible());
    QVERIFY(!search->aTemplate->isVisible());
    QVERIFY(search->btFind->isVisible());
    QVERIFY(search->btExtended->isVisible());
    QVERIFY(search->btPrint->isVisible());
}

void TestScsSaleLists::aDoubleClickViewsForANonAdministrator()
{
    TFormScsSaleSearch *search = open<TFormScsSaleSearch>();
    TypeAndLeave(search->edFio, QStringLiteral("O'BRIEN"), search->btFind);
    QTest::mouseClick(search->btFind, Qt::LeftButton);
    QCOMPARE(search->RowCount(), 1);
    TbrxDBGrid *grid = search->DBGrid();
    // The rectangle of a cell in the only row. The source row is turned into an index of the proxy
    // model first, because the view knows positions in the proxy and not in the list.
    const QRect rect = grid->view()->visualRect(grid->proxy()->indexOfSourceRow(0, 2));
    // the administrator of the node edits
    env->loginAs(env->admin());
    QTest::mouseDClick(grid->view()->viewport(), Qt::LeftButton, {}, rect.center());
    // Asked while the administrator is still logged in; after the next login the answer would be
    // about the other user.
    const bool adminEdits = IsTreeAdmin(search->TreeNode());
    // a cashier views
    env->loginAs(env->user());
    QTest::mouseDClick(grid->view()->viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(dialogs.size(), 2);
    // The expected mode follows the answer above: "1:106" if the user is an administrator of the
    // node, "2:106" if not. The second double click has no such choice and must view.
    QCOMPARE(dialogs.at(0), (adminEdits ? QStringLiteral("1:") : QStringLiteral("2:")) + QStringLiteral("106"));
    QCOMPARE(dialogs.at(1), QStringLiteral("2:106"));
}

void TestScsSaleLists::printPrintsTheTicketByItsPrintForm()
{
    // A print form for process 7201, the process of sale 106. The button finds what to print
    // through the ticket's process, so a form of another process would not serve here.
    exec(QStringLiteral("insert into flow_process_out (id, type_object, process_in_id, name, disable, proc_export, file_path) "
                        "values (7511, 8, 7201, 'Копия билета', 0, 'TReportTicketCopy', 'ticket_copy.xml')"));
    env->session()->Commit();
    QList<TFlowPrintCall> prints;
    // Reports each report class as present, so no real report engine is needed, and show() below
    // only notes the call it is given.
    FlowPrintHooks().reportClassExists = [](const QString &) { return true; };
    FlowPrintHooks().show = [&prints](const TFlowPrintCall &call) { prints << call; };
    TFormScsSaleSearch *search = open<TFormScsSaleSearch>();
    TypeAndLeave(search->edFio, QStringLiteral("O'BRIEN"), search->btFind);
    QTest::mouseClick(search->btFind, Qt::LeftButton);
    QCOMPARE(search->btPrint->toolTip(), QStringLiteral("Печать копии билета"));
    QTest::mouseClick(search->btPrint, Qt::LeftButton);
    // The hooks are emptied before the results are checked, since show() holds a reference to the
    // local list.
    FlowPrintHooks() = {};
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
    QCOMPARE(prints.size(), 1);
    // the report engine's class of the print form, with its template
    QCOMPARE(prints.first().className, QStringLiteral("TReportTicketCopy"));
    QCOMPARE(prints.first().reportName, QStringLiteral("ticket_copy.xml"));
    // The print call carries the id of the ticket under the cursor as its parameter.
    QCOMPARE(VariantToObjectID(prints.first().params).toInt(), 106);
}

namespace {

// A filter frame of the list's generic search with a fixed condition.
class FixedFilterFrame : public TListFilterFrame
{
public:
    // Starts with " and" because the text is appended to the window's own condition. The number is
    // that of sale 106.
    QString GetWhereStr() const override { return QStringLiteral(" and sabre_num = '4212345006'"); }
    QString GetDescription() const override { return QStringLiteral("Номер билета 4212345006"); }
};

} // namespace

void TestScsSaleLists::theGenericSearchTakesThePanelsPlace()
{
    FixedFilterFrame *frame = nullptr;
    // The frame is set through the hook of open(), before the window is shown, so the checks below
    // see the layout the window chose by itself.
    TFormScsSaleSearch *search = open<TFormScsSaleSearch>(0, QVariant(), [&frame](TFormScsSaleSearch *f) {
        frame = new FixedFilterFrame;
        f->SetFilterFrame(frame);
    });
    QVERIFY(search->GenericSearchAvailable());
    // the filter panel gives way to the tool panel and the filter result, and the search is on
    QVERIFY(!search->pnFilter->isVisible());
    QVERIFY(search->ToolButtonsPanel()->isVisible());
    QVERIFY(search->FilterResultPanel()->isVisible());
    QVERIFY(search->Searched());
    // the framework's own condition with the frame's
    QVERIFY2(search->GetWhere().Text.contains(QLatin1String("sabre_num = '4212345006'")), qPrintable(search->GetWhere().Text));
    // The frame supplies finished SQL text, so there are no bound values here, unlike the search
    // by the filter panel.
    QVERIFY(search->GetWhere().Values.isEmpty());
    // the user confirms the frame
    search->FilterConfirmed();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
    QCOMPARE(idList(listedIds(search)), QStringLiteral("106"));
    // The pages are filled after this kind of search as well, not just after the panel's own
    // button.
    QCOMPARE(search->memMask->toPlainText(), QStringLiteral("MASK OF 106"));
    // "Расширенный ..." is the list's generic search: it shows the frame
    const bool visible = frame->Visible;
    QTest::mouseClick(search->btExtended, Qt::LeftButton);
    // The button toggles the frame, so the test compares with the state before the click and
    // doesn't assume which one it was.
    QCOMPARE(frame->Visible, !visible);
}

// --- "Билеты Сирена" and the frames ----------------------------------------------------------------------

void TestScsSaleLists::theSirenaListShowsItsRows()
{
    // The row uses process 7203, which open() ties to the node of this window; that is why the
    // process is among the three it updates.
    exec(QStringLiteral("insert into scs_sale_sirena (scs_sale_sirena_id, status, flow_process_in_id, coup_ser, coup_num, "
                        "ak_code, reis, porti, porto, tar, sum_org, curr_code, sale_date, owner) values (9971, 1, 7203, 'A', "
                        "'1234567890', 'B2', 951, 'MSQ', 'LED', 120, 135.5, 'USD', '2026-03-02', 'ADMIN')"));
    env->session()->Commit();
    TFormScsSaleSirena *list = open<TFormScsSaleSirena>();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
    QCOMPARE(idList(listedIds(list)), QStringLiteral("9971"));
    QCOMPARE(list->CurrentFieldValue(QStringLiteral("CoupNum")).toString(), QStringLiteral("1234567890"));
    saveScreenshot(list, QStringLiteral("scs_sale_sirena"));
}

void TestScsSaleLists::theOperationFilterNeverOffersAChosenType()
{
    TFrameTypeOperationFilter frame;
    frame.resize(300, 200);
    frame.show();
    QCOMPARE(frame.title(), QStringLiteral("Тип операции"));
    // Several choices arrive as a list of texts, and the frame turns them into object ids. No
    // cashier is chosen and the request is for node 6030, so the chooser handler answers with this
    // value.
    m_chosenValue = QVariantList {QStringLiteral("9702"), QStringLiteral("9703")};
    frame.pmInsertClick();
    QCOMPARE(choices.size(), 1);
    QCOMPARE(choices.at(0).NodeNum, 6030);
    QVERIFY(choices.at(0).MultiChoice);
    // Nothing has been chosen yet, so there is nothing to leave out. An empty list must not become
    // "ID not in ()", which is not valid SQL.
    QVERIFY(choices.at(0).Condition.isEmpty());
    QCOMPARE(frame.ChosenIds(), (QList<TObjectID> {TObjectID::fromInt(9702), TObjectID::fromInt(9703)}));
    // the next choice leaves out the chosen types; one already chosen is not added twice
    m_chosenValue = QVariantList {QStringLiteral("9703"), QStringLiteral("9704")};
    frame.pmInsertClick();
    QCOMPARE(choices.at(1).Condition, QStringLiteral("ID not in (9702,9703)"));
    // The chooser returned 9703 again in spite of the condition, and the frame kept it once. The
    // ids stay in the order in which they were chosen.
    QCOMPARE(frame.ChosenIds(), (QList<TObjectID> {TObjectID::fromInt(9702), TObjectID::fromInt(9703),
                                                    TObjectID::fromInt(9704)}));
    QCOMPARE(frame.Tree()->topLevelItemCount(), 3);
    QCOMPARE(frame.IDListText(), QStringLiteral("(9702,9703,9704)"));
    // a removed type is offered again
    frame.Tree()->topLevelItem(0)->setSelected(true);
    frame.pmDelClick();
    // The first item was 9702. Once removed, it is gone from the text too, and this text is what a
    // query would use.
    QCOMPARE(frame.IDListText(), QStringLiteral("(9703,9704)"));
    saveScreenshot(&frame, QStringLiteral("scs_frame_type_operation_filter"));
}

void TestScsSaleLists::theSaleFramePrintsItsGrid()
{
    TFrameScsSale frame;
    frame.resize(1000, 300);
    // The same selection as list type 2: the refunds of cashier 9501 on 2026-03-02 in USD, which
    // is sale 102 alone. The test owns the list and lends it to the frame.
    std::unique_ptr<TpdSaleList> sales(TpdSaleList::CreateRefundsOfCashier(env->session(), TDateTime::fromDate(QDate(2026, 3, 2)),
                                                                           TObjectID::fromInt(Kassir1), TObjectID::fromInt(Usd)));
    frame.SetSales(sales.get());
    frame.show();
    QCOMPARE(frame.FDataset()->RecordCount(), 1);
    const int business = frame.DBGrid()->columnByName(QStringLiteral("FlowProcessName"));
    QCOMPARE(frame.DBGrid()->column(business).caption, QStringLiteral("Бизнес-процесс"));
    QVERIFY(!frame.DBGrid()->column(frame.DBGrid()->columnByName(QStringLiteral("Owner"))).visible);
    QStringList printed;
    auto previous = FlowDocListPrinter();
    // Replaces the printer by one that notes the title and the number of grid rows, so
    // "Возвраты:1" shows that the frame passed its own title and its filled grid.
    FlowDocListPrinter() = [&printed](DataGrid *grid, const QString &title) {
        printed << title + QLatin1Char(':') + QString::number(grid->proxy()->rowCount());
    };
    frame.PrintTitle = QStringLiteral("Возвраты");
    frame.pmPrint->trigger();
    // Put back before the check, because the replacement refers to the local list of printed
    // texts.
    FlowDocListPrinter() = previous;
    QCOMPARE(printed, QStringList {QStringLiteral("Возвраты:1")});
    saveScreenshot(&frame, QStringLiteral("scs_frame_sale"));
    // Detaches the list before the end of the test. sales was declared after frame and is
    // therefore destroyed first, so the frame would otherwise be left holding a list that is gone.
    frame.SetSales(nullptr);
}

QTEST_MAIN(TestScsSaleLists)
#include "tst_scs_sale_lists.moc"
