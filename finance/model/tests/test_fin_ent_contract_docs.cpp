// Service contracts as documents on Firebird: composed numbers, the period and the linked
// contract, the head's document, the parent's data, the copy with its own contract and prices,
// the delete, the close, and what a failure midway leaves after the rollback.
#include "finance_fixture.h"

#include <finance/model/fin_contract.h>
#include <finance/model/fin_ent_contract.h>

#include <flow/flow_factory.h>

#include <core/base/fw_exceptions.h>
#include <core/base/tests/core_test_util.h>
#include <core/model/fw_pick_object.h>
#include <core/sql/tests/db_fixture.h>
#include <refbooks/sprstd_bank.h>
#include <refbooks/sprstd_constants.h>

#include <memory>

using zelmar::testing::FinanceTest;

namespace {

// A table that keeps a finance contract in use, so that it cannot be deleted.
const char *const ContractUse = "CREATE TABLE test_contract_use (id NUMERIC(18,0) NOT NULL PRIMARY KEY, "
                                "contract_id NUMERIC(18,0) REFERENCES fin_contract)";
// The same for a service contract.
const char *const DocUse = "CREATE TABLE test_doc_use (id NUMERIC(18,0) NOT NULL PRIMARY KEY, "
                           "fin_ent_contract_id NUMERIC(18,0) REFERENCES fin_ent_contract)";
// Agreed prices of a name listed here cannot be written any more.
const char *const PriceBlock = "CREATE TABLE test_price_block (name VARCHAR(250) CHARACTER SET WIN1251 NOT NULL PRIMARY KEY)";
// The check is evaluated when a price row is inserted or updated, so a name listed later leaves
// the stored rows alone and stops the next write of that name. A price without a name passes: the
// comparison with null finds no row. The constraint has a name of its own because the copy test
// looks for it in the error text.
const char *const PriceBlocked = "ALTER TABLE fin_agreement_pricing ADD CONSTRAINT test_price_blocked CHECK (NOT EXISTS "
                                 "(SELECT 1 FROM test_price_block b WHERE b.name = fin_agreement_pricing.name))";

// Fixture whose helpers store a contract with known sums, turn the contract tables into text for
// comparison before and after, and count the prices of one document.
class EntContractDocTest : public FinanceTest
{
protected:
    // The additional tables are handed over through a list shared by the test suites. It has to be
    // filled before the base set-up runs, and it is cleared afterwards so that a later suite in
    // the same program does not inherit them.
    static void SetUpTestSuite()
    {
        // Order matters here: the table of blocked names has to exist before the constraint that
        // selects from it.
        zelmar::testing::DbTest::extraDdl() = {QString::fromLatin1(ContractUse), QString::fromLatin1(DocUse),
                                               QString::fromLatin1(PriceBlock), QString::fromLatin1(PriceBlocked)};
        FinanceTest::SetUpTestSuite();
        zelmar::testing::DbTest::extraDdl().clear();
    }

    // The base set-up comes first, since the statement at the end already needs a working session.
    // The named SQL texts of both folders are read from the source tree before a test touches a
    // contract.
    void SetUp() override
    {
        FinanceTest::SetUp();
        zelmar::testing::LoadNamedTextFolder(zelmar::testing::sourceDir() + QStringLiteral("/refbooks/sql/"));
        zelmar::testing::LoadNamedTextFolder(zelmar::testing::sourceDir() + QStringLiteral("/finance/model/sql/"));
        // The department's num 2, not its id 9701, is what shows up as "(2)" in the composed
        // number.
        exec(QStringLiteral("insert into pdr (pdr_id, name, num) values (9701, 'Второй отдел', 2)"));
    }

    // A stored contract with its linked finance contract and two agreed prices.
    std::unique_ptr<TpdFinEntContract> storedContract()
    {
        // The caller owns the returned object. It is saved but not committed, so a test that is
        // going to roll back has to commit first, or the rollback would take this contract away
        // too.
        auto doc = std::make_unique<TpdFinEntContract>(session);
        doc->SetNum(7);
        doc->SetDatBeg(day(1, 1, 2024));
        doc->SetDatEnd(day(31, 12, 2024));
        // Naming the linked contract through the document is enough: the single Save below stores
        // both, and the tests then find the name in fin_contract.
        doc->Contract()->SetName(QStringLiteral("Обслуживание"));
        // The document is saved before its prices because they refer to it by the id it has from
        // then on.
        doc->Save();
        // With quantity 2 the sums are 2 * 10 = 20 and 2 * 20 = 40, so the prices of one contract
        // add up to 60. The different prices also let a test pick out one row by its price.
        for (double price : {10.0, 20.0}) {
            TpdFinEntAgreementPricingUslugi item(session);
            item.SetFinEntContractId(doc->GetID());
            item.SetQuantity(2);
            item.SetPrice(price);
            item.Save();
        }
        return doc;
    }

    // Every row of the contract tables, as text.
    QString contractTables()
    {
        // The three tables cover the document, its linked contract and its prices, so equal texts
        // before and after mean that no row of them was added, lost or changed.
        return rowsText({QStringLiteral("fin_ent_contract"), QStringLiteral("fin_contract"),
                         QStringLiteral("fin_agreement_pricing")});
    }

    // Counts in the database and not in the object, so it also works for a document that has just
    // been deleted, as long as its id was kept.
    int prices(TObjectID docId)
    {
        return value(QStringLiteral("select count(*) from fin_agreement_pricing where fin_ent_contract_id = %1")
                         .arg(docId.toInt()))
            .toInt();
    }
};

} // namespace

TEST_F(EntContractDocTest, TheComposedNumbersOfAContract)
{
    TpdFinEntContract doc(session);
    // Registration date, number and department are the three inputs of the texts below: 2024 is
    // the year of the date, 2 the department's num, 7 the number, and the 3 in "7/3" the month of
    // March. Nothing is saved; the texts come from the object in memory.
    doc.SetDatReg(day(15, 3, 2024));
    doc.SetNum(7);
    doc.SetPdrId(id(9701));
    EXPECT_EQ(doc.Fyears(), 2024);
    EXPECT_EQ(doc.NumFull(), QStringLiteral("(2)-2024-7"));
    EXPECT_EQ(doc.NumContract(), QStringLiteral("7/3"));
    EXPECT_EQ(doc.DatNum(), QStringLiteral("№ 7 от 15.03.2024"));
    // A one-digit year text is padded to two digits, so "5" reads back as "05".
    doc.SetFyearsStr(QStringLiteral("5"));
    EXPECT_EQ(doc.FyearsStr(), QStringLiteral("05"));
}

TEST_F(EntContractDocTest, AnEndBeforeTheBeginningsYearMovesToItsLastDayAndTheContractFollows)
{
    TpdFinEntContract doc(session);
    // The linked contract is brought into being before the dates are set, so that there is one for
    // the period to follow.
    doc.Contract()->SetName(QStringLiteral("Сопровождение"));
    doc.SetDatEnd(day(1, 12, 2024));
    // The added 0.75 is 18:00 as a fraction of a day, and the beginning comes back without it. The
    // end of 1 December 2024 lies in an earlier year than the new beginning, so it moves to 31
    // December 2025, and the linked contract gets both dates.
    doc.SetDatBeg(TDateTime(day(10, 5, 2025).value + 0.75));
    EXPECT_EQ(doc.DatBeg(), day(10, 5, 2025));
    EXPECT_EQ(doc.DatEnd(), day(31, 12, 2025));
    EXPECT_EQ(doc.Contract()->DatBeg(), day(10, 5, 2025));
    EXPECT_EQ(doc.Contract()->DatEnd(), day(31, 12, 2025));
    // An end in the same year stays.
    doc.SetDatEnd(day(1, 6, 2025));
    // Beginning and end are both in 2025 here, so the end of 1 June is left where it was put.
    doc.SetDatBeg(day(1, 2, 2025));
    EXPECT_EQ(doc.DatEnd(), day(1, 6, 2025));
}

TEST_F(EntContractDocTest, TheBankAccountTextsOfTheCounterpartyAndOfTheOwnOrganisation)
{
    exec(QStringLiteral(
        "insert into currency (currency_id, kod, name) values (9101, 'BYN', 'Рубль');\n"
        "insert into currency (currency_id, kod, name) values (9102, 'USD', 'Доллар');\n"
        "insert into country (country_id, name) values (9801, 'Беларусь');\n"
        "insert into city (city_id, name, country_id) values (9811, 'Минск', 9801);\n"
        "insert into bank (bank_id, kod, name, adress, city_id) values (9821, '795', 'Беларусбанк', 'пр. Победителей, 29', 9811);\n"
        "insert into org (org_id, kod, name) values (9301, 'ALFA', 'Альфа');\n"
        "insert into org (org_id, kod, name) values (9302, 'OWN', 'Своя');\n"
        "insert into org_bank_acc (bank_acc_id, org_id, bank_acc, currency_id, bank_id) values (9401, 9301, '3012000000017', 9101, 9821);\n"
        // The own organisation's account in dollars comes first, and is not the one.
        "insert into org_bank_acc (bank_acc_id, org_id, bank_acc, currency_id, bank_id) values (9402, 9302, '3012000000020', 9102, 9821);\n"
        "insert into org_bank_acc (bank_acc_id, org_id, bank_acc, currency_id, bank_id) values (9403, 9302, '3012000000033', 9101, 9821)"));
    // The own organisation's account is looked for in the national currency. With 9101 set here,
    // account 9403 in roubles is chosen although 9402 in dollars has the lower id.
    SetNdeCurrencyID(session, id(9101));
    TpdFinEntContract doc(session);
    // With no account chosen the text is empty, without the fixed words around the missing values.
    EXPECT_EQ(doc.BankAccInfo(), QString());
    doc.SetBankAccId(id(9401));
    EXPECT_EQ(doc.BankAccInfo(),
              QStringLiteral("р/с №3012000000017, в Беларусбанк, в городе Минск код 795, пр. Победителей, 29"));
    // The same text has to be reachable by name through the Qt property system, not just by a
    // direct call.
    EXPECT_EQ(doc.property("BankAccInfo").toString(), doc.BankAccInfo());

    // The constant ORG says which organisation is the own one. It is set before the second
    // document is created, so that object has looked up nothing under another value.
    SetConstValue(session, QStringLiteral("ORG"), QStringLiteral("9302"));
    TpdFinEntContract own(session);
    ASSERT_EQ(own.CurrentBankAcc()->GetID(), id(9403));
    EXPECT_EQ(own.CurrentBankAccInfo(),
              QStringLiteral("р/с №3012000000033, в Беларусбанк, в городе Минск код 795, пр. Победителей, 29"));
    // Found once and kept.
    exec(QStringLiteral("delete from org_bank_acc where bank_acc_id = 9403"));
    // The row is gone from the table, yet the same object still answers with 9403: the account is
    // looked up once per document object, and a later change in the table does not reach it.
    EXPECT_EQ(own.CurrentBankAcc()->GetID(), id(9403));
}

TEST_F(EntContractDocTest, TheStatuteClearsTheHeadsDocument)
{
    TpdFinEntContract doc(session);
    // Index 2 selects the power of attorney, the kind of ground that carries a number, a date and
    // a period. The four values set next all appear in the composed text.
    doc.SetReasonContractIndex(2);
    doc.SetDocOsnNum(QStringLiteral("15"));
    doc.SetDocOsnDat(day(1, 2, 2024));
    doc.SetDocOsnDatBeg(day(1, 2, 2024));
    doc.SetDocOsnDatEnd(day(1, 2, 2025));
    EXPECT_EQ(doc.ReasonContractStr(),
              QStringLiteral("Доверенности №15 от 01.02.2024г. действует с 01.02.2024 по 01.02.2025г."));
    // The name is changed on the ground object and not through a setter of the document, and the
    // document still clears its own fields. The statute has no number or dates, so its text is the
    // bare name.
    doc.ReasonContract()->SetName(QStringLiteral("Устава"));
    EXPECT_TRUE(doc.DocOsnNum().isEmpty());
    // A cleared date may be either null or zero, and both count as empty.
    EXPECT_TRUE(doc.DocOsnDat().isNull() || doc.DocOsnDat().value == 0);
    EXPECT_TRUE(doc.DocOsnDatEnd().isNull() || doc.DocOsnDatEnd().value == 0);
    EXPECT_EQ(doc.ReasonContractStr(), QStringLiteral("Устава"));
}

TEST_F(EntContractDocTest, ACopyHasItsOwnContractAndThePricesUnderItsId)
{
    std::unique_ptr<TpdFinEntContract> source = storedContract();
    TpdFinEntContract copy(session);
    // The copy is given neither an id nor a Save by the test. CopyFrom stores it itself, which the
    // next check relies on.
    copy.CopyFrom(source.get());
    ASSERT_TRUE(copy.HasID());
    EXPECT_NE(copy.GetID(), source->GetID());
    EXPECT_EQ(copy.Status(), 1);
    // If both documents shared one linked contract, editing or deleting through one of them would
    // reach the other. The copied one is told apart by the prefix in its name.
    EXPECT_NE(copy.ContractId(), source->ContractId());
    EXPECT_EQ(value(QStringLiteral("select name from fin_contract where contract_id = %1").arg(copy.ContractId().toInt()))
                  .toString(),
              QStringLiteral("Копия Обслуживание"));
    EXPECT_EQ(prices(copy.GetID()), 2);
    EXPECT_EQ(prices(source->GetID()), 2);
    // Looks for prices that were written without the id of the copy, once through the helper with
    // an empty id and once by asking for null directly. Such rows would belong to no document.
    EXPECT_EQ(prices(TObjectID()), 0);
    EXPECT_EQ(value(QStringLiteral("select count(*) from fin_agreement_pricing where fin_ent_contract_id is null")).toInt(),
              0);
    // The sums are copied along with the rows: 2 * 10 + 2 * 20 = 60.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select sum(psum) from fin_agreement_pricing where fin_ent_contract_id = %1")
                               .arg(copy.GetID().toInt()))
                         .toDouble(),
                     60);
}

TEST_F(EntContractDocTest, DeletingSurvivesALinkedContractThatIsStillInUse)
{
    std::unique_ptr<TpdFinEntContract> doc = storedContract();
    // Both ids are taken before the delete, because the checks afterwards look for the rows by
    // them.
    const TObjectID contractId = doc->ContractId();
    // This row's foreign key makes the database refuse to delete the linked contract.
    exec(QStringLiteral("insert into test_contract_use (id, contract_id) values (1, %1)").arg(contractId.toInt()));
    const TObjectID docId = doc->GetID();
    // The refusal must not come out as an exception. The document and its prices go, and the
    // linked contract stays behind for the row that still uses it.
    doc->Delete();
    EXPECT_EQ(value(QStringLiteral("select count(*) from fin_ent_contract where fin_ent_contract_id = %1")
                        .arg(docId.toInt()))
                  .toInt(),
              0);
    EXPECT_EQ(prices(docId), 0);
    EXPECT_EQ(value(QStringLiteral("select count(*) from fin_contract where contract_id = %1").arg(contractId.toInt()))
                  .toInt(),
              1);

    // A contract nothing else holds goes with its document.
    std::unique_ptr<TpdFinEntContract> free = storedContract();
    const TObjectID freeContract = free->ContractId();
    free->Delete();
    EXPECT_EQ(value(QStringLiteral("select count(*) from fin_contract where contract_id = %1").arg(freeContract.toInt()))
                  .toInt(),
              0);
}

TEST_F(EntContractDocTest, APriceFollowsItsQuantityAndPrice)
{
    TpdFinEntAgreementPricing item(session);
    // The sum is worked out by the setters, 3 * 2.5 = 7.5, without a save.
    item.SetQuantity(3);
    item.SetPrice(2.5);
    EXPECT_DOUBLE_EQ(item.PSum(), 7.5);
}

TEST_F(EntContractDocTest, ANewContractTakesTheSubDivisionOfThePreviousOne)
{
    auto first = std::make_unique<TpdFinEntContract>(session);
    first->SetPdrId(id(9701));
    // The previous contract is looked for among the stored ones, so the first has to be saved
    // before the second asks for its department.
    first->Save();
    TpdFinEntContract next(session);
    next.TakePdrFromPrevious();
    EXPECT_EQ(next.PdrId(), id(9701));
}

TEST_F(EntContractDocTest, ClosingOpensTheLinkedContractAgainAndAFailingCloseLeavesItAsItWas)
{
    // Registered once for the program; it captures nothing of a test.
    TFlowCloseFactory::Instance()->RegisterProc(QStringLiteral("EntContractCloseFails"), [](TPDObject *, TObjectID, bool &) -> bool {
        throw EFWError(QStringLiteral("Закрытие не выполнено"));
    }, QString(), nullptr, QString());
    // Two processes are needed. 9711 has no procedure attached and closes normally; 9712 has the
    // one that throws, so the two cases differ in nothing but the process.
    exec(QStringLiteral("insert into flow_process_in (id, kod, name) values (9711, 'ENT', 'Договоры');\n"
                        "insert into flow_process_in (id, kod, name) values (9712, 'ENTX', 'Договоры со сбоем');\n"
                        "insert into flow_process_out (id, type_object, process_in_id, name, proc_export, disable) "
                        "values (9713, 4, 9712, 'EntContractCloseFails', 'EntContractCloseFails', 0)"));
    const struct
    {
        const char *what;
        qint64 process;
        // An empty text stands for a close that has to succeed; it is compared with what
        // failureText returns, and it also selects the branch at the end of the loop.
        QString error;
    } cases[] = {
        {"closed", 9711, QString()},
        {"the close procedure fails", 9712, QStringLiteral("Закрытие не выполнено")},
    };
    for (const auto &c : cases) {
        std::unique_ptr<TpdFinEntContract> doc = storedContract();
        doc->SetFlowProcessInID(id(c.process));
        doc->Contract()->SetDatClose(day(1, 6, 2024));
        doc->Save();
        // The commit fixes the state that the failing case returns to. Without it the rollback
        // would remove the contract as well, and the comparison with the text taken next would
        // fail.
        session->Commit();
        const QString before = contractTables();
        // The query is built once and read twice: right after the close, and again after the
        // rollback.
        const QString closeDate = QStringLiteral("select dat_close from fin_contract where contract_id = %1")
                                      .arg(doc->ContractId().toInt());
        // CloseDoc clears the linked contract's closing date before the procedure of the process
        // is run, which is why the date is already empty when that procedure throws.
        EXPECT_EQ(zelmar::testing::failureText([&] { doc->CloseDoc(); }), c.error) << c.what;
        // The linked contract is open again in the session either way.
        const TDateTime cleared = value(closeDate).value<TDateTime>();
        EXPECT_TRUE(cleared.isNull() || cleared.value == 0) << c.what;
        if (c.error.isEmpty()) {
            session->Commit();
            EXPECT_EQ(value(QStringLiteral("select status from fin_ent_contract where fin_ent_contract_id = %1")
                                .arg(doc->GetID().toInt()))
                          .toInt(),
                      2);
        } else {
            // CloseDoc does not undo its own steps when it fails; the caller's rollback does. It
            // brings back the closing date of 1 June 2024 and the rows as they were committed.
            session->Rollback();
            EXPECT_EQ(contractTables(), before) << c.what;
            EXPECT_EQ(value(closeDate).value<TDateTime>().toDate(), QDate(2024, 6, 1)) << c.what;
        }
    }
}

TEST_F(EntContractDocTest, ACopyFailingAtItsSecondPriceLeavesNoHalfCopyAfterTheRollback)
{
    std::unique_ptr<TpdFinEntContract> source = storedContract();
    // The price is renamed before the name is listed. In the opposite order the check would refuse
    // this update and the test would stop before the copy.
    exec(QStringLiteral("update fin_agreement_pricing set name = 'Выезд' where price = 20;\n"
                        "insert into test_price_block (name) values ('Выезд')"));
    // Committed so that the rollback at the end takes back the copy and not the source or the
    // blocked name.
    session->Commit();
    const QString before = contractTables();
    TpdFinEntContract copy(session);
    const QString error = zelmar::testing::failureText([&] { copy.CopyFrom(source.get()); });
    // The constraint's name shows that the copy failed at the price and not somewhere else. Letter
    // case is ignored because Firebird keeps unquoted names in capitals.
    EXPECT_TRUE(error.contains(QLatin1String("TEST_PRICE_BLOCKED"), Qt::CaseInsensitive)) << error.toStdString();
    // Midway: the copied contract, the copy and its first price were written.
    EXPECT_EQ(value(QStringLiteral("select count(*) from fin_contract where name = 'Копия Обслуживание'")).toInt(), 1);
    // Two rows of the source and one of the copy make 3, so the price of 10 was written before the
    // price of 20 was refused.
    EXPECT_EQ(value(QStringLiteral("select count(*) from fin_agreement_pricing")).toInt(), 3);
    session->Rollback();
    EXPECT_EQ(contractTables(), before);
}

TEST_F(EntContractDocTest, ADeleteRefusedAtTheDocumentRowLeavesTheContractTheLinkAndThePricesAfterTheRollback)
{
    std::unique_ptr<TpdFinEntContract> doc = storedContract();
    // The reference is to the document's own row and not to the linked contract, so the delete
    // gets through its earlier steps and is refused at the last one.
    exec(QStringLiteral("insert into test_doc_use (id, fin_ent_contract_id) values (1, %1)").arg(doc->GetID().toInt()));
    session->Commit();
    const QString before = contractTables();
    const QString error = zelmar::testing::failureText([&] { doc->Delete(); });
    EXPECT_TRUE(error.contains(QLatin1String("FOREIGN KEY"), Qt::CaseInsensitive)) << error.toStdString();
    // Midway: the linked contract and the prices were gone.
    EXPECT_EQ(value(QStringLiteral("select count(*) from fin_contract")).toInt(), 0);
    EXPECT_EQ(prices(doc->GetID()), 0);
    // The half-done delete is taken back by the caller. The compared text includes the document
    // row, so a link that was not restored would show as well.
    session->Rollback();
    EXPECT_EQ(contractTables(), before);
}

TEST_F(EntContractDocTest, AChosenParentGivesItsCounterpartyHeadAndDocumentAndALoadedContractKeepsItsOwn)
{
    exec(QStringLiteral("insert into org (org_id, name) values (9301, 'Альфа');\n"
                        "insert into org (org_id, name) values (9302, 'Бета');\n"
                        "insert into org_bank_acc (bank_acc_id, org_id, bank_acc) values (9401, 9301, '3012');\n"
                        "insert into org_bank_acc (bank_acc_id, org_id, bank_acc) values (9402, 9301, '3013')"));
    auto parent = std::make_unique<TpdFinEntContract>(session);
    parent->SetOrgId(id(9301));
    // The second account of the organisation is chosen on purpose: a child that simply took the
    // first one would show 9401, not 9402.
    parent->SetBankAccId(id(9402));
    parent->SetPersonalInfo(QStringLiteral("Иванова Ивана Ивановича"));
    parent->SetDirector(QStringLiteral("Иванов Иван Иванович"));
    parent->SetReasonContractIndex(2);
    parent->SetDocOsnNum(QStringLiteral("15"));
    parent->SetDocOsnDat(day(1, 2, 2024));
    parent->SetDocOsnDatBeg(day(1, 2, 2024));
    parent->SetDocOsnDatEnd(day(1, 2, 2025));
    parent->SetInfoContact(QStringLiteral("+375 17 000-00-00"));
    parent->Contract()->SetName(QStringLiteral("Основной"));
    parent->Contract()->SetOrgKontrID(id(9301));
    parent->Contract()->SetOrgID(id(9302));
    // The child is given just an id, so the parent's data has to be stored by then.
    parent->Save();

    auto child = std::make_unique<TpdFinEntContract>(session);
    // This one setter copies the counterparty, account, head and ground document, and makes a
    // linked contract below the parent's. It reads the parent by itself.
    child->SetParentContractId(parent->GetID());
    EXPECT_EQ(child->OrgId(), id(9301));
    EXPECT_EQ(child->BankAccId(), id(9402));
    EXPECT_EQ(child->PersonalInfo(), parent->PersonalInfo());
    EXPECT_EQ(child->Director(), parent->Director());
    EXPECT_EQ(child->ReasonContract()->ValueIndex(), 2);
    EXPECT_EQ(child->DocOsnNum(), QStringLiteral("15"));
    EXPECT_EQ(child->DocOsnDat(), day(1, 2, 2024));
    EXPECT_EQ(child->DocOsnDatBeg(), day(1, 2, 2024));
    EXPECT_EQ(child->DocOsnDatEnd(), day(1, 2, 2025));
    EXPECT_EQ(child->InfoContact(), parent->InfoContact());
    // The linked contract is an enclosure of the parent's, with its organisations.
    EXPECT_EQ(child->Contract()->OrgKontrID(), id(9301));
    EXPECT_EQ(child->Contract()->OrgID(), id(9302));
    EXPECT_EQ(child->Contract()->ParentId(), parent->ContractId());

    // Edited after the choice, the child keeps its own values through a save and a load.
    child->SetOrgId(id(9302));
    child->SetDirector(QStringLiteral("Петров Пётр Петрович"));
    child->Contract()->SetName(QStringLiteral("Приложение"));
    child->Save();
    session->Commit();
    // Without clearing the cache the load could hand back data kept in memory, and the test would
    // say nothing about what was stored.
    GetDMObject(session, &TpdFinEntContract::staticMetaObject, false)->ClearCache();
    std::unique_ptr<TpdFinEntContract> back(static_cast<TpdFinEntContract *>(
        TPDObject::CreateById(&TpdFinEntContract::staticMetaObject, session, child->GetID())));
    EXPECT_EQ(back->ParentContractId(), parent->GetID());
    EXPECT_EQ(back->OrgId(), id(9302));
    EXPECT_EQ(back->Director(), QStringLiteral("Петров Пётр Петрович"));
    EXPECT_EQ(back->Contract()->ParentId(), parent->ContractId());

    // A parent without a linked contract gives its own data only and makes no contract.
    auto bare = std::make_unique<TpdFinEntContract>(session);
    // The linked contract of this parent is deliberately left untouched, so it is saved without
    // one.
    bare->SetDirector(QStringLiteral("Сидоров"));
    bare->Save();
    TpdFinEntContract third(session);
    third.SetParentContractId(bare->GetID());
    EXPECT_EQ(third.Director(), QStringLiteral("Сидоров"));
    // With no contract on the parent's side there is nothing to be an enclosure of, so the child's
    // link stays empty.
    EXPECT_TRUE(third.ContractId().isNull());
}
