// The import rules of domain objects across two Firebird databases: finding the target, the
// conflict modes and hooks, owned objects and lists, and the trace.
#include <core/base/tests/core_test_util.h>
#include <core/sql/tests/db_fixture.h>

#include <core/model/dmobject.h>
#include <core/model/fw.h>
#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/fw_list.h>
#include <core/sql/sql_factory.h>
#include <core/sql/sql_object.h>

#include <QSqlQuery>

#include <memory>

using zelmar::testing::DbTest;

namespace {

// A detail row of TpdCopyDoc. Its Name shows whether an import replaced the line, and its DocID
// shows which document it was saved under.
class TpdCopyLine : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TObjectID DocID READ DocID WRITE SetDocID)
public:
    Q_INVOKABLE explicit TpdCopyLine(TFWObject *owner = nullptr) : TPDObject(owner) {}
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    // The id of the document whose list holds the line.
    TObjectID DocID() const
    {
        // The holding document wins over the stored value: a line in the list of document 5
        // reports 5 whatever m_docId says. A line therefore follows its document when that gets
        // another id. Outside such a list the stored value is returned.
        if (auto *list = qobject_cast<TPDList *>(Parent())) {
            if (auto *doc = qobject_cast<TPDObject *>(list->Parent()))
                return doc->GetID();
        }
        return m_docId;
    }
    // Changes just the stored value; while the line sits in a document's list, DocID() goes on
    // returning that document's id.
    void SetDocID(TObjectID v) { SetIDField(m_docId, v); }

private:
    QString m_name;
    TObjectID m_docId;
};

// A derived list that the document keeps out of nested copying.
class TpdCopyNoteList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdCopyNoteList(TFWObject *owner = nullptr) : TPDList(owner) {}
};

const TPDClass Line = &TpdCopyLine::staticMetaObject;

// A document with a code as its key, lines and notes.
class TpdCopyDoc : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(QString Kod READ Kod WRITE SetKod)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TPDList *Lines READ Lines)
    Q_PROPERTY(TPDList *Notes READ Notes)
public:
    Q_INVOKABLE explicit TpdCopyDoc(TFWObject *owner = nullptr) : TPDObject(owner) {}
    QString Kod() const { return m_kod; }
    void SetKod(const QString &v) { SetStringField(m_kod, v); }
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    TPDList *Lines()
    {
        // The list is created on the first call and kept. Rows are loaded at that moment, and only
        // if the document already has an id, so a list first asked for without one stays unloaded
        // when an id comes later. For document 5 the condition reads "doc_id = 5 order by id"; the
        // ordering travels inside the filter text and gives the lines a fixed sequence.
        if (!m_lines) {
            m_lines = new TPDList(this);
            m_lines->SetPDClass(Line);
            if (HasID())
                m_lines->LoadWhere(QStringLiteral("doc_id = ") + IDToStr(GetID()) + QStringLiteral(" order by id"), Line);
        }
        return m_lines;
    }
    TPDList *Notes()
    {
        // Unlike Lines(), this list is not filled from the database; it holds what a test adds.
        // NoNestedCopy is set at creation, before a caller can get the list, so that an import of
        // the document leaves its notes alone.
        if (!m_notes) {
            m_notes = new TpdCopyNoteList(this);
            m_notes->SetPDClass(Line);
            m_notes->NoNestedCopy = true;
        }
        return m_notes;
    }

    QVariant GetKodValue() const override { return m_kod; }
    // The write side of GetKodValue: it lets code that knows only TPDObject give the document a
    // key. The matcher test sees its effect when the source's code turns from S6 into T60.
    void AssignKod(const QVariant &key) override { SetKod(key.toString()); }
    bool LoadByKodValue(const QVariant &key) override
    {
        // Finding a row is not enough: the loaded code must equal the key text exactly, otherwise
        // the result is false and the key counts as not found.
        return LoadByFilter({QStringLiteral("Kod")}, {key}) && m_kod == key.toString();
    }

private:
    QString m_kod;
    QString m_name;
    TPDList *m_lines = nullptr;
    TPDList *m_notes = nullptr;
};

// The same document with an exchange code, so that the matcher is asked.
class TpdCopyMatched : public TpdCopyDoc
{
    Q_OBJECT
    Q_CLASSINFO("ExchangeCode", "7")
public:
    Q_INVOKABLE explicit TpdCopyMatched(TFWObject *owner = nullptr) : TpdCopyDoc(owner) {}
};

// Maps the two plain columns; Lines and Notes are lists and have no column here. The fixture
// registers this mapper for TpdCopyMatched too, which works because that class inherits Kod and
// Name and shares the table.
class TdmCopyDoc : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmCopyDoc(TDMSession *s) : TSQLObject3(s)
    {
        AddField(&TpdCopyDoc::staticMetaObject, QStringLiteral("Kod"), QStringLiteral("kod"));
        AddField(&TpdCopyDoc::staticMetaObject, QStringLiteral("Name"), QStringLiteral("name"));
    }
    QString TableName() const override { return QStringLiteral("copy_docs"); }
};

class TdmCopyLine : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmCopyLine(TDMSession *s) : TSQLObject3(s)
    {
        AddField(Line, QStringLiteral("Name"), QStringLiteral("name"));
        // The column takes its value from the DocID property, so a line held in a document's list
        // is stored with that document's current id.
        AddField(Line, QStringLiteral("DocID"), QStringLiteral("doc_id"));
    }
    QString TableName() const override { return QStringLiteral("copy_lines"); }
};

// Neither table constrains more than its id. Since kod is not unique, two documents may share a
// code, which the mode 3 test needs, and without a foreign key on doc_id, lines and documents can
// be written or deleted in either order.
const char *const FwDdl = R"(
CREATE TABLE copy_docs (id NUMERIC(18,0) NOT NULL PRIMARY KEY, kod VARCHAR(20), name VARCHAR(100) CHARACTER SET WIN1251,
  owner VARCHAR(50), changetime TIMESTAMP);
CREATE TABLE copy_lines (id NUMERIC(18,0) NOT NULL PRIMARY KEY, doc_id NUMERIC(18,0),
  name VARCHAR(100) CHARACTER SET WIN1251, owner VARCHAR(50), changetime TIMESTAMP);
)";

const TPDClass Doc = &TpdCopyDoc::staticMetaObject;
const TPDClass Matched = &TpdCopyMatched::staticMetaObject;

// Sets up two databases: the inherited session and database() are the target, while source and
// m_sourceFile are the side imported from. Tests fill both with plain SQL, import through copy()
// or CopyFrom, and then compare objects, trace lines and stored rows.
class CopyRulesTest : public DbTest
{
protected:
    static void SetUpTestSuite()
    {
        // Must precede the base set-up, which prepares the database and needs to know the
        // additional tables by then.
        extraDdl() = QStringList{QString::fromUtf8(FwDdl)};
        DbTest::SetUpTestSuite();
    }
    void SetUp() override
    {
        DbTest::SetUp();
        TSQLObjectFactory::Instance()->RegisterClasses(Doc, &TdmCopyDoc::staticMetaObject);
        TSQLObjectFactory::Instance()->RegisterClasses(Matched, &TdmCopyDoc::staticMetaObject);
        TSQLObjectFactory::Instance()->RegisterClasses(Line, &TdmCopyLine::staticMetaObject);
        // The source gets a database file of its own, so the same ids and codes can stand on both
        // sides with different names.
        m_sourceFile = s_db->freshCopy();
        source = TSDIBObjectFactory::Instance()->CreateSession();
        source->ConnectParams = QStringList{QStringLiteral("USER NAME=SYSDBA"), QStringLiteral("PASSWORD=masterkey"),
                                            QStringLiteral("REMOTE DATABASE=") + m_sourceFile};
        source->UserName = QStringLiteral("SOURCE");
        source->Connect();
        // The hook captures this fixture, so TearDown has to clear it before the fixture is gone.
        CopyFromTrace() = [this](const QString &line) { traced << line; };
    }
    void TearDown() override
    {
        // The three hooks are global and hold lambdas that refer to a test's locals or to the
        // fixture. Left in place, they would be called in the next test with dangling references.
        ImportConflictHandler() = nullptr;
        ImportMatcher() = nullptr;
        CopyFromTrace() = nullptr;
        DbTest::TearDown();
    }
    // Runs statements on a database file and commits them.
    void exec(const QString &file, const QStringList &statements)
    {
        {
            // The inner block ends the life of the query and the database handle before
            // closeConnections() runs, because Qt expects no handle to be in use when its
            // connection is removed.
            QSqlDatabase db = s_db->connect(file);
            QSqlQuery q(db);
            for (const QString &sql : statements)
                ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
        }
        s_db->closeConnections();
    }
    void target(const QStringList &statements) { exec(database(), statements); }
    void sourceRows(const QStringList &statements) { exec(m_sourceFile, statements); }
    QVariant sourceScalar(const QString &sql)
    {
        QSqlDatabase db = s_db->connect(m_sourceFile);
        QSqlQuery q(db);
        // A failed statement and an empty result both give an invalid QVariant, which a caller's
        // toString() turns into an empty string.
        return q.exec(sql) && q.next() ? q.value(0) : QVariant();
    }

    std::unique_ptr<TpdCopyDoc> sourceDoc(qint64 id, TPDClass cls = Doc)
    {
        // The cast requires cls to be TpdCopyDoc or a class derived from it. The caller owns the
        // returned object.
        return std::unique_ptr<TpdCopyDoc>(
            static_cast<TpdCopyDoc *>(TPDObject::CreateById(cls, source, TObjectID::fromInt(id))));
    }
    // Copies a source document into a new object of the target session by key and saves it.
    std::unique_ptr<TpdCopyDoc> copy(TpdCopyDoc *from, bool asNew = false, bool save = true)
    {
        // The new object takes the class of the source object, so a TpdCopyMatched is imported as
        // a TpdCopyMatched and keeps its exchange code.
        std::unique_ptr<TpdCopyDoc> to(static_cast<TpdCopyDoc *>(TPDObject::Create(from->metaObject(), session)));
        // The second argument asks for the search by key and the third for a new object. With save
        // false the result stays in memory, so a test can look at it before anything is stored by
        // Save().
        to->CopyFrom(from, true, asNew);
        if (save)
            to->Save();
        return to;
    }
    // The conflict mode is kept on the mapper of a class within the session, so a mode set here
    // governs the later imports of that class in the same test.
    TDMObject *mapper(TPDClass cls) { return GetDMObject(session, cls, false); }
    QString name(qint64 id)
    {
        // Reads the stored row and not the object in memory, which is why tests commit the session
        // before they call it.
        return scalar(QStringLiteral("select name from copy_docs where id = %1").arg(id)).toString();
    }

    QString m_sourceFile;
    TDMSession *source = nullptr;
    QStringList traced;
};

} // namespace

TEST_F(CopyRulesTest, TheTargetIsSoughtByKeyThenById)
{
    // Each row pair isolates one way of matching. K7 stands under id 70 in the target, so only the
    // key can lead there. K8 is absent, so the search reports "not Loaded" and falls back to id 8,
    // whose code Z8 differs. Rows 5 and 6 also have foreign codes in the target, which leaves the
    // id as their sole link.
    sourceRows({QStringLiteral("insert into copy_docs (id, kod, name) values (5, '', 'src5')"),
                QStringLiteral("insert into copy_docs (id, kod, name) values (6, '0', 'src6')"),
                QStringLiteral("insert into copy_docs (id, kod, name) values (7, 'K7', 'src7')"),
                QStringLiteral("insert into copy_docs (id, kod, name) values (8, 'K8', 'src8')")});
    target({QStringLiteral("insert into copy_docs (id, kod, name) values (5, 'X5', 'target5')"),
            QStringLiteral("insert into copy_docs (id, kod, name) values (6, 'X6', 'target6')"),
            QStringLiteral("insert into copy_docs (id, kod, name) values (70, 'K7', 'target70')"),
            QStringLiteral("insert into copy_docs (id, kod, name) values (8, 'Z8', 'target8')")});
    struct Case
    {
        qint64 source;
        qint64 found;
        QStringList trace;
    };
    const Case cases[] = {
        // An empty key and the key "0" are not looked up: the id finds the target.
        {5, 5, {}},
        {6, 6, {}},
        {7, 70, {QStringLiteral("TpdCopyDoc_LoadByKodValue_K7")}},
        {8, 8, {QStringLiteral("TpdCopyDoc_LoadByKodValue_K8"), QStringLiteral("TpdCopyDoc_not Loaded")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source);
        // Cleared before each case, so the expected lines are those of this import alone.
        traced.clear();
        auto from = sourceDoc(c.source);
        auto to = copy(from.get());
        EXPECT_EQ(to->GetID(), TObjectID::fromInt(c.found));
        EXPECT_EQ(traced, c.trace);
        // No handler and conflict mode 0: the found target stays as it is.
        EXPECT_EQ(to->Name(), QStringLiteral("target") + QString::number(c.found));
        EXPECT_FALSE(to->Importing);
    }
    session->Commit();
    EXPECT_EQ(name(70), QStringLiteral("target70"));
    // Still four rows: the saves after the import added no document.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from copy_docs")).toInt(), 4);
}

TEST_F(CopyRulesTest, ARememberedAnswerReplacesLaterConflictsWithoutAsking)
{
    sourceRows({QStringLiteral("insert into copy_docs (id, kod, name) values (1, 'A', 'new A')"),
                QStringLiteral("insert into copy_docs (id, kod, name) values (2, 'B', 'new B')"),
                QStringLiteral("insert into copy_docs (id, kod, name) values (3, 'C', 'new C')")});
    target({QStringLiteral("insert into copy_docs (id, kod, name) values (1, 'A', 'old A')"),
            QStringLiteral("insert into copy_docs (id, kod, name) values (2, 'B', 'old B')"),
            QStringLiteral("insert into copy_docs (id, kod, name) values (3, 'C', 'old C')")});
    QStringList asked;
    // Keep without remembering: asked again next time.
    ImportConflictHandler() = [&](TPDObject *to, TPDObject *from, bool &) {
        asked << static_cast<TpdCopyDoc *>(to)->Name() + QLatin1Char('/') + static_cast<TpdCopyDoc *>(from)->Name();
        return 1;
    };
    copy(sourceDoc(1).get());
    // The handler returned 1 and left remember alone, so the class mode is still 0 and the next
    // conflict will ask again.
    EXPECT_EQ(mapper(Doc)->ImportConflictMode, 0);
    // Replace, remembered for the class.
    ImportConflictHandler() = [&](TPDObject *to, TPDObject *from, bool &remember) {
        asked << static_cast<TpdCopyDoc *>(to)->Name() + QLatin1Char('/') + static_cast<TpdCopyDoc *>(from)->Name();
        remember = true;
        // Answer 2 replaces the target's values; with remember set it also becomes the mapper's
        // ImportConflictMode.
        return 2;
    };
    copy(sourceDoc(2).get());
    // Document 3 conflicts as well, but the remembered mode 2 settles it without the handler. That
    // is why asked ends with two entries for three conflicts.
    copy(sourceDoc(3).get());
    EXPECT_EQ(asked, (QStringList{QStringLiteral("old A/new A"), QStringLiteral("old B/new B")}));
    EXPECT_EQ(mapper(Doc)->ImportConflictMode, 2);
    session->Commit();
    EXPECT_EQ(name(1), QStringLiteral("old A"));
    EXPECT_EQ(name(2), QStringLiteral("new B"));
    EXPECT_EQ(name(3), QStringLiteral("new C"));
}

TEST_F(CopyRulesTest, ModeThreeStoresTheSourceAsANewRowBesideTheFoundOne)
{
    sourceRows({QStringLiteral("insert into copy_docs (id, kod, name) values (5, 'K5', 'source')")});
    target({QStringLiteral("insert into copy_docs (id, kod, name) values (5, 'K5', 'found')")});
    mapper(Doc)->ImportConflictMode = 3;
    QStringList statements;
    // Records the first word of each insert or update that mentions copy_docs, in lower case:
    // "INSERT INTO copy_docs ..." becomes "insert". Selects and statements on other tables are
    // left out.
    TSQLMonitorListener writes(
        [&](QObject *, const QString &text, const QString &, const TSQLParams *, TPDObject *) {
            const bool write = text.startsWith(QLatin1String("insert"), Qt::CaseInsensitive)
                || text.startsWith(QLatin1String("update"), Qt::CaseInsensitive);
            if (write && text.contains(QLatin1String("copy_docs"), Qt::CaseInsensitive))
                statements << text.section(QLatin1Char(' '), 0, 0).toLower();
        });
    auto to = copy(sourceDoc(5).get());
    writes.Stop();
    EXPECT_NE(to->GetID(), TObjectID::fromInt(5));
    // CopyFrom and Save together must write the document exactly twice, first as a new row and
    // then as an update of it. A second insert would mean a duplicate document.
    EXPECT_EQ(statements, (QStringList{QStringLiteral("insert"), QStringLiteral("update")}));
    session->Commit();
    // The found row keeps its name while the new row carries the source's values, including the
    // same code K5.
    EXPECT_EQ(name(5), QStringLiteral("found"));
    EXPECT_EQ(name(to->GetID().toInt()), QStringLiteral("source"));
    EXPECT_EQ(scalar(QStringLiteral("select kod from copy_docs where id = %1").arg(to->GetID().toInt())).toString(),
              QStringLiteral("K5"));
}

TEST_F(CopyRulesTest, ReplacingDeletesDetailRowsThatVanishedAtTheSourceOnTheCallersSave)
{
    // The lines cover the three situations: 51 and 52 exist on both sides, 54 only at the source,
    // and 53 only in the target.
    sourceRows({QStringLiteral("insert into copy_docs (id, kod, name) values (5, 'K5', 'source')"),
                QStringLiteral("insert into copy_lines (id, doc_id, name) values (51, 5, 'line 51 new')"),
                QStringLiteral("insert into copy_lines (id, doc_id, name) values (52, 5, 'line 52 new')"),
                QStringLiteral("insert into copy_lines (id, doc_id, name) values (54, 5, 'line 54')")});
    target({QStringLiteral("insert into copy_docs (id, kod, name) values (5, 'K5', 'target')"),
            QStringLiteral("insert into copy_lines (id, doc_id, name) values (51, 5, 'line 51')"),
            QStringLiteral("insert into copy_lines (id, doc_id, name) values (52, 5, 'line 52')"),
            QStringLiteral("insert into copy_lines (id, doc_id, name) values (53, 5, 'line 53')")});
    mapper(Doc)->ImportConflictMode = 2;
    // The lines have a mapper, and so a mode, of their own. Setting the document's mode alone
    // would leave theirs at 0, where a found row keeps its old values.
    mapper(Line)->ImportConflictMode = 2;
    auto from = sourceDoc(5);
    std::unique_ptr<TpdCopyDoc> to(static_cast<TpdCopyDoc *>(TPDObject::Create(Doc, session)));
    TPDObject *note = nullptr;
    QList<int> codes;
    // Calls CopyFrom directly and not through copy(), because the checks below look at the state
    // between the import and the save.
    to->CopyFrom(from.get(), true, false);
    ASSERT_EQ(to->GetID(), TObjectID::fromInt(5));
    EXPECT_EQ(to->Name(), QStringLiteral("source"));
    ASSERT_EQ(to->Lines()->Count(), 3);
    EXPECT_EQ(static_cast<TpdCopyLine *>(to->Lines()->Item(0))->Name(), QStringLiteral("line 51 new"));
    // Line 53 waits for deletion; nothing is deleted before the caller saves.
    EXPECT_EQ(to->Lines()->RemovedCount(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from copy_lines where id = 53")).toInt(), 1);

    // A second import of the same source keeps it pending, once.
    to->Lines()->OnItemChange = [&](QObject *, TPDObject *, int code) { codes << code; };
    note = to->Notes()->AddNew();
    to->CopyFrom(from.get(), true, false);
    EXPECT_EQ(to->Lines()->RemovedCount(), 1);
    // The listener was attached after the first import, so codes holds changes of the second one
    // only. Code 3 is expected three times, as many as the list has items.
    EXPECT_EQ(codes.count(3), 3);
    // The notes are marked to stay out of nested copying.
    ASSERT_EQ(to->Notes()->Count(), 1);
    EXPECT_EQ(to->Notes()->Item(0), note);

    // Saving the document also carries its lines: the pending deletion of 53 is done, 51 and 52
    // are updated and 54 is inserted.
    to->Save();
    session->Commit();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from copy_lines where id = 53")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select name from copy_lines where id = 51")).toString(), QStringLiteral("line 51 new"));
    EXPECT_EQ(scalar(QStringLiteral("select doc_id from copy_lines where id = 54")).toInt(), 5);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from copy_lines")).toInt(), 3);
    EXPECT_EQ(name(5), QStringLiteral("source"));
}

TEST_F(CopyRulesTest, WithoutATargetTheSourceIsInsertedUnderItsIdOrAsNew)
{
    sourceRows({QStringLiteral("insert into copy_docs (id, kod, name) values (9, 'K9', 'nine')"),
                QStringLiteral("insert into copy_lines (id, doc_id, name) values (91, 9, 'line 91')")});
    auto from = sourceDoc(9);
    // The target is empty, so neither K9 nor id 9 finds anything, and document and line are
    // inserted under their source ids.
    auto asOwn = copy(from.get());
    EXPECT_EQ(asOwn->GetID(), TObjectID::fromInt(9));
    EXPECT_EQ(asOwn->Lines()->Count(), 1);
    session->Commit();
    EXPECT_EQ(name(9), QStringLiteral("nine"));
    EXPECT_EQ(scalar(QStringLiteral("select doc_id from copy_lines where id = 91")).toInt(), 9);

    // As new: the source's values under an id of the target's own.
    target({QStringLiteral("delete from copy_lines"), QStringLiteral("delete from copy_docs")});
    // The target was emptied again, so no row holds id 9 or code K9. The different id is thus due
    // to asNew and not to a conflict.
    auto fresh = copy(from.get(), true);
    EXPECT_NE(fresh->GetID(), TObjectID::fromInt(9));
    EXPECT_TRUE(fresh->HasID());
    session->Commit();
    EXPECT_EQ(name(fresh->GetID().toInt()), QStringLiteral("nine"));

    // A source without an id is copied plainly; the save inserts it under a new id.
    std::unique_ptr<TpdCopyDoc> unsaved(static_cast<TpdCopyDoc *>(TPDObject::Create(Doc, source)));
    unsaved->SetName(QStringLiteral("unsaved"));
    // Passes save as false to show that the plain copy has no id yet; the id appears with the
    // Save() below.
    auto plain = copy(unsaved.get(), false, false);
    EXPECT_FALSE(plain->HasID());
    EXPECT_EQ(plain->Name(), QStringLiteral("unsaved"));
    traced.clear();
    plain->Save();
    EXPECT_TRUE(plain->HasID());
    // The trace was cleared just before the save, so an empty one shows that saving looks up no
    // key.
    EXPECT_TRUE(traced.isEmpty());
}

TEST_F(CopyRulesTest, TheMatcherNamesTheTargetAndTheSourceLearnsItsKey)
{
    sourceRows({QStringLiteral("insert into copy_docs (id, kod, name) values (6, 'S6', 'source six')"),
                QStringLiteral("insert into copy_docs (id, kod, name) values (7, 'S7', 'source seven')")});
    target({QStringLiteral("insert into copy_docs (id, kod, name) values (60, 'T60', 'target sixty')")});
    QList<qint64> asked;
    // Returns a default TObjectID for "no match", and records the ids it was asked about so that
    // the end of the test can check who was offered.
    ImportMatcher() = [&](TPDObject *, TPDObject *from) {
        asked << from->GetID().toInt();
        return from->GetID() == TObjectID::fromInt(6) ? TObjectID::fromInt(60) : TObjectID();
    };
    auto six = sourceDoc(6, Matched);
    auto to = copy(six.get());
    EXPECT_EQ(to->GetID(), TObjectID::fromInt(60));
    // The matched target follows the usual conflict rule: with mode 0 and no handler its name is
    // kept.
    EXPECT_EQ(to->Name(), QStringLiteral("target sixty"));
    EXPECT_EQ(six->Kod(), QStringLiteral("T60"));
    // The new key was written through the source session. sourceScalar reads over another
    // connection, which sees the change only once it is committed.
    source->Commit();
    EXPECT_EQ(sourceScalar(QStringLiteral("select kod from copy_docs where id = 6")).toString(), QStringLiteral("T60"));

    // No match: inserted under the source's id.
    auto seven = copy(sourceDoc(7, Matched).get());
    EXPECT_EQ(seven->GetID(), TObjectID::fromInt(7));
    // A class without an exchange code is not offered to the matcher.
    sourceRows({QStringLiteral("insert into copy_docs (id, kod, name) values (8, 'S8', 'source eight')")});
    copy(sourceDoc(8).get());
    // Document 8 was loaded as a plain TpdCopyDoc, so its id is missing here although it was
    // imported like the others.
    EXPECT_EQ(asked, (QList<qint64>{6, 7}));
    session->Commit();
    EXPECT_EQ(name(7), QStringLiteral("source seven"));
    EXPECT_EQ(name(8), QStringLiteral("source eight"));
}

#include "test_fw.moc"
