// The tree list: a tree from key and parent fields, moving nodes, drag and drop, editing and
// plain tree models.
#include "grid_test_support.h"

#include <forms/grid/tree_list.h>
#include <forms/grid/tree_list_model.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_messages.h>

#include <QAbstractItemModelTester>
#include <QPainter>
#include <QTemporaryDir>

#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTreeView>
#include <QtTest>

namespace {

// Five flat rows that the parent field links into a tree. Tests name a node by its zero-based
// source row, and its ID is that row plus one: row 3 has ID 4 and parent 2, so it hangs under row
// 1, which hangs under row 0. Parent 0 matches no ID and marks a top-level node, as on rows 0 and
// 4.
struct Folders
{
    // Declared before the tree, so it is destroyed after it: the tree is handed a bare pointer to
    // this model.
    std::unique_ptr<QStandardItemModel> model;
    TreeList tree;

    Folders()
        : model(GridTest::makeModel(nullptr, {QStringLiteral("ID"), QStringLiteral("PARENT_ID"), QStringLiteral("NAME"), QStringLiteral("CNT"), QStringLiteral("IMG")},
                                    {{1, 0, QStringLiteral("Документы"), 3, 0},
                                     {2, 1, QStringLiteral("Билеты"), 10, 1},
                                     {3, 1, QStringLiteral("Счета"), 4, 1},
                                     {4, 2, QStringLiteral("Возвраты"), 1, 2},
                                     {5, 0, QStringLiteral("Архив"), 0, 7}}))
    {
        // The tree's columns are numbered in the order they are added, not by source field: NAME
        // is tree column 0 but source column 2, CNT is tree column 1 but source column 3.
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

    // Maps a source row to its present place in the tree. `column` counts tree columns, so node(1,
    // 1) is the CNT cell of row 1. Ask again after a move rather than keep the index, because the
    // node may then sit under another parent.
    QModelIndex node(int sourceRow, int column = 0) const
    {
        return tree.keyParentModel()->indexOfSourceRow(sourceRow, column);
    }
};

} // namespace

// QtTest runs the private slots one by one. Each slot builds its own tree, so a move or an edit in
// one cannot reach the next.
class TestTreeList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void buildsTheTreeFromKeyAndParent();
    void movesNodesButNeverUnderThemselves();
    void dragAndDropMovesNodes();
    void editsCellsInPlace();
    void showsAPlainTreeModel();
    void selectsSeveralNodes();
    void showsIconsByAnImageIndexField();
    void takesDropsOfOtherWidgetsUnlessVetoed();
    void failingMoveHookRefusesTheMove();
    void exportsEveryNode();
};

namespace {

// Every call gives an icon with its own cacheKey, which copies share. The image test relies on
// that to tell which icon of the list a node returned.
QIcon squareIcon(const QColor &colour)
{
    QPixmap p(16, 16);
    p.fill(colour);
    return QIcon(p);
}

// Sends a drag that enters, moves to `pos` and drops there; answers whether the drop was
// accepted.
bool dropAt(QTreeView *view, const QPoint &pos, const QMimeData *data)
{
    // Item views receive drag events through their viewport, and `pos` is in viewport coordinates,
    // as visualRect() gives them.
    QWidget *vp = view->viewport();
    QDragEnterEvent enter(pos, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &enter);
    // A widget that refuses the enter event gets no further events of that drag, so the helper
    // stops here as a real drag would.
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(pos, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &move);
    // Sent whatever the move event answered, so the result rests on the drop event alone.
    QDropEvent drop(QPointF(pos), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &drop);
    return drop.isAccepted();
}

} // namespace

// Checks the shape through the view model, then that a node is found again by its source row.
void TestTreeList::buildsTheTreeFromKeyAndParent()
{
    Folders f;
    QAbstractItemModel *m = f.tree.viewModel();
    // Rows 0 and 4 have parent 0; the other three must be found below them.
    QCOMPARE(m->rowCount(), 2);
    QCOMPARE(m->index(0, 0).data().toString(), QStringLiteral("Документы"));
    const QModelIndex docs = m->index(0, 0);
    QCOMPARE(m->rowCount(docs), 2);
    // Goes down two levels: the first child of the first top node is row 1, and its first child is
    // row 3.
    QCOMPARE(m->index(0, 0, m->index(0, 0, docs)).data().toString(), QStringLiteral("Возвраты"));
    QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Документов"));
    QCOMPARE(m->index(0, 1, docs).data().toString(), QStringLiteral("10"));
    f.tree.expandAll();
    f.tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.tree));
    // Row 3 lies two levels down, so its source row differs from its position under its parent;
    // both calls must translate between the two.
    f.tree.setCurrentSourceRow(3);
    QCOMPARE(f.tree.currentSourceRow(), 3);
    GridTest::saveScreenshot(&f.tree, QStringLiteral("tree_list"));
}

// moveNode() takes the source row of the node and of its new parent, with -1 for the top level,
// and answers whether the move took place. A move is a write to the PARENT_ID field.
void TestTreeList::movesNodesButNeverUnderThemselves()
{
    Folders f;
    QSignalSpy moved(&f.tree, &TreeList::nodeMoved);
    QVERIFY(f.tree.moveNode(2, 4)); // Счета under Архив
    // The new parent's key is written, not its row: row 4 has ID 5.
    QCOMPARE(f.model->index(2, 1).data().toInt(), 5);
    QCOMPARE(f.model->index(3, 1).data().toInt(), 2); // Возвраты unchanged
    QCOMPARE(moved.count(), 1);
    // The signal's second argument is the key of the new parent, again 5 and not 4.
    QCOMPARE(moved.first().at(1).toInt(), 5);
    QCOMPARE(f.tree.keyParentModel()->parentSourceRow(2), 4);
    // Row 3 leads up through row 1 to row 0, so this move would close a ring and cut the branch
    // off from the top level.
    QVERIFY(!f.tree.moveNode(0, 3)); // Документы under its own grandchild Возвраты
    QVERIFY(!f.tree.moveNode(1, 1));
    QCOMPARE(f.model->index(0, 1).data().toInt(), 0);
    // The top level is written as parent 0, the value the fixture's own top nodes hold.
    QVERIFY(f.tree.moveNode(3, -1)); // to the top level
    QCOMPARE(f.model->index(3, 1).data().toInt(), 0);
    // The hook sees the key of the new parent and refuses by returning false. Row 1 may not go
    // under row 4, whose key is 5, but may go to the top.
    f.tree.setMoveHook([](int, const QVariant &key) { return key.toInt() != 5; });
    QVERIFY(!f.tree.moveNode(1, 4));
    QVERIFY(f.tree.moveNode(1, -1));
}

// Calls the model's drag and drop methods directly, as a view would, so no mouse or visible window
// is needed.
void TestTreeList::dragAndDropMovesNodes()
{
    Folders f;
    f.tree.setDragDropEnabled(true);
    KeyParentTreeModel *m = f.tree.keyParentModel();
    QCOMPARE(f.tree.view()->dragDropMode(), QAbstractItemView::InternalMove);
    // mimeData() returns a new object that belongs to the caller.
    std::unique_ptr<QMimeData> billets(m->mimeData({f.node(1)}));
    // Row and column -1 with a valid parent mean a drop onto that node, not between its children.
    QVERIFY(!m->canDropMimeData(billets.get(), Qt::MoveAction, -1, -1, f.node(3))); // onto its own child
    QVERIFY(m->canDropMimeData(billets.get(), Qt::MoveAction, -1, -1, f.node(4)));
    QVERIFY(m->dropMimeData(billets.get(), Qt::MoveAction, -1, -1, f.node(4)));
    // The drop writes the same field as moveNode(): row 1 now has parent 5.
    QCOMPARE(f.model->index(1, 1).data().toInt(), 5);
    QCOMPARE(m->parentSourceRow(1), 4);
    QCOMPARE(m->parentSourceRow(3), 1); // the subtree went along
    // a drop on the empty area puts the node at the top
    std::unique_ptr<QMimeData> again(m->mimeData({f.node(1)}));
    // An invalid parent index stands for the root, whatever row is given with it.
    QVERIFY(m->dropMimeData(again.get(), Qt::MoveAction, 0, 0, QModelIndex()));
    QCOMPARE(m->parentSourceRow(1), -1);
    // Row 1 has joined rows 0 and 4 at the top.
    QCOMPARE(f.tree.viewModel()->rowCount(), 3);
}

// Edits through the real editor widget and checks that the text reaches the source model and comes
// back through the tree.
void TestTreeList::editsCellsInPlace()
{
    Folders f;
    f.tree.setEditing(true);
    // Row 2 is a child node, so its parent has to be open before an editor can be placed on it.
    f.tree.expandAll();
    f.tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.tree));
    f.tree.view()->setCurrentIndex(f.node(2));
    f.tree.view()->edit(f.node(2));
    // The open editor holds the keyboard focus; the cast gives null if no line edit was opened.
    auto *line = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(line);
    line->setText(QStringLiteral("Счета-фактуры"));
    QTest::keyClick(line, Qt::Key_Return);
    // The commit after Return may arrive through the event loop, so the check repeats until the
    // text is there or time runs out.
    QTRY_COMPARE(f.model->index(2, 2).data().toString(), QStringLiteral("Счета-фактуры"));
    QCOMPARE(f.node(2).data().toString(), QStringLiteral("Счета-фактуры"));
}

// A model that is already a tree needs no key and parent fields and no added columns.
void TestTreeList::showsAPlainTreeModel()
{
    QStandardItemModel model;
    auto *root = new QStandardItem(QStringLiteral("Справочники"));
    root->appendRow(new QStandardItem(QStringLiteral("Валюты")));
    root->appendRow(new QStandardItem(QStringLiteral("Страны")));
    model.appendRow(root);
    TreeList tree;
    tree.setTreeModel(&model);
    // The model is used as it is, with no wrapper around it, so its own indexes are valid in the
    // view.
    QCOMPARE(tree.viewModel(), &model);
    QCOMPARE(tree.viewModel()->rowCount(tree.viewModel()->index(0, 0)), 2);
    tree.expandAll();
    tree.resize(300, 160);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    GridTest::saveScreenshot(&tree, QStringLiteral("tree_list_plain"));
}

// Uses real clicks for the selection modes, then the call that selects by source row.
void TestTreeList::selectsSeveralNodes()
{
    Folders f;
    f.tree.expandAll();
    f.tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.tree));
    QTreeView *v = f.tree.view();
    // Clicks the middle of a node's cell. This needs the expanded, shown tree, since a node in a
    // closed branch has no rectangle to click.
    auto click = [&](int sourceRow, Qt::KeyboardModifiers mods) {
        QTest::mouseClick(v->viewport(), Qt::LeftButton, mods, v->visualRect(f.node(sourceRow)).center());
    };
    click(1, Qt::NoModifier);
    click(4, Qt::ControlModifier);
    // Even with Ctrl held, the second click replaces the first node.
    QCOMPARE(f.tree.selectedSourceRows(), QList<int>{4}); // one node at a time by default
    f.tree.setMultiSelect(true);
    QVERIFY(f.tree.isMultiSelect());
    QSignalSpy changed(&f.tree, &TreeList::selectionChanged);
    click(3, Qt::ControlModifier);
    click(1, Qt::ControlModifier);
    // Row 4 stays selected when the mode changes. The clicks went 4, 3, 1, yet the answer is in
    // ascending source row order.
    QCOMPARE(f.tree.selectedSourceRows(), (QList<int>{1, 3, 4}));
    // A lower bound, so that additional signals for one click do not fail the test.
    QVERIFY(changed.count() >= 2);
    click(3, Qt::ControlModifier); // a second Ctrl+click takes a node out again
    QCOMPARE(f.tree.selectedSourceRows(), (QList<int>{1, 4}));
    // Replaces the selection instead of adding to it: rows 1 and 4 drop out.
    f.tree.selectSourceRows({0, 2});
    QCOMPARE(f.tree.selectedSourceRows(), (QList<int>{0, 2}));
}

// The IMG field of a source row is an index into the image list; an index outside the list gives
// no icon.
void TestTreeList::showsIconsByAnImageIndexField()
{
    Folders f;
    // Watches the model for the whole test and reports a broken index, parent or signal rule as a
    // test failure.
    QAbstractItemModelTester tester(f.tree.keyParentModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QList<QIcon> icons{squareIcon(QColor(0xE8, 0xB0, 0x30)), squareIcon(QColor(0x30, 0x80, 0xD0)),
                             squareIcon(QColor(0x40, 0xA0, 0x40))};
    f.tree.setImages(icons);
    // Written in lower case although the field is IMG: the name is matched without regard to case.
    f.tree.setImageIndexField(QStringLiteral("img"));
    auto iconOf = [&](int sourceRow, int column = 0) { return f.node(sourceRow, column).data(Qt::DecorationRole).value<QIcon>(); };
    QCOMPARE(iconOf(0).cacheKey(), icons.at(0).cacheKey());
    QCOMPARE(iconOf(3).cacheKey(), icons.at(2).cacheKey()); // a node two levels down
    QVERIFY(iconOf(4).isNull());                             // index 7 is not in the list
    QVERIFY(!f.node(1, 1).data(Qt::DecorationRole).isValid()); // only the first column
    // Source column 4 is IMG. The index goes from 7 to 1, and the node must follow without the
    // images being set again.
    f.model->setData(f.model->index(4, 4), 1);
    QCOMPARE(iconOf(4).cacheKey(), icons.at(1).cacheKey());
    f.tree.expandAll();
    f.tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.tree));
    GridTest::saveScreenshot(&f.tree, QStringLiteral("tree_list_images"));
}

// A drop from outside passes two gates: its format must be on the list, and then the hook must
// agree. The signal follows only a drop that passed both.
void TestTreeList::takesDropsOfOtherWidgetsUnlessVetoed()
{
    Folders f;
    f.tree.expandAll();
    f.tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.tree));
    QTreeView *v = f.tree.view();
    QMimeData ticket;
    ticket.setText(QStringLiteral("Билет 566-1234567890"));
    // nothing is taken before the formats are named
    QVERIFY(!dropAt(v, v->visualRect(f.node(2)).center(), &ticket));

    f.tree.setExternalDropFormats({QStringLiteral("text/plain")});
    QList<int> asked;
    // The hook gets the source row under the drop, or -1 on empty space. Row 3 throws, row 4 is
    // refused by the result, and other targets accept the ticket text.
    f.tree.setDropHook([&asked](const QMimeData *data, int target) {
        asked << target;
        if (target == 3)
            throw EFWError(QStringLiteral("Папка закрыта для изменений"));
        return data->text().startsWith(QStringLiteral("Билет")) && target != 4;
    });
    QSignalSpy dropped(&f.tree, &TreeList::externalDropped);
    QStringList shown;
    // Collects messages in a list instead of showing them. The handler refers to a local list, so
    // the previous one is put back after the drops.
    const TShowMessageHandler saved = SetShowMessageHandler([&shown](const QString &text) { shown << text; });
    QVERIFY(dropAt(v, v->visualRect(f.node(2)).center(), &ticket));
    QVERIFY(!dropAt(v, v->visualRect(f.node(4)).center(), &ticket)); // vetoed
    QVERIFY(!dropAt(v, v->visualRect(f.node(3)).center(), &ticket)); // the hook failed
    // Three pixels above the lower edge lies below the last of the five nodes.
    QVERIFY(dropAt(v, QPoint(v->viewport()->width() / 2, v->viewport()->height() - 3), &ticket)); // empty space
    SetShowMessageHandler(saved);
    // One entry for each drop, although a drag also sends enter and move events: the hook is asked
    // at the drop itself.
    QCOMPARE(asked, (QList<int>{2, 4, 3, -1}));
    QCOMPARE(shown, QStringList{QStringLiteral("Папка закрыта для изменений")});
    // The refused drop and the failed one send no signal.
    QCOMPARE(dropped.count(), 2);
    QCOMPARE(dropped.at(0).at(1).toInt(), 2);
    QCOMPARE(dropped.at(1).at(1).toInt(), -1);
    // other formats are still refused, and the nodes' own moves still work
    QMimeData other;
    other.setData(QStringLiteral("application/x-other"), "1");
    QVERIFY(!dropAt(v, v->visualRect(f.node(2)).center(), &other));
    // Still 4: a format that is not listed is refused before the hook is asked.
    QCOMPARE(asked.size(), 4);
    f.tree.setDragDropEnabled(true);
    QVERIFY(f.tree.moveNode(2, 4));
}

// An exception in the move hook counts as a refusal. An abort stays silent, while another error
// shows its text.
void TestTreeList::failingMoveHookRefusesTheMove()
{
    Folders f;
    QStringList shown;
    const TShowMessageHandler saved = SetShowMessageHandler([&shown](const QString &text) { shown << text; });
    // The return type must be written out: no path returns a value, so it would otherwise be void,
    // while a move hook answers bool.
    f.tree.setMoveHook([](int, const QVariant &key) -> bool {
        if (key.toInt() == 5)
            Abort();
        throw EFWError(QStringLiteral("Нет прав на перенос"));
    });
    QVERIFY(!f.tree.moveNode(2, 4)); // silent abort
    QVERIFY(!f.tree.moveNode(2, -1));
    std::unique_ptr<QMimeData> data(f.tree.keyParentModel()->mimeData({f.node(2)}));
    // The drop goes through the same hook. Row 1 has key 2, so this takes the throwing branch and
    // gives the second message.
    QVERIFY(!f.tree.keyParentModel()->dropMimeData(data.get(), Qt::MoveAction, -1, -1, f.node(1)));
    SetShowMessageHandler(saved);
    QCOMPARE(shown, (QStringList{QStringLiteral("Нет прав на перенос"), QStringLiteral("Нет прав на перенос")}));
    // Still under row 0, whose ID is 1, after three refused moves.
    QCOMPARE(f.model->index(2, 1).data().toInt(), 1);
}

// Exports are built from the model, not from what the view shows, so closed branches are included.
void TestTreeList::exportsEveryNode()
{
    Folders f; // collapsed: the export still holds every node
    const GridExportTable table = f.tree.exportTable();
    // Splits on either line ending. Nodes come depth first, a child before the next sibling, with
    // two spaces of indent per level.
    QCOMPARE(GridExport::toText(table).split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts),
             (QStringList{QStringLiteral("Папка\tДокументов"), QStringLiteral("Документы\t3"),
                          QStringLiteral("  Билеты\t10"), QStringLiteral("    Возвраты\t1"),
                          QStringLiteral("  Счета\t4"), QStringLiteral("Архив\t0")}));
    // Levels count from 0, so 2 belongs to the grandchild node.
    QVERIFY(GridExport::toXml(table).contains(QStringLiteral("level=\"2\"")));
    QTemporaryDir dir;
    QString error;
    const QString xlsx = dir.filePath(QStringLiteral("tree.xlsx"));
    QVERIFY2(f.tree.exportToFile(xlsx, GridExportFormat::Xlsx, &error), qPrintable(error));
    const QMap<int, QMap<int, QString>> cells = GridTest::sheetCells(xlsx);
    QCOMPARE(cells.value(1).value(0), QStringLiteral("Папка"));
    // Sheet rows count from 1 and columns from 0. Row 1 is the header, so the third node in
    // depth-first order is on row 4.
    QCOMPARE(cells.value(4).value(0), QStringLiteral("    Возвраты"));
    QCOMPARE(cells.value(4).value(1), QStringLiteral("1")); // a number cell
    const QByteArray sheet = GridTest::zipEntry(xlsx, QStringLiteral("xl/worksheets/sheet1.xml"));
    QVERIFY(sheet.contains("outlineLevel=\"2\""));
    // These formats are plain text and can be searched directly; a workbook is a zip archive and
    // is read through helpers above.
    for (const GridExportFormat format : {GridExportFormat::Html, GridExportFormat::Text, GridExportFormat::FramedText,
                                          GridExportFormat::Xml}) {
        const QString path = dir.filePath(QStringLiteral("tree.%1").arg(int(format)));
        QVERIFY2(f.tree.exportToFile(path, format, &error), qPrintable(error));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(file.readAll()).contains(QStringLiteral("Возвраты")));
    }
}

// Supplies main() with an application object, which widgets need. The moc file is included because
// the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestTreeList)
#include "tst_tree_list.moc"
