// The sheet tabs and the administrator commands of the list form on a real database: the new
// sheet's proposed name, the last sheet kept, a deleted sheet's stored values and layout gone,
// the owner changed on the selected rows, the settings books opened with their filters, and the
// English captions.
#include "list_form_fixture.h"

#include <forms/lists/brx_db_grid.h>
#include <forms/lists/form_base_db_grid.h>
#include <forms/base/form_base_mdi.h>
#include <forms/lists/list_settings.h>
#include <forms/base/localization_res.h>
#include <forms/lists/nsi_select.h>
#include <forms/base/param_dialogs.h>

#include <core/model/pd_list_dataset.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_tree.h>

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabBar>
#include <QTest>

using namespace zelmar::testing;

// A list of the rows of "edit_rows" with their owners.
class TFormAdminList : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdEditRow")
public:
    // open() passes this class on as a meta-object, and Qt can construct an object from one only
    // through a constructor marked Q_INVOKABLE. The mark has to stay although nothing here calls
    // the constructor by name.
    Q_INVOKABLE explicit TFormAdminList(QWidget *owner = nullptr, const QString &keySuffix = QString())
        : TFormBaseDBGrid(owner, keySuffix)
    {
        setWindowTitle(QStringLiteral("Справочник записей"));
        // This column must stay first: localizeTakesTheResourceTexts() reads its caption back as
        // column 0.
        DBGrid()->addColumn(QStringLiteral("Name"), QStringLiteral("Наименование"), GridColumnKind::Text, 160);
        DBGrid()->addColumn(QStringLiteral("Owner"), QStringLiteral("Владелец"), GridColumnKind::Text, 80);
        ClientArea()->setMinimumSize(480, 260);
    }
};

// init() files the form's tree node under this number and open() looks it up by the same number,
// so the two must agree.
constexpr int AdminNode = 1007;

// QObject has to be the first base, because moc takes the first base class for the QObject one.
class TestListAdmin : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestListAdmin()
        : ListFormFixture(QStringLiteral("admin-plain"))
    {
    }

private Q_SLOTS:
    void init()
    {
        // The row order matters: changeOwnerRefusesARowChangedElsewhere() loads rows by identifier
        // and relies on 1 being "Альфа" and 3 being "Гамма".
        QVERIFY2(makeEnv({{QStringLiteral("Альфа"), QStringLiteral("a")},
                          {QStringLiteral("Бета"), QStringLiteral("b")},
                          {QStringLiteral("Гамма"), QStringLiteral("c")}}),
                 qPrintable(env->errorString()));
        // the lists of a node show the rows of the logged-in owner
        exec(QStringLiteral("update edit_rows set owner = 'ADMIN'"));
        // The owners are committed so that the other attachments, through which the tests check
        // and change rows, see them and do not run into an open change.
        session()->Commit();
        // The last argument names the form class of the node. The tree is reloaded afterwards so
        // that open() can find the new node.
        env->addNode(env->testFolderId(), QStringLiteral("Справочник записей"), AdminNode,
                     QStringLiteral("TFormAdminList"));
        env->reloadTree();
        asked.clear();
        // Setting a handler returns the one it replaces, which is kept for cleanup(). The stub
        // records the question and replies with the current value of "answer", so a test can
        // change the reply between two commands.
        keptAsk = SetAskYesNoHandler([this](const QString &text, TQuestionKind) {
            asked << text;
            return answer;
        });
        choosers.clear();
        // Stands in for the selection from a book: it notes what was requested, hands back
        // "chosen" and returns true, as if the user had picked that value.
        SetSelectFromNsiHandler([this](const TNsiChoice &choice, QVariant &value) {
            choosers << choice;
            value = chosen;
            return true;
        });
    }
    void cleanup()
    {
        // Both handlers capture this test object, so they are taken out before the environment is
        // dropped.
        SetSelectFromNsiHandler({});
        SetAskYesNoHandler(keptAsk);
        dropEnv();
    }

    void newSheetProposesTheLowestFreeNumber();
    void lastSheetStaysAndDeletedSheetLeavesNothing();
    void changeOwnerOnSelectedRowsCommits();
    void changeOwnerRefusesARowChangedElsewhere();
    void settingsBooksAreFiltered();
    void localizeTakesTheResourceTexts();

private:
    // The form receives a pointer to "params", not a copy made here. The tests therefore declare
    // the parameters before the form, so that the form is destroyed first.
    std::unique_ptr<TFormAdminList> open(TParamsDBGrid &params)
    {
        params.TreeNode = FindTreeNodeByNum(AdminNode, QString());
        // The downcast holds because the meta-object passed in is that of TFormAdminList itself.
        std::unique_ptr<TFormAdminList> form(static_cast<TFormAdminList *>(
            TFormBaseDBGrid::CreateWithParams(&TFormAdminList::staticMetaObject, &params, QStringLiteral("ADM"))));
        form->show();
        return form;
    }
    // What the other users see.
    QString plainOwner(const QString &name)
    {
        return plain(QStringLiteral("select owner from edit_rows where name = ?"), {name}).toString();
    }
    // Answers the value dialog: records the proposed text, types another one and presses OK.
    void answerValue(QString *proposed, QString *title, const QString &typed)
    {
        // Has to be called before the command that opens the dialog, since a modal dialog keeps
        // that command from returning. The lambda copies the two pointers, so the strings behind
        // them must live until the dialog is closed; "typed" is copied by value and may be a
        // temporary.
        answerModal([=](QWidget *w) {
            auto *dialog = qobject_cast<TFormBaseParameter *>(w);
            QVERIFY(dialog);
            *proposed = dialog->edParam()->text();
            *title = dialog->windowTitle();
            // An empty "typed" leaves the proposed text in place, which is how a test accepts the
            // proposal.
            if (!typed.isEmpty())
                dialog->edParam()->setText(typed);
            dialog->btnOk()->click();
        });
    }

    TAskYesNoHandler keptAsk;
    QStringList asked;
    // init() does not set this back to true, so a test that answers "No" has to restore it, as
    // lastSheetStaysAndDeletedSheetLeavesNothing() does.
    bool answer = true;
    QList<TNsiChoice> choosers;
    // Keeps its value from one test to the next; a test whose result depends on it sets it before
    // triggering the command.
    QVariant chosen;
};

void TestListAdmin::newSheetProposesTheLowestFreeNumber()
{
    TParamsDBGrid params;
    auto form = open(params);
    QTabBar *tabs = form->ListSet();
    QVERIFY(tabs->isMovable());
    // With "Лист 1" and "Лист 3" present the lowest free number is 2. Counting the tabs and adding
    // one would give 3, which is taken, so this gap tells the two ways of numbering apart.
    tabs->addTab(QStringLiteral("Лист 3"));
    QString proposed, title;
    answerValue(&proposed, &title, QString());
    form->NewSheetExecute();
    QCOMPARE(proposed, QStringLiteral("Лист 2"));
    QCOMPARE(title, QStringLiteral("Добавить лист"));
    QCOMPARE(tabs->count(), 3);
    // The new sheet goes to the end of the bar, index 2, although its number would fit between the
    // other two, and it becomes the current sheet.
    QCOMPARE(tabs->tabText(2), QStringLiteral("Лист 2"));
    QCOMPARE(form->GetSheetName(), QStringLiteral("Лист 2"));

    // renaming takes the typed name
    answerValue(&proposed, &title, QStringLiteral("Итоги"));
    form->RenameSheetExecute();
    QCOMPARE(proposed, QStringLiteral("Лист 2"));
    QCOMPARE(title, QStringLiteral("Переименовать"));
    QCOMPARE(form->GetSheetName(), QStringLiteral("Итоги"));

    // next and previous stop at the ends
    form->Action(QStringLiteral("aListNext"))->trigger();
    // The renamed sheet is already the last one, so the step forward leaves the index at 2 and
    // does not wrap round to 0.
    QCOMPARE(tabs->currentIndex(), 2);
    // Three steps back from index 2 go to 1, then to 0, and the third finds no tab before it and
    // stays at 0.
    form->Action(QStringLiteral("aListPrev"))->trigger();
    form->Action(QStringLiteral("aListPrev"))->trigger();
    form->Action(QStringLiteral("aListPrev"))->trigger();
    QCOMPARE(tabs->currentIndex(), 0);
    saveScreenshot(form.get(), QStringLiteral("list_admin_sheets"));
}

void TestListAdmin::lastSheetStaysAndDeletedSheetLeavesNothing()
{
    TParamsDBGrid params;
    auto form = open(params);
    QTabBar *tabs = form->ListSet();
    // one sheet: the command is off and does nothing
    Q_EMIT form->pmList()->aboutToShow();
    // The signal is emitted by hand because the menu itself is not opened; the state of the item
    // is checked as of that moment.
    QVERIFY(!form->MenuItem(QStringLiteral("miDeleteSheet"))->isEnabled());
    // Calling the method directly goes past the disabled menu item, so this checks the guard
    // inside the command. The empty "asked" shows that it stops before the question.
    form->DeleteSheetExecute();
    QCOMPARE(tabs->count(), 1);
    QVERIFY(asked.isEmpty());

    // a second sheet with its stored values and layout
    tabs->addTab(QStringLiteral("Лист 2"));
    tabs->setCurrentIndex(1);
    // The sheet's name is part of the key. The tab was added straight to the bar, so these two
    // calls are what give the sheet a stored value and a layout file to lose.
    form->SetStoredValue(QStringLiteral("Config/Лист 2/Width"), 300);
    form->SaveSettings(QStringLiteral("Лист 2"));
    const QString layout = form->Settings()->GetUserLayoutFile(QStringLiteral("Лист 2"));
    // Without this check the test for the missing file at the end would also pass if no layout had
    // been written.
    QVERIFY(QFile::exists(layout));
    Q_EMIT form->pmList()->aboutToShow();
    QVERIFY(form->MenuItem(QStringLiteral("miDeleteSheet"))->isEnabled());

    // "No" keeps it
    answer = false;
    form->DeleteSheetExecute();
    QCOMPARE(asked, QStringList{QStringLiteral("Удалить лист?")});
    QCOMPARE(tabs->count(), 2);

    answer = true;
    form->DeleteSheetExecute();
    QCOMPARE(tabs->count(), 1);
    QCOMPARE(form->GetSheetName(), QStringLiteral("Лист 1"));
    // An invalid QVariant means that no value is found under the key, which differs from a stored
    // zero or empty text.
    QVERIFY(!form->StoredValue(QStringLiteral("Config/Лист 2/Width")).isValid());
    QVERIFY(!QFile::exists(layout));
}

void TestListAdmin::changeOwnerOnSelectedRowsCommits()
{
    TParamsDBGrid params;
    auto form = open(params);
    QCOMPARE(form->RowCount(), 3);
    form->SetMultiSelect(true);
    // Any row that was selected beforehand would get the new owner too, so the selection starts
    // empty.
    form->DBGrid()->clearSelection();
    for (const char *name : {"Гамма", "Альфа"})
        form->DBGrid()->selectSourceRows({rowOf(form.get(), QString::fromUtf8(name))});
    chosen = QStringLiteral("PETROV");
    const QString before = plainOwner(QStringLiteral("Бета"));
    form->MenuItem(QStringLiteral("miChangeOwner"))->trigger();
    QCOMPARE(choosers.size(), 1);
    // The request is compared field by field: the book's node and the key field. With "Name" as
    // the key, the picked value is the name that goes into the owner column as it is.
    QCOMPARE(choosers.at(0).NodeNum, 6060);
    QCOMPARE(choosers.at(0).KeyFields, QStringLiteral("Name"));
    // "Бета" lies between the two selected rows in the initial data; its unchanged owner shows
    // that the command keeps to the selection and does not fill a range.
    QCOMPARE(plainOwner(QStringLiteral("Бета")), before);
    QCOMPARE(plainOwner(QStringLiteral("Альфа")), QStringLiteral("PETROV"));
    QCOMPARE(plainOwner(QStringLiteral("Гамма")), QStringLiteral("PETROV"));
}

// A selected row that another attachment changed after the list read it stops the change of
// owner: nothing is written, and the other change stands.
void TestListAdmin::changeOwnerRefusesARowChangedElsewhere()
{
    TParamsDBGrid params;
    auto form = open(params);
    form->SetMultiSelect(true);
    form->DBGrid()->clearSelection();
    for (const char *name : {"Альфа", "Гамма"})
        form->DBGrid()->selectSourceRows({rowOf(form.get(), QString::fromUtf8(name))});
    {
        std::unique_ptr<TPDObject> theirs(
            TPDObject::CreateById(&TpdEditRow::staticMetaObject, second(), TObjectID::fromInt(3)));
        theirs->setProperty("Kod", QStringLiteral("c2"));
        // This is the owner the row already had, so finding "ADMIN" at the end means that "PETROV"
        // was not written over it.
        theirs->setProperty("Owner", QStringLiteral("ADMIN"));
        theirs->Save();
        // the test rows' mapper writes no change time: it is stamped as the application's mappers do
        std::unique_ptr<TSDQuery> stamp(second()->NewQuery());
        second()->ExecSQL(stamp.get(),
            QStringLiteral("update edit_rows set changetime = current_timestamp where edit_row_id = %1").arg(3),
            nullptr, nullptr);
        // The other change has to be committed before the command runs. Left open, it would hold
        // the row, and the test would meet a lock instead of a row that is newer than the list.
        second()->Commit();
    }
    env->clearMessages();
    chosen = QStringLiteral("PETROV");
    form->MenuItem(QStringLiteral("miChangeOwner"))->trigger();
    QCOMPARE(env->messages(), QStringList{QStringLiteral("Запись изменена другим пользователем")});
    QCOMPARE(plain(QStringLiteral("select kod from edit_rows where name = ?"), {QStringLiteral("Гамма")}).toString(),
             QStringLiteral("c2"));
    QCOMPARE(plainOwner(QStringLiteral("Гамма")), QStringLiteral("ADMIN"));
    // "Альфа" was selected as well and nobody else changed it, so its old owner shows that one
    // refused row stops the change for the whole selection.
    QCOMPARE(plainOwner(QStringLiteral("Альфа")), QStringLiteral("ADMIN"));
    // the rows it held are let go
    std::unique_ptr<TPDObject> theirs(TPDObject::CreateById(&TpdEditRow::staticMetaObject, second(), TObjectID::fromInt(1)));
    // Row 1 is "Альфа", the selected row without a conflict. A result of 0 means that the second
    // attachment obtained the lock, so the form's session no longer holds the row.
    QCOMPARE(theirs->Lock(), 0);
    // Gives up the lock this test has just taken.
    second()->Rollback();
}

void TestListAdmin::settingsBooksAreFiltered()
{
    TParamsDBGrid params;
    auto form = open(params);
    QString name;
    // Fills "name" by reference; the first two books are expected to be filtered by exactly this
    // text.
    form->GetSettingsName(name);
    form->MenuItem(QStringLiteral("miColumnSettings"))->trigger();
    form->MenuItem(QStringLiteral("miVGridSettings"))->trigger();
    form->ShowPDExecute();
    // The requests are recorded in the order of the three commands above, so index 0 is the column
    // settings, 1 the VGrid settings and 2 the call of ShowPDExecute().
    QCOMPARE(choosers.size(), 3);
    QCOMPARE(choosers.at(0).NodeNum, 6115);
    QCOMPARE(choosers.at(1).NodeNum, 6123);
    QCOMPARE(choosers.at(2).NodeNum, 6113);
    for (const TNsiChoice &c : std::as_const(choosers))
        QCOMPARE(c.KeyFields, QStringLiteral("ID"));
    QCOMPARE(choosers.at(0).ListParam.toString(), name);
    QCOMPARE(choosers.at(1).ListParam.toString(), name);
    // This book takes three filter values instead of one, and their order counts: the class of the
    // rows, the class of the form, the number of the tree node.
    QCOMPARE(choosers.at(2).ListParam.toList(),
             (QVariantList{QStringLiteral("TpdEditRow"), QStringLiteral("TFormAdminList"), form->GetTreeNum()}));
}

void TestListAdmin::localizeTakesTheResourceTexts()
{
    TParamsDBGrid params;
    auto form = open(params);
    // The Russian caption is checked first, so that the English one below can be put down to the
    // call of Localize().
    QCOMPARE(form->Action(QStringLiteral("aRefresh"))->text(), QStringLiteral("Обновить"));
    form->Localize();
    QCOMPARE(form->Action(QStringLiteral("aRefresh"))->text(), QStringLiteral("Refresh"));
    QCOMPARE(form->Action(QStringLiteral("aRefresh"))->toolTip(), QStringLiteral("Load data from database"));
    // The comparison is exact, down to the two spaces between the words.
    QCOMPARE(form->Action(QStringLiteral("aListPrev"))->toolTip(), QStringLiteral("Previous  bookmark"));
    QCOMPARE(form->MenuItem(QStringLiteral("miColumnSettings"))->text(), QStringLiteral("Culumns customization"));
    QCOMPARE(form->MenuItem(QStringLiteral("pmMultiSelect"))->text(), QStringLiteral("Multiselect"));
    // Localize() reaches the grid as well as the actions and menu items: this column was created
    // with the caption "Наименование".
    QCOMPARE(form->DBGrid()->column(0).caption, QStringLiteral("Num"));
}

// Supplies main() with the application object that the widgets need. The moc file is included
// after it because the Q_OBJECT classes are defined in this source file and not in a header.
QTEST_MAIN(TestListAdmin)
#include "tst_list_admin.moc"
