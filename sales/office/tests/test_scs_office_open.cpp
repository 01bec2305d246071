// The open procedures of the ticket office's documents on Firebird, each run by name through the
// open factory as the engine runs it: the account's debt, the new-model and old-model blank
// write-offs, the refund cash orders, the cash-book guard, the primary documents, the credit
// checks, the agent invoice's additional document and the report's sales; and a cashier report
// closed, reopened and closed again through the engine.
#include "scs_office_close_fixture.h"

#include <blanks/bso_doc_new.h>
#include <flow/flow_pd_process_out.h>

#include <tuple>

using namespace zelmar::testing;

namespace scs_office_open_tests {

using namespace scs_office_close_tests;

constexpr qint64 TypeTkt = 9853;
constexpr qint64 ProcAccount = 9507, Contract = 9770, ProcPrimary = 9520;
constexpr qint64 ProcAgent = 9509, ProcKorrect = 9510, ProcDop = 9511;
constexpr qint64 Invoice = 9791;

const char *const OpenRows = R"(
INSERT INTO bso_form (ID, name) VALUES (1, 'Пассажирский билет');
INSERT INTO bso_type (type_id, kod, code, code_sim, name, form_bso_id, kod_avia) VALUES (9853, 'TKT/555', 3, 'TKT', 'Аэрофлот', 1, '555');
INSERT INTO task (task_id, name) VALUES (9521, 'Расчёты');
INSERT INTO flow_process_in (id, kod, name, task_id) VALUES (9507, 'ACC', 'Исполнительные счета', 9521);
INSERT INTO fin_contract (contract_id, type_zap, num, dat, num_contract, org_kontr_id, currency_id) VALUES (9770, 1, 1, '2024-01-02', '12', 9302, 9601);
INSERT INTO flow_process_in (id, kod, name, pd_class) VALUES (9520, 'PD', 'Первичка', 'TpdPrimaryDoc');
INSERT INTO flow_process_in (id, kod, name, pd_class) VALUES (9522, 'PDC', 'Первичка по картам', 'TpdPrimaryDoc');
INSERT INTO flow_process_in (id, kod, name) VALUES (9509, 'AGENT', 'Инвойсы агента');
INSERT INTO flow_process_in (id, kod, name) VALUES (9510, 'KORR', 'Корректировка');
INSERT INTO flow_process_in (id, kod, name) VALUES (9511, 'DOP', 'Дополнительные услуги');
)";

// The names the open procedures' tests record their calls under.
QStringList &openCalls()
{
    static QStringList calls;
    return calls;
}

class ScsOfficeOpen : public ScsOfficeClose
{
protected:
    static void SetUpTestSuite() { SetUpSuiteWithRows(OpenRows); }

    void SetUp() override
    {
        ScsOfficeClose::SetUp();
        RegisterFlowStdProcs();
        openCalls().clear();
        // The settings stay when a case rolls its own rows back.
        commit();
    }

    // The test's plain statements run in the session's transaction only when one is open, so
    // that a case's rollback takes its rows back: each end of a transaction opens the next.
    void commit()
    {
        session->Commit();
        session->BeforeExecute();
    }
    void rollback()
    {
        session->Rollback();
        session->ClearCaches();
        session->BeforeExecute();
    }

    // Runs one open procedure by name on the document as the engine does.
    void open(const char *name, TPDObject *document)
    {
        bool cancel = false;
        TFlowOpenFactory::Instance()->Execute(QString::fromLatin1(name), document, TObjectID(), cancel);
        EXPECT_FALSE(cancel) << name;
    }
    QString openFailure(const char *name, TPDObject *document)
    {
        return failure([&] { open(name, document); });
    }
    QString cell(const QString &sql) { return value(sql).toString(); }
    // Runs one close procedure on the cashier report as it is stored.
    void closeReport(const char *name)
    {
        auto closing = load<TpdScsReportKassir>(Report);
        close(name, closing.get());
    }

    template<class T>
    std::unique_ptr<T> load(qint64 whole)
    {
        session->ClearCaches();
        return std::unique_ptr<T>(static_cast<T *>(TPDObject::CreateById(&T::staticMetaObject, session, id(whole))));
    }

    // A row of the process's procedure list of the kind (close, export, open). An export runs
    // inside the close (in_ext 1) and the engine's reopening leaves what it made alone
    // (not_start_antiexport 1): the open procedures must take it back.
    void processRow(qint64 rowId, qint64 process, int kind, const char *proc, const char *nextKod = nullptr)
    {
        exec(QStringLiteral("INSERT INTO flow_process_out (id, type_object, process_in_id, proc_export, disable, in_ext, "
                            "kod_next_process, not_start_antiexport) VALUES (")
             + idText(rowId) + QStringLiteral(", ") + QString::number(kind) + QStringLiteral(", ") + idText(process)
             + QStringLiteral(", '") + QLatin1String(proc) + QStringLiteral("', 0, 1, ") + text(nextKod)
             + QStringLiteral(", 1)"));
    }

    static TDateTime day(int d) { return TDateTime::fromDate(QDate(2024, 3, d)); }
    // The closed report of the 11th and the cashier's report of the 12th in the status.
    void addClosedReportAndAnother(int otherStatus)
    {
        addReport(Report, Mol, 11, 2);
        addReport(9702, Mol, 12, otherStatus, 12);
    }
};

// --- registration --------------------------------------------------------------------------------

TEST_F(ScsOfficeOpen, TheTenProceduresAreRegisteredInTheirOrderWithCaptionClassAndRevision)
{
    const struct
    {
        const char *name;
        const char *caption;
        const char *cls;
    } expected[] = {
        {"OpenAccount", "Снять с баланса", "TpdScsSpAccount"},
        {"DeleteBSOLines", "Возврат списания бланков новый", "TpdScsReportKassir"},
        {"DeleteRefundRKO", "Удалить кассовый ордер", "TpdScsReportKassir"},
        {"ClearMoneyKassir", "Удалить расчет остатков", "TpdScsReportKassir"},
        {"DeleteAgentCCChecks", "Удаление чеков", "TpdScsSpAccountAgent"},
        {"DeleteAddDocument", "Удаление дополнительного документа", "TpdScsSpAccountAgent"},
        {"OpenScsReport", "Возобновление работы с отчетом и удаление первичного документа", "TpdScsReport"},
        {"DeleteCCChecks", "Возобновление работы с отчетом и удаление банковских чеков", "TpdScsReportKassir"},
        {"ReturnWriteOffSales", "Возврат списания бланков", "TpdScsReport"},
        {"DeleteSpReportKassirRunExpOnOperation", "Возврат экспортных функций по операциям отчета",
         "TpdScsReportKassir"},
    };
    RegisterSalesOfficeClasses(); // a second call registers nothing twice
    TFlowOpenFactory *factory = TFlowOpenFactory::Instance();
    int first = -1;
    for (int i = 0; i < factory->Count() && first < 0; ++i)
        if (factory->Name(i) == QLatin1String("OpenAccount"))
            first = i;
    ASSERT_GE(first, 0);
    for (int i = 0; i < int(std::size(expected)); ++i) {
        ASSERT_LT(first + i, factory->Count());
        EXPECT_EQ(factory->Name(first + i), QLatin1String(expected[i].name)) << i;
        const TFlowItem *item = factory->Item(first + i);
        EXPECT_EQ(item->Caption, QString::fromUtf8(expected[i].caption)) << expected[i].name;
        EXPECT_STREQ(item->PDClass->className(), expected[i].cls) << expected[i].name;
        EXPECT_EQ(item->Revision, QStringLiteral("$Revision:1.0$")) << expected[i].name;
    }
    for (int i = first + int(std::size(expected)); i < factory->Count(); ++i)
        EXPECT_NE(factory->Name(i), QLatin1String("OpenAccount")) << "registered twice";

    // The agent invoice's check procedure has nothing to undo.
    exec(QStringLiteral("INSERT INTO scs_sp_account (scs_sp_account_id, flow_process_in_id, status, num, dat, currency_id, "
                        "course, org_id) VALUES (9791, 9509, 2, 15, '2024-03-05', 9601, 1, 9302)"));
    const QString before = rowsText({QStringLiteral("scs_sp_account"), QStringLiteral("scs_sale")});
    auto invoice = load<TpdScsSpAccountAgent>(Invoice);
    EXPECT_EQ(openFailure("DeleteAgentCCChecks", invoice.get()), QString());
    EXPECT_EQ(rowsText({QStringLiteral("scs_sp_account"), QStringLiteral("scs_sale")}), before);
}

// --- OpenAccount ---------------------------------------------------------------------------------

TEST_F(ScsOfficeOpen, AnAccountLeavesTheBalanceAndAPartlyPaidRecordStaysLinkedWithItsPayments)
{
    // 1000 billed, 400 paid when closed: the close put -600 on the record and on the contract.
    // Paid 150 since through a money document: the record keeps the 150 and stays the account's;
    // unpaid, the record goes and the account holds none.
    const struct
    {
        double paidSince;
        bool recordStays;
    } cases[] = {{0, false}, {150, true}};
    qint64 account = 9792;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.paidSince);
        exec(QStringLiteral("INSERT INTO scs_sp_account (scs_sp_account_id, flow_process_in_id, status, num, dat, "
                            "currency_id, course, org_id, contract_id, psum_s_nds_curr, opl_psum_curr, info) VALUES (")
             + idText(account) + QStringLiteral(", 9507, 1, ") + idText(account - 9776)
             + QStringLiteral(", '2024-03-05', 9601, 1, 9302, 9770, 1000, 400, 'Счёт клиенту')"));
        auto closing = load<TpdScsSpAccount>(account);
        close("CloseAccount", closing.get());
        const TObjectID recordId = closing->MoneyControlID();
        ASSERT_FALSE(recordId.isNull());
        EXPECT_EQ(number(QStringLiteral("select psum_account from money_control where money_control_id = ")
                         + IDToStr(recordId)),
                  -600);
        EXPECT_EQ(number(QStringLiteral("select psum_doc from fin_contract where contract_id = 9770")), -600);
        if (c.paidSince != 0) {
            exec(QStringLiteral("INSERT INTO fin_money_doc (money_doc_id, status, currency_id, dat) VALUES (9885, 2, 9601, "
                                "'2024-03-07')"));
            exec(QStringLiteral("INSERT INTO fin_money_doc_contract (money_doc_contract_id, money_doc_id, money_control_id, "
                                "psum_in, psum_out) VALUES (9886, 9885, ")
                 + IDToStr(recordId) + QStringLiteral(", ") + QString::number(c.paidSince, 'f', 2) + QStringLiteral(", 0)"));
        }
        auto opening = load<TpdScsSpAccount>(account);
        open("OpenAccount", opening.get());

        const QString record = QStringLiteral("money_control where money_control_id = ") + IDToStr(recordId);
        const QVariant linked = value(QStringLiteral("select money_control_id from scs_sp_account where scs_sp_account_id = ")
                                      + idText(account));
        // The contract is back where it stood before the close.
        EXPECT_EQ(number(QStringLiteral("select psum_doc from fin_contract where contract_id = 9770")), 0);
        if (c.recordStays) {
            ASSERT_EQ(rows(record), 1);
            EXPECT_EQ(number(QStringLiteral("select psum_account from ") + record), 0);
            EXPECT_EQ(number(QStringLiteral("select psum_ost from ") + record), 150);
            EXPECT_TRUE(value(QStringLiteral("select id_account from ") + record).isNull());
            EXPECT_EQ(VariantToObjectID(linked), recordId);
        } else {
            EXPECT_EQ(rows(record), 0);
            EXPECT_TRUE(linked.isNull() || linked.toLongLong() == 0) << linked.toString().toStdString();
        }
        ++account;
    }
}

// --- DeleteBSOLines ------------------------------------------------------------------------------

// Blanks of the new model: 555 100-110 brought to the cashier, written off by documents of the
// report and of another report.
class ScsOfficeOpenBlanks : public ScsOfficeOpen
{
protected:
    void SetUp() override
    {
        ScsOfficeOpen::SetUp();
        addClosedReportAndAnother(2);
        TpdBSODocNew incoming(session);
        incoming.SetStatus(1);
        incoming.SetNumReg(1);
        incoming.SetDatReg(day(1));
        incoming.SetOrgSrcID(id(Org));
        incoming.SetMolTgtID(id(Mol));
        incoming.SetOrgTgtID(id(Org));
        incoming.Save();
        auto *line = static_cast<TpdBSODocLine *>(incoming.GetLines()->AddNew());
        line->SetDocTypeID(id(TypeTkt));
        line->SetStartNum(100);
        line->SetEndNum(110);
        line->Save();
        incoming.FitPacks(line);
    }

    // An outgoing document of the report, taking each range out of the free pack that holds it.
    TObjectID writeOff(qint64 reportId, int numReg, const QList<QPair<double, double>> &ranges)
    {
        TpdBSODocOutNew out(session);
        out.SetStatus(1);
        out.SetNumReg(numReg);
        out.SetDatReg(day(11));
        out.SetMolSrcID(id(Mol));
        out.SetOrgSrcID(id(Org));
        out.SetDocID(id(reportId));
        out.Save();
        for (const auto &[start, end] : ranges) {
            const TObjectID pack = VariantToObjectID(
                value(QStringLiteral("select obj_id from bso_obj_new where doc_out_id is null and start_num <= ")
                      + QString::number(start) + QStringLiteral(" and end_num >= ") + QString::number(end)));
            auto *line = static_cast<TpdBSODocLine *>(out.GetLines()->AddNew());
            line->SetBSOObjID(pack);
            line->SetStartNum(start);
            line->SetEndNum(end);
            line->Save();
            out.FitPacks(line);
        }
        out.Save();
        return out.GetID();
    }
    // The numbers of the free packs and of the packs bound to a document.
    double freeBlanks()
    {
        return number(QStringLiteral("select coalesce(sum(end_num - start_num + 1), 0) from bso_obj_new where doc_out_id is null"));
    }
};

TEST_F(ScsOfficeOpenBlanks, TheReportsWriteOffDocumentsLoseTheirLinesAndGiveTheirBlanksBack)
{
    // 100-101 and 105 written off by the report, 108 by the other report: 11 - 3 - 1 = 7 free.
    const TObjectID ours = writeOff(Report, 2, {{100, 101}, {105, 105}});
    const TObjectID theirs = writeOff(9702, 3, {{108, 108}});
    ASSERT_EQ(rows(QStringLiteral("bso_doc_line where doc_id = ") + IDToStr(ours)), 2);
    ASSERT_EQ(freeBlanks(), 7);

    auto r = load<TpdScsReportKassir>(Report);
    open("DeleteBSOLines", r.get());
    // The document stays, empty; its three blanks are free again: 10 free, 108 still written off.
    EXPECT_EQ(rows(QStringLiteral("bso_doc_new where bso_doc_id = ") + IDToStr(ours)), 1);
    EXPECT_EQ(rows(QStringLiteral("bso_doc_line where doc_id = ") + IDToStr(ours)), 0);
    EXPECT_EQ(rows(QStringLiteral("bso_obj_new where doc_out_id = ") + IDToStr(ours)), 0);
    EXPECT_EQ(freeBlanks(), 10);
    EXPECT_EQ(rows(QStringLiteral("bso_doc_line where doc_id = ") + IDToStr(theirs)), 1);
    EXPECT_EQ(rows(QStringLiteral("bso_obj_new where start_num = 108 and doc_out_id = ") + IDToStr(theirs)), 1);

    // A report without write-off documents: nothing to do.
    addReport(9703, Mol, 13, 2, 13);
    auto other = load<TpdScsReportKassir>(9703);
    EXPECT_EQ(openFailure("DeleteBSOLines", other.get()), QString());
}

// --- ReturnWriteOffSales -------------------------------------------------------------------------

TEST_F(ScsOfficeOpen, OldModelWriteOffsAreUndoneFromTheHighestDocumentDown)
{
    // Two write-off documents of the report (9881 of the first cashier's blank 1001, 9882 of the
    // second's 2001), each with the child pack it cut out of its parent. A pack that another
    // document brought in under a document's id makes that document undeletable.
    const struct
    {
        qint64 blocked; // the document whose deletion fails, 0 none
        bool lowerGone, higherGone;
    } cases[] = {{0, true, true}, {9881, false, true}, {9882, false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.blocked);
        addReport(Report, Mol, 11, 2);
        exec(QStringLiteral("INSERT INTO bso_doc (doc_id, status, num_reg, dat_reg, org_id) VALUES (9880, 2, 1, "
                            "'2024-03-01', 9301)"));
        for (const qint64 doc : {9881, 9882}) {
            const QString d = idText(doc);
            const QString start = doc == 9881 ? QStringLiteral("1000") : QStringLiteral("2000");
            exec(QStringLiteral("INSERT INTO bso_doc (doc_id, status, num_reg, dat_reg, org_id, mol_src_id) VALUES (") + d
                 + QStringLiteral(", 2, ") + idText(doc - 9879) + QStringLiteral(", '2024-03-11', 9301, ")
                 + idText(doc == 9881 ? Mol : Mol2) + QStringLiteral(")"));
            exec(QStringLiteral("INSERT INTO bso_obj (obj_id, kod_avia, start_num, end_num, pcount, type_id, doc_create_id, "
                                "doc_in_id, doc_out_id, mol_id) VALUES (")
                 + idText(doc + 100) + QStringLiteral(", '555', ") + start + QStringLiteral(", ") + start
                 + QStringLiteral(" + 10, 11, 9853, 9880, 9880, ") + d + QStringLiteral(", 9571)"));
            exec(QStringLiteral("INSERT INTO bso_obj (obj_id, kod_avia, start_num, end_num, pcount, type_id, doc_create_id, "
                                "parent_id, mol_id) VALUES (")
                 + idText(doc + 200) + QStringLiteral(", '555', ") + start + QStringLiteral(" + 1, ") + start
                 + QStringLiteral(" + 1, 1, 9853, ") + d + QStringLiteral(", ") + idText(doc + 100)
                 + QStringLiteral(", 9571)"));
        }
        if (c.blocked)
            exec(QStringLiteral("INSERT INTO bso_obj (obj_id, kod_avia, start_num, end_num, pcount, type_id, doc_create_id, "
                                "doc_in_id) VALUES (9899, '555', 3000, 3000, 1, 9853, 9880, ")
                 + idText(c.blocked) + QStringLiteral(")"));
        addSale(9901, 1001);
        addSale(9902, 2001);
        addSale(9903, 2002);
        addSale(9904, 0);
        exec(QStringLiteral("update scs_sale set doc_id = 9881 where scs_sale_id = 9901"));
        exec(QStringLiteral("update scs_sale set doc_id = 9882 where scs_sale_id in (9902, 9903)"));

        auto r = load<TpdScsReportKassir>(Report);
        const QString error = openFailure("ReturnWriteOffSales", r.get());
        if (c.blocked) {
            EXPECT_TRUE(error.startsWith(QStringLiteral("Ошибка удаления документа\r\n"))) << error.toStdString();
            EXPECT_GT(error.size(), QStringLiteral("Ошибка удаления документа\r\n").size());
        } else {
            EXPECT_EQ(error, QString());
        }
        EXPECT_EQ(rows(QStringLiteral("bso_doc where doc_id = 9881")), c.lowerGone ? 0 : 1);
        EXPECT_EQ(rows(QStringLiteral("bso_doc where doc_id = 9882")), c.higherGone ? 0 : 1);
        // The sales lose their document in one statement before any is deleted.
        EXPECT_EQ(rows(QStringLiteral("scs_sale where doc_id is not null")), 0);
        if (!c.blocked) {
            // The cut children are gone and their parents hold their blanks again.
            EXPECT_EQ(rows(QStringLiteral("bso_obj where obj_id in (10081, 10082)")), 0);
            EXPECT_EQ(rows(QStringLiteral("bso_obj where obj_id in (9981, 9982) and doc_out_id is null")), 2);
        }
        rollback();
    }
}

// --- DeleteRefundRKO -----------------------------------------------------------------------------

// The status a refund order is given after the close, and the reopening's refusal (none: the
// order is still as the close made it).
const struct
{
    int status;
    const char *error;
} RefundOrderStatuses[] = {{5, nullptr},
                           {2, "Статус документа отличается от импортированного"},
                           {3, "Статус документа отличается от импортированного"},
                           {4, "Статус документа отличается от импортированного"},
                           {6, "Статус документа отличается от импортированного"}};

TEST_F(ScsOfficeOpen, ARefundOrderIsDeletedWithItsLinesOnlyWhileStillAsTheCloseMadeIt)
{
    // Two USD refunds of 12.50 and 7.50 in cash share one outgoing order of 20. Posted (6), the
    // order is refused like a closed one: its deletion would lose what was posted from it.
    for (const auto &c : RefundOrderStatuses) {
        SCOPED_TRACE(c.status);
        addReport(Report, Mol, 11, 2);
        addSale(9901, 5550000001, OpRefund);
        addPay(9951, 9901, PayCa, 12.5);
        addSale(9902, 5550000002, OpRefund);
        addPay(9952, 9902, PayCa, 7.5);
        addSale(9903, 5550000003);
        addPay(9953, 9903, PayCa, 40);
        closeReport("CreateRefundRKO");
        ASSERT_EQ(rows(QStringLiteral("fin_money_doc")), 1);
        ASSERT_EQ(rows(QStringLiteral("fin_money_doc_contract")), 2);
        exec(QStringLiteral("update fin_money_doc set status = ") + QString::number(c.status));

        auto r = load<TpdScsReportKassir>(Report);
        const QString error = openFailure("DeleteRefundRKO", r.get());
        EXPECT_EQ(error, c.error ? QString::fromUtf8(c.error) : QString());
        EXPECT_EQ(rows(QStringLiteral("fin_money_doc")), c.error ? 1 : 0);
        EXPECT_EQ(rows(QStringLiteral("fin_money_doc_contract")), c.error ? 2 : 0);
        rollback();
    }
}

TEST_F(ScsOfficeOpen, AnOrderOfARefundWithoutCashIsFoundByItsRefundAndGoesOnlyWhileStillAsTheCloseMadeIt)
{
    // A USD refund of 30 paid back to the card: the close makes it an order of 0 without a line,
    // linked to the refund. Moved on in the finance desk it is refused as an order with lines.
    for (const auto &c : RefundOrderStatuses) {
        SCOPED_TRACE(c.status);
        addReport(Report, Mol, 11, 2);
        addSale(9901, 5550000001, OpRefund);
        addPay(9951, 9901, PayCc, 30, "7005");
        closeReport("CreateRefundRKO");
        ASSERT_EQ(rows(QStringLiteral("fin_money_doc where parent_doc_id = 9901 and psum = 0")), 1);
        ASSERT_EQ(rows(QStringLiteral("fin_money_doc_contract")), 0);
        exec(QStringLiteral("update fin_money_doc set status = ") + QString::number(c.status));

        auto r = load<TpdScsReportKassir>(Report);
        EXPECT_EQ(openFailure("DeleteRefundRKO", r.get()), c.error ? QString::fromUtf8(c.error) : QString());
        EXPECT_EQ(rows(QStringLiteral("fin_money_doc")), c.error ? 1 : 0);
        rollback();
    }

    // Beside an EUR order of 30 with its line both go; an empty document linked to a sale (not
    // a refund) of the report is none of the refunds' orders and stays. A second close makes
    // the two orders again, no more.
    addReport(Report, Mol, 11, 2);
    addSale(9901, 5550000001, OpRefund);
    addPay(9951, 9901, PayCc, 30, "7005");
    addSale(9902, 5550000002, OpRefund, Eur);
    addPay(9952, 9902, PayCa, 30, nullptr, Eur);
    addSale(9903, 5550000003);
    addPay(9953, 9903, PayCa, 40);
    exec(QStringLiteral("INSERT INTO fin_money_doc (money_doc_id, status, parent_doc_id, psum) VALUES (9981, 5, 9903, 0)"));
    closeReport("CreateRefundRKO");
    ASSERT_EQ(rows(QStringLiteral("fin_money_doc")), 3);
    ASSERT_EQ(rows(QStringLiteral("fin_money_doc_contract where parent_id = 9902 and psum_out = 30")), 1);
    auto r = load<TpdScsReportKassir>(Report);
    EXPECT_EQ(openFailure("DeleteRefundRKO", r.get()), QString());
    EXPECT_EQ(rows(QStringLiteral("fin_money_doc")), 1);
    EXPECT_EQ(rows(QStringLiteral("fin_money_doc where money_doc_id = 9981")), 1);
    EXPECT_EQ(rows(QStringLiteral("fin_money_doc_contract")), 0);
    closeReport("CreateRefundRKO");
    EXPECT_EQ(rows(QStringLiteral("fin_money_doc")), 3);
    rollback();
}

// --- ClearMoneyKassir ----------------------------------------------------------------------------

TEST_F(ScsOfficeOpen, TheCashRestsStayAndACashBookKeepsTheReportClosed)
{
    addReport(Report, Mol, 11, 2);
    addRow(9981, Report, Usd, 100, 130);
    const QString before = rowsText({QStringLiteral("scs_money_kassir")});
    auto r = load<TpdScsReportKassir>(Report);
    EXPECT_EQ(openFailure("ClearMoneyKassir", r.get()), QString());
    EXPECT_EQ(rowsText({QStringLiteral("scs_money_kassir")}), before);

    exec(QStringLiteral("INSERT INTO scs_money_kassa_book (scs_money_kassa_book_id, currency_id, dat, status, num) "
                        "VALUES (9991, 9601, '2024-03-11', 1, 1)"));
    addRow(9982, Report, Eur, 0, 10, 9991);
    auto booked = load<TpdScsReportKassir>(Report);
    EXPECT_EQ(openFailure("ClearMoneyKassir", booked.get()),
              QStringLiteral("Пересчет невозможен. Сформирована кассовая книга"));
}

// --- OpenScsReport -------------------------------------------------------------------------------

class ScsOfficeOpenPrimary : public ScsOfficeOpen
{
protected:
    void SetUp() override
    {
        ScsOfficeOpen::SetUp();
        addClosedReportAndAnother(1);
    }
    void addPrimary(qint64 docId, qint64 sourceId, int status)
    {
        exec(QStringLiteral("INSERT INTO fin_primary_doc (primary_doc_id, doc_id, flow_process_in_id, status, dat_reg, "
                            "num_reg) VALUES (")
             + idText(docId) + QStringLiteral(", ") + idText(sourceId) + QStringLiteral(", 9520, ")
             + QString::number(status) + QStringLiteral(", '2024-03-11', 11)"));
        exec(QStringLiteral("INSERT INTO fin_primary_doc_detail (primary_doc_detail_id, primary_doc_id, currency_id, psum) "
                            "VALUES (")
             + idText(docId + 50) + QStringLiteral(", ") + idText(docId) + QStringLiteral(", 9601, 25)"));
    }
};

TEST_F(ScsOfficeOpenPrimary, ImportedPrimaryDocumentsAreReopenedAndDeletedAndNoneMeansNothing)
{
    auto empty = load<TpdScsReportKassir>(Report);
    EXPECT_EQ(openFailure("OpenScsReport", empty.get()), QString());
    EXPECT_TRUE(shown.isEmpty());

    addPrimary(9841, Report, 5);
    addPrimary(9842, Report, 5);
    addPrimary(9843, 9702, 2); // another report's, worked on: not this report's business
    auto r = load<TpdScsReportKassir>(Report);
    EXPECT_EQ(openFailure("OpenScsReport", r.get()), QString());
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(rows(QStringLiteral("fin_primary_doc where doc_id = 9701")), 0);
    EXPECT_EQ(rows(QStringLiteral("fin_primary_doc_detail where primary_doc_id in (9841, 9842)")), 0);
    EXPECT_EQ(rows(QStringLiteral("fin_primary_doc where primary_doc_id = 9843 and status = 2")), 1);
}

TEST_F(ScsOfficeOpenPrimary, APrimaryDocumentWorkedOnIsShownAndTheReportStaysClosed)
{
    // Through the engine: the refusal is shown once, the reopening ends silently and neither the
    // report nor its documents change.
    processRow(9991, ProcKassir, TpdProcessOut::KindOpen, "OpenScsReport");
    addPrimary(9841, Report, 5);
    addPrimary(9842, Report, 2);
    session->Commit();
    auto r = load<TpdScsReportKassir>(Report);
    bool aborted = false;
    QString loud;
    try {
        r->OpenDoc();
    } catch (const EAbort &) {
        aborted = true;
    } catch (const EFWError &e) {
        loud = e.message();
    }
    session->Rollback(); // what the caller of a failed reopening does
    EXPECT_TRUE(aborted);
    EXPECT_EQ(loud, QString());
    EXPECT_EQ(shown, QStringList {QStringLiteral("Созданные по данному документу документы не импортированы.\r\n"
                                                 "Возобновление работы с документом невозможно")});
    EXPECT_EQ(value(QStringLiteral("select status from scs_report_to_airline where scs_report_to_airline_id = 9701")).toInt(),
              2);
    EXPECT_EQ(rows(QStringLiteral("fin_primary_doc where doc_id = 9701")), 2);
    EXPECT_EQ(rows(QStringLiteral("fin_primary_doc where primary_doc_id = 9841 and status = 5")), 1);
}

// --- DeleteCCChecks ------------------------------------------------------------------------------

TEST_F(ScsOfficeOpen, CreditChecksGoWithTheirRecordsUnlessTheBankHasPaid)
{
    // Card payments on checks 7001 (60 + 15 of two sales) and 7002 (40).
    addReport(Report, Mol, 11, 1);
    addSale(9901, 5550000001);
    addPay(9951, 9901, PayCc, 60, "7001");
    addSale(9902, 5550000002);
    addPay(9952, 9902, PayCc, 40, "7002");
    addPay(9953, 9902, PayCc, 15, "7001");
    addSale(9904, 5550000004);
    addPay(9954, 9904, PayCa, 10);
    closeReport("CreateCCChecks");
    ASSERT_EQ(rows(QStringLiteral("scs_sp_credit_check")), 2);
    ASSERT_EQ(rows(QStringLiteral("money_control")), 2);
    // A card payment whose check was never made, and a check of its number on another day.
    addPay(9955, 9904, PayCc, 5, "7099");
    addCheck(9969, "7099", "2024-03-01");
    commit();

    // A bank statement line paid against the record of 7002.
    const QString record2 = QStringLiteral("(select money_control_id from scs_sp_credit_check where num_credit_check = "
                                           "'7002')");
    exec(QStringLiteral("INSERT INTO fin_money_doc (money_doc_id, status, currency_id, dat) VALUES (9885, 2, 9601, "
                        "'2024-03-12')"));
    exec(QStringLiteral("INSERT INTO fin_money_doc_contract (money_doc_contract_id, money_doc_id, money_control_id, "
                        "psum_in, psum_out) VALUES (9886, 9885, ")
         + record2 + QStringLiteral(", 40, 0)"));
    auto paid = load<TpdScsReportKassir>(Report);
    EXPECT_EQ(openFailure("DeleteCCChecks", paid.get()),
              QStringLiteral("Возобновление работы невозможно\r\nПроизошла оплата по кредитному чеку № 7002"));
    rollback();

    auto r = load<TpdScsReportKassir>(Report);
    EXPECT_EQ(openFailure("DeleteCCChecks", r.get()), QString());
    EXPECT_EQ(rows(QStringLiteral("scs_sp_credit_check")), 1);
    EXPECT_EQ(rows(QStringLiteral("scs_sp_credit_check where scs_sp_credit_check_id = 9969")), 1);
    EXPECT_EQ(rows(QStringLiteral("money_control")), 0);
}

// --- DeleteAddDocument ---------------------------------------------------------------------------

// An agent invoice No 15 with two ticket lines and two payment lines (cash 100, card 50): the
// sale of 9901 is paid by one cash payment of 60 (commission sum 60), that of 9902 by cash 30
// and card 10. Cash paid 100 - cash sold alone 60 - the lines' cash 60 + 30 = -50: the close
// made a correcting sale of 50.
class ScsOfficeOpenAgent : public ScsOfficeOpen
{
protected:
    void SetUp() override
    {
        ScsOfficeOpen::SetUp();
        SetConstValue(session, QStringLiteral("FLOW_KORRECT"), idText(ProcKorrect));
        SetConstValue(session, QStringLiteral("FLOW_DOP_USLUGI"), idText(ProcDop));
        exec(QStringLiteral("INSERT INTO scs_sp_account (scs_sp_account_id, flow_process_in_id, status, num, dat, "
                            "currency_id, course, org_id) VALUES (9791, 9509, 1, 15, '2024-03-05', 9601, 1, 9302)"));
        addReport(Report, Mol, 11);
        addSale(9901, 5550000001);
        addPay(9951, 9901, PayCa, 60);
        addSale(9902, 5550000002);
        addPay(9952, 9902, PayCa, 30);
        addPay(9953, 9902, PayCc, 10, "7001");
        exec(QStringLiteral("update scs_sale set psum_spkomis = 60 where scs_sale_id = 9901"));
        exec(QStringLiteral("update scs_sale set psum_spkomis = 40 where scs_sale_id = 9902"));
        for (const auto &[line, pay] : {std::pair {9771, 9951}, std::pair {9772, 9952}})
            exec(QStringLiteral("INSERT INTO scs_sp_account_line (scs_sp_account_line_id, scs_sp_account_id, scs_pay_id) "
                                "VALUES (")
                 + idText(line) + QStringLiteral(", 9791, ") + idText(pay) + QStringLiteral(")"));
        for (const auto &[line, type, sum] : {std::tuple {9781, PayCa, 100}, std::tuple {9782, PayCc, 50}})
            exec(QStringLiteral("INSERT INTO scs_sp_account_line_oplata (scs_sp_account_line_oplata_id, scs_sp_account_id, "
                                "currency_id, psum, psum_curr_opl, kurs, scs_type_pay_id, add_dat) VALUES (")
                 + idText(line) + QStringLiteral(", 9791, 9601, ") + QString::number(sum) + QStringLiteral(", ")
                 + QString::number(sum) + QStringLiteral(", 1, ") + idText(type) + QStringLiteral(", '2024-03-06')"));
        auto invoice = load<TpdScsSpAccountAgent>(Invoice);
        close("CreateAddDocument", invoice.get());
    }
    QString made(qint64 process)
    {
        return QStringLiteral("scs_sale where flow_process_in_id = ") + idText(process);
    }
};

TEST_F(ScsOfficeOpenAgent, TheAdditionalDocumentIsDeletedWhereTheCloseLeftIt)
{
    ASSERT_EQ(rows(made(ProcKorrect)), 1);
    auto invoice = load<TpdScsSpAccountAgent>(Invoice);
    open("DeleteAddDocument", invoice.get());
    EXPECT_EQ(rows(made(ProcKorrect)), 0);
    EXPECT_EQ(rows(made(ProcDop)), 0);
    EXPECT_EQ(rows(QStringLiteral("scs_pay where scs_sale_id not in (9901, 9902)")), 0);
}

TEST_F(ScsOfficeOpenAgent, PaymentsChangedSinceTheCloseGiveACounterDocumentOfTheOppositeProcess)
{
    // Cash paid now 120: 120 - 60 - 90 = -30. No correcting sale of 30 is found; a sale of the
    // additional-services process of 30 balances it, and the one of 50 stays.
    exec(QStringLiteral("update scs_sp_account_line_oplata set psum = 120 where scs_sp_account_line_oplata_id = 9781"));
    auto invoice = load<TpdScsSpAccountAgent>(Invoice);
    open("DeleteAddDocument", invoice.get());
    EXPECT_EQ(rows(made(ProcKorrect)), 1);
    const QString counter = made(ProcDop);
    ASSERT_EQ(rows(counter), 1);
    EXPECT_EQ(number(QStringLiteral("select psum_total from ") + counter), 30);
    EXPECT_EQ(number(QStringLiteral("select psum_total_readonly from ") + counter), 30);
    EXPECT_EQ(cell(QStringLiteral("select rem from ") + counter), QStringLiteral("15"));
    EXPECT_EQ(value(QStringLiteral("select scs_report_to_kassir_id from ") + counter).toLongLong(), Report);
    const QString pays = QStringLiteral("scs_pay where scs_sale_id = (select scs_sale_id from ") + counter
        + QStringLiteral(")");
    ASSERT_EQ(rows(pays), 1);
    EXPECT_EQ(value(QStringLiteral("select scs_type_pay_id from ") + pays).toLongLong(), PayCa);
    EXPECT_EQ(number(QStringLiteral("select psum from ") + pays), 30);

    // Cash paid 150: 150 - 60 - 90 = 0, nothing to undo.
    exec(QStringLiteral("update scs_sp_account_line_oplata set psum = 150 where scs_sp_account_line_oplata_id = 9781"));
    const int before = rows(QStringLiteral("scs_sale"));
    auto balanced = load<TpdScsSpAccountAgent>(Invoice);
    open("DeleteAddDocument", balanced.get());
    EXPECT_EQ(rows(QStringLiteral("scs_sale")), before);
}

// --- DeleteSpReportKassirRunExpOnOperation -------------------------------------------------------

TEST_F(ScsOfficeOpen, EverySaleOfTheReportIsReopenedThroughTheEngine)
{
    // The sale process lists a recording open procedure and an outgoing export that queues.
    TFlowOpenFactory *factory = TFlowOpenFactory::Instance();
    if (!factory->FindItem(QStringLiteral("OpenTestRecordSale")))
        factory->RegisterProc(
            QStringLiteral("OpenTestRecordSale"),
            [](TPDObject *document, TObjectID, bool &) { openCalls() << IDToStr(document->GetID()); },
            QStringLiteral("Запись теста"), nullptr, QString());
    processRow(9991, ProcSale, TpdProcessOut::KindOpen, "OpenTestRecordSale");
    exec(QStringLiteral("INSERT INTO flow_process_out (id, type_object, process_in_id, proc_export, disable, in_ext) "
                        "VALUES (9992, 0, 9501, 'QueuedExport', 0, 0)"));
    addReport(Report, Mol, 11, 2);
    addSale(9901, 5550000001);
    addSale(9902, 5550000002);
    addSale(9903, 5550000003, OpSale, Usd, 0, 9702);
    exec(QStringLiteral("update scs_sale set status = 2 where scs_sale_id in (9901, 9903)"));
    exec(QStringLiteral("update scs_sale set status = 1 where scs_sale_id = 9902"));
    for (const qint64 sale : {9901, 9903})
        exec(QStringLiteral("INSERT INTO flow_export (id, process_out_id, doc_id) VALUES (") + idText(sale + 100)
             + QStringLiteral(", 9992, ") + idText(sale) + QStringLiteral(")"));

    auto r = load<TpdScsReportKassir>(Report);
    open("DeleteSpReportKassirRunExpOnOperation", r.get());
    // The closed sale ran its open procedure and lost its queued export; the one in work was
    // left alone; the other report's sale was not touched.
    EXPECT_EQ(openCalls(), QStringList {QStringLiteral("9901")});
    EXPECT_EQ(rows(QStringLiteral("scs_sale where scs_sale_id in (9901, 9902) and status = 1")), 2);
    EXPECT_EQ(rows(QStringLiteral("flow_export where doc_id = 9901")), 0);
    EXPECT_EQ(rows(QStringLiteral("scs_sale where scs_sale_id = 9903 and status = 2")), 1);
    EXPECT_EQ(rows(QStringLiteral("flow_export where doc_id = 9903")), 1);
}

// --- the round trip ------------------------------------------------------------------------------

// What one close or export procedure of the cashier report makes and the open procedure that
// takes it back: the procedures go into the process in this order, and each count of rows holds
// after a close and is 0 after the reopening (documents that stay empty are counted by their
// lines).
struct TRoundTripStep
{
    QStringList close;
    // Into the next process of the code: left for the open procedure to undo, not the engine.
    QList<QPair<QString, QString>> exports;
    QStringList open;
    QList<QPair<QString, int>> made;
};

// A cashier report of sales by card 60 on check 7001 and in cash 50, and a cash refund of 20,
// whose process closes, posts and reopens by the steps.
class ScsOfficeOpenRoundTrip : public ScsOfficeOpen
{
protected:
    void SetUp() override
    {
        ScsOfficeOpen::SetUp();
        addReport(Report, Mol, 11);
        addSale(9901, 5550000001);
        addPay(9951, 9901, PayCc, 60, "7001", Usd, 60, Mol, "VISA");
        addSale(9902, 5550000002);
        addPay(9952, 9902, PayCa, 50);
        addSale(9903, 5550000003, OpRefund);
        addPay(9953, 9903, PayCa, 20);
        // The blanks 555 5550000001-5550000010 arrived at the organisation's cashier, and the
        // write-off process with its numerator and reason; the report's process names its class.
        exec(QStringLiteral("UPDATE flow_process_in SET pd_class = 'TpdScsReportKassir' WHERE id = 9503"));
        exec(QStringLiteral("INSERT INTO sequences (id, name, fvalue, ftype) VALUES (9202, 'BSO_WOFF', 6, 0)"));
        exec(QStringLiteral("INSERT INTO flow_process_in (id, kod, name, pd_class, sequences_id) "
                            "VALUES (9201, 'BSOWOFF', 'Списание БСО', 'TpdBSODocOutNew', 9202)"));
        exec(QStringLiteral("INSERT INTO bso_reason_woff (ID, kod, name) VALUES (9203, '1', 'Продажа')"));
        exec(QStringLiteral("INSERT INTO bso_doc_new (bso_doc_id, status, num_reg, dat_reg, org_tgt_id, pdr_tgt_id, "
                            "mol_tgt_id) VALUES (9211, 2, 1, '2024-03-01', 9301, 9401, 9571)"));
        exec(QStringLiteral("INSERT INTO bso_doc_line (bso_line_id, doc_id, type_id, series, start_num, end_num, "
                            "start_num_str, end_num_str, length_num, pcount, cost, org_id, pdr_id, mol_id) VALUES "
                            "(9212, 9211, 9853, '555', 5550000001, 5550000010, '5550000001', '5550000010', 0, 10, "
                            "2.5, 9301, 9401, 9571)"));
        exec(QStringLiteral("INSERT INTO bso_obj_new (obj_id, bso_line_id, start_num, end_num, pcount, start_num_str, "
                            "end_num_str) VALUES (9213, 9212, 5550000001, 5550000010, 10, '5550000001', '5550000010')"));
        qint64 row = 9990;
        for (const TRoundTripStep &step : steps) {
            for (const QString &proc : step.close)
                processRow(++row, ProcKassir, TpdProcessOut::KindClose, proc.toLatin1().constData());
            for (const auto &[proc, next] : step.exports)
                processRow(++row, ProcKassir, TpdProcessOut::KindExport, proc.toLatin1().constData(),
                           next.toLatin1().constData());
            for (const QString &proc : step.open)
                processRow(++row, ProcKassir, TpdProcessOut::KindOpen, proc.toLatin1().constData());
        }
        commit();
    }

    // Closes (or reopens) the stored report as its window does: the whole run, then the commit.
    QString run(bool closing)
    {
        auto r = load<TpdScsReportKassir>(Report);
        const QString error = failure([&] { closing ? void(r->CloseDoc()) : r->OpenDoc(); });
        if (error.isEmpty())
            commit();
        else
            rollback();
        return error;
    }
    int status()
    {
        return value(QStringLiteral("select status from scs_report_to_airline where scs_report_to_airline_id = 9701"))
            .toInt();
    }
    // Every step's rows as a close leaves them (or none).
    void expectMade(bool closed, const char *when)
    {
        for (const TRoundTripStep &step : steps)
            for (const auto &[what, count] : step.made)
                EXPECT_EQ(rows(what), closed ? count : 0) << what.toStdString() << " " << when;
    }

    const QList<TRoundTripStep> steps = {
        {{QStringLiteral("CreateCCChecks")},
         {},
         {QStringLiteral("DeleteCCChecks")},
         {{QStringLiteral("scs_sp_credit_check"), 1}, {QStringLiteral("money_control"), 1}}},
        {{QStringLiteral("CreateRefundRKO")},
         {},
         {QStringLiteral("DeleteRefundRKO")},
         {{QStringLiteral("fin_money_doc"), 1}, {QStringLiteral("fin_money_doc_contract"), 1}}},
        {{},
         {{QStringLiteral("ExportSpReportCAP"), QStringLiteral("PD")},
          {QStringLiteral("ExportSpReportCCP"), QStringLiteral("PDC")}},
         {QStringLiteral("OpenScsReport")},
         {{QStringLiteral("fin_primary_doc"), 2}, {QStringLiteral("fin_primary_doc_detail"), 2}}},
        // The two sold blanks in one range; the write-off document stays, empty, after the
        // reopening, and the second close writes them off by a new one.
        {{},
         {{QStringLiteral("WriteOffSales"), QStringLiteral("BSOWOFF")}},
         {QStringLiteral("DeleteBSOLines")},
         {{QStringLiteral("bso_doc_line where start_num = 5550000001 and end_num = 5550000002 and doc_id in "
                          "(select bso_doc_id from bso_doc_new where doc_id = 9701)"),
           1},
          {QStringLiteral("bso_obj_new where doc_out_id in (select bso_doc_id from bso_doc_new where doc_id = 9701)"), 1}}},
    };
};

TEST_F(ScsOfficeOpenRoundTrip, AReopenedReportKeepsNothingOfItsCloseAndASecondCloseMakesItAgain)
{
    ASSERT_EQ(run(true), QString());
    EXPECT_EQ(status(), 2);
    expectMade(true, "after the close");

    ASSERT_EQ(run(false), QString());
    EXPECT_EQ(status(), 1);
    EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('|')).toStdString();
    expectMade(false, "after the reopening");

    ASSERT_EQ(run(true), QString());
    EXPECT_EQ(status(), 2);
    expectMade(true, "after the second close");
}

TEST_F(ScsOfficeOpenRoundTrip, AReopeningRefusedHalfwayLeavesTheCloseWhole)
{
    // The credit checks go first; then the refund order, closed in the finance desk since,
    // refuses: after the caller's rollback the checks are back and the report is closed.
    ASSERT_EQ(run(true), QString());
    exec(QStringLiteral("update fin_money_doc set status = 2"));
    commit();
    EXPECT_EQ(run(false), QStringLiteral("Статус документа отличается от импортированного"));
    EXPECT_EQ(status(), 2);
    expectMade(true, "after the refused reopening");
}

} // namespace scs_office_open_tests
