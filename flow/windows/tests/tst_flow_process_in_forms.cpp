// The process list and the process dialog on a real database, driven through their widgets.
#include <flow/windows/flow_process_in_forms.h>
#include <flow/windows/flow_process_select.h>
#include <flow/windows/flow_windows.h>

#include <flow/flow.h>
#include <flow/flow_pd_process_in.h>
#include <flow/flow_pd_process_out.h>

#include <forms/controls/brx_db_controls.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/base/form_base_mdi.h>
#include <forms/grid/data_grid.h>
#include <forms/lists/nsi_select.h>
#include <forms/tests/list_form_fixture.h>

#include <core/base/fw_ids.h>
#include <core/model/fw_pick_object.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sd_session.h>
#include <core/sql/tests/db_fixture.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sql_object.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_tree.h>
#include <refbooks/refbooks.h>
#include <refbooks/sprstd_constants.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace zelmar::testing;

// Triggers the list's actions and the dialog's buttons against a test database, then checks the
// stored rows with SQL. init() builds the environment and commits the same three processes before
// a slot runs, and cleanup() takes the handlers and the environment down after it. A modal window
// holds up the call that opens it, so an answer has to be armed before the action is triggered;
// throughDialog() does both for the process dialog. Requests made to the choosers collect in
// choices, where the tests read which book was asked for and with what parameters.
class TestFlowProcessInForms : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestFlowProcessInForms() : ListFormFixture(QStringLiteral("flow-process-in-forms")) {}

private Q_SLOTS:
    void init();
    void cleanup();
    void listTypes_data();
    void listTypes();
    void copiedProcessWithItsCodeIsRefusedUntilChanged();
    void rowAddedOnAPageIsStoredAtOnceAndCancelRollsItBack();
    void headChoosersAndTheirRefusals();
    void printFormsAndFolders();
    void deleteAllAskedAndAnswered();
    void fileExportAndImport();
    void newDocumentChoosesInTheProcessList();

private:
    // The form is created from a raw pointer to params, so the fixture owns params and a second
    // call would replace them. The test's local form is gone before cleanup() releases them.
    std::unique_ptr<TFormProcessIn> openList(int listType = 0, const QVariant &listParam = QVariant())
    {
        params = std::make_unique<TParamsDBGrid>();
        params->TreeNode = FindTreeNodeByNum(1021, QString());
        params->ListType = listType;
        params->ListParam = listParam;
        // The cast is unchecked; it holds because the meta object passed in is TFormProcessIn's
        // own.
        std::unique_ptr<TFormProcessIn> form(static_cast<TFormProcessIn *>(
            TFormBaseDBGrid::CreateWithParams(&TFormProcessIn::staticMetaObject, params.get(), QStringLiteral("DEF"))));
        form->ListType = listType;
        form->show();
        // QVERIFY cannot stand here: on failure it does a plain return, which a function with a
        // result does not allow. Hence only a warning.
        if (!QTest::qWaitForWindowExposed(form.get()))
            qWarning("the list was not shown");
        return form;
    }
    // Types into an edit as the user does (the edit then writes its text on OK).
    static void typeInto(QWidget *edit, const QString &text)
    {
        // Takes either a plain line edit or a compound edit that has one among its children.
        QLineEdit *line = qobject_cast<QLineEdit *>(edit) ? qobject_cast<QLineEdit *>(edit) : edit->findChild<QLineEdit *>();
        // A failure here leaves only this helper: the test is marked failed, but its caller runs
        // on.
        QVERIFY(line);
        line->setFocus();
        line->selectAll();
        // insert() replaces the selection as typing does. setText() would reset the modified flag
        // and emit no textEdited.
        line->insert(text);
    }
    // Reads the rows by index, without moving the current one, and sorts the codes. Expected lists
    // are therefore written alphabetically, whatever order the list shows.
    static QStringList codes(TFormBaseDBGrid *form)
    {
        QStringList out;
        TPDListDataset *ds = form->Dataset();
        for (int row = 0; row < ds->RecordCount(); ++row)
            out << ds->Value(row, ds->FieldIndex(QStringLiteral("Kod"))).toString();
        out.sort();
        return out;
    }
    // Makes the row with this code current, so that the next action on the list works on it. The
    // code must match in case. When it is not found the current row stays as it was and the test
    // is marked failed.
    static void goToKod(TFormBaseDBGrid *form, const QString &kod)
    {
        TPDListDataset *ds = form->Dataset();
        for (int row = 0; row < ds->RecordCount(); ++row) {
            if (ds->Value(row, ds->FieldIndex(QStringLiteral("Kod"))).toString() == kod) {
                ds->SetCurrentRow(row);
                return;
            }
        }
        QFAIL(qPrintable(kod));
    }
    // Opens the dialog through the list's action and hands it to the driver, which closes it.
    bool throughDialog(TFormBaseDBGrid *form, const char *action,
                       const std::function<void(TFormFlowProcessInDlg *)> &drive)
    {
        // Becomes true only when the process dialog itself appears, so callers can tell "never
        // opened" from "opened and closed".
        bool shown = false;
        // Armed before the trigger below, which returns only after the modal dialog has closed.
        answerModal([&](QWidget *w) {
            auto *dialog = qobject_cast<TFormFlowProcessInDlg *>(w);
            if (!dialog) {
                // Some other dialog came up: it is closed so that the action can return, and the
                // result stays false.
                if (auto *d = qobject_cast<QDialog *>(w))
                    d->done(2);
                return;
            }
            shown = true;
            // The driver normally closes the dialog, which may also delete it. The guard then
            // turns null, while the plain pointer would dangle.
            QPointer<TFormFlowProcessInDlg> guard(dialog);
            drive(dialog);
            // a failed check inside the driver leaves the dialog open: close it
            if (guard && guard->isVisible()) {
                // Closing a changed dialog may raise the save question, so its answer is armed
                // first.
                answerBox(nullptr, QMessageBox::No);
                guard->done(2);
            }
        });
        form->Action(QLatin1String(action))->trigger();
        return shown;
    }
    // Answers the next message box with the button and keeps its text.
    static void answerBox(QString *text, QMessageBox::StandardButton button)
    {
        // The handler runs later and keeps only the pointer, so the string behind text must live
        // until the box is answered. Null means the text is not wanted.
        answerModal([text, button](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (!box)
                return;
            if (text)
                *text = box->text();
            // The text is taken before this click, which ends the box. The box must have the given
            // button, since button() returns null for one it lacks.
            box->button(button)->click();
        });
    }
    // Cancels a changed dialog: the save question answered No.
    static void cancelDialog(TFormFlowProcessInDlg *dialog)
    {
        // Armed first, because the question appears while the click on Cancel is still being
        // handled.
        answerBox(nullptr, QMessageBox::No);
        dialog->btnCancel()->click();
    }
    // Replaces the chooser windows with a function. The handler stays in force until the next call
    // or cleanup(), so a test can change its answers between two clicks.
    void answerChoosers(const std::function<QVariant(const TNsiChoice &)> &answer)
    {
        SetSelectFromNsiHandler([this, answer](const TNsiChoice &choice, QVariant &value) {
            // Recorded before the answer is known, so requests that end with nothing chosen are
            // kept too.
            choices << choice;
            const QVariant made = answer(choice);
            // An invalid variant stands for a chooser closed without a choice: value is left
            // untouched.
            if (!made.isValid())
                return false;
            value = made;
            return true;
        });
    }
    // The column name is spliced into the SQL, so it must be a literal of the test; the code is
    // bound as a parameter. The result is an empty string both when no process has the code and
    // when the column is null.
    QString processValue(const QString &kod, const QString &column)
    {
        return plain(QStringLiteral("select ") + column + QStringLiteral(" from flow_process_in where kod = ?"), {kod})
            .toString();
    }

    std::unique_ptr<TParamsDBGrid> params;
    // In order of the requests; emptied by init(), so first() and last() refer to the current
    // test.
    QList<TNsiChoice> choices;
    // Lives as long as the test object, so files made by one slot are still there in the next.
    // Paths used by several slots must not clash.
    QTemporaryDir dir;
};

// The order matters: the environment comes first, then the classes and windows, then the tree
// nodes that name a form class, and last the rows that refer to a node.
void TestFlowProcessInForms::init()
{
    QVERIFY2(makeEnv({}), qPrintable(env->errorString()));
    LoadNamedTextFolder(sourceDir() + QStringLiteral("/forms/texts/"));
    RegisterRefbooksClasses();
    RegisterFlowClasses();
    RegisterFlowWindows();
    // The node's form of the class button: any registered dialog over a domain class.
    if (!LookupFormClass(QStringLiteral("TFormFlowProcessInDlg")))
        RegisterFormClass(&TFormFlowProcessInDlg::staticMetaObject, QStringLiteral("Бизнес операция"));
    // Node 1021 is the one openList() looks up for the list.
    env->addNode(env->testFolderId(), QStringLiteral("Бизнес процессы"), 1021, QStringLiteral("TFormProcessIn"));
    TpdTree *cash = env->addNode(env->testFolderId(), QStringLiteral("Касса"), 4502, QStringLiteral("TFormFlowProcessInDlg"));
    env->reloadTree();
    const QString cashId = IDToStr(cash->GetID());
    // SALE and REFUND share node 4502 and class TpdSale and differ in form, while CASH differs in
    // all three and has no node id. This is what lets the list types be told apart: number 4502
    // finds two rows, and adding TFormRefundDlg leaves one.
    const struct
    {
        int id;
        const char *kod, *name, *pdClass, *form;
        int treeNum;
        bool onCash;
    } rows[] = {{101, "SALE", "Продажа", "TpdSale", "TFormSaleDlg", 4502, true},
        {102, "REFUND", "Возврат", "TpdSale", "TFormRefundDlg", 4502, true},
        {103, "CASH", "Касса", "TpdCash", "TFormCashDlg", 77, false}};
    // The arg() calls fill the lowest free numbers in turn: %1 is the id, the call with four
    // strings fills %2 to %5, then come %6 and %7. %7 has no quotes, so "null" arrives as an SQL
    // null.
    for (const auto &r : rows)
        exec(QStringLiteral("insert into flow_process_in (id, kod, name, pd_class, form, tree_num, tree_id, owner)"
                            " values (%1, '%2', '%3', '%4', '%5', %6, %7, 'ADMIN')")
                 .arg(r.id)
                 .arg(QString::fromUtf8(r.kod), QString::fromUtf8(r.name), QString::fromUtf8(r.pdClass),
                     QString::fromUtf8(r.form))
                 .arg(r.treeNum)
                 .arg(r.onCash ? cashId : QStringLiteral("null")));
    // These rows hang on process 101, so the tests of the dialog's pages open SALE.
    exec(QStringLiteral("insert into flow_process_out (id, process_in_id, type_object, proc_export, name)"
                        " values (201, 101, 3, 'OpenSale', 'Открытие')"));
    exec(QStringLiteral("insert into flow_process_out (id, process_in_id, type_object, proc_export, name)"
                        " values (202, 101, 9, 'CheckSale', 'Сумма')"));
    exec(QStringLiteral("insert into zelmar_update (zelmar_update_id, name_rus, info, owner) values (301, 'Отчёт',"
                        " 'Ежедневный отчёт', 'ADMIN')"));
    // Binds procedure 301 to process 101. The row is written after both of them, and the timer
    // page shows the procedure's text through it.
    exec(QStringLiteral("insert into flow_process_update (flow_process_update_id, zelmar_update_id,"
                        " flow_process_in_id) values (401, 301, 101)"));
    // Committed, so a rollback during a test goes back to these rows and no further.
    session()->Commit();
    // Only the path is set here; the folder itself is not made, which printFormsAndFolders()
    // relies on.
    SetReportsFolder(session(), dir.filePath(QStringLiteral("reports")));
    session()->Commit();
    choices.clear();
    // Tests compare the whole message list, so anything reported during the setup must be gone.
    env->clearMessages();
}

void TestFlowProcessInForms::cleanup()
{
    // The handlers capture the test object or locals of a slot that has already ended, so none may
    // stay installed for the next slot.
    SetSelectFromNsiHandler(nullptr);
    SetAskYesNoHandler(nullptr);
    ProcessFileDialog() = {};
    // params refer to a tree node found in this environment, so they go before it is dropped.
    params.reset();
    dropEnv();
}

// Each row gives a list type, its parameter and the codes expected from the rows of init(). The
// shape of the parameter depends on the type: a number, a string or a list of values in a fixed
// order.
void TestFlowProcessInForms::listTypes_data()
{
    QTest::addColumn<int>("listType");
    QTest::addColumn<QVariant>("param");
    QTest::addColumn<QStringList>("expected");
    const QStringList sales {QStringLiteral("REFUND"), QStringLiteral("SALE")};
    QTest::newRow("13 tree number") << 13 << QVariant(4502) << sales;
    // SALE has the same number and class, so only the third value, the form, keeps it out.
    QTest::newRow("14 number, class and form")
        << 14 << QVariant(QVariantList {4502, QStringLiteral("TpdSale"), QStringLiteral("TFormRefundDlg")})
        << QStringList {QStringLiteral("REFUND")};
    // Both names are in lower case while the stored ones are not, so a hit shows that this type
    // ignores case.
    QTest::newRow("15 class and form") << 15
                                       << QVariant(QVariantList {QStringLiteral("tpdcash"), QStringLiteral("tformcashdlg")})
                                       << QStringList {QStringLiteral("CASH")};
    // The classes come as one string, already quoted and separated by commas.
    QTest::newRow("17 quoted classes") << 17 << QVariant(QVariantList {QStringLiteral("'TpdSale','TpdCash'"), QString()})
                                       << QStringList {QStringLiteral("CASH"), QStringLiteral("REFUND"), QStringLiteral("SALE")};
    // The same parameter as in the next row: type 18 finds nothing, because TpdSale is stored with
    // capitals, and type 19 finds both sales.
    QTest::newRow("18 class exactly") << 18 << QVariant(QStringLiteral("tpdsale")) << QStringList();
    QTest::newRow("19 class any case") << 19 << QVariant(QStringLiteral("tpdsale")) << sales;
    // Split at the commas this gives 101, 103 and "1) or (1=1". Put into the SQL as it stands, the
    // last piece would make the condition true for every row, and REFUND would show up as well.
    QTest::newRow("20 ids, text that is no id dropped")
        << 20 << QVariant(QStringLiteral("101, 103,1) or (1=1")) << QStringList {QStringLiteral("CASH"), QStringLiteral("SALE")};
    QTest::newRow("other: every process") << 0 << QVariant()
                                          << QStringList {QStringLiteral("CASH"), QStringLiteral("REFUND"), QStringLiteral("SALE")};
}

void TestFlowProcessInForms::listTypes()
{
    QFETCH(int, listType);
    QFETCH(QVariant, param);
    QFETCH(QStringList, expected);
    auto form = openList(listType, param);
    QCOMPARE(codes(form.get()), expected);
    // Title, columns and captions are checked once, on the unfiltered list.
    if (listType == 0) {
        QCOMPARE(form->windowTitle(), QStringLiteral("Бизнес процессы"));
        TbrxDBGrid *grid = form->DBGrid();
        QVERIFY(grid->isColumnVisible(grid->columnByField(QStringLiteral("SequenceName"))));
        QVERIFY(!grid->isColumnVisible(grid->columnByField(QStringLiteral("PDSClass"))));
        QCOMPARE(grid->column(grid->columnByField(QStringLiteral("Kod"))).caption, QStringLiteral("Код"));
        saveScreenshot(form.get(), QStringLiteral("flow_process_in_list"));
    }
}

// A copy opens with the code of its source. OK is refused while that code is taken, and after a
// new one is typed the same dialog stores a second process.
void TestFlowProcessInForms::copiedProcessWithItsCodeIsRefusedUntilChanged()
{
    auto form = openList();
    goToKod(form.get(), QStringLiteral("REFUND"));
    QString refusal;
    QString stillThere;
    const bool shown = throughDialog(form.get(), "aCopy", [&](TFormFlowProcessInDlg *dialog) {
        // The first 15 characters are exactly the two words; whatever follows them in the title is
        // not checked.
        QCOMPARE(dialog->windowTitle().left(15), QStringLiteral("Бизнес операция"));
        QCOMPARE(dialog->pcProc->currentIndex(), 0);
        QCOMPARE(dialog->edKod->text(), QStringLiteral("REFUND"));
        // Differs from the stored REFUND only in case, so the refusal shows that codes are
        // compared without regard to it.
        typeInto(dialog->edKod, QStringLiteral("refund"));
        typeInto(dialog->edName, QStringLiteral("Возврат 2"));
        answerBox(&refusal, QMessageBox::Ok);
        dialog->btnOk()->click();
        {
            TPDListDataset *exports = dialog->frExport->FDataset();
            QCOMPARE(exports->Field(exports->FieldIndex(QStringLiteral("NotStartAntiExport"))).DisplayLabel,
                QStringLiteral("Не удалять при возобновлении"));
        }
        // refused: the dialog stays open and nothing is stored
        stillThere = processValue(QStringLiteral("refund"), QStringLiteral("name"));
        // Checks in this driver return from the lambda only; throughDialog() then closes a dialog
        // that was left open.
        QVERIFY(dialog->isVisible());
        typeInto(dialog->edKod, QStringLiteral("REFUND2"));
        saveScreenshot(dialog, QStringLiteral("flow_process_in_dlg"));
        dialog->btnOk()->click();
    });
    QVERIFY(shown);
    QCOMPARE(refusal, QStringLiteral("Такой код уже существует."));
    // Empty means that no row with the code "refund" was written by the refused OK.
    QCOMPARE(stillThere, QString());
    QCOMPARE(processValue(QStringLiteral("REFUND2"), QStringLiteral("name")), QStringLiteral("Возврат 2"));
    // The copy has an id of its own, so the source was not overwritten.
    QVERIFY(processValue(QStringLiteral("REFUND2"), QStringLiteral("id")) != QStringLiteral("102"));
    QCOMPARE(processValue(QStringLiteral("REFUND"), QStringLiteral("name")), QStringLiteral("Возврат"));
    // The dialog never touched the node here, so the value can only have come with the copy.
    QCOMPARE(processValue(QStringLiteral("REFUND2"), QStringLiteral("tree_id")),
        processValue(QStringLiteral("REFUND"), QStringLiteral("tree_id")));
}

// Rows added on the pages go to the database before OK is pressed, inside the list's transaction.
// The first dialog keeps them with OK; the second is cancelled, and its rows must vanish together
// with the new process.
void TestFlowProcessInForms::rowAddedOnAPageIsStoredAtOnceAndCancelRollsItBack()
{
    auto form = openList();
    goToKod(form.get(), QStringLiteral("SALE"));
    QVariant storedKind;
    QString timerInfo;
    QVERIFY(throughDialog(form.get(), "aEdit", [&](TFormFlowProcessInDlg *dialog) {
        // Pages are picked by position in these tests: 2 is export, 3 check, 4 print and 5 timer.
        QCOMPARE(dialog->pcProc->count(), 7);
        QCOMPARE(dialog->pcProc->tabText(6), QStringLiteral("Поцедуры изменения"));
        // Read through the binding 401 from init(), which leads to procedure 301 and its text.
        timerInfo = dialog->frTimer->FDataset()->FieldValue(QStringLiteral("ZelmarUpdate.Info")).toString();
        dialog->frOpen->Action(QStringLiteral("aInsert"))->trigger();
        const TObjectID id = dialog->frOpen->CurrentRow()->GetID();
        QVERIFY(!id.isNull());
        // Asked while the dialog is still open. coalesce() makes an unset kind read as 0; kind 3
        // is looked for only after the procedure button was used.
        storedKind = plain(QStringLiteral("select coalesce(type_object, 0) from flow_process_out where id = ?"),
            {IDToStr(id)});
        // the procedure button gives the row the page's kind, the procedure and its caption
        answerChoosers([](const TNsiChoice &) { return QVariant(QVariantList {QStringLiteral("OpenCash"), QStringLiteral("Открыть кассу")}); });
        // Emitting the grid's signal stands for a click on the button in the cell, so no mouse
        // position is needed.
        Q_EMIT dialog->frOpen->DBGrid()->buttonClicked(
            dialog->frOpen->DBGrid()->columnByField(QStringLiteral("ProcExport")), 0, 0);
        // a binding added on the timer page belongs to the process and takes the chosen procedure
        dialog->pcProc->setCurrentIndex(5);
        dialog->frTimer->Action(QStringLiteral("aInsert"))->trigger();
        answerChoosers([](const TNsiChoice &c) {
            return c.NodeNum == 6112 ? QVariant::fromValue(StrToID(QStringLiteral("301"))) : QVariant();
        });
        // Row 1 is the binding just added; row 0 holds the one from init().
        Q_EMIT dialog->frTimer->DBGrid()->buttonClicked(
            dialog->frTimer->DBGrid()->columnByField(QStringLiteral("ZelmarUpdate.Info")), 1, 0);
        // Only the id 301 was chosen, so the name shows that the joined fields were read anew for
        // it.
        QCOMPARE(dialog->frTimer->FDataset()->FieldValue(QStringLiteral("ZelmarUpdate.NameRus")).toString(),
            QStringLiteral("Отчёт"));
        dialog->pcProc->setCurrentIndex(3);
        QCOMPARE(dialog->frCheck->FDataset()->FieldValue(QStringLiteral("TypeCheck.Name")).toString(),
            QStringLiteral("Закрытие"));
        saveScreenshot(dialog, QStringLiteral("flow_process_in_dlg_check"));
        dialog->btnOk()->click();
    }));
    QCOMPARE(storedKind.toInt(), 0);
    QCOMPARE(timerInfo, QStringLiteral("Ежедневный отчёт"));
    // The timer button was the last to ask and the procedure button the first, hence last() here
    // and first() below.
    QCOMPARE(choices.last().NodeNum, 6112);
    QCOMPARE(choices.last().KeyFields, QStringLiteral("ID"));
    // Leaves out binding 401 from init(), so the row found is the one added on the timer page.
    QCOMPARE(plain(QStringLiteral("select flow_process_in_id from flow_process_update where zelmar_update_id = 301"
                                  " and flow_process_update_id <> 401")).toString(),
        QStringLiteral("101"));
    QCOMPARE(choices.first().NodeNum, 6102);
    // The handler's answer follows the order of these fields: "OpenCash" is the Name, "Открыть
    // кассу" the Info, which ends up as the name of the row.
    QCOMPARE(choices.first().KeyFields, QStringLiteral("Name;Info"));
    // The book is narrowed by the page's kind, 3, and by the class of the process.
    QCOMPARE(choices.first().ListParam.toList(), (QVariantList {3, QStringLiteral("TpdSale")}));
    QCOMPARE(plain(QStringLiteral("select name from flow_process_out where proc_export = 'OpenCash' and type_object = 3"
                                  " and process_in_id = 101")).toString(),
        QStringLiteral("Открыть кассу"));

    // A new process cancelled in the list's transaction takes its new rows with it.
    QVERIFY(throughDialog(form.get(), "aInsert", [&](TFormFlowProcessInDlg *dialog) {
        typeInto(dialog->edKod, QStringLiteral("NEW"));
        dialog->frClose->Action(QStringLiteral("aInsert"))->trigger();
        dialog->frCheck->Action(QStringLiteral("aInsert"))->trigger();
        cancelDialog(dialog);
    }));
    // Rows of process 101 are left out, since the first dialog has rightly added to them. A count
    // of 0 means nothing remains of the cancelled process.
    QVERIFY(!plain(QStringLiteral("select count(*) from flow_process_out where process_in_id not in (101)")).toInt());
    QVERIFY(!plain(QStringLiteral("select count(*) from flow_process_in where id not in (101, 102, 103)")).toInt());
}

// The first dialog changes SALE and is cancelled, so the database must keep the old values; the
// second changes CASH and is accepted.
void TestFlowProcessInForms::headChoosersAndTheirRefusals()
{
    auto form = openList();
    goToKod(form.get(), QStringLiteral("SALE"));
    // Kept for comparison after the cancel, because the node is cleared in the dialog.
    const QString cashId = plain(QStringLiteral("select tree_id from flow_process_in where id = 101")).toString();
    QVERIFY(throughDialog(form.get(), "aEdit", [&](TFormFlowProcessInDlg *dialog) {
        QCOMPARE(dialog->edpTree->text(), QStringLiteral("4502"));
        // the class button offers book 6101 with the node form's domain class
        answerChoosers([](const TNsiChoice &c) {
            return c.NodeNum == 6101 ? QVariant(QStringLiteral("TpdSaleEx")) : QVariant();
        });
        dialog->edpPD->click(0);
        QCOMPARE(choices.last().ListParam.toString(), QStringLiteral("TpdProcessIn"));
        QCOMPARE(choices.last().KeyFields, QStringLiteral("Name"));
        QCOMPARE(dialog->Process()->PDSClass(), QStringLiteral("TpdSaleEx"));
        // clearing the node keeps what it gave
        QTest::keyClick(dialog->edpTree->lineEdit(), Qt::Key_Delete, Qt::ControlModifier);
        // Only the id of the node goes. The number 4502 and the name stay in the object although
        // the edit now shows 0.
        QVERIFY(dialog->Process()->TreeID().isNull());
        QCOMPARE(dialog->Process()->TreeNum(), 4502);
        QCOMPARE(dialog->Process()->Name(), QStringLiteral("Продажа"));
        QCOMPARE(dialog->edpTree->text(), QStringLiteral("0"));
        // Emptied just before the click, so the list compared below holds the refusal and nothing
        // else.
        env->clearMessages();
        dialog->edpPD->click(0);
        QCOMPARE(env->messages(), QStringList {QStringLiteral("Не заполнен узел дерева.")});
        cancelDialog(dialog);
    }));
    // The cleared node and the class TpdSaleEx lived only in the cancelled dialog.
    QCOMPARE(plain(QStringLiteral("select tree_id from flow_process_in where id = 101")).toString(), cashId);
    QCOMPARE(processValue(QStringLiteral("SALE"), QStringLiteral("pd_class")), QStringLiteral("TpdSale"));

    // Without a class the form button refuses; the choosers of the group write the chosen ids.
    exec(QStringLiteral("update flow_process_in set pd_class = null where id = 103"));
    exec(QStringLiteral("insert into task (task_id, kod, name, owner) values (21, 'AV', 'Авиабилеты', 'ADMIN')"));
    session()->Commit();
    // The list had read CASH before the update above, so without a refresh the dialog could still
    // be given the old class. The row is then looked up again.
    form->Action(QStringLiteral("aRefresh"))->trigger();
    goToKod(form.get(), QStringLiteral("CASH"));
    QVERIFY(throughDialog(form.get(), "aEdit", [&](TFormFlowProcessInDlg *dialog) {
        env->clearMessages();
        dialog->edpForm->click(0);
        QCOMPARE(env->messages(), QStringList {QStringLiteral("Не заполнен PD - класс.")});
        answerChoosers([](const TNsiChoice &c) {
            return c.NodeNum == 19003 ? QVariant::fromValue(StrToID(QStringLiteral("21"))) : QVariant();
        });
        dialog->edpTaskName->click(0);
        QCOMPARE(choices.last().KeyFields, QStringLiteral("ID"));
        // The chooser returned only the id 21; the edit shows the name that belongs to it, while
        // the id is what gets stored.
        QCOMPARE(dialog->edpTaskName->text(), QStringLiteral("Авиабилеты"));
        dialog->btnOk()->click();
    }));
    QCOMPARE(processValue(QStringLiteral("CASH"), QStringLiteral("task_id")), QStringLiteral("21"));
}

// Three pages ask for files under the reports folder and treat it differently: print makes its
// subfolder, check leaves it unmade, and export is refused when the folder cannot be created.
void TestFlowProcessInForms::printFormsAndFolders()
{
    auto form = openList();
    goToKod(form.get(), QStringLiteral("SALE"));
    QStringList folders;
    QVERIFY(throughDialog(form.get(), "aEdit", [&](TFormFlowProcessInDlg *dialog) {
        dialog->pcProc->setCurrentIndex(4);
        TFrameFlowReport *print = dialog->frPrint;
        DataGrid *grid = print->DBGrid();
        const int proc = grid->columnByField(QStringLiteral("ProcExport"));
        // A report with a code is stored as a minus and the code, "-7"; one without a code as a
        // minus and its form name, "-RepCash".
        const struct
        {
            QString code, formName, expected;
        } cases[] = {{QStringLiteral("7"), QStringLiteral("RepSale"), QStringLiteral("-7")},
            {QString(), QStringLiteral("RepCash"), QStringLiteral("-RepCash")}};
        for (const auto &c : cases) {
            print->Action(QStringLiteral("aInsert"))->trigger();
            answerChoosers([&c](const TNsiChoice &) -> QVariant {
                return QVariantList {c.formName, QString(QStringLiteral("Отчёт ") + c.formName), c.code};
            });
            // The row is taken from the dataset, since each pass adds another one and the click
            // must hit the newest.
            Q_EMIT grid->buttonClicked(proc, print->FDataset()->CurrentRow(), 1);
            QCOMPARE(choices.last().NodeNum, 6114);
            QCOMPARE(choices.last().KeyFields, QStringLiteral("FormName;Name;Kod"));
            QCOMPARE(choices.last().ListParam.toString(), QStringLiteral("TpdSale"));
            QCOMPARE(print->CurrentRow()->ProcExport(), c.expected);
        }
        // the template dialog opens in DocReports of the reports folder, made when missing
        ProcessFileDialog() = [&](QWidget *, bool, const QString &folder, const QString &filter,
                                  const QString &) -> QString {
            // Folder and filter are joined into one string, so a single list comparison below
            // checks both, along with the number and order of the dialogs.
            folders << folder + QLatin1Char('|') + filter;
            return folder + QStringLiteral("/kvit.fr3");
        };
        // The current row is still the second report, so the template path belongs to "-RepCash".
        Q_EMIT grid->buttonClicked(grid->columnByField(QStringLiteral("FilePath")), print->FDataset()->CurrentRow(), 0);
        // Writes the edited row; the path is looked up in the database after the dialog closes.
        print->FDataset()->Post();
        // the check page only opens its dialog in "SQL", making nothing
        dialog->pcProc->setCurrentIndex(3);
        dialog->frCheck->Action(QStringLiteral("aInsert"))->trigger();
        Q_EMIT dialog->frCheck->DBGrid()->buttonClicked(
            dialog->frCheck->DBGrid()->columnByField(QStringLiteral("FileName")), 0, 0);
        dialog->frCheck->FDataset()->Post();
        // a reports folder that cannot be made refuses the dialog
        QFile blocker(dir.filePath(QStringLiteral("file")));
        // An ordinary file under this name makes it impossible to create a folder there.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Changed while the dialog is open, so the click below must read the setting at that
        // moment and not one kept from opening.
        SetReportsFolder(session(), dir.filePath(QStringLiteral("file")));
        env->clearMessages();
        dialog->pcProc->setCurrentIndex(2);
        dialog->frExport->Action(QStringLiteral("aInsert"))->trigger();
        Q_EMIT dialog->frExport->DBGrid()->buttonClicked(
            dialog->frExport->DBGrid()->columnByField(QStringLiteral("FilePath")), 0, 0);
        saveScreenshot(dialog, QStringLiteral("flow_process_in_dlg_export"));
        dialog->btnOk()->click();
    }));
    // Two entries only: the refused export never got as far as the file dialog.
    QCOMPARE(folders, (QStringList {dir.filePath(QStringLiteral("reports")) + QStringLiteral("/DocReports|*.frf|*.frf|*.fr3|*.fr3"),
                          dir.filePath(QStringLiteral("reports")) + QStringLiteral("/SQL|sql (*.sql*)")}));
    // Choosing a file on the check page must not create its folder, although the path inside it
    // was stored.
    QVERIFY(!QDir(dir.filePath(QStringLiteral("reports/SQL"))).exists());
    QCOMPARE(plain(QStringLiteral("select file_name from flow_process_out where process_in_id = 101 and file_name"
                                  " is not null")).toString(),
        dir.filePath(QStringLiteral("reports")) + QStringLiteral("/SQL/kvit.fr3"));
    QVERIFY(QDir(dir.filePath(QStringLiteral("reports/DocReports"))).exists());
    // Exactly one message, naming the folder that could not be made, with a slash at the end.
    QCOMPARE(env->messages(), QStringList {QStringLiteral("Невозможно создать директорию ") + dir.filePath(QStringLiteral("file"))
                                  + QStringLiteral("/")});
    QCOMPARE(plain(QStringLiteral("select name from flow_process_out where proc_export = '-7' and type_object = 8")).toString(),
        QStringLiteral("Отчёт RepSale"));
    QCOMPARE(plain(QStringLiteral("select file_path from flow_process_out where proc_export = '-RepCash'")).toString(),
        dir.filePath(QStringLiteral("reports")) + QStringLiteral("/DocReports/kvit.fr3"));
}

// The same action runs twice: answered No it must change nothing, answered Yes it empties the
// processes with their procedures and bindings.
void TestFlowProcessInForms::deleteAllAskedAndAnswered()
{
    auto form = openList();
    QStringList asked;
    bool yes = false;
    // Captures yes by reference, so changing the variable between the two triggers changes the
    // answer without a new handler.
    SetAskYesNoHandler([&](const QString &text, TQuestionKind) {
        asked << text;
        return yes;
    });
    QAction *deleteAll = form->pmMainMenu()->findChild<QAction *>(QStringLiteral("N2"));
    QVERIFY(deleteAll);
    QCOMPARE(deleteAll->text(), QStringLiteral("Удалить все"));
    deleteAll->trigger();
    QCOMPARE(asked, QStringList {QStringLiteral("Удалить все бизнес-процессы?")});
    QCOMPARE(codes(form.get()), (QStringList {QStringLiteral("CASH"), QStringLiteral("REFUND"), QStringLiteral("SALE")}));
    yes = true;
    deleteAll->trigger();
    // The open list is empty at once, with no refresh from the test.
    QCOMPARE(codes(form.get()), QStringList());
    QCOMPARE(plain(QStringLiteral("select count(*) from flow_process_in")).toInt(), 0);
    QCOMPARE(plain(QStringLiteral("select count(*) from flow_process_out")).toInt(), 0);
    QCOMPARE(plain(QStringLiteral("select count(*) from flow_process_update")).toInt(), 0);
    // the scheduled procedure itself stays
    QCOMPARE(plain(QStringLiteral("select name_rus from zelmar_update where zelmar_update_id = 301")).toString(),
        QStringLiteral("Отчёт"));
}

void TestFlowProcessInForms::fileExportAndImport()
{
    auto form = openList();
    const QString file = dir.filePath(QStringLiteral("processes.txt"));
    // Saving and loading both get the same path, so the import reads what the export has written.
    ProcessFileDialog() = [&](QWidget *, bool, const QString &, const QString &, const QString &) { return file; };
    form->pmMainMenu()->findChild<QAction *>(QStringLiteral("pmExportToFile"))->trigger();
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    // CASH comes first and has Tree=0: it has no node, and its number 77 is not what is written
    // here. Lines end in CR LF.
    QVERIFY2(bytes.startsWith("Code=CASH\r\nTree=0\r\n"), bytes.constData());
    // An empty line parts one process from the next.
    QVERIFY(bytes.contains("\r\n\r\nCode=REFUND\r\n"));

    // A changed file read back updates the processes of its codes; a bad one stores nothing.
    exec(QStringLiteral("update flow_process_in set name = 'Изменено' where id = 103"));
    session()->Commit();
    form->pmMainMenu()->findChild<QAction *>(QStringLiteral("btLoadFromFile"))->trigger();
    // The name is back to the exported one, so the import updated the row found by its code.
    QCOMPARE(processValue(QStringLiteral("CASH"), QStringLiteral("name")), QStringLiteral("Касса"));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Works on a copy, as replace() changes the array in place. The new name for CASH is valid and
    // comes first; the line "Bad" after the code of SALE has no equals sign and spoils the file
    // further down.
    f.write(QByteArray(bytes).replace("\r\nName=Касса", "\r\nName=X").replace("Code=SALE", "Code=SALE\r\nBad"));
    f.close();
    env->clearMessages();
    form->pmMainMenu()->findChild<QAction *>(QStringLiteral("btLoadFromFile"))->trigger();
    // Only the start is compared, as more text may follow. value(0) gives an empty string when
    // there is no message, so the check fails instead of reading past the end.
    QVERIFY2(env->messages().value(0).startsWith(QStringLiteral("Некорректный файл для импорта. \r\n")),
        qPrintable(env->messages().join(QLatin1Char('|'))));
    // CASH stood before the faulty line and still kept its name, so a bad file is rejected as a
    // whole and not just from the error onwards.
    QCOMPARE(processValue(QStringLiteral("CASH"), QStringLiteral("name")), QStringLiteral("Касса"));
}

void TestFlowProcessInForms::newDocumentChoosesInTheProcessList()
{
    // Both lookups work because init() has called RegisterFlowWindows().
    QVERIFY(FormClassDescriptions().contains(QStringLiteral("TFormProcessIn=")));
    QCOMPARE(ProcessListFormClass(), &TFormProcessIn::staticMetaObject);
    // two processes of the node: the registered list opens as the chooser (key "id")
    QString shownTitle;
    answerModal([&](QWidget *modal) {
        auto *list = qobject_cast<TFormProcessIn *>(modal);
        QVERIFY(list);
        shownTitle = list->windowTitle();
        // CASH is missing: its tree_num is 77 and the condition asks for 4502.
        QCOMPARE(codes(list), (QStringList {QStringLiteral("REFUND"), QStringLiteral("SALE")}));
        goToKod(list, QStringLiteral("REFUND"));
        // 1 is QDialog::Accepted; the current row, REFUND with id 102, becomes the result.
        list->done(1);
    });
    TObjectID chosen;
    QVERIFY(SelectProcessForNewDoc(chosen, QStringLiteral("tree_num = 4502"), session(), FindTreeNodeByNum(1021, QString())));
    QCOMPARE(IDToStr(chosen), QStringLiteral("102"));
    QVERIFY(!shownTitle.isEmpty());
    // one candidate: no window
    TObjectID single;
    // The condition fits one process, so its id comes back directly; no answer for a modal window
    // is armed here.
    QVERIFY(TFormProcessIn::SelectProcess(&TFormProcessIn::staticMetaObject, single, QVariant(), 0, session(),
        FindTreeNodeByNum(1021, QString()), QStringLiteral("kod = 'CASH'")));
    QCOMPARE(IDToStr(single), QStringLiteral("103"));
}

// The class with Q_OBJECT is declared in a .cpp file, so the output of moc has to be included
// after it; without that its meta object would not be defined.
QTEST_MAIN(TestFlowProcessInForms)
#include "tst_flow_process_in_forms.moc"
