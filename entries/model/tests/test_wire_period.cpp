// Entry periods on Firebird: the end that follows from the neighbours, the balances carried into
// a period, deleting a period, and the mended faults (a second carry, a start on an existing
// period's first day, dates read by the locale).
#include "entries_fixture.h"

#include <entries/model/wire.h>
#include <entries/model/wire_period.h>

#include <core/base/fw_exceptions.h>

#include <QLocale>

#include <clocale>
#include <memory>

using zelmar::testing::EntriesTest;

namespace {

// Checks how accounting periods divide the calendar and what they take over from earlier entries.
// Each test writes entries and periods to the test database, then compares a period's dates and
// its opening entries as plain text. addPeriod sets the start, saves and carries in that order,
// because a period has no ID before the save and its opening entries are found by that ID.
class WirePeriodTest : public EntriesTest
{
protected:
    // A new period typed as the period list does: the start is set, then the row is saved and
    // the balances carried.
    TObjectID addPeriod(const QDate &start)
    {
        std::unique_ptr<TpdWirePeriod> p(new TpdWirePeriod(session));
        p->SetDatBeg(TDateTime::fromDate(start));
        p->Save();
        p->CarryBalances();
        return p->GetID();
    }
    std::unique_ptr<TpdWirePeriod> period(TObjectID periodId)
    {
        return std::unique_ptr<TpdWirePeriod>(
            static_cast<TpdWirePeriod *>(TPDObject::CreateById(&TpdWirePeriod::staticMetaObject, session, periodId)));
    }
    QString range(TObjectID periodId)
    {
        auto p = period(periodId);
        return p->DatBeg().toDate().toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char('-')
            + p->DatEnd().toDate().toString(QStringLiteral("dd.MM.yyyy"));
    }
    // The opening entries of the period as "debit/credit sum date" lines.
    QStringList opening(TObjectID periodId)
    {
        std::unique_ptr<TPDList> list(TPDList::CreateByFilter(session, {QVariant::fromValue(periodId)},
                                                              {QStringLiteral("WirePeriodID")},
                                                              &TpdWire::staticMetaObject));
        QStringList lines;
        for (int i = 0; i < list->Count(); ++i) {
            auto *w = static_cast<TpdWire *>(list->Item(i));
            EXPECT_EQ(w->Overview(), QStringLiteral("Остатки на дату"));
            // Doubles come out in the short general format, so the IDs 201 and 203 and the sum
            // 70.0 give "201/203 70 01.03" without trailing zeros.
            lines << QStringLiteral("%1/%2 %3 %4")
                         .arg(w->dtID().toDouble())
                         .arg(w->ktID().toDouble())
                         .arg(w->PSumNde())
                         .arg(w->Dat().toDate().toString(QStringLiteral("dd.MM")));
        }
        // The filter asks for no order, so sorting keeps the comparisons independent of how the
        // rows come back.
        lines.sort();
        return lines;
    }
    // February: 50/60 100 and 60/50 30.
    void februaryEntries()
    {
        addEntry(QDate(2024, 2, 5), 201, 203, 100);
        addEntry(QDate(2024, 2, 20), 203, 201, 30);
    }
};

TEST_F(WirePeriodTest, TheFirstPeriodIsOpenAndCarriesEverythingBeforeIt)
{
    februaryEntries();
    // An entry on the first day itself is not carried: only the days before 1 March count.
    addEntry(QDate(2024, 3, 1), 201, 204, 9);
    const TObjectID march = addPeriod(QDate(2024, 3, 1));
    EXPECT_EQ(range(march), QStringLiteral("01.03.2024-01.01.3000"));
    // the two February movements are mirrors: 100 − 30 in one entry; March's own entry stays out
    EXPECT_EQ(opening(march), QStringList {QStringLiteral("201/203 70 01.03")});
}

TEST_F(WirePeriodTest, AStartInsideAPeriodEndsItTheDayBefore)
{
    const TObjectID year = addPeriod(QDate(2024, 1, 1));
    februaryEntries();
    addEntry(QDate(2024, 7, 3), 201, 204, 9);
    // The year period is still open when July starts inside it, so its end moves from 01.01.3000
    // to 30.06.2024 and July takes over the open end.
    const TObjectID july = addPeriod(QDate(2024, 7, 1));
    EXPECT_EQ(range(year), QStringLiteral("01.01.2024-30.06.2024"));
    EXPECT_EQ(range(july), QStringLiteral("01.07.2024-01.01.3000"));
    EXPECT_EQ(opening(july), QStringList {QStringLiteral("201/203 70 01.07")});
    EXPECT_TRUE(opening(year).isEmpty());
}

TEST_F(WirePeriodTest, AStartBeforeTheEarliestPeriodEndsTheDayBeforeIt)
{
    // The later period exists first here: February must stop one day short of it and leave its
    // range alone.
    const TObjectID march = addPeriod(QDate(2024, 3, 1));
    const TObjectID february = addPeriod(QDate(2024, 2, 1));
    // 2024 is a leap year
    EXPECT_EQ(range(february), QStringLiteral("01.02.2024-29.02.2024"));
    EXPECT_EQ(range(march), QStringLiteral("01.03.2024-01.01.3000"));
}

TEST_F(WirePeriodTest, MirrorsOfEqualSumsWriteNothing)
{
    addEntry(QDate(2024, 2, 5), 201, 203, 40);
    addEntry(QDate(2024, 2, 6), 203, 201, 40);
    const TObjectID march = addPeriod(QDate(2024, 3, 1));
    // 40 − 40 leaves nothing to carry, and a zero balance gives no entry at all rather than one
    // with the sum 0.
    EXPECT_TRUE(opening(march).isEmpty());
}

TEST_F(WirePeriodTest, DeletingAPeriodHandsItsRangeBackAndTakesItsOpeningEntries)
{
    const TObjectID year = addPeriod(QDate(2024, 1, 1));
    februaryEntries();
    const TObjectID july = addPeriod(QDate(2024, 7, 1));
    // Without an opening entry at this point the count of 0 after the delete would prove nothing,
    // so the test stops here if it is missing.
    ASSERT_EQ(opening(july).size(), 1);
    period(july)->Delete();
    EXPECT_EQ(range(year), QStringLiteral("01.01.2024-01.01.3000"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from wire where wire_period_id is not null")).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("select count(*) from wire_period")).toInt(), 1);
    // the first period's range is left uncovered
    period(year)->Delete();
    EXPECT_EQ(value(QStringLiteral("select count(*) from wire_period")).toInt(), 0);
}

TEST_F(WirePeriodTest, TheEndShowsAsSoonAsTheStartIsTypedAndTheNeighbourIsShortAtOnce)
{
    const TObjectID year = addPeriod(QDate(2024, 1, 1));
    std::unique_ptr<TpdWirePeriod> p(new TpdWirePeriod(session));
    p->SetDatBeg(day(1, 7, 2024));
    EXPECT_EQ(p->DatEnd().toDate(), QDate(3000, 1, 1));
    // The neighbour's new end is already there when the year is read by its ID, although p has
    // never been saved: setting a start changes another period's row as well.
    EXPECT_EQ(range(year), QStringLiteral("01.01.2024-30.06.2024"));
    EXPECT_FALSE(p->HasID());
}

TEST_F(WirePeriodTest, SavingARowAgainLeavesOneSetOfOpeningEntries)
{
    februaryEntries();
    const TObjectID march = addPeriod(QDate(2024, 3, 1));
    auto p = period(march);
    // addPeriod has carried once already, so these are the second and third runs, and the result
    // must stay one entry of 70, not three.
    p->CarryBalances();
    p->CarryBalances();
    EXPECT_EQ(opening(march), QStringList {QStringLiteral("201/203 70 01.03")});
    // a back-dated entry is taken in when the row is saved again
    addEntry(QDate(2024, 2, 25), 201, 204, 5);
    // The pair 201/204 does not net against 201/203, so its 5 becomes a second entry, dated 1
    // March like the first and not 25 February.
    p->CarryBalances();
    EXPECT_EQ(opening(march),
              (QStringList {QStringLiteral("201/203 70 01.03"), QStringLiteral("201/204 5 01.03")}));
}

TEST_F(WirePeriodTest, AStartOnTheFirstDayOfAPeriodIsRefused)
{
    februaryEntries();
    const TObjectID march = addPeriod(QDate(2024, 3, 1));
    const QString before = range(march);
    std::unique_ptr<TpdWirePeriod> p(new TpdWirePeriod(session));
    try {
        // The start is refused in the setter, before any save. FAIL leaves the test at once, so
        // the checks after the catch run only when the exception came.
        p->SetDatBeg(day(1, 3, 2024));
        FAIL() << "accepted";
    } catch (const EFWError &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Период с этой даты уже существует"));
    }
    EXPECT_TRUE(p->DatBeg().isNull());
    EXPECT_EQ(range(march), before);
    EXPECT_EQ(opening(march), QStringList {QStringLiteral("201/203 70 01.03")});
}

TEST_F(WirePeriodTest, DatesAreFoundWhateverTheLocale)
{
    addPeriod(QDate(2024, 1, 1));
    const TObjectID april = addPeriod(QDate(2024, 4, 1));
    addPeriod(QDate(2024, 5, 1));
    const QLocale kept;
    for (const char *name : {"en_US", "de_DE"}) {
        QLocale::setDefault(QLocale(QLatin1String(name)));
        const QByteArray cName = QByteArray(name) + ".UTF-8";
        std::setlocale(LC_ALL, cName.constData());
        // 3 April tells day and month apart: read the other way round it is 4 March, which lies in
        // the period from 1 January instead of the one from 1 April.
        std::unique_ptr<TpdWirePeriod> found(TpdWirePeriod::FindByDat(session, QDate(2024, 4, 3)));
        ASSERT_TRUE(found) << name;
        EXPECT_EQ(found->GetID(), april) << name;
        std::unique_ptr<TpdWirePeriod> next(TpdWirePeriod::FindMinByDat(session, QDate(2024, 3, 3)));
        ASSERT_TRUE(next) << name;
        EXPECT_EQ(next->GetID(), april) << name;
        // the open end is 1 January 3000 in every locale
        std::unique_ptr<TpdWirePeriod> last(TpdWirePeriod::FindByDat(session, QDate(2099, 1, 1)));
        ASSERT_TRUE(last) << name;
        EXPECT_EQ(last->DatEnd().toDate(), QDate(3000, 1, 1)) << name;
    }
    QLocale::setDefault(kept);
    std::setlocale(LC_ALL, "C.UTF-8");
}

} // namespace
