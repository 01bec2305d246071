// Objects stored on Firebird through the mapper: the identity cache's copies and the insert of a
// document with its owned lines under the ids they were given.
#include <core/sql/tests/db_fixture.h>

#include <core/base/fw_exceptions.h>
#include <core/base/tests/core_test_util.h>
#include <core/model/dmobject.h>
#include <core/model/fw.h>
#include <core/model/fw_given_ids.h>
#include <core/model/fw_list.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_factory.h>
#include <core/sql/sql_object.h>

#include <gtest/gtest.h>

#include <memory>

using namespace zelmar::testing;

namespace {

class TpdStoreDoc;

class TpdStoreLine : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(TObjectID DocID READ DocID WRITE SetDocID)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    Q_INVOKABLE explicit TpdStoreLine(TFWObject *owner = nullptr) : TPDObject(owner) {}
    // The document of the list the line sits in, else the stored id.
    TObjectID DocID() const;
    void SetDocID(TObjectID v) { SetIDField(m_docId, v); }
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }

private:
    TObjectID m_docId;
    QString m_name;
};

class TpdStoreDoc : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TPDList *Lines READ Lines)
public:
    Q_INVOKABLE explicit TpdStoreDoc(TFWObject *owner = nullptr) : TPDObject(owner) {}
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    TPDList *Lines()
    {
        if (!m_lines) {
            m_lines = new TPDList(this);
            m_lines->SetPDClass(&TpdStoreLine::staticMetaObject);
            if (HasID())
                m_lines->LoadWhere(QStringLiteral("doc_id = ") + IDToStr(GetID()), &TpdStoreLine::staticMetaObject);
        }
        return m_lines;
    }

private:
    QString m_name;
    TPDList *m_lines = nullptr;
};

TObjectID TpdStoreLine::DocID() const
{
    if (auto *list = qobject_cast<TPDList *>(Parent()))
        if (auto *doc = qobject_cast<TpdStoreDoc *>(list->Parent()))
            return doc->GetID();
    return m_docId;
}

// The mapper of the documents maps the owner and change time; the lines' mapper maps neither
// (its inserts leave them empty), so a read takes them from the row's OWNER and CHANGETIME.
class TdmStoreDoc : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmStoreDoc(TDMSession *s) : TSQLObject3(s)
    {
        const QMetaObject *c = &TpdStoreDoc::staticMetaObject;
        AddField(c, QStringLiteral("Name"), QStringLiteral("name"));
        AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
        AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("changetime"));
    }
    QString TableName() const override { return QStringLiteral("store_doc"); }
};

class TdmStoreLine : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmStoreLine(TDMSession *s) : TSQLObject3(s)
    {
        const QMetaObject *c = &TpdStoreLine::staticMetaObject;
        AddField(c, QStringLiteral("DocID"), QStringLiteral("doc_id"), QStringLiteral("store_doc"));
        AddField(c, QStringLiteral("Name"), QStringLiteral("name"));
    }
    QString TableName() const override { return QStringLiteral("store_line"); }
};

const char *const StoreDdl = R"(
CREATE TABLE store_doc (id NUMERIC(18,0) NOT NULL PRIMARY KEY, name VARCHAR(50), owner VARCHAR(32),
  changetime TIMESTAMP);
CREATE TABLE store_line (id NUMERIC(18,0) NOT NULL PRIMARY KEY,
  doc_id NUMERIC(18,0) NOT NULL REFERENCES store_doc (id), name VARCHAR(50), owner VARCHAR(32),
  changetime TIMESTAMP);
)";

class ModelStoreTest : public DbTest
{
protected:
    static void SetUpTestSuite()
    {
        extraDdl() = QStringList {QString::fromUtf8(StoreDdl)};
        DbTest::SetUpTestSuite();
    }
    void SetUp() override
    {
        DbTest::SetUp();
        TSQLObjectFactory::Instance()->RegisterClasses(&TpdStoreDoc::staticMetaObject, &TdmStoreDoc::staticMetaObject);
        TSQLObjectFactory::Instance()->RegisterClasses(&TpdStoreLine::staticMetaObject, &TdmStoreLine::staticMetaObject);
    }
    void exec(const QString &sql)
    {
        std::unique_ptr<TSDQuery> q(session->NewQuery());
        session->ExecSQL(q.get(), sql, nullptr, nullptr);
    }
    // "id:doc:name:owner" of every stored line, in id order.
    QStringList storedLines()
    {
        std::unique_ptr<TSDQuery> q(session->NewQuery());
        q->SetSQL(QStringLiteral("select id, doc_id, name, owner from store_line order by id"));
        q->Open();
        QStringList rows;
        for (; !q->Eof(); q->Next())
            rows << QStringList {q->FieldValue(0).toString(), q->FieldValue(1).toString(), q->FieldValue(2).toString(),
                        q->FieldValue(3).toString()}
                        .join(QLatin1Char(':'));
        q->Close();
        return rows;
    }
};

} // namespace

// Rows written by another user: whichever way an object is read, from the row or from the
// mapper's identity cache, it carries the row's owner.
TEST_F(ModelStoreTest, AnObjectReadByIdCarriesItsOwnerFromTheRowAndFromTheCache)
{
    exec(QStringLiteral("insert into store_doc (id, name, owner) values (7, 'd', 'PETROV')"));
    exec(QStringLiteral("insert into store_line (id, doc_id, name, owner) values (8, 7, 'l', 'SIDOROV')"));
    session->Commit();
    struct Case
    {
        const char *what;
        TPDClass cls;
        qint64 id;
        const char *owner;
    };
    const Case cases[] = {
        {"owner mapped", &TpdStoreDoc::staticMetaObject, 7, "PETROV"},
        {"owner from the row's column", &TpdStoreLine::staticMetaObject, 8, "SIDOROV"},
    };
    for (const Case &c : cases) {
        session->Commit();
        // First from the row, then (twice) from the identity cache that the first read filled.
        for (int round = 0; round < 3; ++round) {
            std::unique_ptr<TPDObject> read(TPDObject::CreateById(c.cls, session, TObjectID::fromInt(c.id)));
            EXPECT_EQ(read->Owner(), QString::fromUtf8(c.owner)) << c.what << " round " << round;
        }
        // Read by a list (the cache filled on fetch), then by id.
        auto *mapper = GetDMObject(session, c.cls, false);
        mapper->CacheOnFetch = true;
        std::unique_ptr<TPDList> list(TPDList::CreateAll(session, c.cls));
        mapper->CacheOnFetch = false;
        ASSERT_EQ(list->Count(), 1) << c.what;
        EXPECT_EQ(list->Item(0)->Owner(), QString::fromUtf8(c.owner)) << c.what;
        std::unique_ptr<TPDObject> read(TPDObject::CreateById(c.cls, session, TObjectID::fromInt(c.id)));
        EXPECT_EQ(read->Owner(), QString::fromUtf8(c.owner)) << c.what << " after the list";
    }
}

// A document received from another database keeps its id and its lines theirs; a line that
// came without one draws a new id.
TEST_F(ModelStoreTest, ADocumentIsInsertedWithItsLinesUnderTheirGivenIds)
{
    TpdStoreDoc doc(session);
    doc.SetName(QStringLiteral("received"));
    doc.SetID(TObjectID::fromInt(500));
    for (const qint64 id : {501, 502, 0}) {
        auto *line = static_cast<TpdStoreLine *>(doc.Lines()->AddNew());
        line->SetName(QStringLiteral("l") + QString::number(id));
        if (id)
            line->SetID(TObjectID::fromInt(id));
    }
    SaveWithGivenIds(&doc);
    session->Commit();

    EXPECT_EQ(scalar(QStringLiteral("select name || ':' || owner from store_doc where id = 500")).toString(),
        QStringLiteral("received:TESTER"));
    const QStringList lines = storedLines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.mid(0, 2), (QStringList {QStringLiteral("501:500:l501:"), QStringLiteral("502:500:l502:")}));
    const TObjectID drawn = static_cast<TpdStoreLine *>(doc.Lines()->Item(2))->GetID();
    ASSERT_FALSE(drawn.isNull());
    EXPECT_FALSE(doc.GetModified());
    for (int i = 0; i < doc.Lines()->Count(); ++i)
        EXPECT_FALSE(doc.Lines()->Item(i)->Modified()) << i;

    // Read back: the document and its three lines.
    std::unique_ptr<TpdStoreDoc> back(new TpdStoreDoc(session));
    back->Load(TObjectID::fromInt(500));
    EXPECT_EQ(back->Lines()->Count(), 3);
}

// A line whose id is taken already fails the whole insert; after the rollback nothing is stored.
TEST_F(ModelStoreTest, AGivenLineIdTakenAlreadyFailsTheInsert)
{
    exec(QStringLiteral("insert into store_doc (id, name) values (1, 'other')"));
    exec(QStringLiteral("insert into store_line (id, doc_id, name) values (601, 1, 'taken')"));
    session->Commit();
    TpdStoreDoc doc(session);
    doc.SetName(QStringLiteral("received"));
    doc.SetID(TObjectID::fromInt(600));
    auto *line = static_cast<TpdStoreLine *>(doc.Lines()->AddNew());
    line->SetName(QStringLiteral("dup"));
    line->SetID(TObjectID::fromInt(601));
    EXPECT_FALSE(failureText([&] { SaveWithGivenIds(&doc); }).isEmpty());
    session->Rollback();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from store_doc where id = 600")).toInt(), 0);
    EXPECT_EQ(storedLines(), (QStringList {QStringLiteral("601:1:taken:")}));
}

#include "test_model_store.moc"
