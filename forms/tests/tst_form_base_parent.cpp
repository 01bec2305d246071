// The hierarchy mode of a list form on a real database: browsing folders with the keys and the
// path caption, multi-selection across folders, adding at the root and into folders, deleting
// the last row of a folder, the refused moves, the menu items.
#include "folder_test_domain.h"
#include "list_form_fixture.h"

#include <forms/lists/brx_db_grid.h>
#include <forms/grid/grid_proxy_model.h>
#include <forms/grid/grid_view.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>
#include <forms/lists/form_base_db_grid.h>
#include <forms/lists/form_base_parent.h>
#include <forms/controls/labeled_edits.h>
#include <forms/lists/nsi_select.h>

#include <core/base/fw_ids.h>
#include <core/model/pd_list_dataset.h>
#include <core/system/sys_pd_routines.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace zelmar::testing;

// A contract-like list over "parent_books" in hierarchy mode.
class TFormTestParentList : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdTestParentRecord")
public:
    // Q_INVOKABLE makes the constructor callable through the meta-object, which is how
    // CreateWithParams is told what to build.
    Q_INVOKABLE explicit TFormTestParentList(QWidget *owner = nullptr, const QString &keySuffix = QString())
        : TFormBaseDBGrid(owner, keySuffix)
    {
        setWindowTitle(QStringLiteral("Договоры"));
        DBGrid()->addColumn(QStringLiteral("Name"), QStringLiteral("Наименование"), GridColumnKind::Text, 200);
        ClientArea()->setMinimumSize(480, 260);
    }
    // Replaces the grid's own reaction with a counter, so a test can tell whether Enter or a
    // double click was passed on or used up by the hierarchy mode.
    void DBGridDblClick() override { ++gridHandler; }
    // Null until the form is first shown.
    TFormBaseParent *mode = nullptr;
    int gridHandler = 0;

protected:
    // The mode object is made, with its dialog class, before the base class shows the form, and
    // attached after it. The two guards keep a second show from creating or attaching it again.
    void FormShow() override
    {
        if (!mode) {
            mode = new TFormBaseParent(this);
            mode->EditDialogClass = &TFormFolderRecordDialog::staticMetaObject;
        }
        TFormBaseDBGrid::FormShow();
        if (!attached) {
            mode->Attach();
            attached = true;
        }
    }

private:
    bool attached = false;
};

// Inherits the fixture, so the environment and its helpers are called directly. Every test starts
// from the same tree of seven records, opens a list on it with open(), and moves by keys, clicks
// or menu actions. Results are checked on three sides: the rows shown, the state of the mode
// object, and the table itself.
class TestFormBaseParent : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestFormBaseParent()
        : ListFormFixture(QStringLiteral("parent-plain"))
    {
    }

private Q_SLOTS:
    // The table is created anew for each test, so the ids in the tests can be fixed numbers.
    void init()
    {
        QVERIFY2(makeEnv({}), qPrintable(env->errorString()));
        MakeFolderTables(session());
        // A (1) and r1 (2) at the root; B (3), a1 (4), a2 (5) in A; C (6) and b1 (7) in B
        add(1, "A", 0, 1);
        add(2, "r1", 0, 0);
        add(3, "B", 1, 1);
        add(4, "a1", 1, 0);
        add(5, "a2", 1, 0);
        add(6, "C", 3, 1);
        add(7, "b1", 3, 0);
        asked.clear();
        answer = true;
        // Questions are answered without a window: the text is noted and the reply comes from
        // answer, which a test may change. The handler in force before is kept for cleanup.
        keptAsk = SetAskYesNoHandler([this](const QString &text, TQuestionKind) {
            asked << text;
            return answer;
        });
    }
    // The handler set in init refers to this object, so the kept one goes back first.
    void cleanup()
    {
        SetAskYesNoHandler(keptAsk);
        dropEnv();
    }

    void keysBrowseFoldersAndShowThePath();
    void menuItemsStandAtTheirPlaces();
    void doubleClickAndSheetsKeepTheirFolders();
    void foldersAreNotSelectedAndSelectionsSurviveFolders();
    void addingAsksAtTheRootAndCancelLeavesNoRecord();
    void deletingTheLastRowGoesUp();
    void movesIntoItselfOrASubFolderAreRefused();

private:
    // Keys are sent to the grid view, so the window is activated and the view given the focus
    // before the form is handed out. Failing to become active only gives a warning. The caller
    // owns params and declares them before the form.
    std::unique_ptr<TFormTestParentList> open(TParamsDBGrid &params)
    {
        std::unique_ptr<TFormTestParentList> form(static_cast<TFormTestParentList *>(TFormBaseDBGrid::CreateWithParams(
            &TFormTestParentList::staticMetaObject, &params, QStringLiteral("DEF"))));
        form->show();
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form.get()))
            qWarning("the list did not become active");
        form->DBGrid()->view()->setFocus();
        return form;
    }
    void add(qint64 id, const char *name, qint64 parent, int typeZap)
    {
        AddFolderRow(session(), QStringLiteral("parent_books"), id, QString::fromUtf8(name), parent, typeZap);
    }
    // Sorted and joined by commas, so a folder's content compares as one string whatever the order
    // of rows.
    static QString names(TFormBaseDBGrid *form)
    {
        QStringList list;
        TPDListDataset *ds = form->Dataset();
        for (int r = 0; r < ds->RecordCount(); ++r)
            list << ds->Value(r, ds->FieldIndex(QStringLiteral("Name"))).toString();
        list.sort();
        return list.join(u',');
    }
    static void key(TFormBaseDBGrid *form, Qt::Key k)
    {
        QTest::keyClick(form->DBGrid()->view(), k);
    }
    // Brings ids of different value types to the same text form. The order is kept on purpose, as
    // the selection test checks it.
    static QString ids(const QVariant &value)
    {
        QStringList list;
        for (const QVariant &v : value.toList())
            list << IDToStr(StrToID(v.toString()));
        return list.join(u',');
    }
    // A root record has no parent in the table; coalesce turns that null into 0, so it can be
    // compared as a number.
    QVariant parentOf(qint64 id)
    {
        return plain(QStringLiteral("select coalesce(parent_id, 0) from parent_books where id = ?"), {id});
    }
    // Return opens the row only if it is a folder; on an element the key goes to the grid.
    void enter(TFormTestParentList *form, const char *folder)
    {
        goTo(form, QString::fromUtf8(folder));
        key(form, Qt::Key_Return);
    }

    TAskYesNoHandler keptAsk;
    QStringList asked;
    bool answer = true;
};

// Walks down to \A\B and back, then checks two special cases: a parent folder that has vanished,
// and the mode being switched off.
void TestFormBaseParent::keysBrowseFoldersAndShowThePath()
{
    TParamsDBGrid params;
    auto form = open(params);
    TFormBaseParent *mode = form->mode;
    QCOMPARE(names(form.get()), QStringLiteral("A,r1"));
    // Backspace at the root changes nothing
    key(form.get(), Qt::Key_Backspace);
    // An empty id stands for the root.
    QCOMPARE(mode->GetParentId(), TObjectID());
    QCOMPARE(names(form.get()), QStringLiteral("A,r1"));
    // Enter on an element is the grid's own
    goTo(form.get(), QStringLiteral("r1"));
    key(form.get(), Qt::Key_Return);
    QCOMPARE(form->gridHandler, 1);
    QCOMPARE(names(form.get()), QStringLiteral("A,r1"));
    // Enter on a folder opens it and goes no further: the grid keeps the focus
    enter(form.get(), "A");
    // The count is still 1 from r1, so the Return that opened the folder was not passed on as
    // well.
    QCOMPARE(form->gridHandler, 1);
    QVERIFY(form->DBGrid()->isAncestorOf(QApplication::focusWidget()));
    QCOMPARE(names(form.get()), QStringLiteral("B,a1,a2"));
    enter(form.get(), "B");
    QCOMPARE(names(form.get()), QStringLiteral("C,b1"));
    // The path follows the form's title after four spaces, with a backslash before each folder.
    QCOMPARE(form->windowTitle(), QStringLiteral("Договоры    \\A\\B"));
    saveScreenshot(form.get(), QStringLiteral("hierarchy_mode_in_folder"));
    // up again: the cursor on the folder just left
    key(form.get(), Qt::Key_Backspace);
    QCOMPARE(names(form.get()), QStringLiteral("B,a1,a2"));
    QCOMPARE(form->CurrentFieldValue(QStringLiteral("Name")).toString(), QStringLiteral("B"));
    QCOMPARE(form->windowTitle(), QStringLiteral("Договоры    \\A"));
    // a folder deleted meanwhile: up changes nothing
    enter(form.get(), "B");
    // The content of B is moved to the root first, so that deleting the folder leaves no record
    // pointing to it.
    exec(QStringLiteral("update parent_books set parent_id = null where id in (6, 7)"));
    exec(QStringLiteral("delete from parent_books where id = 3"));
    session()->Commit();
    // Without this the session might still answer for folder 3 from memory, and going up would not
    // meet a missing record.
    session()->ClearCaches();
    key(form.get(), Qt::Key_Backspace);
    QCOMPARE(mode->GetParentId(), TObjectID::fromInt(3));
    QCOMPARE(form->windowTitle(), QStringLiteral("Договоры    \\A\\B"));
    // with the mode off every element shows, folders none; the setting is kept
    mode->ModeItem()->trigger();
    QVERIFY(!mode->IsParented());
    // Elements of all levels appear in one list: r1 and b1 from the root, a1 and a2 from A. The
    // remaining folders A and C are left out.
    QCOMPARE(names(form.get()), QStringLiteral("a1,a2,b1,r1"));
    QCOMPARE(form->StoredValue(QStringLiteral("Config/IsParented")).toBool(), false);
    // The first form is gone before the second opens, so the second can only know the switched-off
    // mode from the stored setting.
    form.reset();
    TParamsDBGrid again;
    auto second = open(again);
    QVERIFY(!second->mode->IsParented());
    QCOMPARE(names(second.get()), QStringLiteral("a1,a2,b1,r1"));
}

// Double clicks have to follow the same rule as Return, and each sheet of the list has to remember
// its own place in the tree.
void TestFormBaseParent::doubleClickAndSheetsKeepTheirFolders()
{
    TParamsDBGrid params;
    auto form = open(params);
    TbrxDBGrid *grid = form->DBGrid();
    auto doubleClick = [&](const char *name) {
        // the first press of a double click puts the cursor on the row
        goTo(form.get(), QString::fromUtf8(name));
        const int row = rowOf(form.get(), QString::fromUtf8(name));
        // The source row is translated through the proxy model, since sorting or filtering may
        // place it elsewhere on the screen. The click goes to the viewport because that is the
        // widget of an item view that takes mouse events.
        const QRect rect = grid->view()->visualRect(grid->proxy()->indexOfSourceRow(row, 1));
        QTest::mouseDClick(grid->view()->viewport(), Qt::LeftButton, {}, rect.center());
    };
    // an element is the grid's own double click; a folder opens
    doubleClick("r1");
    QCOMPARE(form->gridHandler, 1);
    QCOMPARE(form->mode->GetParentId(), TObjectID());
    doubleClick("A");
    QCOMPARE(form->gridHandler, 1);
    QCOMPARE(names(form.get()), QStringLiteral("B,a1,a2"));
    enter(form.get(), "B");
    // every sheet has its own folder and path
    form->ListSet()->addTab(QStringLiteral("Лист 2"));
    form->ListSet()->setCurrentIndex(1);
    // At the root the path is empty but the four spaces remain in the title.
    QCOMPARE(form->windowTitle(), QStringLiteral("Договоры    "));
    QCOMPARE(form->mode->GetParentId(), TObjectID());
    // The rows of the new sheet are compared only after this refresh; switching back to the first
    // sheet below restores its title and folder without one.
    form->Action(QStringLiteral("aRefresh"))->trigger();
    QCOMPARE(names(form.get()), QStringLiteral("A,r1"));
    form->ListSet()->setCurrentIndex(0);
    QCOMPARE(form->windowTitle(), QStringLiteral("Договоры    \\A\\B"));
    QCOMPARE(form->mode->GetParentId(), TObjectID::fromInt(3));
}

void TestFormBaseParent::menuItemsStandAtTheirPlaces()
{
    TParamsDBGrid params;
    auto form = open(params);
    QStringList order;
    // The first ten actions are compared by object name, so a misplaced item or an unnamed
    // separator between them changes the list.
    for (QAction *a : form->pmMainMenu()->actions().mid(0, 10))
        order << a->objectName();
    QCOMPARE(order, (QStringList{"miForm", "miEdit", "pmFind", "pmAddGroup", "miInsert", "pmAddToDefinedGroup",
                                 "pmAddRoute", "pmAddToRoute", "pmIsParented", "miCopy"}));
}

// Follows two selected rows, a1 (4) and b1 (7), through changes of folder. An id is held either by
// the grid, when its folder is open, or by the mode, when it is not.
void TestFormBaseParent::foldersAreNotSelectedAndSelectionsSurviveFolders()
{
    TParamsDBGrid params;
    params.KeyField = QStringLiteral("ID");
    params.MultiSelect = true;
    auto form = open(params);
    TbrxDBGrid *grid = form->DBGrid();
    grid->SetNotDeleteSelection(true);
    enter(form.get(), "A");
    grid->selectSourceRows({rowOf(form.get(), QStringLiteral("B")), rowOf(form.get(), QStringLiteral("a1"))});
    // B was selected along with a1 but is a folder, so only a1 stays.
    QCOMPARE(grid->selectedSourceRows(), QList<int>{rowOf(form.get(), QStringLiteral("a1"))});
    enter(form.get(), "B");
    // On leaving A the id of a1 moves from the grid to the mode, and the grid starts in B with
    // nothing selected.
    QCOMPARE(form->mode->SelectedIds(), QStringList{QStringLiteral("4")});
    QCOMPARE(grid->selectedCount(), 0);
    grid->selectSourceRows({rowOf(form.get(), QStringLiteral("b1"))});
    QVariant value;
    form->GetSelectedValue(value);
    // Both sources are joined, rows of the open folder first: 7 from the grid, then 4 from the
    // mode.
    QCOMPARE(ids(value), QStringLiteral("7,4"));
    // back in A the row is selected again; b1 is kept
    key(form.get(), Qt::Key_Backspace);
    QCOMPARE(grid->selectedSourceRows(), QList<int>{rowOf(form.get(), QStringLiteral("a1"))});
    // The ids have changed places: 4 is back in the grid, so the mode holds only 7.
    QCOMPARE(form->mode->SelectedIds(), QStringList{QStringLiteral("7")});
    // nothing selected anywhere: the current row alone
    grid->clearSelection();
    enter(form.get(), "B");
    grid->clearSelection();
    goTo(form.get(), QStringLiteral("b1"));
    form->GetSelectedValue(value);
    QCOMPARE(ids(value), QStringLiteral("7"));
}

void TestFormBaseParent::addingAsksAtTheRootAndCancelLeavesNoRecord()
{
    const QString rootQuestion = QStringLiteral("Вы уверены, что хотите добавить запись в корневой узел?");
    // Counts through the environment's session and not the second connection, so a row left behind
    // in an open transaction would be counted too.
    auto count = [this] {
        std::unique_ptr<TSDQuery> q(session()->NewQuery());
        q->SetSQL(QStringLiteral("select count(*) from parent_books"));
        q->Open();
        return q->FieldValue(0).toInt();
    };
    // refused at the root: no dialog, nothing stored
    {
        TParamsDBGrid params;
        auto form = open(params);
        answer = false;
        form->Action(QStringLiteral("aInsert"))->trigger();
        QCOMPARE(asked, QStringList{rootQuestion});
        QCOMPARE(count(), 7);
    }
    answer = true;
    struct Case
    {
        bool transactions;
        bool ok;
        int rows;
    };
    // Cancel is tried with and without transactions and must leave seven records both times. The
    // case with OK comes last, because it adds the eighth and the counts depend on that.
    for (const Case &c : {Case{true, false, 7}, Case{false, false, 7}, Case{true, true, 8}}) {
        asked.clear();
        TParamsDBGrid params;
        params.UseTransactions = c.transactions;
        auto form = open(params);
        enter(form.get(), "A");
        // Prepared before the action is triggered, as the action opens a modal dialog and does not
        // return until it is closed.
        answerModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<TFormFolderRecordDialog *>(modal);
            if (!dialog) {
                qWarning("not the dialog: %s", modal->metaObject()->className());
                // An unexpected dialog is cancelled as well, otherwise the test would hang in its
                // modal loop.
                if (auto *other = qobject_cast<QDialog *>(modal))
                    other->done(TFormBase::mrCancel);
                return;
            }
            if (c.ok) {
                // The name control may hold a line edit or be one, so both are tried.
                QLineEdit *line = dialog->edName->findChild<QLineEdit *>();
                if (!line)
                    line = qobject_cast<QLineEdit *>(dialog->edName);
                line->setFocus();
                line->insert(QStringLiteral("a3"));
                dialog->btnOk()->click();
            } else {
                // a save question, when the dialog asks one, is answered No
                answerModal(
                    [dialog](QWidget *box) {
                        // Only a question box that belongs to this dialog is answered; other
                        // windows are left alone.
                        if (auto *question = qobject_cast<QMessageBox *>(box); question && box->parentWidget() == dialog)
                            question->button(QMessageBox::No)->click();
                    },
                    1000);
                dialog->done(TFormBase::mrCancel);
            }
        });
        form->Action(QStringLiteral("aInsert"))->trigger();
        QVERIFY(asked.isEmpty()); // not at the root
        QCOMPARE(count(), c.rows);
        if (c.ok) {
            QCOMPARE(names(form.get()), QStringLiteral("B,a1,a2,a3"));
            // After the save the cursor stands on the new row.
            QCOMPARE(form->CurrentFieldValue(QStringLiteral("Name")).toString(), QStringLiteral("a3"));
            QCOMPARE(plain(QStringLiteral("select coalesce(parent_id, 0) from parent_books where name = 'a3'")).toInt(), 1);
        }
    }
}

void TestFormBaseParent::deletingTheLastRowGoesUp()
{
    // C is removed so that b1 is the only row in B, and deleting it empties the folder.
    exec(QStringLiteral("delete from parent_books where id = 6"));
    session()->Commit();
    TParamsDBGrid params;
    auto form = open(params);
    enter(form.get(), "A");
    enter(form.get(), "B");
    QCOMPARE(names(form.get()), QStringLiteral("b1"));
    form->Action(QStringLiteral("aDelete"))->trigger();
    QCOMPARE(asked, QStringList{QStringLiteral("Удалить запис(и)ь?")});
    // An invalid value means that no such row was found.
    QVERIFY(!plain(QStringLiteral("select id from parent_books where id = 7")).isValid());
    // The view went from B (3) up to A (1). B itself is still there, with the cursor on it.
    QCOMPARE(form->mode->GetParentId(), TObjectID::fromInt(1));
    QCOMPARE(names(form.get()), QStringLiteral("B,a1,a2"));
    QCOMPARE(form->CurrentFieldValue(QStringLiteral("Name")).toString(), QStringLiteral("B"));
    // a folder with content asks once, then goes with it
    asked.clear();
    goTo(form.get(), QStringLiteral("B"));
    // Added after the form loaded its rows, so B was empty when it was last shown and is not any
    // more.
    add(8, "b2", 3, 0);
    form->Action(QStringLiteral("aDelete"))->trigger();
    // The question about the content takes the place of the ordinary one; it is not asked in
    // addition.
    QCOMPARE(asked, QStringList{QStringLiteral("Папка не пустая. Удалить её со всем содержимым?")});
    QCOMPARE(plain(QStringLiteral("select count(*) from parent_books where id in (3, 8)")).toInt(), 0);
}

// A folder moved into itself or below itself would form a ring cut off from the root, so both
// moves must stop with a message and leave the table as it was.
void TestFormBaseParent::movesIntoItselfOrASubFolderAreRefused()
{
    QVariant chosen;
    QString condition;
    // Answers the folder chooser with the id in chosen and notes the condition the chooser was
    // given.
    const TSelectFromNsiHandler kept = SetSelectFromNsiHandler([&](const TNsiChoice &choice, QVariant &value) {
        condition = choice.Condition;
        value = chosen;
        return true;
    });
    TParamsDBGrid params;
    auto form = open(params);
    enter(form.get(), "A");
    struct Case
    {
        qint64 target;
        QString message;
    };
    // The record moved is B (3). Target 3 is B itself, and target 6 is C, which lies inside B.
    const QList<Case> cases{
        {3, QStringLiteral("Добавление записи в себя невозможно.")},
        {6, QStringLiteral("Перемещение папки во вложенную папку невозможно.")},
    };
    for (const Case &c : cases) {
        env->clearMessages();
        goTo(form.get(), QStringLiteral("B"));
        chosen = QVariant::fromValue(TObjectID::fromInt(c.target));
        form->pmMainMenu()->findChild<QAction *>(QStringLiteral("pmAddToDefinedGroup"))->trigger();
        QCOMPARE(env->messages(), QStringList{c.message});
        // Both ends are checked: B still lies in A, and C still in B.
        QCOMPARE(parentOf(3).toInt(), 1);
        QCOMPARE(parentOf(6).toInt(), 3);
    }
    // The chooser is limited to folders by this condition, so an element cannot become a parent.
    QCOMPARE(condition, QStringLiteral(" type_zap = 1 "));
    // a sound move: a2 into B, then B to the root
    env->clearMessages();
    goTo(form.get(), QStringLiteral("a2"));
    chosen = QVariant::fromValue(TObjectID::fromInt(3));
    form->pmMainMenu()->findChild<QAction *>(QStringLiteral("pmAddToDefinedGroup"))->trigger();
    QVERIFY(env->messages().isEmpty());
    QCOMPARE(parentOf(5).toInt(), 3);
    // a2 now lies in B, so it leaves the list of A at once, without a refresh from the test.
    QCOMPARE(names(form.get()), QStringLiteral("B,a1"));
    goTo(form.get(), QStringLiteral("B"));
    // This item moves the current record to the root without asking for a target; the parent then
    // reads as 0.
    form->pmMainMenu()->findChild<QAction *>(QStringLiteral("pmAddToRoute"))->trigger();
    QCOMPARE(parentOf(3).toInt(), 0);
    QCOMPARE(names(form.get()), QStringLiteral("a1"));
    // The handler refers to local variables of this function, so the one kept before is put back
    // before they end.
    SetSelectFromNsiHandler(kept);
}

QTEST_MAIN(TestFormBaseParent)
#include "tst_form_base_parent.moc"
