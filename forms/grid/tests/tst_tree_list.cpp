// The tree list: a tree from key and parent fields, moving nodes, drag and drop, editing and
// plain tree models.
#include "grid_test_support.h"

#include <forms/grid/tree_list.h>
#include <forms/grid/tree_list_model.h>

#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTreeView>
#include <QtTest>

namespace {

struct Folders
{
    std::unique_ptr<QStandardItemModel> model;
    TreeList tree;

    Folders()
        : model(GridTest::makeModel(nullptr, {QStringLiteral("ID"), QStringLiteral("PARENT_ID"), QStringLiteral("NAME"), QStringLiteral("CNT")},
                                    {{1, 0, QStringLiteral("Документы"), 3},
                                     {2, 1, QStringLiteral("Билеты"), 10},
                                     {3, 1, QStringLiteral("Счета"), 4},
                                     {4, 2, QStringLiteral("Возвраты"), 1},
                                     {5, 0, QStringLiteral("Архив"), 0}}))
    {
        GridColumn name;
        name.fieldName = QStringLiteral("NAME");
        name.caption = QStringLiteral("Папка");
        name.width = 200;
        tree.addColumn(name);
        GridColumn count;
        count.fieldName = QStringLiteral("CNT");
        count.caption = QStringLiteral("Документов");
        count.editor.kind = GridColumnKind::Number;
        tree.addColumn(count);
        tree.setFlatModel(model.get(), QStringLiteral("ID"), QStringLiteral("PARENT_ID"));
        tree.resize(400, 240);
    }

    QModelIndex node(int sourceRow, int column = 0) const
    {
        return tree.keyParentModel()->indexOfSourceRow(sourceRow, column);
    }
};

} // namespace

class TestTreeList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void buildsTheTreeFromKeyAndParent();
    void movesNodesButNeverUnderThemselves();
    void dragAndDropMovesNodes();
    void editsCellsInPlace();
    void showsAPlainTreeModel();
};

void TestTreeList::buildsTheTreeFromKeyAndParent()
{
    Folders f;
    QAbstractItemModel *m = f.tree.viewModel();
    QCOMPARE(m->rowCount(), 2);
    QCOMPARE(m->index(0, 0).data().toString(), QStringLiteral("Документы"));
    const QModelIndex docs = m->index(0, 0);
    QCOMPARE(m->rowCount(docs), 2);
    QCOMPARE(m->index(0, 0, m->index(0, 0, docs)).data().toString(), QStringLiteral("Возвраты"));
    QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Документов"));
    QCOMPARE(m->index(0, 1, docs).data().toString(), QStringLiteral("10"));
    f.tree.expandAll();
    f.tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.tree));
    f.tree.setCurrentSourceRow(3);
    QCOMPARE(f.tree.currentSourceRow(), 3);
    GridTest::saveScreenshot(&f.tree, QStringLiteral("tree_list"));
}

void TestTreeList::movesNodesButNeverUnderThemselves()
{
    Folders f;
    QSignalSpy moved(&f.tree, &TreeList::nodeMoved);
    QVERIFY(f.tree.moveNode(2, 4)); // Счета under Архив
    QCOMPARE(f.model->index(2, 1).data().toInt(), 5);
    QCOMPARE(f.model->index(3, 1).data().toInt(), 2); // Возвраты unchanged
    QCOMPARE(moved.count(), 1);
    QCOMPARE(moved.first().at(1).toInt(), 5);
    QCOMPARE(f.tree.keyParentModel()->parentSourceRow(2), 4);
    QVERIFY(!f.tree.moveNode(0, 3)); // Документы under its own grandchild Возвраты
    QVERIFY(!f.tree.moveNode(1, 1));
    QCOMPARE(f.model->index(0, 1).data().toInt(), 0);
    QVERIFY(f.tree.moveNode(3, -1)); // to the top level
    QCOMPARE(f.model->index(3, 1).data().toInt(), 0);
    f.tree.setMoveHook([](int, const QVariant &key) { return key.toInt() != 5; });
    QVERIFY(!f.tree.moveNode(1, 4));
    QVERIFY(f.tree.moveNode(1, -1));
}

void TestTreeList::dragAndDropMovesNodes()
{
    Folders f;
    f.tree.setDragDropEnabled(true);
    KeyParentTreeModel *m = f.tree.keyParentModel();
    QCOMPARE(f.tree.view()->dragDropMode(), QAbstractItemView::InternalMove);
    std::unique_ptr<QMimeData> billets(m->mimeData({f.node(1)}));
    QVERIFY(!m->canDropMimeData(billets.get(), Qt::MoveAction, -1, -1, f.node(3))); // onto its own child
    QVERIFY(m->canDropMimeData(billets.get(), Qt::MoveAction, -1, -1, f.node(4)));
    QVERIFY(m->dropMimeData(billets.get(), Qt::MoveAction, -1, -1, f.node(4)));
    QCOMPARE(f.model->index(1, 1).data().toInt(), 5);
    QCOMPARE(m->parentSourceRow(1), 4);
    QCOMPARE(m->parentSourceRow(3), 1); // the subtree went along
    // a drop on the empty area puts the node at the top
    std::unique_ptr<QMimeData> again(m->mimeData({f.node(1)}));
    QVERIFY(m->dropMimeData(again.get(), Qt::MoveAction, 0, 0, QModelIndex()));
    QCOMPARE(m->parentSourceRow(1), -1);
    QCOMPARE(f.tree.viewModel()->rowCount(), 3);
}

void TestTreeList::editsCellsInPlace()
{
    Folders f;
    f.tree.setEditing(true);
    f.tree.expandAll();
    f.tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.tree));
    f.tree.view()->setCurrentIndex(f.node(2));
    f.tree.view()->edit(f.node(2));
    auto *line = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(line);
    line->setText(QStringLiteral("Счета-фактуры"));
    QTest::keyClick(line, Qt::Key_Return);
    QTRY_COMPARE(f.model->index(2, 2).data().toString(), QStringLiteral("Счета-фактуры"));
    QCOMPARE(f.node(2).data().toString(), QStringLiteral("Счета-фактуры"));
}

void TestTreeList::showsAPlainTreeModel()
{
    QStandardItemModel model;
    auto *root = new QStandardItem(QStringLiteral("Справочники"));
    root->appendRow(new QStandardItem(QStringLiteral("Валюты")));
    root->appendRow(new QStandardItem(QStringLiteral("Страны")));
    model.appendRow(root);
    TreeList tree;
    tree.setTreeModel(&model);
    QCOMPARE(tree.viewModel(), &model);
    QCOMPARE(tree.viewModel()->rowCount(tree.viewModel()->index(0, 0)), 2);
    tree.expandAll();
    tree.resize(300, 160);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    GridTest::saveScreenshot(&tree, QStringLiteral("tree_list_plain"));
}

QTEST_MAIN(TestTreeList)
#include "tst_tree_list.moc"
