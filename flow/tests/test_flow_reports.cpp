// Archived reports: a row with every column goes through the table and back.
#include "flow_fixture.h"

#include <flow/flow.h>
#include <flow/flow_reports.h>

#include <core/model/fw_list.h>

#include <QDateTime>

#include <memory>

using namespace zelmar::testing;

namespace {

class ReportsTest : public FlowTest
{
};

TEST_F(ReportsTest, ARowWithEveryColumnRoundTrips)
{
    RegisterFlowClasses();
    // The letter takes two bytes in UTF-8, so the text is 1500 characters but 3000 bytes long; a
    // column that counted or cut it wrongly would show.
    const QString longText = QString(1500, QChar(u'ж'));
    std::unique_ptr<TpdReports> r(new TpdReports(session));
    r->SetName(QStringLiteral("Реестр билетов"));
    r->SetFileName(QStringLiteral("TfrmTickets_2026_12_15_23_59_01.fp3"));
    r->SetReportDir(QStringLiteral("/srv/reports/saved/"));
    // The apostrophe would end an SQL literal if the value were pasted into the statement, and the
    // double space shows whether blanks are kept.
    r->SetFilters(QStringLiteral("Дата: 15.12.2026  Касса: O'Neil"));
    r->SetInfo1(longText);
    r->SetInfo2(QStringLiteral("B"));
    r->SetInfo3(QStringLiteral("C D"));
    r->SetOper(QStringLiteral("Печать"));
    r->SetDocID(TObjectID::fromInt(900123));
    EXPECT_TRUE(r->Modified());
    r->Save();
    // The row is read back through another session, which cannot see it before the commit.
    session->Commit();
    const TObjectID id = r->GetID();
    ASSERT_FALSE(id.isNull());
    // Format 'f' with no decimals writes all digits; the default would turn 1234567 into
    // 1.23457e+06.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from reports where report_id = ") + QString::number(id.toDouble(), 'f', 0))
                  .toInt(),
        1);

    std::unique_ptr<TpdReports> back(new TpdReports(second));
    back->Load(id);
    EXPECT_EQ(back->Name(), r->Name());
    EXPECT_EQ(back->FileName(), r->FileName());
    EXPECT_EQ(back->ReportDir(), r->ReportDir());
    EXPECT_EQ(back->Filters(), r->Filters());
    EXPECT_EQ(back->Info1(), longText);
    EXPECT_EQ(back->Info2(), QStringLiteral("B"));
    EXPECT_EQ(back->Info3(), QStringLiteral("C D"));
    EXPECT_EQ(back->Oper(), QStringLiteral("Печать"));
    EXPECT_EQ(back->DocID(), TObjectID::fromInt(900123));
    EXPECT_EQ(back->Owner(), r->Owner());
    // Compared in whole seconds, so a fraction lost in storing does not matter.
    EXPECT_EQ(back->ChangeTime().toDateTime().toSecsSinceEpoch(), r->ChangeTime().toDateTime().toSecsSinceEpoch());
    // Loading must not leave the object marked as changed, as the setters did with r.
    EXPECT_FALSE(back->Modified());

    std::unique_ptr<TPDList> all(TPDList::CreateAll(second, &TpdReports::staticMetaObject));
    EXPECT_EQ(all->Count(), 1);
}

} // namespace
