// Keys typed into a reference object whose class keeps the base key (its id), on Firebird.
#include <core/sql/tests/db_fixture.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/fw.h>
#include <core/sql/sql_factory.h>
#include <core/sql/sql_object.h>

#include <memory>

using zelmar::testing::DbTest;

namespace {

// A class without a key of its own: its key is the text of its id.
class TpdKodCurrency : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    Q_INVOKABLE explicit TpdKodCurrency(TFWObject *owner = nullptr) : TPDObject(owner) {}
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }

private:
    QString m_name;
};

// The holder keeps its reference as a pair, the id that goes to the database and the object it
// stands for. The reference accessors hand both fields to the base class helpers, so a key typed
// into the object can show up in CurrencyID without a call to SetCurrencyID.
class TpdKodDoc : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(QString Note READ Note WRITE SetNote)
    Q_PROPERTY(TObjectID CurrencyID READ CurrencyID WRITE SetCurrencyID)
    Q_PROPERTY(TpdKodCurrency *Currency READ Currency)
public:
    Q_INVOKABLE explicit TpdKodDoc(TFWObject *owner = nullptr) : TPDObject(owner) {}
    QString Note() const { return m_note; }
    void SetNote(const QString &v) { SetStringField(m_note, v); }
    TObjectID CurrencyID() { return ReferenceID(m_currencyId, m_currency); }
    void SetCurrencyID(TObjectID v) { SetReference(m_currencyId, m_currency, v); }
    // Not const, because the helper may fill m_currency from the id. The object comes first here,
    // while ReferenceID and SetReference take the id first.
    TpdKodCurrency *Currency() { return GetReference(m_currency, m_currencyId); }

private:
    QString m_note;
    TObjectID m_currencyId;
    TpdKodCurrency *m_currency = nullptr;
};

class TdmKodCurrency : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmKodCurrency(TDMSession *s) : TSQLObject3(s)
    {
        AddField(&TpdKodCurrency::staticMetaObject, QStringLiteral("Name"), QStringLiteral("name"));
    }
    QString TableName() const override { return QStringLiteral("kod_currency"); }
};

class TdmKodDoc : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmKodDoc(TDMSession *s) : TSQLObject3(s)
    {
        AddField(&TpdKodDoc::staticMetaObject, QStringLiteral("Note"), QStringLiteral("note"));
        // The id property is mapped, not the object property Currency, since the column holds a
        // number. The text must match the Q_PROPERTY name.
        AddField(&TpdKodDoc::staticMetaObject, QStringLiteral("CurrencyID"), QStringLiteral("currency_id"));
    }
    QString TableName() const override { return QStringLiteral("kod_docs"); }
};

// Ids 1 and 2 are the keys that exist, and document 10 starts on 1. A typed 2 therefore finds a
// row, and 999 does not.
const char *const FwKodDdl = R"(
CREATE TABLE kod_currency (id NUMERIC(18,0) NOT NULL PRIMARY KEY, name VARCHAR(20), owner VARCHAR(50), changetime TIMESTAMP);
CREATE TABLE kod_docs (id NUMERIC(18,0) NOT NULL PRIMARY KEY, note VARCHAR(20), currency_id NUMERIC(18,0),
  owner VARCHAR(50), changetime TIMESTAMP);
INSERT INTO kod_currency (id, name) VALUES (1, 'USD');
INSERT INTO kod_currency (id, name) VALUES (2, 'EUR');
INSERT INTO kod_docs (id, note, currency_id) VALUES (10, 'first', 1);
)";

class TypedKeyTest : public DbTest
{
protected:
    static void SetUpTestSuite()
    {
        // Set before the base set-up runs, so that the base finds these tables in the list.
        extraDdl() = QStringList{QString::fromUtf8(FwKodDdl)};
        DbTest::SetUpTestSuite();
    }
    void SetUp() override
    {
        DbTest::SetUp();
        // Both pairs are registered before the document is read, because CreateById is given only
        // the domain class and needs its database class to reach the table.
        TSQLObjectFactory::Instance()->RegisterClasses(&TpdKodCurrency::staticMetaObject,
                                                       &TdmKodCurrency::staticMetaObject);
        TSQLObjectFactory::Instance()->RegisterClasses(&TpdKodDoc::staticMetaObject, &TdmKodDoc::staticMetaObject);
        // CreateById returns the base type. The cast holds because the meta-object passed in is
        // that of TpdKodDoc.
        doc.reset(static_cast<TpdKodDoc *>(
            TPDObject::CreateById(&TpdKodDoc::staticMetaObject, session, TObjectID::fromInt(10))));
    }
    void TearDown() override
    {
        // The document was created on the session, so it goes before the base fixture is torn
        // down. Left to the member's destructor, it would go after that.
        doc.reset();
        DbTest::TearDown();
    }
    std::unique_ptr<TpdKodDoc> doc;
};

} // namespace

TEST_F(TypedKeyTest, AKeyThatMatchesNothingLeavesHolderAndReferenceUnchanged)
{
    // 999 is a well-formed id without a row, and xyz is not a number at all. Both run on the same
    // document, so the second pass also shows that the first failure left it usable.
    for (const char *typed : {"999", "xyz"}) {
        SCOPED_TRACE(typed);
        TpdKodCurrency *ref = doc->Currency();
        ASSERT_TRUE(ref->IsReference);
        EXPECT_THROW(ref->SetKodValue(QString::fromLatin1(typed)), EAbort);
        // The same pointer must come back, so code that already holds the reference does not lose
        // it after a failed key.
        EXPECT_EQ(doc->Currency(), ref);
        EXPECT_EQ(ref->GetID(), TObjectID::fromInt(1));
        EXPECT_EQ(ref->Name(), QStringLiteral("USD"));
        EXPECT_FALSE(ref->GetModified());
        EXPECT_EQ(doc->CurrencyID(), TObjectID::fromInt(1));
        EXPECT_FALSE(doc->GetModified());
    }
    // A later save of the holder keeps the reference it had.
    doc->SetNote(QStringLiteral("second"));
    doc->Save();
    session->Commit();
    EXPECT_EQ(scalar(QStringLiteral("select currency_id from kod_docs where id = 10")).toInt(), 1);
}

TEST_F(TypedKeyTest, AKeyThatNamesARowLoadsItIntoTheHolder)
{
    TpdKodCurrency *ref = doc->Currency();
    // A hit returns true, where a miss throws. The existing object is refilled, so ref turns from
    // USD into EUR without being fetched again.
    EXPECT_TRUE(ref->SetKodValue(QStringLiteral("2")));
    EXPECT_EQ(ref->Name(), QStringLiteral("EUR"));
    EXPECT_EQ(doc->CurrencyID(), TObjectID::fromInt(2));
    // Only the reference was touched, yet the holder counts as modified, and its Save writes the
    // new id to currency_id.
    EXPECT_TRUE(doc->GetModified());
    doc->Save();
    session->Commit();
    EXPECT_EQ(scalar(QStringLiteral("select currency_id from kod_docs where id = 10")).toInt(), 2);

    // An empty key clears the reference.
    EXPECT_TRUE(ref->SetKodValue(QString()));
    // The object itself stays alive with a null id. No Save follows, so the row in the table still
    // holds 2.
    EXPECT_TRUE(ref->GetID().isNull());
    EXPECT_TRUE(doc->CurrencyID().isNull());
}

#include "test_fw_kod.moc"
