// The proformas on a real database, driven through their widgets: the lines' tariff columns by
// VAT rate, the one-tariff rule, a priced service's figures, the cross rate between two foreign
// currencies under both rate settings and its recomputation on leaving "Курс", the save checks in
// their order, the contract chooser without organisation, the proposed payment, and the list
// types of the plain and the agent list. Screenshots go to the build folder.
#include <sales/office/windows/sales_office_windows.h>
#include <sales/office/scs_office_hooks.h>
#include <sales/office/windows/scs_sp_account_agent_dlg.h>
#include <sales/office/windows/scs_sp_proforma.h>
#include <sales/office/windows/scs_sp_proforma_dlg.h>

#include "scs_office_test_fixture.h"

#include <flow/windows/flow_dlg_registry.h>
#include <refbooks/sprstd_constants.h>
#include <sales/model/scs_sp_account_line_oplata.h>
#include <sales/model/scs_sp_proforma.h>

#include <forms/base/form_base.h>
#include <forms/base/form_base_mdi.h>
#include <forms/controls/brx_db_controls.h>
#include <forms/controls/labeled_edits.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/grid_proxy_model.h>
#include <forms/grid/grid_types.h>
#include <forms/grid/grid_view.h>
#include <forms/lists/form_base_cx_grid_dlg.h>
#include <forms/lists/nsi_select.h>
#include <forms/tests/forms_testing.h>
#include <forms/tests/list_form_fixture.h>

#include <core/base/fw_ids.h>
#include <core/base/fw_messages.h>
#include <core/model/dmsession.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_tree.h>

#include <testing/widget_test.h>
#include <sales/office/tests/scs_office_widget_testing.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <memory>
#include <tuple>

using namespace zelmar::testing;

namespace {

// These ids appear again as bare numbers in the SQL of OwnRows and, for the accounts and payments,
// in the tests' own statements. A value changed here has to be changed there too, or the rows and
// the expectations no longer meet.
constexpr int Byn = 9901, Usd = 9902, Eur = 9903;
// QuotedClient's name holds an apostrophe, written doubled in its insert and stored as one. The
// last test searches by that name and reads it back.
constexpr int Client = 7101, OtherClient = 7102, QuotedClient = 7103;
// OwnByn and OwnEur belong to the agency's organisation 9401, ClientByn and ClientEur to Client,
// and OtherOut to OtherClient. Having a pair in both currencies lets a test see which accounts the
// payment currency brings in.
constexpr int OwnByn = 7201, ClientByn = 7202, OwnEur = 7203, ClientEur = 7204, OtherOut = 7205;
constexpr int Ticket = 7301, PricedService = 7302;
// The process that every proforma here hangs on. addProforma writes it into the row, open() gives
// it to a new document, and openList ties it to the tree node of the list.
constexpr int Process = 7501;
// The default date of a proforma. theListTypes uses its own dates but keeps them in the same
// month, because it sets the work period to March 2026.
const char Day[] = "2026-03-02";

// The rows run in the order of their references: currencies before rates, organisations before
// accounts, the sequence before the process that names it. Both rate kinds, 1 and 2, carry the
// same values, so an expected figure does not depend on which kind is read. The USD currency
// itself is not inserted here; init puts ScsOfficeRows::Usd in front of this list.
const QList<const char *> OwnRows {
    "INSERT INTO currency (currency_id, kod, name, nde, round_to, koef) VALUES (9901, 'BYN', 'Бел. рубль', 'Н', 2, 1)",
    "INSERT INTO currency (currency_id, kod, name, round_to, koef) VALUES (9903, 'EUR', 'Евро', 2, 1)",
    // USD is worth 2.5 BYN and EUR 3.0 BYN (stored for the setting in each test)
    "INSERT INTO currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) VALUES (7001, '2020-01-01', 9902, 2, 2.5, 1)",
    "INSERT INTO currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) VALUES (7002, '2020-01-01', 9903, 2, 3.0, 1)",
    "INSERT INTO currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) VALUES (7003, '2020-01-01', 9901, 2, 1, 1)",
    "INSERT INTO currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) VALUES (7004, '2020-01-01', 9902, 1, 2.5, 1)",
    "INSERT INTO currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) VALUES (7005, '2020-01-01', 9903, 1, 3.0, 1)",
    "INSERT INTO currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) VALUES (7006, '2020-01-01', 9901, 1, 1, 1)",
    "INSERT INTO org (org_id, name) VALUES (7101, 'КЛИЕНТ')",
    "INSERT INTO org (org_id, name) VALUES (7102, 'ДРУГОЙ КЛИЕНТ')",
    "INSERT INTO org (org_id, name) VALUES (7103, 'O''NEIL TRAVEL')",
    "INSERT INTO org_bank_acc (bank_acc_id, bank_acc, name, org_id, currency_id) VALUES (7201, 'BY01', 'Агентство BYN', 9401, 9901)",
    "INSERT INTO org_bank_acc (bank_acc_id, bank_acc, name, org_id, currency_id) VALUES (7202, 'BY02', 'Клиент BYN', 7101, 9901)",
    "INSERT INTO org_bank_acc (bank_acc_id, bank_acc, name, org_id, currency_id) VALUES (7203, 'BY03', 'Агентство EUR', 9401, 9903)",
    "INSERT INTO org_bank_acc (bank_acc_id, bank_acc, name, org_id, currency_id) VALUES (7204, 'BY04', 'Клиент EUR', 7101, 9903)",
    "INSERT INTO org_bank_acc (bank_acc_id, bank_acc, name, org_id, currency_id) VALUES (7205, 'BY05', 'Другой BYN', 7102, 9901)",
    "INSERT INTO scs_sp_uslugi (scs_sp_uslugi_id, kod, name, percent_nds, percent_tax, psum, currency_id) "
    "VALUES (7301, 'TICKET', 'Билет', 0, 0, 0, 9901)",
    "INSERT INTO scs_sp_uslugi (scs_sp_uslugi_id, kod, name, percent_nds, percent_tax, psum, currency_id) "
    "VALUES (7302, 'SERV', 'Сервисный сбор', 20, 10, 50, 9901)",
    "INSERT INTO sequences (id, name, fvalue) VALUES (7401, 'NPROFORMA', 10)",
    "INSERT INTO flow_process_in (id, kod, name, flow_type_id, pd_class, is_loged, form, sequences_id) "
    "VALUES (7501, 'SCSPRF', 'Проформа', 9801, 'TpdScsSpProforma', 0, 'TFormScsSpProformaDlg', 7401)",
    "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name, type_kassa_check) VALUES (9601, 'CA', 'CA', 1, 'Наличные', 1)",
};

} // namespace

// Most tests write their rows with plain SQL, open the dialog or a list on them, act through the
// widgets, and then compare both the model and the stored row. The SQL goes round the model, so a
// test can store a document that the dialog itself would refuse to save.
class TestScsSpProforma : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestScsSpProforma() : ListFormFixture(QStringLiteral("scs_sp_proforma_plain")) { }

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row of one. The
    // environment is therefore new each time, and a data-driven test can insert the same id, such
    // as 7602, in all its rows.
    void init();
    void cleanup();
    void theRegistriesKnowTheListsAndTheDialog();
    void theLineTakesOneTariffByItsVatRate_data();
    void theLineTakesOneTariffByItsVatRate();
    void bothTariffsAreRefused();
    void aPricedServiceLineIsWorkedOut();
    void leavingTheRateRecomputesOnlyWhenItChanged();
    void theCrossRateOfTwoForeignCurrencies_data();
    void theCrossRateOfTwoForeignCurrencies();
    void theLinesNeedBothCurrencies();
    void anIncompleteLineIsDrawnInTheErrorStyle();
    void theSaveChecksInOrder_data();
    void theSaveChecksInOrder();
    void withoutOrganisationNoContractIsOffered();
    void aReadOnlyProformaKeepsTheClientsFieldsEditable();
    void aNewPaymentProposesTheRest();
    void payOpensThePaymentListAndCommits_data();
    void payOpensThePaymentListAndCommits();
    void theListRefreshesOnActivationOnceLoaded();
    void theListTypes_data();
    void theListTypes();
    void aQuotedNameListsByTheNameAndChangesNothing();

private:
    // A proforma on the day in the tariff and payment currency at the cross rate, of the client
    // on the own and the client's BYN accounts.
    void addProforma(int id, int status = 1, int currency = Byn, int payCurrency = Byn, double cross = 1,
                     int org = Client, int inAcc = OwnByn, int outAcc = ClientByn, const QString &dat = QLatin1String(Day));
    // A line with its stored figures in the payment currency.
    void addLine(int id, int proforma, int service, double kol, double nds, double tarifS, double tarifN, double ndeS,
                 double ndeN, double psumNde, double psumNds, double psumS);
    // Id 0 means a new document. The returned pointer stays owned by the member `dialog` and is
    // valid until the next open() or cleanup().
    TFormScsSpProformaDlg *open(int id, int mode = TParamsEdit::mdEdit);
    // The cell of the line row under the field: the editor opened and the text typed.
    void typeCell(int row, const QString &field, const QString &text);
    // The typed value written and the row posted as a user leaving it does.
    void postRow();
    // Tells whether the grid lets an editor open in the cell, and leaves the cell's value as it
    // was.
    bool cellEditable(int row, const QString &field);
    // The single value of the query as a number. A null reads as 0, so an expected 0.0 does not
    // tell a null from a stored zero.
    double stored(const QString &sql) { return plain(sql).toDouble(); }
    void chooseNext(const QList<int> &ids);
    std::unique_ptr<TFormScsSpProforma> openList(const QMetaObject *cls, int listType, const QVariant &param);
    QList<int> idsOf(TFormBaseDBGrid *list);

    // Declared ahead of `messages`, which is a reference into it. The order of these two must
    // stay, since members are initialised in the order of their declaration.
    ScsOfficeDialogAnswers answers;
    QStringList &messages = answers.messages;
    // The choosers asked for since init(), in order. A new chooseNext() does not clear it, so the
    // sizes and indexes in a test count over all its earlier clicks.
    QList<TNsiChoice> asked;
    TSelectFromNsiHandler previousChooser;
    // The three depend on each other by raw pointer: `params` is built on `proforma`, and `dialog`
    // on `params`. Declared in this order they are destroyed in reverse, the dialog first.
    std::unique_ptr<TpdScsSpProforma> proforma;
    std::unique_ptr<TParamsEditFlow> params;
    std::unique_ptr<TFormScsSpProformaDlg> dialog;
    // Kept as a member because the list form gets a raw pointer to it and lives on after
    // openList() has returned.
    std::unique_ptr<TParamsDBGrid> listParams;
};

void TestScsSpProforma::init()
{
    // The agency's and the USD rows come first and the rows of this test after them, since OwnRows
    // refers to organisation 9401 and to currency 9902 without inserting them.
    QVERIFY2(MakeScsOfficeEnv(*this, ScsOfficeSqlFolders,
                              QList<const char *>(ScsOfficeRows::Agency) << ScsOfficeRows::Usd << OwnRows),
             qPrintable(env->errorString()));
    answers.registerDialogWindows();
    TDMSession *s = env->session();
    SetScsCashierOfToday(s);
    SetScsAgencyAsCurrentOrg(s);
    // The starting point is rates given in BYN a unit. theCrossRateOfTwoForeignCurrencies
    // overrides this with its own data row.
    SetUseReverseCourse(s, false);
    // Committed, so that a later rollback, as in theSaveChecksInOrder, does not take the cashier,
    // the agency and the rate setting away with it.
    s->Commit();
    asked.clear();
    // Puts in an empty handler and keeps the one that was there, which cleanup() hands back. A
    // test that opens a chooser calls chooseNext() first.
    previousChooser = SetSelectFromNsiHandler({});
    answers.captureAnswers();
}

void TestScsSpProforma::cleanup()
{
    // The order matters: the dialog points to the parameters and the parameters to the proforma,
    // so each goes before what it uses. The environment is dropped last, because the objects above
    // were made on its session.
    dialog.reset();
    params.reset();
    proforma.reset();
    listParams.reset();
    answers.releaseAnswers();
    SetSelectFromNsiHandler(previousChooser);
    ScsOfficeHooks() = {};
    UnregisterSalesOfficeWindows();
    dropEnv();
}

// For the organisation and the two accounts, 0 is stored as null. The organisation is also written
// as the payer, and the id also as the document number, which is why aNewPaymentProposesTheRest
// expects the number "7640". The VAT rate, the paid sum and the sum due start at 0, and a test
// that needs others updates the row afterwards.
void TestScsSpProforma::addProforma(int id, int status, int currency, int payCurrency, double cross, int org, int inAcc,
                                    int outAcc, const QString &dat)
{
    // Each arg() fills the lowest marker still left, in all its places: %1 is both the id and the
    // number, %8 both the organisation and the payer. The calls below must therefore keep the
    // order of the markers, not that of the columns.
    exec(QStringLiteral("insert into scs_sp_proforma (scs_sp_proforma_id, status, flow_process_in_id, num, dat, currency_id, "
                        "course, currency_prod_id, CoursePay, CrossCourse, percent_nds, org_id, org_plat_id, bank_acc_in_id, "
                        "bank_acc_out_id, psum_opl, psum_rent, owner) values (%1, %2, %3, %1, '%4', %5, 1, %6, 1, %7, 0, %8, %8, "
                        "%9, %10, 0, 0, 'ADMIN')")
             .arg(id)
             .arg(status)
             .arg(Process)
             .arg(dat)
             .arg(currency)
             .arg(payCurrency)
             .arg(cross)
             .arg(org ? QString::number(org) : QStringLiteral("null"))
             .arg(inAcc ? QString::number(inAcc) : QStringLiteral("null"))
             .arg(outAcc ? QString::number(outAcc) : QStringLiteral("null")));
    // Committed at once, so that a rollback in the test leaves the row in place.
    env->session()->Commit();
}

// The figures are stored exactly as given; nothing is worked out or checked. That allows a line
// whose total does not fit its tariff, such as 7612 with 299 where 2 × 50 × 3 gives 300. Service 0
// is stored as null, and both tax columns are always 0.
void TestScsSpProforma::addLine(int id, int proformaId, int service, double kol, double nds, double tarifS, double tarifN,
                                double ndeS, double ndeN, double psumNde, double psumNds, double psumS)
{
    // The markers follow the order of the parameters. The two zeros written into the text are the
    // tax in the tariff currency and in the payment currency.
    exec(QStringLiteral("insert into scs_sp_proforma_line (scs_sp_proforma_line_id, scs_sp_proforma_id, kol, scs_sp_uslugi_id, "
                        "percent_nds, cost_tarif_s_nds_curr, cost_tarif_nobl_nds_curr, cost_tax_curr, cost_tarif_s_nds_nde, "
                        "cost_tarif_nobl_nds_nde, cost_tax_nde, psum_nde, psum_nds_nde, psum_s_nds_nde) values "
                        "(%1, %2, %3, %4, %5, %6, %7, 0, %8, %9, 0, %10, %11, %12)")
             .arg(id)
             .arg(proformaId)
             .arg(kol)
             .arg(service ? QString::number(service) : QStringLiteral("null"))
             .arg(nds)
             .arg(tarifS)
             .arg(tarifN)
             .arg(ndeS)
             .arg(ndeN)
             .arg(psumNde)
             .arg(psumNds)
             .arg(psumS));
    env->session()->Commit();
}

TFormScsSpProformaDlg *TestScsSpProforma::open(int id, int mode)
{
    // A dialog left from an earlier call still points to the old parameters and proforma, so it
    // has to go before they are replaced below.
    dialog.reset();
    proforma = std::make_unique<TpdScsSpProforma>(env->session());
    // An existing document is loaded with the process stored in its row. A new one has no row yet
    // and must be told its process before the dialog is built on it.
    if (id)
        proforma->Load(TObjectID::fromInt(id));
    else
        proforma->SetFlowProcessInID(TObjectID::fromInt(Process));
    params = std::make_unique<TParamsEditFlow>(proforma.get(), mode, env->session());
    // The cast is unchecked and holds because the class asked for is named by the meta-object in
    // the same call. The unique_ptr takes over the form that is created.
    dialog.reset(static_cast<TFormScsSpProformaDlg *>(
        TFormBaseCxGridDlg::CreateWithParams(&TFormScsSpProformaDlg::staticMetaObject, params.get(), QStringLiteral("DEF"))));
    // The lines are loaded before the window is shown, so the tests find them in the dataset as
    // soon as open() returns.
    dialog->LoadDetails();
    ShowScsDialog(dialog.get());
    return dialog.get();
}

// A failed check in here ends only this helper. The calling test goes on to its next statement,
// with the failure already recorded.
void TestScsSpProforma::typeCell(int row, const QString &field, const QString &text)
{
    // The row is an index into the source data, not into the sorted or filtered view. A column
    // below 0 means that the field name is not among the grid's columns.
    DataGrid *grid = dialog->cxGrid();
    const int column = dialog->LineColumn(field);
    QVERIFY2(column >= 0, qPrintable(field));
    grid->view()->setFocus();
    grid->setCurrentSourceRow(row, column);
    QVERIFY2(grid->editCurrentCell(), qPrintable(field));
    QWidget *editor = grid->currentEditor();
    QVERIFY(editor);
    // Some cells are edited in a plain line edit, others in a compound control with a line edit
    // inside it. The keys have to go to the line edit in both cases.
    auto *line = qobject_cast<QLineEdit *>(editor) ? qobject_cast<QLineEdit *>(editor) : editor->findChild<QLineEdit *>();
    QVERIFY2(line, qPrintable(field));
    // The old content is selected, so that the typed text replaces it instead of being added to
    // it.
    line->selectAll();
    QTest::keyClicks(line, text);
    QTest::keyClick(line, Qt::Key_Return);
    // Return may leave an editor open. It is closed here with its value kept, so that the next
    // typeCell() or postRow() starts from a grid that is not being edited.
    if (grid->currentEditor())
        grid->closeCurrentEditor(true);
}

void TestScsSpProforma::postRow()
{
    // In the browse state there is nothing to post. Otherwise Post() runs inside RunGuarded, so a
    // refusal does not break off the test: it arrives in `messages`, and the row stays unposted,
    // which is what bothTariffsAreRefused checks.
    TPDListDataset *lines = dialog->Dataset();
    if (lines->State() != TPDListDataset::dsBrowse)
        RunGuarded([lines] { lines->Post(); });
}

bool TestScsSpProforma::cellEditable(int row, const QString &field)
{
    DataGrid *grid = dialog->cxGrid();
    grid->view()->setFocus();
    grid->setCurrentSourceRow(row, dialog->LineColumn(field));
    // The attempt to open the editor is the test itself. An editor that did open is closed with
    // false, so nothing is written to the line.
    const bool editable = grid->editCurrentCell();
    if (editable)
        grid->closeCurrentEditor(false);
    return editable;
}

void TestScsSpProforma::chooseNext(const QList<int> &ids)
{
    // The list is shared because the handler outlives this call and may be copied; all copies then
    // take from the same queue. Ids left over from an earlier chooseNext() are lost when the new
    // handler replaces the old one.
    auto answersLeft = std::make_shared<QList<int>>(ids);
    SetSelectFromNsiHandler([this, answersLeft](const TNsiChoice &choice, QVariant &value) {
        // Noted before the answer is looked up, so a chooser that is then declined counts too.
        // withoutOrganisationNoContractIsOffered relies on this to read the condition with an
        // empty queue.
        asked << choice;
        // With no id left the handler reports that nothing was chosen and leaves the value alone.
        if (answersLeft->isEmpty())
            return false;
        value = QVariant::fromValue(TObjectID::fromInt(answersLeft->takeFirst()));
        return true;
    });
}

// --- registration ----------------------------------------------------------------------------------

void TestScsSpProforma::theRegistriesKnowTheListsAndTheDialog()
{
    // The forms are looked up by their class names as text, since a tree node names its form in
    // the same way; openList() writes such a name into the node.
    QCOMPARE(LookupFormClass(QStringLiteral("TFormScsSpProforma")), &TFormScsSpProforma::staticMetaObject);
    QCOMPARE(LookupFormClass(QStringLiteral("TFormScsSpProformaAgent")), &TFormScsSpProformaAgent::staticMetaObject);
    QVERIFY(FlowDlgFormDescriptions().contains(QStringLiteral("TFormScsSpProformaDlg=Проформа")));
    addProforma(7601);
    // Only the first 12 characters are compared, which is the length of the expected word. What
    // follows them in the title is left open.
    QCOMPARE(open(7601)->windowTitle().left(12), QStringLiteral("Счет-фактура"));
}

// --- lines -----------------------------------------------------------------------------------------

void TestScsSpProforma::theLineTakesOneTariffByItsVatRate_data()
{
    // The two flags are opposites in both rows: a rate of 0 opens the tariff without VAT, a rate
    // above 0 the tariff with VAT.
    QTest::addColumn<double>("nds");
    QTest::addColumn<bool>("withVat");
    QTest::addColumn<bool>("withoutVat");
    QTest::newRow("no VAT: only without VAT") << 0.0 << false << true;
    QTest::newRow("20 %: only with VAT") << 20.0 << true << false;
}

void TestScsSpProforma::theLineTakesOneTariffByItsVatRate()
{
    QFETCH(double, nds);
    QFETCH(bool, withVat);
    QFETCH(bool, withoutVat);
    addProforma(7602);
    // addProforma stores the rate 0, so the rate of the data row is set afterwards. It belongs to
    // the head; the new line is expected to take it over.
    exec(QStringLiteral("update scs_sp_proforma set percent_nds = %1 where scs_sp_proforma_id = 7602").arg(nds));
    env->session()->Commit();
    open(7602);
    // entering the empty grid starts the first line with the proforma's rate and quantity 1
    dialog->cxGrid()->view()->setFocus();
    // The line is started by the grid's focus event. The queue has to be run before the dataset is
    // counted.
    QApplication::processEvents();
    QCOMPARE(dialog->Dataset()->RecordCount(), 1);
    QVERIFY(dialog->CurrentLine());
    QCOMPARE(dialog->CurrentLine()->PercentNds(), nds);
    QCOMPARE(dialog->CurrentLine()->Kol(), 1.0);
    QCOMPARE(cellEditable(0, QStringLiteral("TarifSNds")), withVat);
    QCOMPARE(cellEditable(0, QStringLiteral("TarifNoblNds")), withoutVat);
    saveScreenshot(dialog.get(), QStringLiteral("scs_sp_proforma_dlg_line"));
}

void TestScsSpProforma::bothTariffsAreRefused()
{
    addProforma(7603);
    // With 20 % on the head the new line opens the tariff with VAT, which is the first one typed
    // below.
    exec(QStringLiteral("update scs_sp_proforma set percent_nds = 20 where scs_sp_proforma_id = 7603"));
    env->session()->Commit();
    open(7603);
    dialog->cxGrid()->view()->setFocus();
    QApplication::processEvents();
    typeCell(0, QStringLiteral("TarifSNds"), QStringLiteral("100"));
    // the rate taken off the line opens the other tariff, which takes a value as well
    typeCell(0, QStringLiteral("PercentNds"), QStringLiteral("0"));
    typeCell(0, QStringLiteral("TarifNoblNds"), QStringLiteral("50"));
    // Cleared so that the comparison below sees only what posting the row says.
    messages.clear();
    postRow();
    QCOMPARE(messages, QStringList {QStringLiteral("Должет быть заполнен только один тариф.")});
    // The refused row is still being edited: the typed values are neither posted nor thrown away,
    // and the user can correct them.
    QVERIFY(dialog->Dataset()->State() != TPDListDataset::dsBrowse);
}

void TestScsSpProforma::aPricedServiceLineIsWorkedOut()
{
    addProforma(7604);
    open(7604);
    // the cross rate 3 typed and left before the first line
    TypeAndLeave(dialog->edCrossCourse, QStringLiteral("3"), dialog->edRem);
    // Both currencies of this proforma are BYN, so the rate 3 is there just for the arithmetic: it
    // makes each figure in the payment currency differ from its tariff.
    QCOMPARE(dialog->Doc()->CrossCourse(), 3.0);
    dialog->cxGrid()->view()->setFocus();
    QApplication::processEvents();
    // The answer must be waiting before the cell's button is pressed, because the chooser is asked
    // during the click.
    chooseNext({PricedService});
    DataGrid *grid = dialog->cxGrid();
    // The grid's own signal stands in for a click on the button inside the cell. The first
    // argument says which column's button it was.
    Q_EMIT grid->buttonClicked(dialog->LineColumn(QStringLiteral("ScsSpUslugi.Name")), 0, 0);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().NodeNum, 11001);
    // The services offered are limited to those priced in currency 9901, the tariff currency of
    // this document.
    QCOMPARE(asked.first().Condition, QStringLiteral("currency_id = 9901"));
    // The head's rate is 0, which alone would keep this cell closed. It opens because the chosen
    // service brought its own 20 % to the line, so the service has to be chosen before the tariff
    // is typed.
    typeCell(0, QStringLiteral("TarifSNds"), QStringLiteral("100"));
    typeCell(0, QStringLiteral("Kol"), QStringLiteral("2"));
    postRow();
    QCOMPARE(messages, QStringList());
    TpdScsSpProformaLine *line = dialog->CurrentLine();
    QVERIFY(line);
    // 100 × 3 = 300 a ticket, 600 for two; the service's 10 % tax of 600 inside 110 %, a ticket:
    // 600 × 10 / 110 / 2 = 27.27; VAT (300 − 27.27) × 2 × 20 / 120 = 90.91; without VAT and
    // tax 600 − 90.91 − 2 × 27.27 = 454.55; the tax in the tariff currency 100 × 10 / 110 = 9.09
    QCOMPARE(line->TarifSNdsNde(), 300.0);
    QCOMPARE(line->PSumSNdsNde(), 600.0);
    // QCOMPARE allows doubles only a tiny relative difference, so 27.2727 would not pass as 27.27.
    // These checks therefore also prove that the amounts are rounded to two places.
    QCOMPARE(line->TaxNde(), 27.27);
    QCOMPARE(line->PSumNdsNde(), 90.91);
    QCOMPARE(line->PSumNde(), 454.55);
    QCOMPARE(line->Tax(), 9.09);
    // the head's totals follow the posted line
    QCOMPARE(dialog->edSumma->text().remove(QLatin1Char(' ')).remove(QChar(0xA0)).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(),
             600.0);
    saveScreenshot(dialog.get(), QStringLiteral("scs_sp_proforma_dlg_priced"));
    // OK is pressed with the row already posted. A result of 1 together with an empty message list
    // means that the save went through without a question or a refusal.
    QTest::mouseClick(dialog->btnOk(), Qt::LeftButton);
    QCOMPARE(messages, QStringList());
    QCOMPARE(dialog->result(), 1);
    env->session()->Commit();
    // Read from the tables, so the figures are shown to have been stored and not just worked out
    // in the model.
    QCOMPARE(stored(QStringLiteral("select psum_s_nds_nde from scs_sp_proforma_line where scs_sp_proforma_id = 7604")), 600.0);
    QCOMPARE(stored(QStringLiteral("select cost_tax_nde from scs_sp_proforma_line where scs_sp_proforma_id = 7604")), 27.27);
    QCOMPARE(stored(QStringLiteral("select psum_nde from scs_sp_proforma_line where scs_sp_proforma_id = 7604")), 454.55);
    // Nothing has been paid on this proforma, so the whole 600 is still due.
    QCOMPARE(stored(QStringLiteral("select psum_rent from scs_sp_proforma where scs_sp_proforma_id = 7604")), 600.0);
}

void TestScsSpProforma::leavingTheRateRecomputesOnlyWhenItChanged()
{
    // The last argument is the cross rate 3, at which the two lines below are stored.
    addProforma(7605, 1, Byn, Byn, 3);
    // stored at the rate 3 (the second line's total marked, so that a recomputation shows)
    addLine(7611, 7605, Ticket, 1, 0, 0, 100, 0, 300, 300, 0, 300);
    // Two at 50 × 3 = 150 make 300, and 299 is stored instead. Any recomputation at the unchanged
    // rate would turn it into 300 and give itself away.
    addLine(7612, 7605, Ticket, 2, 20, 50, 0, 150, 0, 250, 50, 299);
    open(7605);
    // The field is entered and left without typing. The queue is run after each focus change, so
    // that the field's handlers have finished before the next step.
    dialog->edCrossCourse->setFocus();
    QApplication::processEvents();
    dialog->edRem->setFocus();
    QApplication::processEvents();
    // Still 299: leaving the field with the same rate did not touch the lines.
    QCOMPARE(dialog->Doc()->Line(1)->PSumSNdsNde(), 299.0);
    TypeAndLeave(dialog->edCrossCourse, QStringLiteral("3.5"), dialog->edRem);
    QCOMPARE(messages, QStringList());
    TpdScsSpProforma *doc = dialog->Doc();
    QCOMPARE(doc->CrossCourse(), 3.5);
    // 100 × 3.5 = 350 on the first line; 50 × 3.5 = 175 a ticket on the second, 350 for two, of
    // which VAT 350 × 20 / 120 = 58.33 and 291.67 without
    QCOMPARE(doc->Line(0)->TarifNoblNdsNde(), 350.0);
    QCOMPARE(doc->Line(0)->PSumSNdsNde(), 350.0);
    QCOMPARE(doc->Line(1)->TarifSNdsNde(), 175.0);
    QCOMPARE(doc->Line(1)->PSumSNdsNde(), 350.0);
    QCOMPARE(doc->Line(1)->PSumNdsNde(), 58.33);
    QCOMPARE(doc->Line(1)->PSumNde(), 291.67);
    // The head's total is the sum of both lines, 350 + 350.
    QCOMPARE(doc->Summa(), 700.0);
    // OK is not pressed in this test. The new figures are found in the table all the same, so the
    // recomputation has already written the lines in the dialog's session.
    env->session()->Commit();
    QCOMPARE(stored(QStringLiteral("select psum_s_nds_nde from scs_sp_proforma_line where scs_sp_proforma_line_id = 7612")), 350.0);
    QCOMPARE(stored(QStringLiteral("select cost_tarif_nobl_nds_nde from scs_sp_proforma_line where scs_sp_proforma_line_id = 7611")),
             350.0);
}

void TestScsSpProforma::theCrossRateOfTwoForeignCurrencies_data()
{
    // One flag and the same expectations for both rows: the way in which the rates are stored must
    // not change the cross rate.
    QTest::addColumn<bool>("reverse");
    QTest::newRow("rates in BYN a unit") << false;
    QTest::newRow("USE_REVERSE_COURSE: units a BYN") << true;
}

void TestScsSpProforma::theCrossRateOfTwoForeignCurrencies()
{
    QFETCH(bool, reverse);
    TDMSession *s = env->session();
    // Has to stand before the dialog is opened, together with rates that fit it. With the setting
    // on, USD is stored as 1 / 2.5 = 0.4 and EUR as 1 / 3 = 0.33333; the cross rate is then
    // 0.33333 / 0.4 = 0.83333, the same as 2.5 / 3.
    SetUseReverseCourse(s, reverse);
    // the rates of both kinds: USD 2.5 BYN and EUR 3.0 BYN, as units a BYN with the setting on
    for (int usd : {7001, 7004})
        exec(QStringLiteral("update currency_kurs set kurs = %1 where id = %2").arg(reverse ? 1 / 2.5 : 2.5, 0, 'g', 17).arg(usd));
    // 17 significant digits carry a double through text without loss. A shortened 1 / 3 could
    // shift the last digits of the rate that is worked out from it.
    for (int eur : {7002, 7005})
        exec(QStringLiteral("update currency_kurs set kurs = %1 where id = %2").arg(reverse ? 1 / 3.0 : 3.0, 0, 'g', 17).arg(eur));
    s->Commit();
    // A new document, so currencies, rate and accounts all start without stored values and come
    // from the choices made below.
    open(0, TParamsEdit::mdInsert);
    TypeAndLeave(dialog->edRem, QStringLiteral("Group 12"), dialog->edDatEnd);
    // The ids are handed out in the order of the clicks: tariff currency, payment currency,
    // organisation. The two lists must be changed together.
    chooseNext({Usd, Eur, Client});
    dialog->edCurrency->click(0);
    dialog->edCurrencyOpl->click(0);
    dialog->edOrg->click(0);
    QCOMPARE(messages, QStringList());
    TpdScsSpProforma *doc = dialog->Doc();
    QCOMPARE(doc->CurrencyId(), TObjectID::fromInt(Usd));
    QCOMPARE(doc->CurrencyOplID(), TObjectID::fromInt(Eur));
    // one USD is 2.5 BYN, that is 2.5 / 3.0 = 0.83333 EUR
    QCOMPARE(doc->CrossCourse(), 0.83333);
    QCOMPARE(dialog->edCrossCourse->text().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(), 0.83333);
    // the payment currency brought the EUR accounts of both sides
    QCOMPARE(doc->BankAccInId(), TObjectID::fromInt(OwnEur));
    // The client is chosen after the payment currency, so its EUR account is found at the moment
    // of that choice.
    QCOMPARE(doc->BankAccOutId(), TObjectID::fromInt(ClientEur));
    dialog->cxGrid()->view()->setFocus();
    QApplication::processEvents();
    chooseNext({Ticket});
    Q_EMIT dialog->cxGrid()->buttonClicked(dialog->LineColumn(QStringLiteral("ScsSpUslugi.Name")), 0, 0);
    // The ticket service has a VAT rate of 0, hence the tariff without VAT is the one that can be
    // typed.
    typeCell(0, QStringLiteral("TarifNoblNds"), QStringLiteral("100"));
    postRow();
    // 100 USD × 0.83333 = 83.33 EUR
    QCOMPARE(dialog->CurrentLine()->TarifNoblNdsNde(), 83.33);
    QCOMPARE(dialog->CurrentLine()->PSumSNdsNde(), 83.33);
    saveScreenshot(dialog.get(), reverse ? QStringLiteral("scs_sp_proforma_dlg_cross_reverse")
                                         : QStringLiteral("scs_sp_proforma_dlg_cross"));
    QTest::mouseClick(dialog->btnOk(), Qt::LeftButton);
    QCOMPARE(messages, QStringList());
    QCOMPARE(dialog->result(), 1);
    // A new document has no id to know beforehand, so it is taken from the model after the save
    // and used to find the row.
    const TObjectID id = doc->GetID();
    s->Commit();
    // The head keeps the rate with five decimals, while the amounts of the line are rounded to
    // two.
    QCOMPARE(stored(QStringLiteral("select CrossCourse from scs_sp_proforma where scs_sp_proforma_id = ") + IDToStr(id)), 0.83333);
    QCOMPARE(stored(QStringLiteral("select psum_s_nds_nde from scs_sp_proforma_line where scs_sp_proforma_id = ") + IDToStr(id)),
             83.33);
}

void TestScsSpProforma::theLinesNeedBothCurrencies()
{
    const struct
    {
        // The column set to null and the message expected when the grid is entered without it.
        const char *clear, *message;
    } cases[] = {{"currency_id", "Не выбрана валюта!"}, {"currency_prod_id", "Не выбрана валюта оплаты!"}};
    // Both cases run in one test on the same database, so each needs a proforma of its own: 7606
    // and 7607.
    int id = 7606;
    for (const auto &c : cases) {
        addProforma(id);
        exec(QStringLiteral("update scs_sp_proforma set %1 = null where scs_sp_proforma_id = %2").arg(QLatin1String(c.clear)).arg(id));
        env->session()->Commit();
        open(id);
        messages.clear();
        // Focus on an empty grid would start the first line. Here the missing currency stops that:
        // one message appears and the dataset stays empty.
        dialog->cxGrid()->view()->setFocus();
        QApplication::processEvents();
        // value(0) gives an empty string if there was no message at all, where an index would
        // assert. The next line then makes sure that there was exactly one.
        QCOMPARE(messages.value(0), QString::fromUtf8(c.message));
        QCOMPARE(messages, QStringList {QString::fromUtf8(c.message)});
        QCOMPARE(dialog->Dataset()->RecordCount(), 0);
        ++id;
    }
}

void TestScsSpProforma::anIncompleteLineIsDrawnInTheErrorStyle()
{
    addProforma(7608);
    // complete; without service; quantity 0 read as 1 but a sum of 0
    addLine(7681, 7608, Ticket, 1, 0, 0, 100, 0, 100, 100, 0, 100);
    addLine(7682, 7608, 0, 1, 0, 0, 100, 0, 100, 100, 0, 100);
    addLine(7683, 7608, Ticket, 1, 0, 0, 0, 0, 0, 0, 0, 0);
    // The lines were stored directly, so the save checks have not seen them. The grid has to
    // recognise the incomplete ones by itself on loading.
    open(7608);
    QCOMPARE(dialog->Dataset()->RecordCount(), 3);
    GridProxyModel *proxy = dialog->cxGrid()->proxy();
    // One column stands for the whole row. The passenger column is not among the values that are
    // missing, so its colour shows that the row is marked and not just the faulty cell.
    const int column = dialog->LineColumn(QStringLiteral("FioPass"));
    const QColor error = GridStyles::error().foreground;
    // An invalid colour would equal the unset colour of an ordinary cell, and the comparison below
    // would then say nothing.
    QVERIFY(error.isValid());
    QList<bool> drawn;
    for (int row = 0; row < 3; ++row)
        drawn << (proxy->cellStyle(row, column).foreground == error);
    QCOMPARE(drawn, (QList<bool> {false, true, true}));
    saveScreenshot(dialog.get(), QStringLiteral("scs_sp_proforma_dlg_incomplete"));
}

// --- saving --------------------------------------------------------------------------------------

void TestScsSpProforma::theSaveChecksInOrder_data()
{
    // Most rows break more than one rule on purpose, and the message named is that of the rule
    // checked first. "no payer" also puts the payment date before the day of issue, yet the payer
    // is what is reported; "a line without service" also has a sum of 0, yet the service is.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    const struct
    {
        const char *name, *change, *message;
    } rows[] = {
        {"no tariff currency, and nothing else", "update scs_sp_proforma set currency_id = null, currency_prod_id = null, "
                                                 "bank_acc_in_id = null, org_id = null, org_plat_id = null where scs_sp_proforma_id = %1",
         "Не заполнена валюта документа"},
        {"no payment currency", "update scs_sp_proforma set currency_prod_id = null, org_id = null where scs_sp_proforma_id = %1",
         "Не заполнена валюта оплаты документа"},
        {"no own account", "update scs_sp_proforma set bank_acc_in_id = null, org_id = null where scs_sp_proforma_id = %1",
         "Не заполнен собственный р/с"},
        {"no organisation", "update scs_sp_proforma set org_id = null, org_plat_id = null where scs_sp_proforma_id = %1",
         "Не заполнена организация"},
        {"no payer", "update scs_sp_proforma set org_plat_id = null, dat_end = dat - 1 where scs_sp_proforma_id = %1",
         "Не заполнена организация-плательщик"},
        {"paid until the day before", "update scs_sp_proforma set dat_end = dat - 1 where scs_sp_proforma_id = %1",
         "Дата оплаты не может быть меньше даты выписки!"},
        // the line model reads a stored quantity 0 as 1: the sum is what is refused
        {"a line of quantity 0 and sum 0", "update scs_sp_proforma_line set kol = 0, psum_s_nds_nde = 0 where scs_sp_proforma_id = %1",
         "В линии док-та сумма равна 0"},
        {"a line without service", "update scs_sp_proforma_line set scs_sp_uslugi_id = null, psum_s_nds_nde = 0 "
                                   "where scs_sp_proforma_id = %1",
         "В линии док-та не указан тип услуги"},
        {"a line of sum 0", "update scs_sp_proforma_line set psum_s_nds_nde = 0 where scs_sp_proforma_id = %1",
         "В линии док-та сумма равна 0"},
        {"paid until the day of issue", "update scs_sp_proforma set dat_end = dat where scs_sp_proforma_id = %1", ""},
    };
    // The texts are Cyrillic literals in UTF-8 and have to be decoded as such. An empty message
    // marks the row in which the save must succeed.
    for (const auto &r : rows)
        QTest::newRow(r.name) << QString::fromUtf8(r.change) << QString::fromUtf8(r.message);
}

void TestScsSpProforma::theSaveChecksInOrder()
{
    QFETCH(QString, change);
    QFETCH(QString, message);
    addProforma(7620);
    addLine(7621, 7620, Ticket, 1, 0, 0, 100, 0, 100, 100, 0, 100);
    // 30 of the 100 are paid, while the sum due is still stored as 0. A successful save must turn
    // it into 70, and a refused one must leave the 0.
    exec(QStringLiteral("update scs_sp_proforma set psum_opl = 30 where scs_sp_proforma_id = 7620"));
    // The change is made after the line exists, because several of the statements update the line
    // and not the head.
    exec(change.arg(7620));
    env->session()->Commit();
    open(7620);
    // a remark typed, and the description of the line still in its editor at OK
    TypeAndLeave(dialog->edRem, QStringLiteral("Check 1"), dialog->edDatEnd);
    DataGrid *grid = dialog->cxGrid();
    grid->view()->setFocus();
    grid->setCurrentSourceRow(0, dialog->LineColumn(QStringLiteral("Description")));
    // The editor stays open on purpose. OK has to take the text "Tour" out of it before saving, or
    // the last thing the user typed would be lost.
    QVERIFY(grid->editCurrentCell());
    auto *editor = qobject_cast<QLineEdit *>(grid->currentEditor());
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral("Tour"));
    // Anything said while the dialog was opened or filled in is dropped, so what remains comes
    // from OK alone.
    messages.clear();
    QTest::mouseClick(dialog->btnOk(), Qt::LeftButton);
    if (message.isEmpty()) {
        QCOMPARE(messages, QStringList());
        QCOMPARE(dialog->result(), 1);
        env->session()->Commit();
        QCOMPARE(plain(QStringLiteral("select info from scs_sp_proforma where scs_sp_proforma_id = 7620")).toString(),
                 QStringLiteral("Check 1"));
        QCOMPARE(plain(QStringLiteral("select info from scs_sp_proforma_line where scs_sp_proforma_line_id = 7621")).toString(),
                 QStringLiteral("Tour"));
        // what is still due: 100 less the 30 paid
        QCOMPARE(stored(QStringLiteral("select psum_rent from scs_sp_proforma where scs_sp_proforma_id = 7620")), 70.0);
        return;
    }
    // Exactly one message: the checks stop at the first rule that is broken.
    QCOMPARE(messages, QStringList {message});
    // The dialog stays open without a result, so the user can correct the document.
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->result(), 0);
    // Whatever the dialog may have written without committing is undone. A remark or a sum found
    // after this could only have been committed by the refused save.
    env->session()->Rollback();
    QVERIFY(plain(QStringLiteral("select info from scs_sp_proforma where scs_sp_proforma_id = 7620")).toString().isEmpty());
    QCOMPARE(stored(QStringLiteral("select psum_rent from scs_sp_proforma where scs_sp_proforma_id = 7620")), 0.0);
}

void TestScsSpProforma::withoutOrganisationNoContractIsOffered()
{
    // The last argument, 0, stores both the organisation and the payer as null.
    addProforma(7630, 1, Byn, Byn, 1, 0);
    open(7630);
    // An empty queue: the chooser is recorded with its condition and then declined, so the
    // document does not change.
    chooseNext({});
    dialog->edContract->click(0);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.at(0).NodeNum, 12003);
    // A condition that is false for every row, so the chooser opens with no contract to pick.
    QCOMPARE(asked.at(0).Condition, QStringLiteral(" 0<>0 "));
    // an organisation chosen limits the chooser to its top-level contracts at once
    chooseNext({Client});
    dialog->edOrg->click(0);
    chooseNext({});
    dialog->edContract->click(0);
    // The three are the contract, the organisation and the contract again; `asked` was not cleared
    // in between, and the second contract chooser is therefore at index 2.
    QCOMPARE(asked.size(), 3);
    // The organisation may stand on either side of the contract. The text is compared with its
    // spaces, so a change in how the condition is put together shows here even if its meaning is
    // the same.
    QCOMPARE(asked.at(2).Condition,
             QStringLiteral("  (parent_id = 0 or parent_id is null)   and ( org_id =7101 or  org_kontr_id =7101)"));
    // the payer follows the organisation with its account in the payment currency
    QCOMPARE(dialog->Doc()->OrgPlatId(), TObjectID::fromInt(Client));
    QCOMPARE(dialog->Doc()->BankAccOutId(), TObjectID::fromInt(ClientByn));
}

void TestScsSpProforma::aReadOnlyProformaKeepsTheClientsFieldsEditable()
{
    const auto readOnly = [](QWidget *edit) { return TbrxDBSupport::Of(edit)->ReadOnly(); };
    // with an own account, and without one
    for (const int inAcc : {OwnByn, 0}) {
        // Status 2 for both proformas. The one with an own account gets the id 7670, the one
        // without it 7671.
        addProforma(7670 + (inAcc ? 0 : 1), 2, Byn, Byn, 1, Client, inAcc);
        proforma = std::make_unique<TpdScsSpProforma>(env->session());
        proforma->Load(TObjectID::fromInt(7670 + (inAcc ? 0 : 1)));
        dialog.reset();
        params = std::make_unique<TParamsEditFlow>(proforma.get(), TParamsEdit::mdEdit, env->session());
        // This is why open() is not used here: the flag has to be set after the parameters are
        // made and before the dialog is built from them.
        params->ReadOnly = true;
        dialog.reset(static_cast<TFormScsSpProformaDlg *>(TFormBaseCxGridDlg::CreateWithParams(
            &TFormScsSpProformaDlg::staticMetaObject, params.get(), QStringLiteral("DEF"))));
        dialog->LoadDetails();
        ShowScsDialog(dialog.get());
        for (QWidget *edit : std::initializer_list<QWidget *> {dialog->edOrg, dialog->edOrgPlat, dialog->edContract,
                                                               dialog->edPeopleClient, dialog->edBankAccOut, dialog->edRem})
            QVERIFY2(!readOnly(edit), qPrintable(edit->objectName()));
        for (QWidget *edit : std::initializer_list<QWidget *> {dialog->edCurrency, dialog->edCurrencyOpl, dialog->edCrossCourse,
                                                               dialog->edDatEnd})
            QVERIFY2(readOnly(edit), qPrintable(edit->objectName()));
        // The own account is locked once it is filled, but stays open while it is empty, so that
        // it can still be supplied on a closed proforma.
        QCOMPARE(readOnly(dialog->edBankAccIn), inAcc != 0);
    }
    saveScreenshot(dialog.get(), QStringLiteral("scs_sp_proforma_dlg_closed"));
}

void TestScsSpProforma::aNewPaymentProposesTheRest()
{
    addProforma(7640);
    addLine(7641, 7640, Ticket, 1, 0, 0, 250, 0, 250, 250, 0, 250);
    // Two payments of 100 in BYN against a line of 250.
    for (int id : {7642, 7643})
        exec(QStringLiteral("insert into scs_sp_account_line_oplata (scs_sp_account_line_oplata_id, scs_sp_proforma_id, "
                            "cur_fare_id, currency_id, Psum, psum_curr_opl, Kurs, scs_type_pay_id, org_id) values "
                            "(%1, 7640, 9901, 9901, 100, 100, 1, 9601, 7101)")
                 .arg(id));
    env->session()->Commit();
    std::unique_ptr<TFormScsSpProforma> list = openList(&TFormScsSpProformaAgent::staticMetaObject, 1, QVariant());
    QVERIFY(list);
    auto *adapter = dynamic_cast<TFormScsSpProformaAdapterAgent *>(list->Adapter());
    QVERIFY(adapter);
    QVERIFY(adapter->DetailShown());
    // Page 1 holds the payments and page 0 the lines. The add button is tied to the page shown, so
    // the page is switched before the button is looked for.
    adapter->Pages()->setCurrentIndex(1);
    QCOMPARE(adapter->FramePayments()->FDataset()->RecordCount(), 2);
    QVERIFY(adapter->btAdd->isVisibleTo(list.get()));
    saveScreenshot(list.get(), QStringLiteral("scs_sp_proforma_agent_payments"));
    // A value that no proposal gives. If the expected dialog does not open, or works on another
    // type, the comparison with 50 fails.
    double proposed = -1;
    QString proposedDoc;
    // Set up before the click, because the click returns only after the modal window has been
    // closed, and this answer is what closes it.
    answerModal([&](QWidget *modal) {
        auto *pay = qobject_cast<TFormBaseDB *>(modal);
        if (auto *line = pay ? qobject_cast<TpdScsAgentSpAccountLineOplata *>(pay->WorkingCopy()) : nullptr) {
            proposed = line->Psum();
            proposedDoc = line->NumDoc();
        }
        saveScreenshot(modal, QStringLiteral("scs_sp_proforma_payment_dlg"));
        if (pay)
            pay->done(TFormBase::mrCancel);
    });
    QTest::mouseClick(adapter->btAdd, Qt::LeftButton);
    // 250 less the two payments of 100
    QCOMPARE(proposed, 50.0);
    QCOMPARE(proposedDoc, QStringLiteral("7640"));
    // cancelled: no third line
    QCOMPARE(adapter->FramePayments()->FDataset()->RecordCount(), 2);
    // The table is asked as well as the list, so a payment stored without being shown would be
    // noticed.
    QCOMPARE(plain(QStringLiteral("select count(*) from scs_sp_account_line_oplata where scs_sp_proforma_id = 7640")).toInt(), 2);
    // the lines page shows the proforma's line, and hides the payment buttons
    adapter->Pages()->setCurrentIndex(0);
    QCOMPARE(adapter->FrameLines()->FDataset()->RecordCount(), 1);
    QVERIFY(!adapter->btAdd->isVisibleTo(list.get()));
}

void TestScsSpProforma::payOpensThePaymentListAndCommits_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK commits") << true;
    QTest::newRow("cancel rolls back") << false;
}

void TestScsSpProforma::payOpensThePaymentListAndCommits()
{
    QFETCH(bool, ok);
    addProforma(7650);
    addLine(7651, 7650, Ticket, 1, 0, 0, 250, 0, 250, 250, 0, 250);
    std::unique_ptr<TFormScsSpProforma> list = openList(&TFormScsSpProformaAgent::staticMetaObject, 1, QVariant());
    QVERIFY(list);
    auto *agent = qobject_cast<TFormScsSpProformaAgent *>(list.get());
    QVERIFY(agent->aPay->isVisible());
    QString title;
    TObjectID shown;
    // The pay action blocks until its dialog is closed, so everything that happens inside it is
    // prepared here and runs while trigger() is waiting.
    answerModal([&](QWidget *modal) {
        auto *payments = qobject_cast<TFormScsSpAccountDlgAgentDlg *>(modal);
        title = modal->windowTitle();
        // Any other window is turned away at once, since the action would otherwise wait for it
        // without end. The title noted above then tells in the failure which window it was.
        if (!payments)
            return static_cast<QDialog *>(modal)->reject();
        shown = payments->WorkingCopy()->GetID();
        // a change the dialog leaves in the list's session: the paid sum of the proforma
        auto *session = dynamic_cast<TSDIBSession *>(payments->GetSession());
        QVERIFY(session);
        std::unique_ptr<TSDQuery> q(session->NewQuery());
        session->ExecSQL(q.get(), QStringLiteral("update scs_sp_proforma set psum_opl = 100 where scs_sp_proforma_id = 7650"),
                         nullptr, nullptr);
        // cancel asks whether to keep the changes: No
        if (!ok)
            answerModal([](QWidget *question) {
                if (auto *box = qobject_cast<QMessageBox *>(question))
                    box->button(QMessageBox::No)->click();
            });
        // The answer to the question about keeping the changes has to be in place before this
        // call, because cancelling asks it from within done().
        payments->done(ok ? TFormBase::mrOk : TFormBase::mrCancel);
    });
    agent->aPay->trigger();
    QCOMPARE(messages, QStringList());
    QVERIFY2(title.startsWith(QStringLiteral("Список платежей")), qPrintable(title));
    QCOMPARE(shown, TObjectID::fromInt(7650));
    // The update was left uncommitted in the dialog's session, so 100 in the table shows that OK
    // committed it, and 0 that cancel took it back.
    QCOMPARE(stored(QStringLiteral("select psum_opl from scs_sp_proforma where scs_sp_proforma_id = 7650")), ok ? 100.0 : 0.0);
    // the row shows the paid sum again
    QCOMPARE(list->Dataset()->FieldValue(QStringLiteral("PSumOpl")).toDouble(), ok ? 100.0 : 0.0);
}

void TestScsSpProforma::theListRefreshesOnActivationOnceLoaded()
{
    addProforma(7660);
    std::unique_ptr<TFormScsSpProforma> list = openList(&TFormScsSpProforma::staticMetaObject, 1, QVariant());
    QVERIFY(list);
    QCOMPARE(list->windowTitle().left(8), QStringLiteral("Проформа"));
    QCOMPARE(list->Dataset()->RecordCount(), 1);
    // Stored behind the back of the list that is already open, so only a reload can bring it in.
    addProforma(7661);
    // The event is sent straight to the form, which does not depend on the desktop really
    // activating the window. It is sent twice, with the option off and then on: the list stays at
    // one row and then shows two.
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(list.get(), &activate);
    QCOMPARE(list->Dataset()->RecordCount(), 1);
    list->miRefreshOnActivate->setChecked(true);
    QCoreApplication::sendEvent(list.get(), &activate);
    QCOMPARE(list->Dataset()->RecordCount(), 2);
}

// --- list types ----------------------------------------------------------------------------------

std::unique_ptr<TFormScsSpProforma> TestScsSpProforma::openList(const QMetaObject *cls, int listType, const QVariant &param)
{
    // The process is tied to this new node, and the proformas to the process. That is how a list
    // of type 1 comes to the documents of its node.
    TpdTree *node = env->addNode(env->testFolderId(), QStringLiteral("Проформа"), 11002, QString::fromLatin1(cls->className()),
                                 QStringLiteral("scs_sp_.bpl"));
    exec(QStringLiteral("update flow_process_in set tree_id = %1, tree_num = 11002 where id = %2")
             .arg(IDToStr(node->GetID()))
             .arg(Process));
    env->session()->Commit();
    // The former parameters are destroyed here, so a list from an earlier call must already be
    // gone. The callers keep their lists in a narrower scope for this reason.
    listParams = std::make_unique<TParamsDBGrid>();
    listParams->KeyField = QStringLiteral("ID");
    listParams->TreeNode = node;
    listParams->ListType = listType;
    listParams->ListParam = param;
    // If the form is not of the expected class the cast gives null, and the caller's QVERIFY stops
    // the test.
    std::unique_ptr<TFormScsSpProforma> list(
        qobject_cast<TFormScsSpProforma *>(TFormBaseDBGrid::CreateWithParams(cls, listParams.get(), QString())));
    if (!list)
        return list;
    list->ListType = listType;
    list->resize(1100, 600);
    list->show();
    QApplication::processEvents();
    // A list that does not load its rows on being shown is loaded through its own refresh action,
    // so the callers always get an active dataset.
    if (!list->Dataset()->Active())
        list->Action(QStringLiteral("aRefresh"))->trigger();
    return list;
}

QList<int> TestScsSpProforma::idsOf(TFormBaseDBGrid *list)
{
    QList<int> ids;
    TPDList *rows = list->List();
    for (int i = 0; rows && i < rows->Count(); ++i)
        ids << rows->Item(i)->GetID().toInt();
    // Sorted, so that the comparison is about which rows are listed and not about their order in
    // the list.
    std::sort(ids.begin(), ids.end());
    return ids;
}

void TestScsSpProforma::theListTypes_data()
{
    QTest::addColumn<bool>("agent");
    QTest::addColumn<int>("listType");
    QTest::addColumn<QVariantList>("param");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<bool>("panelShown");
    // The pair is given as own account first, client's account second. Of the nine proformas 7704
    // fails on the client's account, 7705 on the own one and 7709 on both; 7703 has the right pair
    // but is still in work.
    const QVariantList accounts {QVariant::fromValue(TObjectID::fromInt(OwnByn)), QVariant::fromValue(TObjectID::fromInt(ClientByn))};
    // Client, last date and currency, in this order. The date 10.03 leaves out 7707 of 11.03, and
    // BYN leaves out 7709.
    const QVariantList ofOrg {QVariant::fromValue(TObjectID::fromInt(Client)),
                              QVariant::fromValue(TDateTime::fromDate(QDate(2026, 3, 10))),
                              QVariant::fromValue(TObjectID::fromInt(Byn))};
    // An empty third value means any currency, which adds 7709, paid in EUR, to the same result.
    const QVariantList ofOrgAnyCurrency {QVariant::fromValue(TObjectID::fromInt(Client)),
                                         QVariant::fromValue(TDateTime::fromDate(QDate(2026, 3, 10))), QVariant()};
    QTest::newRow("1: the node's documents") << false << 1 << QVariantList() << QList<int> {7701, 7702, 7703, 7704, 7705, 7706, 7707, 7708, 7709} << true;
    // paid by a closed money document, not invoiced, not settled, on the pair of accounts
    QTest::newRow("3: paid on the accounts") << false << 3 << accounts << QList<int> {7701} << false;
    // not settled or without a record, on the pair of accounts
    QTest::newRow("4: on the accounts") << false << 4 << accounts << QList<int> {7701, 7702, 7706, 7707, 7708} << false;
    // paid by a closed money document and not invoiced, anywhere
    QTest::newRow("5: paid, not invoiced") << false << 5 << QVariantList() << QList<int> {7701, 7704} << false;
    // the client's in BYN within the work period up to 10.03
    QTest::newRow("6: the client's in BYN") << false << 6 << ofOrg << QList<int> {7701, 7702, 7704, 7705, 7706} << false;
    QTest::newRow("6: the client's in any currency") << false << 6 << ofOrgAnyCurrency
                                                    << QList<int> {7701, 7702, 7704, 7705, 7706, 7709} << false;
    QTest::newRow("agent 6: the client's for an invoice") << true << 6 << ofOrg << QList<int> {7701, 7702, 7704, 7705, 7706}
                                                         << false;
    QTest::newRow("agent 1: the panel on") << true << 1 << QVariantList()
                                          << QList<int> {7701, 7702, 7703, 7704, 7705, 7706, 7707, 7708, 7709} << true;
}

void TestScsSpProforma::theListTypes()
{
    QFETCH(bool, agent);
    QFETCH(int, listType);
    QFETCH(QVariantList, param);
    QFETCH(QList<int>, rows);
    QFETCH(bool, panelShown);
    // 7701 paid by a closed money document, not settled; 7702 without a record; 7703 in work;
    // 7704 settled and paid; 7705 on other accounts, invoiced; 7706 paid by a document in work;
    // 7707 dated after the date asked; 7708 another client's; 7709 the client's in EUR
    for (const auto &[id, status, dat, inAcc, outAcc, org, payCurrency] :
         {std::tuple {7701, 2, "2026-03-02", OwnByn, ClientByn, Client, Byn}, std::tuple {7702, 2, "2026-03-03", OwnByn, ClientByn, Client, Byn},
          std::tuple {7703, 1, "2026-03-03", OwnByn, ClientByn, Client, Byn}, std::tuple {7704, 2, "2026-03-04", OwnByn, OtherOut, Client, Byn},
          std::tuple {7705, 2, "2026-03-04", OwnEur, ClientByn, Client, Byn}, std::tuple {7706, 2, "2026-03-05", OwnByn, ClientByn, Client, Byn},
          std::tuple {7707, 2, "2026-03-11", OwnByn, ClientByn, Client, Byn}, std::tuple {7708, 2, "2026-03-05", OwnByn, ClientByn, OtherClient, Byn},
          std::tuple {7709, 2, "2026-03-06", OwnEur, ClientEur, Client, Eur}})
        addProforma(id, status, Byn, payCurrency, 1, org, inAcc, outAcc, QLatin1String(dat));
    // The money record of a proforma has its id plus 100, which the update below uses: 7701 goes
    // to 7801, and 7702 gets none. Money document 7851 is closed and 7852 is not, so 7706 counts
    // as unpaid. The account 7871 shares record 7805 with proforma 7705, and that makes 7705 an
    // invoiced one.
    for (const char *sql : {
             // the records: paid 100 of 200; none for 7702; 7703 paid; 7704 settled; 7705 paid; 7706 paid in work
             "INSERT INTO money_control (money_control_id, org_id, type_dk, psum_account, psum_opl, psum_ost, currency_id, x) VALUES (7801, 7101, 1, 200, 100, 100, 9901, 0)",
             "INSERT INTO money_control (money_control_id, org_id, type_dk, psum_account, psum_opl, psum_ost, currency_id, x) VALUES (7803, 7101, 1, 200, 100, 100, 9901, 0)",
             "INSERT INTO money_control (money_control_id, org_id, type_dk, psum_account, psum_opl, psum_ost, currency_id, x) VALUES (7804, 7101, 1, 70, 70, 0, 9901, 0)",
             "INSERT INTO money_control (money_control_id, org_id, type_dk, psum_account, psum_opl, psum_ost, currency_id, x) VALUES (7805, 7101, 1, 90, 10, 80, 9901, 0)",
             "INSERT INTO money_control (money_control_id, org_id, type_dk, psum_account, psum_opl, psum_ost, currency_id, x) VALUES (7806, 7101, 1, 90, 10, 80, 9901, 0)",
             "UPDATE scs_sp_proforma SET money_control_id = scs_sp_proforma_id + 100 WHERE scs_sp_proforma_id IN (7701, 7703, 7704, 7705, 7706)",
             "INSERT INTO fin_money_doc (money_doc_id, status) VALUES (7851, 2)",
             "INSERT INTO fin_money_doc (money_doc_id, status) VALUES (7852, 1)",
             "INSERT INTO fin_money_doc_contract (money_doc_contract_id, money_doc_id, money_control_id) VALUES (7861, 7851, 7801)",
             "INSERT INTO fin_money_doc_contract (money_doc_contract_id, money_doc_id, money_control_id) VALUES (7863, 7851, 7803)",
             "INSERT INTO fin_money_doc_contract (money_doc_contract_id, money_doc_id, money_control_id) VALUES (7864, 7851, 7804)",
             "INSERT INTO fin_money_doc_contract (money_doc_contract_id, money_doc_id, money_control_id) VALUES (7865, 7851, 7805)",
             "INSERT INTO fin_money_doc_contract (money_doc_contract_id, money_doc_id, money_control_id) VALUES (7866, 7852, 7806)",
             "INSERT INTO scs_sp_account (scs_sp_account_id, status, money_control_id) VALUES (7871, 2, 7805)",
         })
        exec(QString::fromUtf8(sql));
    // Types that look at the work period read it when they load, so it is set before the list is
    // opened. All nine dates lie within March, so the period itself leaves none of them out.
    SetDateWPeriod(env->session(), TDateTime::fromDate(QDate(2026, 3, 1)), TDateTime::fromDate(QDate(2026, 3, 31)));
    env->session()->Commit();
    std::unique_ptr<TFormScsSpProforma> list = openList(
        agent ? &TFormScsSpProformaAgent::staticMetaObject : &TFormScsSpProforma::staticMetaObject, listType, QVariant(param));
    QVERIFY(list);
    QCOMPARE(messages, QStringList());
    QCOMPARE(idsOf(list.get()), rows);
    QVERIFY(list->Adapter());
    QCOMPARE(list->Adapter()->DetailShown(), panelShown);
    if (panelShown) {
        // The detail panel follows the current row. The cursor is put on 7701 and the detail
        // reloaded, and the adapter must then hold that very proforma.
        list->Dataset()->Locate(QStringLiteral("ID"), QVariant::fromValue(TObjectID::fromInt(7701)));
        list->Adapter()->ReloadDetail();
        QVERIFY(list->Adapter()->Proforma());
        QCOMPARE(list->Adapter()->Proforma()->GetID(), TObjectID::fromInt(7701));
        saveScreenshot(list.get(), agent ? QStringLiteral("scs_sp_proforma_agent_list") : QStringLiteral("scs_sp_proforma_list"));
    }
}

void TestScsSpProforma::aQuotedNameListsByTheNameAndChangesNothing()
{
    // The client's account is left null, as this client has none among the rows.
    addProforma(7901, 2, Byn, Byn, 1, QuotedClient, OwnByn, 0);
    // A proforma of another client, there so that a search which lets everything through would be
    // seen.
    addProforma(7902, 2, Byn, Byn, 1, Client);
    const int before = plain(QStringLiteral("select count(*) from scs_sp_proforma")).toInt();
    // The first text is only part of the name and in small letters, the second the full name as
    // stored. Both have to find the same single proforma, with the apostrophe taken as part of the
    // name.
    for (const QString &typed : {QStringLiteral("o'neil"), QStringLiteral("O'NEIL TRAVEL")}) {
        std::unique_ptr<TFormScsSpProforma> list = openList(&TFormScsSpProformaAgent::staticMetaObject,
                                                            TFormScsSpProformaAgent::TypeLikeOrgName, typed);
        QVERIFY(list);
        QCOMPARE(messages, QStringList());
        QCOMPARE(idsOf(list.get()), QList<int> {7901});
        QVERIFY(!list->Adapter()->DetailShown());
    }
    // a text that would end the literal and add a condition finds nothing and changes nothing
    std::unique_ptr<TFormScsSpProforma> list = openList(&TFormScsSpProformaAgent::staticMetaObject,
                                                        TFormScsSpProformaAgent::TypeLikeOrgName,
                                                        QStringLiteral("X' or 1=1 or org_id <> '"));
    QVERIFY(list);
    // The whole text, quotes included, was looked for as a name. Had its condition taken effect,
    // 7901 and 7902 would both be listed.
    QCOMPARE(idsOf(list.get()), QList<int> {});
    // Committed before counting, so that a change made by the search would be there to be seen.
    env->session()->Commit();
    QCOMPARE(plain(QStringLiteral("select count(*) from scs_sp_proforma")).toInt(), before);
    QCOMPARE(plain(QStringLiteral("select name from org where org_id = 7103")).toString(), QStringLiteral("O'NEIL TRAVEL"));
}

// The QApplication version of the main function is needed because the tests show widgets. The moc
// file is included below since the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestScsSpProforma)
#include "tst_scs_sp_proforma.moc"
