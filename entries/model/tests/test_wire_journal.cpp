// Journal-order rows on Firebird: the rows by key and by day, the opening and closing balances
// on the side of the account's type, the turnovers by correspondent account and the filters of
// the entries.
#include "entries_fixture.h"

#include <entries/model/wire_journal.h>

#include <core/model/zelmar_bin.h>

#include <memory>

using zelmar::testing::EntriesTest;

namespace {

// Accounts of the fixture: 50 (201, active), 51 (202, active), 60 (203, active-passive),
// 62 (204, active-passive, analytics R and S), 90 (205, passive).
class WireJournalTest : public EntriesTest
{
protected:
    static qint64 raw(TObjectID v) { return v.toInt(); }

    std::unique_ptr<TpdWireJournalList> build(qint64 account, const QString &keys, const QDate &first,
                                              const QDate &last, bool byDay = false, qint64 currency = 0,
                                              qint64 analytic = 0, bool withoutCertificates = false,
                                              const QString &owner = QString())
    {
        return std::unique_ptr<TpdWireJournalList>(TpdWireJournalList::BuildJournal(
            session, keys, id(account), currency ? id(currency) : TObjectID(), analytic ? id(analytic) : TObjectID(),
            TDateTime::fromDate(first), TDateTime::fromDate(last), owner, byDay, withoutCertificates));
    }

    struct Line
    {
        qint64 account;
        double nde;
        double cur;
        bool operator==(const Line &o) const { return account == o.account && nde == o.nde && cur == o.cur; }
    };
    static QList<Line> lines(TpdWireJournalLineList *list)
    {
        QList<Line> out;
        for (int i = 0; i < list->Count(); ++i)
            out << Line {raw(list->ItemAt(i)->BalanceArticleID()), list->ItemAt(i)->PSumNde(),
                         list->ItemAt(i)->PSumCur()};
        return out;
    }

    // The March entries of account 62 with the February opening of 500.
    void marchOf62()
    {
        addEntry(QDate(2024, 2, 1), 204, 202, 500);
        addEntry(QDate(2024, 3, 3), 204, 205, 200);
        addEntry(QDate(2024, 3, 5), 202, 204, 300);
        addEntry(QDate(2024, 3, 5), 204, 204, 50);
    }
};

TEST_F(WireJournalTest, WithoutKeysOneRowOfTheWholeRange)
{
    marchOf62();
    auto journal = build(204, QString(), QDate(2024, 3, 1), QDate(2024, 3, 31));
    ASSERT_EQ(journal->Count(), 1);
    TpdWireJournal *row = journal->ItemAt(0);
    EXPECT_EQ(raw(row->BalanceArticleID()), 204);
    EXPECT_TRUE(row->CurrencyId().isNull());
    EXPECT_EQ(row->Dat().toDate(), QDate(2024, 3, 3));
    // opening 500 on the debit; debit 200 + 50, credit 300 + 50; closing 500 + 250 − 350
    EXPECT_DOUBLE_EQ(row->SaldoBegDebNde(), 500);
    EXPECT_DOUBLE_EQ(row->SaldoBegKrtNde(), 0);
    EXPECT_DOUBLE_EQ(row->OborotDebNde(), 250);
    EXPECT_DOUBLE_EQ(row->OborotKrtNde(), 350);
    EXPECT_DOUBLE_EQ(row->OborotDebCur(), 250);
    EXPECT_DOUBLE_EQ(row->SaldoEndDebNde(), 400);
    EXPECT_DOUBLE_EQ(row->SaldoEndKrtNde(), 0);
    EXPECT_DOUBLE_EQ(row->SaldoEndDebCur(), 400);
    // the entry on both sides names the account itself in both lists
    EXPECT_EQ(lines(row->DebLines()), (QList<Line> {{205, 200, 200}, {204, 50, 50}}));
    EXPECT_EQ(lines(row->KrtLines()), (QList<Line> {{202, 300, 300}, {204, 50, 50}}));
}

TEST_F(WireJournalTest, ByDayEachDayOpensWithTheCloseOfTheDayBefore)
{
    marchOf62();
    auto journal = build(204, QStringLiteral("Dat"), QDate(2024, 3, 1), QDate(2024, 3, 31), true);
    ASSERT_EQ(journal->Count(), 2);
    TpdWireJournal *third = journal->ItemAt(0);
    TpdWireJournal *fifth = journal->ItemAt(1);
    EXPECT_EQ(third->Dat().toDate(), QDate(2024, 3, 3));
    EXPECT_DOUBLE_EQ(third->SaldoBegDebNde(), 500);
    EXPECT_DOUBLE_EQ(third->SaldoEndDebNde(), 700);
    EXPECT_EQ(fifth->Dat().toDate(), QDate(2024, 3, 5));
    // 700 + 50 − 350
    EXPECT_DOUBLE_EQ(fifth->SaldoBegDebNde(), 700);
    EXPECT_DOUBLE_EQ(fifth->OborotDebNde(), 50);
    EXPECT_DOUBLE_EQ(fifth->OborotKrtNde(), 350);
    EXPECT_DOUBLE_EQ(fifth->SaldoEndDebNde(), 400);
    // the row ids are the passes that made them: the third entry of the range, counted from 0
    EXPECT_EQ(raw(third->GetID()), 0);
    EXPECT_EQ(raw(fifth->GetID()), 1);
}

// The closing balance on the side of the account's type.
TEST_F(WireJournalTest, TheClosingSideFollowsTheAccountsType)
{
    // active 50: opening 100, credit 300 → a debit closing of −200
    addEntry(QDate(2024, 2, 1), 201, 202, 100);
    addEntry(QDate(2024, 3, 5), 202, 201, 300);
    // passive 90: credit 200 → credit closing 200
    addEntry(QDate(2024, 3, 3), 204, 205, 200);
    // active-passive 60: opening 40 on the debit, credit 100 → credit closing 60
    addEntry(QDate(2024, 2, 10), 203, 202, 40);
    addEntry(QDate(2024, 3, 7), 202, 203, 100);
    struct Case
    {
        qint64 account;
        double begDeb, begKrt, endDeb, endKrt;
    };
    for (const Case &c : {Case {201, 100, 0, -200, 0}, Case {205, 0, 0, 0, 200}, Case {203, 40, 0, 0, 60}}) {
        SCOPED_TRACE(c.account);
        auto journal = build(c.account, QString(), QDate(2024, 3, 1), QDate(2024, 3, 31));
        ASSERT_EQ(journal->Count(), 1);
        TpdWireJournal *row = journal->ItemAt(0);
        EXPECT_DOUBLE_EQ(row->SaldoBegDebNde(), c.begDeb);
        EXPECT_DOUBLE_EQ(row->SaldoBegKrtNde(), c.begKrt);
        EXPECT_DOUBLE_EQ(row->SaldoEndDebNde(), c.endDeb);
        EXPECT_DOUBLE_EQ(row->SaldoEndKrtNde(), c.endKrt);
    }
}

TEST_F(WireJournalTest, APeriodsOpeningEntryIsNoTurnover)
{
    exec(QStringLiteral("insert into wire_period (wire_period_id, dat_beg, dat_end) values (301, '2024-06-01', '3000-01-01');\n"
                        "insert into wire (wire_id, dat, debet_id, credit_id, currency_id, psum_cur, psum_nde, wire_period_id)"
                        " values (901, '2024-06-01', 204, null, 1, 75, 75, 301)"));
    addEntry(QDate(2024, 6, 10), 204, 202, 10);
    auto journal = build(204, QString(), QDate(2024, 6, 1), QDate(2024, 7, 31));
    ASSERT_EQ(journal->Count(), 1);
    TpdWireJournal *row = journal->ItemAt(0);
    EXPECT_DOUBLE_EQ(row->SaldoBegDebNde(), 75);
    EXPECT_DOUBLE_EQ(row->OborotDebNde(), 10);
    EXPECT_DOUBLE_EQ(row->OborotKrtNde(), 0);
    EXPECT_DOUBLE_EQ(row->SaldoEndDebNde(), 85);
    EXPECT_EQ(lines(row->DebLines()), (QList<Line> {{202, 10, 10}}));
    EXPECT_EQ(row->KrtLines()->Count(), 0);
}

TEST_F(WireJournalTest, AnEarlierEntryIsBookedOnTheFirstDay)
{
    // a text of the entries that also gives the entries before the range
    ZelmarBin().Put(QStringLiteral("SQL\\wire\\CreateJournalDebet.sqlib"),
                    QStringLiteral("Result = 'select w.* from wire w where (w.debet_id = :aBalanceArticleId"
                                   " or w.credit_id = :aBalanceArticleId) and w.dat < cast(:aDatEnd as timestamp) + 1';"));
    addEntry(QDate(2024, 3, 9), 203, 202, 5);
    addEntry(QDate(2024, 2, 15), 203, 202, 40);
    auto journal = build(203, QStringLiteral("Dat"), QDate(2024, 3, 1), QDate(2024, 3, 31), true);
    ASSERT_EQ(journal->Count(), 2);
    // sorted by date: the February entry first, on 01.03, opening with its own 40 as well
    EXPECT_EQ(journal->ItemAt(0)->Dat().toDate(), QDate(2024, 3, 1));
    EXPECT_DOUBLE_EQ(journal->ItemAt(0)->SaldoBegDebNde(), 40);
    EXPECT_DOUBLE_EQ(journal->ItemAt(0)->OborotDebNde(), 40);
    EXPECT_DOUBLE_EQ(journal->ItemAt(0)->SaldoEndDebNde(), 80);
    EXPECT_EQ(journal->ItemAt(1)->Dat().toDate(), QDate(2024, 3, 9));
    EXPECT_DOUBLE_EQ(journal->ItemAt(1)->SaldoBegDebNde(), 80);
    EXPECT_DOUBLE_EQ(journal->ItemAt(1)->SaldoEndDebNde(), 85);
}

TEST_F(WireJournalTest, ByAnalyticAKeyWithAnOpeningOnlyGetsNoRow)
{
    // Альфа (101) opens with 500 and has no March entry; Бета (102) has 70 in March
    addEntry(QDate(2024, 2, 1), 204, 202, 500, 101);
    addEntry(QDate(2024, 3, 4), 204, 202, 70, 102);
    auto journal = build(204, QStringLiteral("An1ID"), QDate(2024, 3, 1), QDate(2024, 3, 31));
    ASSERT_EQ(journal->Count(), 1);
    EXPECT_EQ(raw(journal->ItemAt(0)->An1ID()), 102);
    EXPECT_DOUBLE_EQ(journal->ItemAt(0)->SaldoBegDebNde(), 0);
    EXPECT_DOUBLE_EQ(journal->ItemAt(0)->SaldoEndDebNde(), 70);
    // on 62's credit side the analytic is the credit one: Альфа's 30 closes it to 470
    addEntry(QDate(2024, 3, 6), 202, 204, 30, 0, 101);
    journal = build(204, QStringLiteral("An1ID"), QDate(2024, 3, 1), QDate(2024, 3, 31));
    ASSERT_EQ(journal->Count(), 2);
    EXPECT_EQ(raw(journal->ItemAt(1)->An1ID()), 101);
    EXPECT_DOUBLE_EQ(journal->ItemAt(1)->SaldoBegDebNde(), 500);
    EXPECT_DOUBLE_EQ(journal->ItemAt(1)->OborotKrtNde(), 30);
    EXPECT_DOUBLE_EQ(journal->ItemAt(1)->SaldoEndDebNde(), 470);
}

TEST_F(WireJournalTest, ANetZeroRowWithALineIsKeptAnEmptyOneIsNot)
{
    addEntry(QDate(2024, 3, 3), 203, 202, 20);
    addEntry(QDate(2024, 3, 4), 202, 203, 20);
    auto journal = build(203, QString(), QDate(2024, 3, 1), QDate(2024, 3, 31));
    ASSERT_EQ(journal->Count(), 1);
    EXPECT_DOUBLE_EQ(journal->ItemAt(0)->SaldoEndDebNde(), 0);
    EXPECT_DOUBLE_EQ(journal->ItemAt(0)->SaldoEndKrtNde(), 0);
    EXPECT_EQ(lines(journal->ItemAt(0)->DebLines()), (QList<Line> {{202, 20, 20}}));
    // an entry of nothing in either currency makes no row
    addEntry(QDate(2024, 3, 6), 201, 202, 0);
    EXPECT_EQ(build(201, QString(), QDate(2024, 3, 1), QDate(2024, 3, 31))->Count(), 0);
}

TEST_F(WireJournalTest, TheFiltersOfTheEntries)
{
    marchOf62();
    // a certificate's entry of 30 and an entry of Альфа (101) on 62's debit, of Бета (102) on 51's
    exec(QStringLiteral("insert into wire (wire_id, dat, debet_id, credit_id, currency_id, kurs, psum_cur, psum_nde,"
                        " spravka_doc_id) values (931, '2024-03-10', 204, 202, 1, 1, 30, 30, 7101);\n"
                        "insert into wire (wire_id, dat, debet_id, credit_id, currency_id, kurs, psum_cur, psum_nde, ad1)"
                        " values (932, '2024-03-11', 204, 202, 1, 1, 7, 7, 101);\n"
                        "insert into wire (wire_id, dat, debet_id, credit_id, currency_id, kurs, psum_cur, psum_nde, ad1)"
                        " values (933, '2024-03-12', 202, 204, 1, 1, 9, 9, 102)"));
    const QDate first(2024, 3, 1), last(2024, 3, 31);
    // every entry: debit 250 + 30 + 7
    EXPECT_DOUBLE_EQ(build(204, QString(), first, last)->ItemAt(0)->OborotDebNde(), 287);
    // without certificates
    EXPECT_DOUBLE_EQ(build(204, QString(), first, last, false, 0, 0, true)->ItemAt(0)->OborotDebNde(), 257);
    // Альфа on 62's side only; Бета is on 51's side of its entry
    auto alpha = build(204, QString(), first, last, false, 0, 101);
    ASSERT_EQ(alpha->Count(), 1);
    EXPECT_DOUBLE_EQ(alpha->ItemAt(0)->OborotDebNde(), 7);
    EXPECT_DOUBLE_EQ(alpha->ItemAt(0)->OborotKrtNde(), 0);
    EXPECT_EQ(build(204, QString(), first, last, false, 0, 102)->Count(), 0);
    // the owner's entries only
    exec(QStringLiteral("update wire set owner = 'PETROV' where wire_id = 932"));
    auto petrov = build(204, QString(), first, last, false, 0, 0, false, QStringLiteral("PETROV"));
    ASSERT_EQ(petrov->Count(), 1);
    EXPECT_DOUBLE_EQ(petrov->ItemAt(0)->OborotDebNde(), 7);
    EXPECT_DOUBLE_EQ(petrov->ItemAt(0)->SaldoBegDebNde(), 0);
}

TEST_F(WireJournalTest, ACurrencySumWithoutANationalOneHasItsLine)
{
    // 10 USD at no national value
    exec(QStringLiteral("insert into wire (wire_id, dat, debet_id, credit_id, currency_id, kurs, psum_cur, psum_nde)"
                        " values (941, '2024-03-12', 204, 202, 2, 0, 10, 0)"));
    addEntry(QDate(2024, 3, 13), 204, 202, 15);
    auto journal = build(204, QStringLiteral("CurrencyId"), QDate(2024, 3, 1), QDate(2024, 3, 31), false, 2);
    ASSERT_EQ(journal->Count(), 1);
    TpdWireJournal *row = journal->ItemAt(0);
    EXPECT_EQ(raw(row->CurrencyId()), 2);
    EXPECT_DOUBLE_EQ(row->OborotDebNde(), 0);
    EXPECT_DOUBLE_EQ(row->OborotDebCur(), 10);
    EXPECT_EQ(lines(row->DebLines()), (QList<Line> {{202, 0, 10}}));
}

// The closing balance follows each opening and turnover setter.
TEST_F(WireJournalTest, TheSettersRecomputeTheClose)
{
    auto list = std::make_unique<TpdWireJournalList>(session);
    auto *row = new TpdWireJournal(list.get());
    row->SetBalanceArticleID(id(204));
    row->SetSaldoBegDebNde(100);
    row->SetOborotKrtNde(130);
    row->SetOborotKrtCur(13);
    // 100 − 130: an active-passive account closes on the credit with 30, the currency −(−13)
    EXPECT_DOUBLE_EQ(row->SaldoEndDebNde(), 0);
    EXPECT_DOUBLE_EQ(row->SaldoEndKrtNde(), 30);
    EXPECT_DOUBLE_EQ(row->SaldoEndKrtCur(), 13);
    row->PlaceOpening(-50, -5);
    // the opening −50 goes on the credit as 50: 100 − 50 − 130 = −80
    EXPECT_DOUBLE_EQ(row->SaldoBegKrtNde(), 50);
    EXPECT_DOUBLE_EQ(row->SaldoEndKrtNde(), 80);
}

} // namespace
