// A document with lines through the exchange database: its import keeps the lines and their ids.
#include "cur_fixture.h"

#include <flow/exchange/flow_std_procs.h>
#include <flow/flow_pd_process_in.h>

#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_factory.h>
#include <core/system/sys_common.h>

#include <QSet>

#include <memory>

using namespace zelmar::testing;

namespace {

// Checks that a document keeps its lines and their ids when it is imported from the exchange
// database. The fixture opens a second connection to a fresh copy of the test database and
// publishes it through ExchangeSession(), from which the import takes its source. The two static
// readers fetch rows by plain SQL and work on either connection, so the test can compare the
// sending and receiving sides directly instead of relying on the model that wrote them.
class ExchangeLinesTest : public CurDocTest
{
protected:
    void SetUp() override
    {
        CurDocTest::SetUp();
        exchange = static_cast<TSDIBSession *>(TSDIBObjectFactory::Instance()->CreateSession());
        exchange->ConnectParams = QStringList {QStringLiteral("SQL Dialect=3"), QStringLiteral("LOCAL CHARSET=WIN1251"),
            QStringLiteral("USER NAME=SYSDBA"), QStringLiteral("PASSWORD=masterkey"),
            QStringLiteral("REMOTE DATABASE=") + s_db->freshCopy()};
        exchange->UserName = QStringLiteral("TESTER");
        exchange->Connect();
        ExchangeSession() = exchange;
    }
    void TearDown() override
    {
        ExchangeSession() = nullptr;
        CurDocTest::TearDown();
    }
    // "id:doc:sum:sum with tax:quantity:cost:national sum" of the lines of a database, in id order.
    static QStringList linesOf(TDMSession *on)
    {
        std::unique_ptr<TSDQuery> q(static_cast<TSDIBSession *>(on)->NewQuery());
        // Sorting by id makes the lists of two databases comparable line by line.
        q->SetSQL(QStringLiteral("select id, doc_id, psum_curr, psum_s_nds_curr, kol, cost_curr, psum_nde from test_sum_line order by id"));
        q->Open();
        QStringList rows;
        for (; !q->Eof(); q->Next())
        {
            QStringList fields;
            for (int i = 0; i < 7; ++i)
                fields << q->FieldValue(i).toString();
            rows << fields.join(QLatin1Char(':'));
        }
        q->Close();
        return rows;
    }

    // The sums and currency of a document of a database.
    static QString docSums(TDMSession *on, TObjectID docId)
    {
        std::unique_ptr<TSDQuery> q(static_cast<TSDIBSession *>(on)->NewQuery());
        q->SetSQL(QStringLiteral("select currency_id, psum_curr, psum_nds_curr, psum_s_nds_curr, course, num from test_sum_doc "
                                 "where id = ")
            + QString::number(docId.toInt()));
        q->Open();
        QStringList fields;
        // A missing document ends the loop at once and gives an empty string.
        for (int i = 0; !q->Eof() && i < 6; ++i)
            fields << q->FieldValue(i).toString();
        q->Close();
        return fields.join(QLatin1Char(':'));
    }

    TSDIBSession *exchange = nullptr;
};

} // namespace

TEST_F(ExchangeLinesTest, AReceivedDocumentArrivesWithItsLinesUnderTheirIds)
{
    std::unique_ptr<TpdProcessIn> process(new TpdProcessIn(session));
    process->SetKod(QStringLiteral("IMP"));
    process->SetName(QStringLiteral("Приём"));
    // Names the class of the document that the import is to create.
    process->SetPDSClass(QStringLiteral("TpdTestSumDoc"));
    process->SetModified(true);
    process->Save();
    session->Commit();

    // Built straight in the exchange database, in place of an export, so the main database has no
    // copy before the first import.
    std::unique_ptr<TpdTestSumDoc> sent(new TpdTestSumDoc(exchange));
    sent->SetDat(day(5));
    sent->SetCurrencyId(id(UsdId));
    for (const double sum : {100.0, 50.0, 7.5})
        static_cast<TpdTestSumLine *>(sent->Lines()->AddNew())->Sum()->SetPSum(sum);
    sent->Save();
    exchange->Commit();
    const QStringList sentLines = linesOf(exchange);
    // Without three lines here, two empty lists would compare equal below.
    ASSERT_EQ(sentLines.size(), 3);

    // Imported twice: the second import replaces the first copy, lines included.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ImportFromExpImpSession(sent->GetID(), process->GetID());
        session->Commit();
        // Ids are part of the text, so a line copied under a new id fails here too.
        EXPECT_EQ(linesOf(session), sentLines);
        EXPECT_EQ(docSums(session, sent->GetID()), docSums(exchange, sent->GetID()));
        // Status 5 and the receiving process come from the import, not from the sender's row.
        EXPECT_EQ(value(QStringLiteral("select status || ':' || flow_process_in_id from test_sum_doc where id = ")
                      + QString::number(sent->GetID().toInt()))
                      .toString(),
            QStringLiteral("5:%1").arg(process->GetID().toInt()));
    }
    // Read back through the model: the copy's lines under the sent ids.
    std::unique_ptr<TpdTestSumDoc> copy(new TpdTestSumDoc(session));
    copy->Load(sent->GetID());
    // Asserted because the loop below reads items 0 to 2.
    ASSERT_EQ(copy->Lines()->Count(), 3);
    // Compared as sets, so the order in which the loaded lines come back does not matter.
    QSet<qint64> copied, given;
    for (int i = 0; i < 3; ++i) {
        copied << copy->Lines()->Item(i)->GetID().toInt();
        given << sent->Lines()->Item(i)->GetID().toInt();
    }
    EXPECT_EQ(copied, given);
}
