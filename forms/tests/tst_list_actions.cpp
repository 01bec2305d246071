// The record actions of the list form on a real database: editing in the grid with its keys and
// commits, deleting selected rows with the rights and lock of every row checked first, the
// refusals, the read-only list; and the shared grid routines.
#include "edit_test_dialog.h"
#include "list_form_fixture.h"

#include <forms/lists/brx_db_grid.h>
#include <forms/lists/form_base_db_grid.h>
#include <forms/grid/grid_view.h>
#include <forms/lists/grid_routines.h>

#include <core/base/fw_ids.h>
#include <core/sql/sql_factory.h>
#include <core/model/pd_list_dataset.h>
#include <core/model/zelmar_bin.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_tree.h>
#include <core/system/sys_pd_tree_rights.h>
#include <core/system/sys_pd_tree_rights_add.h>

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QToolBar>
#include <QToolButton>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

using namespace zelmar::testing;

// A reference-book list of the rows of "edit_rows" with its name and code editable in the grid.
class TFormActionList : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdEditRow")
public:
    // Q_INVOKABLE puts the constructor into the meta-object. The tests hand CreateWithParams just
    // TFormActionList::staticMetaObject, so the parameters have to stay a QWidget owner and a key
    // suffix.
    Q_INVOKABLE explicit TFormActionList(QWidget *owner = nullptr, const QString &keySuffix = QString())
        : TFormBaseDBGrid(owner, keySuffix)
    {
        setWindowTitle(QStringLiteral("Справочник записей"));
        DBGrid()->addColumn(QStringLiteral("Name"), QStringLiteral("Наименование"), GridColumnKind::Text, 160);
        DBGrid()->addColumn(QStringLiteral("Kod"), QStringLiteral("Код"), GridColumnKind::Text, 60);
        DBGrid()->addColumn(QStringLiteral("Owner"), QStringLiteral("Владелец"), GridColumnKind::Text, 80);
        // Owner is shown but cannot be entered. Enter therefore treats Kod as the last column of
        // the row, which enterOnTheLastColumnPostsAndGoesOn relies on.
        LockColumn(DBGrid()->columnByField(QStringLiteral("Owner")));
        ClientArea()->setMinimumSize(520, 300);
    }
    // Notes each name in the order the form announces its deletions. A test can then check the
    // order, or that a refused delete did not get as far as a row.
    void BeforeDeleteRow(TPDObject *object) override { deleted << object->property("Name").toString(); }
    bool IsInplaceEdit() override { return inplace; }
    bool AllowEditReadOnly() override { return editReadOnly; }
    QStringList deleted;
    // IsInplaceEdit() answers from this field, so a test that wants editing on focus sets it
    // before the form is shown.
    bool inplace = false;
    // Lets one test turn on editing in a read-only list after the form is created. The override
    // reads the field at the time it is asked.
    bool editReadOnly = false;
};

// QObject has to stay the first base, as moc requires. ListFormFixture supplies the environment,
// the second attachment and helpers such as plain(), goTo() and rowOf(). The test methods share
// the members that the question handler writes to and reads from.
class TestListActions : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestListActions()
        : ListFormFixture(QStringLiteral("actions-plain"))
    {
    }

private Q_SLOTS:
    // Runs before each test method, so each one starts from the same four rows, rights and login,
    // whatever the test before it changed or deleted.
    void init()
    {
        // The order of these pairs matters: the rows get the ids 1 to 4 in turn, and the tests
        // address them by number, for example 2 for "Бета" and 4 for "Дельта".
        QVERIFY2(makeEnv({{QStringLiteral("Альфа"), QStringLiteral("a")},
                          {QStringLiteral("Бета"), QStringLiteral("b")},
                          {QStringLiteral("Гамма"), QStringLiteral("c")},
                          {QStringLiteral("Дельта"), QStringLiteral("d")}}),
                 qPrintable(env->errorString()));
        // "Гамма" belongs to the administrator, the others to the user
        exec(QStringLiteral("update edit_rows set owner = 'IVANOV'"));
        // Has to follow the update of all rows, which would otherwise give "Гамма" to IVANOV as
        // well and leave no foreign row to refuse.
        exec(QStringLiteral("update edit_rows set owner = 'ADMIN' where name = 'Гамма'"));
        env->session()->Commit();
        // the user may read the administrator's records on the node but change only his own
        TpdTree *node = env->addNode(env->testFolderId(), QStringLiteral("Справочник записей"), 1005,
                                     QStringLiteral("TFormActionList"));
        // The rights record is saved before the additional right below is made, because that one
        // is attached to it by its id.
        auto *rights = new TpdTreeRights(env->session());
        rights->SetTreeId(node->GetID());
        rights->SetGroupId(env->user()->GetID());
        rights->SetEnabled(QStringLiteral("1"));
        rights->SetTreeAdmin(QStringLiteral("0"));
        // Together with the read right on the administrator's records, this keeps "Гамма" in the
        // user's list, so the tests count four rows and not three.
        rights->SetOnlyOwn(QStringLiteral("0"));
        rights->Save();
        auto *add = new TpdTreeRightsAdd(env->session());
        add->SetParentId(rights->GetID());
        add->SetGroupId(env->admin()->GetID());
        add->SetCanRead(QStringLiteral("1"));
        // Reading without writing is what the refusals rest on: the foreign row can be selected
        // and made current, but neither edited nor deleted.
        add->SetCanWrite(QStringLiteral("0"));
        add->Save();
        env->session()->Commit();
        // The login comes after the commit of the rights, so the forms the tests open work with
        // the user's restricted rights and not with those used for the setup.
        env->loginAs(env->user());
        asked = 0;
        // Takes the place of the yes/no question for the length of one test: it counts the calls,
        // keeps the last text and replies with the answer member, so no window waits for a click.
        // The previous handler is kept for cleanup().
        keptAsk = SetAskYesNoHandler([this](const QString &text, TQuestionKind) {
            ++asked;
            question = text;
            return answer;
        });
    }
    void cleanup()
    {
        // The installed handler captures this object, so the earlier one is put back before the
        // environment goes.
        SetAskYesNoHandler(keptAsk);
        dropEnv();
    }

    // Qt Test runs these slots in the order they are declared here, with init() before and
    // cleanup() after each.
    void columnFileRowsAreCheckedAndDeleted();
    void otherActionsAndKeys();
    void enterOnTheLastColumnPostsAndGoesOn();
    void escCancelsAndRollsBack();
    void deletingSelectedRowsAsksOnceLastToFirst();
    void foreignRowAmongSelectedDeletesNothing();
    void foreignOrLockedRowIsNotEdited();
    void aRowChangedElsewhereIsNotOverwritten();
    void readOnlyList();
    void forEachSelectedKeepsSelectionOrder();
    void inplaceEditingScreenshot();
    void gridRoutines();

private:
    // plain() reads over another connection than the form's, so a changed name shows up here after
    // the form has committed it, not while it is merely posted.
    QString nameOf(int id)
    {
        return plain(QStringLiteral("select name from edit_rows where edit_row_id = %1").arg(id)).toString();
    }
    // Opens the list through the tree node that init() made, as that node carries the user's
    // rights. The form is given a pointer to params, so callers declare params before the form and
    // it outlives the form.
    std::unique_ptr<TFormActionList> open(TParamsDBGrid &params)
    {
        params.TreeNode = FindTreeNodeByNum(1005, QString());
        // The cast relies on the meta-object passed in being that of TFormActionList; the two have
        // to be changed together.
        std::unique_ptr<TFormActionList> form(static_cast<TFormActionList *>(
            TFormBaseDBGrid::CreateWithParams(&TFormActionList::staticMetaObject, &params, QStringLiteral("DEF"))));
        form->show();
        form->activateWindow();
        // A warning and not QVERIFY, because that macro contains a bare return, which does not
        // compile in a function that returns a value.
        if (!QTest::qWaitForWindowActive(form.get()))
            qWarning("the list did not become active");
        return form;
    }
    // Starts editing in the current cell and returns the line edit to type into. The cell editor
    // may be a QLineEdit itself or a widget that contains one. The result is null when no editor
    // opened, so callers check it first.
    QLineEdit *openEditor(TFormBaseDBGrid *form)
    {
        form->DBGrid()->editCurrentCell();
        QWidget *editor = form->DBGrid()->currentEditor();
        auto *line = qobject_cast<QLineEdit *>(editor);
        if (!line && editor)
            line = editor->findChild<QLineEdit *>();
        return line;
    }
    // Writes the column description and the query of the list to the settings folder. Call it
    // before the form is opened. It leaves bundle mode off, and the caller switches it on again
    // once the form has read the files.
    void putColumnFile()
    {
        SetBundleMode(false); // the settings files are read from the disk
        const QString folder = env->reportsFolder() + QStringLiteral("/FormSettings/TFormActionList");
        QDir().mkpath(folder);
        // Builds one row of the column file: seven given values, padded with "0" to 22 fields and
        // joined with tabs. The first and the seventh field both hold the id.
        auto line = [](const char *id, const char *name, const char *field) {
            QStringList f{QLatin1String(id), QString::fromUtf8(name), QLatin1String(field), QStringLiteral("90"),
                          QStringLiteral("Запись"), QStringLiteral("0"), QLatin1String(id)};
            while (f.size() < 22)
                f << QStringLiteral("0");
            // Has to come after the padding: the list starts with seven entries, so index 19 does
            // not exist until the loop has filled it up to 21.
            f[10] = f[11] = f[19] = QString();
            f[15] = QStringLiteral("2");
            return f.join(u'\t');
        };
        // Both files are closed when their QFile objects go out of scope at the end of the
        // function, so the texts are written out before the caller opens the form.
        QFile column(folder + QStringLiteral("/TFormActionList.column"));
        QVERIFY(column.open(QIODevice::WriteOnly));
        column.write(QStringList{line("1", "Код записи", "ID"), line("2", "Наименование", "NAME"),
                                 line("3", "Владелец", "OWNER")}
                         .join(QStringLiteral("\r\n"))
                         .toUtf8());
        QFile sql(folder + QStringLiteral("/0.sql"));
        QVERIFY(sql.open(QIODevice::WriteOnly));
        // The text is an expression that puts the query together, with the result of GetFilterStr
        // right after "where". The aliases ID, NAME and OWNER have to match the field names in the
        // column file above.
        sql.write("Result = 'select edit_row_id as ID, name as NAME, owner as OWNER from edit_rows where ' + GetFilterStr"
                  " + ' order by name';");
    }
    // Looks through the whole shortcut list of the action, since Del need not be its first
    // shortcut.
    static bool hasDel(QAction *action)
    {
        return action->shortcuts().contains(QKeySequence(Qt::Key_Delete));
    }

    TAskYesNoHandler keptAsk;
    int asked = 0;
    QString question;
    // What the question handler returns: true confirms a deletion, false declines it.
    bool answer = true;
};

void TestListActions::enterOnTheLastColumnPostsAndGoesOn()
{
    TParamsDBGrid params;
    auto form = open(params);
    QCOMPARE(form->RowCount(), 4);
    goTo(form.get(), QStringLiteral("Альфа"));
    // Kept to prove later that Enter on the last column moved to another row and did not merely
    // reopen this one.
    const int first = form->Dataset()->CurrentRow();
    const int name = form->DBGrid()->columnByField(QStringLiteral("Name"));
    const int kod = form->DBGrid()->columnByField(QStringLiteral("Kod"));
    QVERIFY(form->Action(QStringLiteral("aEdit"))->isEnabled());
    QVERIFY(hasDel(form->Action(QStringLiteral("aDelete"))));
    // The action does two things the next checks look at: it puts the row into edit state and
    // moves to the first editable column, wherever the current cell was.
    form->Action(QStringLiteral("aEdit"))->trigger();
    QCOMPARE(form->Dataset()->State(), TPDListDataset::dsEdit);
    QCOMPARE(form->DBGrid()->currentColumn(), name);
    // while the row is edited Del belongs to the cell editor
    QVERIFY(!hasDel(form->Action(QStringLiteral("aDelete"))));
    QLineEdit *editor = openEditor(form.get());
    QVERIFY(editor);
    editor->setText(QStringLiteral("Альфа-2"));
    // Enter before the last editable column just moves one cell on. The row stays in edit state,
    // so both cells go to the database in one save.
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(form->DBGrid()->currentColumn(), kod);
    QCOMPARE(form->Dataset()->State(), TPDListDataset::dsEdit);
    // The editor is fetched anew because each cell is edited in its own editor; the pointer from
    // the Name cell must not be used after Enter.
    editor = openEditor(form.get());
    QVERIFY(editor);
    editor->setText(QStringLiteral("a2"));
    // the owner column has no tab stop: Kod is the last editable one
    QTest::keyClick(editor, Qt::Key_Return);
    // The second Enter has posted and also committed the row, otherwise the other connection would
    // still read "Альфа" and "a".
    QCOMPARE(nameOf(1), QStringLiteral("Альфа-2"));
    QCOMPARE(plain(QStringLiteral("select kod from edit_rows where edit_row_id = 1")).toString(), QStringLiteral("a2"));
    // on to the next row, edited again from its first editable column
    QVERIFY(form->Dataset()->CurrentRow() != first);
    // The grid and the dataset each have a current row. They have to agree after the move, or the
    // next value typed would go to a different row than the one shown.
    QCOMPARE(form->DBGrid()->currentSourceRow(), form->Dataset()->CurrentRow());
    QCOMPARE(form->Dataset()->State(), TPDListDataset::dsEdit);
    QCOMPARE(form->DBGrid()->currentColumn(), name);
    // Esc ends it and Del comes back
    QTest::keyClick(form->DBGrid()->view(), Qt::Key_Escape);
    QCOMPARE(form->Dataset()->State(), TPDListDataset::dsBrowse);
    QVERIFY(hasDel(form->Action(QStringLiteral("aDelete"))));
}

void TestListActions::escCancelsAndRollsBack()
{
    TParamsDBGrid params;
    auto form = open(params);
    goTo(form.get(), QStringLiteral("Бета"));
    form->Action(QStringLiteral("aEdit"))->trigger();
    QCOMPARE(form->Dataset()->State(), TPDListDataset::dsEdit);
    // the edited row is locked for everybody else meanwhile
    std::unique_ptr<TPDObject> theirs(TPDObject::CreateById(&TpdEditRow::staticMetaObject, second(), TObjectID::fromInt(2)));
    // Lock() returns 1 here because the form's session holds the row, and 0 below once it is free.
    // The rollback ends the failed attempt, so that the later one starts in a new transaction.
    QCOMPARE(theirs->Lock(), 1);
    second()->Rollback();
    QLineEdit *editor = openEditor(form.get());
    QVERIFY(editor);
    editor->setText(QStringLiteral("Бета-2"));
    // A single Esc inside the cell editor is enough: it closes the editor and also gives up the
    // edit of the whole row.
    QTest::keyClick(editor, Qt::Key_Escape);
    QCOMPARE(form->Dataset()->State(), TPDListDataset::dsBrowse);
    // The old value has to be back in the dataset as well as in the table; a rollback of the
    // database alone would leave the typed text in the list.
    QCOMPARE(form->Dataset()->FieldValue(QStringLiteral("Name")).toString(), QStringLiteral("Бета"));
    QCOMPARE(nameOf(2), QStringLiteral("Бета"));
    // the rollback let the lock go
    QCOMPARE(theirs->Lock(), 0);
}

void TestListActions::deletingSelectedRowsAsksOnceLastToFirst()
{
    TParamsDBGrid params;
    auto form = open(params);
    form->SetMultiSelect(true);
    form->DBGrid()->clearSelection();
    // Each call adds a row to the selection. The order 2, 1, 4 follows neither the ids nor the
    // names, so the deletion order 4, 1, 2 checked below can be nothing but the selection
    // reversed.
    for (const char *name : {"Бета", "Альфа", "Дельта"})
        form->DBGrid()->selectSourceRows({rowOf(form.get(), QString::fromUtf8(name))});
    QCOMPARE(form->DBGrid()->selectedCount(), 3);
    form->Action(QStringLiteral("aDelete"))->trigger();
    // One question covers all three rows.
    QCOMPARE(asked, 1);
    QCOMPARE(question, QStringLiteral("Удалить запис(и)ь?"));
    QCOMPARE(form->deleted, (QStringList{QStringLiteral("Дельта"), QStringLiteral("Альфа"), QStringLiteral("Бета")}));
    // committed: another connection sees only the administrator's row
    QCOMPARE(plain(QStringLiteral("select count(*) from edit_rows")).toInt(), 1);
    QCOMPARE(nameOf(3), QStringLiteral("Гамма"));
    QCOMPARE(form->RowCount(), 1);

    // "No" keeps the row
    answer = false;
    form->Action(QStringLiteral("aDelete"))->trigger();
    QCOMPARE(plain(QStringLiteral("select count(*) from edit_rows")).toInt(), 1);
}

void TestListActions::foreignRowAmongSelectedDeletesNothing()
{
    TParamsDBGrid params;
    auto form = open(params);
    form->SetMultiSelect(true);
    // The foreign row is selected between two of the user's own. Whichever end the check starts
    // from, a row has already passed before the refusal, and the check for leftover locks has
    // something to find.
    form->DBGrid()->clearSelection();
    // the foreign row is not the current one: each selected row is checked
    for (const char *name : {"Альфа", "Гамма", "Бета"})
        form->DBGrid()->selectSourceRows({rowOf(form.get(), QString::fromUtf8(name))});
    goTo(form.get(), QStringLiteral("Альфа"));
    // The whole message list is compared below, so anything reported while the form was opening
    // has to go first.
    env->clearMessages();
    form->Action(QStringLiteral("aDelete"))->trigger();
    QCOMPARE(env->messages(), QStringList{QStringLiteral("Нет прав на удаление записи")});
    // The rights are checked before the user is asked, so a refused deletion does not bother him
    // with a question.
    QCOMPARE(asked, 0);
    QVERIFY(form->deleted.isEmpty());
    QCOMPARE(plain(QStringLiteral("select count(*) from edit_rows")).toInt(), 4);
    // the rows checked before the refusal are not left locked
    std::unique_ptr<TPDObject> theirs(TPDObject::CreateById(&TpdEditRow::staticMetaObject, second(), TObjectID::fromInt(1)));
    QCOMPARE(theirs->Lock(), 0);
}

void TestListActions::foreignOrLockedRowIsNotEdited()
{
    TParamsDBGrid params;
    auto form = open(params);
    goTo(form.get(), QStringLiteral("Гамма"));
    env->clearMessages();
    // A lack of rights is reported through the environment's messages, while the lock conflict
    // further down comes up as a message box and has to be caught differently.
    form->Action(QStringLiteral("aEdit"))->trigger();
    QCOMPARE(env->messages(), QStringList{QStringLiteral("Нет прав на редактирование записи")});
    QCOMPARE(form->Dataset()->State(), TPDListDataset::dsBrowse);

    // a row the second attachment holds
    std::unique_ptr<TPDObject> theirs(TPDObject::CreateById(&TpdEditRow::staticMetaObject, second(), TObjectID::fromInt(4)));
    // The second attachment keeps this lock until its transaction ends, so it covers both the edit
    // and the delete attempted below.
    QCOMPARE(theirs->Lock(), 0);
    goTo(form.get(), QStringLiteral("Дельта"));
    QString shown;
    // Prepares the reply to the next message box. It has to be called before each trigger(), since
    // a modal box blocks that call until it is closed. Clearing the text keeps the message of the
    // first attempt from passing for that of the second.
    auto catchMessage = [&] {
        shown.clear();
        answerModal([&](QWidget *modal) {
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                shown = box->text();
                box->accept();
            }
        });
    };
    catchMessage();
    form->Action(QStringLiteral("aEdit"))->trigger();
    QCOMPARE(shown, QStringLiteral("Запись заблокирована другим пользователем"));
    QCOMPARE(form->Dataset()->State(), TPDListDataset::dsBrowse);
    // so is deleting it
    catchMessage();
    form->Action(QStringLiteral("aDelete"))->trigger();
    QCOMPARE(shown, QStringLiteral("Запись заблокирована другим пользователем"));
    QCOMPARE(asked, 0);
    QCOMPARE(plain(QStringLiteral("select count(*) from edit_rows")).toInt(), 4);
}

// A row that another attachment changed and committed after the list read it is refused on
// every edit path, the list with or without its parameters and a dialog opened for edit by
// whoever opens it; the other change stands. Read anew, the row is edited and saved as before.
void TestListActions::aRowChangedElsewhereIsNotOverwritten()
{
    // The case names are more than labels: each becomes part of the name the other attachment
    // saves. The second case gives "Бета (list without parameters)", which the end of the test
    // looks up literally, so a renamed case has to be changed there too.
    const struct
    {
        const char *name;
        bool params;
        bool dialog;
        const char *row; // each path its own row of the user's
        int id;
    } cases[] = {
        {"list with its parameters", true, false, "Альфа", 1},
        {"list without parameters", false, false, "Бета", 2},
        {"dialog opened for edit", true, true, "Дельта", 4},
    };
    for (const auto &c : cases) {
        TParamsDBGrid params;
        auto form = open(params);
        // Takes the parameters away from a list that was opened with them, which makes the second
        // case.
        if (!c.params)
            form->InitParams(nullptr);
        goTo(form.get(), QString::fromUtf8(c.row));
        // The object has to be fetched before the other attachment saves; what makes it outdated
        // is that it was read earlier. The test does not free it.
        TPDObject *ours = form->Dataset()->GetCurrentObject();
        QVERIFY2(ours, c.name);
        const QString theirName = QString::fromUtf8(c.row) + QStringLiteral(" (") + QString::fromUtf8(c.name) + u')';
        {
            std::unique_ptr<TPDObject> theirs(
                TPDObject::CreateById(&TpdEditRow::staticMetaObject, second(), TObjectID::fromInt(c.id)));
            theirs->setProperty("Name", theirName);
            // the row stays the user's, so that his list shows it and lets him change it
            theirs->setProperty("Owner", QStringLiteral("IVANOV"));
            theirs->Save();
            // the test rows' mapper writes no change time: it is stamped as the application's mappers do
            std::unique_ptr<TSDQuery> stamp(second()->NewQuery());
            second()->ExecSQL(stamp.get(),
                QStringLiteral("update edit_rows set changetime = current_timestamp where edit_row_id = %1").arg(c.id),
                nullptr, nullptr);
            // The new name and the change time are committed together, so the form's session sees
            // both or neither.
            second()->Commit();
        }
        QString shown;
        // A QMessageBox is a QDialog as well, so the second test also closes the refusal itself.
        // Should the edit dialog open instead, it is dismissed too and the test goes on to fail
        // rather than hang.
        answerModal([&](QWidget *modal) {
            if (auto *box = qobject_cast<QMessageBox *>(modal))
                shown = box->text();
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
        });
        if (c.dialog) {
            QCOMPARE(TFormBaseDB::Execute(&TFormEditRowDialog::staticMetaObject, ours, TParamsEdit::mdEdit,
                                          env->session()),
                     int(TFormBase::mrCancel));
        } else {
            form->Action(QStringLiteral("aEdit"))->trigger();
            QCOMPARE(form->Dataset()->State(), TPDListDataset::dsBrowse);
        }
        // An empty text means that no message box appeared, and the failure output then shows it
        // as empty. The state or result checked above would not tell that apart from a refusal.
        QVERIFY2(shown == QStringLiteral("Запись изменена другим пользователем"), qPrintable(shown));
        QCOMPARE(nameOf(c.id), theirName);
        // the refused lock holds the row until the session ends its transaction
        env->session()->Rollback();
    }

    // read anew, the row is edited and saved
    TParamsDBGrid params;
    // A new form reads the rows again and so gets the name and change time the other attachment
    // committed.
    auto form = open(params);
    goTo(form.get(), QStringLiteral("Бета (list without parameters)"));
    form->Action(QStringLiteral("aEdit"))->trigger();
    QCOMPARE(form->Dataset()->State(), TPDListDataset::dsEdit);
    // Sets the value straight in the dataset, without a cell editor, as this test is about the
    // check on saving and not about the keys.
    form->Dataset()->SetFieldValue(QStringLiteral("Name"), QStringLiteral("Бета-2"));
    form->Action(QStringLiteral("aEdit"))->trigger(); // the edit action posts a row being edited
    QCOMPARE(form->Dataset()->State(), TPDListDataset::dsBrowse);
    QCOMPARE(nameOf(2), QStringLiteral("Бета-2"));
    // and edited again in the same run: its own save does not count as another user's
    form->Action(QStringLiteral("aEdit"))->trigger();
    QCOMPARE(form->Dataset()->State(), TPDListDataset::dsEdit);
    form->Dataset()->SetFieldValue(QStringLiteral("Name"), QStringLiteral("Бета-3"));
    form->Action(QStringLiteral("aEdit"))->trigger();
    QCOMPARE(nameOf(2), QStringLiteral("Бета-3"));
}

void TestListActions::readOnlyList()
{
    TParamsDBGrid params;
    auto form = open(params);
    goTo(form.get(), QStringLiteral("Альфа"));
    form->SetListReadOnly(true);
    for (const char *name : {"aEdit", "aInsert", "aDelete", "aCopy"})
        QVERIFY2(!form->Action(QLatin1String(name))->isEnabled(), name);
    // The background colour is the visible sign of a read-only list, and it has to return to the
    // window colour when the list is released.
    QCOMPARE(form->DBGrid()->view()->palette().color(QPalette::Base), GridInfoColor());
    form->Action(QStringLiteral("aEdit"))->setEnabled(true); // even a forced trigger edits nothing
    // Calls the edit routine directly, past the action and its enabled state, so the refusal has
    // to come from the routine itself.
    form->EditExecute();
    QCOMPARE(form->Dataset()->State(), TPDListDataset::dsBrowse);

    form->SetListReadOnly(false);
    QCOMPARE(form->DBGrid()->view()->palette().color(QPalette::Base), GridWindowColor());
    for (const char *name : {"aEdit", "aInsert", "aDelete", "aCopy"})
        QVERIFY2(form->Action(QLatin1String(name))->isEnabled(), name);

    // the lines of a document dialog in edit mode 1 with AllowEditReadOnly: editing stays,
    // nothing else
    std::unique_ptr<TpdEditRow> head(LoadEditRow(env->session(), 1));
    // Handing the factory edit parameters instead of list parameters makes the form the lines of a
    // document. head, edit and dialog are declared in this order because each refers to the one
    // before and is destroyed first.
    TParamsEdit edit(head.get(), TParamsEdit::mdEdit, env->session());
    std::unique_ptr<TFormActionList> dialog(static_cast<TFormActionList *>(
        TFormBaseDBGrid::CreateWithParams(&TFormActionList::staticMetaObject, &edit, QStringLiteral("DEF"))));
    dialog->editReadOnly = true;
    dialog->show();
    // The rows are loaded by an explicit call here, which the lists made by open() do not need.
    dialog->LoadList();
    QVERIFY(dialog->RowCount() > 0);
    dialog->SetListReadOnly(true);
    QVERIFY(dialog->Action(QStringLiteral("aEdit"))->isEnabled());
    for (const char *name : {"aInsert", "aDelete", "aCopy"})
        QVERIFY2(!dialog->Action(QLatin1String(name))->isEnabled(), name);
    dialog->Action(QStringLiteral("aEdit"))->trigger();
    QCOMPARE(dialog->Dataset()->State(), TPDListDataset::dsEdit);
    // The edit state alone is not enough: the cell has to open an editor too, which a column left
    // read-only would prevent.
    QVERIFY(dialog->DBGrid()->editCurrentCell());
    dialog->DBGrid()->closeCurrentEditor(false);
    // Ends the edit before the form is destroyed, so no half-edited row is left behind.
    dialog->Dataset()->Cancel();
}

void TestListActions::forEachSelectedKeepsSelectionOrder()
{
    TParamsDBGrid params;
    auto form = open(params);
    form->SetMultiSelect(true);
    form->DBGrid()->clearSelection();
    for (const char *name : {"Дельта", "Альфа"})
        form->DBGrid()->selectSourceRows({rowOf(form.get(), QString::fromUtf8(name))});
    QStringList seen;
    auto visit = [&](TPDObject *object, const QVariant &value) {
        seen << object->property("Name").toString() + value.toString();
    };
    // The first argument is passed on to each visit as value, hence "Дельта!". The second tells
    // whether the selection is kept: two rows remain selected after true, none after false below.
    form->ForEachSelected(QStringLiteral("!"), true, false, visit);
    QCOMPARE(seen, (QStringList{QStringLiteral("Дельта!"), QStringLiteral("Альфа!")}));
    QCOMPARE(form->DBGrid()->selectedCount(), 2);
    seen.clear();
    form->ForEachSelected(QString(), false, false, visit);
    QCOMPARE(form->DBGrid()->selectedCount(), 0);
    // nothing selected: the current row
    goTo(form.get(), QStringLiteral("Бета"));
    seen.clear();
    form->ForEachSelected(QString(), false, false, visit);
    QCOMPARE(seen, QStringList{QStringLiteral("Бета")});
}

void TestListActions::columnFileRowsAreCheckedAndDeleted()
{
    // Comes before open(), because the form chooses between its own columns and the column file
    // while it is being created.
    putColumnFile();
    TParamsDBGrid params;
    auto form = open(params);
    SetBundleMode(true); // the program's own SQL texts again
    QVERIFY(form->UsesColumnFile());
    QCOMPARE(form->RowCount(), 4);
    auto rowOfName = [&](const char *name) {
        QVERIFY(form->LocateValue(QStringLiteral("NAME"), QString::fromUtf8(name)));
    };
    // Moves to each row by name and adds it to the selection, so the order of the names is the
    // selection order the checks depend on.
    auto select = [&](std::initializer_list<const char *> names) {
        form->DBGrid()->clearSelection();
        for (const char *name : names) {
            rowOfName(name);
            form->DBGrid()->selectSourceRows({form->DBGrid()->currentSourceRow()});
        }
    };
    form->SetMultiSelect(true);
    // select() moves the current row between its additions, and the test moves it once more
    // afterwards; the rows already selected have to survive those moves.
    form->DBGrid()->setKeepSelection(true);
    select({"Альфа", "Гамма"});
    rowOfName("Альфа");
    env->clearMessages();
    form->Action(QStringLiteral("aDelete"))->trigger();
    QCOMPARE(env->messages(), QStringList{QStringLiteral("Нет прав на удаление записи")});
    QCOMPARE(asked, 0);
    QCOMPARE(plain(QStringLiteral("select count(*) from edit_rows")).toInt(), 4);

    // each selected row's object in selection order, its id in the doc-ids condition, no load meanwhile
    select({"Дельта", "Альфа"});
    QStringList seen;
    bool loadingWasOff = true;
    form->ForEachSelected(QVariant(), true, false, [&](TPDObject *object, const QVariant &) {
        seen << object->property("Name").toString();
        // Once a visit finds loading allowed, the flag stays false. It would also be true with no
        // visit at all, which the comparison of seen rules out.
        loadingWasOff = loadingWasOff && !form->LoadAllowed();
    });
    QCOMPARE(seen, (QStringList{QStringLiteral("Дельта"), QStringLiteral("Альфа")}));
    QVERIFY(loadingWasOff);
    QVERIFY(form->LoadAllowed());
    // The condition names the table's column edit_row_id and not the alias ID from the column
    // file, with the ids in selection order.
    QCOMPARE(form->DocIdsFilter, QStringLiteral("edit_row_id=4 or edit_row_id=1"));
    // The condition still names rows 4 and 1, which are deleted next. It is emptied so that it
    // plays no part when the list has to show the remaining rows 2 and 3.
    form->DocIdsFilter.clear();

    // Works on the same two rows, since the visit above was told to keep the selection: four rows
    // less two leaves two.
    form->Action(QStringLiteral("aDelete"))->trigger();
    QCOMPARE(asked, 1);
    QCOMPARE(plain(QStringLiteral("select count(*) from edit_rows")).toInt(), 2);
    QCOMPARE(form->RowCount(), 2);
}

void TestListActions::otherActionsAndKeys()
{
    TParamsDBGrid params;
    auto form = open(params);
    DataGrid *grid = form->DBGrid();
    const int name = grid->columnByField(QStringLiteral("Name"));
    goTo(form.get(), QStringLiteral("Бета"));
    // The sort action takes the current column, so the Name cell is made current first.
    grid->setCurrentSourceRow(grid->currentSourceRow(), name);
    // sort: none and down go up, up goes down
    form->Action(QStringLiteral("aSort"))->trigger();
    QCOMPARE(grid->sortKeys(), (QList<GridSortKey>{{name, Qt::AscendingOrder}}));
    form->Action(QStringLiteral("aSort"))->trigger();
    QCOMPARE(grid->sortKeys(), (QList<GridSortKey>{{name, Qt::DescendingOrder}}));
    form->Action(QStringLiteral("aSort"))->trigger();
    QCOMPARE(grid->sortKeys(), (QList<GridSortKey>{{name, Qt::AscendingOrder}}));
    // filter: the tick follows the grid's filter
    form->Action(QStringLiteral("aFilter"))->trigger();
    QVERIFY(grid->isFilterActive() && grid->isFilterRowVisible());
    QVERIFY(form->Action(QStringLiteral("aFilter"))->isChecked());
    form->Action(QStringLiteral("aFilter"))->trigger();
    QVERIFY(!grid->isFilterRowVisible());
    QVERIFY(!form->Action(QStringLiteral("aFilter"))->isChecked());
    // the like search without a frame
    env->clearMessages();
    form->LikeFindExecute();
    QCOMPARE(env->messages(), QStringList{QStringLiteral("Поиск не настроен.")});
    form->Action(QStringLiteral("aProperties"))->trigger();
    QVERIFY(grid->isColumnCustomizationVisible());
    form->Action(QStringLiteral("aProperties"))->trigger();
    QVERIFY(!grid->isColumnCustomizationVisible());
    form->SetMultiSelect(true);
    form->Action(QStringLiteral("aSelectAll"))->trigger();
    QCOMPARE(grid->selectedCount(), 4);
    form->MenuItem(QStringLiteral("miClearSelection"))->trigger();
    QCOMPARE(grid->selectedCount(), 0);
    form->SetMultiSelect(false);

    // the tool buttons stand one after the other from 5
    form->ArrangeToolButtons();
    // Each button has to begin where the one before ends: with buttons 24 wide the positions would
    // be 5, 29 and 53.
    int left = 5;
    for (const char *button : {"brxEdit", "brxInsert", "brxSave"}) {
        auto *b = form->ToolButtonsPanel()->findChild<QToolButton *>(QLatin1String(button));
        QCOMPARE(b->x(), left);
        left += b->width();
    }

    // copy: a new row with the current row's values, saved by brxSave and committed
    goTo(form.get(), QStringLiteral("Бета"));
    form->Action(QStringLiteral("aCopy"))->trigger();
    QCOMPARE(form->Dataset()->State(), TPDListDataset::dsInsert);
    // The code "b" shows that the new row was filled from "Бета" and not left empty as a plain
    // insert would be.
    QCOMPARE(form->Dataset()->FieldValue(QStringLiteral("Kod")).toString(), QStringLiteral("b"));
    form->ToolButtonsPanel()->findChild<QToolButton *>(QStringLiteral("brxSave"))->click();
    QCOMPARE(form->Dataset()->State(), TPDListDataset::dsBrowse);
    QCOMPARE(plain(QStringLiteral("select count(*) from edit_rows where name = 'Бета'")).toInt(), 2);

    // Ins in browse state adds a row; Esc takes it away again
    grid->view()->setFocus();
    QTest::keyClick(grid->view(), Qt::Key_Insert);
    QCOMPARE(form->Dataset()->State(), TPDListDataset::dsInsert);
    QTest::keyClick(grid->view(), Qt::Key_Escape);
    QCOMPARE(form->Dataset()->State(), TPDListDataset::dsBrowse);
    // Four original rows and the saved copy; the row added by Ins is gone after Esc.
    QCOMPARE(form->RowCount(), 5);
    // Del in browse state runs the delete action
    goTo(form.get(), QStringLiteral("Дельта"));
    QTest::keyClick(grid->view(), Qt::Key_Delete);
    // The first question of this test: copying, saving and cancelling above asked nothing. Five
    // rows less the deleted one gives the four checked next.
    QCOMPARE(asked, 1);
    QVERIFY2(plain(QStringLiteral("select count(*) from edit_rows")).toInt() == 4, qPrintable(env->messages().join(u'|')));
    // Enter in browse state of a chooser chooses
    QTest::keyClick(grid->view(), Qt::Key_Return);
    QCOMPARE(form->result(), int(QDialog::Accepted));
}

void TestListActions::inplaceEditingScreenshot()
{
    TParamsDBGrid params;
    // open() is not used here because it shows the form at once, and inplace has to be set before
    // that.
    params.TreeNode = FindTreeNodeByNum(1005, QString());
    std::unique_ptr<TFormActionList> form(static_cast<TFormActionList *>(
        TFormBaseDBGrid::CreateWithParams(&TFormActionList::staticMetaObject, &params, QStringLiteral("DEF"))));
    form->inplace = true;
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    // The focus is parked outside the grid, so that giving it to the grid below is a real change
    // of focus and starts the edit.
    form->btnOk()->setFocus();
    goTo(form.get(), QStringLiteral("Бета"));
    // the grid taking the focus edits the current row
    form->DBGrid()->view()->setFocus();
    // QTRY_COMPARE processes events until the state is reached, as the edit need not have begun
    // when setFocus() returns.
    QTRY_COMPARE(form->Dataset()->State(), TPDListDataset::dsEdit);
    QLineEdit *editor = openEditor(form.get());
    QVERIFY(editor);
    // No Enter follows: the text is still in the open editor when the focus leaves, so posting has
    // to collect it from there.
    editor->setText(QStringLiteral("Бета в работе"));
    saveScreenshot(form.get(), QStringLiteral("list_form_inplace_editing"));
    // the focus leaving the grid posts and commits the row
    form->btnOk()->setFocus();
    QTRY_COMPARE(form->Dataset()->State(), TPDListDataset::dsBrowse);
    QCOMPARE(nameOf(2), QStringLiteral("Бета в работе"));
}

void TestListActions::gridRoutines()
{
    DataGrid grid;
    ApplyStandardGridOptions(&grid);
    QVERIFY(grid.isMultiSortEnabled());
    QVERIFY(grid.isExtendedMultiSelect());
    QVERIFY(grid.isIncrementalSearch());
    QVERIFY(grid.isColumnMovingEnabled());
    QVERIFY(grid.isColumnSizingEnabled());
    QVERIFY(!grid.isEditing());
    QVERIFY(!grid.buttonsAlwaysShown());

    grid.addColumn(QStringLiteral("A"), QStringLiteral("A"));
    grid.addColumn(QStringLiteral("B"), QStringLiteral("B"));
    grid.addColumn(QStringLiteral("C"), QStringLiteral("C"));
    // column() is taken into a copy here, so the changed tab stop reaches the grid through
    // setColumn().
    GridColumn b = grid.column(1);
    b.tabStop = false;
    grid.setColumn(1, b);
    SetGridReadOnly(&grid, true);
    for (int c = 0; c < 3; ++c)
        QVERIFY(grid.column(c).readOnly);
    QCOMPARE(grid.view()->palette().color(QPalette::Base), GridInfoColor());
    // Releasing the grid does not simply undo the read-only state of each column: it goes by the
    // tab stop, and a column without one stays closed.
    SetGridReadOnly(&grid, false);
    QCOMPARE(grid.view()->palette().color(QPalette::Base), GridWindowColor());
    QVERIFY(!grid.column(0).readOnly);
    QVERIFY(grid.column(1).readOnly); // no tab stop: stays read-only
    QVERIFY(!grid.column(2).readOnly);

    SetColumnReadOnly(&grid, 2, true);
    QVERIFY(grid.column(2).readOnly);
    QCOMPARE(grid.column(2).color, QColor(0xFF, 0xFF, 0x99));
    SetColumnReadOnly(&grid, 2, false);
    QVERIFY(!grid.column(2).readOnly);
    QCOMPARE(grid.column(2).color, GridWindowColor());
    // Besides closing the column, this takes away its tab stop, which SetColumnReadOnly is not
    // checked for here. By the rule tested above, releasing the whole grid would not open such a
    // column.
    LockColumn(&grid, 0);
    QVERIFY(!grid.column(0).tabStop);
    QVERIFY(grid.column(0).readOnly);
    QCOMPARE(grid.column(0).color, GridInfoColor());
}

// Supplies main() with the application object the widgets need. The moc file is included below
// because the Q_OBJECT classes are defined in this source and not in a header.
QTEST_MAIN(TestListActions)
#include "tst_list_actions.moc"
