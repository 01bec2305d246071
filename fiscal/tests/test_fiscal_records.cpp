// The registrars' operations on Firebird: their columns, the operation kinds and the printed
// mark of a payment check.
#include <finance/model/tests/finance_fixture.h>

#include <fiscal/fiscal.h>

#include <finance/model/fin_check.h>
#include <finance/model/fin_pd_fiscal_operations.h>

#include <core/model/fw_pick_object.h>

#include <memory>

using zelmar::testing::FinanceTest;

namespace {

class FiscalRecordsTest : public FinanceTest
{
protected:
    // The finance fixture is set up first; the fiscal classes and the named SQL texts are then
    // added to it for each test.
    void SetUp() override
    {
        FinanceTest::SetUp();
        RegisterFiscalClasses();
        zelmar::testing::LoadNamedTextFolder(zelmar::testing::sourceDir() + QStringLiteral("/fiscal/sql/"));
    }
};

} // namespace

TEST_F(FiscalRecordsTest, ACheckIsPrintedOnceTheRegistrarRecordedAnOperationOfIt)
{
    TpdFinCheck check(session);
    check.SetCheckXmlName(QStringLiteral("check-1.xml"));
    check.Save();
    // A second check without an operation shows that IsPrinted looks at its own check and not at
    // whether the table holds any operation.
    TpdFinCheck other(session);
    other.SetCheckXmlName(QStringLiteral("check-2.xml"));
    other.Save();
    ASSERT_TRUE(check.HasID());
    EXPECT_FALSE(check.IsPrinted());

    TpdFiscalOperations operation(session);
    operation.TypeOper()->SetValueIndex(1);
    operation.SetFinCheckId(check.GetID());
    operation.SetPSumm(12.5);
    operation.Save();
    EXPECT_EQ(value(QStringLiteral("select count(*) from fiscal_operations where fin_check_id = %1")
                        .arg(check.GetID().toInt()))
                  .toInt(),
              1);
    // The check is neither reloaded nor saved since it answered false, so the answer must follow
    // the operations recorded in the meantime and cannot be fixed when the check is created.
    EXPECT_TRUE(check.IsPrinted());
    EXPECT_FALSE(other.IsPrinted());
    // The column stores the index of the kind itself: index 1 set above is read back as 1.
    EXPECT_EQ(value(QStringLiteral("select type_oper from fiscal_operations where fiscal_operations_id = %1")
                        .arg(operation.GetID().toInt()))
                  .toInt(),
              1);
}

TEST_F(FiscalRecordsTest, TheThirteenOperationKinds)
{
    TpdFiscalOperations operation(session);
    const QStringList &names = operation.TypeOper()->Names();
    ASSERT_EQ(names.size(), 13);
    // Index 0 is an empty name, which leaves the named kinds at 1 to 12. The index is what the
    // database stores, so the order of the names must not change.
    EXPECT_TRUE(names[0].isEmpty());
    EXPECT_EQ(names[1], QStringLiteral("Продажа"));
    EXPECT_EQ(names[9], QStringLiteral("Служебное внесение наличных"));
    // The blank after the bracket is part of the expected text.
    EXPECT_EQ(names[12], QStringLiteral("Операция без чека ( изъятие)"));
}

TEST_F(FiscalRecordsTest, EveryColumnRoundTrips)
{
    addRoundTripReferences();
    // Gives FinCheckId an existing check to refer to.
    exec(QStringLiteral("insert into fin_check (fin_check_id) values (9950)"));
    // The references of an operation: no rest, sales report or check rows of the sample ids.
    TpdFiscalOperations operation(session);
    operation.SetFrDat(day(5, 3, 2026));
    // The two sums differ, so columns that were mixed up would show. Both are negative, which
    // proves that the sign survives.
    operation.SetPSumm(-10.25);
    operation.SetPSummNde(-30.75);
    operation.SetCourse(3);
    operation.SetCurrencyKod(QStringLiteral("USD"));
    operation.SetRegisterNum(QStringLiteral("FR-7"));
    operation.SetNumCheck(-4);
    operation.SetFinCheckId(id(9950));
    operation.SetTypeOpl(2);
    operation.SetTypeRec(3);
    operation.SetInfo(QStringLiteral("Возврат"));
    operation.TypeOper()->SetValueIndex(3);
    operation.Save();
    // Created anew by its id, so the values compared below are not read from the object that was
    // filled. The caller owns the result.
    std::unique_ptr<TPDObject> back(
        TPDObject::CreateById(&TpdFiscalOperations::staticMetaObject, session, operation.GetID()));
    // CreateById returns the base type; the cast also proves that the object has the class that
    // was asked for.
    auto *read = qobject_cast<TpdFiscalOperations *>(back.get());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->FrDat(), day(5, 3, 2026));
    EXPECT_DOUBLE_EQ(read->PSumm(), -10.25);
    EXPECT_DOUBLE_EQ(read->PSummNde(), -30.75);
    EXPECT_DOUBLE_EQ(read->Course(), 3);
    EXPECT_EQ(read->CurrencyKod(), QStringLiteral("USD"));
    EXPECT_EQ(read->RegisterNum(), QStringLiteral("FR-7"));
    EXPECT_EQ(read->NumCheck(), -4);
    EXPECT_EQ(read->FinCheckId(), id(9950));
    EXPECT_EQ(read->TypeOpl(), 2);
    EXPECT_EQ(read->TypeRec(), 3);
    EXPECT_EQ(read->Info(), QStringLiteral("Возврат"));
    EXPECT_EQ(read->TypeOper()->ValueIndex(), 3);
}
