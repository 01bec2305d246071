// The printed sales reports on a real database: each printout opened as its print command opens
// it and prepared through the report engine (its text dump, the PDF read back by pdftotext and
// the XLSX cells), the period reports driven through their settings page (dates typed, choose
// buttons, a typed code left, Delete in a field, the page change), the blank-number function
// of the account answered as a user does (screenshots in the build folder).
#include "scs_printouts_testing.h"
#include "scs_reports_windows_fixture.h"

#include <sales/reports/windows/scs_office_widgets.h>
#include <sales/reports/windows/scs_rep_printouts.h>

#include <sales/model/scs_sp_account.h>
#include <sales/office/sales_office.h>
#include <sales/office/windows/sales_office_windows.h>
#include <sales/office/windows/scs_sp_account_num_bso.h>

#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <reports/engine/rpt_engine.h>
#include <reports/engine/rpt_prepared.h>
#include <reports/engine/rpt_preview.h>
#include <reports/engine/rpt_renderer.h>
#include <reports/report_registry.h>
#include <reports/windows/tests/report_pattern_test_util.h>

#include <forms/base/form_base_mdi.h>
#include <forms/controls/brx_controls.h>
#include <forms/controls/labeled_edits.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/tests/grid_test_support.h>
#include <forms/lists/nsi_select.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_pd_routines.h>
#include <testing/widget_test.h>

#include <QApplication>
#include <QMainWindow>
#include <QToolButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace zelmar::testing;

namespace {

// These ids are repeated as plain literals inside the SQL strings of PrintoutRows and of the
// single tests, so a change here needs the same change there. The document ids are what
// openPrintout receives; the others serve as chosen values or as the currencies to configure.
constexpr int Byn = 9601;
constexpr int Rub = 9602;
constexpr int Pln = 9603;
constexpr int KassirReport = 9701;
constexpr int ProcSale = 9731;
constexpr int ProcRefund = 9732;
constexpr int Client = 9741;
constexpr int Agency = 9742;
constexpr int Proforma = 9751;
constexpr int Account = 9761;
constexpr int ClosedAccount = 9762;

// Three more currencies beside USD (with its word forms) and EUR; the cashier Кассирова А. and
// her report № 7 of 12.03.2024 that opened with 100 USD and 7 EUR; the sales and refunds
// processes; the client (UNN 190000001) and the agency (UNN 100000002) with the parameter UNN;
// the proforma № 3 of the client with a service line of 2 × 30; the account № 8 in USD of the
// client in work and the closed account № 9 of 05.03.2024 with the ticket of PETROV/IVAN.
const QList<const char *> PrintoutRows = {
    "INSERT INTO currency (currency_id, kod, name, round_to) VALUES (9601, 'BYN', 'Белорусский рубль', 2)",
    "INSERT INTO currency (currency_id, kod, name, round_to) VALUES (9602, 'RUB', 'Российский рубль', 2)",
    "INSERT INTO currency (currency_id, kod, name, round_to) VALUES (9603, 'PLN', 'Польский злотый', 2)",
    "UPDATE currency SET inword1 = 'доллар', inword3 = 'доллара', inword5 = 'долларов', inword1_100 = 'цент', "
    "inword3_100 = 'цента', inword5_100 = 'центов' WHERE currency_id = 9881",
    "INSERT INTO org (org_id, name) VALUES (9741, 'КЛИЕНТ')",
    "INSERT INTO org (org_id, name) VALUES (9742, 'АГЕНТСТВО ТЕСТ')",
    "INSERT INTO org_params (org_params_id, name_rus, kod, fl_close) VALUES (9745, 'УНП', 'UNN', 0)",
    "INSERT INTO org_params_values (org_params_values_id, org_params_id, org_id, fvalue) VALUES (9746, 9745, 9741, '190000001')",
    "INSERT INTO org_params_values (org_params_values_id, org_params_id, org_id, fvalue) VALUES (9747, 9745, 9742, '100000002')",
    "INSERT INTO pdr (pdr_id, name, org_id) VALUES (9705, 'Касса 5', 9742)",
    "INSERT INTO people (id, name) VALUES (9711, 'Кассирова А.')",
    "INSERT INTO employes (id, people_id, tabnum, pdr_id, is_mol) VALUES (9711, 9711, '301', 9705, 2)",
    "INSERT INTO flow_process_in (id, kod, name) VALUES (9731, 'SALE', 'Продажа билетов')",
    "INSERT INTO flow_process_in (id, kod, name) VALUES (9732, 'REFUND', 'Возврат билетов')",
    "INSERT INTO flow_process_in (id, kod, name) VALUES (9733, 'KASSIR', 'Отчёты кассиров')",
    "INSERT INTO flow_process_in (id, kod, name) VALUES (9734, 'ACCOUNT', 'Исполнительные счета')",
    "INSERT INTO flow_process_in (id, kod, name) VALUES (9735, 'PROFORMA', 'Проформы')",
    "INSERT INTO scs_report_to_airline (scs_report_to_airline_id, org_id, pdr_id, mol_id, dat_begin, dat_end, status, "
    "flow_process_in_id, kol_bso, in_report, owner, num) VALUES (9701, 9742, 9705, 9711, '2024-03-12', '2024-03-12', 1, "
    "9733, 0, 0, 'ADMIN', 7)",
    "INSERT INTO scs_money_kassir (scs_money_kassir_id, scs_report_to_airline_id, mol_id, currency_id, psum_curr_in, "
    "psum_curr_oborot_in, psum_curr_oborot_out, psum_curr_out) VALUES (9771, 9701, 9711, 9881, 100, 0, 0, 100)",
    "INSERT INTO scs_money_kassir (scs_money_kassir_id, scs_report_to_airline_id, mol_id, currency_id, psum_curr_in, "
    "psum_curr_oborot_in, psum_curr_oborot_out, psum_curr_out) VALUES (9772, 9701, 9711, 9882, 7, 0, 0, 7)",
    "INSERT INTO scs_sp_proforma (scs_sp_proforma_id, status, flow_process_in_id, dat, num, currency_id, course, org_id) "
    "VALUES (9751, 1, 9735, '2024-03-04', 3, 9881, 1, 9741)",
    "INSERT INTO scs_sp_proforma_line (scs_sp_proforma_line_id, scs_sp_proforma_id, kol, info, psum_s_nds_nde) "
    "VALUES (9752, 9751, 2, 'Сервисный сбор', 60)",
    "INSERT INTO scs_sp_account (scs_sp_account_id, status, flow_process_in_id, dat, num, currency_id, course, org_id, "
    "psum_curr, psum_nds_curr, psum_s_nds_curr) VALUES (9761, 1, 9734, '2024-03-05', 8, 9881, 1, 9741, 100, 0, 100)",
    "INSERT INTO scs_sp_account (scs_sp_account_id, status, flow_process_in_id, dat, num, currency_id, course, org_id, "
    "psum_curr, psum_nds_curr, psum_s_nds_curr) VALUES (9762, 2, 9734, '2024-03-05', 9, 9881, 1, 9741, 150, 0, 150)",
};

// The five currencies of the ordinary printout; with `fifth` false PLN is left out.
QStringList currencySettings(bool fifth)
{
    // Each row takes its key from its currency: 9601 gives 9701, 9603 gives 9703, so the keys stay
    // distinct as long as the currency ids do. The insertion order BYN, USD, EUR, RUB, PLN differs
    // on purpose from the order by code that the cashier test expects, so a printout that kept the
    // stored order would be caught.
    QStringList rows;
    QList<int> ids {Byn, ScsReportsIds::Usd, ScsReportsIds::Eur, Rub};
    if (fifth)
        ids << Pln;
    // The const view keeps the range loop from detaching the list.
    for (int id : std::as_const(ids))
        rows << QStringLiteral("INSERT INTO scs_report_kassir_currency (scs_report_kassir_currency_id, currency_id, "
                               "type_report) VALUES (%1, %2, 0)")
                    .arg(id + 100)
                    .arg(id);
    return rows;
}

QStringList allCells(const QString &xlsx)
{
    // The outer map goes by row and the inner one by column, both in ascending key order, so the
    // texts come out row by row and the positions are lost. Callers look up whole cell texts with
    // contains, which does not accept a part of a cell.
    QStringList all;
    const QMap<int, QMap<int, QString>> cells = GridTest::sheetCells(xlsx);
    for (const auto &row : cells)
        for (const QString &cell : row)
            all << cell;
    return all;
}

// The parts in this order in the text.
bool inOrder(const QString &text, const QStringList &parts, QString &missing)
{
    // The search for each part starts behind the previous match, and each part is matched as a
    // plain substring at its leftmost place. With the text "a1 b2 a1" and the parts a1, a1 the
    // matches are at 0 and 6; a third a1 would fail. On failure the part not found goes to
    // missing, on success missing keeps its old value.
    int at = 0;
    for (const QString &part : parts) {
        const int found = text.indexOf(part, at);
        if (found < 0) {
            missing = part;
            return false;
        }
        // Moving past the whole match makes a part listed twice need two occurrences; the cashier
        // printout uses this for the sales caption, which stands once under cash and once under
        // cards.
        at = found + int(part.size());
    }
    return true;
}

} // namespace

// Qt Test calls the private slots in the order of declaration, with init before and cleanup after
// each test, so every test gets a newly filled database. A test adds its own rows, commits them,
// opens a printout or a report window and then compares its data, its prepared text and its
// exported files.
class TestScsRepPrintouts : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestScsRepPrintouts() : ListFormFixture(QStringLiteral("scs_rep_printouts_plain")) { }

private Q_SLOTS:
    void init();
    void cleanup();
    void theFormsAreRegisteredWithTheirNumbers();
    void theCashierPrintoutShowsItsRowsInFiveCurrencies();
    void theCashierPrintoutNeedsFiveCurrencies();
    void theProformaAndTheAccountGiveTheOrganisationsParameters();
    void theAccountAsksForItsBlankNumber();
    void theTicketOfficesNumberDialogGivesTheBlank();
    void toTextWritesASumInTheAccountsCurrency();
    void theSalesReportNeedsAnOperationAndFollowsItsCurrency();
    void theSalesReportTellsAMissingCurrencyBook();
    void theInvoiceReportChecksItsPeriodAndClearsAField();

private:
    // The result may be null and has no owner yet: the caller checks it and puts it into forms, so
    // that cleanup destroys it while the environment still exists.
    TFormBaseReport *openPrintout(const QMetaObject *cls, int docId);
    // A test template of one text into a file of the temporary folder; answers its path.
    QString writeTemplate(const QString &text);
    // Replaces the template of an open form by a one-line probe and prepares it again. Whatever a
    // test wants to read from the shipped template has to be read before the first call.
    TRPreparedReport prepareWith(TFormBaseReport *form, const QString &text);
    void addBook(int number, const char *form);
    // One folder serves the whole run and is removed with the test object. The exports have a name
    // for each report, while probe.frf is overwritten by each call of writeTemplate.
    QTemporaryDir folder;
    // Texts of the yes/no questions in the order they were asked, emptied by init, so a test can
    // check both that a question came and that none did.
    QStringList questions;
    // Printouts opened by the current test, held as QObject, whose virtual destructor destroys the
    // real form class.
    std::vector<std::unique_ptr<QObject>> forms;
};

void TestScsRepPrintouts::init()
{
    // The shared rows go first: the UPDATE in PrintoutRows gives word forms to currency 9881,
    // which has to exist by then, or the statement would change nothing and the sums in words
    // would have no currency names.
    QList<const char *> rows = ScsReportsRows;
    rows << PrintoutRows;
    QVERIFY2(MakeScsReportsEnv(*this, rows), qPrintable(env->errorString()));
    LoadNamedTextFolder(sourceDir() + QStringLiteral("/sales/reports/windows/texts/"));
    // The cast relies on CreateById being given the meta-object of TpdOrg. The object stays owned
    // here and is destroyed when init ends; SetCurrentOrg gets a bare pointer. The agency made
    // current here is the one whose name and UNN the proforma prints beside the client's.
    std::unique_ptr<TpdOrg> agency(static_cast<TpdOrg *>(
        TPDObject::CreateById(&TpdOrg::staticMetaObject, session(), TObjectID::fromInt(Agency))));
    SetCurrentOrg(session(), agency.get());
    session()->Commit();
    env->mainWindow()->show();
    questions.clear();
    // Records the question and answers No, so an unexpected question neither blocks the run nor
    // goes unnoticed by the tests that check the list. A test that needs Yes installs its own
    // handler. The lambda holds this, and cleanup takes it out again.
    SetAskYesNoHandler([this](const QString &text, TQuestionKind) {
        questions << text;
        return false;
    });
}

void TestScsRepPrintouts::cleanup()
{
    // The forms go first and the environment last, because the forms work on the session and the
    // database that dropEnv takes away. Qt Test calls cleanup after a failed check as well, so a
    // form registered in forms before the failure is destroyed too.
    forms.clear();
    SetAskYesNoHandler({});
    // The handlers installed by the tests hold references to local variables of those tests, which
    // are gone by now; a call through a handler left in place would write into dead memory.
    SetSelectFromNsiHandler({});
    // The function table outlives a single test. Emptying the entry keeps the number dialog of one
    // test out of the next and lets the ticket office test see that registration fills it.
    ScsOfficeWidgets().SpAccountNumBso = nullptr;
    dropEnv();
}

void TestScsRepPrintouts::addBook(int number, const char *form)
{
    // Registers a reference book under its number in the test folder. The reports look up their
    // books by this number, so a test that does not call addBook sees the report without its book.
    // The tree is reloaded so that the new node is found.
    env->addNode(env->testFolderId(), QString::fromLatin1(form), number, QString::fromLatin1(form), QStringLiteral("sprstd_.bpl"));
    env->reloadTree();
}

TFormBaseReport *TestScsRepPrintouts::openPrintout(const QMetaObject *cls, int docId)
{
    // The document id travels as a TObjectID inside a QVariant, and the template name is the class
    // name with .frf added, for example TFormRepMoneyKassir.frf. A failing printout may give null
    // or throw; theCashierPrintoutNeedsFiveCurrencies allows for both.
    TFormBaseReport *form = TFormBaseReport::ShowReport(cls, QVariant::fromValue(TObjectID::fromInt(docId)), false, nullptr,
                                                        QLatin1String(cls->className()) + QStringLiteral(".frf"), 1,
                                                        QVariant(), QString(), QString(), QString(), QString());
    if (form)
        form->resize(1000, 700);
    return form;
}

QString TestScsRepPrintouts::writeTemplate(const QString &text)
{
    const QString path = folder.filePath(QStringLiteral("probe.frf"));
    // The text is put into the XML as it is, so it must not hold characters such as < or &
    // unescaped. The text box is 190 wide because the page of 210 has margins of 10 on both sides.
    // The dataset is called DataSet, the name under which the tests of the period reports also
    // hand their rows to the engine.
    putFile(path, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<zelmarReport version=\"1\" name=\"probe\">\n"
                                 "  <page width=\"210\" height=\"297\" left=\"10\" top=\"10\" right=\"10\" bottom=\"10\"/>\n"
                                 "  <dataset name=\"DataSet\"/>\n"
                                 "  <band type=\"masterData\" name=\"Doc\" dataset=\"DataSet\" height=\"8\">\n"
                                 "    <text left=\"0\" top=\"0\" width=\"190\" height=\"8\">%1</text>\n"
                                 "  </band>\n</zelmarReport>\n")
                      .arg(text)
                      .toUtf8());
    return path;
}

TRPreparedReport TestScsRepPrintouts::prepareWith(TFormBaseReport *form, const QString &text)
{
    // The order matters: the template is replaced first, then prepared with the form's own
    // functions and data, and the result is read from the preview. It is returned by value, so a
    // test can keep it while the form prepares the next probe. When a function in the text
    // refuses, as SETBSO() does, the report comes back empty.
    form->Engine()->loadTemplate(writeTemplate(text));
    form->PrepareTemplate();
    return form->Preview()->report();
}

void TestScsRepPrintouts::theFormsAreRegisteredWithTheirNumbers()
{
    const struct
    {
        const char *cls;
        const char *number;
        const char *module;
        const char *caption;
        bool printForm;
        bool window;
    } cases[] = {
        {"TFormRepMoneyKassir", "51090", "scs_sp_.bpl", "Отчет кассира", true, false},
        {"TFormScsRepProforma", "11106", "scs_.bpl", "Проформа SCS", true, false},
        {"TFormRepScsSpAccount", "51091", "scs_sp_.bpl", "Исполнительный счет.", true, false},
        {"TFormScsSpRepMoneyKassir", "51092", "scs_sp_.bpl", "Отчет кассира.", true, false},
        {"TFormRepSale", "51097", "scs_sp_.bpl", "", false, true},
        {"TFormRepSpInvoice", "51047", "scs_sp_.bpl", "", true, true},
    };
    // Both registries are compared for presence and for absence. The sales report must be known as
    // a window and not as a print form, the invoice report must be in both, and the other four in
    // the print forms alone.
    for (const auto &c : cases) {
        const QString name = QLatin1String(c.cls);
        QCOMPARE(bool(LookupReportClass(name)), c.printForm);
        QCOMPARE(bool(LookupFormClass(name)), c.window);
        // The caption belongs to the print form registry, so the empty caption of
        // TFormRepSpInvoice is really compared, while that of TFormRepSale is just a filler.
        if (c.printForm)
            QCOMPARE(ReportClassCaption(name), QString::fromUtf8(c.caption));
        // The print form registry is asked first and the window registry serves as the fallback;
        // of the six cases only TFormRepSale takes the second way. The check below stops the test
        // before a null meta-object is used.
        const QMetaObject *meta = LookupReportClass(name) ? LookupReportClass(name).MetaObject() : LookupFormClass(name);
        QVERIFY2(meta, c.cls);
        // For a name that is not declared indexOfClassInfo gives -1 and the value is null, which
        // becomes an empty string, so the comparison fails with a readable text instead of a
        // crash. The search also covers base classes, so an inherited entry would count.
        QCOMPARE(QString::fromLatin1(meta->classInfo(meta->indexOfClassInfo("TreeNum")).value()), QLatin1String(c.number));
        QCOMPARE(QString::fromLatin1(meta->classInfo(meta->indexOfClassInfo("ModuleName")).value()), QLatin1String(c.module));
        QCOMPARE(QString::fromLatin1(meta->classInfo(meta->indexOfClassInfo("Revision")).value()),
                 QStringLiteral("0$Revision:1.0$"));
    }
}

void TestScsRepPrintouts::theCashierPrintoutShowsItsRowsInFiveCurrencies()
{
    // Exactly five currencies are set up, the number the printout demands;
    // theCashierPrintoutNeedsFiveCurrencies shows what happens with four.
    for (const QString &row : currencySettings(true))
        exec(row);
    // sale 1234: 50 + 20 USD cash; sale 1235: 30 EUR by card; refund 1236: 15 USD cash back
    for (const char *row : {
             "INSERT INTO scs_sale (scs_sale_id, num, dat, cur_fare_id, type_operation_id, flow_process_in_id, psum_total, "
             "ticket_status, owner, scs_report_to_kassir_id, kod_avia, org_id) VALUES (9721, 5550001234, '2024-03-12', 9881, "
             "9861, 9731, 70, 4, 'ADMIN', 9701, '555', 9742)",
             "INSERT INTO scs_sale (scs_sale_id, num, dat, cur_fare_id, type_operation_id, flow_process_in_id, psum_total, "
             "ticket_status, owner, scs_report_to_kassir_id, kod_avia, org_id) VALUES (9722, 5550001235, '2024-03-12', 9882, "
             "9861, 9731, 30, 4, 'ADMIN', 9701, '555', 9742)",
             "INSERT INTO scs_sale (scs_sale_id, num, dat, cur_fare_id, type_operation_id, flow_process_in_id, psum_total, "
             "ticket_status, owner, scs_report_to_kassir_id, kod_avia, org_id) VALUES (9723, 5550001236, '2024-03-12', 9881, "
             "9862, 9732, -15, 4, 'ADMIN', 9701, '555', 9742)",
             "INSERT INTO scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, psum) VALUES (9724, 9721, 9883, 9881, 50)",
             "INSERT INTO scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, psum) VALUES (9725, 9721, 9883, 9881, 20)",
             "INSERT INTO scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, psum) VALUES (9726, 9722, 2, 9882, 30)",
             "INSERT INTO scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, psum) VALUES (9727, 9723, 9883, 9881, -15)",
         })
        exec(QString::fromUtf8(row));
    // The rows are committed before the printout opens, so that its own reading finds them in the
    // database.
    session()->Commit();
    TFormBaseReport *form = openPrintout(&TFormRepMoneyKassir::staticMetaObject, KassirReport);
    QVERIFY(form);
    forms.emplace_back(form);
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'\n')));
    auto *printout = qobject_cast<TFormRepMoneyKassir *>(form);
    // Four rows come from two opening balances and four payments: the opening (7 EUR and 100 USD
    // share one row), the cash sales (50 + 20 merged into 70 USD), the cash refund and the card
    // sale.
    QCOMPARE(printout->DetailDataset()->RecordCount(), 4);
    const TRPreparedReport &prepared = form->Preview()->report();
    const QString dump = prepared.dump();
    // the currencies by code, then the rows by group, direction and caption: the opening
    // 7 EUR and 100 USD, the sales' 50 + 20 = 70 USD in cash, the refund's 15 USD out, the 30 EUR
    // by card
    QString missing;
    // The amounts check the columns as well: 7.00 stands before 100.00 because EUR precedes USD by
    // code. The refund is stored as -15 but expected as 15.00 after the expense heading, so the
    // sign has turned into the direction.
    QVERIFY2(inOrder(dump,
                     {QStringLiteral("Отчет кассира № 7"), QStringLiteral("Кассирова А."), QStringLiteral("BYN"),
                      QStringLiteral("EUR"), QStringLiteral("PLN"), QStringLiteral("RUB"), QStringLiteral("USD"),
                      QStringLiteral("Остаток на начало дня"), QStringLiteral("7.00"), QStringLiteral("100.00"),
                      QStringLiteral("Продажа билетов"), QStringLiteral("70.00"), QStringLiteral("РАСХОД"),
                      QStringLiteral("Возврат билетов"), QStringLiteral("15.00"), QStringLiteral("3. КРЕДИТНЫЕ КАРТЫ"),
                      QStringLiteral("Продажа билетов"), QStringLiteral("30.00")},
                     missing),
             qPrintable(missing + u'\n' + dump));
    saveScreenshot(form, QStringLiteral("scs_rep_money_kassir"));
    const QString pdf = folder.filePath(QStringLiteral("kassir.pdf"));
    TRRenderer::exportPdf(prepared, pdf);
    const QString text = pdfText(pdf);
    // A shorter list is enough here, since the dump has already settled the full order; this check
    // is about the same texts reaching the PDF and coming out in reading order.
    QVERIFY2(inOrder(text, {QStringLiteral("Отчет кассира № 7"), QStringLiteral("Остаток на начало дня"),
                            QStringLiteral("70.00"), QStringLiteral("Возврат билетов"), QStringLiteral("30.00")},
                     missing),
             qPrintable(missing + u'\n' + text));
    const QString xlsx = folder.filePath(QStringLiteral("kassir.xlsx"));
    TRRenderer::exportXlsx(prepared, xlsx);
    const QStringList cells = allCells(xlsx);
    QVERIFY2(cells.contains(QStringLiteral("Возврат билетов")) && cells.contains(QStringLiteral("РАСХОД")),
             qPrintable(cells.join(u'|')));
    // the opening row counts no blanks
    QVERIFY2(cells.contains(QStringLiteral("x")), qPrintable(cells.join(u'|')));
}

void TestScsRepPrintouts::theCashierPrintoutNeedsFiveCurrencies()
{
    for (const QString &row : currencySettings(false))
        exec(row);
    session()->Commit();
    TFormBaseReport *form = nullptr;
    // The refusal may arrive as an exception, whose text failureText returns, or as a message
    // collected by the environment. Both are gathered into one list and the text is looked for
    // there, so the test does not depend on the way it is reported.
    const QString failure = failureText([&] { form = openPrintout(&TFormRepMoneyKassir::staticMetaObject, KassirReport); });
    // Should the printout open in spite of the setting, it still gets an owner, so the check below
    // fails without leaving a form behind.
    if (form)
        forms.emplace_back(form);
    const QStringList said = env->messages() << failure;
    QVERIFY2(said.contains(QStringLiteral("В настройках должно быть 5 валюты.")), qPrintable(said.join(u'|')));
}

void TestScsRepPrintouts::theProformaAndTheAccountGiveTheOrganisationsParameters()
{
    // the shipped templates: the client's and the agency's numbers
    TFormBaseReport *proforma = openPrintout(&TFormScsRepProforma::staticMetaObject, Proforma);
    QVERIFY(proforma);
    forms.emplace_back(proforma);
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'\n')));
    QString missing;
    const QString proformaDump = proforma->Preview()->report().dump();
    // The agency is the current organisation set by init, the client comes from the proforma row.
    // The 60.00 is the stored total of the line, 2 × 30.
    QVERIFY2(inOrder(proformaDump,
                     {QStringLiteral("Проформа № 3"), QStringLiteral("АГЕНТСТВО ТЕСТ, УНП 100000002"),
                      QStringLiteral("КЛИЕНТ, УНП 190000001"), QStringLiteral("Сервисный сбор"), QStringLiteral("60.00")},
                     missing),
             qPrintable(missing + u'\n' + proformaDump));
    saveScreenshot(proforma, QStringLiteral("scs_rep_proforma"));
    const QString pdf = folder.filePath(QStringLiteral("proforma.pdf"));
    TRRenderer::exportPdf(proforma->Preview()->report(), pdf);
    QVERIFY2(pdfText(pdf).contains(QStringLiteral("190000001")), qPrintable(pdfText(pdf)));
    const QString xlsx = folder.filePath(QStringLiteral("proforma.xlsx"));
    TRRenderer::exportXlsx(proforma->Preview()->report(), xlsx);
    QVERIFY2(allCells(xlsx).contains(QStringLiteral("Сервисный сбор")), qPrintable(allCells(xlsx).join(u'|')));

    // the name in any case, one separator after the prefix; a code without a parameter gives nothing
    TFormBaseReport *account = openPrintout(&TFormRepScsSpAccount::staticMetaObject, Account);
    QVERIFY(account);
    forms.emplace_back(account);
    // This loop comes after all checks of the proforma's shipped template, because prepareWith
    // replaces it. Both forms have to answer the same functions in the same way.
    for (TFormBaseReport *form : {proforma, account}) {
        // ORGSRC stands for the client and ORGTGT for the agency. The five values come out as
        // 190000001, 190000001, 100000002, nothing and nothing; the bars keep the empty ones
        // visible and the closing exclamation mark shows that nothing follows the last bar, which
        // gives ||! at the end.
        const TRPreparedReport probe
            = prepareWith(form, QStringLiteral("[ORGSRC_UNN]|[orgsrc.unn]|[OrgTgt_Unn]|[ORGSRC_XYZ]|[ORGTGT_XYZ]!"));
        QVERIFY2(probe.findText(QStringLiteral("190000001|190000001|100000002||!")) >= 0,
                 qPrintable(form->metaObject()->className() + QStringLiteral("\n") + probe.dump()
                            + env->messages().join(u'|')));
    }
}

void TestScsRepPrintouts::theAccountAsksForItsBlankNumber()
{
    // the number dialog as the ticket office fills it: the number typed, OK or Cancel
    int dialogs = 0;
    QString typed;
    // Stands in for the dialog: an empty typed plays Cancel and answers false without touching the
    // account, any other text is set as the number and confirmed with true. The variables are held
    // by reference, so each step below changes typed before it prepares the report again.
    ScsOfficeWidgets().SpAccountNumBso = [&](TpdScsSpAccount *account) {
        ++dialogs;
        if (typed.isEmpty())
            return false;
        account->SetNumBso(typed);
        return true;
    };
    TFormBaseReport *form = openPrintout(&TFormRepScsSpAccount::staticMetaObject, Account);
    QVERIFY(form);
    forms.emplace_back(form);
    // the first evaluation, when the form opened, asked nothing
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'\n')));
    QCOMPARE(dialogs, 0);
    QVERIFY(questions.isEmpty());
    QVERIFY2(form->Preview()->report().findText(QStringLiteral("Бланк № 0")) >= 0, qPrintable(form->Preview()->report().dump()));
    saveScreenshot(form, QStringLiteral("scs_rep_sp_account"));
    // The function stands before the field in the same text, so the right half shows whether the
    // number just given is already in the account's data when the rest of the line is evaluated.
    // After A-100 both halves have to read the same: A-100/A-100.
    const QString probe = QStringLiteral("Бланк [SETBSO()]/[DataSet.NumBso]");
    // Reads the number by a query of its own instead of asking the form's object, so it proves
    // that the number was written to the database.
    auto stored = [this] { return plain(QStringLiteral("select num_bso from scs_sp_account where scs_sp_account_id = 9761")).toString(); };

    // no number yet: straight to the dialog; cancelled: refused
    TRPreparedReport report = prepareWith(form, probe);
    QCOMPARE(dialogs, 1);
    QVERIFY(questions.isEmpty());
    // The message list grows from step to step and is compared as a whole, so one refusal must
    // leave exactly one text. That is why it is cleared before the steps that follow.
    QCOMPARE(env->messages(), QStringList {QString::fromUtf8(ScsNumBsoRequiredText)});
    QVERIFY(report.isEmpty());
    // OK with a number: printed and stored
    env->clearMessages();
    typed = QStringLiteral("A-100");
    report = prepareWith(form, probe);
    QVERIFY2(report.findText(QStringLiteral("Бланк A-100/A-100")) >= 0, qPrintable(report.dump() + env->messages().join(u'|')));
    QCOMPARE(stored(), QStringLiteral("A-100"));
    // with a number: the question; No refuses without the dialog
    const int before = dialogs;
    // A new number is ready although no dialog may open: if one did, A-101 would be stored and the
    // check for A-100 below would fail.
    typed = QStringLiteral("A-101");
    report = prepareWith(form, probe);
    QCOMPARE(questions, QStringList {QStringLiteral("\r\nСчет-фактура была паспечатана на бланке № A-100.\r\n"
                                                    "  Вы хотите распечатать ее на новом бланке?")});
    QCOMPARE(dialogs, before);
    QCOMPARE(env->messages(), QStringList {QString::fromUtf8(ScsNumBsoRequiredText)});
    QCOMPARE(stored(), QStringLiteral("A-100"));
    // Yes, then the dialog cancelled: refused as well
    env->clearMessages();
    // From here on the question is answered Yes, so what happens next is decided by the dialog
    // alone, first cancelled and then confirmed.
    SetAskYesNoHandler([this](const QString &text, TQuestionKind) {
        questions << text;
        return true;
    });
    typed.clear();
    report = prepareWith(form, probe);
    QCOMPARE(dialogs, before + 1);
    QCOMPARE(env->messages(), QStringList {QString::fromUtf8(ScsNumBsoRequiredText)});
    // Yes and OK: the new blank
    env->clearMessages();
    typed = QStringLiteral("A-101");
    report = prepareWith(form, probe);
    QVERIFY2(report.findText(QStringLiteral("Бланк A-101/A-101")) >= 0, qPrintable(report.dump() + env->messages().join(u'|')));
    QCOMPARE(stored(), QStringLiteral("A-101"));
}

void TestScsRepPrintouts::theTicketOfficesNumberDialogGivesTheBlank()
{
    // the ticket office fills the table with its dialog "Введите номер БСО"
    RegisterSalesOfficeClasses();
    RegisterSalesOfficeWindows();
    QVERIFY(ScsOfficeWidgets().SpAccountNumBso);
    TFormBaseReport *form = openPrintout(&TFormRepScsSpAccount::staticMetaObject, Account);
    QVERIFY(form);
    forms.emplace_back(form);
    const QString probe = QStringLiteral("Бланк [SETBSO()]");
    // the number typed and OK
    QString caption;
    // The answer has to be prepared before the report is: the dialog opens modally inside
    // PrepareTemplate and would hold the test there with nobody to fill it.
    answerModal([&caption](QWidget *modal) {
        caption = QLatin1String(modal->metaObject()->className()) + u'|' + modal->windowTitle();
        auto *dialog = qobject_cast<TFormSpAccountNumBSO *>(modal);
        // Some other modal window is closed so that the run goes on; the recorded class name then
        // fails the check of the caption and tells which window it was.
        if (!dialog) {
            modal->close();
            return;
        }
        dialog->edNumBso->setFocus();
        QTest::keyClicks(dialog->edNumBso, QStringLiteral("B-7"));
        QTest::mouseClick(dialog->btnOk(), Qt::LeftButton);
    });
    TRPreparedReport report = prepareWith(form, probe);
    QVERIFY2(caption.startsWith(QStringLiteral("TFormSpAccountNumBSO|Введите номер БСО")), qPrintable(caption));
    QVERIFY2(report.findText(QStringLiteral("Бланк B-7")) >= 0, qPrintable(report.dump() + env->messages().join(u'|')));
    QCOMPARE(plain(QStringLiteral("select num_bso from scs_sp_account where scs_sp_account_id = 9761")).toString(),
             QStringLiteral("B-7"));
    // a new blank asked for, then the dialog cancelled: refused, the number kept
    SetAskYesNoHandler([](const QString &, TQuestionKind) { return true; });
    answerModal([&caption](QWidget *modal) {
        caption = QLatin1String(modal->metaObject()->className());
        auto *dialog = qobject_cast<TFormSpAccountNumBSO *>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        // the dialog counts as changed: Cancel asks whether to save, answered No
        answerNextQuestion(QMessageBox::No);
        QTest::mouseClick(dialog->btnCancel(), Qt::LeftButton);
    });
    env->clearMessages();
    // The second run goes through the question, the dialog and the refusal; the number read
    // afterwards shows that cancelling left B-7 in the database.
    report = prepareWith(form, probe);
    QCOMPARE(caption, QStringLiteral("TFormSpAccountNumBSO"));
    QCOMPARE(env->messages(), QStringList {QString::fromUtf8(ScsNumBsoRequiredText)});
    QCOMPARE(plain(QStringLiteral("select num_bso from scs_sp_account where scs_sp_account_id = 9761")).toString(),
             QStringLiteral("B-7"));
}

void TestScsRepPrintouts::toTextWritesASumInTheAccountsCurrency()
{
    TFormBaseReport *form = openPrintout(&TFormRepScsSpAccount::staticMetaObject, Account);
    QVERIFY(form);
    forms.emplace_back(form);
    // the shipped template writes the account's 100 USD in words
    const QString shipped = form->Preview()->report().dump().simplified();
    QVERIFY2(shipped.contains(QStringLiteral("(Сто ) долларов")), qPrintable(shipped));
    // 1234 takes the form of "three" (…четыре доллара), 56 that of "five" (центов); the words of
    // the whole part end in a space before the bracket
    const TRPreparedReport report = prepareWith(form, QStringLiteral("[ToText(1234.56)]!"));
    const QString dump = report.dump().simplified();
    QVERIFY2(dump.contains(QStringLiteral("(Одна тысяча двести тридцать четыре ) доллара 56 центов!")), qPrintable(dump));
}

void TestScsRepPrintouts::theSalesReportNeedsAnOperationAndFollowsItsCurrency()
{
    // in March of the sales process with a cashier report: 120 USD (12.03) and 45 EUR (20.03);
    // outside: a sale of April, one of the refunds process, one without a cashier report
    for (const char *row : {
             "INSERT INTO scs_sale (scs_sale_id, num, dat, cur_fare_id, type_operation_id, flow_process_in_id, psum_total, "
             "ticket_status, owner, scs_report_to_kassir_id, mol_id, rem) VALUES (9781, 0, '2024-03-12', 9881, 9861, 9731, 120, "
             "4, 'ADMIN', 9701, 9711, 'Сбор за бронь')",
             "INSERT INTO scs_sale (scs_sale_id, num, dat, cur_fare_id, type_operation_id, flow_process_in_id, psum_total, "
             "ticket_status, owner, scs_report_to_kassir_id, mol_id) VALUES (9782, 0, '2024-03-20', 9882, 9861, 9731, 45, "
             "4, 'ADMIN', 9701, 9711)",
             "INSERT INTO scs_sale (scs_sale_id, num, dat, cur_fare_id, type_operation_id, flow_process_in_id, psum_total, "
             "ticket_status, owner, scs_report_to_kassir_id) VALUES (9783, 0, '2024-04-01', 9881, 9861, 9731, 500, 4, "
             "'ADMIN', 9701)",
             "INSERT INTO scs_sale (scs_sale_id, num, dat, cur_fare_id, type_operation_id, flow_process_in_id, psum_total, "
             "ticket_status, owner, scs_report_to_kassir_id) VALUES (9784, 0, '2024-03-12', 9881, 9862, 9732, 600, 4, "
             "'ADMIN', 9701)",
             "INSERT INTO scs_sale (scs_sale_id, num, dat, cur_fare_id, type_operation_id, flow_process_in_id, psum_total, "
             "ticket_status, owner) VALUES (9785, 0, '2024-03-13', 9881, 9861, 9731, 700, 4, 'ADMIN')",
         })
        exec(QString::fromUtf8(row));
    // Five sales are stored and two of them may be reported. The amounts 500, 600 and 700 of the
    // others are far from 120 and 45, so a sale let in by mistake would show at once in the rows
    // and in the total.
    session()->Commit();
    addBook(6009, "TFormCurrency");
    addBook(6032, "TFormFlowProcessIn");
    QList<TNsiChoice> calls;
    // Keeps each request so that the test can check what the form asked for. The answer is a list
    // in the order of the requested key fields id;Name, the id first and the name second.
    SetSelectFromNsiHandler([&calls](const TNsiChoice &choice, QVariant &value) {
        calls << choice;
        value = QVariantList {ProcSale, QStringLiteral("Продажа билетов")};
        return true;
    });
    // The window lives on the stack and not in forms, so it is destroyed at the end of the test,
    // before cleanup takes the environment away.
    TFormRepSale form;
    form.resize(900, 600);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.windowTitle(), QStringLiteral("Отчет по операциям без бланка"));
    // Only digits are typed; the Period macro further down shows that 01032024 was taken as
    // 01.03.2024.
    QTest::keyClicks(form.EdDatBeg, QStringLiteral("01032024"));
    QTest::keyClicks(form.EdDatEnd, QStringLiteral("31032024"));
    // no operation: the settings page stays
    QVERIFY(!form.SelectPage(TFormBaseReport::PageGrid, true));
    QCOMPARE(env->messages(), QStringList {QString::fromUtf8(ScsNoOperationText)});
    env->clearMessages();
    QTest::mouseClick(form.edProcess->button(0), Qt::LeftButton);
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.last().NodeNum, 6032);
    QCOMPARE(calls.last().KeyFields, QStringLiteral("id;Name"));
    QCOMPARE(calls.last().Condition, QStringLiteral(" tree_num=10101"));
    QCOMPARE(form.edProcess->text(), QStringLiteral("Продажа билетов"));
    // the code typed and the field left
    form.edCurrency->lineEdit()->setFocus();
    QTest::keyClicks(form.edCurrency->lineEdit(), QStringLiteral("usd"));
    // Moving the focus away is what makes the form look up the typed code. The lower-case usd
    // finds the currency, while the CUR macro below repeats the text as it was typed.
    form.EdDatBeg->setFocus();
    QCOMPARE(form.CurrencyId, TObjectID::fromInt(ScsReportsIds::Usd));
    QString macro;
    form.GetMacroValue(QStringLiteral("Period"), macro);
    QCOMPARE(macro, QStringLiteral(" c 01.03.2024 по 31.03.2024"));
    form.GetMacroValue(QStringLiteral("CUR"), macro);
    QCOMPARE(macro, QStringLiteral(", в валюте usd"));
    form.GetMacroValue(QStringLiteral("business"), macro);
    QCOMPARE(macro, QStringLiteral("Продажа билетов"));
    QVERIFY(form.SelectPage(TFormBaseReport::PageGrid, true));
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    // The currency filter leaves the 120 USD sale and drops the 45 EUR one, which comes back when
    // the currency is cleared further down.
    QCOMPARE(form.Dataset()->RecordCount(), 1);
    QCOMPARE(form.Dataset()->FieldValue(QStringLiteral("PsumTotal")).toDouble(), 120.0);
    QCOMPARE(form.Dataset()->FieldValue(QStringLiteral("Mol.Name")).toString(), QStringLiteral("Кассирова А."));
    saveScreenshot(&form, QStringLiteral("scs_rep_sale"));
    const QString xlsx = folder.filePath(QStringLiteral("sale.xlsx"));
    form.SaveGridToFile(xlsx);
    QVERIFY2(allCells(xlsx).contains(QStringLiteral("Сбор за бронь")), qPrintable(allCells(xlsx).join(u'|')));
    // an unknown code: cleared, every currency (120 USD and 45 EUR)
    QVERIFY(form.SelectPage(TFormBaseReport::PageSettings, true));
    form.edCurrency->lineEdit()->setFocus();
    // The old code is selected first so that the typing replaces it; otherwise the field would
    // hold both codes run together.
    form.edCurrency->lineEdit()->selectAll();
    QTest::keyClicks(form.edCurrency->lineEdit(), QStringLiteral("XYZ"));
    form.EdDatBeg->setFocus();
    QCOMPARE(form.edCurrency->text(), QString());
    QVERIFY(form.CurrencyId.isNull());
    // The variable still holds the operation's name from the earlier call, so the empty result
    // proves that the macro was really answered with an empty text.
    form.GetMacroValue(QStringLiteral("CUR"), macro);
    QCOMPARE(macro, QString());
    QVERIFY(form.SelectPage(TFormBaseReport::PageGrid, true));
    QCOMPARE(form.Dataset()->RecordCount(), 2);
    // the shipped template over the same rows: 120 + 45 = 165
    form.Engine()->setDataset(QStringLiteral("DataSet"), form.Dataset());
    form.LoadTemplate(QStringLiteral("TFormRepSale.frf"));
    form.PrepareTemplate();
    const TRPreparedReport &prepared = form.Preview()->report();
    QString missing;
    QVERIFY2(inOrder(prepared.dump(), {QStringLiteral("01.03.2024"), QStringLiteral("31.03.2024"), QStringLiteral("120.00"),
                                       QStringLiteral("45.00"), QStringLiteral("165.00")},
                     missing),
             qPrintable(missing + u'\n' + prepared.dump()));
    const QString pdf = folder.filePath(QStringLiteral("sale.pdf"));
    TRRenderer::exportPdf(prepared, pdf);
    QVERIFY2(pdfText(pdf).contains(QStringLiteral("165.00")), qPrintable(pdfText(pdf)));
}

void TestScsRepPrintouts::theSalesReportTellsAMissingCurrencyBook()
{
    TFormRepSale form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QString caption, text;
    // The book 6009 is not registered in this test, so the choose button leads to a message box.
    // The answer is prepared before the click, which returns only after the box is closed.
    answerModal([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (box) {
            caption = box->windowTitle();
            text = box->text();
        }
        modal->close();
    });
    QTest::mouseClick(form.edCurrency->button(0), Qt::LeftButton);
    // The text is compared first because it proves that a message box was read; the empty caption
    // alone would look the same if no box had come.
    QCOMPARE(text, QStringLiteral("Не доступен справочник валют № 6009"));
    QCOMPARE(caption, QString());
    QVERIFY(form.CurrencyId.isNull());
}

void TestScsRepPrintouts::theInvoiceReportChecksItsPeriodAndClearsAField()
{
    // The three rows form a chain: the line of the closed account 9762 points to payment 9792, and
    // the payment to sale 9791, which holds the passenger. The report follows it back through the
    // path ScsPay.ScsSale.FioPass.
    for (const char *row : {
             "INSERT INTO scs_sale (scs_sale_id, num, dat, cur_fare_id, type_operation_id, flow_process_in_id, psum_total, "
             "ticket_status, owner, fio_pass, orig_dist) VALUES (9791, 5550009999, '2024-03-05', 9881, 9861, 9731, 150, 4, "
             "'ADMIN', 'PETROV/IVAN', 'MSQFRA')",
             "INSERT INTO scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, psum) VALUES (9792, 9791, 5, 9881, 150)",
             "INSERT INTO scs_sp_account_line (scs_sp_account_line_id, scs_sp_account_id, psum_curr, percent_nds, psum_nds_curr, "
             "psum_s_nds_curr, scs_pay_id) VALUES (9793, 9762, 150, 0, 0, 150, 9792)",
         })
        exec(QString::fromUtf8(row));
    session()->Commit();
    addBook(6001, "TFormOrg");
    // Here the answer is a bare id and not a list as in the sales report. The organisation's name
    // is not part of it, so the name that appears in the field has to come from the database.
    SetSelectFromNsiHandler([](const TNsiChoice &choice, QVariant &value) {
        value = choice.NodeNum == 6001 ? QVariant(Client) : QVariant(ScsReportsIds::Usd);
        return true;
    });
    TFormRepSpInvoice form;
    form.resize(900, 600);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The dates are typed the wrong way round, 31.03.2024 to 01.03.2024, to bring up the refusal
    // of the period.
    QTest::keyClicks(form.edDatBeg, QStringLiteral("31032024"));
    QTest::keyClicks(form.edDatEnd, QStringLiteral("01032024"));
    QString boxText;
    answerModal([&](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            boxText = box->text();
        modal->close();
    });
    QVERIFY(!form.SelectPage(TFormBaseReport::PageGrid, true));
    QCOMPARE(boxText, QString::fromUtf8(ScsBadPeriodText));
    QCOMPARE(form.ActivePage(), int(TFormBaseReport::PageSettings));
    // focusWidget names the child of the form that has or would have the focus, so the check does
    // not need the window to be active. The cast gives both sides of the comparison the same type.
    QCOMPARE(form.focusWidget(), static_cast<QWidget *>(form.edDatBeg));
    // the organisation chosen, then Delete in its field empties it and forgets the choice
    QTest::mouseClick(form.edOrg->button(0), Qt::LeftButton);
    QCOMPARE(form.edOrg->text(), QStringLiteral("КЛИЕНТ"));
    QCOMPARE(form.OrgId, TObjectID::fromInt(Client));
    form.edOrg->lineEdit()->setFocus();
    // A single Delete must empty the field whatever the cursor position, and the id has to go with
    // the text, or the report would still be limited to an organisation that is no longer shown.
    QTest::keyClick(form.edOrg->lineEdit(), Qt::Key_Delete);
    QCOMPARE(form.edOrg->text(), QString());
    QVERIFY(form.OrgId.isNull());
    // a currency code that does not exist keeps the focus in its field
    form.edCurrency->lineEdit()->setFocus();
    QTest::keyClicks(form.edCurrency->lineEdit(), QStringLiteral("XYZ"));
    // The exit check is called directly and its answer tells whether the field may be left. Unlike
    // the sales report, which clears an unknown code and goes on, this form refuses.
    QVERIFY(!form.CurrencyExit());
    form.edCurrency->lineEdit()->selectAll();
    QTest::keyClicks(form.edCurrency->lineEdit(), QStringLiteral("USD"));
    QVERIFY(form.CurrencyExit());
    QCOMPARE(form.CurrencyId, TObjectID::fromInt(ScsReportsIds::Usd));
    // the period put right: the closed account's ticket, 150 USD
    form.edDatBeg->selectAll();
    QTest::keyClicks(form.edDatBeg, QStringLiteral("01032024"));
    form.edDatEnd->selectAll();
    QTest::keyClicks(form.edDatEnd, QStringLiteral("31032024"));
    QVERIFY(form.SelectPage(TFormBaseReport::PageGrid, true));
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    // One row is expected because one account line is stored. The organisation was cleared above,
    // so the period and the currency USD are the limits in force.
    QCOMPARE(form.Dataset()->RecordCount(), 1);
    QCOMPARE(form.Dataset()->FieldValue(QStringLiteral("ScsPay.ScsSale.FioPass")).toString(), QStringLiteral("PETROV/IVAN"));
    QCOMPARE(form.Dataset()->FieldValue(QStringLiteral("Sum.PSumWithNds")).toDouble(), 150.0);
    QString macro;
    form.GetMacroValue(QStringLiteral("DatBeg"), macro);
    QCOMPARE(macro, QStringLiteral("01.03.2024"));
    form.GetMacroValue(QStringLiteral("DatEnd"), macro);
    QCOMPARE(macro, QStringLiteral("31.03.2024"));
    saveScreenshot(&form, QStringLiteral("scs_rep_sp_invoice"));
    const QString xlsx = folder.filePath(QStringLiteral("invoice.xlsx"));
    form.SaveGridToFile(xlsx);
    QVERIFY2(allCells(xlsx).contains(QStringLiteral("PETROV/IVAN")), qPrintable(allCells(xlsx).join(u'|')));
    // The same steps as for the sales report: the rows under the template's dataset name first,
    // then the template, then the preparation whose result is exported.
    form.Engine()->setDataset(QStringLiteral("DataSet"), form.Dataset());
    form.LoadTemplate(QStringLiteral("TFormRepSpInvoice.frf"));
    form.PrepareTemplate();
    const QString pdf = folder.filePath(QStringLiteral("invoice.pdf"));
    TRRenderer::exportPdf(form.Preview()->report(), pdf);
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("PETROV/IVAN")) && text.contains(QStringLiteral("150.00")), qPrintable(text));
}

// The macro supplies main with the application object that the widgets need. The generated file is
// included at the end because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(TestScsRepPrintouts)
#include "tst_scs_rep_printouts.moc"
