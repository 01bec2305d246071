// The enterprise books on Firebird: works that share a code, their quantity discounts read once,
// the discount type a sum selects, and the recalculation of an organisation's discount against
// the customer's turnover.
#include "finance_fixture.h"

#include <finance/model/fin_ent_raboty.h>
#include <finance/model/fin_pd_small_books.h>

#include <core/base/tests/core_test_util.h>
#include <core/model/dmobject.h>
#include <core/model/fw.h>
#include <core/model/fw_pick_object.h>
#include <core/sql/tests/db_fixture.h>
#include <refbooks/sprstd_constants.h>

#include <memory>

using zelmar::testing::FinanceTest;
using zelmar::testing::failureText;

namespace {

// Discount types of the customers' kind (1) from the sums 0, 250 and 1000 on, and one of the
// order kind (2) from 100 on. Customer 9301 has accounts 100.10 and 200.20 in January 2025 and
// 1000 in March; customer 9303 has only a credit account of -50; 9302 has none in January;
// 9304 has 10 in the afternoon of 31 January and 20 just before the first.
const char *const DiscountRows = R"(insert into org (org_id, kod) values (9301, 'ALFA');
insert into org (org_id, kod) values (9302, 'BETA');
insert into org (org_id, kod) values (9303, 'GAMMA');
insert into fin_discount_type (fin_discount_type_id, discount_type, psum, percent) values (1, 1, 0, 0);
insert into fin_discount_type (fin_discount_type_id, discount_type, psum, percent) values (2, 1, 250, 3);
insert into fin_discount_type (fin_discount_type_id, discount_type, psum, percent) values (3, 1, 1000, 5);
insert into fin_discount_type (fin_discount_type_id, discount_type, psum, percent) values (4, 2, 100, 7);
insert into fin_ent_accounts_doc (fin_ent_accounts_doc_id, org_id, dat, psum_s_nds) values (1, 9301, '2025-01-10', 100.10);
insert into fin_ent_accounts_doc (fin_ent_accounts_doc_id, org_id, dat, psum_s_nds) values (2, 9301, '2025-01-20', 200.20);
insert into fin_ent_accounts_doc (fin_ent_accounts_doc_id, org_id, dat, psum_s_nds) values (3, 9301, '2025-03-01', 1000);
insert into fin_ent_accounts_doc (fin_ent_accounts_doc_id, org_id, dat, psum_s_nds) values (4, 9302, '2024-12-31', 500);
insert into fin_ent_accounts_doc (fin_ent_accounts_doc_id, org_id, dat, psum_s_nds) values (5, 9303, '2025-01-15', -50);
insert into org (org_id, kod) values (9304, 'DELTA');
insert into fin_ent_accounts_doc (fin_ent_accounts_doc_id, org_id, dat, psum_s_nds) values (6, 9304, '2025-01-31 15:00', 10);
insert into fin_ent_accounts_doc (fin_ent_accounts_doc_id, org_id, dat, psum_s_nds) values (7, 9304, '2024-12-31 23:59', 20);
)";

class EnterpriseBooksTest : public FinanceTest
{
protected:
    void SetUp() override
    {
        FinanceTest::SetUp();
        zelmar::testing::LoadNamedTextFolder(zelmar::testing::sourceDir() + QStringLiteral("/finance/model/sql/"));
        exec(QString::fromUtf8(DiscountRows));
        ConstantsCurrentUserID() = id(77);
        setFilter(QStringLiteral("01.01.2025"), QStringLiteral("31.01.2025"));
    }
    void TearDown() override
    {
        ConstantsCurrentUserID() = TObjectID();
        FinanceTest::TearDown();
    }

    // The user's filter bar dates; an empty text removes the setting.
    void setFilter(const QString &from, const QString &to)
    {
        SetUserConstValue(session, QStringLiteral("BAR_FILTER_FROM"), from, id(77));
        SetUserConstValue(session, QStringLiteral("BAR_FILTER_TO"), to, id(77));
    }

    // A stored discount of the customer in the state, granting the discount type.
    std::unique_ptr<TpdFinEntOrgDiscount> discount(qint64 org, int state, qint64 type)
    {
        std::unique_ptr<TpdFinEntOrgDiscount> d(new TpdFinEntOrgDiscount(session));
        d->SetOrgId(id(org));
        d->IsActive()->SetValueIndex(state);
        d->SetFinDiscountTypeId(id(type));
        d->SetPsumMonth(7);
        d->Save();
        return d;
    }

    // The discount types the named list gives for a sum and a kind.
    QList<qint64> typesFor(double sum, int kind)
    {
        std::unique_ptr<TPDList> list(TPDList::CreateBySQLFile(
            &TpdFinDiscountTypeList::staticMetaObject, session, &TpdFinDiscountType::staticMetaObject,
            QVariantList{sum, kind}, QVariantList{QStringLiteral("PSumm"), QStringLiteral("lType")},
            QStringLiteral("CreateBySumType")));
        QList<qint64> ids;
        for (int i = 0; i < list->Count(); ++i)
            ids << list->Item(i)->GetID().toInt();
        return ids;
    }
};

} // namespace

TEST_F(EnterpriseBooksTest, TheDiscountTypeOfASumIsTheHighestThresholdItReaches)
{
    const struct
    {
        double sum;
        int kind;
        QList<qint64> types;
    } cases[] = {
        {0, 1, {1}}, {249.99, 1, {1}}, {250, 1, {2}}, {300.30, 1, {2}}, {5000, 1, {3}},
        {-0.01, 1, {}}, {150, 2, {4}}, {99, 2, {}}, {5000, 3, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(typesFor(c.sum, c.kind), c.types) << c.sum << " kind " << c.kind;
}

TEST_F(EnterpriseBooksTest, RecalculationComparesTheOwnThresholdWithTheOneTheTurnoverReaches)
{
    const struct
    {
        const char *what;
        qint64 org;
        int state;
        qint64 type;
        int stateAfter;
        double turnover;
    } cases[] = {
        // Switched off or without a customer: nothing changes, whatever the turnover.
        {"switched off", 9301, 0, 2, 0, 7},
        {"no customer", 0, 1, 2, 1, 7},
        // 300.30 in January reaches the threshold 250.
        {"own threshold equal", 9301, 3, 2, 1, 300.30},
        {"own threshold greater", 9301, 1, 3, 2, 300.30},
        {"own threshold smaller", 9301, 1, 1, 3, 300.30},
        // No accounts in the period: turnover 0, which selects the type from 0 on.
        {"no accounts, greater", 9302, 1, 2, 2, 0},
        {"no accounts, equal", 9302, 3, 1, 1, 0},
        // A turnover below every threshold selects no type: the state is kept.
        {"no type reached", 9303, 3, 2, 3, -50},
        // The period's bounds are whole days.
        {"whole days", 9304, 3, 1, 1, 10},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<TpdFinEntOrgDiscount> d(discount(c.org, c.state, c.type));
        session->Commit();
        d->RecalcActivity();
        // Running it again over the same accounts gives the same turnover and state.
        d->RecalcActivity();
        EXPECT_EQ(d->IsActive()->ValueIndex(), c.stateAfter);
        EXPECT_EQ(fwRoundTo(2, d->PsumMonth()), c.turnover);
        // Recalculated rows are written; the others are left as they were.
        const QString row = QStringLiteral(" from fin_ent_org_discount where fin_ent_org_discount_id = %1")
                                .arg(d->GetID().toInt());
        EXPECT_EQ(value(QStringLiteral("select is_active") + row).toInt(), c.stateAfter);
        EXPECT_EQ(fwRoundTo(2, value(QStringLiteral("select psum_month") + row).toDouble()), c.turnover);
        const QVariant end = value(QStringLiteral("select dat_end") + row);
        if (c.org != 0 && c.state != 0)
            EXPECT_EQ(end.toDateTime().date(), QDate(2025, 1, 31));
        else
            EXPECT_TRUE(end.isNull()) << end.toString().toStdString();
    }
}

TEST_F(EnterpriseBooksTest, TheTurnoverQueryTakesThePeriodAndTheCustomerAsBoundValues)
{
    std::unique_ptr<TpdFinEntOrgDiscount> d(discount(9301, 1, 2));
    const auto statements = statementsDuring([&] { d->RecalcActivity(); });
    ASSERT_FALSE(statements.isEmpty());
    const auto &turnover = statements.first();
    EXPECT_TRUE(turnover.text.contains(QStringLiteral("from fin_ent_accounts_doc where org_id = :OrgID")))
        << turnover.text.toStdString();
    EXPECT_TRUE(turnover.text.contains(QStringLiteral(":DatBeg")));
    EXPECT_TRUE(turnover.text.contains(QStringLiteral(":DatEnd")));
    EXPECT_FALSE(turnover.text.contains(QStringLiteral("2025")));
}

TEST_F(EnterpriseBooksTest, RecalculationWithoutFilterDatesStoresNoDatesAndCountsEveryAccount)
{
    setFilter(QString(), QStringLiteral("кривая дата"));
    std::unique_ptr<TpdFinEntOrgDiscount> d(discount(9301, 1, 3));
    session->Commit();
    d->RecalcActivity();
    EXPECT_EQ(fwRoundTo(2, d->PsumMonth()), 1300.30);
    EXPECT_EQ(d->IsActive()->ValueIndex(), 1);
    EXPECT_EQ(d->DatBeg().value, NoDate);
    EXPECT_EQ(d->DatEnd().value, NoDate);
    const QString row = QStringLiteral(" from fin_ent_org_discount where fin_ent_org_discount_id = %1")
                            .arg(d->GetID().toInt());
    EXPECT_TRUE(value(QStringLiteral("select dat_beg") + row).isNull());
    EXPECT_TRUE(value(QStringLiteral("select dat_end") + row).isNull());
    session->Commit();

    GetDMObject(session, &TpdFinEntOrgDiscount::staticMetaObject, false)->ClearCache();
    std::unique_ptr<TpdFinEntOrgDiscount> back(static_cast<TpdFinEntOrgDiscount *>(
        TPDObject::CreateById(&TpdFinEntOrgDiscount::staticMetaObject, session, d->GetID())));
    EXPECT_EQ(back->DatBeg().value, NoDate);
    EXPECT_EQ(back->DatEnd().value, NoDate);
    EXPECT_EQ(fwRoundTo(2, back->PsumMonth()), 1300.30);
}

TEST_F(EnterpriseBooksTest, RecalculationSavesKeepingTheModifiedFlagAndLeavesTheCommitToItsCaller)
{
    std::unique_ptr<TpdFinEntOrgDiscount> d(discount(9301, 3, 2));
    session->Commit();
    EXPECT_FALSE(d->GetModified());
    d->RecalcActivity();
    // The row is written, and the object keeps the flag it had when it was saved: the new
    // turnover and state left it changed.
    EXPECT_TRUE(d->GetModified());
    EXPECT_EQ(value(QStringLiteral("select is_active from fin_ent_org_discount")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("select psum_month from fin_ent_org_discount")).toDouble(), 300.3);
    // Nothing is committed: the caller's rollback brings the stored row back.
    session->Rollback();
    EXPECT_EQ(value(QStringLiteral("select is_active from fin_ent_org_discount")).toInt(), 3);
    EXPECT_EQ(value(QStringLiteral("select psum_month from fin_ent_org_discount")).toDouble(), 7);
}

TEST_F(EnterpriseBooksTest, TwoWorksMayShareACode)
{
    TpdFinEntTypeRaboty type(session);
    type.SetKod(QStringLiteral("ТАМ"));
    type.SetName(QStringLiteral("Таможенное оформление"));
    type.SetFinDiscountTypeId(id(2));
    type.SetDiscount1(1);
    type.SetExtra(1);
    type.Save();
    for (const char *name : {"Декларация", "Декларация, второй лист"}) {
        TpdFinEntRaboty work(session);
        work.SetKod(QStringLiteral("ДЕКЛ"));
        work.SetName(QString::fromUtf8(name));
        work.SetFinEntTypeRabotyId(type.GetID());
        EXPECT_EQ(failureText([&] { work.CheckKod(); }), QString());
        work.Save();
    }
    session->Commit();
    EXPECT_EQ(value(QStringLiteral("select count(*) from fin_ent_raboty where kod = 'ДЕКЛ'")).toInt(), 2);
    EXPECT_EQ(value(QStringLiteral("select count(*) from fin_ent_raboty where fin_ent_type_raboty_id = %1")
                        .arg(type.GetID().toInt()))
                  .toInt(),
              2);
}

TEST_F(EnterpriseBooksTest, AWorksDiscountReferencesAreReadOnceUntilTheWorkIsLoadedAgain)
{
    TpdFinEntRaboty work(session);
    work.SetKod(QStringLiteral("ДЕКЛ"));
    work.Save();
    TpdFinEntDiscountRef first(session);
    first.SetFinEntRabotyId(work.GetID());
    first.SetFinDiscountTypeId(id(2));
    first.SetKol(10);
    first.Save();
    session->Commit();

    TpdFinEntDiscountRefList *refs = work.DiscountRefList();
    ASSERT_EQ(refs->Count(), 1);
    EXPECT_EQ(refs->Current()->Kol(), 10);
    // A reference added elsewhere is not seen by the list already read.
    exec(QStringLiteral("insert into fin_ent_discount_ref (fin_ent_discount_ref_id, fin_ent_raboty_id, kol) values "
                        "(901, %1, 50)")
             .arg(work.GetID().toInt()));
    EXPECT_EQ(work.DiscountRefList(), refs);
    EXPECT_EQ(work.DiscountRefList()->Count(), 1);

    work.Load(work.GetID());
    EXPECT_EQ(work.DiscountRefList()->Count(), 2);
}
