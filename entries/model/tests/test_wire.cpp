// The accounting entry on Firebird: what a certificate entry fills in by itself, its table, and
// the balance list of an account.
#include "entries_fixture.h"

#include <entries/model/wire.h>
#include <finance/model/fin_pd_balance_accounts.h>
#include <refbooks/sprstd_constants.h>

#include <core/sql/fw_sql_file.h>

#include <memory>

using zelmar::testing::EntriesTest;

namespace {

class WireTest : public EntriesTest
{
protected:
    // An entry of the certificate 7101 (or of none), not saved.
    std::unique_ptr<TpdWire> entry(bool certificate)
    {
        std::unique_ptr<TpdWire> w(new TpdWire(session));
        if (certificate)
            w->SetSpravkaDocId(id(7101));
        return w;
    }
    static qint64 raw(TObjectID v) { return qint64(v.toDouble()); }
    QList<qint64> analytics(TpdWire *w, bool debit)
    {
        QList<qint64> ids;
        for (int n = 1; n <= 5; ++n)
            ids << raw(w->Analytic(debit, n));
        return ids;
    }
};

TEST_F(WireTest, AnEntryWithoutCertificateTakesOnlyItsAccount)
{
    auto w = entry(false);
    w->SetdtID(id(204));
    EXPECT_EQ(raw(w->dtID()), 204);
    EXPECT_EQ(analytics(w.get(), true), (QList<qint64> {0, 0, 0, 0, 0}));
    w->SetCurrencyId(id(2));
    w->SetDat(day(10, 3, 2024));
    w->SetKurs(3);
    w->SetPsummCurr(10);
    EXPECT_EQ(w->PSumNde(), 0);
    EXPECT_TRUE(w->DocInId().isNull());
}

TEST_F(WireTest, TheFirstEntryOfACertificateTakesTheAccountsDictionaries)
{
    auto w = entry(true);
    w->SetdtID(id(204));
    EXPECT_EQ(analytics(w.get(), true), (QList<qint64> {100, 110, 0, 0, 0}));
    w->SetktID(id(205));
    EXPECT_EQ(analytics(w.get(), false), (QList<qint64> {100, 0, 0, 0, 0}));
    // the national currency, as no entry of the certificate names another
    EXPECT_EQ(raw(w->DefaultCurrencyId()), 1);
}

TEST_F(WireTest, TheValueThePreviousEntryUsedForADictionaryFillsItOnBothSides)
{
    // earlier entry 62 / 51 with "ООО Альфа" of dictionary R on the debit side
    {
        auto first = entry(true);
        first->SetDat(day(10, 3, 2024));
        first->SetCurrencyId(id(2));
        first->SetdtID(id(204));
        first->SetktID(id(202));
        first->Setad1(id(101));
        first->Save();
    }
    auto w = entry(true);
    w->SetktID(id(205));
    EXPECT_EQ(raw(w->ak1()), 100);
    w->SetdtID(id(204));
    EXPECT_EQ(raw(w->ad1()), 101);
    EXPECT_EQ(raw(w->ak1()), 101);
    // the dictionary S stays a dictionary: the previous entry chose no value of it, and its
    // root stands for nothing in the empty fields
    EXPECT_EQ(raw(w->ad2()), 110);
    EXPECT_EQ(analytics(w.get(), true), (QList<qint64> {101, 110, 0, 0, 0}));
    EXPECT_EQ(analytics(w.get(), false), (QList<qint64> {101, 0, 0, 0, 0}));
    // the currency of a new entry is that of the previous one
    EXPECT_EQ(raw(w->DefaultCurrencyId()), 2);
}

TEST_F(WireTest, TheCurrencyTakesItsRateOfTypeTwoOnTheDateOfADatedEntry)
{
    auto dated = entry(true);
    dated->SetDat(day(10, 3, 2024));
    dated->SetCurrencyId(id(2));
    EXPECT_DOUBLE_EQ(dated->Kurs(), 3.2);

    auto undated = entry(true);
    undated->SetKurs(7);
    undated->SetCurrencyId(id(2));
    EXPECT_DOUBLE_EQ(undated->Kurs(), 7);
}

// National sums of certificate entries, worked out by hand: 33.335 × 3 = 100.005 rounds half
// up to 100.01; 100 USD at 2.5 = 250.00; 83.33 EUR at 3 = 249.99; with reverse rates a rate is
// units per national unit, so 100 at 0.5 = 200.
TEST_F(WireTest, TheNationalSumIsTheSumConvertedAtTheRateAndRounded)
{
    const struct
    {
        double sum, rate;
        bool reverse;
        double nde;
    } cases[] = {{33.335, 3, false, 100.01}, {100, 2.5, false, 250}, {83.33, 3, false, 249.99}, {100, 0.5, true, 200}};
    for (const auto &c : cases) {
        SetUseReverseCourse(session, c.reverse);
        auto w = entry(true);
        w->SetPsummCurr(c.sum);
        w->SetKurs(c.rate);
        EXPECT_DOUBLE_EQ(w->PSumNde(), c.nde) << c.sum << " at " << c.rate << (c.reverse ? " reverse" : "");
    }
    SetUseReverseCourse(session, false);
}

TEST_F(WireTest, ARateSetToTheValueItHasKeepsTheNationalSum)
{
    auto w = entry(true);
    w->SetKurs(3);
    w->SetPsummCurr(10);
    EXPECT_DOUBLE_EQ(w->PSumNde(), 30);
    w->SetPSumNde(999);
    w->SetKurs(3);
    EXPECT_DOUBLE_EQ(w->PSumNde(), 999);
}

TEST_F(WireTest, TheCertificateBecomesTheSourceDocument)
{
    auto w = entry(false);
    w->SetSpravkaDocId(id(5));
    EXPECT_EQ(raw(w->DocInId()), 5);
}

TEST_F(WireTest, TheEntryIsStoredInItsColumnsWithEmptyIdsAsNull)
{
    auto w = entry(true);
    w->SetDat(day(10, 3, 2024));
    w->SetdtID(id(204));
    w->SetktID(id(202));
    w->SetCurrencyId(id(2));
    w->SetPsummCurr(12.5);
    w->Setad1(id(101));
    w->SetOverview(QStringLiteral("Оплата"));
    w->SetDocLineInId(id(44));
    w->SetFlowProcessInID(id(7001));
    w->Save();
    const QString row = QStringLiteral(" from wire where wire_id = ") + QString::number(raw(w->GetID()));
    EXPECT_EQ(value(QStringLiteral("select spravka_doc_id") + row).toLongLong(), 7101);
    EXPECT_EQ(value(QStringLiteral("select doc_in_id") + row).toLongLong(), 7101);
    EXPECT_EQ(value(QStringLiteral("select psum_nde") + row).toDouble(), 40);
    EXPECT_TRUE(value(QStringLiteral("select ak1") + row).isNull());
    EXPECT_TRUE(value(QStringLiteral("select wire_period_id") + row).isNull());

    std::unique_ptr<TpdWire> back(new TpdWire(session));
    back->Load(w->GetID());
    EXPECT_EQ(raw(back->SpravkaDocId()), 7101);
    EXPECT_EQ(raw(back->ad1()), 101);
    EXPECT_EQ(raw(back->ad2()), 110);
    EXPECT_EQ(back->AnD1()->Name(), QStringLiteral("ООО Альфа"));
    EXPECT_DOUBLE_EQ(back->Kurs(), 3.2);
    EXPECT_EQ(back->Overview(), QStringLiteral("Оплата"));
    EXPECT_EQ(raw(back->FlowProcessInID()), 7001);
    EXPECT_EQ(raw(back->DocLineInId()), 44);
}

// Account 50 (201): 10.01 50/60 100 with debit analytic A (101), 15.01 60/50 30 with credit
// analytic B (102), 20.01 50/62 5; one period from 01.01.2024 open to 3000.
class OstListTest : public WireTest
{
protected:
    void SetUp() override
    {
        WireTest::SetUp();
        exec(QStringLiteral("insert into wire_period (wire_period_id, dat_beg, dat_end) values (301, '2024-01-01', '3000-01-01')"));
        addEntry(QDate(2024, 1, 10), 201, 203, 100, 101, 0);
        addEntry(QDate(2024, 1, 15), 203, 201, 30, 0, 102);
        addEntry(QDate(2024, 1, 20), 201, 204, 5);
    }
    struct Row
    {
        qint64 analytic;
        double sum;
        bool operator==(const Row &o) const { return analytic == o.analytic && sum == o.sum; }
    };
    QList<Row> rows(const QString &flags, const QDate &on, const QString &owner = QString())
    {
        std::unique_ptr<TpdWireList> list(
            TpdWire::CreateOstList(session, flags, owner, true, id(1), id(201), TDateTime::fromDate(on)));
        QList<Row> out;
        for (int i = 0; i < list->Count(); ++i) {
            TpdWire *w = list->ItemAt(i);
            EXPECT_EQ(raw(w->dtID()), 201);
            EXPECT_TRUE(w->ktID().isNull());
            EXPECT_EQ(raw(w->CurrencyId()), 1);
            EXPECT_DOUBLE_EQ(w->PsummCurr(), w->PSumNde());
            out << Row {raw(w->ad1()), w->PSumNde()};
        }
        return out;
    }
};

TEST_F(OstListTest, TheBalanceAtTheEndOfTheDayBefore)
{
    // 100 − 30; the 5 of the 20th comes later
    EXPECT_EQ(rows(QStringLiteral("0;0;0;0;0"), QDate(2024, 1, 16)), (QList<Row> {{0, 70}}));
    // on the 15th itself the 30 of that day is not yet counted
    EXPECT_EQ(rows(QString(), QDate(2024, 1, 15)), (QList<Row> {{0, 100}}));
    EXPECT_EQ(rows(QString(), QDate(2024, 1, 21)), (QList<Row> {{0, 75}}));
}

TEST_F(OstListTest, ByTheAnalyticOfTheAccountsSide)
{
    // A from the debit side 100, B from the credit side −30
    EXPECT_EQ(rows(QStringLiteral("1;0;0;0;0"), QDate(2024, 1, 16)), (QList<Row> {{101, 100}, {102, -30}}));
    // switched off, the flags are not read
    std::unique_ptr<TpdWireList> plain(TpdWire::CreateOstList(session, QStringLiteral("1"), QString(), false, id(1),
                                                              id(201), day(16, 1, 2024)));
    ASSERT_EQ(plain->Count(), 1);
    EXPECT_DOUBLE_EQ(plain->ItemAt(0)->PSumNde(), 70);
}

TEST_F(OstListTest, ThePeriodsOpeningEntriesCountAlsoOnItsFirstDay)
{
    exec(QStringLiteral("update wire_period set dat_end = '2024-06-30' where wire_period_id = 301;\n"
                        "insert into wire_period (wire_period_id, dat_beg, dat_end) values (302, '2024-07-01', '3000-01-01');\n"
                        "insert into wire (wire_id, dat, debet_id, credit_id, currency_id, psum_cur, psum_nde, wire_period_id)"
                        " values (901, '2024-07-01', 201, 203, 1, 75, 75, 302)"));
    addEntry(QDate(2024, 7, 1), 201, 203, 4);
    // on 01.07 the balance is that of 30.06, dated before the period: only its opening 75
    EXPECT_EQ(rows(QString(), QDate(2024, 7, 1)), (QList<Row> {{0, 75}}));
    // the day after, also the 4 of 01.07; the January entries are in the opening entry
    EXPECT_EQ(rows(QString(), QDate(2024, 7, 2)), (QList<Row> {{0, 79}}));
}

TEST_F(OstListTest, ADateBeforeEveryPeriodCountsEveryEntry)
{
    exec(QStringLiteral("update wire_period set dat_beg = '2024-02-01' where wire_period_id = 301"));
    EXPECT_EQ(rows(QString(), QDate(2024, 1, 16)), (QList<Row> {{0, 70}}));
    EXPECT_EQ(rows(QString(), QDate(2024, 1, 31)), (QList<Row> {{0, 75}}));
}

TEST_F(OstListTest, OneCurrencyOrAllInOneRow)
{
    // 12 USD (38.40 national at 3.2) into the till on 14.01
    exec(QStringLiteral("insert into wire (wire_id, dat, debet_id, credit_id, currency_id, kurs, psum_cur, psum_nde)"
                        " values (902, '2024-01-14', 201, 204, 2, 3.2, 12, 38.4)"));
    EXPECT_EQ(rows(QString(), QDate(2024, 1, 16)), (QList<Row> {{0, 70}}));
    std::unique_ptr<TpdWireList> usd(
        TpdWire::CreateOstList(session, QString(), QString(), true, id(2), id(201), day(16, 1, 2024)));
    ASSERT_EQ(usd->Count(), 1);
    EXPECT_EQ(raw(usd->ItemAt(0)->CurrencyId()), 2);
    EXPECT_DOUBLE_EQ(usd->ItemAt(0)->PsummCurr(), 12);
    EXPECT_DOUBLE_EQ(usd->ItemAt(0)->PSumNde(), 38.4);
    // every currency: 70 + 38.40 national in one row without a currency
    std::unique_ptr<TpdWireList> all(
        TpdWire::CreateOstList(session, QString(), QString(), true, TObjectID(), id(201), day(16, 1, 2024)));
    ASSERT_EQ(all->Count(), 1);
    EXPECT_TRUE(all->ItemAt(0)->CurrencyId().isNull());
    EXPECT_DOUBLE_EQ(all->ItemAt(0)->PSumNde(), 108.4);
}

TEST_F(OstListTest, TheOwnerKeepsHisEntriesOnly)
{
    exec(QStringLiteral("update wire set owner = 'PETROV' where psum_nde = 30"));
    EXPECT_EQ(rows(QString(), QDate(2024, 1, 16), QStringLiteral("PETROV")), (QList<Row> {{0, -30}}));
}

// The entries of one source document: listed and grouped by their key, and deleted.
TEST_F(WireTest, TheEntriesOfADocumentByTheirKey)
{
    exec(QStringLiteral(
        "insert into wire (wire_id, dat, debet_id, credit_id, currency_id, psum_cur, psum_nde, ad1, doc_in_id,"
        " flow_process_in_id) values (911, '2024-03-10', 204, 202, 1, 10, 10, 101, 500, 7001);\n"
        "insert into wire (wire_id, dat, debet_id, credit_id, currency_id, psum_cur, psum_nde, ad1, doc_in_id,"
        " flow_process_in_id) values (912, '2024-03-10', 204, 202, 1, 20, 20, null, 500, 7001);\n"
        "insert into wire (wire_id, dat, debet_id, credit_id, currency_id, psum_cur, psum_nde, doc_in_id)"
        " values (913, '2024-03-10', 204, 202, 1, 30, 30, 500)"));
    const auto ids = [this](const QString &query, const QVariantList &values, const QStringList &names) {
        std::unique_ptr<TPDList> list(TPDList::CreateBySQLFile(&TpdWireList::staticMetaObject, session,
                                                               &TpdWire::staticMetaObject, QVariant(values),
                                                               QVariant(names), query));
        QList<qint64> out;
        for (int i = 0; i < list->Count(); ++i)
            out << raw(list->Item(i)->GetID());
        return out;
    };
    const QStringList byDoc {QStringLiteral("DocInId"), QStringLiteral("FlowProcID")};
    EXPECT_EQ(ids(QStringLiteral("CreateByDocId"), {QVariant::fromValue(id(500)), QVariant::fromValue(id(7001))}, byDoc),
              (QList<qint64> {911, 912}));
    EXPECT_EQ(ids(QStringLiteral("CreateByDocId"), {QVariant::fromValue(id(500)), QVariant::fromValue(TObjectID())}, byDoc),
              (QList<qint64> {913}));
    // the key: document, accounts, the ten analytics, currency, process; 0 matches no value
    QStringList names {QStringLiteral("DocInID"), QStringLiteral("aDt"), QStringLiteral("aKt")};
    for (const char *side : {"ad", "ak"})
        for (int n = 1; n <= 5; ++n)
            names << QStringLiteral("%1%2").arg(QLatin1String(side)).arg(n);
    names << QStringLiteral("CurrencyId") << QStringLiteral("FlowProcID");
    const auto key = [&](qint64 ad1, qint64 process) {
        QVariantList values {QVariant::fromValue(id(500)), QVariant::fromValue(id(204)), QVariant::fromValue(id(202)),
                             QVariant::fromValue(id(ad1))};
        for (int i = 0; i < 9; ++i)
            values << QVariant::fromValue(TObjectID());
        values << QVariant::fromValue(id(1)) << QVariant::fromValue(id(process));
        return values;
    };
    EXPECT_EQ(ids(QStringLiteral("CreateGrouppingForAnalytics"), key(101, 7001), names), (QList<qint64> {911}));
    EXPECT_EQ(ids(QStringLiteral("CreateGrouppingForAnalytics"), key(0, 7001), names), (QList<qint64> {912}));
    EXPECT_EQ(ids(QStringLiteral("CreateGrouppingForAnalytics"), key(0, 0), names), (QList<qint64> {913}));
    // deleting the document's entries of the process leaves the others
    OpenSQLFile(session, &TpdWire::staticMetaObject, nullptr,
                QVariantList {QVariant::fromValue(id(500)), QVariant::fromValue(id(7001))}, byDoc,
                QStringLiteral("DeleteByDocInId"));
    EXPECT_EQ(value(QStringLiteral("select list(wire_id) from wire")).toString(), QStringLiteral("913"));
}

} // namespace
