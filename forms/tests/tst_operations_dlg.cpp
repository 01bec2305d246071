// The record operations helpers on a real database: the helper of the second family with and
// without a list form, in column-file mode, on a form of another session; the rights and lock
// steps; cancelled inserts and copies without a transaction; the first-family helper on its list
// form; the dataset helper.
#include "edit_test_dialog.h"
#include "list_form_fixture.h"

#include <forms/lists/brx_db_grid.h>
#include <forms/lists/form_base_cx_operations_dlg.h>
#include <forms/lists/form_base_db_grid.h>
#include <forms/lists/form_operations_dlg.h>
#include <forms/lists/form_operations_dlg_ext.h>
#include <forms/base/params_edit.h>

#include <core/base/fw_ids.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>
#include <core/sql/sd_query_model.h>
#include <core/sql/sql_factory.h>
#include <core/system/form_pd_nsi.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_condition.h>
#include <core/system/sys_pd_tree.h>

#include <QAction>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

using namespace zelmar::testing;

// The edit dialog of the operations.
using TFormOpsDialog = TFormStoringEditRowDialog;

// A list form of the second family as the helper sees it.
class StandInCxForm : public ICxOperationsListForm
{
public:
    // The session decides where a helper bound to this form works: a test that puts the second
    // session here gets its record stored through that one.
    TDMSession *ListSession() const override { return session; }
    TPDClass ListPDClass() const override { return &TpdEditRow::staticMetaObject; }
    // Column-file mode follows from the pointer alone. Leave sql null for a form over a domain
    // list, set it to make the helper work on the query.
    bool UsesColumnFile() const override { return sql != nullptr; }
    bool CanChangeRecord() override
    {
        // Counting the requests lets a test prove that an operation did not ask for rights at all,
        // which the returned answer alone could not show.
        ++rightsAsked;
        return mayChange;
    }
    bool CheckInsertRight() override { return true; }
    void RefreshList() override
    {
        // The count goes up in both modes, but a query is run again only in column-file mode.
        // Without the requery the model would keep its old rows and a newly inserted record could
        // not be found in it.
        ++refreshed;
        if (sql)
            sql->Requery();
    }
    bool CheckObjectStateCx(int state) override { return TFormBaseDB::CheckObjectState(state); }

    TDMSession *session = nullptr;
    // Not owned. The tests declare the model before the form, so it outlives the form that points
    // at it.
    TSDQueryModel *sql = nullptr;
    bool mayChange = true;
    int rightsAsked = 0;
    int refreshed = 0;
};

// A reference book derived directly from the reference-book base, and one a level below it.
class TpdOpsNsi : public TpdBaseNsi
{
    Q_OBJECT
public:
    // Q_INVOKABLE makes the constructor reachable through the meta-object, which matters because
    // the test hands the class over only as a TPDClass.
    Q_INVOKABLE explicit TpdOpsNsi(TFWObject *owner = nullptr) : TpdBaseNsi(owner) {}
};

// The extra level is the whole point of this class: it still is a TpdBaseNsi, but its immediate
// parent is not, so it separates a check of the direct parent from a plain inheritance check.
class TpdOpsNsiDeep : public TpdOpsNsi
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdOpsNsiDeep(TFWObject *owner = nullptr) : TpdOpsNsi(owner) {}
};

// The PDClass class info names the record class. A first-family helper takes its own PDClass from
// here when SetGrid is called, so a test using SetGrid need not assign it.
class TFormOpsList : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdEditRow")
public:
    Q_INVOKABLE explicit TFormOpsList(QWidget *owner = nullptr, const QString &keySuffix = QString())
        : TFormBaseDBGrid(owner, keySuffix)
    {
        DBGrid()->addColumn(QStringLiteral("Name"), QStringLiteral("Наименование"), GridColumnKind::Text, 160);
    }
};

namespace {

// What the dialog was opened with and how it is answered.
struct DialogAnswer
{
    // No real edit mode is expected to be -1 here; the value stays when the dialog was not
    // reached, so a later comparison of the mode fails visibly.
    int mode = -1;
    bool shown = false;
    QString typed; // empty cancels
    // An invalid variant, the default, leaves the dialog's own extra value alone. Any valid one is
    // put into the dialog before it is confirmed or cancelled.
    QVariant leaveExtra;
    QString screenshot;
    QString question; // asked on cancel
};

// Call this before the operation that opens the dialog, since that operation blocks until the
// dialog closes. The answer is captured by reference and filled in while the dialog is up, so it
// must outlive the operation.
void answerDialog(DialogAnswer &answer)
{
    answerModal([&answer](QWidget *w) {
        auto *form = qobject_cast<TFormOpsDialog *>(w);
        if (!form) {
            auto *box = qobject_cast<QMessageBox *>(w);
            qWarning("not the dialog: %s %s", w->metaObject()->className(), box ? qPrintable(box->text()) : "");
            // An unexpected dialog is closed with 2, which is neither Accepted (1) nor Rejected
            // (0). The modal loop ends and the test fails on its checks instead of hanging.
            if (auto *dialog = qobject_cast<QDialog *>(w))
                dialog->done(2);
            return;
        }
        // Set only once the window is known to be the edit dialog, so a message box in its place
        // leaves shown false.
        answer.shown = true;
        answer.mode = form->GetEditMode();
        // Done before the choice between OK and Cancel, so a cancelled dialog also holds a changed
        // extra value and a test can check that the helper ignores it.
        if (answer.leaveExtra.isValid())
            form->SetExtraValue(answer.leaveExtra);
        if (!answer.screenshot.isEmpty())
            saveScreenshot(form, answer.screenshot);
        if (answer.typed.isEmpty()) {
            // Cancelling a changed record asks whether to save it, which the dialog's box does;
            // without the question the dialog refuses to close until OK succeeds.
            form->skipSave = false;
            // The inner handler can run after the dialog has closed and been deleted, because a
            // question is not certain to appear. The guarded pointer then reads as null where a
            // raw one would dangle.
            QPointer<TFormOpsDialog> dialog(form);
            // Has to be armed before the click on Cancel: the click does not return while the
            // question box is open.
            answerModal(
                [dialog, &answer](QWidget *modal) {
                    auto *box = qobject_cast<QMessageBox *>(modal);
                    // Only a message box whose parent is this very dialog counts as the question.
                    // Other modal windows are left untouched, and question stays empty.
                    if (!box || !dialog || box->parentWidget() != dialog)
                        return;
                    answer.question = box->text();
                    // No discards the changes, so the dialog closes without saving.
                    box->button(QMessageBox::No)->click();
                },
                1000);
            form->btnCancel()->click();
            return;
        }
        // typed as the user does (insert counts as an edit; key clicks know only ASCII)
        QLineEdit *line = form->edName->findChild<QLineEdit *>();
        // findChild looks at descendants and not at the widget itself, so this covers the case
        // where edName is the line edit rather than a container around one.
        if (!line)
            line = qobject_cast<QLineEdit *>(form->edName);
        line->setFocus();
        // Moves the cursor to the end and drops any selection. QLineEdit::insert replaces selected
        // text, so without this a selected name could be overwritten; with it "Бета" and the typed
        // "!" give "Бета!".
        line->end(false);
        line->insert(answer.typed);
        form->btnOk()->click();
    });
}

// Answers the next message box with OK and keeps its text.
void answerBox(QString &text)
{
    // Like answerDialog, this must be armed before the call that shows the box, and the string
    // must live until the box closes. The string stays empty if something other than a message box
    // turns up.
    answerModal([&text](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box) {
            qWarning("not a message box: %s", w->metaObject()->className());
            if (auto *dialog = qobject_cast<QDialog *>(w))
                dialog->done(2);
            return;
        }
        text = box->text();
        box->accept();
    });
}

} // namespace

// QObject has to be the first base for moc. Qt Test runs init before and cleanup after each test
// slot, so the slots share no rows and may run in any order; the list and dataset members belong
// to a single slot's run.
class TestOperationsDlg : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestOperationsDlg()
        : ListFormFixture(QStringLiteral("ops-plain"))
    {
    }

private Q_SLOTS:
    void init()
    {
        // Two rows are the starting point for the counts in the tests: one successful insert makes
        // 3. The names leave room for "Альфа" to sort before both and "Дельта" after both.
        QVERIFY2(makeEnv({{QStringLiteral("Бета"), QStringLiteral("b")}, {QStringLiteral("Гамма"), QStringLiteral("c")}}),
                 qPrintable(env->errorString()));
    }
    void cleanup()
    {
        // The dataset holds a raw pointer to the list, and the list was created on a session of
        // the environment, so they go in the order dataset, list, environment.
        dataset.reset();
        list.reset();
        dropEnv();
    }

    void withoutFormAppendsAndReloadsTheDataset();
    void columnFileModeRequeriesAndStandsOnTheSavedId();
    void editRefusedByRightsTakesNoLock();
    void lockedRowIsNotEdited();
    void formOfASecondSessionCommitsThatSession();
    void viewChecksNeitherRightsNorLock();
    void firstFamilyOnItsListForm();
    void onlyADirectReferenceBookChildTakesTheNodeState();
    void datasetHelperRefreshesAndLocates();
    void cancelledInsertAndCopyWithoutTransactionLeaveNoRow();

private:
    // The name goes into the quoted SQL literal as it is, so it must not contain an apostrophe.
    int storedCount(const QString &name)
    {
        return plain(QStringLiteral("select count(*) from edit_rows where name = '%1'").arg(name)).toInt();
    }
    // A domain-list dataset over every row of the table, ordered by id.
    void openList()
    {
        // The condition is true for every row and is there to carry the order by clause. Ordering
        // by id makes row 0 the first stored record, "Бета", which the tests rely on when they
        // select it by index.
        list.reset(TPDList::CreateWhere(session(), QStringLiteral("1=1 order by edit_row_id"),
                                        &TpdEditRow::staticMetaObject));
        dataset = std::make_unique<TPDListDataset>();
        // Passes a plain pointer; the list member remains the owner. The list has to be attached
        // before Open.
        dataset->SetPDList(list.get());
        dataset->Open();
    }
    // Needs openList first, because the helper takes the dataset pointer at construction. The null
    // second argument means there is no SQL model, so the helper works on the domain list. Rights
    // are not covered until a test attaches a form.
    TCxOperationsDlg cxHelper()
    {
        TCxOperationsDlg helper(dataset.get(), nullptr);
        helper.DialogClass = &TFormOpsDialog::staticMetaObject;
        helper.PDClass = &TpdEditRow::staticMetaObject;
        return helper;
    }

    std::unique_ptr<TPDList> list;
    std::unique_ptr<TPDListDataset> dataset;
};

void TestOperationsDlg::withoutFormAppendsAndReloadsTheDataset()
{
    openList();
    TCxOperationsDlg helper = cxHelper();
    // There is no form to ask, so the session has to come from the dataset.
    QCOMPARE(helper.GetSession(), static_cast<TDMSession *>(session()));
    QVERIFY(!helper.UsesSqlDataset());
    helper.ExtraValue = 7;

    // Designated initializers must follow the order of the fields in DialogAnswer. The extra value
    // starts at 7 in the helper and the dialog leaves 8, so the 8 checked below can only have come
    // back from the dialog.
    DialogAnswer answer{.typed = QStringLiteral("Дельта"), .leaveExtra = 8, .screenshot = QStringLiteral("operations_insert")};
    answerDialog(answer);
    QVERIFY(helper.InsertRecord());
    QCOMPARE(answer.mode, int(TParamsEdit::mdInsert));
    QCOMPARE(helper.ExtraValue, QVariant(8)); // the value the dialog left is offered to the next
    QCOMPARE(dataset->RecordCount(), 3);
    // a cancelled dialog leaves the extra value as it was
    DialogAnswer cancelled{.leaveExtra = 9};
    answerDialog(cancelled);
    QVERIFY(!helper.InsertRecord());
    QVERIFY(cancelled.shown);
    QCOMPARE(helper.ExtraValue, QVariant(8));
    QCOMPARE(dataset->RecordCount(), 3);
    // The cancelled insert must not move the cursor either: it still stands on the record added by
    // the first insert.
    QCOMPARE(dataset->GetCurrentObject()->property("Name").toString(), QStringLiteral("Дельта"));

    // Row 0 is "Бета" by id order. The edit turns it into "Бета!", and the copy that follows
    // starts from that edited record, giving "Бета!2" and a count of 3 + 1 = 4.
    dataset->SetCurrentRow(0);
    DialogAnswer edit{.typed = QStringLiteral("!")};
    answerDialog(edit);
    QVERIFY(helper.EditRecordResult());
    QCOMPARE(edit.mode, int(TParamsEdit::mdEdit));
    QCOMPARE(dataset->GetCurrentObject()->property("Name").toString(), QStringLiteral("Бета!"));

    // the copy opens in copy mode and joins the list
    DialogAnswer copy{.typed = QStringLiteral("2")};
    answerDialog(copy);
    QVERIFY(helper.CopyRecord());
    QCOMPARE(copy.mode, int(TParamsEdit::mdCopy));
    QCOMPARE(dataset->RecordCount(), 4);
    QCOMPARE(dataset->GetCurrentObject()->property("Name").toString(), QStringLiteral("Бета!2"));
}

void TestOperationsDlg::columnFileModeRequeriesAndStandsOnTheSavedId()
{
    // The query must outlive the model opened over it, so it is declared first. Ordering by name
    // rather than id means a new or renamed record can land anywhere, so finding the right row by
    // position would not work.
    std::unique_ptr<TSDQuery> query(session()->NewQuery());
    query->SetSQL(QStringLiteral("select edit_row_id as ID, name as NAME from edit_rows order by name"));
    TSDQueryModel sql;
    sql.Open(query.get());
    StandInCxForm form;
    form.session = session();
    form.sql = &sql;
    TCxOperationsDlg helper(nullptr, &sql);
    helper.DialogClass = &TFormOpsDialog::staticMetaObject;
    // PDClass is deliberately not assigned here: attaching the form has to supply it from
    // ListPDClass, which the next check confirms.
    helper.SetCxGrid(&form);
    QCOMPARE(helper.PDClass, &TpdEditRow::staticMetaObject);
    QVERIFY(helper.UsesSqlDataset());

    // "Альфа" sorts first; the cursor goes to it after the query ran again
    DialogAnswer answer{.typed = QStringLiteral("Альфа")};
    answerDialog(answer);
    QVERIFY(helper.InsertRecord());
    QCOMPARE(form.refreshed, 1);
    QCOMPARE(sql.RecordCount(), 3);
    QCOMPARE(sql.FieldByName(QStringLiteral("NAME")).toString(), QStringLiteral("Альфа"));
    // Read while the cursor stands on the new row, and kept to show at the end that the two
    // operations stood on different records.
    const TObjectID inserted = helper.GetCurrentID();

    // The order is now "Альфа", "Бета", "Гамма", so this moves the cursor from the first row to
    // the last. The edit then has to return to this row after the query is run again.
    sql.Locate(QStringLiteral("NAME"), QStringLiteral("Гамма"));
    const TObjectID gamma = helper.GetCurrentID();
    DialogAnswer edit{.typed = QStringLiteral("!")};
    answerDialog(edit);
    QVERIFY(helper.EditRecord());
    QCOMPARE(form.refreshed, 2);
    // The name has changed by now, so the same id shows that the row was found again by its key
    // and not by its old text.
    QCOMPARE(helper.GetCurrentID(), gamma);
    QCOMPARE(sql.FieldByName(QStringLiteral("NAME")).toString(), QStringLiteral("Гамма!"));
    QVERIFY(inserted != gamma);
}

void TestOperationsDlg::editRefusedByRightsTakesNoLock()
{
    openList();
    StandInCxForm form;
    form.session = session();
    form.mayChange = false;
    TCxOperationsDlg helper = cxHelper();
    helper.SetCxGrid(&form);
    helper.UseTransactions = true;
    // Ends any transaction left on this session by loading the list, so the edit attempt starts
    // from a committed state.
    session()->Commit();

    QString shown;
    answerBox(shown);
    // Created after the list is loaded, so the statements examined below are those of the edit
    // attempt and not of the setup.
    StatementLog log;
    DialogAnswer never;
    QVERIFY(!helper.EditRecord());
    QCOMPARE(shown, QStringLiteral("Нет прав на редактирование данной записи"));
    QVERIFY(!never.shown);
    for (const QString &text : log.texts)
        QVERIFY2(!text.contains(QStringLiteral("with lock"), Qt::CaseInsensitive), qPrintable(text));
    // the other attachment may lock the row: this one took no lock
    std::unique_ptr<TPDObject> theirs(TPDObject::CreateById(&TpdEditRow::staticMetaObject, second(), TObjectID::fromInt(1)));
    // Lock returns 0 when the lock was obtained. This complements the search through the statement
    // texts: the row is shown to be free from another attachment's point of view.
    QCOMPARE(theirs->Lock(), 0);
}

void TestOperationsDlg::lockedRowIsNotEdited()
{
    openList();
    TCxOperationsDlg helper = cxHelper();
    helper.UseTransactions = true;
    // Id 1 is the record the freshly opened list stands on, so the second session holds exactly
    // the row the helper is about to edit.
    std::unique_ptr<TPDObject> theirs(TPDObject::CreateById(&TpdEditRow::staticMetaObject, second(), TObjectID::fromInt(1)));
    // A precondition of the test: if this lock were not obtained, the refusal below would prove
    // nothing.
    QCOMPARE(theirs->Lock(), 0);
    QString shown;
    answerBox(shown);
    QVERIFY(!helper.EditRecord());
    QCOMPARE(shown, QStringLiteral("Запись заблокирована другим пользователем"));
}

void TestOperationsDlg::cancelledInsertAndCopyWithoutTransactionLeaveNoRow()
{
    openList();
    TCxOperationsDlg helper = cxHelper();
    // With no transaction there is no rollback to remove a row stored while the dialog was open,
    // so an unchanged count has to come from the helpers themselves.
    helper.UseTransactions = false;
    const int before = CountEditRows(session());
    struct Case
    {
        const char *name;
        // The lambdas capture the helpers by reference, so all of the helpers are declared before
        // the list of cases and outlive it.
        std::function<bool()> run;
    };
    TFormOpsList listForm;
    std::unique_ptr<TSDQuery> query(session()->NewQuery());
    query->SetSQL(QStringLiteral("select edit_row_id as ID, name as NAME from edit_rows order by name"));
    TSDQueryModel sql;
    sql.Open(query.get());
    TOperationsDlgExt ext(&sql);
    ext.DialogClass = &TFormOpsDialog::staticMetaObject;
    ext.ListForm = &listForm;
    ext.PDClass = &TpdEditRow::staticMetaObject;
    TOperationsDlg first;
    // No grid is set on this helper, so its dataset, dialog class and record class are all
    // assigned by hand.
    first.Dataset = dataset.get();
    first.DialogClass = &TFormOpsDialog::staticMetaObject;
    first.PDClass = &TpdEditRow::staticMetaObject;
    // Insert and Copy report through Result instead of returning a value. It starts as true so
    // that false afterwards shows the cancel was recorded; the copy case sets it to true again
    // because the insert case before it has left it false.
    first.Result = true;
    const QList<Case> cases = {
        {"second-family insert", [&] { return helper.InsertRecord(); }},
        {"second-family copy", [&] { return helper.CopyRecord(); }},
        {"dataset helper insert", [&] { return ext.InsertRecord(); }},
        {"first-family insert", [&] { first.Insert(); return first.Result; }},
        {"first-family copy", [&] { first.Result = true; first.Copy(); return first.Result; }},
    };
    for (const Case &c : cases) {
        // A fresh answer for each case, with nothing typed, means Cancel. It also keeps shown and
        // question from carrying over from the previous case.
        DialogAnswer cancel;
        answerDialog(cancel);
        QVERIFY2(!c.run(), c.name);
        QVERIFY2(cancel.shown, c.name);
        // nothing was typed into the new record: Cancel closes without asking
        QVERIFY2(cancel.question.isEmpty(), qPrintable(QLatin1String(c.name) + QStringLiteral(": ") + cancel.question));
        QVERIFY2(CountEditRows(session()) == before, c.name);
    }
}

void TestOperationsDlg::formOfASecondSessionCommitsThatSession()
{
    StandInCxForm form;
    form.session = second();
    // With neither a dataset nor a model, the form is the only source of the session, and its null
    // sql keeps column-file mode off.
    TCxOperationsDlg helper(nullptr, nullptr);
    helper.DialogClass = &TFormOpsDialog::staticMetaObject;
    helper.SetCxGrid(&form);
    helper.UseTransactions = true;
    QCOMPARE(helper.GetSession(), static_cast<TDMSession *>(second()));

    DialogAnswer answer{.typed = QStringLiteral("Эпсилон")};
    answerDialog(answer);
    QVERIFY(helper.InsertRecord());
    // The two checks work together: the transaction is closed, and the row exists, so it was ended
    // by a commit and not by a rollback.
    QVERIFY(!second()->InTransaction());
    QCOMPARE(storedCount(QStringLiteral("Эпсилон")), 1);

}

void TestOperationsDlg::viewChecksNeitherRightsNorLock()
{
    openList();
    StandInCxForm form;
    form.session = session();
    // Both obstacles to an edit are set up at once, refused rights here and a foreign lock on row
    // 1 below. Viewing has to get past both.
    form.mayChange = false;
    TCxOperationsDlg helper = cxHelper();
    helper.SetCxGrid(&form);
    std::unique_ptr<TPDObject> theirs(TPDObject::CreateById(&TpdEditRow::staticMetaObject, second(), TObjectID::fromInt(1)));
    QCOMPARE(theirs->Lock(), 0);
    // the object held in memory is shown, not the stored row
    dataset->GetCurrentObject()->setProperty("Name", QStringLiteral("В памяти"));
    QString name;
    int viewMode = -1;
    answerModal([&](QWidget *w) {
        auto *dialog = qobject_cast<TFormOpsDialog *>(w);
        if (!dialog) {
            qobject_cast<QDialog *>(w)->done(2);
            return;
        }
        viewMode = dialog->GetEditMode();
        // The text is read from the dialog's field while it is open. The changed name was only set
        // as a property and not saved, so seeing it proves the row was not read again from the
        // database.
        name = dialog->edName->text();
        dialog->btnCancel()->click();
    });
    helper.ViewRecord();
    QCOMPARE(viewMode, int(TParamsEdit::mdView));
    QCOMPARE(name, QStringLiteral("В памяти"));
    QCOMPARE(form.rightsAsked, 0);
}

void TestOperationsDlg::firstFamilyOnItsListForm()
{
    openList();
    TFormOpsList listForm;
    TOperationsDlg helper;
    helper.Dataset = dataset.get();
    helper.DialogClass = &TFormOpsDialog::staticMetaObject;
    // The dataset is given separately; what SetGrid adds is the link to the form and, through its
    // class info, the record class checked next.
    helper.SetGrid(&listForm);
    QCOMPARE(helper.PDClass, &TpdEditRow::staticMetaObject);
    helper.UseTransactions = true;

    DialogAnswer answer{.typed = QStringLiteral("Дзета")};
    answerDialog(answer);
    helper.Insert();
    QVERIFY(helper.Result);
    QCOMPARE(answer.mode, int(TParamsEdit::mdInsert));
    QCOMPARE(storedCount(QStringLiteral("Дзета")), 1);
    QCOMPARE(dataset->GetCurrentObject()->property("Name").toString(), QStringLiteral("Дзета"));

    // the first family's copy opens the dialog as an insert
    DialogAnswer copy{.typed = QStringLiteral("2")};
    answerDialog(copy);
    // Copies the record the insert left current, "Дзета", so typing "2" at the end stores
    // "Дзета2".
    helper.Copy();
    QVERIFY(helper.Result);
    QCOMPARE(copy.mode, int(TParamsEdit::mdInsert));
    QCOMPARE(storedCount(QStringLiteral("Дзета2")), 1);

    dataset->SetCurrentRow(0);
    DialogAnswer edit{.typed = QStringLiteral("!")};
    answerDialog(edit);
    helper.Edit();
    QVERIFY(helper.Result);
    QCOMPARE(storedCount(QStringLiteral("Бета!")), 1);

}

void TestOperationsDlg::datasetHelperRefreshesAndLocates()
{
    TFormOpsList listForm;
    std::unique_ptr<TSDQuery> query(session()->NewQuery());
    query->SetSQL(QStringLiteral("select edit_row_id as ID, name as NAME from edit_rows order by name"));
    TSDQueryModel sql;
    sql.Open(query.get());
    QAction refresh;
    int refreshed = 0;
    // Stands in for a list's refresh command. Triggering the action both counts the call and runs
    // the query again, so the helper can find a new row only after going through it.
    QObject::connect(&refresh, &QAction::triggered, [&] {
        ++refreshed;
        sql.Requery();
    });
    TOperationsDlgExt ext(&sql, &refresh);
    ext.DialogClass = &TFormOpsDialog::staticMetaObject;
    ext.ListForm = &listForm;
    ext.PDClass = &TpdEditRow::staticMetaObject;
    ext.ExtraValue = 1;

    DialogAnswer answer{.typed = QStringLiteral("Альфа"), .leaveExtra = 2};
    answerDialog(answer);
    QVERIFY(ext.InsertRecord());
    QCOMPARE(refreshed, 1);
    QCOMPARE(ext.ExtraValue, QVariant(2));
    // "Альфа" sorts first, but the helper must have searched for it after the refresh.
    QCOMPARE(sql.FieldByName(QStringLiteral("NAME")).toString(), QStringLiteral("Альфа"));

    sql.Locate(QStringLiteral("NAME"), QStringLiteral("Гамма"));
    DialogAnswer edit{.typed = QStringLiteral("!")};
    answerDialog(edit);
    QVERIFY(ext.EditRecord());
    QCOMPARE(refreshed, 2);
    QCOMPARE(sql.FieldByName(QStringLiteral("NAME")).toString(), QStringLiteral("Гамма!"));

    // Nothing typed means the view is closed with Cancel. The refresh count stays at 2, since
    // viewing changes no data.
    DialogAnswer view;
    answerDialog(view);
    ext.ViewRecord();
    QCOMPARE(view.mode, int(TParamsEdit::mdView));
    QCOMPARE(refreshed, 2);
}

void TestOperationsDlg::onlyADirectReferenceBookChildTakesTheNodeState()
{
    // node 1001 has a first state for inserted records, node 1000 none
    auto *state = new TpdCondition(session());
    state->SetTreeNum(1001);
    state->SetName(QStringLiteral("Новая"));
    state->TypeCondition()->SetValueIndex(TpdCondition::RoleInsert);
    state->TypeObject()->SetValueIndex(TpdCondition::KindRefBook);
    state->Save();
    // The state is saved and committed before the cases run, so its id is known when the table is
    // built and the row is available to the lookup.
    session()->Commit();
    // The state each object already has before the call. Cases that must not take the node's state
    // expect exactly this 77 to survive.
    const TObjectID own = TObjectID::fromInt(77);
    struct Case
    {
        const char *name;
        TPDClass cls;
        // 0 stands for no node at all and is turned into a null pointer below; it is not looked
        // up.
        int node;
        TObjectID expected;
    };
    const QList<Case> cases = {
        {"direct child, node with a state", &TpdOpsNsi::staticMetaObject, 1001, state->GetID()},
        {"direct child, node without a state", &TpdOpsNsi::staticMetaObject, 1000, own},
        {"two levels below", &TpdOpsNsiDeep::staticMetaObject, 1001, own},
        {"no node", &TpdOpsNsi::staticMetaObject, 0, own},
    };
    for (const Case &c : cases) {
        std::unique_ptr<TPDObject> object = zelmar::operations::NewObject(c.cls, session());
        // The cast is unchecked and relies on the table listing only classes derived from
        // TpdBaseNsi.
        auto *nsi = static_cast<TpdBaseNsi *>(object.get());
        nsi->SetConditionID(own);
        TpdTree *node = c.node ? FindTreeNodeByNum(c.node, QString()) : nullptr;
        // A node that is named must be found. Otherwise the case of node 1000 would run with a
        // null node and pass as if it were the case without one.
        QVERIFY2(!c.node || node, c.name);
        zelmar::operations::GiveNsiState(object.get(), node);
        // For the direct child on node 1001, 77 is replaced by the id of the saved state. On node
        // 1000 there is no state to give, one level deeper the class does not qualify, and without
        // a node nothing can be looked up, so 77 remains.
        QVERIFY2(nsi->ConditionID() == c.expected, c.name);
    }
}

// Creates the application object the dialogs need and runs the slots. The moc output is included
// below because the Q_OBJECT classes are declared in this source file and not in a header.
QTEST_MAIN(TestOperationsDlg)
#include "tst_operations_dlg.moc"
