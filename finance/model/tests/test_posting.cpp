// Posting lines into primary documents on Firebird: grouping by the document and the detail
// key, the create procedure of the target process, failures and a second posting.
#include "finance_fixture.h"

#include <finance/model/fin_export_flow_process.h>
#include <finance/model/fin_money_control.h>
#include <finance/model/fin_pd_balance_settings.h>
#include <finance/model/fin_primary_doc.h>

#include <flow/exchange/flow_std_procs.h>
#include <flow/flow_doc.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_tray.h>
#include <core/base/tests/core_test_util.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/sql/sd_query.h>
#include <core/sql/sd_kinds.h>
#include <refbooks/sprstd_constants.h>

#include <cmath>
#include <memory>

using zelmar::testing::FinanceTest;

namespace {

// Debt-control records stand for the source lines: Info is the key, IdAccount the source
// document, DatInvoice and NumDoc the date and number, PsumAccount the sum.
class TTestPosting : public TExportWithBalance
{
public:
    // The header comes from the first line of the group, so later lines can't change it. The
    // source document is what a second posting is recognised by; the key goes in as the remark,
    // where a test can read it back.
    void FillHeader(TpdPrimaryDoc *doc, TPDList *group) override
    {
        auto *line = static_cast<TpdMoneyControl *>(group->Item(0));
        SetHeader(doc, line->DatInvoice(), line->DatInvoice(), line->NumDoc().toDouble(),
                  line->NumDoc().toDouble(), TObjectID(), TObjectID(), TObjectID(), line->IdAccount(), line->Info());
        // FillDetail compares this count with failOnGroup, so the header of a group has to be
        // filled before its details.
        ++headers;
    }
    void FillDetail(TpdPrimaryDocDetail *detail, TPDList *subGroup) override
    {
        double sum = 0;
        for (int i = 0; i < subGroup->Count(); ++i)
            sum += static_cast<TpdMoneyControl *>(subGroup->Item(i))->PsumAccount();
        // Sums of doubles drift, so the total is rounded to two decimals: 0.1 + 0.2 gives
        // 0.30000000000000004, a hundred times that rounds to 30, and 30 / 100 is stored as 0.3.
        SetDetail(detail, TObjectID(), TObjectID(), std::round(sum * 100) / 100, 0, TObjectID(), 0, TObjectID(),
                  TObjectID());
        // Thrown after the header and the detail are filled, so the failure falls in the middle of
        // the work, with earlier groups already handled. The value 0 turns it off.
        if (failOnGroup > 0 && headers == failOnGroup)
            throw EFWError(QStringLiteral("Не задан счёт."));
    }
    // Repeats the sum of the first detail, so a document posted with the second detail has two
    // lines of the same amount, told apart by PSumUch.
    void FillSecondDetail(TpdPrimaryDocDetail *detail, TPDList *subGroup) override
    {
        FillDetail(detail, subGroup);
        detail->SetPSumUch(1);
    }

    // Not reset between runs, so an exporter that is meant to fail at a given group serves for one
    // Run.
    int headers = 0;
    int failOnGroup = 0;
};

class PostingTest : public FinanceTest
{
protected:
    void SetUp() override
    {
        FinanceTest::SetUp();
        // A process names its create procedure by text, and a name that isn't found stops the
        // posting, as the test with Foo shows. The standard procedures are therefore registered
        // before anything is posted.
        RegisterFlowStdProcs();
        process = new TpdFinProcessIn(session);
        process->SetKod(QStringLiteral("PD"));
        process->SetName(QStringLiteral("Первичка"));
        // The class of the document to make is given by name, as text.
        process->SetPDSClass(QStringLiteral("TpdPrimaryDoc"));
        process->SetModified(true);
        process->Save();
    }

    // One source line a row: key, source document, sum; dated 05.03.2024 and numbered 7.
    struct TRow
    {
        const char *key;
        qint64 doc;
        double sum;
    };
    // Inserts the rows with ids from 8001 up and loads them back in id order, so the list has the
    // order of the table. Numbering starts again with each call, so earlier rows must be deleted
    // before a second one. The caller owns the list.
    TPDList *linesOf(const QList<TRow> &rows)
    {
        int n = 0;
        for (const TRow &r : rows) {
            exec(QStringLiteral("insert into money_control (money_control_id, info, id_account, dat_invoice, num_doc,"
                                " psum_account) values (%1, '%2', %3, '2024-03-05', '7', %4)")
                     .arg(8000 + ++n)
                     .arg(QLatin1String(r.key))
                     .arg(r.doc)
                     .arg(r.sum));
        }
        return TPDList::CreateWhere(session, QStringLiteral("money_control_id > 8000 order by money_control_id"),
                                    &TpdMoneyControl::staticMetaObject);
    }

    qint64 count(const QString &sql) { return value(sql).toLongLong(); }
    qint64 docs() { return count(QStringLiteral("select count(*) from fin_primary_doc")); }
    qint64 details() { return count(QStringLiteral("select count(*) from fin_primary_doc_detail")); }

    TpdFinProcessIn *process = nullptr; // owned by the session
};

TEST_F(PostingTest, LinesGroupIntoDocumentsAndDetailSets)
{
    // Lines are grouped by the value of the key and not by their neighbours: in "A, B, A" the
    // first and third share a document, which makes two. An empty key puts the whole list into one
    // group, while ID makes a group of each line. The second detail doubles the details and leaves
    // the number of documents alone.
    const struct
    {
        const char *name;
        QList<TRow> rows;
        const char *docKey, *detailKey;
        bool second;
        qint64 docs, details;
    } cases[] = {
        {"empty list", {}, "Info", "", false, 0, 0},
        {"one line", {{"A", 11, 1}}, "Info", "", false, 1, 1},
        {"one line, second detail", {{"A", 11, 1}}, "Info", "", true, 1, 2},
        {"empty keys", {{"A", 11, 1}, {"B", 12, 2}, {"C", 13, 3}}, "", "", false, 1, 1},
        {"A, B, A", {{"A", 11, 1}, {"B", 12, 2}, {"A", 11, 3}}, "Info", "", false, 2, 2},
        {"ID per line", {{"A", 11, 1}, {"A", 11, 2}, {"A", 11, 3}}, "ID", "", false, 3, 3},
        {"detail ID per line", {{"A", 11, 1}, {"A", 11, 2}}, "Info", "ID", false, 1, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TPDList> lines(linesOf(c.rows));
        const QList<TObjectID> made = TExportFlowProcess::CreatePrimaryDocs<TTestPosting>(
            session, lines.get(), QLatin1String(c.docKey), QLatin1String(c.detailKey), process->GetID(), c.second);
        EXPECT_EQ(made.size(), c.docs);
        EXPECT_EQ(docs(), c.docs);
        EXPECT_EQ(details(), c.details);
        EXPECT_EQ(count(QStringLiteral("select count(*) from fin_primary_doc where status <> 5 or "
                                       "flow_process_in_id <> %1").arg(process->GetID().toInt())),
                  0)
            << "stored with status 5 in the process";
        // Looks for details whose document doesn't exist; there must be none.
        EXPECT_EQ(count(QStringLiteral("select count(*) from fin_primary_doc_detail d where not exists (select 1 from "
                                       "fin_primary_doc p where p.primary_doc_id = d.primary_doc_id)")),
                  0);
        // Each case starts from empty tables. Documents left behind would make the next posting of
        // source 11 count as already done, and lines left behind would take the ids that linesOf
        // uses again.
        exec(QStringLiteral("delete from fin_primary_doc_detail;\ndelete from fin_primary_doc;\n"
                            "delete from money_control"));
    }
}

TEST_F(PostingTest, TheHeaderAndTheSumsComeFromTheGroup)
{
    std::unique_ptr<TPDList> lines(linesOf({{"A", 11, 0.1}, {"A", 11, 0.2}, {"B", 12, 5}}));
    const QList<TObjectID> made = TExportFlowProcess::CreatePrimaryDocs<TTestPosting>(
        session, lines.get(), QStringLiteral("Info"), QString(), process->GetID(), false);
    // Stops the test here if the number is wrong, since made.first() below needs a document. The
    // first one belongs to key A, the key that comes first in the list.
    ASSERT_EQ(made.size(), 2);
    TpdPrimaryDoc doc(session);
    doc.Load(made.first());
    EXPECT_EQ(doc.Rem(), QStringLiteral("A"));
    EXPECT_EQ(doc.DocID(), id(11));
    EXPECT_EQ(doc.Num(), 7);
    EXPECT_EQ(doc.Dat(), day(5, 3, 2024));
    EXPECT_EQ(doc.Status(), FlowStatus::Imported);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select psum from fin_primary_doc_detail where primary_doc_id = %1")
                               .arg(made.first().toInt()))
                         .toDouble(),
                     0.3);
}

TEST_F(PostingTest, TwoCopiesOfOneLineInAGroupCountOnce)
{
    std::unique_ptr<TPDList> lines(linesOf({{"A", 11, 1}, {"A", 11, 2}}));
    // The first line once more, as the same stored object of another list.
    lines->AddNew()->Load(lines->Item(0)->GetID());
    TExportFlowProcess::CreatePrimaryDocs<TTestPosting>(session, lines.get(), QStringLiteral("Info"), QString(),
                                                        process->GetID(), false);
    // The list has three objects but two ids, 8001 twice. Counting the copy would give 1 + 2 + 1 =
    // 4; the expected 3 shows that a line is taken once by its id.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select psum from fin_primary_doc_detail")).toDouble(), 3);
}

TEST_F(PostingTest, AMissingProcessOrCreateProcedureFailsAndStoresNothing)
{
    std::unique_ptr<TPDList> lines(linesOf({{"A", 11, 1}}));
    // The first call has a null process id and the second a process whose create procedure isn't
    // registered. Both messages start with the same general text, followed by the particular
    // reason.
    EXPECT_EQ(zelmar::testing::failureText([&] {
                  TExportFlowProcess::CreatePrimaryDocs<TTestPosting>(session, lines.get(), QStringLiteral("Info"),
                                                                      QString(), TObjectID(), false);
              }),
              QStringLiteral("Ошибка создания первичного документа.  Operation aborted"));
    EXPECT_EQ(docs(), 0);
    process->SetProcCreate(QStringLiteral("Foo"));
    process->Save();
    EXPECT_EQ(zelmar::testing::failureText([&] {
                  TExportFlowProcess::CreatePrimaryDocs<TTestPosting>(session, lines.get(), QStringLiteral("Info"),
                                                                      QString(), process->GetID(), false);
              }),
              QStringLiteral("Ошибка создания первичного документа.  Процедура Foo не найдена. Проверьте настройку "
                             "операции."));
    EXPECT_EQ(docs(), 0);
}

TEST_F(PostingTest, AFailureInALaterGroupLeavesNothingOfTheCall)
{
    std::unique_ptr<TPDList> lines(linesOf({{"A", 11, 1}, {"B", 12, 2}, {"C", 13, 3}}));
    // The exporter is made by hand and started with Run, because CreatePrimaryDocs gives no access
    // to its exporter and failOnGroup must be set beforehand.
    TTestPosting exporter;
    exporter.failOnGroup = 3;
    EXPECT_EQ(zelmar::testing::failureText([&] {
                  exporter.Run(session, lines.get(), QStringLiteral("Info"), QString(), process->GetID(), false);
              }),
              QStringLiteral("Ошибка создания первичного документа.  Не задан счёт."));
    // Groups A and B had gone through before C failed, yet their documents and details are gone
    // too: one call posts the whole list or nothing.
    EXPECT_EQ(docs(), 0);
    EXPECT_EQ(details(), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from money_control")), 3) << "the caller's work stays";
}

TEST_F(PostingTest, ASecondPostingOfTheSameSourceAddsNothing)
{
    // The third line has source document 0, so there is nothing to recognise it by and it can be
    // posted again.
    std::unique_ptr<TPDList> lines(linesOf({{"A", 11, 1}, {"B", 12, 2}, {"C", 0, 3}}));
    TExportFlowProcess::CreatePrimaryDocs<TTestPosting>(session, lines.get(), QStringLiteral("Info"), QString(),
                                                        process->GetID(), false);
    ASSERT_EQ(docs(), 3);
    std::unique_ptr<TPDList> again(TPDList::CreateWhere(session, QStringLiteral("0=0"),
                                                        &TpdMoneyControl::staticMetaObject));
    // Without a second session the user hears of each source left alone in a balloon.
    QStringList hints;
    // The call returns the notifier that was set before, kept here to be put back. The new one
    // collects the balloons as text.
    const TTrayHintNotifier before = SetTrayHintNotifier(
        [&](const QString &title, const QString &text, TBalloonIcon icon, int) {
            hints << title + QLatin1Char('|') + text + QLatin1Char('|') + QString::number(int(icon));
        });
    const QList<TObjectID> made = TExportFlowProcess::CreatePrimaryDocs<TTestPosting>(
        session, again.get(), QStringLiteral("Info"), QString(), process->GetID(), false);
    // The notifier refers to the local list hints, so it must not stay set after the test ends.
    SetTrayHintNotifier(before);
    EXPECT_EQ(made.size(), 1) << "only the line without a source document";
    EXPECT_EQ(docs(), 4);
    EXPECT_EQ(details(), 4);
    const QString notice = QStringLiteral("Создание первичного документа|Документ № 7 от 05.03.2024 уже проведен в "
                                          "процессе \"Первичка\". Первичный документ повторно не создан.|2");
    // Sources 11 and 12 give a notice each. The texts are equal because both lines have number 7
    // and the same date. The line without a source gives none.
    EXPECT_EQ(hints, (QStringList{notice, notice}));
    exec(QStringLiteral("update money_control set info = 'D' where money_control_id = 8001;\n"
                        "insert into money_control (money_control_id, info, id_account, psum_account) values "
                        "(8101, 'E', 14, 1);\n"
                        "insert into money_control (money_control_id, info, id_account, psum_account) values "
                        "(8102, 'F', 14, 1)"));
    // Two groups of one new source in one call are both posted.
    std::unique_ptr<TPDList> split(TPDList::CreateWhere(session, QStringLiteral("money_control_id > 8100"),
                                                        &TpdMoneyControl::staticMetaObject));
    // Lines E and F have different keys but one source, 14. The search for an earlier posting must
    // not take the document just made for E as a reason to leave out F.
    EXPECT_EQ(TExportFlowProcess::CreatePrimaryDocs<TTestPosting>(session, split.get(), QStringLiteral("Info"),
                                                                  QString(), process->GetID(), false)
                  .size(),
              2);
}

// Two postings of one source document in one transaction: the second makes nothing and the
// logged-in user gets a warning message, committed on the second session.
TEST_F(PostingTest, ASecondPostingInOneTransactionTellsTheUser)
{
    exec(QStringLiteral("insert into user_groups (group_id, name, ftype) values (9001, 'КАССИР', '0')"));
    // Committed so that the second session, which has its own transaction, can see the user group.
    session->Commit();
    TSDIBSession *second = newSession(QStringLiteral("SECOND"));
    SetSecondSession(second);
    const TObjectID user = ConstantsCurrentUserID();
    // The function returns a reference, so this changes the current user for the whole program;
    // the old id is kept and put back below. The new one should turn up as the receiver of the
    // message.
    ConstantsCurrentUserID() = id(9001);
    std::unique_ptr<TPDList> lines(linesOf({{"A", 11, 1}}));
    // Loads the lines anew for each posting and returns how many documents were made.
    const auto post = [&] {
        std::unique_ptr<TPDList> all(TPDList::CreateWhere(session, QStringLiteral("money_control_id > 8000"),
                                                          &TpdMoneyControl::staticMetaObject));
        return TExportFlowProcess::CreatePrimaryDocs<TTestPosting>(session, all.get(), QStringLiteral("Info"),
                                                                   QString(), process->GetID(), false)
            .size();
    };
    EXPECT_EQ(post(), 1);
    // Nothing was committed in between, so the check must also find a document that the same
    // transaction has just stored.
    EXPECT_EQ(post(), 0);
    ConstantsCurrentUserID() = user;
    // Taken away again so that later code doesn't use a session of this test.
    SetSecondSession(nullptr);
    EXPECT_EQ(docs(), 1);
    // Read through the second session while the first still hasn't committed: the message doesn't
    // depend on how the posting's transaction ends. One message is expected, as the first posting
    // has nothing to report.
    std::unique_ptr<TSDQuery> q(second->NewQuery());
    q->SetSQL(QStringLiteral("select info || '|' || content || '|' || gtype || '|' || user_get_id from zelmar_message"));
    q->Open();
    QStringList messages;
    while (!q->Eof()) {
        messages << q->FieldValue(0).toString();
        q->Next();
    }
    q->Close();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Создание первичного документа|Документ № 7 от 05.03.2024 уже "
                                                   "проведен в процессе \"Первичка\". Первичный документ повторно не "
                                                   "создан.|2|9001")});
}

} // namespace
