// The enterprise close and open procedures run by name through the flow factories on Firebird:
// accounts for work, received invoices and salary accruals on the debt-control balance, and the
// checks that refuse a close or an open.
#include "fin_desk_fixture.h"

#include <finance/desk/fin_desk_ent_export.h>
#include <finance/desk/fin_desk_ent_procs.h>
#include <finance/model/fin_account.h>
#include <finance/model/fin_ent_accounts_doc.h>
#include <finance/model/fin_ent_accounts_line.h>
#include <finance/model/fin_ent_contract.h>
#include <finance/model/fin_ent_order.h>
#include <finance/model/fin_money_line2.h>
#include <finance/model/fin_pd_money_doc.h>
#include <finance/model/fin_settings.h>
#include <finance/model/fin_proforma.h>
#include <finance/model/fin_salary.h>

#include <flow/flow_factory.h>
#include <flow/flow_pd_task.h>

#include <core/model/fw.h>

#include <QStringList>

#include <memory>

using zelmar::testing::FinDeskTest;

namespace {

// Gives each test a process with its own task, plus helpers that store a document in that process,
// imitate a payment and read rows back with plain SQL. A typical test builds a document, closes or
// opens it by the name of a registered procedure, then compares the object in memory with the
// stored rows. A refusal is checked by its exact message, and an empty string means the procedure
// let the document through.
class FinDeskEntProcsTest : public FinDeskTest
{
protected:
    // The process is made first because the task is constructed from it. The process is then saved
    // again, this time with the link to the task.
    void SetUp() override
    {
        FinDeskTest::SetUp();
        process = addProcess(QStringLiteral("ACC"), QStringLiteral("TpdFinEntAccountsDocBn"));
        // Putting on the balance asks the process for its task.
        auto *task = new TpdTask(process);
        task->SetKod(QStringLiteral("ACC"));
        task->SetName(QStringLiteral("Счета"));
        task->Save();
        // The task is saved before the process takes its id, so the process row never refers to a
        // task that is not stored yet.
        process->SetTaskID(task->GetID());
        process->SetModified(true);
        process->Save();
    }

    // A template, so it takes any document class that has these three methods without asking for a
    // common base. It needs the process made in SetUp, and it may be called again on the same
    // document to store a later change, as the contract test does.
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
        // Each call makes a separate document with the same series, number and sums, so a test can
        // hold an unpaid and a paid account side by side and tell them apart by id.
        auto *doc = new TpdFinEntAccountsDocBn(session);
        doc->SetDat(day(5, 3, 2024));
        doc->SetNum(15);
        doc->SetBlankSerie(QStringLiteral("АБ"));
        doc->SetOrgId(id(9302));
        // The three sums are set independently, so they have to be kept consistent by hand: 200 +
        // 40 = 240. The tests expect the balance record to carry the 240, not the 200.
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
        // The child's id is derived from the parent's, for example 8107 for record 7, so a second
        // call for the same record would repeat the id. Both sums are zero: the procedures must
        // refuse because the child exists and names a document, whatever the amount.
        exec(QStringLiteral("insert into money_control (money_control_id, parent_id, id_account, psum_account, "
                            "psum_ost) values (%1, %2, 555, 0, 0)")
                 .arg(8100 + record.toInt())
                 .arg(record.toInt()));
    }
    // Reads the stored row, not an object, so it shows what the procedure really wrote. The column
    // name is pasted into the SQL text as it is and must therefore be a valid column of
    // money_control.
    QVariant recordColumn(TObjectID record, const char *column)
    {
        return value(QStringLiteral("select %1 from money_control where money_control_id = %2")
                         .arg(QLatin1String(column))
                         .arg(record.toInt()));
    }
    // The link as stored in the account's own row. Tests compare it with MoneyControlId(), since
    // the object and the table could differ if a procedure changed just one of them.
    QVariant accountLink(TpdFinEntAccountsDoc *doc)
    {
        return value(QStringLiteral("select money_control_id from fin_ent_accounts_doc where "
                                    "fin_ent_accounts_doc_id = %1")
                         .arg(doc->GetID().toInt()));
    }

    TpdFinProcessIn *process = nullptr; // owned by the session, as every object the tests make
};

TEST_F(FinDeskEntProcsTest, EveryProcedureIsRegisteredInOrderWithItsCaptionClassAndRevision)
{
    // The order of rows matters: within one factory letter they stand in the expected order of
    // registration. CreateMoneyDoc2Vz and CloseAccountsDocBn appear under both 'c' and 'o',
    // because closing and opening look the same name up in different factories.
    const struct
    {
        char factory; // c close, e export, o open
        const char *name, *cls, *caption;
    } procs[] = {
        {'c', "CloseFinSalary", "TpdFinSalary", "Начисление ЗП"},
        {'c', "CloseEntAccount", "TpdFinAccount", "Поставить на баланс кредитора"},
        {'c', "CloseAccountSale", "TpdFinAccountSale", "Поставить на баланс дебетора"},
        {'c', "CreateContractParented", "TpdFinEntContract", "Создание договора"},
        {'c', "CreateMoneyDoc2Vz", "TpdFinMoneyDoc2", "Взаимозачет"},
        {'c', "CloseAccountsDocBn", "TpdFinEntAccountsDocBn", "Задолженность по счетам клиентов"},
        {'c', "CloseChek", "TpdFinAccount", "Проверить даты"},
        {'c', "CloseProforma", "TpdFinProforma", "Поставить на баланс"},
        {'e', "ExportAccount", "TpdFinAccount", "П/Д по счету поставщика"},
        {'e', "ExportAccountSale", "TpdFinAccountSale", "П/Д по счету клиенту"},
        {'o', "OpenFinSalary", "TpdFinSalary", "Задолженность по начислению з/п"},
        {'o', "OpenEntAccount", "TpdFinAccount", "Снять с баланса"},
        {'o', "CreateMoneyDoc2Vz", "TpdFinMoneyDoc2", "Взаимозачет"},
        {'o', "CloseAccountsDocBn", "TpdFinEntAccountsDocBn", "Задолженность по счетам клиентов"},
        {'o', "CanOpenFinMoneyDoc", "TpdFinMoneyDoc2", "Открытие фин. документов"},
        {'o', "OpenProforma", "TpdFinProforma", "Снять с баланса"},
        {'o', "OpenFinOrder", "TpdFinEntOrder", "Проверить линии в счете"},
    };
    // The casts bring three different factory classes to their common base, without which the
    // conditional expression would have no single type. A letter other than 'c' or 'e' falls
    // through to the open factory.
    const auto factoryOf = [](char kind) {
        return kind == 'c'   ? static_cast<TFlowProcFactory *>(TFlowCloseFactory::Instance())
               : kind == 'e' ? static_cast<TFlowProcFactory *>(TFlowExportFactory::Instance())
                             : static_cast<TFlowProcFactory *>(TFlowOpenFactory::Instance());
    };
    for (char kind : {'c', 'e', 'o'}) {
        SCOPED_TRACE(kind);
        QStringList expected;
        for (const auto &p : procs)
            if (p.factory == kind)
                expected << QLatin1String(p.name);
        // Collects just the names the table knows, in the factory's own order, so procedures
        // registered by other code do not disturb the comparison. A missing, repeated or misplaced
        // name makes the two lists differ.
        QStringList registered;
        TFlowProcFactory *factory = factoryOf(kind);
        for (int i = 0; i < factory->Count(); ++i)
            if (expected.contains(factory->Name(i)))
                registered << factory->Name(i);
        EXPECT_EQ(registered, expected);
    }
    for (const auto &p : procs) {
        SCOPED_TRACE(p.name);
        TFlowProcFactory *factory = factoryOf(p.factory);
        // Each comparison adds 0 or 1. Counting per procedure makes the failure name the one that
        // is missing or registered twice, which the list comparison above shows less directly.
        int found = 0;
        for (int i = 0; i < factory->Count(); ++i)
            found += factory->Name(i) == QLatin1String(p.name);
        EXPECT_EQ(found, 1);
        const TFlowItem *item = factory->FindItem(QLatin1String(p.name));
        // The assertion leaves the test before a null item is dereferenced; the one on PDClass
        // below does the same for the class name.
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

    // Closing leaves the id of the new record in the object. The assertion stops the test here if
    // there is none, because the queries below are built from this id.
    const TObjectID record = doc->MoneyControlId();
    ASSERT_FALSE(record.isNull());
    EXPECT_EQ(accountLink(doc).toLongLong(), record.toInt());
    EXPECT_EQ(recordColumn(record, "type_dk").toInt(), 1);
    // A debit is stored with type_dk 1 and a negative sum: -(200 + 40) = -240. The credits in the
    // later tests have type_dk 2 and a positive sum.
    EXPECT_DOUBLE_EQ(recordColumn(record, "psum_account").toDouble(), -240);
    // The document number joins the blank series and the number, while the info text joins the
    // number and the date without the series.
    EXPECT_EQ(recordColumn(record, "num_doc").toString(), QStringLiteral("АБ 15"));
    EXPECT_EQ(recordColumn(record, "info").toString(), QStringLiteral("15 05.03.2024"));
    EXPECT_EQ(recordColumn(record, "x").toDouble(), 1);
    EXPECT_EQ(recordColumn(record, "org_id").toLongLong(), 9302);
    EXPECT_EQ(recordColumn(record, "currency_id").toLongLong(), Byn);
    // The record points back to the account, so the link exists in both directions and a change to
    // one side has to keep the other in step.
    EXPECT_EQ(recordColumn(record, "id_account").toLongLong(), doc->GetID().toInt());
}

TEST_F(FinDeskEntProcsTest, ReopeningAnAccountForWorkTakesItOffTheBalanceUnlessAPaymentHoldsIt)
{
    // Nothing paid: the record goes and the account loses its link.
    TpdFinEntAccountsDocBn *unpaid = account();
    close("CloseAccountsDocBn", unpaid, process->GetID());
    // The id is kept before opening, because opening clears it from the account and the deleted
    // row could not be looked up afterwards.
    const TObjectID gone = unpaid->MoneyControlId();
    // Despite its name this runs the opening side: the procedure of the same name in the open
    // factory, which takes the account off the balance.
    open("CloseAccountsDocBn", unpaid, process->GetID());
    EXPECT_TRUE(unpaid->MoneyControlId().isNull());
    EXPECT_TRUE(accountLink(unpaid).isNull());
    EXPECT_EQ(count(QStringLiteral("select count(*) from money_control where money_control_id = %1").arg(gone.toInt())),
              0);

    // Paid: refused before anything changes; the account keeps its record and its debt.
    TpdFinEntAccountsDocBn *paid = account();
    close("CloseAccountsDocBn", paid, process->GetID());
    const TObjectID record = paid->MoneyControlId();
    // The payment is added after closing, since it needs the id of the balance record as its
    // parent.
    pay(record);
    // The message alone would not prove that the refusal came early enough, so the checks below go
    // through the link in memory, the stored link, the sum and the link back from the record.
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
    // A credit keeps its sign: 100 + 20 VAT = 120. The record's number is the registration number
    // as text, so "15/A" survives whole, and its info is the invoice's remark.
    EXPECT_DOUBLE_EQ(recordColumn(record, "psum_account").toDouble(), 120);
    EXPECT_EQ(recordColumn(record, "num_doc").toString(), QStringLiteral("15/A"));
    EXPECT_EQ(recordColumn(record, "info").toString(), QStringLiteral("Бумага"));
    EXPECT_EQ(recordColumn(record, "org_id").toLongLong(), 9302);

    pay(record);
    // Refused before the invoice is written at all.
    QString refusal;
    // The lambda stores the message through a captured reference, because the call itself returns
    // the list of SQL statements run meanwhile. Looking at the statements catches an update that
    // was made and then undone, which the final state of the table would not show. The search
    // ignores case and also matches tables whose name merely begins with fin_account.
    const QList<Statement> run = statementsDuring([&] { refusal = openRefusal("OpenEntAccount", invoice, process->GetID()); });
    EXPECT_EQ(refusal, QStringLiteral("По счёту была оплата. Возобновить работу с документом невозможно"));
    for (const Statement &st : run)
        EXPECT_FALSE(st.text.contains(QLatin1String("update fin_account"), Qt::CaseInsensitive)) << qPrintable(st.text);
    EXPECT_EQ(invoice->MoneyControlID(), record);
    EXPECT_EQ(value(QStringLiteral("select money_control_id from fin_account where acc_id = %1")
                        .arg(invoice->GetID().toInt()))
                  .toLongLong(),
              record.toInt());
    EXPECT_DOUBLE_EQ(recordColumn(record, "psum_account").toDouble(), 120);
}

TEST_F(FinDeskEntProcsTest, TheCheckOfDatesWantsARegistrationDateNotBeforeTheInvoiceDate)
{
    // The invoice date is fixed at 5 March. An empty registration date and 4 March are refused,
    // while 5 March itself passes, so the limit is inclusive.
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
        // The invoice is not saved by the test and no process is named: the dates set on the
        // object are enough for this check.
        auto *invoice = new TpdFinAccount(session);
        invoice->SetDat(day(5, 3, 2024));
        invoice->SetDatWire(c.datWire);
        // A default QString compares equal to an empty one in Qt, so it serves as the expectation
        // for the cases that pass.
        EXPECT_EQ(closeRefusal("CloseChek", invoice),
                  c.refused ? QStringLiteral("Неправильное заполнение дат") : QString());
    }
}

TEST_F(FinDeskEntProcsTest, AMoneyDocumentMadeAutomaticallyCannotBeOpened)
{
    // Zero stands for a link that is not set. Either link alone is enough for a refusal, which is
    // why each is tried without the other.
    const struct
    {
        qint64 parent, pay;
        bool refused;
    } cases[] = {{0, 0, false}, {77, 0, true}, {0, 78, true}};
    for (const auto &c : cases) {
        // The sums 0, 77 and 78 differ, so the trace identifies the failing case.
        SCOPED_TRACE(c.parent + c.pay);
        auto *doc = new TpdFinMoneyDoc2(session);
        // A zero becomes an empty id, so the passing case has no link at all and not a link to an
        // object numbered 0.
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
    // AddNew on the order's lines returns a more general type, hence the cast. The link to the
    // order is then set explicitly before the line is saved.
    auto *line = static_cast<TpdFinEntAccountsLine *>(order->GetOrderLines()->AddNew());
    line->SetFinOrderId(order->GetID());
    line->SetKol(1);
    line->SetModified(true);
    line->Save();
    // A line by itself does not block opening. This check gives the base case for the refusal
    // below, where the same line differs just by its account.
    EXPECT_EQ(openRefusal("OpenFinOrder", order), QString());

    TpdFinEntAccountsDocBn *doc = account();
    // The line is saved again before the second check, so the object and the stored row both name
    // the account when the procedure runs.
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
    // Puts the accrual on the balance directly and not through CloseFinSalary. That procedure
    // needs employee pay terms, as the next test shows, and without them it would refuse before
    // reaching the balance.
    PutSalaryOnBalance(salary);

    const TObjectID record = salary->MoneyControlID();
    ASSERT_FALSE(record.isNull());
    EXPECT_EQ(value(QStringLiteral("select money_control_id from fin_salary where fin_salary_id = %1")
                        .arg(salary->GetID().toInt()))
                  .toLongLong(),
              record.toInt());
    EXPECT_EQ(recordColumn(record, "type_dk").toInt(), 2);
    // The accrued sum goes in unchanged and positive, with no VAT part added.
    EXPECT_DOUBLE_EQ(recordColumn(record, "psum_account").toDouble(), 850.5);
    // The period is written year first with a two-digit month, so such texts sort by time. Both
    // ends of the accrual lie in March 2024, hence "2024.03".
    EXPECT_EQ(recordColumn(record, "info").toString(), QStringLiteral("2024.03"));
    EXPECT_EQ(recordColumn(record, "num_doc").toString(), QStringLiteral("7"));
    // The accrual's organisation lands in org_sobstv_id, unlike the accounts and invoices above,
    // whose counterparty is read from org_id.
    EXPECT_EQ(recordColumn(record, "org_sobstv_id").toLongLong(), 9301);

    pay(record);
    QString refusal;
    // Opening does go through the registered procedure. As with the invoice, the statements are
    // examined to show that the accrual was not written before the refusal.
    const QList<Statement> run = statementsDuring([&] { refusal = openRefusal("OpenFinSalary", salary, process->GetID()); });
    EXPECT_EQ(refusal, QStringLiteral("По счёту была оплата. Возобновить работу с документом невозможно"));
    for (const Statement &st : run)
        EXPECT_FALSE(st.text.contains(QLatin1String("update fin_salary"), Qt::CaseInsensitive)) << qPrintable(st.text);
    EXPECT_EQ(salary->MoneyControlID(), record);
}

TEST_F(FinDeskEntProcsTest, ASalaryAccrualThatCannotBeCalculatedIsNotPutOnTheBalance)
{
    // No employee has pay terms at organisation 9301.
    auto *salary = new TpdFinSalary(session);
    salary->SetDat(day(1, 3, 2024));
    salary->SetDatEnd(day(31, 3, 2024));
    salary->SetOrgId(id(9301));
    salary->SetCurrencyId(id(Byn));
    salary->SetPSumFin(850.5);
    store(salary);
    // The sum set by hand does not help: closing looks for the employees' pay terms, finds none
    // and refuses with its own message.
    EXPECT_EQ(closeRefusal("CloseFinSalary", salary, process->GetID()),
              QStringLiteral("Не найдена запись в справочнике \"Сотрудники для зарплаты\""));
    EXPECT_TRUE(salary->MoneyControlID().isNull());
    // Counts the whole table without a filter, since a record left behind would have no link from
    // the accrual by which to find it. This holds as long as the set-up itself adds no balance
    // records.
    EXPECT_EQ(count(QStringLiteral("select count(*) from money_control")), 0);
}

// An issued invoice "15/A" of 05.03.2024 (registered 06.03.2024) from 9301 to 9302 with balance
// article 901, and its lines of article 701 (100 + VAT 20) and 702 (50 + VAT 10), both on
// balance article 903, posted by name into a process of primary documents.
TEST_F(FinDeskEntProcsTest, AnIssuedInvoicePostsOnePrimaryDocumentWithADetailPerArticleAndTheArticlesSwapped)
{
    // The documents made by the export go into this process, not into the one from SetUp.
    TpdFinProcessIn *target = addProcess(QStringLiteral("PD"), QStringLiteral("TpdPrimaryDoc"));
    // The rows are written with fixed ids so that the checks can name them. The flow_process_out
    // row 9520 ties the procedure's name to the target process, and its id is what Execute
    // receives below. Articles come before the lines that refer to them.
    exec(QStringLiteral("insert into fin_article (fin_article_id, type_zap, kod, name, short_name) values (701, 0, '1', "
                        "'Выручка', 'ВЫР');\n"
                        "insert into fin_article (fin_article_id, type_zap, kod, name, short_name) values (702, 0, '2', "
                        "'Услуги', 'УСЛ');\n"
                        "insert into fin_balance_article (balance_article_id, kod, name) values (901, '51', 'Счёт');\n"
                        "insert into fin_balance_article (balance_article_id, kod, name) values (903, '62', 'Покупатели');\n"
                        "insert into fin_account (acc_id, status, dat, dat_wire, num_reg, org_from_id, org_to_id, "
                        "currency_id, balance_article_id) values (9501, 2, '2024-03-05', '2024-03-06', '15/A', 9301, "
                        "9302, %1, 901);\n"
                        "insert into fin_account_line (acc_line_id, acc_id, fin_article_id, kol, psum, psum_nds, "
                        "psum_nde, psum_nds_nde, balance_article_id) values (9511, 9501, 701, 1, 100, 20, 100, 20, 903);\n"
                        "insert into fin_account_line (acc_line_id, acc_id, fin_article_id, kol, psum, psum_nds, "
                        "psum_nde, psum_nds_nde, balance_article_id) values (9512, 9501, 702, 1, 50, 10, 50, 10, 903);\n"
                        "insert into flow_process_out (id, type_object, process_in_id, proc_export, disable) values "
                        "(9520, 4, %2, 'ExportAccountSale', 0)")
             .arg(Byn)
             .arg(target->GetID().toInt()));

    // Runs the export through the factory with the ids of the invoice and of the outgoing link.
    // The result is the id of the source invoice, so the new primary document has to be found in
    // its table.
    const TObjectID source = TFlowExportFactory::Instance()->Execute(QStringLiteral("ExportAccountSale"), session,
                                                                     id(9501), id(9520), QString(), nullptr, nullptr);
    EXPECT_EQ(source, id(9501));
    ASSERT_EQ(count(QStringLiteral("select count(*) from fin_primary_doc")), 1);
    // Here count() simply reads a number, the id of the document. It relies on the assertion above
    // that the table holds exactly one row.
    const qint64 doc = count(QStringLiteral("select primary_doc_id from fin_primary_doc"));
    const auto column = [&](const char *name) {
        return value(QStringLiteral("select %1 from fin_primary_doc where primary_doc_id = %2")
                         .arg(QLatin1String(name))
                         .arg(doc));
    };
    // The registration number "15/A" is not a whole number, so the primary document gets 0. The
    // invoice's sender becomes the supplier and its receiver the recipient.
    EXPECT_EQ(column("num").toDouble(), 0);
    EXPECT_EQ(column("doc_id").toLongLong(), 9501);
    EXPECT_EQ(column("org_sup_id").toLongLong(), 9301);
    EXPECT_EQ(column("org_rec_id").toLongLong(), 9302);
    // Reads one column of both details, one row at a time, ordered by article so that 701 comes
    // first whatever the order of insertion. Values pass through double to text, which turns 120.0
    // into "120".
    const auto details = [&](const char *name) {
        QStringList result;
        for (int i = 1; i <= 2; ++i)
            result << QString::number(value(QStringLiteral("select %1 from fin_primary_doc_detail where primary_doc_id "
                                                           "= %2 order by fin_article_id rows %3 to %3")
                                                .arg(QLatin1String(name))
                                                .arg(doc)
                                                .arg(i))
                                          .toDouble());
        return result;
    };
    // Checked apart from the lists, because the helper reads two rows and would not notice a
    // third.
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_primary_doc_detail where primary_doc_id = %1").arg(doc)), 2);
    EXPECT_EQ(details("fin_article_id"), QStringList({QStringLiteral("701"), QStringLiteral("702")}));
    // The detail's sum includes VAT: 100 + 20 = 120 and 50 + 10 = 60. The VAT is also kept by
    // itself in psum_nds.
    EXPECT_EQ(details("psum"), QStringList({QStringLiteral("120"), QStringLiteral("60")}));
    EXPECT_EQ(details("psum_nds"), QStringList({QStringLiteral("20"), QStringLiteral("10")}));
    // Article 903 of the lines goes to balance_article_ob_id and 901 of the invoice header to
    // balance_article_sr_id. Distinct values are used so that an exchange of the two would be
    // noticed.
    EXPECT_EQ(details("balance_article_ob_id"), QStringList({QStringLiteral("903"), QStringLiteral("903")}));
    EXPECT_EQ(details("balance_article_sr_id"), QStringList({QStringLiteral("901"), QStringLiteral("901")}));
}

// A plain TEST in a suite of its own, because the conversion needs no session or database and
// GoogleTest does not allow TEST and TEST_F to share a suite name.
TEST(FinDeskEntExport, TheRegistrationNumberGivesThePrimaryNumberOnlyWhenItIsAWholeNumber)
{
    // Spaces around the number and leading zeros are accepted, so " 0012 " gives 12. Anything else
    // beside the digits makes the whole result 0, not the leading part: "15/A" gives 0 and not 15.
    const struct
    {
        const char *numReg;
        double num;
    } cases[] = {{"15", 15}, {" 0012 ", 12}, {"15/A", 0}, {"A12", 0}, {"", 0}, {"1.5", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.numReg);
        EXPECT_EQ(TExportAccount::NumberOf(QString::fromLatin1(c.numReg)), c.num);
    }
}

// Proforma 3 of 05.03.2024 paid by 9302 in BYN.
TEST_F(FinDeskEntProcsTest, AProformaGoesOnTheBalanceWithoutASumAndComesOffUnlessAnOperationUsesItsRecord)
{
    // Makes, stores and closes a proforma in one step, so that the test can take one off the
    // balance and block another that started out the same.
    const auto proforma = [&] {
        auto *doc = new TpdFinProforma(session);
        doc->SetDat(day(5, 3, 2024));
        doc->SetNum(3);
        doc->SetOrgPlatId(id(9302));
        doc->SetCurrencyId(id(Byn));
        doc->SetInfo(QStringLiteral("Тур в Минск"));
        store(doc);
        close("CloseProforma", doc, process->GetID());
        return doc;
    };
    TpdFinProforma *free = proforma();
    const TObjectID record = free->MoneyControlID();
    ASSERT_FALSE(record.isNull());
    EXPECT_EQ(value(QStringLiteral("select money_control_id from fin_proforma where fin_proforma_id = %1")
                        .arg(free->GetID().toInt()))
                  .toLongLong(),
              record.toInt());
    EXPECT_EQ(recordColumn(record, "type_dk").toInt(), 1);
    // The record is a debit by type but carries no debt, since the proforma only gets a place on
    // the balance.
    EXPECT_DOUBLE_EQ(recordColumn(record, "psum_account").toDouble(), 0);
    EXPECT_EQ(recordColumn(record, "num_doc").toString(), QStringLiteral("3"));
    EXPECT_EQ(recordColumn(record, "org_id").toLongLong(), 9302);
    EXPECT_EQ(recordColumn(record, "currency_id").toLongLong(), Byn);
    EXPECT_EQ(recordColumn(record, "info").toString(), QStringLiteral("Тур в Минск"));
    EXPECT_EQ(recordColumn(record, "flow_process_in_id").toLongLong(), process->GetID().toInt());

    open("OpenProforma", free, process->GetID());
    EXPECT_TRUE(free->MoneyControlID().isNull());
    EXPECT_EQ(count(QStringLiteral("select count(*) from money_control where money_control_id = %1").arg(record.toInt())),
              0);

    // A money line that uses the record keeps it from being deleted.
    TpdFinProforma *used = proforma();
    // The use is a money line that refers to the record, not a child record as pay() makes. This
    // is a different condition from the one that holds accounts and invoices, and it has a message
    // of its own.
    exec(QStringLiteral("insert into fin_money_doc_contract (money_doc_contract_id, money_control_id, psum_in, "
                        "psum_out) values (8001, %1, 10, 0)")
             .arg(used->MoneyControlID().toInt()));
    EXPECT_EQ(openRefusal("OpenProforma", used, process->GetID()),
              QStringLiteral("По данной проформе проведена операция"));
}

// Enterprise contract 12 registered on 05.03.2024, valid from 01.03.2024 to 31.12.2024, with 9302.
TEST_F(FinDeskEntProcsTest, ClosingAnEnterpriseContractMakesItsFinanceContractOnceAndKeepsItUpToDate)
{
    // The registration date differs from the start of validity on purpose, so the checks can tell
    // which of them the finance contract takes.
    auto *entContract = new TpdFinEntContract(session);
    entContract->SetNum(12);
    entContract->SetDatReg(day(5, 3, 2024));
    entContract->SetDatBeg(day(1, 3, 2024));
    entContract->SetDatEnd(day(31, 12, 2024));
    entContract->SetOrgId(id(9302));
    store(entContract);
    close("CreateContractParented", entContract, process->GetID());

    const TObjectID contract = entContract->ContractId();
    ASSERT_FALSE(contract.isNull());
    const auto column = [&](const char *name) {
        return value(QStringLiteral("select %1 from fin_contract where contract_id = %2")
                         .arg(QLatin1String(name))
                         .arg(contract.toInt()));
    };
    EXPECT_EQ(value(QStringLiteral("select contract_id from fin_ent_contract where fin_ent_contract_id = %1")
                        .arg(entContract->GetID().toInt()))
                  .toLongLong(),
              contract.toInt());
    // No currency was set on the enterprise contract, yet the finance contract is in BYN.
    EXPECT_EQ(column("currency_id").toLongLong(), Byn);
    // The contract's date is the start of validity, 1 March, and not the registration date, 5
    // March.
    EXPECT_EQ(column("dat").toDate(), QDate(2024, 3, 1));
    EXPECT_EQ(column("dat_beg").toDate(), QDate(2024, 3, 1));
    EXPECT_EQ(column("dat_end").toDate(), QDate(2024, 12, 31));
    EXPECT_EQ(column("num").toDouble(), 12);
    EXPECT_EQ(column("num_contract").toString(), QStringLiteral("12/3"));
    EXPECT_EQ(column("org_kontr_id").toLongLong(), 9302);
    EXPECT_EQ(column("rem").toString(), QStringLiteral("Процесс ACC"));
    EXPECT_EQ(column("formula_org").toString(), QStringLiteral("Покупатель"));

    // Closed again after a change: the same finance contract takes the new end.
    entContract->SetDatEnd(day(30, 6, 2025));
    // The change is stored before closing again. The contract link set by the first closing is
    // what lets the second one update instead of create, so the id stays the same and the table
    // still holds one row.
    store(entContract);
    close("CreateContractParented", entContract, process->GetID());
    EXPECT_EQ(entContract->ContractId(), contract);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_contract")), 1);
    EXPECT_EQ(column("dat_end").toDate(), QDate(2025, 6, 30));
}

// An offset document of 9302 in BYN on article 701 with three lines of article 701 on records of
// article 705 whose remainders are +100, +50 and -80.
TEST_F(FinDeskEntProcsTest, AnOffsetMakesOneMoneyDocumentPerLineWithinTheSmallerSideAndItsReopenUndoesThem)
{
    // Three separate processes, one for the offset itself and two for the documents it makes, so
    // the checks can tell by process where each document went.
    TpdFinProcessIn *in = addProcess(QStringLiteral("MDIN"), QStringLiteral("TpdFinMoneyDoc2"));
    TpdFinProcessIn *out = addProcess(QStringLiteral("MDOUT"), QStringLiteral("TpdFinMoneyDoc2"));
    TpdFinProcessIn *vz = addProcess(QStringLiteral("VZ"), QStringLiteral("TpdFinMoneyDoc2"));
    // The procedure learns the two target processes from these settings, so they have to be in
    // place before the offset is closed.
    SetFinMoneyDocIn(session, in->GetID());
    SetFinMoneyDocOut(session, out->GetID());
    exec(QStringLiteral("insert into fin_article (fin_article_id, type_zap, kod, name, short_name) values (701, 0, '1', "
                        "'Зачёт', 'ЗАЧ');\n"
                        "insert into fin_article (fin_article_id, type_zap, kod, name, short_name) values (705, 0, '5', "
                        "'Выручка', 'ВЫР');\n"
                        "insert into fin_money_doc (money_doc_id, status, flow_process_in_id, dat, num, currency_id, "
                        "psum, org_id, fin_article_id, distrib, type_opl) values (9600, 2, %1, '2024-03-05', 5, %2, 0, "
                        "9302, 701, 'T', 2)")
             .arg(vz->GetID().toInt())
             .arg(Byn));
    // The positive remainders add up to 150 and the negative ones to 80, so the smaller side, 80,
    // limits both. The order of the values matters too: the first line takes min(100, 80) = 80 and
    // leaves nothing for the 50.
    const double remainders[] = {100, 50, -80};
    for (int i = 0; i < 3; ++i) {
        exec(QStringLiteral("insert into money_control (money_control_id, org_id, org_sobstv_id, currency_id, type_dk, "
                            "psum_account, psum_opl, psum_ost, fin_article_id, x) values (%1, 9302, 9301, %2, 1, %3, "
                            "0, %3, 705, 0);\n"
                            "insert into fin_money_doc_contract (money_doc_contract_id, money_doc_id, org_id, "
                            "currency_id, money_control_id, fin_article_id, psum_in, psum_out, psum_ost) values (%4, "
                            "9600, 9302, %2, %1, 701, 0, 0, %3)")
                 .arg(9611 + i)
                 .arg(Byn)
                 .arg(remainders[i])
                 .arg(9621 + i));
    }
    // The document was inserted with SQL, so it has to be loaded by id before it can be closed.
    // CreateById returns the general object type, hence the cast.
    auto *source = static_cast<TpdFinMoneyDoc2 *>(TPDObject::CreateById(&TpdFinMoneyDoc2::staticMetaObject, session,
                                                                      id(9600)));
    close("CreateMoneyDoc2Vz", source, vz->GetID());

    // Budgets of 80: +100 gives an outgoing 80 and uses the positive budget up, +50 is skipped,
    // -80 gives an incoming 80.
    ASSERT_EQ(count(QStringLiteral("select count(*) from fin_money_doc where parent_doc_id = 9600")), 2);
    // A column ("d." of the document, "l." of its line) of the document made for the record.
    const auto madeFor = [&](const char *column, int record) {
        // Finds a made document by its parent, the offset, and by the record its line refers to.
        // If no document was made the result is null, which the check for record 9612 relies on.
        return value(QStringLiteral("select %1 from fin_money_doc d join fin_money_doc_contract l on "
                                    "l.money_doc_id = d.money_doc_id where d.parent_doc_id = 9600 and "
                                    "l.money_control_id = %2")
                         .arg(QLatin1String(column))
                         .arg(record));
    };
    // The temporary string behind qPrintable lives until the end of the full expression, so the
    // pointer stays valid while madeFor builds its query.
    const auto made = [&](const char *column, int record) {
        return madeFor(qPrintable(QStringLiteral("d.") + QLatin1String(column)), record);
    };
    const auto madeLine = [&](const char *column, int record) {
        return madeFor(qPrintable(QStringLiteral("l.") + QLatin1String(column)), record);
    };
    // Mind the pairing: the document with an outgoing sum goes into the process set by
    // SetFinMoneyDocIn, and the one with an incoming sum into the process set by
    // SetFinMoneyDocOut.
    EXPECT_EQ(made("flow_process_in_id", 9611).toLongLong(), in->GetID().toInt());
    EXPECT_DOUBLE_EQ(madeLine("psum_out", 9611).toDouble(), 80);
    EXPECT_DOUBLE_EQ(made("psum", 9611).toDouble(), 80);
    // Both records were inserted with x equal to 0. The one with the positive remainder ends up
    // with 1, while 9613 keeps its 0.
    EXPECT_DOUBLE_EQ(recordColumn(id(9611), "x").toDouble(), 1);
    EXPECT_TRUE(made("money_doc_id", 9612).isNull());
    EXPECT_EQ(made("flow_process_in_id", 9613).toLongLong(), out->GetID().toInt());
    EXPECT_DOUBLE_EQ(madeLine("psum_in", 9613).toDouble(), 80);
    EXPECT_DOUBLE_EQ(made("psum", 9613).toDouble(), 80);
    EXPECT_DOUBLE_EQ(recordColumn(id(9613), "x").toDouble(), 0);
    // The offset records take the document's article, their lines the records' article.
    EXPECT_EQ(recordColumn(id(9611), "fin_article_id").toLongLong(), 701);
    EXPECT_EQ(recordColumn(id(9612), "fin_article_id").toLongLong(), 705);
    const auto lineArticle = [&](int line) {
        return value(QStringLiteral("select fin_article_id from fin_money_doc_contract where money_doc_contract_id = %1")
                         .arg(line))
            .toLongLong();
    };
    EXPECT_EQ(lineArticle(9621), 705);
    EXPECT_EQ(lineArticle(9622), 701);
    EXPECT_EQ(lineArticle(9623), 705);

    // Opening is run on the same object and must reverse the closing: the made documents disappear
    // and the records get back the article they had before.
    open("CreateMoneyDoc2Vz", source, vz->GetID());
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_money_doc where parent_doc_id = 9600")), 0);
    // Counts everything except the source, so a made document that had merely lost its parent link
    // would still be found.
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_money_doc where money_doc_id <> 9600")), 0);
    EXPECT_EQ(recordColumn(id(9611), "fin_article_id").toLongLong(), 705);
    EXPECT_EQ(recordColumn(id(9613), "fin_article_id").toLongLong(), 705);
}

} // namespace
