// Posting seen from a second attachment to the same Firebird database: nothing before the
// commit, nothing after a rollback, everything after a commit, and no second posting.
#include "two_workstations_fixture.h"

#include <finance/model/fin_export_flow_process.h>
#include <finance/model/fin_money_control.h>
#include <finance/model/fin_primary_doc.h>

#include <flow/exchange/flow_std_procs.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>

using zelmar::testing::TwoWorkstationsTest;

namespace {

// Fills documents from single lines and can fail while starting a chosen group. Unlike a failure
// in the details, this one comes before the header of that group is set.
class TFailingThirdGroup : public TExportWithBalance
{
public:
    void FillHeader(TpdPrimaryDoc *doc, TPDList *group) override
    {
        auto *line = static_cast<TpdMoneyControl *>(group->Item(0));
        // The count goes up before it is compared, so 3 stops at the third group and 0 never
        // matches.
        if (++m_groups == failOn)
            throw EFWError(QStringLiteral("Не задан счёт."));
        SetHeader(doc, line->DatInvoice(), line->DatInvoice(), 1, 1, TObjectID(), TObjectID(), TObjectID(),
                  line->IdAccount(), line->Info());
    }
    void FillDetail(TpdPrimaryDocDetail *detail, TPDList *subGroup) override
    {
        // Reading one line is enough here, as the three source lines have different keys and each
        // makes its own group.
        detail->SetPSum(static_cast<TpdMoneyControl *>(subGroup->Item(0))->PsumAccount());
    }
    void FillSecondDetail(TpdPrimaryDocDetail *, TPDList *) override { }

    int failOn = 0;

private:
    int m_groups = 0;
};

// Session a does the posting and session b counts from outside.
class PostingAttachmentsTest : public TwoWorkstationsTest
{
protected:
    void SetUp() override
    {
        TwoWorkstationsTest::SetUp();
        // A return from the base SetUp ends just that method, so a skip or a fatal failure has to
        // be asked about before sessions are opened.
        if (IsSkipped() || HasFatalFailure())
            return;
        RegisterFlowStdProcs();
        a = newSession();
        b = newSession();
        SetMainSession(a);
        exec(a, QStringLiteral("insert into flow_process_in (id, kod, name, pd_class) values (7001, 'PD', "
                               "'Первичка', 'TpdPrimaryDoc');\n"
                               "insert into money_control (money_control_id, info, id_account, psum_account) values "
                               "(8001, 'A', 11, 1);\n"
                               "insert into money_control (money_control_id, info, id_account, psum_account) values "
                               "(8002, 'B', 12, 2);\n"
                               "insert into money_control (money_control_id, info, id_account, psum_account) values "
                               "(8003, 'C', 13, 3)"));
        // The process and the source lines must outlive the rollback in the test, so they are
        // committed first.
        a->Commit();
    }
    void TearDown() override
    {
        // Cleared before the base class cleans up, so the main session doesn't point to a session
        // that is gone. This also runs after a skipped SetUp.
        SetMainSession(nullptr);
        TwoWorkstationsTest::TearDown();
    }

    void post(int failOn)
    {
        std::unique_ptr<TPDList> lines(
            TPDList::CreateWhere(a, QStringLiteral("0=0"), &TpdMoneyControl::staticMetaObject));
        TFailingThirdGroup exporter;
        exporter.failOn = failOn;
        exporter.Run(a, lines.get(), QStringLiteral("Info"), QString(), TObjectID::fromInt(7001), false);
    }
    qint64 seenByB()
    {
        const qint64 n = count(b, QStringLiteral("select count(*) from fin_primary_doc"));
        // Ends the transaction of b, so the next count starts a new one and isn't held to an older
        // view of the data.
        b->Commit();
        return n;
    }

    TSDIBSession *a = nullptr;
    TSDIBSession *b = nullptr;
};

TEST_F(PostingAttachmentsTest, TheOtherAttachmentSeesOnlyACommittedPosting)
{
    // The first two groups are handled before the third throws; the rollback must leave none of
    // them for either session.
    EXPECT_THROW(post(3), EFWError);
    a->Rollback();
    EXPECT_EQ(seenByB(), 0);
    EXPECT_EQ(count(a, QStringLiteral("select count(*) from fin_primary_doc")), 0);

    post(0);
    EXPECT_EQ(count(a, QStringLiteral("select count(*) from fin_primary_doc")), 3);
    EXPECT_EQ(seenByB(), 0) << "before the commit";
    a->Commit();
    EXPECT_EQ(seenByB(), 3);

    // Sources 11, 12 and 13 already have documents in this process, so the number stays at 3 after
    // another commit.
    post(0);
    a->Commit();
    EXPECT_EQ(seenByB(), 3) << "the same posting again";
}

} // namespace
