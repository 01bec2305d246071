// The navigation tree on Firebird: children order, id paths, numbers, subtree delete, icons.
#include "sys_fixture.h"

#include <core/base/fw_exceptions.h>
#include <core/sql/sql_params.h>
#include <core/system/sys_dm_sql_tree.h>
#include <core/system/sys_pd_common.h>

#include <QPainter>

#include <memory>

using zelmar::testing::SysDbTest;

namespace {

// Builds small trees under the root, whose id is -1, and checks how nodes are ordered, found,
// moved and deleted. Nodes are first written to the database and then read again, either one at a
// time through Load or as a tree through LoadTreeRoot, so the checks see stored data instead of
// the objects that were saved. A list of children that has been read is kept until it is dropped,
// which is why nodes are added before the tree is loaded. Icons are tested here too, as nodes
// refer to them by id.
QStringList names(TpdTreeList *list)
{
    QStringList out;
    for (int i = 0; i < list->Count(); ++i)
        out << list->ItemAt(i)->Name();
    return out;
}

class TreeTest : public SysDbTest
{
protected:
    // Stores a node under an id picked by the test, which lets the id paths be written out as
    // fixed texts.
    TpdTree *nodeWithId(qint64 id, qint64 parentId, const QString &name)
    {
        auto *node = new TpdTree(session);
        node->SetID(TObjectID::fromInt(id));
        node->SetParentID(TObjectID::fromInt(parentId));
        node->SetName(name);
        TSQLpdTree::Of(session)->Save(node, true);
        return node;
    }
    // Gives a second object for the stored node, separate from the one that addNode returned.
    TpdTree *loaded(TObjectID id)
    {
        auto *node = new TpdTree(session);
        node->Load(id);
        return node;
    }
    int rows(const QString &table)
    {
        // The table name is joined into the SQL as it stands, so it must be a plain name such as
        // the literals passed below.
        return scalar(QStringLiteral("select count(*) from ") + table).toInt();
    }
};

} // namespace

TEST_F(TreeTest, ChildrenComeByOrderThenName)
{
    // Added in an order that matches neither key: C has order 0 and goes first, then A and B share
    // order 1 and fall back to the name.
    addNode(rootId(), QStringLiteral("B"), 1);
    addNode(rootId(), QStringLiteral("A"), 1);
    addNode(rootId(), QStringLiteral("C"), 0);
    LoadTreeRoot(session);
    ASSERT_TRUE(TreeRoot());
    EXPECT_EQ(TreeRoot()->GetID(), rootId());
    EXPECT_EQ(names(TreeRoot()->Children()),
        (QStringList {QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(TreeRoot()->Children()->ItemAt(0)->ParentID(), rootId());

    // Only nil may be written: it drops the children, which are read again.
    std::unique_ptr<TpdTreeList> other(new TpdTreeList(session));
    try {
        TreeRoot()->SetChildren(other.get());
        FAIL() << "no exception";
    } catch (const EFWError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Can't assign value for Children property"));
    }
    // The three children are already in memory, so D appears after the list is dropped and read
    // anew, giving 4.
    addNode(rootId(), QStringLiteral("D"), 2);
    TreeRoot()->SetChildren(nullptr);
    EXPECT_EQ(TreeRoot()->Children()->Count(), 4);
}

TEST_F(TreeTest, IdPathsAndParentNumbers)
{
    nodeWithId(5, -1, QStringLiteral("five"));
    nodeWithId(7, -1, QStringLiteral("seven"));
    nodeWithId(15, 7, QStringLiteral("fifteen"));
    EXPECT_EQ(loaded(rootId())->IdPath(), QStringLiteral("-1"));
    EXPECT_EQ(loaded(TObjectID::fromInt(5))->IdPath(), QStringLiteral("5, -1"));
    // A path starts with the node itself and climbs to the root: 15, its parent 7, then -1.
    EXPECT_EQ(loaded(TObjectID::fromInt(15))->IdPath(), QStringLiteral("15, 7, -1"));

    const struct
    {
        const char *name;
        const char *parentNum;
    } cases[] = {
        {"123456789", ""}, {"1234567890", "1234567890"}, {"123456789012", "1234567890"}, {"", ""}};
    for (const auto &c : cases) {
        TpdTree node(session);
        node.SetName(QString::fromUtf8(c.name));
        EXPECT_EQ(node.ParentNum(), QString::fromUtf8(c.parentNum)) << c.name;
    }
}

TEST_F(TreeTest, ANodeMovedIntoChildrenTakesItsNewParent)
{
    TpdTree *a = addNode(rootId(), QStringLiteral("A"));
    TpdTree *b = addNode(rootId(), QStringLiteral("B"));
    session->Commit();
    TpdTree *nodeA = loaded(a->GetID());
    TpdTree *nodeB = loaded(b->GetID());
    // The node is handed a list, not an id. The parent id is taken over from the list's owner when
    // ParentID is read.
    nodeB->SetParent(nodeA->Children());
    // Has to stand before the ParentID call, because that getter itself sets the flag.
    EXPECT_FALSE(nodeB->GetModified());
    EXPECT_EQ(nodeB->ParentID(), a->GetID());
    EXPECT_TRUE(nodeB->GetModified());
    nodeB->Save();
    session->Commit();
    // Read by SQL to see the stored parent, independent of the node in memory.
    EXPECT_EQ(
        scalar(QStringLiteral("select parent_id from tree where tree_id = ") + IDToStr(b->GetID()))
            .toLongLong(),
        a->GetID().toInt());
}

TEST_F(TreeTest, NumbersFindNodes)
{
    TpdTree *only = addNode(rootId(), QStringLiteral("Валюты"), 0, 120);
    addNode(rootId(), QStringLiteral("Без номера"));
    TSQLpdTree *mapper = TSQLpdTree::Of(session);
    // The second argument is a node to leave out of the search, so a node does not clash with its
    // own number. An empty id leaves none out.
    EXPECT_FALSE(mapper->NumExists(120, only->GetID()));
    EXPECT_TRUE(mapper->NumExists(120, TObjectID()));
    EXPECT_FALSE(mapper->NumExists(121, TObjectID()));

    std::unique_ptr<TpdTree> byNum(TpdTree::CreateByNum(session, 120));
    EXPECT_EQ(byNum->GetID(), only->GetID());
    EXPECT_EQ(byNum->GetKodValue().toInt(), 120);
    // An unknown number yields an object without an id, not a null pointer.
    std::unique_ptr<TpdTree> none(TpdTree::CreateByNum(session, 999));
    EXPECT_FALSE(none->HasID());
    EXPECT_FALSE(byNum->LoadByKodValue(999));
    // The failed lookup also clears the id that the object held from number 120.
    EXPECT_FALSE(byNum->HasID());
    std::unique_ptr<TpdTreeList> numbered(TpdTreeList::CreateNumbered(session));
    EXPECT_EQ(names(numbered.get()), QStringList {QStringLiteral("Валюты")});
}

TEST_F(TreeTest, PropertyCaptions)
{
    TpdTree node(session);
    const struct
    {
        const char *name;
        // The names come in mixed case on purpose: the lookup does not depend on it.
        const char *caption;
    } cases[] = {{"OWNER", "владелец"}, {"name", "название"}, {"Dll", "модуль"}, {"FORM", "форма"},
        {"dat", "дата"}, {"ChangeTime", "Время изменения"}};
    for (const auto &c : cases) {
        QString caption;
        EXPECT_TRUE(node.GetPropertyCaption(QLatin1String(c.name), caption)) << c.name;
        EXPECT_EQ(caption, QString::fromUtf8(c.caption)) << c.name;
    }
    QString caption;
    // A property without a caption is reported by the return value.
    EXPECT_FALSE(node.GetPropertyCaption(QStringLiteral("HelpURL"), caption));
}

TEST_F(TreeTest, DeletingANodeDeletesItsSubtreeAndTheirRights)
{
    TpdUserGroup *group = addGroup(QStringLiteral("G"));
    TpdTree *top = addNode(rootId(), QStringLiteral("top"));
    TpdTree *middle = addNode(top->GetID(), QStringLiteral("middle"));
    TpdTree *leaf1 = addNode(middle->GetID(), QStringLiteral("leaf1"));
    TpdTree *leaf2 = addNode(middle->GetID(), QStringLiteral("leaf2"));
    TpdTree *kept = addNode(rootId(), QStringLiteral("kept"));
    // One rights row and one dependent row per node, so 5 of each before the delete and 1 of each
    // after it, those of "kept".
    for (TpdTree *n : {top, middle, leaf1, leaf2, kept})
        addRightsAdd(addRights(n, group, QStringLiteral("1")), group, QStringLiteral("1"),
            QStringLiteral("0"));
    session->Commit();
    ASSERT_EQ(rows(QStringLiteral("tree_rights")), 5);

    QList<TObjectID> deleted;
    TSQLMonitorListener deletes([&deleted](QObject *, const QString &text, const QString &,
                                    const TSQLParams *, TPDObject *object) {
        // The blank after "tree" matters: without it the deletes from tree_rights and
        // tree_rights_add would match as well.
        if (object && text.startsWith(QLatin1String("DELETE FROM tree ")))
            deleted << object->GetID();
    });
    loaded(top->GetID())->Delete();
    // Stopped here so that the list holds just what the delete produced.
    deletes.Stop();
    session->Commit();
    // Deepest first.
    EXPECT_EQ(deleted,
        (QList<TObjectID> {leaf1->GetID(), leaf2->GetID(), middle->GetID(), top->GetID()}));
    EXPECT_EQ(rows(QStringLiteral("tree")), 2); // the root and "kept"
    EXPECT_EQ(rows(QStringLiteral("tree_rights")), 1);
    EXPECT_EQ(rows(QStringLiteral("tree_rights_add")), 1);
    EXPECT_EQ(scalar(QStringLiteral("select tree_id from tree_rights")).toLongLong(),
        kept->GetID().toInt());
}

TEST_F(TreeTest, FindTreeNodeByIdSearchesTheSubtree)
{
    TpdTree *a = addNode(rootId(), QStringLiteral("A"));
    TpdTree *a1 = addNode(a->GetID(), QStringLiteral("A1"));
    TpdTree *a11 = addNode(a1->GetID(), QStringLiteral("A11"));
    TpdTree *b = addNode(rootId(), QStringLiteral("B"));
    LoadTreeRoot(session);
    TpdTree *found = FindTreeNodeById(TreeRoot(), a11->GetID());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Name(), QStringLiteral("A11"));
    EXPECT_EQ(found->IdPath(),
        IDToStr(a11->GetID()) + QStringLiteral(", ") + IDToStr(a1->GetID()) + QStringLiteral(", ")
            + IDToStr(a->GetID()) + QStringLiteral(", -1"));
    // The starting node counts as part of its own subtree.
    EXPECT_EQ(FindTreeNodeById(TreeRoot(), rootId()), TreeRoot().data());
    // B is in the tree but not below A, so a search that starts at A must miss it.
    EXPECT_EQ(FindTreeNodeById(FindTreeNodeById(TreeRoot(), a->GetID()), b->GetID()), nullptr);
    EXPECT_EQ(FindTreeNodeById(TreeRoot(), TObjectID::fromInt(424242)), nullptr);
}

TEST_F(TreeTest, IconsComeInIdOrderWithTheirPictures)
{
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    QImage blue(4, 4, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    // Id 2 is saved before id 1, so the order of the list cannot come from the order of saving.
    auto *second = new TpdIcon(session);
    second->SetID(TObjectID::fromInt(2));
    second->SetIcon(blue);
    second->SetDescription(QStringLiteral("Справочник"));
    TSQLpdIcon::Of(session)->Save(second, true);
    auto *first = new TpdIcon(session);
    first->SetID(TObjectID::fromInt(1));
    first->SetIcon(red);
    TSQLpdIcon::Of(session)->Save(first, true);
    session->Commit();

    // The cast holds because the list class is named in the call.
    std::unique_ptr<TpdIconList> icons(static_cast<TpdIconList *>(
        TPDList::CreateAll(session, &TpdIcon::staticMetaObject, &TpdIconList::staticMetaObject)));
    ASSERT_EQ(icons->Count(), 2);
    EXPECT_EQ(icons->ItemAt(0)->GetID(), TObjectID::fromInt(1));
    EXPECT_EQ(icons->ItemAt(0)->Icon().pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(icons->ItemAt(1)->Description(), QStringLiteral("Справочник"));
    TpdIcon *icon = icons->ItemAt(1);
    // The same picture is set first: once the flag is up, it could no longer show that an equal
    // picture leaves the node unmodified.
    icon->SetIcon(icon->Icon());
    EXPECT_FALSE(icon->GetModified());
    icon->SetIcon(red);
    EXPECT_TRUE(icon->GetModified());

    TpdTree *node = addNode(rootId(), QStringLiteral("with icon"));
    node->SetIconID(TObjectID::fromInt(2));
    // The node holds just the id; the getter finds the icon for it, and the node need not be saved
    // first.
    EXPECT_EQ(node->Icon()->Description(), QStringLiteral("Справочник"));
}
