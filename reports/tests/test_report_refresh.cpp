// The refresh of a report pattern on Firebird: the progress of its queries and a cancel.
#include "report_test_util.h"

#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>
#include <core/model/zelmar_bin.h>
#include <core/sql/sd_query.h>
#include <core/sql/tests/db_fixture.h>
#include <refbooks/sprstd_pd_constants.h>
#include <reports/report_pattern.h>
#include <reports/report_refresh.h>
#include <reports/reports.h>

#include <QFile>

namespace {

using zelmar::testing::copyReportsFixture;
using zelmar::testing::cp1251;
using zelmar::testing::DbTest;
using zelmar::testing::TempFolder;
using zelmar::testing::writeBytes;

// Refreshes a report of three queries and two detail queries through RunReportQueries and records
// every progress call of the session as a step. The set-up adds the report to a copy of the
// fixture's list and writes its scripts. The progress handler can also ask for a cancel after a
// chosen number of steps. One test compares the full sequence of steps, the other checks where a
// cancel stops the work.
struct Step
{
    QString text;
    int percent;
    int position;
    bool operator==(const Step &) const = default;
};

class ReportRefreshTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        RegisterConstantsClasses();
        RegisterReportClasses();
        SetMainSession(session);
        SetBundleMode(false);
        ReportsFolder() = copyReportsFixture(folder.path());
        // A report of three queries and two detail queries.
        QFile list(ReportsFolder() + QStringLiteral("/Reports.list"));
        // Appends, so the reports already in the list stay.
        list.open(QIODevice::Append);
        list.write(cp1251(QStringLiteral("20\tThree\tТри запроса\t\t1\t0\t\t\t0\tTHREE\t\t0\t0\t0\t0\r\n")));
        list.close();
        const QByteArray script = "Result = 'select 1 as n from rdb$database';\r\n";
        // The name without a digit is index 0, then 1 and 2; details count separately.
        for (const char *name : {"Three.sqlib", "Three.sqlib1", "Three.sqlib2", "Three_detail.sqlib",
                                 "Three_detail.sqlib1"})
            writeBytes(ReportsFolder() + QStringLiteral("/Three/") + QLatin1String(name), script);
        session->OnProgress = [this](QObject *, const QString &text, bool &cancel, int percent, int position) {
            steps.append({text, percent, position});
            // The step is stored before the test: with cancelAt 1 the second call has size 2 and
            // cancels.
            if (cancelAt >= 0 && steps.size() > cancelAt)
                cancel = true;
        };
    }
    void TearDown() override
    {
        // The handler captures the fixture and must not outlive it.
        session->OnProgress = nullptr;
        ZelmarBin().Clear();
        ReportsFolder().clear();
        SetBundleMode(true);
        SetMainSession(nullptr);
        DbTest::TearDown();
    }
    TempFolder folder;
    QList<Step> steps;
    // Negative means no cancel.
    qsizetype cancelAt = -1;
};

TEST_F(ReportRefreshTest, ReportsEachQueryThenEachDetail)
{
    TReportPattern pattern;
    pattern.SetSession(session);
    pattern.SetReportCode(QStringLiteral("THREE"));
    pattern.Setup();
    // Drops anything recorded during Setup.
    steps.clear();
    ASSERT_EQ(pattern.QueryCount(), 3);
    ASSERT_EQ(pattern.DetailQueryCount(), 2);
    RunReportQueries(pattern);
    const QString text = QStringLiteral("Выполнение SQL запроса");
    // Percent is the index over the count, rounded: 1 of 3 gives 33, 2 of 3 gives 67. Details
    // start again from 0, so 1 of 2 gives 50; an empty text closes the progress.
    EXPECT_EQ(steps, (QList<Step>{{text, 0, 0}, {text, 33, 1}, {text, 67, 2}, {text, 0, 0}, {text, 50, 1},
                                  {QString(), 0, 0}}));
    EXPECT_EQ(pattern.Query(2)->FieldValue(0).toInt(), 1);
    EXPECT_EQ(pattern.DetailQuery(1)->FieldValue(0).toInt(), 1);
}

TEST_F(ReportRefreshTest, ACancelEndsTheRefresh)
{
    TReportPattern pattern;
    pattern.SetSession(session);
    pattern.SetReportCode(QStringLiteral("THREE"));
    pattern.Setup();
    steps.clear();
    cancelAt = 1;
    EXPECT_THROW(RunReportQueries(pattern), TIgnorExportException);
    EXPECT_EQ(steps.size(), 2);
    // Progress is reported before each query opens, so the cancel at the second leaves the first
    // open and the second untouched.
    EXPECT_TRUE(pattern.Query(0)->Active());
    EXPECT_FALSE(pattern.Query(1)->Active());
}

} // namespace
