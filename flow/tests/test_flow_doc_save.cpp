// Saving a new document together with the lines added to it before its first save.
#include "cur_fixture.h"

#include <core/sql/sd_query.h>

#include <memory>

using namespace zelmar::testing;

namespace {

class DocSaveTest : public CurDocTest
{
protected:
    void SetUp() override
    {
        CurDocTest::SetUp();
        exec(QStringLiteral("delete from test_sum_line"));
        exec(QStringLiteral("delete from test_sum_doc"));
        session->Commit();
    }
    static TpdTestSumLine *line(TpdTestSumDoc *doc, int index)
    {
        return static_cast<TpdTestSumLine *>(doc->Lines()->GetItem(index));
    }
    // A new USD document of 5 March with a line for every sum, none of it saved yet.
    std::unique_ptr<TpdTestSumDoc> newDocWithLines(std::initializer_list<double> sums)
    {
        std::unique_ptr<TpdTestSumDoc> doc(newDoc(UsdId, day(5)));
        for (double sum : sums)
            static_cast<TpdTestSumLine *>(doc->Lines()->AddNew())->Sum()->SetPSum(sum);
        return doc;
    }
    // "<doc id>:<sum>" of every stored line, in sum order.
    QStringList storedLines()
    {
        std::unique_ptr<TSDQuery> q(session->NewQuery());
        q->SetSQL(QStringLiteral("select doc_id, psum_curr from test_sum_line order by psum_curr"));
        q->Open();
        QStringList rows;
        for (; !q->Eof(); q->Next())
            rows << q->FieldValue(0).toString() + QLatin1Char(':') + q->FieldValue(1).toString();
        q->Close();
        return rows;
    }
    static QString row(TObjectID docId, double sum)
    {
        return QString::number(docId.toInt()) + QLatin1Char(':') + QString::number(sum);
    }
    int docRows() { return value(QStringLiteral("select count(*) from test_sum_doc")).toInt(); }
};

} // namespace

TEST_F(DocSaveTest, ANewDocumentStoresItsEarlierLinesWithItsId)
{
    std::unique_ptr<TpdTestSumDoc> doc = newDocWithLines({100, 50});
    doc->Save();
    session->Commit();

    ASSERT_TRUE(doc->HasID());
    EXPECT_EQ(storedLines(), (QStringList {row(doc->GetID(), 50), row(doc->GetID(), 100)}));
    for (int i = 0; i < doc->Lines()->ChildCount(); ++i) {
        EXPECT_TRUE(line(doc.get(), i)->HasID());
        EXPECT_EQ(line(doc.get(), i)->DocId(), doc->GetID());
        EXPECT_FALSE(line(doc.get(), i)->Modified());
    }
    EXPECT_FALSE(doc->GetModified());

    // A third line added to the stored document joins the same document.
    static_cast<TpdTestSumLine *>(doc->Lines()->AddNew())->Sum()->SetPSum(70);
    doc->Save();
    session->Commit();
    EXPECT_EQ(storedLines(), (QStringList {row(doc->GetID(), 50), row(doc->GetID(), 70), row(doc->GetID(), 100)}));
}

TEST_F(DocSaveTest, AFailedSaveRollsBackAndSavingAgainStoresEverything)
{
    // The second line breaks the table's rule after the document and the first line went in.
    std::unique_ptr<TpdTestSumDoc> doc = newDocWithLines({100, -5});
    EXPECT_THROW(doc->Save(), std::exception);
    session->Rollback();

    EXPECT_EQ(docRows(), 0);
    EXPECT_TRUE(storedLines().isEmpty());
    EXPECT_FALSE(doc->HasID());
    EXPECT_TRUE(doc->GetModified());
    for (int i = 0; i < doc->Lines()->ChildCount(); ++i)
        EXPECT_FALSE(doc->Lines()->GetItem(i)->HasID()) << i;

    // Mended, the same objects store the document and both lines under the new id.
    line(doc.get(), 1)->Sum()->SetPSum(5);
    doc->Save();
    session->Commit();
    ASSERT_TRUE(doc->HasID());
    EXPECT_EQ(docRows(), 1);
    EXPECT_EQ(storedLines(), (QStringList {row(doc->GetID(), 5), row(doc->GetID(), 100)}));
}
