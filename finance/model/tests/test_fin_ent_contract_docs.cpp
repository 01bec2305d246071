// Service contracts as documents on Firebird: composed numbers, the period and the linked
// contract, the head's document, the copy with its own contract and prices, the delete.
#include "finance_fixture.h"

#include <finance/model/fin_contract.h>
#include <finance/model/fin_ent_contract.h>

#include <core/model/fw_pick_object.h>
#include <core/sql/tests/db_fixture.h>
#include <refbooks/sprstd_constants.h>

#include <memory>

using zelmar::testing::FinanceTest;

namespace {

// A table that keeps a finance contract in use, so that it cannot be deleted.
const char *const ContractUse = "CREATE TABLE test_contract_use (id NUMERIC(18,0) NOT NULL PRIMARY KEY, "
                                "contract_id NUMERIC(18,0) REFERENCES fin_contract)";

class EntContractDocTest : public FinanceTest
{
protected:
    static void SetUpTestSuite()
    {
        zelmar::testing::DbTest::extraDdl() = {QString::fromLatin1(ContractUse)};
        FinanceTest::SetUpTestSuite();
        zelmar::testing::DbTest::extraDdl().clear();
    }

    void SetUp() override
    {
        FinanceTest::SetUp();
        zelmar::testing::LoadNamedTextFolder(zelmar::testing::sourceDir() + QStringLiteral("/refbooks/sql/"));
        zelmar::testing::LoadNamedTextFolder(zelmar::testing::sourceDir() + QStringLiteral("/finance/model/sql/"));
        exec(QStringLiteral("insert into pdr (pdr_id, name, num) values (9701, 'Второй отдел', 2)"));
    }

    // A stored contract with its linked finance contract and two agreed prices.
    std::unique_ptr<TpdFinEntContract> storedContract()
    {
        auto doc = std::make_unique<TpdFinEntContract>(session);
        doc->SetNum(7);
        doc->SetDatBeg(day(1, 1, 2024));
        doc->SetDatEnd(day(31, 12, 2024));
        doc->Contract()->SetName(QStringLiteral("Обслуживание"));
        doc->Save();
        for (double price : {10.0, 20.0}) {
            TpdFinEntAgreementPricingUslugi item(session);
            item.SetFinEntContractId(doc->GetID());
            item.SetQuantity(2);
            item.SetPrice(price);
            item.Save();
        }
        return doc;
    }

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
    doc.SetDatReg(day(15, 3, 2024));
    doc.SetNum(7);
    doc.SetPdrId(id(9701));
    EXPECT_EQ(doc.Fyears(), 2024);
    EXPECT_EQ(doc.NumFull(), QStringLiteral("(2)-2024-7"));
    EXPECT_EQ(doc.NumContract(), QStringLiteral("7/3"));
    EXPECT_EQ(doc.DatNum(), QStringLiteral("№ 7 от 15.03.2024"));
    doc.SetFyearsStr(QStringLiteral("5"));
    EXPECT_EQ(doc.FyearsStr(), QStringLiteral("05"));
}

TEST_F(EntContractDocTest, AnEndBeforeTheBeginningsYearMovesToItsLastDayAndTheContractFollows)
{
    TpdFinEntContract doc(session);
    doc.Contract()->SetName(QStringLiteral("Сопровождение"));
    doc.SetDatEnd(day(1, 12, 2024));
    doc.SetDatBeg(TDateTime(day(10, 5, 2025).value + 0.75));
    EXPECT_EQ(doc.DatBeg(), day(10, 5, 2025));
    EXPECT_EQ(doc.DatEnd(), day(31, 12, 2025));
    EXPECT_EQ(doc.Contract()->DatBeg(), day(10, 5, 2025));
    EXPECT_EQ(doc.Contract()->DatEnd(), day(31, 12, 2025));
    // An end in the same year stays.
    doc.SetDatEnd(day(1, 6, 2025));
    doc.SetDatBeg(day(1, 2, 2025));
    EXPECT_EQ(doc.DatEnd(), day(1, 6, 2025));
}

TEST_F(EntContractDocTest, TheStatuteClearsTheHeadsDocument)
{
    TpdFinEntContract doc(session);
    doc.SetReasonContractIndex(2);
    doc.SetDocOsnNum(QStringLiteral("15"));
    doc.SetDocOsnDat(day(1, 2, 2024));
    doc.SetDocOsnDatBeg(day(1, 2, 2024));
    doc.SetDocOsnDatEnd(day(1, 2, 2025));
    EXPECT_EQ(doc.ReasonContractStr(),
              QStringLiteral("Доверенности №15 от 01.02.2024г. действует с 01.02.2024 по 01.02.2025г."));
    doc.ReasonContract()->SetName(QStringLiteral("Устава"));
    EXPECT_TRUE(doc.DocOsnNum().isEmpty());
    EXPECT_TRUE(doc.DocOsnDat().isNull() || doc.DocOsnDat().value == 0);
    EXPECT_TRUE(doc.DocOsnDatEnd().isNull() || doc.DocOsnDatEnd().value == 0);
    EXPECT_EQ(doc.ReasonContractStr(), QStringLiteral("Устава"));
}

TEST_F(EntContractDocTest, ACopyHasItsOwnContractAndThePricesUnderItsId)
{
    std::unique_ptr<TpdFinEntContract> source = storedContract();
    TpdFinEntContract copy(session);
    copy.CopyFrom(source.get(), false, true);
    ASSERT_TRUE(copy.HasID());
    EXPECT_NE(copy.GetID(), source->GetID());
    EXPECT_EQ(copy.Status(), 1);
    EXPECT_NE(copy.ContractId(), source->ContractId());
    EXPECT_EQ(value(QStringLiteral("select name from fin_contract where contract_id = %1").arg(copy.ContractId().toInt()))
                  .toString(),
              QStringLiteral("Копия Обслуживание"));
    EXPECT_EQ(prices(copy.GetID()), 2);
    EXPECT_EQ(prices(source->GetID()), 2);
    EXPECT_EQ(prices(TObjectID()), 0);
    EXPECT_EQ(value(QStringLiteral("select count(*) from fin_agreement_pricing where fin_ent_contract_id is null")).toInt(),
              0);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select sum(psum) from fin_agreement_pricing where fin_ent_contract_id = %1")
                               .arg(copy.GetID().toInt()))
                         .toDouble(),
                     60);
}

TEST_F(EntContractDocTest, DeletingSurvivesALinkedContractThatIsStillInUse)
{
    std::unique_ptr<TpdFinEntContract> doc = storedContract();
    const TObjectID contractId = doc->ContractId();
    exec(QStringLiteral("insert into test_contract_use (id, contract_id) values (1, %1)").arg(contractId.toInt()));
    const TObjectID docId = doc->GetID();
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
    item.SetQuantity(3);
    item.SetPrice(2.5);
    EXPECT_DOUBLE_EQ(item.PSum(), 7.5);
}

TEST_F(EntContractDocTest, ANewContractTakesTheSubDivisionOfThePreviousOne)
{
    auto first = std::make_unique<TpdFinEntContract>(session);
    first->SetPdrId(id(9701));
    first->Save();
    TpdFinEntContract next(session);
    next.TakePdrFromPrevious();
    EXPECT_EQ(next.PdrId(), id(9701));
}
