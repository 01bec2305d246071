// The side commands of the cashier report dialog on Firebird: refund certificates per payment kind
// and fare currency, the incoming and outgoing cash orders through the edit operation (the
// business process row never written while the order's dialog runs), and the card numbers of a
// gateway file in both dialects with its bounds, its one transaction and its second load.
#include <flow/tests/flow_fixture.h>

#include <finance/model/fin_money_line2.h>
#include <finance/model/fin_pd_money_doc.h>
#include <flow/flow_factory.h>
#include <flow/flow_operations.h>
#include <flow/flow_pd_process_in.h>
#include <refbooks/sprstd_constants.h>
#include <sales/model/sales_model.h>
#include <sales/model/scs_mapper.h>
#include <sales/model/scs_pd_common.h>
#include <sales/model/scs_sale.h>
#include <sales/reports/sales_reports.h>
#include <sales/reports/scs_pd_report_to_airline_kassir.h>
#include <sales/reports/scs_report_kassir_side.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/model/fw_registry.h>
#include <core/model/fw_txt.h>
#include <core/sql/sd_kinds.h>
#include <core/system/sys_pd_routines.h>

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace zelmar::testing;

namespace scs_kassir_side_tests {

// The ids here are repeated as literals in SideRows and in the SQL of SetUp, addSale, addPay and
// the checks (9701, 9601, 9501 and so on), so a changed constant needs the same change in those
// texts.
constexpr qint64 Report = 9701;
// SetUp makes PayCk the first internet pay type and PayEr the second. The gateway tests depend on
// that order, because the two types are treated differently when a card number is assigned.
constexpr qint64 PayCa = 9611, PayCc = 9612, PayIn = 9614, PayCk = 9615, PayEr = 9616;
constexpr qint64 Usd = 9601, Eur = 9602, Byn = 9603;
constexpr qint64 OpSale = 9621, OpRefund = 9622;
constexpr qint64 ProcSale = 9501, ProcKassir = 9503, ProcSprCa = 9511, ProcSprIn = 9512, ProcPko = 9521, ProcRko = 9522;
constexpr qint64 BsoPas = 9851, BsoMco = 9852;

// The cashier and her sub-division, currencies, pay types (CK and ER the internet ones), the
// operations, blank types, and the processes: sales and cashier reports keep a change log, the
// certificates and the orders are numbered by numerators of their own.
const char *const SideRows = R"(
INSERT INTO org (org_id, name) VALUES (9301, 'Аэро-Тест');
INSERT INTO pdr (pdr_id, name) VALUES (9401, 'Касса 1');
INSERT INTO people (id, name) VALUES (9571, 'Петрова А.');
INSERT INTO employes (id, people_id, tabnum, pdr_id) VALUES (9571, 9571, '301', 9401);
INSERT INTO currency (currency_id, kod, name, round_to) VALUES (9601, 'USD', 'Доллар США', 2);
INSERT INTO currency (currency_id, kod, name, round_to) VALUES (9602, 'EUR', 'Евро', 2);
INSERT INTO currency (currency_id, kod, name, round_to) VALUES (9603, 'BYN', 'Белорусский рубль', 2);
INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, name) VALUES (9611, 'CA', 'CA', 'Наличные');
INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, name) VALUES (9612, 'CC', 'CC', 'Карта');
INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, name) VALUES (9614, 'IN', 'IN', 'По счёту');
INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, name) VALUES (9615, 'CK', 'CK', 'Интернет-касса');
INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, name) VALUES (9616, 'ER', 'ER', 'Интернет-банк');
INSERT INTO scs_type_operation (ID, code, code_sim, name) VALUES (9621, 1, 'S', 'Продажа');
INSERT INTO scs_type_operation (ID, code, code_sim, name) VALUES (9622, 2, 'R', 'Возврат');
INSERT INTO bso_form (ID, name) VALUES (1, 'Пассажирский билет');
INSERT INTO bso_form (ID, name) VALUES (3, 'Ордер разных сборов (MCO)');
INSERT INTO bso_type (type_id, kod, code, code_sim, name, form_bso_id) VALUES (9851, 'ETK', 1, 'ETK', 'Электронный билет', 1);
INSERT INTO bso_type (type_id, kod, code, code_sim, name, form_bso_id) VALUES (9852, 'MCO', 6, 'MCO', 'MCO', 3);
INSERT INTO fin_article (fin_article_id, kod, name, short_name) VALUES (9531, '10', 'Касса', '10');
INSERT INTO sequences (id, name, fvalue) VALUES (9641, 'SPRAVKA_NUM', 10);
INSERT INTO sequences (id, name, fvalue) VALUES (9642, 'ORDER_NUM', 20);
ALTER TABLE scs_sp_credit_check ADD CONSTRAINT scs_test_refused_bill CHECK (bill_number IS NULL OR bill_number <> 'BAD1');
INSERT INTO flow_process_in (id, kod, name, pd_class, is_loged) VALUES (9501, 'SALE', 'Продажа билетов', 'TpdSale', 1);
INSERT INTO flow_process_in (id, kod, name, pd_class, is_loged) VALUES (9503, 'KASSIR', 'Отчёты кассиров', 'TpdScsReportKassir', 1);
INSERT INTO flow_process_in (id, kod, name, pd_class, form, sequences_id) VALUES (9511, 'SPR_CA', 'Справки (наличные)', 'TpdScsSpSpravka', 'TFormScsSpSpravkaDlg', 9641);
INSERT INTO flow_process_in (id, kod, name, pd_class, form, sequences_id) VALUES (9512, 'SPR_IN', 'Справки (по счёту)', 'TpdScsSpSpravka', 'TFormScsSpSpravkaDlg', 9641);
INSERT INTO flow_process_in (id, kod, name, pd_class, form, sequences_id, not_close, fin_article_id, proc_create) VALUES (9521, 'PKO', 'Приходный ордер', 'TpdFinMoneyDoc2', 'TFormFinMoneyDocDlg', 9642, 0, 9531, 'TestOrderWithLines');
INSERT INTO flow_process_in (id, kod, name, pd_class, form, sequences_id, not_close, fin_article_id, proc_create) VALUES (9522, 'RKO', 'Расходный ордер', 'TpdFinMoneyDoc2Out', 'TFormFinMoneyDocDlg', 9642, 0, 9531, 'TestOrderWithLines');
)";

// The lines the next new order gets from its process's create procedure: (PsumIn, PsumOut).
QList<QPair<double, double>> &orderLines()
{
    // The create procedure gets no fixture to read from, so the wanted lines travel through this
    // static. It outlives a test, which is why SetUp clears it, and a test must fill it before it
    // calls ScsCreateCashOrder.
    static QList<QPair<double, double>> lines;
    return lines;
}

// The create procedure of the orders' processes: the stored document with the lines asked for,
// as a process whose documents come with lines makes them.
void registerOrderCreate()
{
    // The factory is a singleton that lives across tests while SetUp calls this function each
    // time, so a name already registered is left alone.
    TFlowCreateFactory *factory = TFlowCreateFactory::Instance();
    if (factory->FindItem(QStringLiteral("TestOrderWithLines")))
        return;
    // The name must equal proc_create in the rows of processes 9521 and 9522 in SideRows; that
    // column ties the two order processes to this lambda.
    factory->RegisterProc(
        QStringLiteral("TestOrderWithLines"),
        [](TPDObject *&document, TObjectID, TObjectID processId, bool &cancel) {
            // The process is loaded just to learn its document class, so one procedure serves both
            // the incoming and the outgoing order. The unique_ptr frees it when the lambda
            // returns.
            std::unique_ptr<TpdProcessIn> process(new TpdProcessIn(MainSession()));
            process->Load(processId);
            // The cast is unchecked: a process row that names this procedure must have a pd_class
            // that is TpdFinMoneyDoc2 or derives from it.
            auto *doc = static_cast<TpdFinMoneyDoc2 *>(TPDObject::Create(FindPDClass(process->PDSClass()), MainSession()));
            doc->SetFlowProcessInID(processId);
            doc->SetCurrencyId(TObjectID::fromInt(Byn));
            doc->SetStatus(1);
            // The document is saved ahead of its lines, so the id that SetDocId gives to a line
            // belongs to a stored row.
            doc->Save();
            // std::as_const keeps the range loop from detaching the shared list. A (0, 0) pair is
            // stored as a line too; the tests need it there to see the command drop it.
            for (const auto &[in, out] : std::as_const(orderLines())) {
                auto *line = static_cast<TpdFinMoneyLine2Org *>(doc->GetLines()->AddNew());
                line->SetDocId(doc->GetID());
                line->SetPsumIn(in);
                line->SetPsumOut(out);
                line->Save();
            }
            // The new document leaves through the reference as a raw pointer, so from here it is
            // the caller's to deal with; cancel stays false to let the command go on.
            document = doc;
            cancel = false;
        },
        QStringLiteral("Ордер с линиями (тест)"), nullptr, QStringLiteral("$Revision:1.0$"));
}

// The fixture runs the commands against a real database and replaces the user: messages and
// questions are recorded, and a dialog is answered by onDialog or, without one, by 1 for OK. Tests
// add sales and payments by SQL, call a command with the loaded report and then compare table
// rows. Handlers, runner and current user are process-wide, so TearDown puts them back.
class ScsKassirSide : public FlowTest
{
protected:
    static void SetUpTestSuite()
    {
        // The rows are handed over before the base suite setup, so they are in place when it runs.
        // They also carry the check constraint on BAD1 that the failure test of the gateway load
        // needs.
        moreDdl() = QStringList {QString::fromUtf8(SideRows)};
        FlowTest::SetUpTestSuite();
    }

    void SetUp() override
    {
        // The base setup goes first because the settings and inserts below work through the
        // session.
        FlowTest::SetUp();
        RegisterSalesModelClasses();
        RegisterSalesReportsClasses();
        for (const char *folder : {"/finance/model/sql/", "/blanks/sql/", "/sales/model/sql/", "/sales/reports/sql/"})
            LoadNamedTextFolder(sourceDir() + QString::fromLatin1(folder));
        registerOrderCreate();
        // Lines left by an earlier test would otherwise be given to the next order created.
        orderLines().clear();
        // The two internet pay types below are stored as constants of user 77, so the current user
        // must have the same id for a lookup by user to find them.
        ConstantsCurrentUserID() = id(77);
        SetNdeCurrencyID(session, id(Byn));
        SetBaseCurrencyID(session, id(Usd));
        // The process for a certificate depends on the payment kind: cash refunds get 9511 and
        // invoice refunds 9512. Tests of a missing process overwrite one of these constants with
        // 0.
        setConst("SCS_FLOW_SPRAVKA_CA", ProcSprCa);
        setConst("SCS_FLOW_SPRAVKA_IN", ProcSprIn);
        setConst("FLOW_PKO", ProcPko);
        setConst("FLOW_RKO", ProcRko);
        SetUserConstValue(session, QStringLiteral("SCS_PAY_TO_REPORT_TYPE_INET"), QString::number(PayCk), id(77));
        SetUserConstValue(session, QStringLiteral("SCS_PAY_TO_REPORT_TYPE_INET2"), QString::number(PayEr), id(77));
        // The setter returns the handler it replaces, which is kept for TearDown. The lambda
        // captures this fixture, so it must not stay installed after the test.
        m_oldInfo = SetShowInfoHandler([this](const QString &t) { shown << t; });
        // Each question is answered yes, so a question that should not have been asked would take
        // effect; tests look in the list to see whether it came up.
        m_oldAsk = SetAskYesNoHandler([this](const QString &q, TQuestionKind) {
            asked << q;
            return true;
        });
        m_oldRunner = FlowDialogRunner();
        // The request is copied into the list before onDialog sees it, so the recorded form name
        // and mode are those the command passed, whatever the test's own handler does to the
        // request.
        FlowDialogRunner() = [this](TFlowDialogRequest &request) {
            dialogs << request;
            return onDialog ? onDialog(request) : 1;
        };
        // The report's date 2024-03-05, cashier 9571 and sub-division 9401 are what the tests
        // expect to find again on the certificates and orders made from it.
        exec(QStringLiteral("INSERT INTO scs_report_to_airline (scs_report_to_airline_id, org_id, pdr_id, mol_id, "
                            "dat_begin, dat_end, status, flow_process_in_id, owner, num) VALUES (9701, 9301, 9401, 9571, "
                            "'2024-03-05', '2024-03-05', 1, 9503, 'KASSIR', 7)"));
        // Committed so that checks over another connection start from the same rows as the
        // session, and so that a later rollback would not take the report itself away.
        session->Commit();
        // Loaded after the insert, since the object is built from the row. The fixture owns it
        // through the unique_ptr.
        report.reset(static_cast<TpdScsReportKassir *>(
            TPDObject::CreateById(&TpdScsReportKassir::staticMetaObject, session, id(Report))));
    }

    void TearDown() override
    {
        // The report was created with the session, so it is destroyed before the base class tears
        // its part down.
        report.reset();
        // The runner installed by SetUp refers to this fixture; left in place, it would be called
        // with a destroyed object by the next dialog.
        FlowDialogRunner() = m_oldRunner;
        SetShowInfoHandler(m_oldInfo);
        SetAskYesNoHandler(m_oldAsk);
        ConstantsCurrentUserID() = TObjectID();
        FlowTest::TearDown();
    }

public:
    static TObjectID id(qint64 v) { return TObjectID::fromInt(v); }
    void setConst(const char *key, qint64 v) { SetConstValue(session, QString::fromLatin1(key), QString::number(v)); }
    // The argument is what follows "from", so it may be a bare table or a table with joins and a
    // condition. The count is read through value(), which sees the session's uncommitted work,
    // while scalar() reads over another connection and shows what has been committed.
    int rows(const QString &sql) { return value(QStringLiteral("select count(*) from ") + sql).toInt(); }
    QString cell(const QString &sql) { return value(sql).toString(); }

    // A sale of the report: operation, fare currency, fare and total, blank type, ticket number.
    void addSale(qint64 saleId, qint64 op, qint64 curFare = Usd, double fare = 0, double total = 0,
                 qint64 bso = BsoPas, const QString &sabreNum = QString())
    {
        // The ticket number is derived from the id: 9901 - 9900 + 2105551000 = 2105551001, the
        // number the error message test expects. Without a sabreNum the same number goes into
        // sabre_num. Report 9701, the date and status 1 are fixed, so a sale added here belongs to
        // the fixture's report.
        exec(QStringLiteral("INSERT INTO scs_sale (scs_sale_id, num, dat, cur_fare_id, type_operation_id, "
                            "flow_process_in_id, psum_fare, psum_total, ticket_status, owner, scs_report_to_kassir_id, "
                            "kod_avia, org_id, bso_type_id, sabre_num, status) VALUES (%1, %2, '2024-03-05', %3, %4, 9501, "
                            "%5, %6, 4, 'KASSIR', 9701, '555', 9301, %7, '%8', 1)")
                 .arg(saleId)
                 .arg(saleId - 9900 + 2105551000)
                 .arg(curFare)
                 .arg(op)
                 .arg(fare, 0, 'f', 2)
                 .arg(total, 0, 'f', 2)
                 .arg(bso)
                 .arg(sabreNum.isEmpty() ? QString::number(saleId - 9900 + 2105551000) : sabreNum));
    }
    void addPay(qint64 payId, qint64 saleId, qint64 type, double psum, const QString &reason = QString(),
                const QString &addNum = QString())
    {
        // The reason column holds the order number by which a gateway line finds its payment, and
        // add_num holds the payment's own card or receipt number. Empty strings are written as
        // NULL. Values are put between quotes as they are, so a text with an apostrophe would
        // break the statement. The currency is 9601 even when the sale's fare is in another one.
        exec(QStringLiteral("INSERT INTO scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, psum, reason, "
                            "add_num) VALUES (%1, %2, %3, 9601, %4, %5, %6)")
                 .arg(payId)
                 .arg(saleId)
                 .arg(type)
                 .arg(psum, 0, 'f', 2)
                 .arg(reason.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + reason + QLatin1Char('\''))
                 .arg(addNum.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + addNum + QLatin1Char('\'')));
    }

    // Writing again under the same name replaces the content, which load() makes use of. The file
    // is closed by QFile's destructor on return, so the bytes are on disk before the caller uses
    // the path. EXPECT is used because a fatal ASSERT cannot stand in a function that returns a
    // value.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.path() + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }

    std::unique_ptr<TpdScsReportKassir> report;
    // Requests in the order the dialogs were run; an empty list proves that a command ended
    // without opening one.
    QList<TFlowDialogRequest> dialogs;
    // A test sets this to act while a dialog is open or to give another answer: 1 is taken as OK,
    // 2 as a cancel.
    std::function<int(TFlowDialogRequest &)> onDialog;
    QStringList shown, asked;
    // Removed with its files when the fixture is destroyed. Its path appears in the expected
    // messages and log texts, so they are put together from it at run time.
    QTemporaryDir dir;

private:
    TShowInfoHandler m_oldInfo;
    TAskYesNoHandler m_oldAsk;
    TFlowDialogRunner m_oldRunner;
};

// --- "Справка" ----------------------------------------------------------------------------------

TEST_F(ScsKassirSide, RefundsInTwoFareCurrenciesGiveTwoCertificatesWithOneLineEach)
{
    // Refunds: USD fare 100 of total 130, EUR fare 80 of total 80; a sale with cash is no refund.
    addSale(9901, OpRefund, Usd, -100, 130);
    addPay(9951, 9901, PayCa, 130);
    // The EUR refund is paid by card and the USD one in cash. The fare of a refund is stored
    // negative and its total positive, and the certificate line shows the fare without its sign.
    addSale(9902, OpRefund, Eur, -80, 80);
    addPay(9952, 9902, PayCc, 80);
    addSale(9903, OpSale, Usd, 50, 50);
    addPay(9953, 9903, PayCa, 50);
    // The selection's order: the EUR refund first; the runs go by currency id, USD (9601) first.
    const QList<TObjectID> opened = ScsCreateRefundCertificates(report.get(), {id(9902), id(9903), id(9901)});
    ASSERT_EQ(opened.size(), 2);
    // The size is asserted, not just expected, because at(0) below on an empty list would abort
    // the whole run.
    ASSERT_EQ(dialogs.size(), 2);
    // The form name comes from the form column of the process row, here 9511 for the cash refund
    // whose certificate is opened first.
    EXPECT_EQ(dialogs.at(0).FormName, QStringLiteral("TFormScsSpSpravkaDlg"));
    EXPECT_EQ(dialogs.at(0).Mode, FlowOp::Edit);
    // Committed after the dialogs: another connection reads them.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from scs_sp_spravka")).toInt(), 2);
    const QString usd = QStringLiteral(" from scs_sp_spravka where currency_id = 9601");
    // Numbered 11 and 12 from the numerator at 10; dated by the report, its cashier, status 1.
    EXPECT_EQ(cell(QStringLiteral("select num || '/' || status || '/' || mol_id || '/' || flow_process_in_id || '/' || "
                                  "cast(dat as date)")
                   + usd),
              QStringLiteral("11.000000/1/9571/9511/2024-03-05"));
    // The selection began with the EUR refund, yet it gets 12 and USD gets 11: the number shows
    // the order in which the certificates were made, not the order of the selection.
    EXPECT_EQ(cell(QStringLiteral("select num from scs_sp_spravka where currency_id = 9602")).toDouble(), 12.0);
    // One line per ticket: fare 100 returned, taxes 130 - 100 = 30.
    EXPECT_EQ(cell(QStringLiteral("select list(l.scs_sale_bso_id || '/' || l.psum_tarif || '/' || l.psum_tax) from "
                                  "scs_sp_spravka_line l join scs_sp_spravka s on s.scs_sp_spravka_id = "
                                  "l.scs_sp_spravka_id where s.currency_id = 9601")),
              QStringLiteral("9901/100.000000/30.000000"));
    // Two lines in total, one for each refund; the sale 9903 was in the selection too and left
    // none.
    EXPECT_EQ(rows(QStringLiteral("scs_sp_spravka_line")), 2);
}

TEST_F(ScsKassirSide, TwoCashPaymentsOfOneRefundGiveOneLineAndAnInvoicePaymentItsOwnProcess)
{
    // The total of 60 is paid in two cash parts, 40 and 20, so a search by payment meets this
    // ticket twice.
    addSale(9901, OpRefund, Usd, -60, 60);
    addPay(9951, 9901, PayCa, 40);
    addPay(9952, 9901, PayCa, 20);
    addSale(9902, OpRefund, Usd, -70, 70);
    addPay(9953, 9902, PayIn, 70);
    const QList<TObjectID> opened = ScsCreateRefundCertificates(report.get(), {id(9901), id(9902)});
    // Both refunds are in USD; the two certificates come from the different processes of cash and
    // invoice payments.
    ASSERT_EQ(opened.size(), 2);
    // The refund with two cash payments entered the cash list twice; the second pass found its line.
    EXPECT_EQ(cell(QStringLiteral("select count(*) || '/' || min(s.flow_process_in_id) from scs_sp_spravka_line l "
                                  "join scs_sp_spravka s on s.scs_sp_spravka_id = l.scs_sp_spravka_id "
                                  "where l.scs_sale_bso_id = 9901")),
              QStringLiteral("1/9511"));
    // 9512 is the process set in SCS_FLOW_SPRAVKA_IN, chosen because sale 9902 was paid by the IN
    // type.
    EXPECT_EQ(cell(QStringLiteral("select s.flow_process_in_id from scs_sp_spravka_line l join scs_sp_spravka s on "
                                  "s.scs_sp_spravka_id = l.scs_sp_spravka_id where l.scs_sale_bso_id = 9902")),
              QStringLiteral("9512"));
}

TEST_F(ScsKassirSide, ATicketOnACertificateAlreadyReopensThatCertificateAndGivesItsNumberBack)
{
    addSale(9901, OpRefund, Usd, -60, 60);
    addPay(9951, 9901, PayCa, 60);
    const QList<TObjectID> first = ScsCreateRefundCertificates(report.get(), {id(9901)});
    ASSERT_EQ(first.size(), 1);
    // The same selection is run again. The numerator stood at 11 after the first run, the second
    // draws 12, finds ticket 9901 on a certificate and returns the id of that one.
    const QList<TObjectID> again = ScsCreateRefundCertificates(report.get(), {id(9901)});
    EXPECT_EQ(again, first);
    EXPECT_EQ(rows(QStringLiteral("scs_sp_spravka")), 1);
    EXPECT_EQ(rows(QStringLiteral("scs_sp_spravka_line")), 1);
    // The number drawn for the certificate that was not needed went back: 11 is the last one.
    EXPECT_EQ(cell(QStringLiteral("select fvalue from sequences where id = 9641")).toDouble(), 11.0);
}

TEST_F(ScsKassirSide, ACertificateWithoutItsProcessIsRefused)
{
    addSale(9901, OpRefund, Usd, -60, 60);
    addPay(9951, 9901, PayIn, 60);
    // A constant of 0 means that no process is set up. The cash process stays configured, so the
    // refusal shows that the constant is picked by payment kind.
    SetConstValue(session, QStringLiteral("SCS_FLOW_SPRAVKA_IN"), QStringLiteral("0"));
    // failure() gives the message of the exception the call throws and an empty text when it
    // throws nothing; other tests use that empty text to expect success.
    EXPECT_EQ(failure([&] { ScsCreateRefundCertificates(report.get(), {id(9901)}); }),
              QStringLiteral("Не указан Б/П для справки на возврат"));
    // Read in the command's own session, so a certificate stored before the refusal and left
    // uncommitted would be counted as well.
    EXPECT_EQ(rows(QStringLiteral("scs_sp_spravka")), 0);
    EXPECT_TRUE(dialogs.isEmpty());
}

// --- "ПКО", "РКО" ------------------------------------------------------------------------------

TEST_F(ScsKassirSide, AnOrderWithoutItsProcessIsRefused)
{
    SetConstValue(session, QStringLiteral("FLOW_PKO"), QStringLiteral("0"));
    // The second argument picks the direction: false makes the incoming order by FLOW_PKO, true
    // the outgoing one by FLOW_RKO.
    EXPECT_EQ(failure([&] { ScsCreateCashOrder(report.get(), false); }),
              QStringLiteral("Бизнес-процесс не настроен в константах"));
    EXPECT_EQ(rows(QStringLiteral("fin_money_doc")), 0);
}

TEST_F(ScsKassirSide, AnIncomingOrderSumsItsLinesDropsEmptyOnesAndTakesStatus5AfterOk)
{
    // The middle pair becomes a stored line with nothing in or out, which the command has to
    // remove before the order is shown.
    orderLines() = {{100, 0}, {0, 0}, {50, 0}};
    const TScsCashOrderResult result = ScsCreateCashOrder(report.get(), false);
    ASSERT_FALSE(result.OrderId.isNull());
    EXPECT_TRUE(result.Opened);
    EXPECT_TRUE(result.Accepted);
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs.at(0).FormName, QStringLiteral("TFormFinMoneyDocDlg"));
    EXPECT_EQ(dialogs.at(0).Mode, FlowOp::Edit);
    const QString where = QStringLiteral(" from fin_money_doc where money_doc_id = ") + IDToStr(result.OrderId);
    // 100 + 50 = 150; the 0/0 line is gone; dated by the report, the process's article.
    EXPECT_EQ(cell(QStringLiteral("select psum || '/' || psum_doc || '/' || status || '/' || fin_article_id || '/' || "
                                  "cast(dat as date)")
                   + where),
              QStringLiteral("150.000000/150.000000/5/9531/2024-03-05"));
    // Three lines were created and two are left, so the 0/0 line was deleted from the table and
    // not merely skipped in the sum.
    EXPECT_EQ(rows(QStringLiteral("fin_money_doc_contract where money_doc_id = ") + IDToStr(result.OrderId)), 2);
}

// Here the dialog's answer and the fate of the order are kept apart: after a cancel Opened is true
// and Accepted false, while the order stays stored.
TEST_F(ScsKassirSide, AnOutgoingOrderGoesNegativeAndACancelledDialogLeavesTheReportUnmarked)
{
    orderLines() = {{0, 40}};
    // 2 is an answer other than 1, so the command takes the dialog as not accepted.
    onDialog = [](TFlowDialogRequest &) { return 2; };
    const TScsCashOrderResult result = ScsCreateCashOrder(report.get(), true);
    EXPECT_TRUE(result.Opened);
    EXPECT_FALSE(result.Accepted);
    // 40 out: PsumDoc = -40; still there after the dialog, so status 5.
    EXPECT_EQ(cell(QStringLiteral("select psum || '/' || psum_doc || '/' || status from fin_money_doc where "
                                  "money_doc_id = ")
                   + IDToStr(result.OrderId)),
              QStringLiteral("40.000000/-40.000000/5"));
}

TEST_F(ScsKassirSide, AnOrderWithoutLinesIsDeletedWithoutADialog)
{
    // The one line is 0/0. Once it is dropped the order has no lines, which is the same end as a
    // process that creates none.
    orderLines() = {{0, 0}};
    const TScsCashOrderResult result = ScsCreateCashOrder(report.get(), false);
    EXPECT_TRUE(result.OrderId.isNull());
    EXPECT_FALSE(result.Opened);
    EXPECT_TRUE(dialogs.isEmpty());
    // Neither the order nor its line may stay behind, and the result carries a null id, so a
    // caller must check OrderId before using it.
    EXPECT_EQ(rows(QStringLiteral("fin_money_doc")), 0);
    EXPECT_EQ(rows(QStringLiteral("fin_money_doc_contract")), 0);
}

// The process's "do not close" flag and numerator reach the order in memory: a second desk reads
// the process row as it was while the order's dialog runs, even when the dialog commits (as the
// order's own line operations do), and the row is never written.
TEST_F(ScsKassirSide, TheProcessRowStaysUnchangedForASecondSessionWhileTheOrderDialogRuns)
{
    orderLines() = {{25, 0}};
    // The flag, the numerator and the change time are joined into one text to compare the row at
    // three moments. Each has a coalesce because in SQL one NULL would turn the whole
    // concatenation into NULL.
    const QString processRow = QStringLiteral("select coalesce(not_close, 0) || '/' || coalesce(sequences_id, 0) || '/' "
                                              "|| coalesce(changetime, '') from flow_process_in where id = 9521");
    const QString before = scalar(processRow).toString();
    // The starting values matter: with not_close 0 and numerator 9642 in the row, a temporary
    // write of other values would be visible. Had they been different from the start, the
    // comparison could pass without proving anything.
    ASSERT_TRUE(before.startsWith(QStringLiteral("0/9642/")));
    QString duringSecond;
    // Starts as true so that the check for false below fails if the dialog handler is never
    // called.
    bool numbered = true;
    // The handler takes the test's variables by reference, which holds because the dialog runs
    // inside ScsCreateCashOrder and the variables outlive that call.
    onDialog = [&](TFlowDialogRequest &request) {
        numbered = !qobject_cast<TpdFlowDocDatNum *>(request.Document)->NoAutoNumber();
        // The order dialog's own line operations commit while it is open.
        request.Document->Save();
        // The commit publishes what the session has pending. If the command had changed the
        // process row before opening the dialog, the read over the other connection on the next
        // line would show it.
        session->Commit();
        duringSecond = scalar(processRow).toString();
        return 1;
    };
    const TScsCashOrderResult result = ScsCreateCashOrder(report.get(), false);
    EXPECT_TRUE(result.Accepted);
    EXPECT_EQ(duringSecond, before);
    // The dialog does not number the order, and after its OK the order is not closed.
    EXPECT_FALSE(numbered);
    // The stored row still says not_close 0, so the missing question shows that the "do not close"
    // setting reached the order in memory. The handler would have answered yes and recorded the
    // text.
    EXPECT_FALSE(asked.contains(QStringLiteral("Завершить работу с документом?")));
    // One more commit, so that a change to the process row left pending after the dialog would
    // become visible to the read that follows.
    session->Commit();
    EXPECT_EQ(scalar(processRow).toString(), before);
    // Status 5 from the command, no number drawn (20 still).
    EXPECT_EQ(cell(QStringLiteral("select status from fin_money_doc where money_doc_id = ") + IDToStr(result.OrderId)),
              QStringLiteral("5"));
    // SideRows starts this numerator at 20; a drawn number would have moved it to 21.
    EXPECT_EQ(cell(QStringLiteral("select fvalue from sequences where id = 9642")).toDouble(), 20.0);
}

// --- "Загрузить номера кредитных карт" ----------------------------------------------------------

// One transaction line of a gateway file.
struct TGatewayLine
{
    // This goes into the order number column and is matched with scs_pay.reason. The file's
    // BillNumber column is a different thing: gatewayFile fills it with a running number from
    // 70001.
    QString Bill;
    // The transaction type as text. In these tests 2 and 15 are taken as payments and 4 as a
    // return, while 7 and 9 are not taken.
    QString Type;
    // Written with a dot as the decimal sign; the locale test also passes one with a comma.
    QString Sum = QStringLiteral("100.50");
    // The tests expect this sample to be stored as 425519XXXXXX1234, with the first six and last
    // four digits kept, or as 1234 when the cut is switched on.
    QString Card = QStringLiteral("4255190012341234");
    // Left empty, the line gets the success text of its dialect. Any other text is written as it
    // is and is reported as an error by the load.
    QString Error;
    QString Cvc2 = QStringLiteral("Y");
};

// Both is the Russian header with the English marker column added at the end. Neither is the
// English header with its marker renamed, so the other column names are still known but no dialect
// can be told from it.
enum class TDialect { English, Russian, Both, Neither };

// A gateway file of the dialect; the columns stand in an order of their own, since they are found
// by their header text. An empty error is the dialect's success text.
QByteArray gatewayFile(TDialect dialect, const QList<TGatewayLine> &lines)
{
    // Both counts as Russian for the header and for the success text, since that is how the loader
    // is expected to read it.
    const bool russian = dialect == TDialect::Russian || dialect == TDialect::Both;
    // The position of a header must match the position of its value in the list built for a line
    // below. A column moved in one place and not in the other would put values under the wrong
    // names.
    QStringList header;
    if (russian)
        header = {QStringLiteral("ID транзакции"), QStringLiteral("Номер ПС"), QStringLiteral("Номер заказа"),
                  QStringLiteral("Тип транзакции"), QStringLiteral("Дата заказа"), QStringLiteral("Сумма заказа"),
                  QStringLiteral("Код валюты"), QStringLiteral("Сообщение об ошибке"), QStringLiteral("Наличие CVC2")};
    else
        header = {QStringLiteral("BillNumber"), QStringLiteral("Card Number"), QStringLiteral("Order Number"),
                  QStringLiteral("Transaction Type"), QStringLiteral("Order Date"), QStringLiteral("Order Total"),
                  QStringLiteral("Currency Code"), QStringLiteral("Error Message"), QStringLiteral("CVC2 Exist")};
    if (dialect == TDialect::Both)
        header << QStringLiteral("BillNumber");
    // Index 0 is BillNumber, the column by which the English dialect is recognised.
    if (dialect == TDialect::Neither)
        header[0] = QStringLiteral("Transaction");
    QString text = header.join(QLatin1Char(';')) + QStringLiteral("\r\n");
    int n = 0;
    for (const TGatewayLine &l : lines) {
        // The Russian success text is padded with blanks on both sides, so it equals the plain
        // text only after trimming.
        const QString error = !l.Error.isEmpty() ? l.Error
            : russian                            ? QStringLiteral(" Операция успешно завершена. ")
                                                 : QStringLiteral("SUCCESSFUL AUTHORIZATION");
        // The values stand in the order of the header. The first line gets 70001 and the next
        // 70002. Fields are joined by semicolons without quoting, so a semicolon inside a value
        // would shift the columns after it.
        QStringList values {QString::number(70001 + n++), l.Card, l.Bill, l.Type, QStringLiteral("05.03.2024 10:15:00"),
                            l.Sum, QStringLiteral("USD"), error, l.Cvc2};
        // Gives the added BillNumber column an empty value, so the line has as many fields as its
        // header.
        if (dialect == TDialect::Both)
            values << QString();
        text += values.join(QLatin1Char(';')) + QStringLiteral("\r\n");
    }
    return text.toUtf8();
}

// The report's internet payments: a sale by CK (A100), a sale by ER holding its own number (A200),
// a refund by CK (A300), an MCO by CK (A400) and another sale by CK (A500); a cash payment that is
// no internet payment carries an order number too.
class ScsKassirGateway : public ScsKassirSide
{
protected:
    void SetUp() override
    {
        // The base setup provides the report and the constants that name CK and ER as internet
        // types. The sales below then give one payment for each way a gateway line can match or
        // fail to match.
        ScsKassirSide::SetUp();
        addSale(9901, OpSale, Usd, 100, 100);
        addPay(9951, 9901, PayCk, 100, QStringLiteral("A100"));
        addPay(9956, 9901, PayCa, 5, QStringLiteral("A100"));
        addSale(9902, OpSale, Usd, 200, 200);
        addPay(9952, 9902, PayEr, 200, QStringLiteral("A200"), QStringLiteral("5555"));
        addSale(9903, OpRefund, Usd, -30, 30);
        addPay(9953, 9903, PayCk, 30, QStringLiteral("A300"));
        addSale(9904, OpSale, Usd, 40, 40, BsoMco);
        addPay(9954, 9904, PayCk, 40, QStringLiteral("A400"));
        addSale(9905, OpSale, Usd, 50, 50);
        addPay(9955, 9905, PayCk, 50, QStringLiteral("A500"));
        // Committed so that the tests begin with no work pending, and a rollback of a failed load
        // could not remove these sales.
        session->Commit();
        // The sales were inserted by SQL, past the report object. Freeing its lines makes the next
        // use read them from the database.
        report->FreeLines();
    }

    // Writes the bytes under the same name each time, so a test that loads several files knows the
    // path in advance. Without limits given, the defaults of TScsGatewayLimits apply.
    TScsGatewayLoadResult load(const QByteArray &bytes, const TScsGatewayLimits &limits = {})
    {
        return ScsLoadCardNumbers(report.get(), writeFile(QStringLiteral("assist.txt"), bytes), limits);
    }
    // The second argument is a piece of SQL, so a caller can join several columns into one text or
    // wrap one in coalesce.
    QString pay(qint64 payId, const char *fields)
    {
        return cell(QStringLiteral("select ") + QLatin1String(fields) + QStringLiteral(" from scs_pay where scs_pay_id = ")
                    + QString::number(payId));
    }
    // A snapshot of the payments, card records, change log and sales as one value. With the log
    // among them, a load that changed no payment but still wrote a log entry would be noticed.
    QString stored() { return rowsText({QStringLiteral("scs_pay"), QStringLiteral("scs_sp_credit_check"),
                                        QStringLiteral("flow_doc_log"), QStringLiteral("scs_sale")}); }
    int reportLogRows() { return rows(QStringLiteral("flow_doc_log where doc_id = 9701")); }
};

TEST_F(ScsKassirGateway, TheHeaderDecidesTheDialectAndBothMarkersReadAsRussian)
{
    struct Case
    {
        const char *name;
        TDialect dialect;
        bool windows1251;
        // Serves both as the expected number of filled payments and as the number of card records
        // in the table, which is why each round begins with that table emptied.
        int filled;
        // An empty text means that the load must not throw.
        const char *error;
    } cases[] = {
        {"English", TDialect::English, false, 1, ""},
        {"Russian", TDialect::Russian, false, 1, ""},
        {"Russian in windows-1251", TDialect::Russian, true, 1, ""},
        // Read as English, the Russian columns would not be found and nothing would match.
        {"both markers", TDialect::Both, false, 1, ""},
        {"neither marker", TDialect::Neither, false, 0, "Неподдерживаемый формат файла!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The payment is detached from its record before the records are deleted, and its number
        // and note are cleared, so each case meets payment 9951 as the first one did.
        exec(QStringLiteral("update scs_pay set scs_credit_check_id = null, add_num = null, add_inf = null where "
                            "scs_pay_id = 9951"));
        exec(QStringLiteral("delete from scs_sp_credit_check"));
        session->Commit();
        report->FreeLines();
        QByteArray bytes = gatewayFile(c.dialect, {{QStringLiteral("A100"), QStringLiteral("2")}});
        if (c.windows1251) {
            QByteArray encoded;
            // The file is built as UTF-8 and encoded again for this case. The assert stops the
            // test if some character has no place in windows-1251, since a damaged header would
            // test something else.
            ASSERT_TRUE(EncodeWindows1251(QString::fromUtf8(bytes), encoded));
            bytes = encoded;
        }
        // Declared outside the lambda so that it keeps its initial state when the load throws; the
        // case without a marker then compares a filled count of 0.
        TScsGatewayLoadResult result;
        EXPECT_EQ(failure([&] { result = load(bytes); }), QString::fromUtf8(c.error));
        EXPECT_EQ(result.FilledCount, c.filled);
        EXPECT_EQ(rows(QStringLiteral("scs_sp_credit_check")), c.filled);
        // Both bill_number and order_number hold A100, the order number, and not the 70001 that
        // stands in the file's own BillNumber column.
        if (c.filled)
            EXPECT_EQ(cell(QStringLiteral("select bill_number || '/' || transaction_type || '/' || order_number from "
                                          "scs_sp_credit_check")),
                      QStringLiteral("A100/2/A100"));
    }
}

TEST_F(ScsKassirGateway, NumbersReadWithADotUnderAGermanLocaleAndAReturnNegates)
{
    // A default-constructed QLocale copies the current default, so this keeps the value to put
    // back after the load.
    const QLocale previous;
    // In German the comma is the decimal sign and the dot groups digits, so a parser that used the
    // default locale would not read "100.50" as one hundred and a half.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const TScsGatewayLoadResult result = load(gatewayFile(
        TDialect::English, {{QStringLiteral("A100"), QStringLiteral("2"), QStringLiteral("100.50")},
                            {QStringLiteral("A300"), QStringLiteral("4"), QStringLiteral("20.25")},
                            {QStringLiteral("A500"), QStringLiteral("2"), QStringLiteral("1,5")}}));
    // The process-wide locale is left as it was.
    EXPECT_EQ(QLocale().decimalPoint(), QStringLiteral(","));
    // The default is process-wide and would reach later tests, so it is put back before the
    // remaining checks.
    QLocale::setDefault(previous);
    // All three lines are taken, the one with the unreadable sum included: a bad number becomes 0
    // and does not stop the match.
    EXPECT_EQ(result.FilledCount, 3);
    EXPECT_EQ(cell(QStringLiteral("select psum_curr || '/' || psum_ost_curr from scs_sp_credit_check where bill_number "
                                  "= 'A100'")),
              QStringLiteral("100.500000/100.500000"));
    EXPECT_EQ(cell(QStringLiteral("select psum_curr || '/' || psum_ost_curr from scs_sp_credit_check where bill_number "
                                  "= 'A300'")),
              QStringLiteral("-20.250000/-20.250000"));
    // "1,5" is not a number with a dot: 0.
    EXPECT_EQ(cell(QStringLiteral("select psum_curr from scs_sp_credit_check where bill_number = 'A500'")),
              QStringLiteral("0.000000"));
    // The file gives the currency as the code USD; the record holds the id of the currency row
    // with that code.
    EXPECT_EQ(cell(QStringLiteral("select currency_id from scs_sp_credit_check where bill_number = 'A100'")),
              QStringLiteral("9601"));
}

TEST_F(ScsKassirGateway, TheTransactionTypeDecidesWhichTicketsTakeTheRecord)
{
    // The cases run one after another on the same data with no reset, so their order matters: A100
    // is first left alone, then takes a record of type 2 and after that one of type 15.
    struct Case
    {
        const char *bill;
        const char *type;
        qint64 payId;
        bool taken;
    } cases[] = {
        {"A100", "7", 9951, false},  // not a taken type
        {"A100", "4", 9951, false},  // a return never matches an ordinary ticket
        {"A300", "2", 9953, false},  // a refund takes only a return
        {"A100", "2", 9951, true},
        {"A100", "15", 9951, true},
        {"A300", "4", 9953, true},
        {"A400", "4", 9954, true},   // an MCO takes a return too
        {"A999", "2", 0, false},     // no payment of that order
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.bill) + " " + c.type);
        // Counted anew for each case, because records of the earlier cases stay in the table. A
        // second record for A100 is therefore an addition and not an update of the first.
        const int before = rows(QStringLiteral("scs_sp_credit_check"));
        const TScsGatewayLoadResult result =
            load(gatewayFile(TDialect::English, {{QLatin1String(c.bill), QLatin1String(c.type)}}));
        EXPECT_EQ(result.FilledCount, c.taken ? 1 : 0);
        // A record that matches no payment is not stored.
        EXPECT_EQ(rows(QStringLiteral("scs_sp_credit_check")), before + (c.taken ? 1 : 0));
        if (c.taken)
            EXPECT_EQ(cell(QStringLiteral("select c.transaction_type from scs_pay p join scs_sp_credit_check c on "
                                          "c.scs_sp_credit_check_id = p.scs_credit_check_id where p.scs_pay_id = ")
                           + QString::number(c.payId)),
                      QLatin1String(c.type));
    }
    // After the loop the payment points to the record of type 15, the last one it took, although
    // the record of type 2 is still stored.
    EXPECT_EQ(cell(QStringLiteral("select c.transaction_type from scs_pay p join scs_sp_credit_check c on "
                                  "c.scs_sp_credit_check_id = p.scs_credit_check_id where p.scs_pay_id = 9951")),
              QStringLiteral("15"));
    // The MCO was sold, yet its record comes from a return, so the default sum of 100.50 is stored
    // as -100.50: the sign follows the transaction type and not the ticket's operation.
    EXPECT_EQ(cell(QStringLiteral("select c.psum_curr from scs_pay p join scs_sp_credit_check c on "
                                  "c.scs_sp_credit_check_id = p.scs_credit_check_id where p.scs_pay_id = 9954")),
              QStringLiteral("-100.500000"));
    // No case names order A500, so its payment must have stayed without a record even though it is
    // of an internet type.
    EXPECT_EQ(pay(9955, "coalesce(scs_credit_check_id, 0)"), QStringLiteral("0"));
}

TEST_F(ScsKassirGateway, TheFirstInternetTypeTakesTheMaskedNumberAndTheSecondGivesItsOwn)
{
    QStringList statements;
    TScsGatewayLoadResult result;
    // Written by hand instead of through load(), because the path is needed again for the report's
    // log entry.
    const QString path = writeFile(QStringLiteral("assist.txt"),
                                   gatewayFile(TDialect::English, {{QStringLiteral("A100"), QStringLiteral("2")},
                                                                   {QStringLiteral("A200"), QStringLiteral("2"),
                                                                    QStringLiteral("200"), QStringLiteral("5100****0000 9999")}}));
    // Collects the SQL run during the call, so the test can see that the closing update was
    // executed and not just that its effect is there.
    statements = statementsDuring([&] { result = ScsLoadCardNumbers(report.get(), path); });
    EXPECT_EQ(result.FilledCount, 2);
    // The first type: the masked number and "Чек № " with it; the whole number is stored nowhere.
    EXPECT_EQ(pay(9951, "add_num || '/' || add_inf"), QStringLiteral("425519XXXXXX1234/Чек № 425519XXXXXX1234"));
    EXPECT_EQ(cell(QStringLiteral("select c.num_credit_check from scs_pay p join scs_sp_credit_check c on "
                                  "c.scs_sp_credit_check_id = p.scs_credit_check_id where p.scs_pay_id = 9951")),
              QStringLiteral("425519XXXXXX1234"));
    // 00123412 are digits 7 to 14 of the sample card number. A whole number stored in this column
    // would contain them, while a masked one has X in that place.
    EXPECT_EQ(rows(QStringLiteral("scs_sp_credit_check where num_credit_check like '%00123412%'")), 0);
    // The second type keeps its own number and gives it to the record.
    EXPECT_EQ(pay(9952, "add_num"), QStringLiteral("5555"));
    EXPECT_EQ(cell(QStringLiteral("select c.num_credit_check from scs_pay p join scs_sp_credit_check c on "
                                  "c.scs_sp_credit_check_id = p.scs_credit_check_id where p.scs_pay_id = 9952")),
              QStringLiteral("5555"));
    // The cash payment of the same order number is no internet payment.
    EXPECT_EQ(pay(9956, "coalesce(scs_credit_check_id, 0)"), QStringLiteral("0"));
    // The change log of the ticket and of the report; then the named text ran; all committed.
    EXPECT_EQ(rows(QStringLiteral("flow_doc_log where doc_id = 9901 and info like '%Присвоение номера кредитки "
                                  "425519XXXXXX1234 по номеру заказа A100'")),
              1);
    EXPECT_EQ(rows(QStringLiteral("flow_doc_log where doc_id = 9701 and info like '%Загрузка номеров кредиток из файла ")
                   + path + QStringLiteral("'")),
              1);
    // Two lines were matched but the update ran once, so it belongs to the load as a whole and not
    // to each line.
    EXPECT_EQ(statements.filter(QStringLiteral("update scs_pay p set p.add_num")).size(), 1);
    // Read over the other connection with no commit by the test, so the load must have committed
    // its own work.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from scs_sp_credit_check")).toInt(), 2);
}

TEST_F(ScsKassirGateway, WithTheCutOnlyTheLastFourDigitsAreKept)
{
    // The setting is written before the load, in the global scope, so it holds whoever the current
    // user is.
    ScsWriteText(session, {ScsKeyCutCreditCardNum, ScsScope::Global}, ScsFlag::Write(true));
    load(gatewayFile(TDialect::Russian, {{QStringLiteral("A100"), QStringLiteral("2")}}));
    // The expected 1234 is the tail of 4255190012341234, and the record in the next check carries
    // the same short form as the payment.
    EXPECT_EQ(pay(9951, "add_num"), QStringLiteral("1234"));
    EXPECT_EQ(cell(QStringLiteral("select num_credit_check from scs_sp_credit_check")), QStringLiteral("1234"));
}

TEST_F(ScsKassirGateway, AnErrorTextGoesToTheReportsLogAndTheClosingMessage)
{
    // The error text has a blank on each side and is expected without them in the message. A line
    // with an error still takes its payment: the message below counts one filled number.
    const QString path = writeFile(
        QStringLiteral("assist.txt"),
        gatewayFile(TDialect::English, {{QStringLiteral("A100"), QStringLiteral("2"), QStringLiteral("100"),
                                         QStringLiteral("4255190012341234"), QStringLiteral(" Недостаточно средств ")}}));
    QString filter, caption, text;
    int refreshed = 0;
    // The hooks take the place of the file dialog, the message window and the refresh of the
    // report's lines, so the whole command runs without a user interface.
    TScsCardNumbersHooks hooks;
    hooks.ChooseFile = [&](const QString &f) {
        filter = f;
        return path;
    };
    hooks.ShowMessage = [&](const QString &c, const QString &t) {
        caption = c;
        text = t;
    };
    hooks.RefreshLines = [&] { ++refreshed; };
    // The command returns true once a file was chosen and loaded; a cancelled choice, tested
    // further down, gives false.
    EXPECT_TRUE(ScsLoadCardNumbersCommand(report.get(), hooks));
    EXPECT_EQ(filter, QStringLiteral("Файлы assistant|*.txt"));
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(caption, QStringLiteral("Загрузка номеров кредиток из файла ") + path);
    // The first data line is a payment (2): the CK and ER payments but the refund's, 4 of 5.
    EXPECT_EQ(text, QStringLiteral("Всего билетов с типом оплаты CK, ER - 4\r\n"
                                   "Всего заполнено номеров в  билетах с типом оплаты CK, ER - 1\r\n"
                                   "ВНИМАНИЕ! ОБНАРУЖЕНЫ ОШИБКИ:\r\n"
                                   "!!!Код ответа: Недостаточно средств\r\n Билет 2105551001\r\n"));
    // The log keeps the line break inside the text, and SQL has no escape for it in a literal,
    // hence the ascii_char(13) and ascii_char(10). The ticket number 2105551001 is the one addSale
    // derives from 9901.
    EXPECT_EQ(rows(QStringLiteral("flow_doc_log where doc_id = 9701 and info like '%!!!Код ответа: Недостаточно "
                                  "средств' || ascii_char(13) || ascii_char(10) || ' Билет 2105551001'")),
              1);
}

TEST_F(ScsKassirGateway, NoMatchingPaymentLeavesNoLogRunsNoUpdateAndTellsZero)
{
    QString text;
    TScsCardNumbersHooks hooks;
    const QString path = writeFile(QStringLiteral("assist.txt"),
                                   gatewayFile(TDialect::English, {{QStringLiteral("A999"), QStringLiteral("2")}}));
    hooks.ChooseFile = [&](const QString &) { return path; };
    hooks.ShowMessage = [&](const QString &, const QString &t) { text = t; };
    const QStringList statements = statementsDuring([&] { ScsLoadCardNumbersCommand(report.get(), hooks); });
    // The total of 4 is counted from the report's payments, so it does not depend on a match. With
    // no errors the text ends after the second line, without a closing line break.
    EXPECT_EQ(text, QStringLiteral("Всего билетов с типом оплаты CK, ER - 4\r\n"
                                   "Всего заполнено номеров в  билетах с типом оплаты CK, ER - 0"));
    // With nothing filled, the load does not even record in the report's log that the file was
    // read.
    EXPECT_EQ(reportLogRows(), 0);
    EXPECT_EQ(rows(QStringLiteral("scs_sp_credit_check")), 0);
    EXPECT_TRUE(statements.filter(QStringLiteral("update scs_pay p set p.add_num")).isEmpty());
    // A first data line of no taken type counts no payment.
    load(gatewayFile(TDialect::English, {{QStringLiteral("A100"), QStringLiteral("9")}}));
    // The first line has type 9 and the second type 2. The total depends on the first line, so it
    // is 0 although a payment line follows.
    hooks.ChooseFile = [&](const QString &) {
        return writeFile(QStringLiteral("other.txt"), gatewayFile(TDialect::English, {{QStringLiteral("A100"), QStringLiteral("9")},
                                                                                     {QStringLiteral("A100"), QStringLiteral("2")}}));
    };
    ScsLoadCardNumbersCommand(report.get(), hooks);
    // Just the beginning is compared, because the second line of the file can still fill payment
    // A100 and change the later part of the message.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Всего билетов с типом оплаты CK, ER - 0\r\n"))) << text.toStdString();
    // A cancelled file choice does nothing.
    hooks.ChooseFile = [&](const QString &) { return QString(); };
    // Emptied so that the check below can tell whether ShowMessage was called again.
    text.clear();
    EXPECT_FALSE(ScsLoadCardNumbersCommand(report.get(), hooks));
    EXPECT_TRUE(text.isEmpty());
}

TEST_F(ScsKassirGateway, TheSameFileLoadedTwiceChangesNothingTheSecondTime)
{
    // One line for each way of taking a record: a payment by the first internet type, a return for
    // a refund and a payment by the second type. The repeat is thus tested for all three.
    const QByteArray bytes = gatewayFile(TDialect::English, {{QStringLiteral("A100"), QStringLiteral("2")},
                                                             {QStringLiteral("A300"), QStringLiteral("4")},
                                                             {QStringLiteral("A200"), QStringLiteral("15")}});
    EXPECT_EQ(load(bytes).FilledCount, 3);
    // Taken after the first load, so the comparison at the end covers the second one alone.
    const QString after = stored();
    const int records = rows(QStringLiteral("scs_sp_credit_check"));
    const TScsGatewayLoadResult second = load(bytes);
    // The count covers what this load has filled, so payments that already hold these records do
    // not add to it.
    EXPECT_EQ(second.FilledCount, 0);
    EXPECT_EQ(rows(QStringLiteral("scs_sp_credit_check")), records);
    EXPECT_EQ(stored(), after);
}

TEST_F(ScsKassirGateway, AFileBeyondItsBoundsIsRefusedBeforeAnythingIsStored)
{
    // The default of 32 megabytes is 33554432 bytes. The cast keeps the product in 64 bits, the
    // type of MaxBytes.
    EXPECT_EQ(ScsGatewayLimitsOf(session).MaxBytes, qint64(32) * 1024 * 1024);
    // The setting is in megabytes and the limit in bytes: 1 becomes 1048576, the figure that
    // appears in the error text of the second case.
    SetScsGatewayMaxMb(session, 1);
    EXPECT_EQ(ScsGatewayLimitsOf(session).MaxBytes, qint64(1024) * 1024);
    // The bound on a line is 65536 bytes and does not change with the size setting.
    EXPECT_EQ(ScsGatewayLimitsOf(session).MaxLineBytes, 64 * 1024);
    const QString before = stored();
    // With the header this makes a file of three lines, one more than the two allowed in the
    // "lines" case, so the header counts as a line.
    const QList<TGatewayLine> two {{QStringLiteral("A100"), QStringLiteral("2")}, {QStringLiteral("A300"), QStringLiteral("4")}};
    TGatewayLine longLine {QStringLiteral("A100"), QStringLiteral("2")};
    longLine.Error = QString(70000, QLatin1Char('x'));
    struct Case
    {
        const char *name;
        QByteArray bytes;
        TScsGatewayLimits limits;
        QString error;
    };
    TScsGatewayLimits small;
    // The English header alone is 114 characters long, so the file passes 100 bytes before its
    // first data line.
    small.MaxBytes = 100;
    TScsGatewayLimits fewLines;
    fewLines.MaxLines = 2;
    // Must be the name load() writes to, since the error texts contain the full path.
    const QString path = dir.path() + QStringLiteral("/assist.txt");
    // The case for the setting's size is one byte over the limit and holds nothing but blanks. It
    // has no header, so the size error shows that the bound is checked ahead of the format.
    const Case cases[] = {
        {"size", gatewayFile(TDialect::English, two), small,
         QStringLiteral("Файл ") + path + QStringLiteral(" больше допустимого размера (100 байт)")},
        {"the setting's size", QByteArray(1024 * 1024 + 1, ' '), ScsGatewayLimitsOf(session),
         QStringLiteral("Файл ") + path + QStringLiteral(" больше допустимого размера (1048576 байт)")},
        {"lines", gatewayFile(TDialect::English, two), fewLines,
         QStringLiteral("Файл ") + path + QStringLiteral(" содержит больше 2 строк")},
        {"a long line", gatewayFile(TDialect::English, {longLine}), {},
         QStringLiteral("Файл ") + path + QStringLiteral(": строка 2 длиннее 65536 байт")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failure([&] { load(c.bytes, c.limits); }), c.error);
        // Compared after each case, so a refusal that had already stored a part of the file would
        // be seen at the case that caused it.
        EXPECT_EQ(stored(), before);
    }
}

TEST_F(ScsKassirGateway, AFailureOnTheWayLeavesTheDatabaseAsItWasAndKeepsTheDialogsOwnWork)
{
    // A payment whose card record the database refuses (the test's check on the record table).
    addPay(9957, 9905, PayCk, 10, QStringLiteral("BAD1"));
    // The extra payment is committed so that the transaction that follows holds nothing but the
    // change of the sub-division's name.
    session->Commit();
    report->FreeLines();
    // The dialog's own work of the same transaction, not committed yet.
    exec(QStringLiteral("update pdr set name = 'Касса 1 (в работе)' where pdr_id = 9401"));
    // Taken after the uncommitted change; pdr is not among the tables of the snapshot, so it is
    // checked separately below.
    const QString before = stored();
    // The first line is valid and the second violates the constraint on bill_number, so the
    // failure comes when a good record may already be written. That record must be undone as well.
    // The message is the database's own, so the test asks for an exception of whatever kind.
    EXPECT_ANY_THROW(load(gatewayFile(TDialect::English, {{QStringLiteral("A100"), QStringLiteral("2")},
                                                          {QStringLiteral("BAD1"), QStringLiteral("2")}})));
    EXPECT_EQ(stored(), before);
    // A rollback of the whole transaction would have lost this name. It is still there, so the
    // load undid its own changes and left the rest of the transaction pending.
    EXPECT_EQ(cell(QStringLiteral("select name from pdr where pdr_id = 9401")), QStringLiteral("Касса 1 (в работе)"));
    // The other connection sees no card record either, so nothing was committed on the way to the
    // failure.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from scs_sp_credit_check")).toInt(), 0);
}

TEST_F(ScsKassirGateway, UpdateInetPaysFillsOnlyEmptyNumbersOfGatewayRecordsAndIsIdempotent)
{
    // The three records differ in how they fit their payments: 9961 has the order number of
    // payment 9955, 9962 has B1 while its payment belongs to A400, and 9963 fits payment 9952,
    // which already has the number 5555.
    exec(QStringLiteral("INSERT INTO scs_sp_credit_check (scs_sp_credit_check_id, bill_number, transaction_type, "
                        "num_credit_check) VALUES (9961, 'A500', 2, '425519XXXXXX7777')"));
    exec(QStringLiteral("INSERT INTO scs_sp_credit_check (scs_sp_credit_check_id, bill_number, transaction_type, "
                        "num_credit_check) VALUES (9962, 'B1', 2, '425519XXXXXX8888')"));
    exec(QStringLiteral("INSERT INTO scs_sp_credit_check (scs_sp_credit_check_id, bill_number, transaction_type, "
                        "num_credit_check) VALUES (9963, 'A200', 15, '425519XXXXXX9999')"));
    // The links are set by hand, so the named text is tested alone, without the matching that a
    // load does first.
    exec(QStringLiteral("update scs_pay set scs_credit_check_id = 9961 where scs_pay_id = 9955"));
    exec(QStringLiteral("update scs_pay set scs_credit_check_id = 9962 where scs_pay_id = 9954"));
    exec(QStringLiteral("update scs_pay set scs_credit_check_id = 9963 where scs_pay_id = 9952"));
    // Runs the stored text by its name with the report's id as ReportID, so the query under test
    // is the one kept in the SQL folders and not a copy in the test.
    auto run = [&] {
        ScsNamedQueryHasRows(session, &TpdScsReportKassir::staticMetaObject, QStringLiteral("UpdateInetPays"),
                             {QVariant::fromValue(id(Report))}, {QStringLiteral("ReportID")});
    };
    run();
    // Its own order's record with a number: taken; another order's record: no; a number there: kept.
    EXPECT_EQ(pay(9955, "add_num"), QStringLiteral("425519XXXXXX7777"));
    EXPECT_TRUE(pay(9954, "add_num").isEmpty());
    EXPECT_EQ(pay(9952, "add_num"), QStringLiteral("5555"));
    // The snapshot after the first run must equal the one after the second: a filled number is no
    // longer empty, so the text finds nothing more to write.
    const QString once = stored();
    run();
    EXPECT_EQ(stored(), once);
}

} // namespace scs_kassir_side_tests
