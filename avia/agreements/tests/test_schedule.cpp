// The report schedule: periods of a fill, due dates and days of delay.
#include "agreements_fixture.h"

#include <avia/agreements/scs_avia_pd_contract_doc.h>
#include <avia/agreements/scs_avia_pd_diagram_report.h>

#include <core/sql/sd_query.h>
#include <gtest/gtest.h>

#include <memory>

using namespace zelmar::testing;

namespace {

// Checks how a date range is cut into reporting periods, how a fill turns them into schedule rows,
// and how a row counts its due date and delay. The first test calls MonthPeriods and DecadePeriods
// directly, without a database. The ScheduleTest cases save agreements first, because both the
// fill and the row setters take the number of days from the agreement of the contract. Loading a
// stored row is checked separately, since it must keep the saved figures.
struct PeriodCase
{
    const char *name;
    bool decades;
    QDate from;
    QDate till;
    QList<TReportPeriod> expected;
};

// The order is day, month, year, the reverse of QDate's own, with 2010 as the default year.
QDate scheduleDate(int day, int month, int year = 2010)
{
    return QDate(year, month, day);
}

// Periods are compared as text so that a failure prints readable dates. An empty list becomes an
// empty string.
QString periodsText(const QList<TReportPeriod> &periods)
{
    QStringList parts;
    for (const TReportPeriod &p : periods)
        parts << p.begin.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char('-') + p.end.toString(QStringLiteral("dd.MM.yyyy"));
    return parts.join(QLatin1Char(' '));
}

QList<TReportPeriod> months2010()
{
    QList<TReportPeriod> all;
    for (int m = 1; m <= 12; ++m)
        all.append({scheduleDate(1, m), scheduleDate(QDate(2010, m, 1).daysInMonth(), m)});
    return all;
}

} // namespace

TEST(SchedulePeriods, MonthsAndDecadesOfAPeriod)
{
    // A period counts only if it lies wholly within the range, both ends included. From 15
    // December to 31 January just January fits, and from 5 to 25 March just the decade from the
    // 11th to the 20th. The third decade runs to the end of the month, so it has 11 days in March,
    // 8 in February 2010 and 9 in February 2012.
    const PeriodCase cases[] = {
        {"month across a year", false, scheduleDate(15, 12, 2009), scheduleDate(31, 1), {{scheduleDate(1, 1), scheduleDate(31, 1)}}},
        {"half a month", false, scheduleDate(1, 1), scheduleDate(15, 1), {}},
        {"the year 2010", false, scheduleDate(1, 1), scheduleDate(31, 12), months2010()},
        {"decade inside a month", true, scheduleDate(5, 3), scheduleDate(25, 3), {{scheduleDate(11, 3), scheduleDate(20, 3)}}},
        {"a whole month", true, scheduleDate(1, 3), scheduleDate(31, 3), {{scheduleDate(1, 3), scheduleDate(10, 3)}, {scheduleDate(11, 3), scheduleDate(20, 3)}, {scheduleDate(21, 3), scheduleDate(31, 3)}}},
        {"across two months", true, scheduleDate(15, 3), scheduleDate(10, 4), {{scheduleDate(21, 3), scheduleDate(31, 3)}, {scheduleDate(1, 4), scheduleDate(10, 4)}}},
        {"February of 2010", true, scheduleDate(1, 2), scheduleDate(28, 2), {{scheduleDate(1, 2), scheduleDate(10, 2)}, {scheduleDate(11, 2), scheduleDate(20, 2)}, {scheduleDate(21, 2), scheduleDate(28, 2)}}},
        {"February of a leap year", true, scheduleDate(21, 2, 2012), scheduleDate(29, 2, 2012), {{scheduleDate(21, 2, 2012), scheduleDate(29, 2, 2012)}}},
        {"less than a decade", true, scheduleDate(2, 3), scheduleDate(9, 3), {}},
    };
    for (const PeriodCase &c : cases) {
        const QList<TReportPeriod> got = c.decades ? DecadePeriods(c.from, c.till) : MonthPeriods(c.from, c.till);
        EXPECT_EQ(periodsText(got), periodsText(c.expected)) << c.name;
    }
}

// Adds the finance contracts that the agreements refer to and a reader that returns an agent's
// rows as short texts. The years are left out of the texts, but the rows are sorted by full date,
// so December 2009 still comes before January 2010.
class ScheduleTest : public AgreementTest
{
protected:
    void SetUp() override
    {
        AgreementTest::SetUp();
        // the finance contracts the agreements below name
        for (int contract : {501, 502})
            exec(QStringLiteral("insert into fin_contract (contract_id) values (%1)").arg(contract));
    }
    // The schedule rows of the agent in period order, as "begin-end/due".
    QStringList rowsOf(qint64 agent)
    {
        std::unique_ptr<TSDQuery> q(session->NewQuery());
        q->SetSQL(QStringLiteral("select dat_beg, dat_end, dat_contract from scs_diagram_report where org_id = %1"
                                 " order by dat_beg")
                      .arg(agent));
        q->Open();
        QStringList rows;
        for (; !q->Eof(); q->Next())
            rows << q->FieldValue(0).toDate().toString(QStringLiteral("dd.MM")) + QLatin1Char('-')
                    + q->FieldValue(1).toDate().toString(QStringLiteral("dd.MM")) + QLatin1Char('/')
                    + q->FieldValue(2).toDate().toString(QStringLiteral("dd.MM"));
        q->Close();
        return rows;
    }
};

TEST_F(ScheduleTest, FillMakesARowPerPeriodOfEachAgreementAndNoDuplicates)
{
    TpdScsAviaContractDoc *monthly = addAgreement(AgentA, 1, day(1, 1), day(31, 12));
    // The fraction is dropped, not rounded: 31 January plus 10 days is 10 February.
    monthly->SetDayReport(10.7);
    monthly->SetContractId(id(501));
    monthly->Save();
    // The last argument, 1, makes this agreement report by decades; the one above reports by
    // months.
    TpdScsAviaContractDoc *decades = addAgreement(AgentB, 2, day(1, 6), day(30, 6), 1);
    decades->SetDayReport(3);
    decades->SetContractId(id(502));
    decades->Save();

    // The agreement's own term does not limit the periods; the fractional days count whole.
    EXPECT_EQ(FillDiagramReport(session, scheduleDate(15, 12, 2009), scheduleDate(28, 2), {}), 2 + 7);
    EXPECT_EQ(rowsOf(AgentA), (QStringList {"01.01-31.01/10.02", "01.02-28.02/10.03"}));
    EXPECT_EQ(rowsOf(AgentB).size(), 7);
    // The due date may cross into the next year: 31 December plus 3 days is 3 January.
    EXPECT_EQ(rowsOf(AgentB).constFirst(), QStringLiteral("21.12-31.12/03.01"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from scs_diagram_report where org_id = %1 and contract_id = 502")
                        .arg(AgentB)),
              7);

    // Repeating the same fill finds the rows already there and returns 0, so the result counts new
    // rows and not periods.
    EXPECT_EQ(FillDiagramReport(session, scheduleDate(15, 12, 2009), scheduleDate(28, 2), {}), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from scs_diagram_report")), 9);

    // Chosen agents only.
    EXPECT_EQ(FillDiagramReport(session, scheduleDate(1, 3), scheduleDate(31, 3), {id(AgentA)}), 1);
    EXPECT_EQ(rowsOf(AgentB).size(), 7);
}

TEST_F(ScheduleTest, AnEmptyOrInvertedPeriodMakesNothing)
{
    addAgreement(AgentA, 1, day(1, 1), day(31, 12));
    EXPECT_EQ(failure([&] { FillDiagramReport(session, scheduleDate(31, 1), scheduleDate(1, 1), {}); }),
              QStringLiteral("Период задан неверно."));
    // A missing start date is refused with the same message as a range that ends before it begins.
    EXPECT_EQ(failure([&] { FillDiagramReport(session, QDate(), scheduleDate(1, 1), {}); }),
              QStringLiteral("Период задан неверно."));
    EXPECT_EQ(count(QStringLiteral("select count(*) from scs_diagram_report")), 0);
}

TEST_F(ScheduleTest, RowSettersCountTheDueDateAndTheDaysOfDelay)
{
    TpdScsAviaContractDoc *agreement = addAgreement(AgentA, 1, day(1, 1), day(31, 12));
    agreement->SetDayReport(10.7);
    agreement->SetContractId(id(501));
    agreement->Save();

    TpdScsAviaDiagramReport row(session);
    row.SetContractId(id(501));
    // The end date is set after the contract, whose agreement supplies the days: 31 January plus
    // the whole part of 10.7.
    row.SetDatEnd(day(31, 1));
    EXPECT_EQ(row.DatContract(), day(10, 2));
    EXPECT_EQ(row.ViolationDays(), 0);
    row.SetDatFact(day(13, 2));
    // Delay is the actual date minus the due date: 13 - 10 = 3.
    EXPECT_EQ(row.ViolationDays(), 3);
    // An early report counts as no delay, not as minus one day.
    row.SetDatFact(day(9, 2));
    EXPECT_EQ(row.ViolationDays(), 0);
    // Clearing the actual date is a case of its own: with nothing handed in, the delay is 0.
    row.SetDatFact(TDateTime());
    EXPECT_EQ(row.ViolationDays(), 0);

    // Without an agreement of the contract the due date is the end itself.
    TpdScsAviaDiagramReport other(session);
    other.SetContractId(id(999));
    other.SetDatEnd(day(31, 1));
    EXPECT_EQ(other.DatContract(), day(31, 1));
}

TEST_F(ScheduleTest, LoadingARowRecountsNothing)
{
    // The stored figures are deliberately at odds with a recount: the two dates are ten days apart
    // while the delay says 1, and without an agreement for contract 501 the due date would fall
    // back to 31 January. A load that went through the setters' logic would change them.
    exec(QStringLiteral("insert into scs_diagram_report (scs_diagram_report_id, org_id, contract_id, dat_end,"
                        " dat_contract, dat_fact, violation_days) values (77, %1, 501, '2010-01-31', '2010-02-10',"
                        " '2010-02-20', 1)")
             .arg(AgentA));
    TpdScsAviaDiagramReport row(session);
    row.Load(id(77));
    EXPECT_EQ(row.ViolationDays(), 1);
    EXPECT_EQ(row.DatContract(), day(10, 2));
    // The table holds just this row, so the row must not be taken for a duplicate of itself.
    EXPECT_TRUE(row.IsUnique());
}
