// The edit dialog over one object on a real database: modal results, the caller's object,
// statements sent, closing questions, read-only state and keys.
#include "edit_test_dialog.h"
#include "edit_test_domain.h"
#include "forms_testing.h"

#include <forms/controls/db_binding.h>
#include <forms/base/form_base_mdi.h>
#include <forms/grid/grid_editors.h>
#include <forms/base/params_edit.h>

#include <core/model/pd_list_dataset.h>
#include <core/sql/sd_kinds.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace zelmar::testing;

namespace {

// Gives null for a widget of another class, so the caller checks the result before using it.
QMessageBox *messageBox(QWidget *w)
{
    return qobject_cast<QMessageBox *>(w);
}

// Answers the next modal with the button of a standard kind of a message box.
void answerBox(QMessageBox::StandardButton button, QString *text = nullptr, QString *title = nullptr)
{
    // The lambda copies the two pointers, not the strings, so the strings must still exist when
    // the box is answered. Arm it before the call that opens the box, since that call does not
    // return while the box waits.
    answerModal([=](QWidget *w) {
        QMessageBox *box = messageBox(w);
        QVERIFY(box);
        // Text and title are read before the click, which ends the box.
        if (text)
            *text = box->text();
        if (title)
            *title = box->windowTitle();
        // QMessageBox::button() returns null for a button the box does not have, so a test may
        // name only buttons that the expected box offers.
        box->button(button)->click();
    });
}

TFormEditRowDialog *dialogOf(QWidget *w)
{
    return qobject_cast<TFormEditRowDialog *>(w);
}

} // namespace

// Each test works on one stored row that is also loaded as the caller's object. Modal tests hand a
// lambda to execute(), which arms it, blocks while the dialog runs and returns the modal result;
// the checks after it then compare the object, the statement log and the result. Tests of keys and
// read-only state use openDialog() instead and keep the form in hand. In these tests 1 means
// accepted changes, 2 means cancelled or nothing changed, and 9 is the cancel answer when the
// parameters ask for it.
class TestFormBaseDB : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so no test sees the row or
    // the log of another.
    void init()
    {
        env = std::make_unique<FormsTestEnv>();
        QVERIFY2(env->isValid(), qPrintable(env->errorString()));
        MakeEditRows(env->session(), {{QStringLiteral("Первая"), QStringLiteral("usd")}});
        row.reset(LoadEditRow(env->session(), 1));
        // Started last, so the statements that fill the table and load the row are not in the
        // counts.
        log = std::make_unique<StatementLog>();
    }
    void cleanup()
    {
        // The row was loaded through the environment's session, so the environment goes last.
        log.reset();
        row.reset();
        env.reset();
        // decimalKeysAndPaste() changes the default locale. Restoring it here also covers a check
        // that fails and leaves that test early.
        QLocale::setDefault(QLocale::system());
    }

    void okWithoutChangeCancels();
    void okAfterAChangeCopiesBackWithoutStoring();
    void viewModeIsReadOnly();
    void cancelAsNine();
    void closingAModifiedDialogAsks_data();
    void closingAModifiedDialogAsks();
    void skipSaveQuestionRefusesToClose();
    void aFailedCopyBackKeepsTheDialog();
    void lockStates();
    void decimalKeysAndPaste();
    void tagAndKeepEditable();
    void typedTextSurvivesAWrittenField_data();
    void typedTextSurvivesAWrittenField();
    void screenshots();

private:
    // Runs the dialog on the test's row and returns its modal result. The answer must end the
    // dialog, because ExecuteParams() blocks until it closes.
    int execute(int mode, const std::function<void(TFormEditRowDialog *)> &answer, bool cancelAsNine = false)
    {
        answerModal([answer](QWidget *w) {
            TFormEditRowDialog *form = dialogOf(w);
            // QVERIFY returns from the lambda alone; execute() itself is still inside
            // ExecuteParams() at that moment.
            QVERIFY(form);
            answer(form);
        });
        TParamsEdit params(row.get(), mode, env->session());
        params.CancelAsNine = cancelAsNine;
        return TFormBaseDB::ExecuteParams(&TFormEditRowDialog::staticMetaObject, &params);
    }
    // A dialog shown without its modal loop, for the key and read-only tests.
    std::unique_ptr<TFormEditRowDialog> openDialog(TParamsEdit &params)
    {
        // The form is given the address of the parameters. Callers declare them before the form,
        // so that they are destroyed after it.
        std::unique_ptr<TFormEditRowDialog> form(static_cast<TFormEditRowDialog *>(
            TFormBaseDB::CreateWithParams(&TFormEditRowDialog::staticMetaObject, &params, QStringLiteral("DEF"))));
        form->LoadDetails();
        form->show();
        form->activateWindow();
        // QVERIFY expands to a plain return, which does not compile in a function that returns a
        // pointer. The void lambda takes that return; a failure is recorded and the form is still
        // handed back.
        [&] { QVERIFY(QTest::qWaitForWindowActive(form.get())); }();
        return form;
    }
    static void type(QWidget *edit, const QString &text)
    {
        // The function is static so that lambdas which do not capture the test object can call it.
        // The text is added to what the edit holds: " two" after "Первая" gives "Первая two".
        edit->setFocus();
        QTest::keyClicks(edit, text);
    }

    // Members are destroyed in reverse order, so this order repeats that of cleanup(): log, row,
    // environment.
    std::unique_ptr<FormsTestEnv> env;
    std::unique_ptr<TpdEditRow> row;
    std::unique_ptr<StatementLog> log;
};

// OK on an untouched dialog answers 2, the same as Cancel, so the caller can tell that there is
// nothing to store.
void TestFormBaseDB::okWithoutChangeCancels()
{
    const int result = execute(TParamsEdit::mdEdit, [](TFormEditRowDialog *form) {
        QCOMPARE(form->edName->text(), QStringLiteral("Первая"));
        form->btnOk()->click();
    });
    QCOMPARE(result, 2);
    QCOMPARE(row->Name(), QStringLiteral("Первая"));
    QVERIFY(!row->GetModified());
    // the dialog holds the stored row while it is open, and writes nothing
    const QStringList sent = log->about(QStringLiteral("edit_rows"));
    // The whole list is compared, so an extra statement on the table fails the test just as a
    // missing lock does.
    QCOMPARE(sent, QStringList{QStringLiteral("Lock edit_rows")});
}

// OK writes the typed text into the caller's object and answers 1. Neither an update nor an insert
// is sent, so storing the object is left to the caller.
void TestFormBaseDB::okAfterAChangeCopiesBackWithoutStoring()
{
    const int result = execute(TParamsEdit::mdEdit, [](TFormEditRowDialog *form) {
        type(form->edName, QStringLiteral(" two"));
        form->btnOk()->click();
    });
    QCOMPARE(result, 1);
    QCOMPARE(row->Name(), QStringLiteral("Первая two"));
    QCOMPARE(log->count(QStringLiteral("update")), 0);
    QCOMPARE(log->count(QStringLiteral("insert")), 0);
}

void TestFormBaseDB::viewModeIsReadOnly()
{
    QString caption;
    QList<bool> readOnly;
    const int result = execute(TParamsEdit::mdView, [&](TFormEditRowDialog *form) {
        caption = form->windowTitle();
        for (TbrxDBSupport *db : form->findChildren<TbrxDBSupport *>()) {
            readOnly << db->ReadOnly();
            // The colour on screen, which the edit style sheet decides, not the palette.
            QLineEdit *line = qobject_cast<QLineEdit *>(db->parent());
            // a button edit's text is its inner line edit
            if (auto *buttons = qobject_cast<GridButtonEdit *>(db->parent()))
                line = buttons->lineEdit();
            // A control that is neither a line edit nor a button edit leaves this null. Its flag
            // is still collected, but its colour is not sampled.
            if (line) {
                const QImage shot = line->grab().toImage();
                // The sample is the middle column, three pixels below the top edge: in an image
                // 120 wide, the pixel at 60, 3.
                QVERIFY2(shot.pixelColor(shot.width() / 2, 3) == ReadOnlyColor(true), qPrintable(db->parent()->objectName()));
            }
        }
        QVERIFY(form->IsReadOnly());
        type(form->edName, QStringLiteral("x")); // refused by the read-only edit
        saveScreenshot(form, QStringLiteral("edit_dialog_view_mode"));
        form->btnOk()->click();
    });
    QVERIFY2(caption.endsWith(QStringLiteral(" [просмотр]")), qPrintable(caption));
    // The count matters because the next check would also pass on an empty list.
    QCOMPARE(readOnly.size(), 9);
    QVERIFY(!readOnly.contains(false));
    // OK was pressed, but the refused key left nothing changed, so the answer is 2.
    QCOMPARE(result, 2);
    QCOMPARE(row->Name(), QStringLiteral("Первая"));
}

void TestFormBaseDB::cancelAsNine()
{
    QCOMPARE(execute(TParamsEdit::mdEdit, [](TFormEditRowDialog *form) { form->btnCancel()->click(); }, true), 9);
    QCOMPARE(execute(TParamsEdit::mdEdit, [](TFormEditRowDialog *form) { form->btnCancel()->click(); }), 2);
}

void TestFormBaseDB::closingAModifiedDialogAsks_data()
{
    // Buttons travel as int and are cast back in the test, so the enum needs no metatype of its
    // own.
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("name");
    QTest::newRow("no") << int(QMessageBox::No) << 2 << QStringLiteral("Первая");
    QTest::newRow("yes") << int(QMessageBox::Yes) << 1 << QStringLiteral("Перваяz");
}

void TestFormBaseDB::closingAModifiedDialogAsks()
{
    QFETCH(int, answer);
    QFETCH(int, result);
    QFETCH(QString, name);
    QString question, title;
    bool keptOpenByCancel = false;
    const int got = execute(TParamsEdit::mdEdit, [&](TFormEditRowDialog *form) {
        type(form->edName, QStringLiteral("z"));
        // Cancel keeps the dialog open
        answerBox(QMessageBox::Cancel, &question, &title);
        // close() returns after the question is answered, so the visibility can be read on the
        // next line.
        form->close();
        keptOpenByCancel = form->isVisible();
        // An armed answer serves one modal, so the second question needs its own.
        answerBox(QMessageBox::StandardButton(answer));
        form->close();
    });
    QVERIFY(keptOpenByCancel);
    QCOMPARE(question, QStringLiteral("Сохранить изменения?"));
    QCOMPARE(title, QStringLiteral("Вопрос"));
    QCOMPARE(got, result);
    QCOMPARE(row->Name(), name);
}

// With skipSave set, a modified dialog ignores both close() and Cancel and shows no question. OK
// is the way out and answers 1.
void TestFormBaseDB::skipSaveQuestionRefusesToClose()
{
    bool stayed = false;
    const int got = execute(TParamsEdit::mdEdit, [&](TFormEditRowDialog *form) {
        form->skipSave = true;
        type(form->edName, QStringLiteral("z"));
        form->close();
        form->btnCancel()->click();
        // The visibility is tested first: while the dialog is up, there is a modal widget to ask
        // about its class.
        stayed = form->isVisible() && !QApplication::activeModalWidget()->inherits("QMessageBox");
        form->btnOk()->click();
    });
    QVERIFY(stayed);
    QCOMPARE(got, 1);
}

// The first OK fails in the caller's object and must leave the dialog open with the typed text.
// Once the object accepts changes again, a second OK on the same dialog succeeds.
void TestFormBaseDB::aFailedCopyBackKeepsTheDialog()
{
    row->RefuseChanges = true;
    bool stayed = false;
    const int got = execute(TParamsEdit::mdEdit, [&](TFormEditRowDialog *form) {
        type(form->edName, QStringLiteral("z"));
        form->btnOk()->click();
        stayed = form->isVisible();
        row->RefuseChanges = false;
        form->btnOk()->click();
    });
    QVERIFY(stayed);
    // value(0) gives an empty string when no message came, so the comparison fails instead of the
    // list access.
    QCOMPARE(env->messages().value(0), QStringLiteral("Ошибка при сохранении\r\nЗапись только для чтения"));
    QCOMPARE(got, 1);
}

void TestFormBaseDB::lockStates()
{
    const struct
    {
        int state;
        const char *text;
    } cases[] = {{1, "Запись заблокирована другим пользователем"}, {2, "Запись удалена другим пользователем"},
                 {3, "Запись изменена другим пользователем"}};
    for (const auto &c : cases) {
        QString text, title;
        answerBox(QMessageBox::Ok, &text, &title);
        QVERIFY(!TFormBaseDB::CheckObjectState(c.state));
        QCOMPARE(text, QString::fromUtf8(c.text));
        QCOMPARE(title, QStringLiteral("Предупреждение"));
    }
    // the texts are core's table, which the language switch sets
    LockTexts().Deleted = QStringLiteral("Record is deleted by other user");
    QString shown;
    answerBox(QMessageBox::Ok, &shown);
    QVERIFY(!TFormBaseDB::CheckObjectState(2));
    // Restored before the comparison, so a failing check leaves no English text for the tests that
    // follow.
    LockTexts() = TLockTexts();
    QCOMPARE(shown, QStringLiteral("Record is deleted by other user"));
    QVERIFY(TFormBaseDB::CheckObjectState(0));
    // no box for other states: a box would wait for its answer
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!TFormBaseDB::IsObjectEditable(5));
    QVERIFY(timer.elapsed() < 1000);
}

void TestFormBaseDB::decimalKeysAndPaste()
{
    QLocale::setDefault(QLocale::c());
    TParamsEdit params(row.get(), TParamsEdit::mdEdit, env->session());
    auto form = openDialog(params);
    QLineEdit *edit = form->edAmountText;
    edit->setFocus();
    // Selected text is replaced by the first key, so the loaded amount does not mix with "2.5".
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("2"));
    QTest::keyClick(edit, Qt::Key_Comma);
    QTest::keyClicks(edit, QStringLiteral("5"));
    QCOMPARE(edit->text(), QStringLiteral("2.5"));
    edit->clear();
    QApplication::clipboard()->setText(QStringLiteral("1,5"));
    QTest::keySequence(edit, QKeySequence::Paste);
    QCOMPARE(edit->text(), QStringLiteral("1.5"));
    // a text field takes the comma as typed
    form->edName->setFocus();
    form->edName->clear();
    QTest::keyClick(form->edName, Qt::Key_Comma);
    QCOMPARE(form->edName->text(), QStringLiteral(","));
    // Ctrl+Enter presses OK
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
    // The pasted 1.5 reaches the object although the edit was never left, so Ctrl+Enter has to
    // take over pending text before it closes the dialog.
    QCOMPARE(form->result(), 1);
    QCOMPARE(row->Amount(), 1.5);
}

void TestFormBaseDB::tagAndKeepEditable()
{
    // Edit mode: a control with a Tag keeps its state, a kept-editable one stays editable.
    TParamsEdit params(row.get(), TParamsEdit::mdEdit, env->session());
    auto form = openDialog(params);
    form->edKod->setProperty("Tag", 1);
    form->keepEditable << QStringLiteral("edNote");
    // Plain Qt widgets with no field behind them, placed in the client area to show that read-only
    // state reaches them too.
    auto *plain = new QLineEdit(form->ClientArea());
    auto *combo = new QComboBox(form->ClientArea());
    form->SetReadOnly(true);
    QVERIFY(form->edName->ReadOnly());
    QVERIFY(!form->edKod->ReadOnly());
    QVERIFY(!form->edNote->ReadOnly());
    QVERIFY(plain->isReadOnly());
    QVERIFY(!HasTabStop(plain));
    // A combo box has no read-only state of its own in Qt, so it is disabled instead.
    QVERIFY(!combo->isEnabled());
    form->SetReadOnly(false);
    QVERIFY(!form->edName->ReadOnly());
    QVERIFY(!plain->isReadOnly());
    QVERIFY(combo->isEnabled());

    // View mode with the parameters read-only: the Tag no longer keeps the control editable.
    TParamsEdit view(row.get(), TParamsEdit::mdView, env->session());
    view.ReadOnly = true;
    auto viewForm = openDialog(view);
    QVERIFY(viewForm->edKod->ReadOnly());
    QCOMPARE(ContentColor(viewForm->edKod), ReadOnlyColor(true));
}

void TestFormBaseDB::typedTextSurvivesAWrittenField_data()
{
    // how a field of the record is written while two edits hold typed, unwritten text
    QTest::addColumn<bool>("writeFirst");
    QTest::newRow("OK only") << false;
    QTest::newRow("a derived field written first") << true;
}

void TestFormBaseDB::typedTextSurvivesAWrittenField()
{
    QFETCH(bool, writeFirst);
    QString nameShown, noteShown;
    const int got = execute(TParamsEdit::mdEdit, [&](TFormEditRowDialog *form) {
        // typed into both edits, neither of them left
        QTest::keyClicks(form->edName, QStringLiteral(" two"));
        // The keys are sent directly and not through type(), whose setFocus() could make the first
        // edit lose focus and give up its pending text.
        QTest::keyClicks(form->edNote, QStringLiteral("a note"));
        if (writeFirst) {
            TPDListDataset *ds = form->DatasetHead();
            ds->Edit();
            ds->SetFieldValue(QStringLiteral("Amount"), 7.5);
        }
        // Taken before OK, to tell a text lost by the field write from one lost while closing.
        nameShown = form->edName->text();
        noteShown = form->edNote->toPlainText();
        form->btnOk()->click();
    });
    QCOMPARE(nameShown, QStringLiteral("Первая two"));
    QCOMPARE(noteShown, QStringLiteral("a note"));
    QCOMPARE(got, 1);
    QCOMPARE(row->Name(), QStringLiteral("Первая two"));
    QCOMPARE(row->Note(), QStringLiteral("a note"));
    // Without the field write the amount keeps its starting 0; with it, 7.5 arrives together with
    // both typed texts.
    QCOMPARE(row->Amount(), writeFirst ? 7.5 : 0.0);
}

void TestFormBaseDB::screenshots()
{
    // The casts give the braced list one type, int, which execute() takes as its mode.
    for (int mode : {int(TParamsEdit::mdEdit), int(TParamsEdit::mdView)}) {
        execute(mode, [mode](TFormEditRowDialog *form) {
            saveScreenshot(form, mode == TParamsEdit::mdEdit ? QStringLiteral("form_base_db_edit")
                                                              : QStringLiteral("form_base_db_view"));
            form->btnCancel()->click();
        });
    }
}

QTEST_MAIN(TestFormBaseDB)
#include "tst_form_base_db.moc"
