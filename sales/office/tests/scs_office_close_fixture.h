// The fixture of the ticket office's close, posting, cash-order, write-off and open procedures on
// Firebird: the shared reference rows (organisations, cashiers, currencies, pay types, operations,
// processes, balance articles), builders of cashier reports, sales, payments, credit checks and cash
// rows, and a recording entry procedure in the wire factory.
#pragma once

#include <flow/tests/flow_fixture.h>

#include <sales/office/sales_office.h>

#include <blanks/bso_doc_out.h>
#include <blanks/bso_obj.h>
#include <flow/exchange/flow_std_procs.h>
#include <flow/flow_class_wire.h>
#include <flow/flow_factory.h>
#include <refbooks/sprstd_constants.h>
#include <sales/model/scs_pd_common.h>
#include <sales/model/scs_agent_pd_common.h>
#include <sales/reports/scs_pd_money_doc_check.h>
#include <sales/reports/scs_pd_report_to_airline_kassir.h>
#include <sales/model/scs_sp_account.h>
#include <sales/model/scs_sp_account_agent.h>
#include <sales/model/scs_sp_proforma.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/sql/fw_sql_file.h>
#include <core/system/sys_pd_routines.h>

#include <gtest/gtest.h>

#include <memory>

namespace scs_office_close_tests {

using namespace zelmar::testing;


// These keys repeat the literals of Rows, and the insert builders below write some of them out
// again (9301, 9401, 9501, 9503, 9571), so a key changed here has to be changed in those texts
// too.
constexpr qint64 Org = 9301, OrgAccount = 9302, OrgCash = 9303, OrgInet = 9304, OrgInet2 = 9305, OrgInet3 = 9306;
constexpr qint64 Pdr = 9401, Pdr2 = 9402;
constexpr qint64 Mol = 9571, Mol2 = 9572;
constexpr qint64 Usd = 9601, Eur = 9602, Byn = 9603;
// Only PayIn has code 1 and PayCa code 0 in Rows; the card type and the three internet types share
// code 2, so their code does not tell them apart and a test has to go by the key.
constexpr qint64 PayCa = 9611, PayCc = 9612, PayIn = 9614, PayWp = 9615, PayInet = 9616, PayInet2 = 9617;
constexpr qint64 OpSale = 9621, OpRefund = 9622;
constexpr qint64 ProcSale = 9501, ProcKassir = 9503, ProcRko = 9506;
constexpr qint64 Balance = 9801, BalanceOb = 9802, Balance4 = 9803, BalanceOb4 = 9804;
// The report that addSale and report() take by default. Rows has no such record: a test creates it
// with addReport(Report, ...) before loading it.
constexpr qint64 Report = 9701;

// The inserts run from top to bottom, so a record stands after the ones it refers to: people
// before employes, flow types before the processes, currencies and articles before the last two
// rows. Each person and its employee record share one key, which is why Mol serves for both. The
// two scs_report_kassir_currency rows are both for USD: 9901 names no process and has articles
// 9801/9802 with sub-division 9401, while 9902 is bound to process 9501 and has 9803/9804 with
// sub-division 9402.
inline const char *const Rows = R"(
INSERT INTO org (org_id, name) VALUES (9301, 'Аэро-Тест');
INSERT INTO org (org_id, name) VALUES (9302, 'Банк-эквайер');
INSERT INTO org (org_id, name) VALUES (9303, 'Касса');
INSERT INTO org (org_id, name) VALUES (9304, 'Интернет 1');
INSERT INTO org (org_id, name) VALUES (9305, 'Интернет 2');
INSERT INTO org (org_id, name) VALUES (9306, 'Интернет 3');
INSERT INTO pdr (pdr_id, name) VALUES (9401, 'Касса 1');
INSERT INTO pdr (pdr_id, name) VALUES (9402, 'Касса 2');
INSERT INTO people (id, name) VALUES (9571, 'Кассирова Анна');
INSERT INTO people (id, name) VALUES (9572, 'Петров Пётр');
INSERT INTO employes (id, people_id, tabnum, pdr_id) VALUES (9571, 9571, '301', 9401);
INSERT INTO employes (id, people_id, tabnum, pdr_id) VALUES (9572, 9572, '302', 9402);
INSERT INTO currency (currency_id, kod, name, round_to) VALUES (9601, 'USD', 'Доллар США', 2);
INSERT INTO currency (currency_id, kod, name, round_to) VALUES (9602, 'EUR', 'Евро', 2);
INSERT INTO currency (currency_id, kod, name, round_to) VALUES (9603, 'BYN', 'Белорусский рубль', 2);
INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name) VALUES (9611, 'CA', 'CA', 0, 'Наличные');
INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name) VALUES (9612, 'CC', 'CC', 2, 'Карта');
INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name) VALUES (9614, 'IN', 'IN', 1, 'По счёту');
INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name) VALUES (9615, 'WP', 'WP', 2, 'Интернет-карта');
INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name) VALUES (9616, 'I1', 'I1', 2, 'Сайт 1');
INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name) VALUES (9617, 'I2', 'I2', 2, 'Сайт 2');
INSERT INTO scs_type_operation (ID, code, code_sim, name) VALUES (9621, 1, 'S', 'Продажа');
INSERT INTO scs_type_operation (ID, code, code_sim, name) VALUES (9622, 2, 'R', 'Возврат');
INSERT INTO flow_type (flow_type_id, name, kod) VALUES (9511, 'Приход', 1);
INSERT INTO flow_type (flow_type_id, name, kod) VALUES (9512, 'Расход', 2);
INSERT INTO flow_process_in (id, kod, name, flow_type_id) VALUES (9501, 'SALE', 'Продажа билетов', 9511);
INSERT INTO flow_process_in (id, kod, name) VALUES (9503, 'KASSIR', 'Отчёты кассиров');
INSERT INTO flow_process_in (id, kod, name, pd_class) VALUES (9506, 'RKO', 'Расходный ордер', 'TpdFinMoneyDoc2');
INSERT INTO fin_balance_article (balance_article_id, name, short_name) VALUES (9801, 'Касса', '50');
INSERT INTO fin_balance_article (balance_article_id, name, short_name) VALUES (9802, 'Расчёты', '57');
INSERT INTO fin_balance_article (balance_article_id, name, short_name) VALUES (9803, 'Касса без бланка', '50.2');
INSERT INTO fin_balance_article (balance_article_id, name, short_name) VALUES (9804, 'Расчёты без бланка', '57.2');
INSERT INTO scs_report_kassir_currency (scs_report_kassir_currency_id, currency_id, balance_article_id, balance_article_ob_id, type_report, pdr_sr_id) VALUES (9901, 9601, 9801, 9802, 0, 9401);
INSERT INTO scs_report_kassir_currency (scs_report_kassir_currency_id, currency_id, balance_article_id, balance_article_ob_id, type_report, flow_process_in_id, pdr_sr_id, pdr_ob_id) VALUES (9902, 9601, 9803, 9804, 0, 9501, 9402, 9401);
)";

// Serves both as an unquoted SQL number and as the text value of a constant: Org gives 9301.
inline QString idText(qint64 v)
{
    return QString::number(v);
}

// A null pointer becomes the SQL NULL, but an empty string becomes '' and so a real value. The
// characters go between the quotes unchanged, so the text has to come without an apostrophe.
inline QString text(const char *v)
{
    return v ? QStringLiteral("'") + QString::fromUtf8(v) + QStringLiteral("'") : QStringLiteral("NULL");
}

// What the entry procedure was handed, copied before the carrier goes.
struct TWireCall
{
    TObjectID processId;
    TObjectID docInId;
    // Raw pointers to the copies made by the recording procedure. Copying a TWireCall copies only
    // the pointers; clearWire deletes the lines, once, through the list in wireCalls().
    QList<TpdClassWireLine *> lines;
};

// The static inside an inline function gives one list for the whole test program, whichever source
// file calls it. It outlives every fixture object, hence the clearing in both SetUp and TearDown.
inline QList<TWireCall> &wireCalls()
{
    static QList<TWireCall> calls;
    return calls;
}

// The recording fake of the entries engine, under the name the close hands the carrier to.
inline void registerFakeWire()
{
    // SetUp comes here before each test while the factory lives on between them, so a name found
    // there means the procedure is already registered. It captures nothing and reaches the records
    // through wireCalls(), so one registration serves all later tests.
    TFlowWireFactory *factory = TFlowWireFactory::Instance();
    if (factory->FindItem(QStringLiteral("CloseToWireClass")))
        return;
    factory->RegisterProc(
        QStringLiteral("CloseToWireClass"),
        [](TPDObject *document, TPDList *lines) {
            // The casts are unchecked: the procedure relies on being handed a TpdClassWire with a
            // list of TpdClassWireLine.
            auto *wire = static_cast<TpdClassWire *>(document);
            TWireCall call {wire->FlowProcessInID(), wire->DocInId, {}};
            for (int i = 0; i < lines->Count(); ++i) {
                auto *copy = new TpdClassWireLine();
                auto *line = static_cast<TpdClassWireLine *>(lines->Item(i));
                // The copy goes through Qt properties, starting at propertyOffset(), which skips
                // the inherited ones. Only what TpdClassWireLine itself declares reaches the copy;
                // anything kept in a base class stays at its default there, so a test cannot check
                // it. A new property of the line is picked up without a change here.
                for (int p = TpdClassWireLine::staticMetaObject.propertyOffset();
                     p < TpdClassWireLine::staticMetaObject.propertyCount(); ++p) {
                    const QMetaProperty prop = TpdClassWireLine::staticMetaObject.property(p);
                    // For a property that has no setter, write() just returns false and the copy
                    // keeps its default value.
                    prop.write(copy, prop.read(line));
                }
                call.lines << copy;
            }
            wireCalls() << call;
        },
        QStringLiteral("Проводки (запись теста)"), nullptr, QString());
}

// A test builds its case with the add... methods, loads the document with report(), runs a
// procedure by name with close(), and then reads the outcome from the tables through rows() and
// number(), from the info texts in shown and from the entries in wireCalls(). The reference rows
// are handed over once for the suite; classes, named SQL, constants and message handlers are set
// again for each test.
class ScsOfficeClose : public FlowTest
{
protected:
    static void SetUpTestSuite() { SetUpSuiteWithRows(nullptr); }
    // A derived fixture's SetUpTestSuite hands its own rows, inserted after the shared ones.
    static void SetUpSuiteWithRows(const char *extraRows)
    {
        // Assigned, not appended, so the rows of a suite that ran earlier in the same program are
        // dropped. Both lists have to be in place before the base set-up is called, and the extra
        // rows come second so that they can refer to the shared ones.
        moreDdl() = QStringList {QString::fromUtf8(Rows)};
        if (extraRows)
            moreDdl() << QString::fromUtf8(extraRows);
        FlowTest::SetUpTestSuite();
    }

    void SetUp() override
    {
        // The base goes first: the constants below are written through the session.
        FlowTest::SetUp();
        RegisterSalesOfficeClasses();
        for (const char *folder : {"/finance/model/sql/", "/blanks/sql/", "/sales/model/sql/", "/sales/reports/sql/",
                                   "/sales/office/sql/"})
            LoadNamedTextFolder(sourceDir() + QString::fromLatin1(folder));
        registerFakeWire();
        // A test counts its recorded calls from zero, whatever ran before it.
        clearWire();
        ConstantsCurrentUserID() = id(77);
        // The national currency is BYN while the base currency is USD, which is also the default
        // of addSale, addPay and addCheck. Amounts added without naming a currency are therefore
        // not in the national one.
        SetNdeCurrencyID(session, id(Byn));
        SetBaseCurrencyID(session, id(Usd));
        // Constants are stored as text, hence idText. All values but the last are keys from Rows;
        // the 2 of KodOutType is no key but equals the kod of flow type 9512.
        for (const auto &[key, value] :
             std::initializer_list<std::pair<const char *, qint64>> {{"ORG", Org}, {"ORG_ACCOUNT", OrgAccount},
                                                                    {"ORG_CASH", OrgCash}, {"ORG_ACCOUNT_INET", OrgInet},
                                                                    {"ORG_ACCOUNT_INET2", OrgInet2},
                                                                    {"ORG_ACCOUNT_INET3", OrgInet3},
                                                                    {"SCS_PAY_TO_REPORT_TYPE_INET", PayInet},
                                                                    {"SCS_PAY_TO_REPORT_TYPE_INET2", PayInet2},
                                                                    {"FLOW_RKO", ProcRko}, {"KodOutType", 2}})
            SetConstValue(session, QString::fromLatin1(key), idText(value));
        // The handler holds this fixture's address and must not stay installed after the test; the
        // previous one is kept for TearDown.
        m_oldInfo = SetShowInfoHandler([this](const QString &t) { shown << t; });
        // Every question is answered with yes, so a procedure that asks goes on; a test of the
        // other answer has to install its own handler.
        m_oldAsk = SetAskYesNoHandler([](const QString &, TQuestionKind) { return true; });
    }

    void TearDown() override
    {
        // Everything set outside the fixture object is put back before the base tears down: the
        // recorded lines, both handlers and the current user. Without this the next test would
        // call a handler of a destroyed object.
        clearWire();
        SetShowInfoHandler(m_oldInfo);
        SetAskYesNoHandler(m_oldAsk);
        ConstantsCurrentUserID() = TObjectID();
        FlowTest::TearDown();
    }

    static void clearWire()
    {
        // The lines go before the list that points to them, since clearing the list alone would
        // leak them. Line pointers a test took from wireCalls() are invalid after this.
        for (TWireCall &c : wireCalls())
            qDeleteAll(c.lines);
        wireCalls().clear();
    }

    static TObjectID id(qint64 v) { return TObjectID::fromInt(v); }
    // Takes what follows "from", so a condition can be added: "scs_pay where scs_sale_id = 5"
    // counts the payments of sale 5. number() below takes a whole select instead.
    int rows(const QString &sql) { return value(QStringLiteral("select count(*) from ") + sql).toInt(); }
    double number(const QString &sql) { return value(sql).toDouble(); }

    void addReport(qint64 reportId, qint64 mol, int d, int status = 1, double num = 11)
    {
        // Makes a one-day report, as the same date goes into dat_begin and dat_end: d = 5 gives
        // '2024-03-05'. The padding keeps the date in its two-digit form, and d has to be a day of
        // March.
        const QString date = QStringLiteral("'2024-03-") + QString::number(d).rightJustified(2, QLatin1Char('0'))
            + QStringLiteral("'");
        // The sub-division is 9401 for any cashier, also for Mol2, whose employee record has 9402.
        exec(QStringLiteral("INSERT INTO scs_report_to_airline (scs_report_to_airline_id, org_id, pdr_id, mol_id, "
                            "dat_begin, dat_end, status, flow_process_in_id, kol_bso, in_report, owner, num) VALUES (")
             + idText(reportId) + QStringLiteral(", 9301, 9401, ") + idText(mol) + QStringLiteral(", ") + date
             + QStringLiteral(", ") + date + QStringLiteral(", ") + QString::number(status)
             + QStringLiteral(", 9503, 0, 0, 'KASSIR', ") + QString::number(num, 'f', 0) + QStringLiteral(")"));
    }

    // A sale of the cashier report: blank number (0 none), operation, fare currency, Tax4.
    void addSale(qint64 saleId, double num, qint64 op = OpSale, qint64 curFare = Usd, double tax4 = 0,
                 qint64 report = Report, const char *dat = "2024-03-11")
    {
        // The number is written with format 'f' and no decimals, because the default format would
        // turn 1234567 into 1.23457e+06. It goes into num and, quoted, into sabre_num. Series,
        // organisation, process and status are the same for all sales, and e_ticket is 0, so sales
        // numbered 100, 101 and 102 differ only in number and form one run of paper blanks.
        exec(QStringLiteral("INSERT INTO scs_sale (scs_sale_id, num, sabre_num, dat, cur_fare_id, type_operation_id, "
                            "flow_process_in_id, tax_4, ticket_status, owner, scs_report_to_kassir_id, kod_avia, org_id, "
                            "e_ticket) VALUES (")
             + idText(saleId) + QStringLiteral(", ") + QString::number(num, 'f', 0) + QStringLiteral(", '")
             + QString::number(num, 'f', 0) + QStringLiteral("', ") + text(dat) + QStringLiteral(", ") + idText(curFare)
             + QStringLiteral(", ") + idText(op) + QStringLiteral(", 9501, ") + QString::number(tax4, 'f', 2)
             + QStringLiteral(", 4, 'KASSIR', ") + idText(report) + QStringLiteral(", '555', 9301, 0)"));
    }

    void addPay(qint64 payId, qint64 saleId, qint64 type, double psum, const char *addNum = nullptr,
                qint64 currency = Usd, double psumFare = 0, qint64 mol = Mol, const char *addInf = nullptr)
    {
        // A psumFare of 0 means "the same as psum": 100 alone writes 100.00 into both columns, 100
        // with 90 writes 100.00 and 90.00. A fare amount of zero beside a non-zero sum cannot be
        // made this way. The rate stays 1 for any currency.
        exec(QStringLiteral("INSERT INTO scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, psum, psum_fare, "
                            "kurs, add_num, add_inf, mol_id) VALUES (")
             + idText(payId) + QStringLiteral(", ") + idText(saleId) + QStringLiteral(", ") + idText(type)
             + QStringLiteral(", ") + idText(currency) + QStringLiteral(", ") + QString::number(psum, 'f', 2)
             + QStringLiteral(", ") + QString::number(psumFare ? psumFare : psum, 'f', 2) + QStringLiteral(", 1, ")
             + text(addNum) + QStringLiteral(", ") + text(addInf) + QStringLiteral(", ") + idText(mol)
             + QStringLiteral(")"));
    }

    void addCheck(qint64 checkId, const char *num, const char *dat = "2024-03-11", qint64 currency = Usd)
    {
        // The check starts with the amount 0, so any other value found in psum_curr later was put
        // there by the code under test.
        exec(QStringLiteral("INSERT INTO scs_sp_credit_check (scs_sp_credit_check_id, num_credit_check, dat_oper, "
                            "currency_id, psum_curr) VALUES (")
             + idText(checkId) + QStringLiteral(", ") + text(num) + QStringLiteral(", ") + text(dat)
             + QStringLiteral(", ") + idText(currency) + QStringLiteral(", 0)"));
    }

    void addRow(qint64 rowId, qint64 report, qint64 currency, double in, double out, qint64 sheet = 0)
    {
        // Sheet 0 writes NULL, a row not yet on any cash-book sheet. Both turnovers are 0 and the
        // balances are stored as given: 10 in and 25 out is accepted although the row does not add
        // up. The cashier is always 9571.
        exec(QStringLiteral("INSERT INTO scs_money_kassir (scs_money_kassir_id, scs_report_to_airline_id, "
                            "scs_money_kassa_book_id, mol_id, currency_id, psum_curr_in, psum_curr_oborot_in, "
                            "psum_curr_oborot_out, psum_curr_out) VALUES (")
             + idText(rowId) + QStringLiteral(", ") + idText(report) + QStringLiteral(", ")
             + (sheet ? idText(sheet) : QStringLiteral("NULL")) + QStringLiteral(", 9571, ") + idText(currency)
             + QStringLiteral(", ") + QString::number(in, 'f', 2) + QStringLiteral(", 0, 0, ")
             + QString::number(out, 'f', 2) + QStringLiteral(")"));
    }

    std::unique_ptr<TpdScsReportKassir> report(qint64 reportId = Report)
    {
        // The caller owns the object. The cast holds because the class asked for is the one cast
        // to.
        return std::unique_ptr<TpdScsReportKassir>(static_cast<TpdScsReportKassir *>(
            TPDObject::CreateById(&TpdScsReportKassir::staticMetaObject, session, id(reportId))));
    }

    // Runs one close procedure by name on the document as the engine does.
    void close(const char *name, TPDObject *document)
    {
        // The flag is needed for the call but is not handed on: a test learns of a refusal from an
        // exception or from the texts in shown. The procedure gets an empty id as its third
        // argument.
        bool cancel = false;
        TFlowCloseFactory::Instance()->Execute(QString::fromLatin1(name), document, TObjectID(),
                                               cancel);
    }
    QString closeFailure(const char *name, TPDObject *document)
    {
        // close() lets exceptions through, so the call is wrapped for failure() and does not end
        // the test.
        return failure([&] { close(name, document); });
    }

    // Info texts in the order they were given. The test framework builds a new fixture object for
    // each test, so the list starts empty without being cleared.
    QStringList shown;

private:
    TShowInfoHandler m_oldInfo;
    TAskYesNoHandler m_oldAsk;
};

} // namespace scs_office_close_tests
