// The folder-tree reference book on a real database: the root folder of an empty book, the
// chooser opening in a record's folder, rows dragged onto a folder, deleting a non-empty folder.
#include "folder_test_domain.h"
#include "list_form_fixture.h"

#include <forms/lists/brx_db_grid.h>
#include <forms/grid/grid_view.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>
#include <forms/nsi/form_base_spr.h>
#include <forms/grid/grid_types.h>
#include <forms/grid/tree_list.h>
#include <forms/grid/tree_list_model.h>

#include <core/base/fw_ids.h>
#include <core/model/pd_list_dataset.h>
#include <core/system/sys_pd_routines.h>

#include <QAction>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QTreeView>

using namespace zelmar::testing;

// A goods-like book over "folder_books" that counts how often its list is built.
class TFormTestSpr : public TFormBaseSpr
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdTestSprRecord")
public:
    // Q_INVOKABLE publishes the constructor in the meta-object, and a meta-object is all that
    // open() hands to CreateWithParams to say which form it wants.
    Q_INVOKABLE explicit TFormTestSpr(QWidget *owner = nullptr, const QString &keySuffix = QString())
        : TFormBaseSpr(owner, keySuffix)
    {
        // This caption does not survive opening: emptyBookGetsOneRootFolder expects the window
        // title to be the name from GetRootName instead.
        setWindowTitle(QStringLiteral("Товары"));
        ClientArea()->setMinimumSize(560, 300);
    }
    void GetRootName(QString &name) override { name = QStringLiteral("Все товары"); }
    // Counts list loads through the hook, so a test can take the difference around one operation,
    // as the drag test does.
    void BeforeLoadList() override { ++loads; }
    int loads = 0;
};

// QtTest runs init() before and cleanup() after each test slot, so every test fills the tables
// itself and sees an empty question log. The private helpers open the book, add rows and read
// results back, either from the form's datasets or straight from the database.
class TestFormBaseSpr : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestFormBaseSpr()
        : ListFormFixture(QStringLiteral("spr-plain"))
    {
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY2(makeEnv({}), qPrintable(env->errorString()));
        // Needs the session that makeEnv has just set up, so it cannot come earlier.
        MakeFolderTables(session());
        asked.clear();
        // Questions are answered from the answer member without a dialog, and their texts are kept
        // in asked for the tests to compare. The lambda holds this object, so cleanup() puts the
        // earlier handler back.
        keptAsk = SetAskYesNoHandler([this](const QString &text, TQuestionKind) {
            asked << text;
            return answer;
        });
        // One test turns this to false; resetting it here keeps that refusal from reaching the
        // next test.
        answer = true;
    }
    void cleanup()
    {
        SetAskYesNoHandler(keptAsk);
        dropEnv();
    }

    void emptyBookGetsOneRootFolder();
    void chooserOpensInTheRecordsFolder();
    void draggedRowsMoveWithOneRefresh();
    void deletingAFolderAsksWhenItIsNotEmpty();

private:
    // Opens the book as a chooser would, with params naming the record to start on. Params go in
    // by address, so the tests keep them in a local that is declared before the form and outlives
    // it.
    std::unique_ptr<TFormTestSpr> open(TParamsDBGrid &params)
    {
        // The cast relies on the meta-object passed below being the one of TFormTestSpr. The
        // caller owns the form.
        std::unique_ptr<TFormTestSpr> form(static_cast<TFormTestSpr *>(
            TFormBaseDBGrid::CreateWithParams(&TFormTestSpr::staticMetaObject, &params, QStringLiteral("DEF"))));
        form->show();
        form->activateWindow();
        // Missing activation only warns, so checks that don't depend on keyboard focus can still
        // run.
        if (!QTest::qWaitForWindowActive(form.get()))
            qWarning("the book did not become active");
        return form;
    }
    // In these tests typeZap 1 makes a folder and 0 an ordinary record; parent 0 puts the row at
    // the top.
    void add(qint64 id, const QString &name, qint64 parent, int typeZap)
    {
        AddFolderRow(session(), QStringLiteral("folder_books"), id, name, parent, typeZap);
    }
    // Sorted names of the loaded rows, so the expected strings don't depend on the order in which
    // the list shows them.
    QString names(TFormTestSpr *form)
    {
        QStringList list;
        TPDListDataset *ds = form->Dataset();
        for (int r = 0; r < ds->RecordCount(); ++r)
            list << ds->Value(r, ds->FieldIndex(QStringLiteral("Name"))).toString();
        list.sort();
        return list.join(u',');
    }
    QVariant parentOf(const QString &name)
    {
        // Reads the stored parent, not the form's copy; coalesce makes a null parent and a zero
        // one both read as 0.
        return plain(QStringLiteral("select coalesce(parent_id, 0) from folder_books where name = ?"), {name});
    }
    // Gives the dataset row of a folder, which the drag test turns into a tree index, or -1 when
    // the tree doesn't hold the id.
    int treeRowOf(TFormTestSpr *form, qint64 id)
    {
        TPDListDataset *ds = form->TreeDataset();
        for (int r = 0; r < ds->RecordCount(); ++r)
            if (StrToID(ds->Value(r, ds->FieldIndex(QStringLiteral("ID"))).toString()) == TObjectID::fromInt(id))
                return r;
        return -1;
    }

    // A drag that enters the tree, moves to the point and drops there; whether it was taken.
    static bool dropOnto(QTreeView *view, const QPoint &at, const QMimeData *data)
    {
        // The events go to the viewport because that is the widget of an item view that receives
        // drags. Enter has to come first: Qt passes the move and the drop on to the widget that
        // accepted it.
        QWidget *viewport = view->viewport();
        QDragEnterEvent enter(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QDropEvent drop(QPointF(at), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
        return drop.isAccepted();
    }

    TAskYesNoHandler keptAsk;
    QStringList asked;
    bool answer = true;
};

void TestFormBaseSpr::emptyBookGetsOneRootFolder()
{
    TParamsDBGrid params;
    auto form = open(params);
    // The caption set in the constructor has given way to the root name.
    QCOMPARE(form->windowTitle(), QStringLiteral("Все товары"));
    QCOMPARE(plain(QStringLiteral("select count(*) from folder_books")).toInt(), 1);
    QCOMPARE(plain(QStringLiteral("select name || '/' || type_zap || '/' || coalesce(parent_id, 0) from folder_books")).toString(),
             QStringLiteral("Все товары/1/0"));
    QCOMPARE(form->TreeDataset()->RecordCount(), 1);
    const TObjectID root = StrToID(plain(QStringLiteral("select id from folder_books")).toString());
    // a record added in the root folder lands in it
    QVERIFY(form->LocateTreeFolder(root));
    QCOMPARE(form->CurrentFolderId(), root);
    // The root's own row is not listed among its contents, so the list is empty although the table
    // has one row.
    QCOMPARE(form->RowCount(), 0);
    form->Action(QStringLiteral("aInsert"))->trigger();
    form->Dataset()->SetFieldValue(QStringLiteral("Name"), QStringLiteral("Чайник"));
    form->Dataset()->Post();
    QCOMPARE(parentOf(QStringLiteral("Чайник")).toString(), IDToStr(root));
    QCOMPARE(plain(QStringLiteral("select type_zap from folder_books where name = ?"), {QStringLiteral("Чайник")}).toInt(), 0);
    // a second opening makes no second root
    form.reset();
    TParamsDBGrid again;
    auto second = open(again);
    // Counts folders only, since the record added above is still in the table.
    QCOMPARE(plain(QStringLiteral("select count(*) from folder_books where type_zap = 1")).toInt(), 1);
}

void TestFormBaseSpr::chooserOpensInTheRecordsFolder()
{
    add(1, QStringLiteral("Все товары"), 0, 1);
    add(2, QStringLiteral("Посуда"), 1, 1);
    add(3, QStringLiteral("Чашки"), 2, 1);
    add(4, QStringLiteral("Чашка синяя"), 3, 0);
    add(5, QStringLiteral("Чашка белая"), 3, 0);
    add(6, QStringLiteral("Ложка"), 2, 0);
    struct Case
    {
        // value is the record the chooser is asked for, folder the tree position it should lead
        // to, rows the sorted list there and current the row under the cursor. Record 4, for
        // example, has parent 3, so folder 3 opens with records 4 and 5 and the cursor stands on
        // 4.
        qint64 value;
        qint64 folder;
        QString rows;
        QString current;
    };
    const QList<Case> cases{
        {4, 3, QStringLiteral("Чашка белая,Чашка синяя"), QStringLiteral("Чашка синяя")},
        {6, 2, QStringLiteral("Ложка,Чашки"), QStringLiteral("Ложка")},
        // a record at the root: no row is sought and the list shows the root
        {1, 0, QStringLiteral("Все товары"), QStringLiteral("Все товары")},
    };
    for (const Case &c : cases) {
        TParamsDBGrid params;
        params.KeyField = QStringLiteral("ID");
        params.Value = QVariant::fromValue(TObjectID::fromInt(c.value));
        auto form = open(params);
        QCOMPARE(form->TreeCurrentId(), TObjectID::fromInt(c.folder));
        QCOMPARE(names(form.get()), c.rows);
        QCOMPARE(form->CurrentFieldValue(QStringLiteral("Name")).toString(), c.current);
        // Enter on a folder row opens it; Backspace goes back with the cursor on it
        if (c.folder == 2) {
            goTo(form.get(), QStringLiteral("Чашки"));
            form->DBGrid()->view()->setFocus();
            QTest::keyClick(form->DBGrid()->view(), Qt::Key_Return);
            QCOMPARE(form->TreeCurrentId(), TObjectID::fromInt(3));
            QVERIFY(form->isVisible()); // a folder is never chosen
            QTest::keyClick(form->DBGrid()->view(), Qt::Key_Backspace);
            QCOMPARE(form->TreeCurrentId(), TObjectID::fromInt(2));
            QCOMPARE(form->CurrentFieldValue(QStringLiteral("Name")).toString(), QStringLiteral("Чашки"));
        }
        // tree mode off shows the whole list; on again, the tree goes to the current record's folder
        if (c.folder == 3) {
            QAction *mode = form->findChild<QAction *>(QStringLiteral("pmTreeMode"));
            mode->trigger();
            QVERIFY(!form->TreeMode());
            // All six rows are counted, the three folders as well as the three records.
            QCOMPARE(form->RowCount(), 6);
            QCOMPARE(form->CurrentFieldValue(QStringLiteral("Name")).toString(), QStringLiteral("Чашка синяя"));
            // Moving the tree to folder 1 leaves the flat list alone. It also makes the next step
            // telling: the return to folder 3 must come from the current record, not from the last
            // tree position.
            QVERIFY(form->LocateTreeFolder(TObjectID::fromInt(1)));
            QCOMPARE(form->RowCount(), 6);
            mode->trigger();
            QCOMPARE(form->TreeCurrentId(), TObjectID::fromInt(3));
            QCOMPARE(names(form.get()), QStringLiteral("Чашка белая,Чашка синяя"));
        }
    }
}

void TestFormBaseSpr::draggedRowsMoveWithOneRefresh()
{
    add(1, QStringLiteral("Все товары"), 0, 1);
    add(2, QStringLiteral("Посуда"), 1, 1);
    add(3, QStringLiteral("Мебель"), 1, 1);
    // A folder inside "Мебель", needed for the last part, where a folder is dropped onto one below
    // itself.
    add(4, QStringLiteral("Стулья"), 3, 1);
    for (int i = 0; i < 4; ++i)
        add(10 + i, QStringLiteral("Товар %1").arg(i + 1), 1, 0);
    TParamsDBGrid params;
    params.KeyField = QStringLiteral("ID");
    params.Value = QVariant::fromValue(TObjectID::fromInt(10));
    params.MultiSelect = true;
    auto form = open(params);
    QCOMPARE(names(form.get()), QStringLiteral("Мебель,Посуда,Товар 1,Товар 2,Товар 3,Товар 4"));
    QList<int> rows;
    for (const char *name : {"Товар 1", "Товар 2", "Товар 4"})
        rows << rowOf(form.get(), QString::fromUtf8(name));
    form->DBGrid()->selectSourceRows(rows);
    QCOMPARE(form->DBGrid()->selectedCount(), 3);
    std::unique_ptr<QMimeData> mime(form->DBGrid()->dragData(form->DBGrid()->selectedSourceRows()));
    // dropped onto the node "Мебель" of the tree
    TreeList *tree = form->dxDBTree();
    // A node under a collapsed parent has an empty visualRect, which would leave no point to drop
    // on.
    tree->expandAll();
    const QModelIndex target = tree->keyParentModel()->indexOfSourceRow(treeRowOf(form.get(), 3), 0);
    QVERIFY(target.isValid());
    const QPoint at = tree->view()->visualRect(target).center();
    // Taken just before the drop so that loads made while opening don't count; moving three rows
    // must add exactly one.
    const int loads = form->loads;
    QVERIFY(dropOnto(tree->view(), at, mime.get()));
    QCOMPARE(form->loads - loads, 1);
    // Ids start at 10 for "Товар 1", so the selected 1, 2 and 4 are 10, 11 and 13; 12 stays
    // behind.
    QCOMPARE(form->DraggedIds(), (QStringList{QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("13")}));
    for (const char *name : {"Товар 1", "Товар 2", "Товар 4"})
        QCOMPARE(parentOf(QString::fromUtf8(name)).toInt(), 3);
    QCOMPARE(parentOf(QStringLiteral("Товар 3")).toInt(), 1);
    QCOMPARE(names(form.get()), QStringLiteral("Мебель,Посуда,Товар 3"));
    saveScreenshot(form.get(), QStringLiteral("folder_tree_book"));
    // the rows of another grid are not taken
    auto *other = new TbrxDBGrid(form.get());
    std::unique_ptr<QMimeData> foreign(other->dragData({0}));
    dropOnto(tree->view(), at, foreign.get());
    QCOMPARE(parentOf(QStringLiteral("Товар 3")).toInt(), 1);

    // a folder dropped onto itself or onto a folder below it stays where it is
    env->clearMessages();
    // Folder 3 is "Мебель" itself and 4 is its child; each refused drop leaves one message, hence
    // the two expected below.
    for (int into : {3, 4}) {
        std::unique_ptr<QMimeData> folder(form->DBGrid()->dragData({rowOf(form.get(), QStringLiteral("Мебель"))}));
        tree->expandAll();
        const QModelIndex node = tree->keyParentModel()->indexOfSourceRow(treeRowOf(form.get(), into), 0);
        QVERIFY(node.isValid());
        dropOnto(tree->view(), tree->view()->visualRect(node).center(), folder.get());
        QCOMPARE(parentOf(QStringLiteral("Мебель")).toInt(), 1);
        QCOMPARE(parentOf(QStringLiteral("Стулья")).toInt(), 3);
    }
    QCOMPARE(env->messages(), QStringList(2, QStringLiteral("Перемещение папки во вложенную папку невозможно.")));
}

void TestFormBaseSpr::deletingAFolderAsksWhenItIsNotEmpty()
{
    add(1, QStringLiteral("Все товары"), 0, 1);
    add(2, QStringLiteral("Посуда"), 1, 1);
    add(3, QStringLiteral("Чашка"), 2, 0);
    add(4, QStringLiteral("Пустая"), 1, 1);
    TParamsDBGrid params;
    params.KeyField = QStringLiteral("ID");
    // Folder 2 has parent 1, so the book opens in the root, where both "Посуда" and "Пустая" are
    // listed.
    params.Value = QVariant::fromValue(TObjectID::fromInt(2));
    auto form = open(params);
    const QString question = QStringLiteral("Папка не пустая. Удалить её со всем содержимым?");
    // refused: nothing goes
    goTo(form.get(), QStringLiteral("Посуда"));
    answer = false;
    form->Action(QStringLiteral("aDelete"))->trigger();
    QCOMPARE(asked, QStringList{question});
    QCOMPARE(plain(QStringLiteral("select count(*) from folder_books")).toInt(), 4);
    // confirmed: the folder and its content go without the list's own question
    asked.clear();
    answer = true;
    goTo(form.get(), QStringLiteral("Посуда"));
    form->Action(QStringLiteral("aDelete"))->trigger();
    QCOMPARE(asked, QStringList{question});
    QCOMPARE(plain(QStringLiteral("select count(*) from folder_books where id in (2, 3)")).toInt(), 0);
    QCOMPARE(treeRowOf(form.get(), 2), -1);
    // Of the three folders, the root and "Пустая" are left.
    QCOMPARE(form->TreeDataset()->RecordCount(), 2);
    // an empty folder has the list's own question only
    asked.clear();
    goTo(form.get(), QStringLiteral("Пустая"));
    form->Action(QStringLiteral("aDelete"))->trigger();
    // The answer is still true from the step above, so this deletion goes through and only the
    // root row remains.
    QCOMPARE(asked, QStringList{QStringLiteral("Удалить запис(и)ь?")});
    QCOMPARE(plain(QStringLiteral("select count(*) from folder_books")).toInt(), 1);
}

QTEST_MAIN(TestFormBaseSpr)
#include "tst_form_base_spr.moc"
