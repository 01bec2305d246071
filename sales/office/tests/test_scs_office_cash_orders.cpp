// The cash-order and account-transfer export procedures on Firebird, run by name through the
// export factory and through the engine's close of their documents: the incoming orders of a
// cashier report, the money-movement documents of a sale's cash payments, the orders per fare
// currency and per sale, the close of a report's own sales, the account transfer with its
// dialog answered OK and Cancel, and the registration of the twenty export procedures.
#include "scs_office_close_fixture.h"

#include <sales/office/scs_office_hooks.h>

#include <finance/model/fin_money_line2.h>
#include <finance/model/fin_pd_money_doc.h>
#include <sales/model/scs_sale.h>

using namespace zelmar::testing;

namespace scs_cash_order_tests {

using namespace scs_office_close_tests;

constexpr qint64 ArticleSale = 9531, ArticleVat = 9533;
constexpr qint64 ProcPko = 9541, ProcMove = 9542, ProcAccount = 9543, ProcOutFlow = 9544, ProcTransfer = 9545;
constexpr qint64 OpRefundText = 9623;

// The articles of the cashier reports' and the sales' processes, the target processes of the
// orders, a process of the outgoing flow type and the executive accounts' processes.
const char *const CashOrderRows = R"(
INSERT INTO fin_article (fin_article_id, kod, name, short_name) VALUES (9531, '10', 'Выручка от продажи', '10');
INSERT INTO fin_article (fin_article_id, kod, name, short_name) VALUES (9532, '20', 'Продажа билетов', '20');
INSERT INTO fin_article (fin_article_id, kod, name, short_name) VALUES (9533, '30', 'НДС', '30');
UPDATE flow_process_in SET fin_article_id = 9531 WHERE id = 9503;
UPDATE flow_process_in SET fin_article_id = 9532 WHERE id = 9501;
INSERT INTO flow_process_in (id, kod, name, pd_class) VALUES (9541, 'PKO', 'Приходный ордер', 'TpdFinMoneyDoc2');
INSERT INTO flow_process_in (id, kod, name, pd_class) VALUES (9542, 'MDO', 'Движение денег', 'TpdFinMoneyDoc2Out');
INSERT INTO task (task_id, name) VALUES (9521, 'Расчёты');
INSERT INTO flow_process_in (id, kod, name, task_id, pd_class) VALUES (9543, 'ACC', 'Исполнительные счета', 9521, 'TpdScsSpAccount');
INSERT INTO flow_process_in (id, kod, name, flow_type_id, fin_article_id) VALUES (9544, 'SALEOUT', 'Возврат билетов', 9512, 9532);
INSERT INTO flow_process_in (id, kod, name, task_id, pd_class) VALUES (9545, 'ACC2', 'Переброшенные счета', 9521, 'TpdScsSpAccount');
INSERT INTO scs_type_operation (ID, code, code_sim, name) VALUES (9623, 5, 'Refund', 'Возврат по тексту');
INSERT INTO fin_contract (contract_id, type_zap, num, dat, num_contract, org_kontr_id, currency_id) VALUES (9770, 1, 1, '2024-01-02', '12', 9302, 9601);
)";

class ScsOfficeCashOrders : public ScsOfficeClose
{
protected:
    static void SetUpTestSuite() { SetUpSuiteWithRows(CashOrderRows); }

    void SetUp() override
    {
        ScsOfficeClose::SetUp();
        SetConstValue(session, QStringLiteral("BOOK_KEEPER"), idText(Mol2));
        m_oldTransfer = ScsOfficeHooks().TransferAccount;
        ScsOfficeHooks().TransferAccount = nullptr;
    }
    void TearDown() override
    {
        ScsOfficeHooks().TransferAccount = m_oldTransfer;
        ScsOfficeClose::TearDown();
    }

    TObjectID exportBy(const char *name, qint64 documentId, qint64 nextProcess)
    {
        return TFlowExportFactory::Instance()->Execute(QString::fromLatin1(name), session, id(documentId),
                                                       id(nextProcess), QString(), nullptr, nullptr);
    }
    QString cell(const QString &sql) { return value(sql).toString(); }
    // A sale of the report sold by the first cashier.
    void addCashierSale(qint64 saleId, double num, qint64 op = OpSale, qint64 curFare = Usd)
    {
        addSale(saleId, num, op, curFare);
        exec(QStringLiteral("update scs_sale set mol_id = 9571 where scs_sale_id = ") + idText(saleId));
    }
    QString doc(const QString &where) { return QStringLiteral("fin_money_doc where ") + where; }
    // The fields of the one document of the condition, joined by "/".
    QString docFields(const QString &where, const char *fields)
    {
        return cell(QStringLiteral("select ") + QLatin1String(fields) + QStringLiteral(" from ") + doc(where));
    }
    QString linesOf(const QString &where, const char *fields)
    {
        return cell(QStringLiteral("select list(") + QLatin1String(fields)
                    + QStringLiteral(", ';') from fin_money_doc_contract where money_doc_id in (select money_doc_id "
                                     "from ")
                    + doc(where) + QStringLiteral(")"));
    }

private:
    std::function<bool(TDMSession *, TpdScsSpAccount *, TObjectID)> m_oldTransfer;
};

// --- ExportSpReportKassirPKO -----------------------------------------------------------------------

TEST_F(ScsOfficeCashOrders, TheReportsCashSalesGiveOneIncomingOrderPerCurrencyWithOneLineOfTheWholeSum)
{
    // The report of the 12th holds sales of the 11th.
    addReport(Report, Mol, 12);
    // No sales: nothing, the report's id.
    EXPECT_EQ(exportBy("ExportSpReportKassirPKO", Report, ProcPko), id(Report));
    // Cash sales USD 10 + 15.50 = 25.50 and EUR 7; a cash refund and a card payment are not cash
    // sales of the report.
    addCashierSale(9901, 5550000001);
    addPay(9951, 9901, PayCc, 4, "7001");
    EXPECT_EQ(exportBy("ExportSpReportKassirPKO", Report, ProcPko), id(Report));
    EXPECT_EQ(rows(QStringLiteral("fin_money_doc")), 0);
    addPay(9952, 9901, PayCa, 10);
    addCashierSale(9902, 5550000002);
    addPay(9953, 9902, PayCa, 15.50);
    addCashierSale(9903, 5550000003, OpSale, Eur);
    addPay(9954, 9903, PayCa, 7, nullptr, Eur);
    addCashierSale(9904, 5550000004, OpRefund);
    addPay(9955, 9904, PayCa, 3);

    const TObjectID last = exportBy("ExportSpReportKassirPKO", Report, ProcPko);
    ASSERT_EQ(rows(QStringLiteral("fin_money_doc")), 2);
    // The currencies in id order: USD (9601) first, EUR last.
    EXPECT_EQ(last, VariantToObjectID(value(QStringLiteral("select money_doc_id from fin_money_doc where currency_id = 9602"))));
    const QString usd = QStringLiteral("currency_id = 9601"), eur = QStringLiteral("currency_id = 9602");
    EXPECT_EQ(docFields(usd, "psum || '/' || psum_doc || '/' || psum_ost"),
              QStringLiteral("25.500000/25.500000/25.500000"));
    EXPECT_EQ(docFields(eur, "psum || '/' || psum_doc || '/' || psum_ost"), QStringLiteral("7.000000/7.000000/7.000000"));
    EXPECT_EQ(docFields(usd, "rem"), QStringLiteral("Отчет по продаже Кассирова Анна за 12.03.2024"));
    EXPECT_EQ(docFields(usd, "foundation"), QStringLiteral("Выручка от продажи Кассирова Анна за 12.03.2024"));
    EXPECT_EQ(docFields(usd, "mol_src_id || '/' || mol_tgt_id || '/' || parent_doc_id || '/' || status || '/' || "
                             "flow_process_in_id || '/' || fin_article_id || '/' || org_sobstv_id || '/' || type_opl"),
              QStringLiteral("9571/9572/9701/5/9541/9531/9301/0"));
    EXPECT_EQ(value(QStringLiteral("select cast(dat as date) from ") + doc(eur)).toDate(), QDate(2024, 3, 12));
    // One incoming line each, carrying the whole sum in the document's article and currency.
    EXPECT_EQ(linesOf(usd, "psum_in || '/' || coalesce(psum_out, 0) || '/' || fin_article_id || '/' || currency_id"),
              QStringLiteral("25.500000/0.000000/9531/9601"));
    EXPECT_EQ(linesOf(eur, "psum_in"), QStringLiteral("7.000000"));
    // Nothing was committed: the caller's rollback takes the orders away.
    session->Rollback();
    EXPECT_EQ(rows(QStringLiteral("fin_money_doc")), 0);
}

// --- the One/TwoKassir procedures ------------------------------------------------------------------

TEST_F(ScsOfficeCashOrders, EachCashPaymentOfTheSaleGivesAMoneyMovementDocumentByKindAndLines)
{
    // The order is dated by the sale's cashier report (the 12th), not by the sale (the 11th).
    addReport(Report, Mol, 12);
    addCashierSale(9901, 5550000001);
    addPay(9951, 9901, PayCa, 40, nullptr, Usd, 0, Mol2);
    addPay(9952, 9901, PayCc, 10, "7001");
    addPay(9953, 9901, PayCa, 5, nullptr, Eur);
    const struct
    {
        const char *name;
        bool lines;
        qint64 giver; // 0: none
    } cases[] = {
        {"ExportSpReportOneKassirWithLines", true, 0},
        {"ExportSpReportOneKassirWithOutLines", false, 0},
        {"ExportSpReportTwoKassirWithLines", true, Mol2},
        {"ExportSpReportTwoKassirWithOutLines", false, Mol2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("delete from fin_money_doc_contract"));
        exec(QStringLiteral("delete from fin_money_doc"));
        const TObjectID last = exportBy(c.name, 9901, ProcMove);
        ASSERT_EQ(rows(QStringLiteral("fin_money_doc")), 2);
        EXPECT_EQ(last, VariantToObjectID(value(QStringLiteral("select money_doc_id from fin_money_doc where currency_id = 9602"))));
        const QString usd = QStringLiteral("currency_id = 9601");
        // A sale of the incoming flow: money comes in, PsumDoc keeps its sign.
        EXPECT_EQ(docFields(usd, "psum || '/' || psum_doc || '/' || psum_ost || '/' || status || '/' || "
                                 "flow_process_in_id || '/' || parent_doc_id || '/' || mol_tgt_id || '/' || "
                                 "fin_article_id || '/' || org_sobstv_id"),
                  QStringLiteral("40.000000/40.000000/40.000000/5/9542/9901/9572/9532/9301"));
        EXPECT_EQ(docFields(usd, "rem"),
                  QStringLiteral("Продажа билетов по отчету Кассирова Анна за дату 12.03.2024 по билету №5550000001"));
        EXPECT_EQ(value(QStringLiteral("select cast(dat as date) from ") + doc(usd)).toDate(), QDate(2024, 3, 12));
        EXPECT_EQ(docFields(usd, "foundation"), QStringLiteral("Отчет по продаже Кассирова Анна за дату 12.03.2024"));
        // Kind 2 names the payment's own cashier as the giver.
        const QString giver = docFields(usd, "coalesce(mol_src_id, 0)");
        EXPECT_EQ(giver, idText(c.giver));
        EXPECT_EQ(docFields(QStringLiteral("currency_id = 9602"), "coalesce(mol_src_id, 0)"),
                  c.giver ? idText(Mol) : QStringLiteral("0"));
        EXPECT_EQ(rows(QStringLiteral("fin_money_doc_contract")), c.lines ? 2 : 0);
        if (c.lines)
            EXPECT_EQ(linesOf(usd, "psum_in || '/' || coalesce(psum_out, 0)"), QStringLiteral("40.000000/0.000000"));
    }

    // A sale paid only by card makes nothing and gives its own id.
    exec(QStringLiteral("delete from fin_money_doc_contract"));
    exec(QStringLiteral("delete from fin_money_doc"));
    addCashierSale(9902, 5550000002);
    addPay(9954, 9902, PayCc, 30, "7002");
    EXPECT_EQ(exportBy("ExportSpReportOneKassirWithOutLines", 9902, ProcMove), id(9902));
    EXPECT_EQ(rows(QStringLiteral("fin_money_doc")), 0);
}

TEST_F(ScsOfficeCashOrders, ARefundOrAnOutgoingFlowPaysOutWithANegativeSumAndAnOutgoingLine)
{
    // Cash 12 of one sale in each case; only the sale of the incoming flow takes money in.
    addReport(Report, Mol, 11);
    const struct
    {
        const char *what;
        qint64 op;
        qint64 process;
        bool outgoing;
    } cases[] = {
        {"a sale of the incoming flow", OpSale, ProcSale, false},
        {"a refund of a process that is not of the outgoing flow", OpRefund, ProcSale, true},
        {"a sale of a process of the outgoing flow", OpSale, ProcOutFlow, true},
        {"an operation whose short code reads Refund", OpRefundText, ProcSale, true},
    };
    qint64 sale = 9901;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        addCashierSale(sale, double(5550000000 + sale), c.op);
        exec(QStringLiteral("update scs_sale set flow_process_in_id = ") + idText(c.process)
             + QStringLiteral(" where scs_sale_id = ") + idText(sale));
        addPay(sale + 50, sale, PayCa, 12);
        exportBy("ExportSpReportOneKassirWithLines", sale, ProcMove);
        const QString where = QStringLiteral("parent_doc_id = ") + idText(sale);
        EXPECT_EQ(docFields(where, "psum || '/' || psum_doc"),
                  c.outgoing ? QStringLiteral("12.000000/-12.000000") : QStringLiteral("12.000000/12.000000"));
        EXPECT_EQ(linesOf(where, "coalesce(psum_in, 0) || '/' || coalesce(psum_out, 0)"),
                  c.outgoing ? QStringLiteral("0.000000/12.000000") : QStringLiteral("12.000000/0.000000"));
        ++sale;
    }
}

// --- CreateRKO, CreatePKO and their per-sale variants -----------------------------------------------

TEST_F(ScsOfficeCashOrders, FareCurrencyOrdersKeepAPositiveSumAndPerSaleRefundOrdersANegativeOne)
{
    // Refunds: USD 20 and 5, EUR 8; a sale USD 30.
    // A report of the 12th; the per-currency remark names the sale's day, the 11th.
    addReport(Report, Mol, 12);
    addCashierSale(9901, 5550000001, OpRefund);
    addPay(9951, 9901, PayCa, 20);
    addCashierSale(9902, 5550000002, OpRefund);
    addPay(9952, 9902, PayCa, 5);
    addCashierSale(9903, 5550000003, OpRefund, Eur);
    addPay(9953, 9903, PayCa, 8, nullptr, Eur);
    addCashierSale(9904, 5550000004);
    addPay(9954, 9904, PayCa, 30);
    const struct
    {
        const char *name;
        const char *sums; // "psum/psum_doc" of the documents by currency and id
        const char *lines; // the lines' "psum_in/psum_out/parent_id"
        const char *rem;   // of the document of sale 9901 or 9904
    } cases[] = {
        {"CreateRKO", "25.000000/25.000000;8.000000/8.000000",
         "0.000000/20.000000/9901;0.000000/5.000000/9902;0.000000/8.000000/9903",
         "Продажа билетов по отчету Кассирова Анна за дату 11.03.2024"},
        {"CreateRKOOneSaleToMoneyDoc", "20.000000/-20.000000;5.000000/-5.000000;8.000000/-8.000000",
         "0.000000/20.000000/9901;0.000000/5.000000/9902;0.000000/8.000000/9903", " Билет № 555 5550000001"},
        {"CreatePKO", "30.000000/30.000000", "30.000000/0.000000/9904",
         "Продажа билетов по отчету Кассирова Анна за дату 11.03.2024"},
        {"CreatePKOOneSaleToMoneyDoc", "30.000000/30.000000", "30.000000/0.000000/9904", " Билет № 555 5550000004"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("delete from fin_money_doc_contract"));
        exec(QStringLiteral("delete from fin_money_doc"));
        EXPECT_EQ(exportBy(c.name, Report, ProcRko), id(Report));
        EXPECT_EQ(cell(QStringLiteral("select list(s, ';') from (select psum || '/' || psum_doc as s from fin_money_doc "
                                      "order by currency_id, money_doc_id)")),
                  QLatin1String(c.sums));
        EXPECT_EQ(cell(QStringLiteral("select list(s, ';') from (select coalesce(psum_in, 0) || '/' || "
                                      "coalesce(psum_out, 0) || '/' || parent_id as s from fin_money_doc_contract "
                                      "order by parent_id)")),
                  QLatin1String(c.lines));
        EXPECT_EQ(cell(QStringLiteral("select list(distinct cast(dat as date)) from fin_money_doc")),
                  QStringLiteral("2024-03-12"));
        EXPECT_EQ(cell(QStringLiteral("select list(distinct status || '/' || flow_process_in_id) from fin_money_doc")),
                  QStringLiteral("5/9506"));
        EXPECT_EQ(cell(QStringLiteral("select rem from fin_money_doc where money_doc_id = (select min(money_doc_id) from "
                                      "fin_money_doc)")),
                  QString::fromUtf8(c.rem));
    }

    // A second run finds the lines and makes nothing.
    EXPECT_EQ(exportBy("CreatePKOOneSaleToMoneyDoc", Report, ProcRko), id(Report));
    EXPECT_EQ(rows(QStringLiteral("fin_money_doc")), 1);
}

TEST_F(ScsOfficeCashOrders, AnOrderWithoutCashIsDeletedAndDoesNotTakeTheNextSaleOfItsCurrencyWithIt)
{
    // BYN refunds: the first paid back by card only (0 in cash), the second 6 in cash; a EUR
    // refund by card only.
    addReport(Report, Mol, 11);
    addCashierSale(9901, 5550000001, OpRefund, Byn);
    addPay(9951, 9901, PayCc, 9, "7001", Byn);
    addCashierSale(9902, 5550000002, OpRefund, Byn);
    addPay(9952, 9902, PayCa, 6, nullptr, Byn);
    addCashierSale(9903, 5550000003, OpRefund, Eur);
    addPay(9953, 9903, PayCc, 4, "7002", Eur);
    for (const char *name : {"CreateRKO", "CreateRKOOneSaleToMoneyDoc"}) {
        SCOPED_TRACE(name);
        exec(QStringLiteral("delete from fin_money_doc_contract"));
        exec(QStringLiteral("delete from fin_money_doc"));
        exportBy(name, Report, ProcRko);
        ASSERT_EQ(rows(QStringLiteral("fin_money_doc")), 1);
        EXPECT_EQ(cell(QStringLiteral("select abs(psum_doc) || '/' || currency_id || '/' || parent_doc_id from "
                                      "fin_money_doc")),
                  QStringLiteral("6.000000/9603/9902"));
        EXPECT_EQ(cell(QStringLiteral("select psum_out || '/' || parent_id || '/' || money_doc_id from "
                                      "fin_money_doc_contract")),
                  QStringLiteral("6.000000/9902/") + cell(QStringLiteral("select money_doc_id from fin_money_doc")));
    }
}

// --- ExportSpReportKassirRunExpOnOperation ----------------------------------------------------------

TEST_F(ScsOfficeCashOrders, TheReportClosesEachOfItsSalesOnceThroughTheSalesOwnProcess)
{
    // The sales' process exports each cash payment into a money-movement document.
    exec(QStringLiteral("INSERT INTO flow_process_out (id, type_object, process_in_id, proc_export, kod_next_process, "
                        "in_ext, disable) VALUES (9991, 0, 9501, 'ExportSpReportOneKassirWithLines', 'MDO', 1, 0)"));
    addReport(Report, Mol, 11);
    addCashierSale(9901, 5550000001);
    addPay(9951, 9901, PayCa, 10);
    addCashierSale(9902, 5550000002);
    addPay(9952, 9902, PayCa, 20);
    // A sale whose money document exists already is left alone.
    addCashierSale(9903, 5550000003);
    addPay(9953, 9903, PayCa, 30);
    exec(QStringLiteral("INSERT INTO fin_money_doc (money_doc_id, parent_doc_id, psum) VALUES (9981, 9903, 30)"));
    exec(QStringLiteral("update scs_sale set status = 1"));
    session->ClearCaches();

    EXPECT_EQ(exportBy("ExportSpReportKassirRunExpOnOperation", Report, ProcPko), id(Report));
    EXPECT_EQ(cell(QStringLiteral("select list(s, ';') from (select parent_doc_id || '/' || psum || '/' || "
                                  "coalesce(flow_process_in_id, 0) as s from fin_money_doc order by parent_doc_id)")),
              QStringLiteral("9901/10.000000/9542;9902/20.000000/9542;9903/30.000000/0"));
    EXPECT_EQ(rows(QStringLiteral("fin_money_doc_contract")), 2);
    // The closed sales are back in work.
    EXPECT_EQ(cell(QStringLiteral("select list(distinct status) from scs_sale")), QStringLiteral("1"));

    session->ClearCaches();
    exportBy("ExportSpReportKassirRunExpOnOperation", Report, ProcPko);
    EXPECT_EQ(rows(QStringLiteral("fin_money_doc")), 3);
    EXPECT_EQ(rows(QStringLiteral("fin_money_doc_contract")), 2);
    // The closes committed nothing: the caller's rollback takes them away.
    session->Rollback();
    EXPECT_EQ(rows(QStringLiteral("fin_money_doc")), 0);
    EXPECT_EQ(rows(QStringLiteral("scs_sale")), 0);
}

// --- TransferMoneyControl ---------------------------------------------------------------------------

// An executive account of 1000 with 400 paid, its unpaid 600 on the balance as a debit, in a
// process that transfers it to a new account.
class ScsOfficeTransfer : public ScsOfficeCashOrders
{
protected:
    void SetUp() override
    {
        ScsOfficeCashOrders::SetUp();
        exec(QStringLiteral("INSERT INTO scs_sp_account (scs_sp_account_id, flow_process_in_id, status, num, dat, "
                            "currency_id, course, org_id, contract_id, psum_s_nds_curr, opl_psum_curr, info) VALUES "
                            "(9792, 9543, 1, 16, '2024-03-05', 9601, 1, 9302, 9770, 1000, 400, 'Счёт клиенту')"));
        auto source = account(9792);
        close("CloseAccount", source.get());
        m_record = VariantToObjectID(value(QStringLiteral("select money_control_id from scs_sp_account")));
        exec(QStringLiteral("INSERT INTO flow_process_out (id, type_object, process_in_id, proc_export, "
                            "kod_next_process, in_ext, disable) VALUES (9992, 0, 9543, 'TransferMoneyControl', 'ACC2', "
                            "1, 0)"));
        session->Commit();
        session->ClearCaches();
    }

    std::unique_ptr<TpdScsSpAccount> account(qint64 accountId)
    {
        return std::unique_ptr<TpdScsSpAccount>(static_cast<TpdScsSpAccount *>(
            TPDObject::CreateById(&TpdScsSpAccount::staticMetaObject, session, id(accountId))));
    }
    // The dialog as a cashier fills it: the new account's number, date, organisation, contract
    // and sum, then OK or Cancel.
    void answerDialog(bool ok)
    {
        ScsOfficeHooks().TransferAccount = [this, ok](TDMSession *s, TpdScsSpAccount *made, TObjectID next) {
            dialogProcess = next;
            dialogParent = made->AccountParentId();
            EXPECT_EQ(s, session);
            made->SetNum(17);
            made->SetDat(TDateTime::fromDate(QDate(2024, 3, 20)));
            made->SetOrgId(id(OrgAccount));
            made->SetContractId(id(9770));
            made->SetPSumWithNds(1000);
            made->SetInfo(QStringLiteral("Переброска"));
            made->Save();
            return ok;
        };
    }
    QString closeSource()
    {
        auto source = account(9792);
        return failure([&] { source->CloseDoc(); });
    }

    TObjectID m_record;
    TObjectID dialogProcess, dialogParent;
};

TEST_F(ScsOfficeTransfer, OKPutsTheNewAccountsUnpaidRestOnTheBalanceAndTakesTheSourceOff)
{
    ASSERT_FALSE(m_record.isNull());
    answerDialog(true);
    EXPECT_EQ(closeSource(), QString());
    session->Commit();
    EXPECT_EQ(dialogProcess, id(ProcTransfer));
    EXPECT_EQ(dialogParent, id(9792));
    const QString made = QStringLiteral("scs_sp_account where scs_sp_account_id <> 9792");
    ASSERT_EQ(rows(made), 1);
    EXPECT_EQ(cell(QStringLiteral("select account_parent_id || '/' || status || '/' || flow_process_in_id from ") + made),
              QStringLiteral("9792/2/9545"));
    // 1000 billed, 400 paid taken from the source: 600 owed, a debit of -600.
    const QString record = QStringLiteral("money_control where money_control_id = (select money_control_id from ")
        + made + QStringLiteral(")");
    ASSERT_EQ(rows(record), 1);
    EXPECT_EQ(cell(QStringLiteral("select type_dk || '/' || psum_account || '/' || num_doc || '/' || org_id || '/' || "
                                  "contract_id from ")
                   + record),
              QStringLiteral("1/-600.000000/17/9302/9770"));
    EXPECT_EQ(cell(QStringLiteral("select id_account from ") + record),
              cell(QStringLiteral("select scs_sp_account_id from ") + made));
    // The source is off the balance, names its child and is closed by the engine.
    EXPECT_EQ(rows(QStringLiteral("money_control where money_control_id = ") + IDToStr(m_record)), 0);
    EXPECT_EQ(cell(QStringLiteral("select coalesce(money_control_id, 0) || '/' || account_child_id || '/' || status "
                                  "from scs_sp_account where scs_sp_account_id = 9792")),
              QStringLiteral("0/") + cell(QStringLiteral("select scs_sp_account_id from ") + made)
                  + QStringLiteral("/2"));
    // The contract holds the new debit alone.
    EXPECT_EQ(number(QStringLiteral("select psum_doc from fin_contract where contract_id = 9770")), -600);
}

TEST_F(ScsOfficeTransfer, CancelFailsTheCloseAndTheCallersRollbackLeavesNothingOfIt)
{
    const QString before = rowsText({QStringLiteral("scs_sp_account"), QStringLiteral("money_control"),
                                     QStringLiteral("fin_contract")});
    answerDialog(false);
    auto source = account(9792);
    EXPECT_THROW(source->CloseDoc(), TIgnorExportException);
    session->Rollback(); // what the caller of a failed close does
    EXPECT_EQ(rowsText({QStringLiteral("scs_sp_account"), QStringLiteral("money_control"), QStringLiteral("fin_contract")}),
              before);
    EXPECT_EQ(rows(QStringLiteral("scs_sp_account")), 1);
    EXPECT_EQ(cell(QStringLiteral("select money_control_id || '/' || status || '/' || coalesce(account_child_id, 0) "
                                  "from scs_sp_account")),
              IDToStr(m_record) + QStringLiteral("/1/0"));
}

TEST_F(ScsOfficeTransfer, WithoutTheDialogTheTransferFailsWithItsText)
{
    EXPECT_EQ(closeSource(), QStringLiteral("Диалог переброски исполнительного счета не подключен"));
}

// --- lines written by a procedure ---------------------------------------------------------------------

TEST_F(ScsOfficeCashOrders, LinesWrittenByAProcedureSkipTheSpecialArticleTest)
{
    // An allocation document with a line of the VAT article bound to a stored record: the VAT
    // article keeps an ordinary line out of debt control, a procedure's line is not asked.
    SetConstValue(session, QStringLiteral("FIN_ARTICLE_NDS"), idText(ArticleVat));
    exec(QStringLiteral("INSERT INTO money_control (money_control_id, currency_id, psum_account, psum_ost) VALUES (9883, "
                        "9601, 0, 0)"));
    TpdFinMoneyDoc2 doc(session);
    doc.SetDistrib(QStringLiteral("T"));
    auto *line = static_cast<TpdFinMoneyLine2Org *>(doc.GetLines()->AddNew());
    line->SetFinArticleID(id(ArticleVat));
    line->SetLoading(true);
    line->SetMoneyControlId(id(9883));
    line->SetLoading(false);
    EXPECT_TRUE(line->MoneyControlId().isNull());
    doc.LineMode = 3;
    EXPECT_EQ(line->MoneyControlId(), id(9883));

    // The sale list's line filler marks the document.
    addReport(Report, Mol, 11);
    addCashierSale(9901, 5550000001);
    addPay(9951, 9901, PayCa, 10);
    std::unique_ptr<TpdSale> sale(
        static_cast<TpdSale *>(TPDObject::CreateById(&TpdSale::staticMetaObject, session, id(9901))));
    TpdFinMoneyDoc2 order(session);
    order.SetCurrencyId(id(Usd));
    TpdFinMoneyLine2Org filled(session);
    TpdSaleList::FillMoneyLine(sale.get(), 1, &order, &filled);
    EXPECT_EQ(order.LineMode, 3);
}

} // namespace scs_cash_order_tests
