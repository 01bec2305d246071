// The document dialog with a detail grid on a real database: the head's read-only switch, saving
// from the dialog, the administrator's button, the resource points and keys; the id value list;
// and OK of an edit dialog keeping the text typed into every edit.
#include "edit_test_dialog.h"
#include "edit_test_domain.h"
#include "forms_testing.h"

#include <forms/lists/brx_db_grid.h>
#include <forms/grid/grid_view.h>
#include <forms/lists/form_base_db_grid_dlg.h>
#include <forms/lists/form_base_eqgrid.h>
#include <forms/list_forms_registration.h>
#include <forms/base/form_base_mdi.h>
#include <forms/lists/join_prop_values.h>
#include <forms/controls/labeled_edits.h>
#include <forms/lists/nsi_select.h>
#include <forms/base/params_edit.h>

#include <core/base/fw_ids.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sd_kinds.h>

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabBar>
#include <QTest>
#include <QToolBar>

#include <core/sql/sd_query.h>

using namespace zelmar::testing;

// A document of the tests: the head shows one row of "edit_rows", the lines are the other rows.
class TFormTestDocument : public TFormBaseDBGridDlg
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdEditRow")
public:
    // Tests hand over only this class's staticMetaObject, and Q_INVOKABLE is what lets Qt run a
    // constructor through a meta-object. Without it the form could not be created that way.
    Q_INVOKABLE explicit TFormTestDocument(QWidget *owner = nullptr, const QString &keySuffix = QString())
        : TFormBaseDBGridDlg(owner, keySuffix)
    {
        setWindowTitle(QStringLiteral("Тестовый документ"));
        // The edits must fit the head panel, which documentDialogShowsHeadAndLines() expects to be
        // 145 high: the memo starts at 72 and is 60 high, so it ends at 132.
        edName = place<TbrxDBEditLabeled>("edName", QStringLiteral("Наименование"), QStringLiteral("Name"), 12);
        edKod = place<TbrxDBEditLabeled>("edKod", QStringLiteral("Код"), QStringLiteral("Kod"), 42);
        edNote = place<TbrxDBMemoLabeled>("edNote", QStringLiteral("Примечание"), QStringLiteral("Note"), 72, 60);
        DBGrid()->addColumn(QStringLiteral("Name"), QStringLiteral("Наименование"), GridColumnKind::Text, 200);
        DBGrid()->addColumn(QStringLiteral("Kod"), QStringLiteral("Код"), GridColumnKind::Text, 80);
        // Row 1 is the head, so it is kept out of the lines. Of the three rows made by init() the
        // grid then shows two, the RowCount() the tests expect. A test that opens another row as
        // the head would need another condition.
        WhereHook = [](TFormBaseDBGrid *) { return QStringLiteral("edit_row_id <> 1"); };
        ClientArea()->setMinimumSize(560, 380);
    }
    // Returns the answer preset by the test and counts the calls, so a test can tell a refused
    // save from one that never asked.
    bool Validate() override
    {
        ++validated;
        return valid;
    }

    TbrxDBEditLabeled *edName;
    TbrxDBEditLabeled *edKod;
    TbrxDBMemoLabeled *edNote;
    bool valid = true;
    int validated = 0;

private:
    // A template because the line edit and the memo share these setters but are used here as
    // separate types. The parent is PanelHead(), which makes the control part of the head, and the
    // data comes from DatasetHead(), not from the grid's rows.
    template <typename Edit>
    Edit *place(const char *name, const QString &caption, const QString &field, int top, int height = 22)
    {
        auto *edit = new Edit(PanelHead());
        edit->setObjectName(QLatin1String(name));
        edit->setGeometry(130, top, 260, height);
        edit->EditLabel()->setText(caption);
        edit->SetLabelPosition(TEditLabelLink::lpLeft);
        edit->SetDataSource(DatasetHead());
        edit->SetDataField(field);
        return edit;
    }
};

class TestFormBaseDBGridDlg : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test and every data row, so each starts from the same three rows. The
    // order matters: the session comes from env, the rows must exist before row 1 is loaded, and
    // the log is created after the setup statements.
    void init()
    {
        env = std::make_unique<FormsTestEnv>();
        QVERIFY2(env->isValid(), qPrintable(env->errorString()));
        // The order counts: the tests take the first entry as id 1 and expect its name in the
        // head.
        MakeEditRows(env->session(), {{QStringLiteral("Первая"), QStringLiteral("usd")},
                                      {QStringLiteral("Строка 1"), QStringLiteral("eur")},
                                      {QStringLiteral("Строка 2"), QStringLiteral("rub")}});
        row.reset(LoadEditRow(env->session(), 1));
        log = std::make_unique<StatementLog>();
    }
    // Takes things down in reverse order: the handler, the log, the row and the second connection
    // go before the environment they were made from. It also runs after a failed test, so nothing
    // leaks into the next one.
    void cleanup()
    {
        SetSelectFromNsiHandler({});
        log.reset();
        row.reset();
        // Only tests that call committedName() create this connection, hence the check. No
        // QSqlDatabase copy may be alive at this point, which holds because committedName() keeps
        // its copy local.
        if (QSqlDatabase::contains(QStringLiteral("other")))
            QSqlDatabase::removeDatabase(QStringLiteral("other"));
        env.reset();
    }

    void headReadOnlyAppliesOnce();
    void saveNeedsValidation_data();
    void saveNeedsValidation();
    void showPDIsForAdministrators();
    void documentDialogShowsHeadAndLines();
    void joinPropValues_data();
    void joinPropValues();
    void okKeepsTheTextOfEveryEdit();
    void plainListFormsAreRegistered();

private:
    // Opens the document without a modal loop, so the test can drive it directly. The cast holds
    // because the meta-object passed is that of TFormTestDocument. The form is given the address
    // of params, so callers declare params first and it is destroyed after the form.
    std::unique_ptr<TFormTestDocument> open(TParamsEdit &params)
    {
        std::unique_ptr<TFormTestDocument> form(static_cast<TFormTestDocument *>(
            TFormBaseDBGridDlg::CreateWithParams(&TFormTestDocument::staticMetaObject, &params, QStringLiteral("DEF"))));
        form->LoadDetails();
        form->show();
        form->activateWindow();
        // QVERIFY leaves by a plain return, which would not compile in a function returning a
        // pointer, hence the lambda. A failure is recorded for the test, but open() still returns
        // the form.
        [&] { QVERIFY(QTest::qWaitForWindowActive(form.get())); }();
        return form;
    }
    // The name of row 1 as another connection sees it (committed data only).
    QString committedName()
    {
        // cloneDatabase copies the settings but not the open state, so the first call opens the
        // connection and later calls reuse it.
        QSqlDatabase other = QSqlDatabase::contains(QStringLiteral("other"))
            ? QSqlDatabase::database(QStringLiteral("other"))
            : QSqlDatabase::cloneDatabase(env->session()->MainConnectionName(), QStringLiteral("other"));
        // Problems come back as text in place of the name, so the caller's QCOMPARE fails and
        // prints the reason.
        if (!other.isOpen() && !other.open())
            return QStringLiteral("no connection: ") + other.lastError().text();
        QString name;
        {
            // The block destroys the query before the commit below, so no active select is left on
            // the connection.
            QSqlQuery q(other);
            if (!q.exec(QStringLiteral("select name from edit_rows where edit_row_id = 1")) || !q.next())
                return QStringLiteral("no row: ") + q.lastError().text();
            name = q.value(0).toString();
        }
        // Ends a transaction the read may have started, so a later call does not go on reading in
        // it.
        other.commit();
        return name;
    }

    std::unique_ptr<FormsTestEnv> env;
    std::unique_ptr<TpdEditRow> row;
    std::unique_ptr<StatementLog> log;
};

void TestFormBaseDBGridDlg::headReadOnlyAppliesOnce()
{
    TParamsEdit params(row.get(), TParamsEdit::mdEdit, env->session());
    auto form = open(params);
    QVERIFY(!form->HeadReadOnly());
    // Checked on a line edit and on the memo, so both kinds of head control must follow the
    // switch.
    form->SetHeadReadOnly(true);
    QVERIFY(form->HeadReadOnly());
    QVERIFY(form->edName->ReadOnly());
    QVERIFY(form->edNote->ReadOnly());
    // the same flag again changes no control: the one made editable meanwhile stays so
    form->edName->SetReadOnly(false);
    form->SetHeadReadOnly(true);
    QVERIFY(!form->edName->ReadOnly());
    QVERIFY(form->edNote->ReadOnly());
    // Here the flag really changes, so the controls are switched again.
    form->SetHeadReadOnly(false);
    QVERIFY(!form->HeadReadOnly());
    QVERIFY(!form->edNote->ReadOnly());
    // the grid below is no part of the head
    QVERIFY(!form->IsReadOnly());
}

// Both rows go through the same steps, and the expected outcome depends on this flag alone.
void TestFormBaseDBGridDlg::saveNeedsValidation_data()
{
    QTest::addColumn<bool>("valid");
    QTest::newRow("validate refuses") << false;
    QTest::newRow("validate agrees") << true;
}

void TestFormBaseDBGridDlg::saveNeedsValidation()
{
    QFETCH(bool, valid);
    TParamsEdit params(row.get(), TParamsEdit::mdEdit, env->session());
    auto form = open(params);
    form->valid = valid;
    form->edName->setFocus();
    // The keys add to the existing text: "Первая" becomes "Первая two".
    QTest::keyClicks(form->edName, QStringLiteral(" two"));
    // Drops what opening the form produced, so the counts below belong to the save alone.
    env->clearMessages();
    log->clear();
    // Ctrl+S while the edit still holds the typed text
    QTest::keyClick(form->edName, Qt::Key_S, Qt::ControlModifier);
    // Holds for both data rows: one save asks Validate() once, and the dialog stays open whatever
    // the answer.
    QCOMPARE(form->validated, 1);
    QVERIFY(form->isVisible());
    if (!valid) {
        // After a refusal nothing has moved on: no update was sent, and both the stored row and
        // the caller's object keep the old name.
        QCOMPARE(log->count(QStringLiteral("update")), 0);
        QCOMPARE(committedName(), QStringLiteral("Первая"));
        QCOMPARE(row->Name(), QStringLiteral("Первая"));
        QVERIFY(env->messages().isEmpty());
        return;
    }
    QCOMPARE(log->count(QStringLiteral("update")), 1);
    // Read through the second connection, so this passes only if the save also committed.
    QCOMPARE(committedName(), QStringLiteral("Первая two"));
    // The caller's object has the new name while the dialog is still open, and the working copy no
    // longer counts as modified.
    QCOMPARE(row->Name(), QStringLiteral("Первая two"));
    QCOMPARE(env->messages(), QStringList{QStringLiteral("Документ сохранен.")});
    QCOMPARE(form->edName->text(), QStringLiteral("Первая two"));
    QVERIFY(!form->WorkingCopy()->GetModified());
}

void TestFormBaseDBGridDlg::showPDIsForAdministrators()
{
    QList<TNsiChoice> asked;
    // Stands in for the selection window: it records the request and returns false, so nothing is
    // chosen. It refers to a local list, and cleanup() removes it before the next test.
    SetSelectFromNsiHandler([&asked](const TNsiChoice &choice, QVariant &) {
        asked << choice;
        return false;
    });
    TParamsEdit params(row.get(), TParamsEdit::mdEdit, env->session());
    {
        // a document opened without a node shows a user his own lines
        std::unique_ptr<TSDQuery> q(env->session()->NewQuery());
        // Every row gets an owner, so the ordinary user still sees both lines. The commit comes
        // before the change of login.
        env->session()->ExecSQL(q.get(), QStringLiteral("update edit_rows set owner = 'IVANOV'"), nullptr, nullptr);
        env->session()->Commit();
        env->loginAs(env->user());
        auto form = open(params);
        QCOMPARE(form->RowCount(), 2);
        // failureText() gives the message of the refusal here, and an empty string for the
        // administrator below, where the click goes through.
        QCOMPARE(failureText([&] { form->btShowPDClick(); }),
                 QStringLiteral("Данная функция доступно только для администратора."));
    }
    // The refusal comes before any selection is asked for.
    QVERIFY(asked.isEmpty());
    env->loginAs(env->admin());
    // The user's form is gone with its block, so this one is opened under the administrator's
    // login.
    auto form = open(params);
    QCOMPARE(failureText([&] { form->btShowPDClick(); }), QString());
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().NodeNum, 6113);
    QCOMPARE(asked.first().KeyFields, QStringLiteral("ID"));
    // The request carries two class names: that of the row and that of the form.
    QCOMPARE(asked.first().ListParam.toList(),
             (QVariantList{QStringLiteral("TpdEditRow"), QStringLiteral("TFormTestDocument")}));
}

void TestFormBaseDBGridDlg::documentDialogShowsHeadAndLines()
{
    int result = -1;
    // Prepared beforehand because Execute() does not return until the dialog closes. The checks
    // run inside the dialog, and a failed QVERIFY leaves only this lambda.
    answerModal([&](QWidget *w) {
        auto *form = qobject_cast<TFormTestDocument *>(w);
        QVERIFY(form);
        // a failed check still closes the dialog
        const auto closing = qScopeGuard([form] {
            // If the dialog stayed open, Execute() would never return and the test would hang. The
            // visibility check skips a dialog that Ctrl+Enter has already closed.
            if (form->isVisible())
                form->done(2);
        });
        QCOMPARE(form->PanelHead()->height(), 145);
        QCOMPARE(form->BottomPanel()->height(), 38);
        QVERIFY(!form->ListSet()->isVisible());
        QVERIFY(!form->ToolButtonsPanel()->isVisible());
        QVERIFY(form->windowTitle().endsWith(QStringLiteral(" [изменение]")));
        for (const char *name : {"pmMultiSelect", "miExportObjects", "miImportObjects"}) {
            QVERIFY(!form->MenuItem(QLatin1String(name))->isVisible());
            QVERIFY(!form->MenuItem(QLatin1String(name))->isEnabled());
        }
        QCOMPARE(form->edName->styleSheet(), form->EditStyleController()->styleSheet);
        QCOMPARE(form->PanelHead()->palette().color(QPalette::Window), GlobalFormColor());
        QCOMPARE(form->RowCount(), 2);
        QCOMPARE(form->edName->text(), QStringLiteral("Первая"));
        // Ctrl+D goes to the grid and back to the head
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        // Puts the focus in the head first, as the action's direction depends on where the focus
        // is.
        form->edKod->setFocus();
        form->aFocusToGrid()->trigger();
        QCOMPARE(QApplication::focusWidget(), form->DBGrid()->view());
        form->aFocusToGrid()->trigger();
        QVERIFY(form->PanelHead()->isAncestorOf(QApplication::focusWidget()));
        saveScreenshot(form, QStringLiteral("form_base_db_grid_dlg"));
        // Ctrl+Enter presses OK; nothing changed, so it ends as cancel
        QTest::keyClick(form->edKod, Qt::Key_Return, Qt::ControlModifier);
    });
    result = TFormBaseDBGridDlg::Execute(&TFormTestDocument::staticMetaObject, row.get(), TParamsEdit::mdEdit, nullptr,
                                         env->session());
    QCOMPARE(result, 2);
    // Without a row the result is also 2. No answer is prepared for this call, so it must return
    // without waiting in a dialog.
    QCOMPARE(TFormBaseDBGridDlg::Execute(&TFormTestDocument::staticMetaObject, nullptr, TParamsEdit::mdEdit), 2);
}

void TestFormBaseDBGridDlg::joinPropValues_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QString>("text");
    QTest::newRow("ids") << QStringLiteral("ID") << QVariantList{1, 2, 3} << QStringLiteral("(1, 2, 3)");
    // 1.4 becomes 1 and 2.6 becomes 3, and a million is written in full, not with an exponent.
    QTest::newRow("floats rounded") << QStringLiteral("Amount") << QVariantList{1.4, 2.6, 1000000.0}
                                    << QStringLiteral("(1, 3, 1000000)");
    // From here on the result is empty: no items, a property that is not a number, or one that
    // does not exist.
    QTest::newRow("empty list") << QStringLiteral("ID") << QVariantList{} << QString();
    QTest::newRow("text property") << QStringLiteral("Name") << QVariantList{1, 2} << QString();
    QTest::newRow("no such property") << QStringLiteral("Nothing") << QVariantList{1} << QString();
}

void TestFormBaseDBGridDlg::joinPropValues()
{
    QFETCH(QString, property);
    QFETCH(QVariantList, values);
    QFETCH(QString, text);
    TPDList list(env->session());
    list.SetPDClass(&TpdEditRow::staticMetaObject);
    for (const QVariant &v : values) {
        // The list given to Create() is the only link between the item and the list; nothing adds
        // it later.
        auto *item = static_cast<TpdEditRow *>(TPDObject::Create(&TpdEditRow::staticMetaObject, &list));
        // The same value goes into all three properties, so each data row can pick its own
        // property by name.
        item->SetID(TObjectID::fromInt(v.toInt()));
        item->SetAmount(v.toDouble());
        item->SetName(v.toString());
    }
    // Starts non-empty, so the cases expecting an empty text prove that the output is cleared and
    // not just left alone.
    QString out = QStringLiteral("kept");
    JoinPropValues(&list, property, out);
    QCOMPARE(out, text);
}

void TestFormBaseDBGridDlg::okKeepsTheTextOfEveryEdit()
{
    // text typed into two edits, neither of them left: OK writes both
    answerModal([](QWidget *w) {
        auto *form = qobject_cast<TFormEditRowDialog *>(w);
        QVERIFY(form);
        // The keys are sent straight to each edit, and click() does not move the focus to the
        // button. OK therefore cannot rely on an edit losing focus to have its text written.
        QTest::keyClicks(form->edName, QStringLiteral(" two"));
        QTest::keyClicks(form->edNote, QStringLiteral("a note"));
        QTest::keyClicks(form->edPick, QStringLiteral("eur"));
        form->btnOk()->click();
    });
    TParamsEdit params(row.get(), TParamsEdit::mdEdit, env->session());
    // 1 is the result of OK here, as against 2 for cancel in the document test.
    QCOMPARE(TFormBaseDB::ExecuteParams(&TFormEditRowDialog::staticMetaObject, &params), 1);
    QCOMPARE(row->Name(), QStringLiteral("Первая two"));
    QCOMPARE(row->Note(), QStringLiteral("a note"));
    // edPick already showed "usd" from the row, so typing "eur" gives "usdeur".
    QCOMPARE(row->Kod(), QStringLiteral("usdeur"));
}

void TestFormBaseDBGridDlg::plainListFormsAreRegistered()
{
    // Called twice on purpose: a repeated registration must do no harm, and the lookups below must
    // still find the classes.
    RegisterListForms();
    RegisterListForms();
    // Pointers are compared, so the lookup has to return the very meta-object of the class, not
    // just one with the same name.
    QCOMPARE(LookupFormClass(QStringLiteral("TFormBaseList")), &TFormBaseList::staticMetaObject);
    QCOMPARE(LookupFormClass(QStringLiteral("TFormBaseEQGrid")), &TFormBaseEQGrid::staticMetaObject);
    QCOMPARE(FindDialogFormClass(QStringLiteral("TFormBaseDBGridDlg"), true), &TFormBaseDBGridDlg::staticMetaObject);
    QVERIFY(TFormBaseEQGrid::staticMetaObject.inherits(&TFormBaseDBGrid::staticMetaObject));
}

// Creates the application object that widgets need and runs the slots. The moc include after it is
// required because Q_OBJECT classes are declared in this .cpp; without it their meta-objects would
// be undefined at link time.
QTEST_MAIN(TestFormBaseDBGridDlg)
#include "tst_form_base_db_grid_dlg.moc"
