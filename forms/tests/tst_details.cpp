// One record through a given edit dialog (rights, lock, transaction, list update) and the
// property-sheet detail dialog, on a real database.
#include "edit_test_dialog.h"
#include "edit_test_domain.h"
#include "forms_testing.h"

#include <forms/lists/dlg_base_details.h>
#include <forms/base/params_edit.h>
#include <forms/lists/proc_operations_params.h>

#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_tree.h>

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace zelmar::testing;

namespace {

// One name for the separate connection that plain() reads through and cleanup() drops; both have
// to use the same one.
const QString DetailsPlain = QStringLiteral("details-plain");

} // namespace

// The edit dialog of the operations.
using TFormDetailsDialog = TFormStoringEditRowDialog;

// A detail dialog of two edits over one row's name and kod.
class TdlgTestDetails : public TdlgBaseDetails
{
public:
    // Builds its single page inside pgcMain, which the base class supplies. The page needs no
    // explicit delete, since the Qt parent chain owns it and both edits.
    explicit TdlgTestDetails(TSDIBSession *session)
        : m_session(session)
    {
        auto *page = new QWidget(pgcMain);
        edName = new QLineEdit(page);
        edName->setObjectName(QStringLiteral("edName"));
        edName->setGeometry(10, 10, 200, 24);
        edKod = new QLineEdit(page);
        edKod->setObjectName(QStringLiteral("edKod"));
        edKod->setGeometry(10, 44, 200, 24);
        pgcMain->addTab(page, QStringLiteral("Запись"));
        pgcMain->setCurrentWidget(page);
        // textEdited fires for typing but not for setText, so filling the edits in LoadDetails
        // leaves the dialog unmodified.
        for (QLineEdit *e : {edName, edKod})
            connect(e, &QLineEdit::textEdited, this, [this] { SetModified(true); });
    }
    // Always loads row 1 and replaces any row held before. It has to run before SaveDetails, which
    // dereferences row without a check.
    void LoadDetails() override
    {
        row.reset(LoadEditRow(m_session, 1));
        edName->setText(row->Name());
        edKod->setText(row->Kod());
    }
    // Writes both edits back and counts the call. It does not commit; a test that expects the data
    // to be visible outside the session sets CommitOnSave.
    bool SaveDetails() override
    {
        ++saved;
        row->SetName(edName->text());
        row->SetKod(edKod->text());
        row->Save();
        return true;
    }
    QLineEdit *edName;
    QLineEdit *edKod;
    int saved = 0;
    // Null until LoadDetails runs. The tests keep the dialog on the stack, so this row is gone
    // before cleanup() destroys the session it was loaded from.
    std::unique_ptr<TpdEditRow> row;

private:
    // Borrowed from the test environment, never deleted here.
    TSDIBSession *m_session;
};

// Each test slot runs between init() and cleanup(), so each starts from the same two committed
// rows and may change them freely.
class TestDetails : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<FormsTestEnv>();
        QVERIFY2(env->isValid(), qPrintable(env->errorString()));
        MakeEditRows(env->session(), {{QStringLiteral("Альфа"), QStringLiteral("a")},
                                      {QStringLiteral("Бета"), QStringLiteral("b")}});
        // "Альфа" is another user's, "Бета" the administrator's own
        exec(QStringLiteral("update edit_rows set owner = 'PETROV'"));
        // Has to follow the update of all rows above, which would otherwise overwrite this owner.
        // Row 1 stays with PETROV, row 2 goes to ADMIN.
        exec(QStringLiteral("update edit_rows set owner = 'ADMIN' where edit_row_id = 2"));
        env->session()->Commit();
        // a node on which the user has no rights of his own
        env->addNode(env->testFolderId(), QStringLiteral("Записи"), 1007, QStringLiteral("TFormTestList"));
        // prepare() looks node 1007 up in the tree, so the reload comes after the node is added.
        env->reloadTree();
        // The order clause ties position to id: index 0 is row 1, index 1 is row 2. refusals()
        // computes its index from this, and Last() relies on it to reach row 2.
        list.reset(TPDList::CreateWhere(env->session(), QStringLiteral("1=1 order by edit_row_id"),
                                        &TpdEditRow::staticMetaObject));
        dataset = std::make_unique<TPDListDataset>();
        // The dataset gets a raw pointer while the unique_ptr keeps ownership, so the list must
        // outlive the dataset.
        dataset->SetPDList(list.get());
        dataset->Open();
    }
    // Tears down in reverse order of dependence: second attachment, dataset, list, plain
    // connection, and the environment with its session last.
    void cleanup()
    {
        if (other)
            other->Disconnect();
        delete other;
        // Cleared so that second() opens a fresh attachment in the next test instead of returning
        // a deleted one.
        other = nullptr;
        dataset.reset();
        list.reset();
        DropPlainConnection(DetailsPlain);
        env.reset();
    }

    void okEditUpdatesTheListAndCarriesTheExtraValue();
    void cancelledInsertLeavesNoRow();
    void viewChecksNeitherRightsNorLock();
    void refusals();
    void detailsOkWithoutChangeRollsBack();
    void detailsApplyFollowsModified();
    void detailsEnterInAnEditMovesOn();

private:
    // Runs in the environment's own session and leaves the commit to the caller;
    // detailsOkWithoutChangeRollsBack() depends on that.
    void exec(const QString &sql)
    {
        std::unique_ptr<TSDQuery> q(env->session()->NewQuery());
        env->session()->ExecSQL(q.get(), sql, nullptr, nullptr);
    }
    QVariant plain(const QString &sql) { return PlainValue(env->session(), DetailsPlain, sql); }
    // Opened on first use and then shared until cleanup(), so tests that need no competing lock
    // never open it.
    TSDIBSession *second()
    {
        if (!other)
            other = OpenSecondAttachment(env->session());
        return other;
    }
    // Fills what every mode needs. The caller still chooses the dataset's current row and, where
    // wanted, ExtraValue.
    void prepare(TProcOperationsParams &params, int mode)
    {
        params.Session = env->session();
        params.Mode = mode;
        params.Dataset = dataset.get();
        params.PDClass = &TpdEditRow::staticMetaObject;
        params.DialogClass = &TFormDetailsDialog::staticMetaObject;
        params.TreeNode = FindTreeNodeByNum(1007, QString());
    }

    std::unique_ptr<FormsTestEnv> env;
    TSDIBSession *other = nullptr;
    std::unique_ptr<TPDList> list;
    std::unique_ptr<TPDListDataset> dataset;
};

void TestDetails::okEditUpdatesTheListAndCarriesTheExtraValue()
{
    // Moves to row 2, the one owned by ADMIN.
    dataset->Last();
    TProcOperationsParams params;
    prepare(params, TParamsEdit::mdEdit);
    params.ExtraValue = 7;
    QVariant given;
    // The handler is set up before Execute(), because Execute() does not return while the modal
    // dialog is open. It writes to locals by reference, which are compared afterwards.
    answerModal([&](QWidget *w) {
        auto *dialog = qobject_cast<TFormDetailsDialog *>(w);
        QVERIFY(dialog);
        given = dialog->GetExtraValue();
        dialog->SetExtraValue(42);
        // edName may be a composite widget with a line edit inside or a line edit itself, so the
        // child search comes first and the cast is the fallback.
        QLineEdit *line = dialog->edName->findChild<QLineEdit *>();
        if (!line)
            line = qobject_cast<QLineEdit *>(dialog->edName);
        line->setFocus();
        // With everything selected, insert() replaces "Бета"; without it the new text would be
        // added to the old.
        line->selectAll();
        line->insert(QStringLiteral("Бета-2"));
        saveScreenshot(dialog, QStringLiteral("proc_operations_params_edit"));
        dialog->btnOk()->click();
    });
    QVERIFY(params.Execute());
    QCOMPARE(given.toInt(), 7);
    QCOMPARE(params.ExtraValue.toInt(), 42);
    // committed: another connection sees it; the list shows it on the same row
    QCOMPARE(plain(QStringLiteral("select name from edit_rows where edit_row_id = 2")).toString(),
             QStringLiteral("Бета-2"));
    QCOMPARE(dataset->FieldValue(QStringLiteral("Name")).toString(), QStringLiteral("Бета-2"));
    QCOMPARE(dataset->FieldValue(QStringLiteral("ID")).toInt(), 2);
}

void TestDetails::cancelledInsertLeavesNoRow()
{
    TProcOperationsParams params;
    prepare(params, TParamsEdit::mdInsert);
    bool inserting = false;
    answerModal([&](QWidget *w) {
        auto *dialog = qobject_cast<TFormDetailsDialog *>(w);
        QVERIFY(dialog);
        inserting = dialog->GetEditMode() == TParamsEdit::mdInsert;
        // the dialog stores the new row before the user gives up
        dialog->EditParams()->PDObject->setProperty("Name", QStringLiteral("Брошенная"));
        // Saving first makes the test stricter: Cancel has to undo a stored row, not merely avoid
        // creating one.
        dialog->EditParams()->PDObject->Save();
        dialog->btnCancel()->click();
    });
    QVERIFY(!params.Execute());
    QVERIFY(inserting);
    // The session itself would still see an uncommitted third row, so this count shows the insert
    // was undone. The next two check the committed data and the list.
    QCOMPARE(CountEditRows(env->session()), 2);
    QCOMPARE(plain(QStringLiteral("select count(*) from edit_rows")).toInt(), 2);
    QCOMPARE(dataset->RecordCount(), 2);
    QVERIFY(!env->session()->InTransaction());
}

void TestDetails::viewChecksNeitherRightsNorLock()
{
    // a user without rights on the node, the row another's and locked by the second attachment
    env->loginAs(env->user());
    std::unique_ptr<TPDObject> theirs(
        TPDObject::CreateById(&TpdEditRow::staticMetaObject, second(), TObjectID::fromInt(1)));
    // Zero means the lock was obtained. The object stays in scope until the test ends, so the row
    // is still held while the dialog opens.
    QCOMPARE(theirs->Lock(), 0);
    TProcOperationsParams params;
    prepare(params, TParamsEdit::mdView);
    int mode = -1;
    QString name;
    answerModal([&](QWidget *w) {
        auto *dialog = qobject_cast<TFormDetailsDialog *>(w);
        if (!dialog) {
            // Closes an unexpected window so that Execute() can return; the name comparison below
            // then fails instead of the test hanging.
            qobject_cast<QDialog *>(w)->done(2);
            return;
        }
        mode = dialog->GetEditMode();
        name = dialog->edName->text();
        dialog->btnCancel()->click();
    });
    // A view closed with Cancel returns false, just as a refusal could, so the captured mode and
    // name are what prove that the dialog opened.
    QVERIFY(!params.Execute());
    QCOMPARE(mode, int(TParamsEdit::mdView));
    QCOMPARE(name, QStringLiteral("Альфа"));
}

// A refusal arrives either as an exception or as a message box. Each case names the text expected
// from one and leaves the other empty, and in no case may the edit dialog open.
void TestDetails::refusals()
{
    struct Case
    {
        const char *name;
        int mode;
        bool asUser;
        bool lockedElsewhere;
        // Row id counted from 1; the dataset index is one less, so row 2 is selected as index 1.
        int row;
        const char *raised;
        const char *shown;
    };
    const Case cases[] = {
        {"insert without the right", TParamsEdit::mdInsert, true, false, 1, "Нет прав на добавление записи", ""},
        {"copy without the right", TParamsEdit::mdCopy, true, false, 1, "Нет прав на добавление записи", ""},
        {"another owner's record", TParamsEdit::mdEdit, true, false, 1, "Нет прав на редактирование данной записи", ""},
        {"a row locked elsewhere", TParamsEdit::mdEdit, false, true, 2, "", "Запись заблокирована другим пользователем"},
    };
    for (const Case &c : cases) {
        // Set on each pass, because the previous case may have left the other user logged in.
        env->loginAs(c.asUser ? env->user() : env->admin());
        std::unique_ptr<TPDObject> theirs;
        if (c.lockedElsewhere) {
            // This case edits the administrator's own row as the administrator, so the lock is the
            // only ground for refusal.
            theirs.reset(TPDObject::CreateById(&TpdEditRow::staticMetaObject, second(), TObjectID::fromInt(c.row)));
            QVERIFY2(theirs->Lock() == 0, c.name);
        }
        dataset->SetCurrentRow(c.row - 1);
        TProcOperationsParams params;
        prepare(params, c.mode);
        QString shown;
        bool dialogOpened = false;
        answerModal([&](QWidget *w) {
            if (auto *box = qobject_cast<QMessageBox *>(w)) {
                shown = box->text();
                box->accept();
                return;
            }
            dialogOpened = true;
            qobject_cast<QDialog *>(w)->done(2);
        }, 700);
        // Stays true if Execute() throws before assigning it. The check below therefore accepts
        // true only together with an exception text.
        bool answer = true;
        const QString raised = failureText([&] { answer = params.Execute(); });
        // Keeps events running while shown and dialogOpened, which the handler holds by reference,
        // are still in scope, so a late window is recorded before the checks.
        QTest::qWait(800);
        QVERIFY2(raised == QString::fromUtf8(c.raised), qPrintable(QStringLiteral("%1: %2").arg(c.name, raised)));
        QVERIFY2(shown == QString::fromUtf8(c.shown), qPrintable(QStringLiteral("%1: %2").arg(c.name, shown)));
        QVERIFY2(!answer || !raised.isEmpty(), c.name);
        QVERIFY2(!dialogOpened, c.name);
        // Ends this case's transaction, and the one holding the lock, before the next case. The
        // test on theirs also avoids opening the second attachment for nothing.
        env->session()->Rollback();
        if (theirs)
            second()->Rollback();
    }
}

void TestDetails::detailsOkWithoutChangeRollsBack()
{
    TdlgTestDetails dialog(env->session());
    dialog.LoadDetails();
    // something the dialog's session did and nobody asked to keep
    env->session()->BeforeExecute();
    // Left uncommitted in the session the dialog shares. It touches row 2 while the dialog shows
    // row 1, so the dialog itself remains unmodified.
    exec(QStringLiteral("update edit_rows set kod = 'zz' where edit_row_id = 2"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.btnOK->text(), QStringLiteral("Закрыть"));
    saveScreenshot(&dialog, QStringLiteral("dlg_base_details"));
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
    // OK on an unmodified dialog closes as accepted without calling SaveDetails; the pending 'zz'
    // must be gone and kod back to "b".
    QCOMPARE(dialog.saved, 0);
    QVERIFY(!env->session()->InTransaction());
    QCOMPARE(plain(QStringLiteral("select kod from edit_rows where edit_row_id = 2")).toString(), QStringLiteral("b"));
}

void TestDetails::detailsApplyFollowsModified()
{
    TdlgTestDetails dialog(env->session());
    // The read through the other connection after Apply depends on this commit.
    dialog.CommitOnSave = true;
    dialog.LoadDetails();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(!dialog.btnApply->isEnabled());
    QCOMPARE(dialog.btnOK->text(), QStringLiteral("Закрыть"));
    dialog.edName->setFocus();
    // setText leaves the cursor at the end, so the keys append: "Альфа" becomes "Альфа-x".
    QTest::keyClicks(dialog.edName, QStringLiteral("-x"));
    QVERIFY(dialog.Modified);
    QVERIFY(dialog.btnApply->isEnabled());
    QCOMPARE(dialog.btnOK->text(), QStringLiteral("&OK"));
    QTest::mouseClick(dialog.btnApply, Qt::LeftButton);
    QCOMPARE(dialog.saved, 1);
    QVERIFY(dialog.isVisible());
    QVERIFY(!dialog.btnApply->isEnabled());
    QCOMPARE(dialog.btnOK->text(), QStringLiteral("Закрыть"));
    // committed on save: another connection sees it
    QCOMPARE(plain(QStringLiteral("select name from edit_rows where edit_row_id = 1")).toString(),
             QStringLiteral("Альфа-x"));
    // OK after a change saves once more and closes
    QTest::keyClicks(dialog.edKod, QStringLiteral("q"));
    dialog.btnOK->setFocus();
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    // One save from Apply and one from OK, which shows that the second edit marked the dialog
    // modified again after Apply had reset it.
    QCOMPARE(dialog.saved, 2);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

// Return in a dialog commonly presses the default button. Here it must neither save nor close,
// only move the focus from edName to edKod.
void TestDetails::detailsEnterInAnEditMovesOn()
{
    TdlgTestDetails dialog(env->session());
    dialog.LoadDetails();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // QApplication::focusWidget() reports a widget only while a window of the application is
    // active, so the final check needs this.
    dialog.activateWindow();
    dialog.edName->setFocus();
    QTest::keyClicks(dialog.edName, QStringLiteral("1"));
    QTest::keyClick(dialog.edName, Qt::Key_Return);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.saved, 0);
    QCOMPARE(QApplication::focusWidget(), dialog.edKod);
}

QTEST_MAIN(TestDetails)
#include "tst_details.moc"
