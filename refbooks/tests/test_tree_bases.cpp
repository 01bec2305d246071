// The two tree bases on Firebird: subtree deletes, folder flags kept in step, parent ids.
#include <core/base/tests/core_test_util.h>
#include "refbooks_fixture.h"

#include <refbooks/form_pd.h>
#include <refbooks/form_pd_parent.h>

#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/model/fw_path.h>
#include <core/sql/sql_factory.h>
#include <core/sql/sql_params.h>
#include <core/system/form_dm_parent.h>

using zelmar::testing::failureText;
using zelmar::testing::RefbooksTest;

namespace {

// A contract-like record: TpdObjectParent with a name, stored by a TdmObjectParent.
class TpdTestFolder : public TpdObjectParent
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    Q_INVOKABLE explicit TpdTestFolder(TFWObject *owner = nullptr) : TpdObjectParent(owner) {}
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }

private:
    QString m_name;
};

// Only the name column is declared here. The tests also set ParentId and TypeZap on this class, so
// those columns have to come from TdmObjectParent, while TdmTestBook below has to map them itself.
class TdmTestFolder : public TdmObjectParent
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmTestFolder(TDMSession *s) : TdmObjectParent(s)
    {
        AddField(&TpdTestFolder::staticMetaObject, QStringLiteral("Name"), QStringLiteral("name"));
    }
    QString TableName() const override { return QStringLiteral("tree_parent"); }
    QString IdFieldName() const override { return QStringLiteral("id"); }
};

// A goods-like record: TpdObjectParented with a code, its mapper offering IDMObjectParented.
class TpdTestBook : public TpdObjectParented
{
    Q_OBJECT
    Q_PROPERTY(QString Kod READ Kod WRITE SetKod)
public:
    Q_INVOKABLE explicit TpdTestBook(TFWObject *owner = nullptr) : TpdObjectParented(owner) {}
    QString Kod() const { return m_kod; }
    void SetKod(const QString &v) { SetStringField(m_kod, v); }
    QString GetKodFieldName() const override { return QStringLiteral("Kod"); }

private:
    QString m_kod;
};

// This mapper derives straight from TSQLObject3, so the tree behaviour is not inherited. It offers
// IDMObjectParented through Q_INTERFACES, and a list factory that needs this interface refuses a
// mapper without it, as AMapperOfTheOtherBaseIsRefused shows.
class TdmTestBook : public TSQLObject3, public IDMObjectParented
{
    Q_OBJECT
    Q_INTERFACES(IDMObjectParented)
public:
    Q_INVOKABLE explicit TdmTestBook(TDMSession *s) : TSQLObject3(s)
    {
        const QMetaObject *c = &TpdTestBook::staticMetaObject;
        AddField(c, QStringLiteral("Name"), QStringLiteral("name"));
        AddField(c, QStringLiteral("TypeZap"), QStringLiteral("type_zap"), QString(), 18);
        // The last argument repeats this mapper's own table name, because parent and child are
        // rows of one table. TreeBasesDdl declares the matching foreign key from tree_parented to
        // itself.
        AddField(c, QStringLiteral("ParentId"), QStringLiteral("parent_id"), QStringLiteral("tree_parented"));
        AddField(c, QStringLiteral("Kod"), QStringLiteral("kod"));
    }
    QString TableName() const override { return QStringLiteral("tree_parented"); }
    QString IdFieldName() const override { return QStringLiteral("id"); }

    void OpenChildren(const QString &where, TObjectID parentId) override
    {
        // The value is set before ExecSQL runs the text, and the text contains :parent_id only for
        // a real parent. A null parent means the root level. There the clause accepts both 0 and
        // NULL, since in SQL a comparison with NULL is not true and would find no root rows.
        Params().FindParam(QStringLiteral("parent_id"))->Value = QVariant::fromValue(parentId);
        const QString parent = parentId.isNull() ? QStringLiteral(" and (parent_id = 0 or parent_id is null)")
                                                 : QStringLiteral(" and parent_id = :parent_id");
        // For the filter "name = 'nail' or name = 'bolt'" and a real parent the tail becomes "
        // where (name = 'nail' or name = 'bolt') and parent_id = :parent_id order by id". The sort
        // is needed for a repeatable order of siblings, because SQL promises none without it.
        ExecSQL(SelectSQL() + QStringLiteral(" where ") + condition(where) + parent + QStringLiteral(" order by id"),
                nullptr);
    }
    void OpenFolders(const QString &where) override
    {
        ExecSQL(SelectSQL() + QStringLiteral(" where ") + condition(where) + QStringLiteral(" and type_zap = 1 order by id"),
                nullptr);
    }

private:
    static QString condition(const QString &where)
    {
        // The callers append " and ..." to the result, so an empty filter must still yield a
        // condition, here 0=0. The brackets keep a filter with "or" together: without them "a or b
        // and c" would be read as "a or (b and c)" and let rows of other parents through.
        return where.isEmpty() ? QStringLiteral("0=0") : QLatin1Char('(') + where + QLatin1Char(')');
    }
};

// Both tables refer to themselves, which sets two rules for the tests. A parent row cannot go
// while children still point to it, so a subtree has to be deleted from the bottom up. A root must
// store NULL as its parent, since 0 would need a row with id 0.
const char *const TreeBasesDdl = R"(
CREATE TABLE tree_parent (id NUMERIC(18,0) NOT NULL PRIMARY KEY, parent_id NUMERIC(18,0) REFERENCES tree_parent (id),
  type_zap NUMERIC(18,0), name VARCHAR(250) CHARACTER SET WIN1251, kod VARCHAR(250) CHARACTER SET WIN1251,
  owner VARCHAR(250) CHARACTER SET WIN1251, changetime TIMESTAMP);
CREATE TABLE tree_parented (id NUMERIC(18,0) NOT NULL PRIMARY KEY, parent_id NUMERIC(18,0) REFERENCES tree_parented (id),
  type_zap NUMERIC(18,0), name VARCHAR(250) CHARACTER SET WIN1251, kod VARCHAR(250) CHARACTER SET WIN1251,
  owner VARCHAR(250) CHARACTER SET WIN1251, changetime TIMESTAMP);
)";

const TPDClass Folder = &TpdTestFolder::staticMetaObject;
const TPDClass Book = &TpdTestBook::staticMetaObject;

// The helpers work on either base through the TPDClass argument, so one test body can run for
// Folder and Book alike. Records are made by add, read back by typeZapOf, and the statements sent
// meanwhile are judged by deletedDuring and changesRows.
class TreeTest : public RefbooksTest
{
protected:
    static void SetUpTestSuite()
    {
        // The list of extra tables is filled before the base set-up runs. Filled afterwards, it
        // would come too late for that set-up to create them.
        extraDdl() = QStringList{QString::fromUtf8(TreeBasesDdl)};
        RefbooksTest::SetUpTestSuite();
    }
    void SetUp() override
    {
        RefbooksTest::SetUp();
        // TPDObject::Create and CreateById are given only the domain class and the session. This
        // registration is what ties each domain class to its mapper, so it has to precede the
        // first record a test makes.
        TSQLObjectFactory::Instance()->RegisterClasses(Folder, &TdmTestFolder::staticMetaObject);
        TSQLObjectFactory::Instance()->RegisterClasses(Book, &TdmTestBook::staticMetaObject);
    }
    // A stored record of either base.
    TObjectID add(TPDClass cls, const QString &name, TObjectID parent, int typeZap)
    {
        // Values are set by property name because Folder and Book have no common setters at the
        // TPDObject level. The helper calls Save without calling BeforeSave, the step that the
        // folder flag test runs explicitly, so the caller passes the wanted typeZap for a parent
        // itself.
        std::unique_ptr<TPDObject> o(TPDObject::Create(cls, session));
        SetPropValueByPath(o.get(), QStringLiteral("Name"), name);
        SetPropValueByPath(o.get(), QStringLiteral("ParentId"), QVariant::fromValue(parent));
        SetPropValueByPath(o.get(), QStringLiteral("TypeZap"), typeZap);
        o->Save();
        return o->GetID();
    }
    int typeZapOf(TPDClass cls, TObjectID id)
    {
        // The record is loaded anew by its id, so the result is the flag stored in the database
        // and not a value kept in some object the test still holds.
        std::unique_ptr<TPDObject> o(TPDObject::CreateById(cls, session, id));
        return GetPDPropValue(o.get(), QStringLiteral("TypeZap")).toInt();
    }
    // The ids of the rows deleted while a call runs, in order.
    QList<qint64> deletedDuring(const std::function<void()> &call)
    {
        QList<qint64> ids;
        // The callback writes into ids by reference, so the list is declared first and outlives
        // the listener. A DELETE reported without an object is entered as -1, which makes it show
        // up in the comparison instead of being dropped.
        TSQLMonitorListener listener([&](QObject *, const QString &text, const QString &, const TSQLParams *,
                                         TPDObject *object) {
            if (text.startsWith(QLatin1String("DELETE"), Qt::CaseInsensitive))
                ids << (object ? object->GetID().toInt() : -1);
        });
        call();
        return ids;
    }
    static bool changesRows(const QStringList &statements)
    {
        // Only the beginning of a statement is compared, without regard to case. A SELECT
        // therefore does not count as a change, and a call may read as much as it likes.
        for (const QString &s : statements) {
            if (s.startsWith(QLatin1String("INSERT"), Qt::CaseInsensitive)
                || s.startsWith(QLatin1String("UPDATE"), Qt::CaseInsensitive)
                || s.startsWith(QLatin1String("DELETE"), Qt::CaseInsensitive))
                return true;
        }
        return false;
    }
};

} // namespace

TEST_F(TreeTest, TreeFiltersComeFromTheParentMapper)
{
    // The comparison covers the exact text, including the leading blanks and the trailing one of
    // the root form. The id is written into the filter as a number, 15 here, unlike the :parent_id
    // parameter that TdmTestBook uses.
    EXPECT_EQ(TpdObjectParent::GetTreeFilter(session, TObjectID()), QStringLiteral(" (parent_id = 0 or parent_id is null) "));
    EXPECT_EQ(TpdObjectParent::GetTreeFilter(session, TObjectID::fromInt(15)), QStringLiteral(" parent_id = 15"));
    EXPECT_EQ(TpdObjectParent::GetTreeNotFilter(session), QStringLiteral("type_zap = 0 or type_zap is null"));
}

TEST_F(TreeTest, DeleteRemovesTheSubtreeDepthFirst)
{
    for (TPDClass cls : {Folder, Book}) {
        SCOPED_TRACE(cls->className());
        // The tree is outer > inner > (first, second), with other as a separate root. Deleting
        // outer must give first, second, inner, outer: children before their parent, siblings in
        // the order they were stored. The record other has to survive.
        const TObjectID outer = add(cls, QStringLiteral("outer"), TObjectID(), 1);
        const TObjectID inner = add(cls, QStringLiteral("inner"), outer, 1);
        const TObjectID first = add(cls, QStringLiteral("first"), inner, 0);
        const TObjectID second = add(cls, QStringLiteral("second"), inner, 0);
        const TObjectID other = add(cls, QStringLiteral("other"), TObjectID(), 0);
        std::unique_ptr<TPDObject> folder(TPDObject::CreateById(cls, session, outer));
        EXPECT_EQ(deletedDuring([&] { folder->Delete(); }),
                  (QList<qint64>{first.toInt(), second.toInt(), inner.toInt(), outer.toInt()}));
        std::unique_ptr<TPDObject> left(TPDObject::CreateById(cls, session, other));
        EXPECT_TRUE(left->HasID());

        // A record never stored deletes nothing.
        std::unique_ptr<TPDObject> fresh(TPDObject::Create(cls, session));
        SetPropValueByPath(fresh.get(), QStringLiteral("Name"), QStringLiteral("new"));
        // The check is on the full list of statements and not only on DELETE, so even a SELECT for
        // children would fail it.
        EXPECT_TRUE(statementsDuring([&] { fresh->Delete(); }).isEmpty());
    }
}

TEST_F(TreeTest, TheParentsFolderFlagFollowsItsChildren)
{
    // Deleting the only child makes the folder an element; one of two leaves it a folder.
    for (int children : {1, 2}) {
        SCOPED_TRACE(children);
        const TObjectID folder = add(Folder, QStringLiteral("folder"), TObjectID(), 1);
        const TObjectID child = add(Folder, QStringLiteral("child"), folder, 0);
        if (children == 2)
            add(Folder, QStringLiteral("sibling"), folder, 0);
        std::unique_ptr<TPDObject> record(TPDObject::CreateById(Folder, session, child));
        // BeforeDelete runs while the child's row still exists, yet the folder must end up marked
        // as if the child were gone. With one child the flag goes from 1 to 0, with two it stays 1
        // because the sibling remains.
        record->BeforeDelete(nullptr);
        record->Delete();
        EXPECT_EQ(typeZapOf(Folder, folder), children == 1 ? 0 : 1);
    }

    // Saving a record under an element makes the element a folder.
    const TObjectID element = add(Folder, QStringLiteral("element"), TObjectID(), 0);
    TpdTestFolder record(session);
    record.SetName(QStringLiteral("under"));
    record.SetParentId(element);
    // The element starts with flag 0. BeforeSave comes before Save, the same order of calls as in
    // the delete case above, and together they must turn the stored flag of the parent into 1.
    record.BeforeSave(nullptr);
    record.Save();
    EXPECT_EQ(typeZapOf(Folder, element), 1);
    EXPECT_EQ(static_cast<TpdTestFolder *>(record.GetParent())->Name(), QStringLiteral("element"));
}

TEST_F(TreeTest, ARootRecordChangesNoOtherRow)
{
    const TObjectID root = add(Folder, QStringLiteral("root"), TObjectID(), 0);
    std::unique_ptr<TpdTestFolder> record(static_cast<TpdTestFolder *>(TPDObject::CreateById(Folder, session, root)));
    EXPECT_FALSE(changesRows(statementsDuring([&] {
        record->BeforeSave(nullptr);
        record->BeforeDelete(nullptr);
    })));
    // At the root GetParent still returns an object, only one without an id. Callers therefore
    // test HasID on the result and not the pointer.
    EXPECT_FALSE(record->GetParent()->HasID());

    TpdTestBook book(session);
    EXPECT_EQ(book.GetParentName(), QString());
    EXPECT_FALSE(book.GetParent()->HasID());
    EXPECT_EQ(book.GetIsFolder(), 0);
}

TEST_F(TreeTest, AParentSavedLaterHandsItsIdToTheChild)
{
    for (TPDClass cls : {Folder, Book}) {
        SCOPED_TRACE(cls->className());
        std::unique_ptr<TPDObject> child(TPDObject::Create(cls, session));
        SetPropValueByPath(child.get(), QStringLiteral("Name"), QStringLiteral("child"));
        // The parent object at the root is empty; filled and saved, it gets an id.
        auto *parent = qobject_cast<TPDObject *>(qvariant_cast<QObject *>(GetPDPropValue(child.get(), QStringLiteral("Parent"))));
        ASSERT_TRUE(parent);
        EXPECT_FALSE(parent->HasID());
        SetPropValueByPath(parent, QStringLiteral("Name"), QStringLiteral("parent"));
        SetPropValueByPath(parent, QStringLiteral("TypeZap"), 1);
        parent->Save();
        const TObjectID parentId = parent->GetID();
        ASSERT_FALSE(parentId.isNull());
        // Clearing the flag here makes the next two checks meaningful. The only thing done to the
        // child in between is the reading of ParentId, so that reading must both fetch the new
        // parent's id and mark the child as modified. Otherwise the following Save could miss the
        // changed parent.
        child->SetModified(false);

        EXPECT_EQ(GetPDPropValue(child.get(), QStringLiteral("ParentId")).value<TObjectID>(), parentId);
        EXPECT_TRUE(child->GetModified());
        child->Save();
        std::unique_ptr<TPDObject> stored(TPDObject::CreateById(cls, session, child->GetID()));
        EXPECT_EQ(GetPDPropValue(stored.get(), QStringLiteral("ParentId")).value<TObjectID>(), parentId);
    }
}

TEST_F(TreeTest, ParentedListsAndNames)
{
    const TObjectID folder = add(Book, QStringLiteral("goods"), TObjectID(), 1);
    add(Book, QStringLiteral("empty folder"), TObjectID(), 1);
    const TObjectID nail = add(Book, QStringLiteral("nail"), folder, 0);
    add(Book, QStringLiteral("screw"), folder, 0);

    std::unique_ptr<TpdObjectParentedList> folders(TpdObjectParentedList::CreateFolders(session, Book, QString()));
    // Two folders were stored in this test, goods and the empty one. This count, and the 0 for
    // roots below, hold only if the tables start empty for the test.
    EXPECT_EQ(folders->Count(), 2);
    std::unique_ptr<TpdObjectParentedList> children(
        TpdObjectParentedList::CreateByParent(session, Book, folder, QStringLiteral("name = 'nail' or name = 'bolt'")));
    // Of nail and screw under goods only nail passes the filter, and no bolt was stored. First has
    // to be called before GetCurrent so that the list stands on a record.
    ASSERT_EQ(children->Count(), 1);
    children->First();
    TpdObjectParented *current = children->GetCurrent();
    ASSERT_TRUE(current);
    EXPECT_EQ(current->GetID(), nail);
    EXPECT_EQ(current->GetParentName(), QStringLiteral("goods"));
    EXPECT_EQ(current->GetKodFieldName(), QStringLiteral("Kod"));

    std::unique_ptr<TPDObject> goods(TPDObject::CreateById(Book, session, folder));
    auto *record = static_cast<TpdObjectParented *>(goods.get());
    EXPECT_EQ(record->GetIsFolder(), 1);
    EXPECT_EQ(record->GetChildren()->Count(), 2);
    // This compares pointers: a second call must give the same list object and not build another
    // one.
    EXPECT_EQ(record->GetChildren(), record->GetChildren());
    std::unique_ptr<TpdObjectParentList> roots(TpdObjectParentList::CreateByParent(session, Folder, TObjectID(), QString()));
    // This test stores only Book records, so the Folder table has no roots. An empty result is a
    // list with count 0 and not an error.
    EXPECT_EQ(roots->Count(), 0);

    TpdObjectParented plain(session);
    // TpdTestBook overrides GetKodFieldName, the plain base does not. The base cannot know the
    // name of the code property, so asking it ends in an error.
    EXPECT_EQ(failureText([&] { plain.GetKodFieldName(); }), QStringLiteral("Name field for Kod must be defined"));
}

TEST_F(TreeTest, AMapperOfTheOtherBaseIsRefused)
{
    // The message names the mapper, TdmTestFolder, and not the record class passed in, because it
    // is the mapper that is asked for the interface. The refusal works in both directions.
    EXPECT_EQ(failureText([&] { TpdObjectParentedList::CreateByParent(session, Folder, TObjectID(), QString()); }),
              QStringLiteral("TdmTestFolder: Interface not supported (IDMObjectParented)"));
    EXPECT_EQ(failureText([&] { TpdObjectParentList::CreateByParent(session, Book, TObjectID(), QString()); }),
              QStringLiteral("TdmTestBook: Interface not supported (IDMObjectParent)"));
}

#include "test_tree_bases.moc"
