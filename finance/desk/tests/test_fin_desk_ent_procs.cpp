// The enterprise close and open procedures run by name through the flow factories on Firebird:
// accounts for work, received invoices and salary accruals on the debt-control balance, and the
// checks that refuse a close or an open.
#include "fin_desk_fixture.h"

#include <finance/desk/fin_desk_ent_procs.h>
#include <finance/model/fin_account.h>
#include <finance/model/fin_ent_accounts_doc.h>
#include <finance/model/fin_ent_accounts_line.h>
#include <finance/model/fin_ent_order.h>
#include <finance/model/fin_pd_money_doc.h>
#include <finance/model/fin_salary.h>

#include <flow/flow_factory.h>
#include <flow/flow_pd_task.h>

#include <core/model/fw.h>

#include <memory>

using zelmar::testing::FinDeskTest;

namespace {

class FinDeskEntProcsTest : public FinDeskTest
{
protected:
    void SetUp() override
    {
        FinDeskTest::SetUp();
        process = addProcess(QStringLiteral("ACC"), QStringLiteral("TpdFinEntAccountsDocBn"));
        // Putting on the balance asks the process for its task.
        auto *task = new TpdTask(process);
        task->SetKod(QStringLiteral("ACC"));
        task->SetName(QStringLiteral("Счета"));
        task->Save();
        process->SetTaskID(task->GetID());
        process->SetModified(true);
        process->Save();
    }

    template<class T>
    void store(T *doc)
    {
        doc->SetFlowProcessInID(process->GetID());
        doc->SetModified(true);
        doc->Save();
    }

    // Account "АБ" 15 of 05.03.2024 to 9302 for 200 + VAT 40, marked hidden.
    TpdFinEntAccountsDocBn *account()
    {
        auto *doc = new TpdFinEntAccountsDocBn(session);
        doc->SetDat(day(5, 3, 2024));
        doc->SetNum(15);
        doc->SetBlankSerie(QStringLiteral("АБ"));
        doc->SetOrgId(id(9302));
        doc->SetPsum(200);
        doc->SetPsumNds(40);
        doc->SetPsumSNds(240);
        doc->SetX(1);
        store(doc);
        return doc;
    }
    // A payment holds the record: a child record of it carries a document.
    void pay(TObjectID record)
    {
        exec(QStringLiteral("insert into money_control (money_control_id, parent_id, id_account, psum_account, "
                            "psum_ost) values (%1, %2, 555, 0, 0)")
                 .arg(8100 + record.toInt())
                 .arg(record.toInt()));
    }
    QVariant recordColumn(TObjectID record, const char *column)
    {
        return value(QStringLiteral("select %1 from money_control where money_control_id = %2")
                         .arg(QLatin1String(column))
                         .arg(record.toInt()));
    }
    QVariant accountLink(TpdFinEntAccountsDoc *doc)
    {
        return value(QStringLiteral("select money_control_id from fin_ent_accounts_doc where "
                                    "fin_ent_accounts_doc_id = %1")
                         .arg(doc->GetID().toInt()));
    }

    TpdFinProcessIn *process = nullptr; // owned by the session, as every object the tests make
};

TEST_F(FinDeskEntProcsTest, EveryProcedureIsRegisteredWithItsCaptionClassAndRevision)
{
    const struct
    {
        bool close;
        const char *name, *cls, *caption;
    } procs[] = {
        {true, "CloseFinSalary", "TpdFinSalary", "Начисление ЗП"},
        {true, "CloseEntAccount", "TpdFinAccount", "Поставить на баланс кредитора"},
        {true, "CloseAccountSale", "TpdFinAccountSale", "Поставить на баланс дебетора"},
        {true, "CloseAccountsDocBn", "TpdFinEntAccountsDocBn", "Задолженность по счетам клиентов"},
        {true, "CloseChek", "TpdFinAccount", "Проверить даты"},
        {false, "OpenFinSalary", "TpdFinSalary", "Задолженность по начислению з/п"},
        {false, "OpenEntAccount", "TpdFinAccount", "Снять с баланса"},
        {false, "CloseAccountsDocBn", "TpdFinEntAccountsDocBn", "Задолженность по счетам клиентов"},
        {false, "CanOpenFinMoneyDoc", "TpdFinMoneyDoc2", "Открытие фин. документов"},
        {false, "OpenFinOrder", "TpdFinEntOrder", "Проверить линии в счете"},
    };
    for (const auto &p : procs) {
        SCOPED_TRACE(p.name);
        TFlowProcFactory *factory = p.close ? static_cast<TFlowProcFactory *>(TFlowCloseFactory::Instance())
                                            : static_cast<TFlowProcFactory *>(TFlowOpenFactory::Instance());
        int found = 0;
        for (int i = 0; i < factory->Count(); ++i)
            found += factory->Name(i) == QLatin1String(p.name);
        EXPECT_EQ(found, 1);
        const TFlowItem *item = factory->FindItem(QLatin1String(p.name));
        ASSERT_TRUE(item);
        EXPECT_EQ(item->Caption, QString::fromUtf8(p.caption));
        EXPECT_EQ(item->Revision, QLatin1String("$Revision:1.0$"));
        ASSERT_TRUE(item->PDClass);
        EXPECT_STREQ(item->PDClass->className(), p.cls);
    }
}

TEST_F(FinDeskEntProcsTest, ClosingAnAccountForWorkPutsItsSumWithVatOnTheBalanceAsADebit)
{
    TpdFinEntAccountsDocBn *doc = account();
    close("CloseAccountsDocBn", doc, process->GetID());

    const TObjectID record = doc->MoneyControlId();
    ASSERT_FALSE(record.isNull());
    EXPECT_EQ(accountLink(doc).toLongLong(), record.toInt());
    EXPECT_EQ(recordColumn(record, "type_dk").toInt(), 1);
    EXPECT_DOUBLE_EQ(recordColumn(record, "psum_account").toDouble(), -240);
    EXPECT_EQ(recordColumn(record, "num_doc").toString(), QStringLiteral("АБ 15"));
    EXPECT_EQ(recordColumn(record, "info").toString(), QStringLiteral("15 05.03.2024"));
    EXPECT_EQ(recordColumn(record, "x").toDouble(), 1);
    EXPECT_EQ(recordColumn(record, "org_id").toLongLong(), 9302);
    EXPECT_EQ(recordColumn(record, "currency_id").toLongLong(), Byn);
    EXPECT_EQ(recordColumn(record, "id_account").toLongLong(), doc->GetID().toInt());
}

TEST_F(FinDeskEntProcsTest, ReopeningAnAccountForWorkTakesItOffTheBalanceUnlessAPaymentHoldsIt)
{
    // Nothing paid: the record goes and the account loses its link.
    TpdFinEntAccountsDocBn *unpaid = account();
    close("CloseAccountsDocBn", unpaid, process->GetID());
    const TObjectID gone = unpaid->MoneyControlId();
    open("CloseAccountsDocBn", unpaid, process->GetID());
    EXPECT_TRUE(unpaid->MoneyControlId().isNull());
    EXPECT_TRUE(accountLink(unpaid).isNull());
    EXPECT_EQ(count(QStringLiteral("select count(*) from money_control where money_control_id = %1").arg(gone.toInt())),
              0);

    // Paid: refused before anything changes; the account keeps its record and its debt.
    TpdFinEntAccountsDocBn *paid = account();
    close("CloseAccountsDocBn", paid, process->GetID());
    const TObjectID record = paid->MoneyControlId();
    pay(record);
    EXPECT_EQ(openRefusal("CloseAccountsDocBn", paid, process->GetID()),
              QStringLiteral("Невозможно возобновить работу с документом. По счету была оплата"));
    EXPECT_EQ(paid->MoneyControlId(), record);
    EXPECT_EQ(accountLink(paid).toLongLong(), record.toInt());
    EXPECT_DOUBLE_EQ(recordColumn(record, "psum_account").toDouble(), -240);
    EXPECT_EQ(recordColumn(record, "id_account").toLongLong(), paid->GetID().toInt());
}

TEST_F(FinDeskEntProcsTest, AReceivedInvoiceGoesOnTheBalanceAsACreditAndAPaymentKeepsItThere)
{
    auto *invoice = new TpdFinAccount(session);
    invoice->SetDat(day(5, 3, 2024));
    invoice->SetNumReg(QStringLiteral("15/A"));
    invoice->SetOrgFromId(id(9302));
    invoice->SetCurrencyId(id(Byn));
    invoice->SetPsum(100);
    invoice->SetPsumNds(20);
    invoice->SetRem(QStringLiteral("Бумага"));
    store(invoice);
    close("CloseEntAccount", invoice, process->GetID());

    const TObjectID record = invoice->MoneyControlID();
    ASSERT_FALSE(record.isNull());
    EXPECT_EQ(recordColumn(record, "type_dk").toInt(), 2);
    EXPECT_DOUBLE_EQ(recordColumn(record, "psum_account").toDouble(), 120);
    EXPECT_EQ(recordColumn(record, "num_doc").toString(), QStringLiteral("15/A"));
    EXPECT_EQ(recordColumn(record, "info").toString(), QStringLiteral("Бумага"));
    EXPECT_EQ(recordColumn(record, "org_id").toLongLong(), 9302);

    pay(record);
    EXPECT_EQ(openRefusal("OpenEntAccount", invoice, process->GetID()),
              QStringLiteral("По счёту была оплата. Возобновить работу с документом невозможно"));
    EXPECT_EQ(invoice->MoneyControlID(), record);
    EXPECT_EQ(value(QStringLiteral("select money_control_id from fin_account where acc_id = %1")
                        .arg(invoice->GetID().toInt()))
                  .toLongLong(),
              record.toInt());
    EXPECT_DOUBLE_EQ(recordColumn(record, "psum_account").toDouble(), 120);
}

TEST_F(FinDeskEntProcsTest, TheCheckOfDatesWantsARegistrationDateNotBeforeTheInvoiceDate)
{
    const struct
    {
        TDateTime datWire;
        bool refused;
    } cases[] = {
        {TDateTime(), true},
        {day(4, 3, 2024), true},
        {day(5, 3, 2024), false},
        {day(6, 3, 2024), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.datWire.value);
        auto *invoice = new TpdFinAccount(session);
        invoice->SetDat(day(5, 3, 2024));
        invoice->SetDatWire(c.datWire);
        EXPECT_EQ(closeRefusal("CloseChek", invoice),
                  c.refused ? QStringLiteral("Неправильное заполнение дат") : QString());
    }
}

TEST_F(FinDeskEntProcsTest, AMoneyDocumentMadeAutomaticallyCannotBeOpened)
{
    const struct
    {
        qint64 parent, pay;
        bool refused;
    } cases[] = {{0, 0, false}, {77, 0, true}, {0, 78, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.parent + c.pay);
        auto *doc = new TpdFinMoneyDoc2(session);
        doc->SetParentDocId(c.parent ? id(c.parent) : TObjectID());
        doc->SetDocIDPay(c.pay ? id(c.pay) : TObjectID());
        EXPECT_EQ(openRefusal("CanOpenFinMoneyDoc", doc),
                  c.refused ? QStringLiteral("Документ не может быть открыт - он создан автоматически") : QString());
    }
}

TEST_F(FinDeskEntProcsTest, AnOrderWithALineInAnAccountCannotBeOpened)
{
    auto *order = new TpdFinEntOrder(session);
    order->SetDat(day(5, 3, 2024));
    store(order);
    auto *line = static_cast<TpdFinEntAccountsLine *>(order->GetOrderLines()->AddNew());
    line->SetFinOrderId(order->GetID());
    line->SetKol(1);
    line->SetModified(true);
    line->Save();
    EXPECT_EQ(openRefusal("OpenFinOrder", order), QString());

    TpdFinEntAccountsDocBn *doc = account();
    line->SetDocId(doc->GetID());
    line->SetModified(true);
    line->Save();
    EXPECT_EQ(openRefusal("OpenFinOrder", order), QStringLiteral("Линии документа включены в счет."));
}

TEST_F(FinDeskEntProcsTest, ASalaryAccrualGoesOnTheBalanceAsACreditWithItsPeriodYearFirst)
{
    auto *salary = new TpdFinSalary(session);
    salary->SetDat(day(1, 3, 2024));
    salary->SetDatEnd(day(31, 3, 2024));
    salary->SetNum(7);
    salary->SetOrgId(id(9301));
    salary->SetCurrencyId(id(Byn));
    salary->SetPSumFin(850.5);
    store(salary);
    PutSalaryOnBalance(salary);

    const TObjectID record = salary->MoneyControlID();
    ASSERT_FALSE(record.isNull());
    EXPECT_EQ(value(QStringLiteral("select money_control_id from fin_salary where fin_salary_id = %1")
                        .arg(salary->GetID().toInt()))
                  .toLongLong(),
              record.toInt());
    EXPECT_EQ(recordColumn(record, "type_dk").toInt(), 2);
    EXPECT_DOUBLE_EQ(recordColumn(record, "psum_account").toDouble(), 850.5);
    EXPECT_EQ(recordColumn(record, "info").toString(), QStringLiteral("2024.03"));
    EXPECT_EQ(recordColumn(record, "num_doc").toString(), QStringLiteral("7"));
    EXPECT_EQ(recordColumn(record, "org_sobstv_id").toLongLong(), 9301);

    pay(record);
    EXPECT_EQ(openRefusal("OpenFinSalary", salary, process->GetID()),
              QStringLiteral("По счёту была оплата. Возобновить работу с документом невозможно"));
    EXPECT_EQ(salary->MoneyControlID(), record);
}

} // namespace
