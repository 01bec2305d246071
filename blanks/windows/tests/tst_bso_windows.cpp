// The blank windows on a real database, driven through their widgets: the settings window, the
// blank types, the stock cards, the incoming and outgoing dialogs, the document list's filter and
// the repair command.
#include <blanks/windows/bso_card_forms.h>
#include <blanks/windows/bso_doc_new_dialogs.h>
#include <blanks/windows/bso_doc_new_forms.h>
#include <blanks/windows/bso_nsi_forms.h>
#include <blanks/windows/bso_windows.h>

#include <blanks/bso_doc_new.h>
#include <blanks/bso_obj_new.h>
#include <blanks/bso_settings.h>
#include <blanks/bso_type.h>

#include <flow/exchange/flow_std_procs.h>
#include <flow/flow.h>
#include <flow/windows/flow_dlg_registry.h>
#include <flow/windows/flow_windows.h>

#include <refbooks/refbooks.h>
#include <refbooks/sprstd_constants.h>

#include <forms/controls/brx_controls.h>
#include <forms/base/form_base_mdi.h>
#include <forms/base/module_loader.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/grid_view.h>
#include <forms/controls/labeled_edits.h>
#include <forms/lists/nsi_select.h>
#include <forms/base/params_edit.h>
#include <forms/tests/list_form_fixture.h>

#include <core/base/fw_ids.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sql_params.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_user_group.h>

#include <testing/widget_test.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDate>
#include <QMainWindow>
#include <QMdiArea>
#include <QMessageBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <memory>

using namespace zelmar::testing;

namespace {

// These ids are repeated as plain numbers in the SQL of Rows and in the raw statements of some
// tests: the old stock row of oldCardListsTheStock, for instance, names 9802, 9811 and 9831. A
// constant changed here has to be changed in those texts too, or the objects set up by id() no
// longer meet their rows.
constexpr qint64 Airline = 9801, OwnOrg = 9802, OtherAirline = 9803;
constexpr qint64 Desk1 = 9811, Desk2 = 9812;
constexpr qint64 Ivanov = 9831, Petrov = 9832;
constexpr qint64 Byn = 9842;
// TypeTkt belongs to Airline and has the digital code 555; TypeMco has no airline and an empty
// code. typesOfAnAirline relies on the difference to get one row, and typesTakeTheAirlineCode
// starts from the empty one.
constexpr qint64 TypeTkt = 9851, TypeMco = 9852;
// The row of InProcess refers to sequence 9871, whose value is 41, so the first incoming document
// opened for insertion gets number 42. The row of OutProcess names no sequence, and several tests
// number their outgoing documents by hand.
constexpr qint64 InProcess = 9701, OutProcess = 9702;

// The rows every test starts from. They run in this order, so a row that others refer to comes
// first: org before pdr, people before employes, sequences before the process using it. Counts in
// the tests depend on them, such as two blank types and two blank forms; a row added here can
// break those comparisons.
const char *const Rows[] = {
    "INSERT INTO org (org_id, name) VALUES (9801, 'АВИАКОМПАНИЯ 555')",
    "INSERT INTO org (org_id, name) VALUES (9802, 'АГЕНТСТВО')",
    "INSERT INTO org (org_id, name) VALUES (9803, 'АВИАКОМПАНИЯ БЕЗ КОДА')",
    "INSERT INTO org_params (org_params_id, name_rus, param, order_num, type_edit, fl_close, fl_readonly, fl_composite, kod)"
    " VALUES (9861, 'Цифровой код', 'KodDigital', 1, 0, 0, 0, 0, 'KODDIGITAL')",
    "INSERT INTO org_params_values (org_params_values_id, org_params_id, org_id, fvalue) VALUES (9862, 9861, 9801, '555')",
    "INSERT INTO pdr (pdr_id, name, org_id) VALUES (9811, 'Касса 1', 9802)",
    "INSERT INTO pdr (pdr_id, name, org_id) VALUES (9812, 'Касса 2', 9802)",
    "INSERT INTO people (id, name) VALUES (9821, 'Иванов И.И.')",
    "INSERT INTO people (id, name) VALUES (9822, 'Петров П.П.')",
    "INSERT INTO employes (id, people_id, pdr_id, is_mol) VALUES (9831, 9821, 9811, 1)",
    "INSERT INTO employes (id, people_id, pdr_id, is_mol) VALUES (9832, 9822, 9812, 1)",
    "INSERT INTO currency (currency_id, kod, name) VALUES (9842, 'BYN', 'Белорусский рубль')",
    "INSERT INTO bso_form (ID, name) VALUES (1, 'Пассажирский билет')",
    "INSERT INTO bso_form (ID, name) VALUES (3, 'Ордер разных сборов (MCO)')",
    "INSERT INTO bso_type (type_id, kod, code, code_sim, name, form_bso_id, count_coupon, kod_avia, org_id)"
    " VALUES (9851, 'TKT/555', 12, 'TKT', 'Билет 555', 1, 4, '555', 9801)",
    "INSERT INTO bso_type (type_id, kod, code, code_sim, name, form_bso_id, count_coupon, kod_avia, org_id)"
    " VALUES (9852, 'MCO/', 13, 'MCO', 'MCO', 3, 1, '', NULL)",
    "INSERT INTO flow_type (flow_type_id, name, kod, short_name) VALUES (5, 'Поступление', 1, 'П')",
    "INSERT INTO flow_type (flow_type_id, name, kod, short_name) VALUES (7, 'Списание', 2, 'С')",
    "INSERT INTO sequences (id, name, fvalue, ftype) VALUES (9871, 'BSO_NEW_IN', 41, 0)",
    "INSERT INTO flow_process_in (id, form, sequences_id, kod, name, pd_class, is_loged, not_close, is_mark_delete, is_auto)"
    " VALUES (9701, 'TFormBsoDocDlg', 9871, 'BSOIN', 'Приход БСО', 'TpdBSODocNew', 0, 0, 0, 0)",
    "INSERT INTO flow_process_in (id, form, kod, name, pd_class, is_loged, not_close, is_mark_delete, is_auto)"
    " VALUES (9702, 'TFormBsoDocOutDlg', 'BSOOUT', 'Выбытие БСО', 'TpdBSODocOutNew', 0, 0, 0, 0)",
};

// Turns a whole number into the id type the objects, datasets and choosers exchange.
TObjectID id(qint64 whole) { return TObjectID::fromInt(whole); }
// Day comes before month, so day(10, 3) is 10 March 2026. The default year agrees with the work
// date that init sets, which keeps the documents of the tests on or near that date.
TDateTime day(int d, int m, int y = 2026) { return TDateTime::fromDate(QDate(y, m, d)); }

// The calls the choosers got, and what each answers.
struct TChoices
{
    // Requests in the order they came. The list grows for the whole test, so the tests look at
    // last() right after the action that should have asked.
    QList<TNsiChoice> calls;
    // Keyed by the node number of the list to choose from. A second insert for the same node
    // replaces the first answer, which is how one test lets two different airlines, or two balance
    // articles, be chosen in turn.
    QHash<int, QVariant> answers;
    // The handler captures the address of this object, so the object has to stay where it is for
    // as long as the handler is installed.
    void install()
    {
        SetSelectFromNsiHandler([this](const TNsiChoice &choice, QVariant &value) {
            calls << choice;
            // A node without an answer acts as a chooser closed without a choice: the value is
            // left untouched and false is returned. The request has been recorded by then, so a
            // test can still examine what was asked for, as outgoingPackChoice does after removing
            // the answer for 10003.
            if (!answers.contains(choice.NodeNum))
                return false;
            value = answers.value(choice.NodeNum);
            return true;
        });
    }
};

// The modal window as the incoming dialog, made active; null (and the window closed) with the
// failure said otherwise.
TFormBsoDocDlg *activeIncomingDialog(QWidget *modal, QString &failure)
{
    // The cast gives null for a window of another class. That window is closed here, because the
    // action that opened it waits for the modal window to end and the test could not go on.
    auto *dlg = qobject_cast<TFormBsoDocDlg *>(modal);
    if (!dlg) {
        failure = QStringLiteral("no incoming dialog");
        modal->close();
        return nullptr;
    }
    dlg->activateWindow();
    // Focus and simulated keys need an active window; being shown is not enough.
    if (!QTest::qWaitForWindowActive(dlg)) {
        failure = QStringLiteral("the dialog is not active");
        // Ends the dialog with the cancel result directly, without going through the Cancel button
        // and the question it may ask.
        dlg->done(TFormBase::mrCancel);
        return nullptr;
    }
    return dlg;
}

// Answers the next question box with the button, keeping its text.
void answerQuestion(QMessageBox::StandardButton button, QString *text = nullptr)
{
    // Only prepares the answer, so it has to be called before the click that raises the box: that
    // click does not return while the box is open. The text pointer is used later, when the box
    // appears, and what it points to must still exist then.
    answerModal([button, text](QWidget *box) {
        auto *m = qobject_cast<QMessageBox *>(box);
        // A window that is no message box is closed and the text is left as it was, so a caller
        // comparing the text with an expected question fails there instead of hanging.
        if (!m) {
            box->close();
            return;
        }
        if (text)
            *text = m->text();
        // The box must have the given button, since QMessageBox::button returns null for a
        // standard button it does not hold.
        m->button(button)->click();
    });
}

} // namespace

// Tests of the blank windows, run by Qt Test with a new environment for each test function and
// each data row. The helpers build documents and open dialogs on the environment's session; the
// members below own what those dialogs use. Choosers do not open as windows: their requests go to
// choices, which answers them. Refusals are read from env->messages(), and stored results mostly
// through plain(), which reads on another connection and so sees committed data only.
class TestBsoWindows : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestBsoWindows() : ListFormFixture(QStringLiteral("bso-windows")) {}

private Q_SLOTS:
    // Qt Test calls init and cleanup by name around each test function and each of its data rows.
    // A slot ending in _data is not a test itself: it fills the table for the slot with the same
    // name without the suffix.
    void init();
    void cleanup();
    void registrations();
    void settingsWindow();
    void typesTakeTheAirlineCode();
    void typesOfAnAirline();
    void newCardListsFreePacksOnly();
    void oldCardListsTheStock();
    void newIncomingDocument();
    void incomingLinesNeedTheTargetAndLockTheHeader();
    void incomingLineChecks();
    void incomingLineRefusesNumbersNoPackHolds();
    void outgoingPackChoice();
    void revaluationTakesTheSource();
    void accountantEditsAClosedDocument();
    void listFilterByWorkPeriod();
    void repairCommitsEachDocument();
    void twoAttachmentsChooseOnePack();
    void smallBooksListTheirRows();
    void airlineFilterFrameAddsTheChosen();
    void everyDialogVariant();
    void typedLineKeptAtOk_data();
    void typedLineKeptAtOk();
    void incompleteTypedLineRefusesOk();
    void cancelOfANewDocumentAsksOnlyAfterAChange_data();
    void cancelOfANewDocumentAsksOnlyAfterAChange();
    void cancelAfterATypedLineAsks_data();
    void cancelAfterATypedLineAsks();

private:
    // Opens an edit dialog on the document and shows it without entering a modal loop, so the test
    // can drive it line by line. The caller owns the dialog, while its parameters stay in the
    // member params.
    std::unique_ptr<TFormBaseDBGrid> openDialog(TFormClass cls, TPDObject *doc, int mode);
    // The document returned is owned by keep and lives until cleanup; a caller that wants to own
    // it has to release that entry first, as outgoingPackChoice does.
    TpdBSODocNew *newDoc(const QMetaObject *cls, qint64 process, int status = 1);
    // An incoming document of the date to Ivanov at Desk1 with a line of TKT numbers, closed
    // (its packs created) when asked.
    TpdBSODocNew *arrival(double start, double end, bool close, TDateTime date = day(1, 3));
    // The incoming dialog inserting a document from the airline to the person at the sub-division.
    std::unique_ptr<TFormBaseDBGrid> openIncomingTo(qint64 desk, qint64 person);
    // A new line of the dialog (the type chooser left without a choice) with its first number
    // typed, its editor left open; null when no editor opened.
    static QLineEdit *typeFirstNumberOfALine(TFormBsoDocDlg *dlg);
    // The list "Движение БСО" of the incoming process (closing makes its packs) in the main
    // window, shown; null when it cannot be made.
    TFormBaseDBGrid *openMovementList();

    // The parameters of the dialog opened last. CreateWithParams gets a plain pointer to them, so
    // they are kept here rather than in a local of openDialog. The next openDialog replaces them,
    // and that is why a test opening several dialogs drops the earlier one first.
    std::unique_ptr<TParamsEdit> params;
    // Owns the documents made by newDoc. Its size also supplies the registration number in
    // arrival.
    std::vector<std::unique_ptr<TPDObject>> keep;
    // The installed chooser handler points at this member, so init resets it by assignment, which
    // keeps its address.
    TChoices choices;
};

void TestBsoWindows::init()
{
    // A failure here ends init, and Qt Test then does not run the test function.
    QVERIFY2(makeEnv({}), qPrintable(env->errorString()));
    RegisterRefbooksClasses();
    RegisterFlowClasses();
    RegisterFlowWindows();
    RegisterBsoWindows();
    RegisterBsoNewWindows();
    SetupNamedSQL();
    LoadNamedTextFolder(sourceDir() + QStringLiteral("/refbooks/sql/"));
    LoadNamedTextFolder(sourceDir() + QStringLiteral("/flow/sql/"));
    LoadNamedTextFolder(sourceDir() + QStringLiteral("/blanks/sql/"));
    // The texts hold Cyrillic names as UTF-8 bytes, hence fromUtf8 rather than a conversion by the
    // local code page.
    for (const char *row : Rows)
        exec(QString::fromUtf8(row));
    // Committed so that the reads made on other connections see the starting rows.
    env->session()->Commit();
    // The work date and the national currency are the defaults a new document takes:
    // newIncomingDocument expects 10 March and BYN in an untouched dialog.
    SetDateWork(env->session(), day(10, 3));
    SetNdeCurrencyID(env->session(), id(Byn));
    env->session()->Commit();
    // Forgets the requests and answers of the previous test before the handler is installed again.
    choices = TChoices();
    choices.install();
}

void TestBsoWindows::cleanup()
{
    // The handlers go first because they hold references: the chooser handler to choices, and a
    // question handler possibly to a local of the test that has just returned, such as the list of
    // questions in typedLineKeptAtOk.
    SetSelectFromNsiHandler({});
    SetAskYesNoHandler({});
    params.reset();
    // The documents were created on the environment's session, so they are destroyed while it
    // still exists; dropEnv comes last.
    keep.clear();
    dropEnv();
}

std::unique_ptr<TFormBaseDBGrid> TestBsoWindows::openDialog(TFormClass cls, TPDObject *doc, int mode)
{
    params = std::make_unique<TParamsEdit>(doc, mode, env->session());
    // The result is cast to the grid dialog class, so a form of another kind ends up as null and
    // is reported by the check that follows.
    std::unique_ptr<TFormBaseDBGrid> form(
        qobject_cast<TFormBaseDBGrid *>(TFormBaseDB::CreateWithParams(cls, params.get(), QStringLiteral("DEF"))));
    // QVERIFY contains a return without a value, which a function returning a pointer cannot have,
    // so it is wrapped in a lambda. A failed check is recorded as a test failure but ends just the
    // lambda. The other checks in this function are wrapped for the same reason.
    [&] { QVERIFY(form); }();
    // The details are loaded under failureText, which gives the text of a failure or an empty
    // string, so an error in the SQL of the lines shows up in the test's report with its message.
    const QString failure = failureText([&] {
        form->LoadDetails();
        form->AfterLoadDetails();
    });
    [&] { QVERIFY2(failure.isEmpty(), qPrintable(failure)); }();
    form->show();
    form->activateWindow();
    // This waits for exposure only. Tests that send keys or depend on focus wait for the window to
    // become active as well.
    [&] { QVERIFY(QTest::qWaitForWindowExposed(form.get())); }();
    return form;
}

TpdBSODocNew *TestBsoWindows::newDoc(const QMetaObject *cls, qint64 process, int status)
{
    // Creates the object through the meta-object, so one helper serves the incoming, outgoing and
    // movement documents. The class must be TpdBSODocNew or derived from it, because of the static
    // cast, and must have an invokable constructor taking TFWObject *, as newInstance finds no
    // match otherwise.
    auto *doc = static_cast<TpdBSODocNew *>(cls->newInstance(Q_ARG(TFWObject *, env->session())));
    doc->SetFlowProcessInID(id(process));
    // Status 1 unless told otherwise. Tests that need status 2 set it later with an SQL update,
    // which goes past the objects already in memory.
    doc->SetStatus(status);
    // Ownership is taken before the pointer is handed out, so callers do not delete it.
    keep.emplace_back(doc);
    return doc;
}

TpdBSODocNew *TestBsoWindows::arrival(double start, double end, bool close, TDateTime date)
{
    TpdBSODocNew *doc = newDoc(&TpdBSODocNew::staticMetaObject, InProcess);
    // newDoc has already added this document to keep, so the first one in a test gets number 1,
    // the second 2, and so on.
    doc->SetNumReg(int(keep.size()));
    doc->SetDatReg(date);
    doc->SetOrgSrcID(id(Airline));
    doc->SetPdrTgtID(id(Desk1));
    doc->SetMolTgtID(id(Ivanov));
    doc->SetCurrencyId(id(Byn));
    // The head is saved first so that the line, stored with the document's id in doc_id, has a
    // stored document to belong to.
    doc->Save();
    auto *line = static_cast<TpdBSODocLine *>(doc->GetLines()->AddNew());
    line->SetDocTypeID(id(TypeTkt));
    line->SetStartNum(start);
    line->SetEndNum(end);
    // The price that revaluationTakesTheSource later expects as the old price of the pack.
    line->SetCost(2);
    line->Save();
    doc->Save();
    // Makes the packs directly, without running the closing procedure of the process. For
    // arrival(100, 199, true) the result is one pack of 100 numbers, 100 to 199, held by Ivanov at
    // Desk1. With close false the line is stored and no pack exists.
    if (close)
        doc->FitPacks(line);
    // Committed so that plain() and the second connection can see the document and its packs.
    env->session()->Commit();
    return doc;
}

std::unique_ptr<TFormBaseDBGrid> TestBsoWindows::openIncomingTo(qint64 desk, qint64 person)
{
    // Supplier, sub-division and person are set before the dialog opens. A line can then be
    // inserted at once, without the refusals for an empty sub-division or person, and the values
    // do not count as a change made by the user, which cancelAfterATypedLineAsks depends on.
    TpdBSODocNew *doc = newDoc(&TpdBSODocNew::staticMetaObject, InProcess);
    doc->SetOrgSrcID(id(Airline));
    doc->SetPdrTgtID(id(desk));
    doc->SetMolTgtID(id(person));
    return openDialog(&TFormBsoDocDlg::staticMetaObject, doc, TParamsEdit::mdInsert);
}

QLineEdit *TestBsoWindows::typeFirstNumberOfALine(TFormBsoDocDlg *dlg)
{
    // Inserting a line asks for the blank type at node 6025. The callers have put no answer there,
    // so the line is left without a type and is incomplete whatever number is typed.
    dlg->Action(QStringLiteral("aInsert"))->trigger();
    DataGrid *grid = dlg->cxGrid();
    // The cell is chosen by the dataset's current row and the field name, not by a position on the
    // screen, so the order of the columns does not matter.
    grid->setCurrentSourceRow(dlg->Dataset()->CurrentRow(), grid->columnByField(QStringLiteral("StartNumStr")));
    grid->view()->setFocus();
    if (!grid->editCurrentCell())
        return nullptr;
    // Null as well when the editor is not a plain line edit, so the caller's check fails instead
    // of typing into nothing.
    auto *line = qobject_cast<QLineEdit *>(grid->currentEditor());
    // No Enter or Tab follows the digits: the text is still in the open editor when the function
    // returns, and the caller decides what happens to it.
    if (line)
        QTest::keyClicks(line, QStringLiteral("6282000500"));
    return line;
}

void TestBsoWindows::registrations()
{
    // Form class, module and tree node expected together. TFormBsoCard and TFormBsoCardNew share
    // node 10003 and differ by module, so the node number alone does not tell which card is meant.
    const struct
    {
        const char *form, *module;
        int node;
    } forms[] = {{"TFormBsoForm", "bso_.bpl", 6047},          {"TFormBsoType", "bso_.bpl", 6025},
                 {"TFormBsoReasonWOff", "bso_.bpl", 6043},    {"TFormBsoConst", "bso_.bpl", 10007},
                 {"TFormBsoCard", "bso_.bpl", 10003},         {"TFormBsoCardOrg", "bso_.bpl", 10004},
                 {"TFormBsoCardPdr", "bso_.bpl", 10006},      {"TFormBsoCardNew", "bso_new_.bpl", 10003},
                 {"TFormBsoDocNew", "bso_new_.bpl", 6018}};
    for (const auto &f : forms) {
        TFormClass cls = LookupFormClass(QLatin1String(f.form));
        // The class is looked up by its text name; the check stands before the calls that use it,
        // and its message names the missing form.
        QVERIFY2(cls, f.form);
        QCOMPARE(TFormBase::GetTreeNum(cls), f.node);
        QCOMPARE(TFormBase::GetModuleName(cls), QLatin1String(f.module));
    }
    // the cards and the types show their revision without the keyword marks
    for (const char *name : {"TFormBsoCard", "TFormBsoCardNew", "TFormBsoType"})
        QCOMPARE(TFormBase::GetRevision(LookupFormClass(QLatin1String(name))), QStringLiteral("1.0"));
    // This form gives its revision with the keyword marks left in, unlike the three above, so the
    // trimmed form is not common to the whole set.
    QCOMPARE(TFormBase::GetRevision(LookupFormClass(QStringLiteral("TFormBsoForm"))), QStringLiteral("$Revision:1.0$"));
    // The descriptions are texts of the form class=caption; the whole text is compared for one
    // dialog, and the other ten are looked up by class name alone.
    const QStringList dialogs = FlowDlgFormDescriptions();
    QVERIFY(dialogs.contains(QStringLiteral("TFormBsoDocOutToOrgDlg=Выбытие на структурное подразделение")));
    for (const char *name : {"TFormBsoDocDlg", "TFormBsoDocOrgDlg", "TFormBsoDocOutDlg", "TFormBsoDocMoveDlg",
                             "TFormBsoDocMoveOrgDlg", "TFormBsoDocMoveOrgMolDlg", "TFormBsoDocOutOrgDlg",
                             "TFormBsoDocMoveOrgOrgDlg", "TFormBsoDocOutWithoutNumDlg", "TFormBsoDocOvervalueDlg"})
        QVERIFY2(FindFlowDlgForm(QLatin1String(name), true), name);
    // Module names are registered by a call of their own, apart from the form registrations made
    // in init, and both modules are expected from this one call.
    RegisterBsoWindowsModule();
    QVERIFY(IsModuleRegistered(QStringLiteral("bso_.bpl")));
    QVERIFY(IsModuleRegistered(QStringLiteral("bso_new_.bpl")));
}

void TestBsoWindows::settingsWindow()
{
    // Two settings are stored before the window is built, so it has something to load: type 5
    // appears in the first edit as its name and type 7 in the second.
    SetBsoExtInFlowTypeID(env->session(), id(5));
    SetBsoMoveInFlowTypeID(env->session(), id(7));
    env->session()->Commit();
    TFormBsoConst form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.brxButtonEdit1->text(), QStringLiteral("Поступление"));
    QCOMPARE(form.brxButtonEdit2->text(), QStringLiteral("Списание"));
    // BSO3 is unset
    QCOMPARE(form.brxButtonEdit3->text(), QString());
    // Save is disabled while nothing has been changed; loading the stored values must not count as
    // a change.
    QVERIFY(!form.BtnSave()->isEnabled());
    // the labels are the settings' captions
    const QList<QLabel *> labels = form.findChildren<QLabel *>();
    // Compared as a set: a caption missing from the window fails the test, while extra labels and
    // their order do not matter.
    QStringList texts;
    for (QLabel *label : labels)
        texts << label->text();
    for (const QString &caption : BsoSettingCaptions())
        QVERIFY2(texts.contains(caption), qPrintable(caption));
    // Delete in the first edit empties it
    form.brxButtonEdit1->lineEdit()->setFocus();
    QTest::keyClick(form.brxButtonEdit1->lineEdit(), Qt::Key_Delete);
    QCOMPARE(form.brxButtonEdit1->text(), QString());
    QVERIFY(form.BtnSave()->isEnabled());
    // process type 7 chosen for the fourth
    choices.answers.insert(1001, QVariant::fromValue(id(7)));
    // Presses the edit's first button. The handler answers within the click, so the request can be
    // examined on the next line, and a count of one shows that neither opening the window nor the
    // Delete key asked for a choice.
    form.brxButtonEdit4->click(0);
    QCOMPARE(choices.calls.size(), 1);
    QCOMPARE(choices.calls.first().NodeNum, 1001);
    QCOMPARE(form.brxButtonEdit4->text(), QStringLiteral("Списание"));
    saveScreenshot(&form, QStringLiteral("bso_const"));
    form.BtnSave()->click();
    // Saving gives no message and leaves the window unchanged again, so Save is disabled once
    // more.
    QCOMPARE(env->messages(), QStringList());
    QVERIFY(!form.BtnSave()->isEnabled());
    QCOMPARE(plain(QStringLiteral("select fvalue from constants where kod = 'BSO1'")).toString().toDouble(), 0.0);
    QCOMPARE(GetBsoExtInFlowTypeID(env->session()), TObjectID());
    // The fourth edit went to the write-off setting. The second, which was not touched, still has
    // 7, so saving does not disturb its neighbours.
    QCOMPARE(GetBsoWOffFlowTypeID(env->session()), id(7));
    QCOMPARE(GetBsoMoveInFlowTypeID(env->session()), id(7));
}

void TestBsoWindows::typesTakeTheAirlineCode()
{
    // Declared before the form and therefore destroyed after it, so the pointer given to
    // CreateWithParams stays valid for the form's whole life. The other list tests keep the same
    // order.
    TParamsDBGrid listParams;
    std::unique_ptr<TFormBaseDBGrid> form(
        TFormBaseDBGrid::CreateWithParams(&TFormBsoType::staticMetaObject, &listParams, QStringLiteral("DEF")));
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    auto *types = static_cast<TFormBsoType *>(form.get());
    TPDListDataset *ds = types->Dataset();
    QCOMPARE(ds->RecordCount(), 2);
    // ChooseAirline works on the current row, so the MCO row is made current first. It is the row
    // without an airline or a code, where a change shows.
    QVERIFY(ds->Locate(QStringLiteral("ID"), QVariant::fromValue(id(TypeMco))));
    // an airline without "KodDigital"
    choices.answers.insert(6001, QVariant::fromValue(id(OtherAirline)));
    // OtherAirline has no row in org_params_values. The airline itself is still set and the code
    // stays empty: a missing code does not refuse the choice.
    types->ChooseAirline();
    QCOMPARE(choices.calls.last().NodeNum, 6001);
    QCOMPARE(choices.calls.last().FilterName, QStringLiteral("Авиакомпании"));
    // The pointer to the list's current object is kept and read again after the next choices,
    // which shows that they change this same object.
    auto *mco = qobject_cast<TpdBSOType *>(ds->GetCurrentObject());
    QCOMPARE(mco->KodAvia(), QString());
    QCOMPARE(mco->OrgID(), id(OtherAirline));
    // saved in the list's transaction
    const auto stored = [this] {
        // Builds a second object by id on the same session, so it can read what the list has saved
        // without a commit. Each call makes a new one, and the caller compares stored values, not
        // those held by the list.
        return std::unique_ptr<TpdBSOType>(static_cast<TpdBSOType *>(
            TPDObject::CreateById(&TpdBSOType::staticMetaObject, env->session(), id(TypeMco))));
    };
    QCOMPARE(stored()->OrgID(), id(OtherAirline));
    QCOMPARE(stored()->KodAvia(), QString());
    // the airline with "KodDigital" 555
    choices.answers.insert(6001, QVariant::fromValue(id(Airline)));
    types->ChooseAirline();
    // Parameter KodDigital of the airline is 555. It becomes the type's code and also completes
    // its Kod: MCO/ turns into MCO/555.
    QCOMPARE(mco->KodAvia(), QStringLiteral("555"));
    QCOMPARE(mco->Kod(), QStringLiteral("MCO/555"));
    QCOMPARE(stored()->KodAvia(), QStringLiteral("555"));
    // the blank form
    choices.answers.insert(6047, QVariant::fromValue(id(1)));
    // The choice of the blank form also goes to the current row; nothing has moved it since
    // Locate.
    types->ChooseForm();
    QCOMPARE(choices.calls.last().NodeNum, 6047);
    QCOMPARE(mco->GetBSOFormID(), id(1));
    saveScreenshot(form.get(), QStringLiteral("bso_types"));
}

void TestBsoWindows::typesOfAnAirline()
{
    TParamsDBGrid listParams;
    // The airline goes in as the list's parameter and ByOrgListType is set before the window is
    // shown. Of the two types only TKT has org_id 9801; the MCO type, whose organisation is NULL,
    // must stay out.
    listParams.ListParam = QVariant::fromValue(id(Airline));
    std::unique_ptr<TFormBaseDBGrid> form(
        TFormBaseDBGrid::CreateWithParams(&TFormBsoType::staticMetaObject, &listParams, QStringLiteral("DEF")));
    form->ListType = TFormBsoType::ByOrgListType;
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QCOMPARE(env->messages(), QStringList());
    TPDListDataset *ds = form->Dataset();
    QCOMPARE(ds->RecordCount(), 1);
    QCOMPARE(qobject_cast<TpdBSOType *>(ds->GetCurrentObject())->GetID(), id(TypeTkt));
}

void TestBsoWindows::newCardListsFreePacksOnly()
{
    // Both packs go to Ivanov at Desk1, so the two differ only in the outgoing document bound to
    // the second.
    arrival(100, 199, true);
    arrival(300, 399, true);
    // a pack bound to an outgoing document
    TpdBSODocNew *out = newDoc(&TpdBSODocOutNew::staticMetaObject, OutProcess);
    out->SetNumReg(1);
    out->SetDatReg(day(5, 3));
    // Saved first, because the statement below needs the document's id.
    out->Save();
    // The pack is bound by SQL, without opening an outgoing dialog, so the test concerns the
    // card's filter and nothing before it.
    exec(QStringLiteral("update bso_obj_new set doc_out_id = %1 where start_num = 300").arg(IDToStr(out->GetID())));
    exec(QStringLiteral("update bso_doc_new set status = 2"));
    env->session()->Commit();
    // The parameter's shape depends on the list type: person, sub-division and date; organisation
    // and date; or blank type and number, both as doubles. The number 150 lies inside the free
    // pack 100 to 199. With KeepListType the form keeps its own list type and gets no parameter.
    // The expected result is the same pack in all four cases.
    const struct
    {
        int listType;
        QVariant param;
    } cases[] = {
        {TFormBaseDBGrid::KeepListType, QVariant()},
        {TFormBsoCardNew::ByPdrMolListType,
         QVariantList {QVariant::fromValue(id(Ivanov)), QVariant::fromValue(id(Desk1)), QVariant::fromValue(day(10, 3))}},
        {TFormBsoCardNew::ByOrgListType, QVariantList {QVariant::fromValue(id(OwnOrg)), QVariant::fromValue(day(10, 3))}},
        {TFormBsoCardNew::ForTicketsListType, QVariantList {id(TypeTkt).toDouble(), 150.0}},
    };
    for (const auto &c : cases) {
        TParamsDBGrid listParams;
        listParams.ListParam = c.param;
        std::unique_ptr<TFormBaseDBGrid> form(
            TFormBaseDBGrid::CreateWithParams(&TFormBsoCardNew::staticMetaObject, &listParams, QStringLiteral("DEF")));
        // KeepListType is a request to leave the type alone, so it is not assigned.
        if (c.listType != TFormBaseDBGrid::KeepListType)
            form->ListType = c.listType;
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QCOMPARE(env->messages(), QStringList());
        TPDListDataset *ds = form->Dataset();
        QCOMPARE(ds->RecordCount(), 1);
        QCOMPARE(ds->FieldValue(QStringLiteral("StartNumStr")).toString(), QStringLiteral("100"));
        // The person is reached through the pack's line, which shows that the joined field is
        // filled under each list type.
        QCOMPARE(ds->FieldValue(QStringLiteral("BSOLine.Mol.Name")).toString(), QStringLiteral("Иванов И.И."));
        QVERIFY(form->ListReadOnly());
        DataGrid *grid = static_cast<TFormBsoCardNew *>(form.get())->cxGrid();
        // The column for the outgoing document exists but is hidden, so it has to be looked up by
        // field and asked about its visibility.
        QVERIFY(!grid->isColumnVisible(grid->columnByField(QStringLiteral("DocOutID"))));
        // A column stores the index of its band, and the caption belongs to the band; hence the
        // two look-ups.
        QCOMPARE(grid->band(grid->column(grid->columnByField(QStringLiteral("PCount"))).band).caption,
                 QStringLiteral("Пачки"));
        if (c.listType == TFormBaseDBGrid::KeepListType)
            saveScreenshot(form.get(), QStringLiteral("bso_card_new"));
    }
}

void TestBsoWindows::oldCardListsTheStock()
{
    // The rows are dated by the machine's clock, unlike the other tests, which use fixed days
    // around the work date.
    const QDate today = QDate::currentDate();
    // The old cards read the tables bso_doc and bso_obj, which arrival does not fill, so the rows
    // are written by hand.
    exec(QStringLiteral("INSERT INTO bso_doc (doc_id, status, num_reg, dat_reg, org_id, doc_type_id) "
                        "VALUES (9901, 2, 1, '%1', 9802, 1)")
             .arg(today.toString(Qt::ISODate)));
    // The marker %1 stands here twice and one arg() call fills both. The numbers 4212345000 to
    // 4212345099 make 100 blanks, in agreement with pcount, and the row has an organisation, a
    // sub-division and a person, so both cards can find it.
    exec(QStringLiteral("INSERT INTO bso_obj (obj_id, kod_avia, start_num, end_num, pcount, type_id, dat_create, "
                        "doc_create_id, dat_in, doc_in_id, org_id, pdr_id, mol_id) VALUES (9911, '555', 4212345000, "
                        "4212345099, 100, 9851, '%1', 9901, '%1', 9901, 9802, 9811, 9831)")
             .arg(today.toString(Qt::ISODate)));
    env->session()->Commit();
    for (TFormClass cls : {&TFormBsoCard::staticMetaObject, &TFormBsoCardPdr::staticMetaObject}) {
        TParamsDBGrid listParams;
        std::unique_ptr<TFormBaseDBGrid> form(TFormBaseDBGrid::CreateWithParams(cls, &listParams, QStringLiteral("DEF")));
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QCOMPARE(env->messages(), QStringList());
        QCOMPARE(form->Dataset()->RecordCount(), 1);
        QVERIFY(form->ListReadOnly());
        saveScreenshot(form.get(), QStringLiteral("bso_card_") + QLatin1String(cls->className()));
    }
}

void TestBsoWindows::newIncomingDocument()
{
    // The document is given nothing but its process and status, so the number, date and currency
    // compared below were supplied by opening it in insert mode.
    TpdBSODocNew *doc = newDoc(&TpdBSODocNew::staticMetaObject, InProcess);
    auto form = openDialog(&TFormBsoDocDlg::staticMetaObject, doc, TParamsEdit::mdInsert);
    auto *dlg = static_cast<TFormBsoDocDlg *>(form.get());
    QVERIFY2(dlg->windowTitle().startsWith(QStringLiteral("Приход БСО")), qPrintable(dlg->windowTitle()));
    auto *working = dlg->Doc();
    // The sequence BSO_NEW_IN stood at 41, and the new document takes the next value, 42.
    QCOMPARE(working->NumReg(), 42);
    QCOMPARE(working->DatReg(), day(10, 3));
    QCOMPARE(working->CurrencyId(), id(Byn));
    QCOMPARE(dlg->edNum->text(), QStringLiteral("42"));
    QCOMPARE(dlg->PageControl->tabText(0), QStringLiteral("Линии"));
    QCOMPARE(dlg->PageControl->tabText(1), QStringLiteral("Пачки"));
    // The cast gives both sides of QCOMPARE the same type, which its template needs. The currency
    // edit has to sit in the document's group box.
    QCOMPARE(dlg->edCurrency->parentWidget(), static_cast<QWidget *>(dlg->gbDoc));
    // NumReg 0 is refused
    dlg->DatasetHead()->SetFieldValue(QStringLiteral("NumReg"), 0);
    dlg->btnOk()->click();
    QCOMPARE(env->messages(), QStringList {QStringLiteral("Не заполнен внутр. №")});
    QVERIFY(dlg->isVisible());
    saveScreenshot(dlg, QStringLiteral("bso_doc_dlg_new"));
}

void TestBsoWindows::incomingLinesNeedTheTargetAndLockTheHeader()
{
    TpdBSODocNew *doc = newDoc(&TpdBSODocNew::staticMetaObject, InProcess);
    auto form = openDialog(&TFormBsoDocDlg::staticMetaObject, doc, TParamsEdit::mdInsert);
    auto *dlg = static_cast<TFormBsoDocDlg *>(form.get());
    TPDListDataset *lines = dlg->Dataset();
    // no sub-division, then no person
    RunGuarded([&] { dlg->InsertExecute(); });
    // The sub-division is asked for before the person, and the refusal comes before a line is
    // added, so the dataset is still empty. Refusals raised inside RunGuarded are collected as
    // messages.
    QCOMPARE(env->messages(), QStringList {QStringLiteral("Не заполнено подразделение")});
    QCOMPARE(lines->RecordCount(), 0);
    // Messages accumulate, so they are cleared before the next step; the comparisons expect the
    // complete list.
    env->clearMessages();
    choices.answers.insert(6002, QVariant::fromValue(id(Desk1)));
    dlg->edpPdrTgtName->click(0);
    QCOMPARE(dlg->edpPdrTgtName->text(), QStringLiteral("Касса 1"));
    RunGuarded([&] { dlg->InsertExecute(); });
    QCOMPARE(env->messages(), QStringList {QStringLiteral("Не заполнен МОЛ")});
    QCOMPARE(lines->RecordCount(), 0);
    env->clearMessages();
    // the person, filtered by the sub-division
    choices.answers.insert(6003, QVariant::fromValue(id(Ivanov)));
    dlg->edMolTgtName->click(0);
    QCOMPARE(choices.calls.last().NodeNum, 6003);
    // The request for a person carries a condition on pdr_id, so the people offered depend on the
    // sub-division chosen just before.
    QVERIFY(choices.calls.last().Condition.contains(QStringLiteral("pdr_id")));
    QCOMPARE(dlg->edMolTgtName->text(), QStringLiteral("Иванов И.И."));
    choices.answers.insert(6001, QVariant::fromValue(id(Airline)));
    dlg->edOrgSrc->click(0);
    QCOMPARE(dlg->edOrgSrc->text(), QStringLiteral("АВИАКОМПАНИЯ 555"));
    // With no line entered the supplier can still be changed. The same edit is read-only further
    // down, once a line is posted.
    QVERIFY(!dlg->edOrgSrc->ReadOnly());
    // the first line: the types of the supplier
    choices.answers.insert(6025, QVariant::fromValue(id(TypeTkt)));
    RunGuarded([&] { dlg->InsertExecute(); });
    QCOMPARE(env->messages(), QStringList());
    // The type chooser is opened for the supplier's types, with the airline as its parameter, so a
    // wrong supplier would offer the wrong types.
    QCOMPARE(choices.calls.last().NodeNum, 6025);
    QCOMPARE(choices.calls.last().ListType, TFormBsoType::ByOrgListType);
    QCOMPARE(VariantToObjectID(choices.calls.last().ListParam), id(Airline));
    // The series was not typed: it comes from the code 555 of the chosen type.
    QCOMPARE(lines->FieldValue(QStringLiteral("Series")).toString(), QStringLiteral("555"));
    lines->SetFieldValue(QStringLiteral("StartNumStr"), QStringLiteral("100"));
    lines->SetFieldValue(QStringLiteral("EndNumStr"), QStringLiteral("199"));
    lines->SetFieldValue(QStringLiteral("Cost"), 2.0);
    // PCount is not entered either. It follows from the numbers, 199 - 100 + 1 = 100, which the
    // grid's footer shows below.
    RunGuarded([&] { lines->Post(); });
    QCOMPARE(env->messages(), QStringList());
    // The element type is written out because the edits are of different classes and a plain list
    // of them would have no common type. TbrxDBSupport::Of gives access to the read-only state
    // whatever the class.
    for (QWidget *edit : std::initializer_list<QWidget *> {dlg->edOrgSrc, dlg->edDat, dlg->edpPdrTgtName, dlg->edMolTgtName})
        QVERIFY2(TbrxDBSupport::Of(edit)->ReadOnly(), qPrintable(edit->objectName()));
    QCOMPARE(dlg->cxGrid()->footerText(dlg->cxGrid()->columnByField(QStringLiteral("PCount"))),
             QStringLiteral("Кол-во всего 100"));
    saveScreenshot(dlg, QStringLiteral("bso_doc_dlg_line"));
    // the last line deleted: editable again
    SetAskYesNoHandler([](const QString &text, TQuestionKind) { return text == QStringLiteral("Удалить все линии?"); });
    // The question handler says yes to this one text and no to anything else, so a different
    // question would leave the line in place and fail the count below.
    dlg->pmDelAll->trigger();
    QCOMPARE(env->messages(), QStringList());
    QCOMPARE(lines->RecordCount(), 0);
    for (QWidget *edit : std::initializer_list<QWidget *> {dlg->edOrgSrc, dlg->edDat, dlg->edMolTgtName})
        QVERIFY2(!TbrxDBSupport::Of(edit)->ReadOnly(), qPrintable(edit->objectName()));
    // a person brings the sub-division: it stays read-only while one is set
    QVERIFY(TbrxDBSupport::Of(dlg->edpPdrTgtName)->ReadOnly());
}

void TestBsoWindows::incomingLineChecks()
{
    // The existing pack, 100 to 200, belongs to Ivanov at Desk1, while the new document goes to
    // Petrov at Desk2. The overlap must therefore be found across holders, not just within one
    // person's stock.
    arrival(100, 200, true);
    auto form = openIncomingTo(Desk2, Petrov);
    auto *dlg = static_cast<TFormBsoDocDlg *>(form.get());
    TPDListDataset *lines = dlg->Dataset();
    // no type chosen: the line is incomplete
    RunGuarded([&] { dlg->InsertExecute(); });
    // With no type chosen nothing fills the series, so it is set by hand; the missing type is then
    // what makes the line incomplete.
    lines->SetFieldValue(QStringLiteral("StartNumStr"), QStringLiteral("500"));
    lines->SetFieldValue(QStringLiteral("EndNumStr"), QStringLiteral("509"));
    lines->SetFieldValue(QStringLiteral("Series"), QStringLiteral("555"));
    RunGuarded([&] { lines->Post(); });
    QCOMPARE(env->messages(), QStringList {QStringLiteral("Не все поля заполнены ")});
    env->clearMessages();
    // The refused line stays open, so it is dropped before the next one is inserted.
    lines->Cancel();
    // over the pack of another line of the type and series
    choices.answers.insert(6025, QVariant::fromValue(id(TypeTkt)));
    RunGuarded([&] { dlg->InsertExecute(); });
    // 150 to 250 overlaps the stored 100 to 200 in the numbers 150 to 200. The message quotes the
    // stored range, not the overlap, between carriage returns.
    lines->SetFieldValue(QStringLiteral("StartNumStr"), QStringLiteral("150"));
    lines->SetFieldValue(QStringLiteral("EndNumStr"), QStringLiteral("250"));
    RunGuarded([&] { lines->Post(); });
    QCOMPARE(env->messages(),
             QStringList {QStringLiteral("Номера в пачке пересекаются с существующими в базе \r100-200\r.")});
}

void TestBsoWindows::incomingLineRefusesNumbersNoPackHolds()
{
    // No arrival is made in this test, so the tables of lines and packs start empty and must be
    // empty at the end.
    auto form = openIncomingTo(Desk2, Petrov);
    auto *dlg = static_cast<TFormBsoDocDlg *>(form.get());
    TPDListDataset *lines = dlg->Dataset();
    DataGrid *grid = dlg->cxGrid();
    // a text typed into a cell of the current line and entered
    const auto typeInto = [&](const char *field, const QString &text) {
        grid->setCurrentSourceRow(lines->CurrentRow(), grid->columnByField(QLatin1String(field)));
        GridView *view = grid->view();
        view->setFocus();
        const QModelIndex cell = view->currentIndex();
        // An editor may be open already, since entering one cell can move on to the next; edit()
        // is called only when the cell has none.
        if (!view->indexWidget(cell))
            view->edit(cell);
        QWidget *opened = view->indexWidget(cell);
        // The cell's widget is either the line edit itself or a container with one inside, so both
        // are tried.
        auto *editor = qobject_cast<QLineEdit *>(opened);
        if (!editor && opened)
            editor = opened->findChild<QLineEdit *>();
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        // Return writes the text to the line. Checking that the field is filled afterwards shows
        // that even a refused entry is kept in the line.
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(lines->FieldValue(QLatin1String(field)).toString().isEmpty(), false);
    };
    choices.answers.insert(6025, QVariant::fromValue(id(TypeTkt)));
    // the last number entered posts the line: the dash became a zero, 109999999999 to 99
    RunGuarded([&] { dlg->InsertExecute(); });
    QCOMPARE(env->messages(), QStringList());
    // The dash turns into a zero: 1-9999999999 is read as 109999999999, which has 12 digits. The
    // end number 99 is shown padded to the same length, 000000000099, and is smaller, so the line
    // is refused when entering the last number tries to post it.
    typeInto("StartNumStr", QStringLiteral("1-9999999999"));
    QCOMPARE(env->messages(), QStringList());
    typeInto("EndNumStr", QStringLiteral("99"));
    QCOMPARE(env->messages(), QStringList {QStringLiteral("Конечный номер 000000000099 меньше начального 109999999999")});
    env->clearMessages();
    // the line stays open for correction
    QVERIFY(lines->State() != TPDListDataset::dsBrowse);
    saveScreenshot(dlg, QStringLiteral("bso_doc_dlg_refused_line"));
    lines->Cancel();
    // a start of 23 digits, and OK with the line still open: refused, the dialog stays
    RunGuarded([&] { dlg->InsertExecute(); });
    // Typing the long number raises no message of its own. The limit of 18 digits is applied when
    // OK tries to post the open line.
    typeInto("StartNumStr", QStringLiteral("10000000000000000000000"));
    QCOMPARE(env->messages(), QStringList());
    dlg->btnOk()->click();
    QCOMPARE(env->messages(), QStringList {QStringLiteral("В номере бланка больше 18 цифр: 10000000000000000000000")});
    QVERIFY(dlg->isVisible());
    QVERIFY(lines->State() != TPDListDataset::dsBrowse);
    lines->Cancel();
    // nothing stored, no pack made
    QCOMPARE(plain(QStringLiteral("select count(*) from bso_doc_line")).toInt(), 0);
    QCOMPARE(plain(QStringLiteral("select count(*) from bso_obj_new")).toInt(), 0);
}

void TestBsoWindows::outgoingPackChoice()
{
    arrival(100, 199, true);
    // The arrival is moved to status 2 by SQL, after arrival has made its pack, so the outgoing
    // dialog works with the stock of a closed document.
    exec(QStringLiteral("update bso_doc_new set status = 2"));
    env->session()->Commit();
    TpdBSODocNew *doc = newDoc(&TpdBSODocOutNew::staticMetaObject, OutProcess);
    // The dialog is opened in mdEdit, so the number and date are set here by hand.
    doc->SetNumReg(5);
    doc->SetDatReg(day(10, 3));
    auto form = openDialog(&TFormBsoDocOutDlg::staticMetaObject, doc, TParamsEdit::mdEdit);
    auto *dlg = static_cast<TFormBsoDocDlg *>(form.get());
    TPDListDataset *lines = dlg->Dataset();
    // by person: the sub-division first
    RunGuarded([&] { dlg->InsertExecute(); });
    QCOMPARE(env->messages(), QStringList {QStringLiteral("Не заполнено подразделение")});
    env->clearMessages();
    // Cancels the line only when the refused insertion has left one open.
    if (lines->State() != TPDListDataset::dsBrowse)
        lines->Cancel();
    // The holder is set through the head's dataset, so the dialog learns of it the way it learns
    // of an edit's change. Without both values the insertion would be refused again.
    dlg->DatasetHead()->SetFieldValue(QStringLiteral("PdrSrcID"), QVariant::fromValue(id(Desk1)));
    dlg->DatasetHead()->SetFieldValue(QStringLiteral("MolSrcID"), QVariant::fromValue(id(Ivanov)));
    std::unique_ptr<TpdBSOObjNewList> free(TpdBSOObjNewList::CreateAllFree(env->session()));
    // The single free pack is the one arrival made; its id becomes the answer of the card.
    QCOMPARE(free->Count(), 1);
    const TObjectID packId = free->Items(0)->GetID();
    choices.answers.insert(10003, QVariant::fromValue(packId));
    RunGuarded([&] { dlg->InsertExecute(); });
    QCOMPARE(env->messages(), QStringList());
    const TNsiChoice card = choices.calls.last();
    QCOMPARE(card.NodeNum, 10003);
    // The card is asked for by person: the parameter holds the person, the sub-division and the
    // document's date, the same shape and order that newCardListsFreePacksOnly passes with
    // ByPdrMolListType.
    QCOMPARE(card.ListType, 2);
    const QVariantList param = card.ListParam.toList();
    QCOMPARE(param.size(), 3);
    QCOMPARE(VariantToObjectID(param.at(0)), id(Ivanov));
    QCOMPARE(VariantToObjectID(param.at(1)), id(Desk1));
    QCOMPARE(param.at(2).value<TDateTime>(), day(10, 3));
    // The line was filled from the chosen pack: series 555 and first number 100 were not typed.
    QCOMPARE(lines->FieldValue(QStringLiteral("Series")).toString(), QStringLiteral("555"));
    QCOMPARE(lines->FieldValue(QStringLiteral("StartNumStr")).toString(), QStringLiteral("100"));
    QCOMPARE(plain(QStringLiteral("select coalesce(doc_out_id, 0) from bso_obj_new where obj_id = %1").arg(IDToStr(packId)))
                 .toLongLong(),
             0LL); // not committed yet: the other connection sees it free
    saveScreenshot(dlg, QStringLiteral("bso_doc_out_dlg"));
    lines->Cancel();
    // by organisation: the organisation must be set
    std::unique_ptr<TpdBSODocNew> other(newDoc(&TpdBSODocOutNew::staticMetaObject, OutProcess));
    // newDoc has put the document into keep as well. Releasing that entry leaves other as the sole
    // owner, so the object is not deleted twice; keep retains an empty entry.
    keep.back().release();
    other->SetNumReg(6);
    other->SetDatReg(day(10, 3));
    // The first dialog and its parameters are dropped before the second dialog is opened.
    params.reset();
    form.reset();
    auto orgForm = openDialog(&TFormBsoDocOutOrgDlg::staticMetaObject, other.get(), TParamsEdit::mdEdit);
    auto *orgDlg = static_cast<TFormBsoDocDlg *>(orgForm.get());
    RunGuarded([&] { orgDlg->InsertExecute(); });
    QCOMPARE(env->messages(), QStringList {QStringLiteral("Не заполнена организация")});
    env->clearMessages();
    if (orgDlg->Dataset()->State() != TPDListDataset::dsBrowse)
        orgDlg->Dataset()->Cancel();
    orgDlg->DatasetHead()->SetFieldValue(QStringLiteral("OrgSrcID"), QVariant::fromValue(id(OwnOrg)));
    // The chooser now declines. Only the request matters from here on: list type 3 with the
    // organisation as the first parameter.
    choices.answers.remove(10003);
    RunGuarded([&] { orgDlg->InsertExecute(); });
    QCOMPARE(choices.calls.last().ListType, 3);
    // value(0) gives an empty variant when the list has no elements, so a missing parameter fails
    // the comparison instead of reading past the end.
    QCOMPARE(VariantToObjectID(choices.calls.last().ListParam.toList().value(0)), id(OwnOrg));
    if (orgDlg->Dataset()->State() != TPDListDataset::dsBrowse)
        orgDlg->Dataset()->Cancel();
    orgForm.reset();
    // all free packs: no list type
    TpdBSODocNew *third = newDoc(&TpdBSODocOutNew::staticMetaObject, OutProcess);
    auto allForm = openDialog(&TFormBsoDocOutWithoutNumDlg::staticMetaObject, third, TParamsEdit::mdEdit);
    // This document has neither a person nor an organisation, and the card is still asked for:
    // this dialog has no holder to filter by and leaves the card's list type alone.
    RunGuarded([&] { static_cast<TFormBsoDocDlg *>(allForm.get())->InsertExecute(); });
    QCOMPARE(choices.calls.last().NodeNum, 10003);
    QCOMPARE(choices.calls.last().ListType, TFormBaseDBGrid::KeepListType);
}

void TestBsoWindows::revaluationTakesTheSource()
{
    arrival(100, 199, true);
    exec(QStringLiteral("update bso_doc_new set status = 2"));
    env->session()->Commit();
    TpdBSODocNew *doc = newDoc(&TpdBSODocMoveNew::staticMetaObject, OutProcess);
    doc->SetNumReg(7);
    doc->SetDatReg(day(10, 3));
    // Only the source is filled. The target is left empty on purpose of the check below, which
    // expects it to be copied.
    doc->SetPdrSrcID(id(Desk1));
    doc->SetMolSrcID(id(Ivanov));
    auto form = openDialog(&TFormBsoDocOvervalueDlg::staticMetaObject, doc, TParamsEdit::mdEdit);
    auto *dlg = static_cast<TFormBsoDocDlg *>(form.get());
    // The first ten characters are exactly the word compared, so whatever follows it in the title
    // does not matter.
    QCOMPARE(dlg->windowTitle().left(10), QStringLiteral("Переоценка"));
    DataGrid *grid = dlg->cxGrid();
    // The same grid serves the other dialogs; here the Cost column is captioned as the new price
    // and the old price is shown beside it.
    QCOMPARE(grid->column(grid->columnByField(QStringLiteral("Cost"))).caption, QStringLiteral("Цена новая"));
    QVERIFY(grid->isColumnVisible(grid->columnByField(QStringLiteral("CostOld"))));
    std::unique_ptr<TpdBSOObjNewList> free(TpdBSOObjNewList::CreateAllFree(env->session()));
    choices.answers.insert(10003, QVariant::fromValue(free->Items(0)->GetID()));
    RunGuarded([&] { dlg->InsertExecute(); });
    QCOMPARE(env->messages(), QStringList());
    // Choosing the pack has set the target to the source's sub-division and person: a revaluation
    // leaves the pack with the same holder and changes its price.
    QCOMPARE(dlg->Doc()->PdrTgtID(), id(Desk1));
    QCOMPARE(dlg->Doc()->MolTgtID(), id(Ivanov));
    auto *line = qobject_cast<TpdBSODocLine *>(dlg->Dataset()->GetCurrentObject());
    // 2.0 is the price given by arrival. The new price starts equal to the old one, so a line that
    // is not edited changes nothing.
    QCOMPARE(line->CostOld(), 2.0);
    QCOMPARE(line->CostOld(), line->Cost());
    saveScreenshot(dlg, QStringLiteral("bso_doc_overvalue_dlg"));
    dlg->Dataset()->Cancel();
}

void TestBsoWindows::accountantEditsAClosedDocument()
{
    exec(QStringLiteral("INSERT INTO fin_balance_article (balance_article_id, name, kod) VALUES (9881, 'Бланки', '10.6')"));
    exec(QStringLiteral("INSERT INTO fin_balance_article (balance_article_id, name, kod) VALUES (9882, 'Расчеты', '60')"));
    env->session()->Commit();
    TpdBSODocNew *closed = arrival(100, 109, true);
    exec(QStringLiteral("update bso_doc_new set status = 2"));
    env->session()->Commit();
    // Read again by id, because status 2 was set by SQL and the object returned by arrival still
    // has the status it was made with.
    std::unique_ptr<TpdBSODocNew> doc(static_cast<TpdBSODocNew *>(
        TPDObject::CreateById(&TpdBSODocNew::staticMetaObject, env->session(), closed->GetID())));
    // others: no entries group, no DocOutID column
    {
        // The user has no group rows yet at this point, so this login is the ordinary one that the
        // accountant's is compared with.
        env->loginAs(env->user());
        auto form = openDialog(&TFormBsoDocDlg::staticMetaObject, doc.get(), TParamsEdit::mdView);
        auto *dlg = static_cast<TFormBsoDocDlg *>(form.get());
        QVERIFY(!dlg->gbWire->isVisible());
        DataGrid *packs = dlg->FrameBSOObj1->cxGrid();
        QVERIFY(!packs->isColumnVisible(packs->columnByField(QStringLiteral("DocOutID"))));
        // The packs frame is filled for a closed document: the one pack 100 to 109.
        QCOMPARE(dlg->FrameBSOObj1->FDataset()->RecordCount(), 1);
        // every column of the packs has a caption of words, not its field's name
        for (int c = 0; c < packs->columnCount(); ++c)
            QVERIFY2(packs->column(c).caption.contains(QRegularExpression(QStringLiteral("[А-Яа-я]"))),
                qPrintable(packs->column(c).fieldName + u'=' + packs->column(c).caption));
        QCOMPARE(packs->column(packs->columnByField(QStringLiteral("BSOLine.Pdr.Name"))).caption, QStringLiteral("Подразделение"));
        // The form goes before the parameters it was made from, and both go before the next login.
        form.reset();
        params.reset();
    }
    // the accountant
    exec(QStringLiteral("INSERT INTO user_groups (group_id, name, ftype, description) VALUES (9891, 'ACCOUNTANT', '1', 'Бухгалтер')"));
    // Membership is a row linking the user's id to the group ACCOUNTANT. It is committed and the
    // user is read again below, so that the login works from an object made after the row exists.
    exec(QStringLiteral("INSERT INTO user_group_members (id, group_id, member_id) VALUES (9892, 9891, %1)")
             .arg(IDToStr(env->user()->GetID())));
    env->session()->Commit();
    std::unique_ptr<TpdUserGroup> accountant(static_cast<TpdUserGroup *>(
        TPDObject::CreateById(&TpdUserGroup::staticMetaObject, env->session(), env->user()->GetID())));
    env->loginAs(accountant.get());
    // The login must have taken the membership in; without this check a hidden group box below
    // could be blamed on the dialog.
    QVERIFY(IsAccountant());
    auto form = openDialog(&TFormBsoDocDlg::staticMetaObject, doc.get(), TParamsEdit::mdView);
    auto *dlg = static_cast<TFormBsoDocDlg *>(form.get());
    QVERIFY(dlg->gbWire->isVisible());
    // The dialog is in view mode on a closed document. The two balance articles are open to the
    // accountant all the same, while an ordinary field such as the remark stays read-only.
    QVERIFY(!dlg->edBalanceArticleDt->ReadOnly());
    QVERIFY(!dlg->edBalanceArticleKt->ReadOnly());
    QVERIFY(TbrxDBSupport::Of(dlg->edInfo)->ReadOnly());
    // Debit and credit articles are chosen from the same node, 12002, so the answer is replaced
    // between the two presses. Checking both ids shows that each edit writes to its own field.
    choices.answers.insert(12002, QVariant::fromValue(id(9881)));
    dlg->edBalanceArticleDt->PressEditButton();
    QCOMPARE(dlg->Doc()->BalanceArticleDtID(), id(9881));
    choices.answers.insert(12002, QVariant::fromValue(id(9882)));
    dlg->edBalanceArticleKt->PressEditButton();
    QCOMPARE(dlg->Doc()->BalanceArticleKtID(), id(9882));
    saveScreenshot(dlg, QStringLiteral("bso_doc_dlg_accountant"));
}

void TestBsoWindows::listFilterByWorkPeriod()
{
    TFormBsoDocNew list;
    // no work period stored at all
    exec(QStringLiteral("delete from constants where kod like 'DATE_WPERIOD%'"));
    env->session()->Commit();
    // The constants were deleted by SQL, so values cached by the session have to be dropped before
    // the filter reads them.
    env->session()->ClearCaches();
    QString text;
    list.GetFilterStr(text);
    QVERIFY2(!text.contains(QStringLiteral("dat_reg")), qPrintable(text));
    // With no period there is no condition to add, and the text must not end in a dangling "and",
    // which would make the list's query invalid.
    QVERIFY2(!text.trimmed().endsWith(QStringLiteral("and")), qPrintable(text));
    // A null end date means the period is open at the end.
    SetDateWPeriod(env->session(), day(1, 3), TDateTime());
    // the period is bound, never spliced into the text
    text.clear();
    list.GetFilterStr(text);
    QVERIFY2(!text.contains(QStringLiteral("dat_reg")), qPrintable(text));
    QVERIFY2(!text.trimmed().endsWith(QStringLiteral("and")), qPrintable(text));
    {
        TSQLParams bound;
        // Each bound that is set adds one condition and one parameter: a start alone gives one,
        // start and end give two. The text holds the parameter names only, and the values travel
        // in the TSQLParams object.
        QCOMPARE(BsoWorkPeriodCondition(env->session(), bound), QStringLiteral("dat_reg >= :WPERIOD_BEGIN"));
        QCOMPARE(bound.Count(), 1);
        SetDateWPeriod(env->session(), day(1, 3), day(31, 3));
        TSQLParams both;
        QCOMPARE(BsoWorkPeriodCondition(env->session(), both),
                 QStringLiteral("dat_reg >= :WPERIOD_BEGIN and dat_reg < :WPERIOD_END"));
        QCOMPARE(both.Count(), 2);
        // Back to the open period, so the checks above leave no end date behind.
        SetDateWPeriod(env->session(), day(1, 3), TDateTime());
    }
    // the repair command in the administrator's submenu
    QAction *repair = list.findChild<QAction *>(QStringLiteral("pmRepairByPeriod"));
    QVERIFY(repair);
    QCOMPARE(repair->text(), QStringLiteral("Запустить чинилку по периоду"));
    // Three documents around the period of 1 to 31 March: this one is inside, that of 28 February
    // is before it, and the third falls on 31 March at 0.9 of the day, 21:36. The list must show
    // two. The evening document counts, so the strict comparison with the end has to use a moment
    // after the last day, not its midnight.
    arrival(100, 109, true, day(5, 3));
    // before the period, and on its last day late in the evening
    arrival(300, 309, false, day(28, 2));
    arrival(400, 409, false, TDateTime(day(31, 3).value + 0.9));
    SetDateWPeriod(env->session(), day(1, 3), day(31, 3));
    env->session()->Commit();
    TParamsDBGrid listParams;
    listParams.ListType = TFormBaseDBGrid::KeepListType;
    std::unique_ptr<TFormBaseDBGrid> form(
        TFormBaseDBGrid::CreateWithParams(&TFormBsoDocNew::staticMetaObject, &listParams, QStringLiteral("DEF")));
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // The filter's text serves as the message, so a wrong count can be traced to its condition.
    QVERIFY2(form->Dataset()->RecordCount() == 2, qPrintable(form->FilterStr()));
    form.reset();
    // opened for its node: the documents of the node's processes
    TpdTree *node = env->addNode(env->testFolderId(), QStringLiteral("Движение БСО"), 6018,
                                 QStringLiteral("TFormBsoDocNew"), QStringLiteral("bso_new_.bpl"));
    // Ties the incoming process to the new tree node. Opened for that node, the list again shows
    // two documents, as all three belong to this process and the period still applies.
    exec(QStringLiteral("update flow_process_in set tree_id = %1, tree_num = 6018 where id = %2")
             .arg(IDToStr(node->GetID()), IDToStr(id(InProcess))));
    env->session()->Commit();
    // The tree is read again after the commit, since the node and its process were added after the
    // environment was built.
    env->reloadTree();
    TFormBaseDBGrid *mdi = TFormBaseDBGrid::CreateMDI(&TFormBsoDocNew::staticMetaObject, env->mdiArea(), node);
    QVERIFY(mdi);
    env->mainWindow()->show();
    mdi->show();
    QVERIFY(QTest::qWaitForWindowExposed(env->mainWindow()));
    // Lets the events queued by showing the list run before its rows are counted.
    QCoreApplication::processEvents();
    QVERIFY2(mdi->RowCount() == 2, qPrintable(mdi->FilterStr()));
    saveScreenshot(mdi, QStringLiteral("bso_doc_new_list"));
    mdi->close();
}

void TestBsoWindows::repairCommitsEachDocument()
{
    // Dates decide the outcome of this test: the repair is expected to go through the documents in
    // date order, and the bad one made later is dated between these two.
    TpdBSODocNew *first = arrival(100, 109, true, day(5, 3));
    TpdBSODocNew *second = arrival(200, 209, true, day(6, 3));
    SetDateWPeriod(env->session(), day(1, 3), TDateTime());
    env->session()->Commit();
    // An empty text means that the repair ran through without a failure. The marks are then read
    // on the other connection, so they have been committed.
    QCOMPARE(failureText([&] { RepairBsoDocsByPeriod(env->session()); }), QString());
    for (TpdBSODocNew *doc : {first, second})
        QCOMPARE(plain(QStringLiteral("select is_checked from bso_doc_new where bso_doc_id = %1").arg(IDToStr(doc->GetID())))
                     .toInt(),
                 1);
    // a failure in the second: an outgoing document whose numbers no pack holds
    exec(QStringLiteral("update bso_doc_new set is_checked = 0"));
    TpdBSODocNew *bad = newDoc(&TpdBSODocOutNew::staticMetaObject, OutProcess);
    bad->SetNumReg(99);
    // Noon of 5 March: after the first document, at midnight of that day, and before the second,
    // on 6 March. Its id is the highest of the three, so the order by date can be told from the
    // order by id.
    bad->SetDatReg(TDateTime(day(5, 3).value + 0.5));
    bad->SetPdrSrcID(id(Desk1));
    bad->SetMolSrcID(id(Ivanov));
    bad->Save();
    auto *line = static_cast<TpdBSODocLine *>(bad->GetLines()->AddNew());
    line->SetDocTypeID(id(TypeTkt));
    // The packs hold 100 to 109 and 200 to 209, so 900 to 909 cannot be found and the repair of
    // this document fails.
    line->SetStartNum(900);
    line->SetEndNum(909);
    line->Save();
    env->session()->Commit();
    // The failure is passed on to the caller, not swallowed.
    QVERIFY(!failureText([&] { RepairBsoDocsByPeriod(env->session()); }).isEmpty());
    const auto checked = [this](TpdBSODocNew *doc) {
        return plain(QStringLiteral("select is_checked from bso_doc_new where bso_doc_id = %1").arg(IDToStr(doc->GetID())))
            .toInt();
    };
    // The first document was repaired and committed before the failure, so it keeps mark 1. The
    // failed one has mark 3. The second still has the 0 set above, because the run stopped before
    // reaching it.
    QCOMPARE(checked(first), 1);
    QCOMPARE(checked(bad), 3);
    QCOMPARE(checked(second), 0);
}

void TestBsoWindows::twoAttachmentsChooseOnePack()
{
    arrival(100, 199, true);
    exec(QStringLiteral("update bso_doc_new set status = 2"));
    env->session()->Commit();
    // The id is read on the main connection before the other one takes its lock.
    std::unique_ptr<TpdBSOObjNewList> free(TpdBSOObjNewList::CreateAllFree(env->session()));
    const TObjectID packId = free->Items(0)->GetID();
    // the other attachment holds the pack
    QVERIFY(second());
    // The lock belongs to the transaction of the second connection, so it outlives the object
    // held, which is destroyed at the end of the lambda.
    QVERIFY(failureText([&] {
                std::unique_ptr<TpdBSOObjNew> held(static_cast<TpdBSOObjNew *>(
                    TPDObject::CreateById(&TpdBSOObjNew::staticMetaObject, second(), packId)));
                held->LockOrFail();
            }).isEmpty());
    TpdBSODocNew *doc = newDoc(&TpdBSODocOutNew::staticMetaObject, OutProcess);
    doc->SetNumReg(8);
    doc->SetDatReg(day(10, 3));
    doc->SetPdrSrcID(id(Desk1));
    doc->SetMolSrcID(id(Ivanov));
    auto form = openDialog(&TFormBsoDocOutDlg::staticMetaObject, doc, TParamsEdit::mdEdit);
    auto *dlg = static_cast<TFormBsoDocDlg *>(form.get());
    choices.answers.insert(10003, QVariant::fromValue(packId));
    RunGuarded([&] { dlg->InsertExecute(); });
    // The choice is refused with a message about the lock instead of waiting for the other
    // connection.
    QCOMPARE(env->messages(), QStringList {QStringLiteral("Запись заблокирована другим пользователем")});
    auto *line = qobject_cast<TpdBSODocLine *>(dlg->Dataset()->GetCurrentObject());
    // Whether the refusal leaves a line open is not fixed here; if there is one, it must not refer
    // to the pack.
    QVERIFY(!line || line->BSOObjID().isNull());
    // Ends the transaction holding the lock before cleanup drops the environment.
    second()->Rollback();
}

void TestBsoWindows::smallBooksListTheirRows()
{
    exec(QStringLiteral("INSERT INTO bso_reason_woff (ID, kod, name) VALUES (9895, '1', 'Продажа билета')"));
    env->session()->Commit();
    // Two blank forms come from Rows; the single write-off reason is the one inserted above.
    const struct
    {
        TFormClass cls;
        int rows;
        const char *shot;
    } books[] = {{&TFormBsoForm::staticMetaObject, 2, "bso_forms"}, {&TFormBsoReasonWOff::staticMetaObject, 1, "bso_reasons"}};
    for (const auto &b : books) {
        TParamsDBGrid listParams;
        std::unique_ptr<TFormBaseDBGrid> form(TFormBaseDBGrid::CreateWithParams(b.cls, &listParams, QStringLiteral("DEF")));
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QCOMPARE(env->messages(), QStringList());
        QCOMPARE(form->RowCount(), b.rows);
        saveScreenshot(form.get(), QLatin1String(b.shot));
    }
    // a blank form is added in place
    TParamsDBGrid listParams;
    std::unique_ptr<TFormBaseDBGrid> forms(
        TFormBaseDBGrid::CreateWithParams(&TFormBsoForm::staticMetaObject, &listParams, QStringLiteral("DEF")));
    forms->show();
    QVERIFY(QTest::qWaitForWindowExposed(forms.get()));
    // This book has no dialog: a new row is added to the grid's dataset and posted directly, which
    // the next lines do.
    QVERIFY(forms->IsInplaceEdit());
    forms->InsertExecute();
    forms->Dataset()->SetFieldValue(QStringLiteral("Name"), QStringLiteral("Квитанция"));
    forms->Dataset()->Post();
    // The new row becomes visible to plain() only after the commit.
    env->session()->Commit();
    QCOMPARE(plain(QStringLiteral("select count(*) from bso_form where name = 'Квитанция'")).toInt(), 1);
}

void TestBsoWindows::airlineFilterFrameAddsTheChosen()
{
    TFrameBsoAkFilter frame;
    frame.resize(300, 200);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QCOMPARE(frame.title(), QStringLiteral("Бланки а/к"));
    // A list of ids is given instead of one id, because the frame asks for a multiple choice.
    choices.answers.insert(6001, QVariantList {QVariant::fromValue(id(Airline)), QVariant::fromValue(id(OtherAirline))});
    frame.findChild<QAction *>(QStringLiteral("pmInsert"))->trigger();
    QCOMPARE(env->messages(), QStringList());
    QCOMPARE(choices.calls.last().NodeNum, 6001);
    QVERIFY(choices.calls.last().MultiChoice);
    QCOMPARE(frame.List()->Count(), 2);
    // The ids are written in the order chosen, separated by a comma and in brackets, ready for use
    // after IN in a condition.
    QCOMPARE(frame.IDListText(), QStringLiteral("(%1,%2)").arg(IDToStr(id(Airline)), IDToStr(id(OtherAirline))));
    saveScreenshot(&frame, QStringLiteral("bso_ak_filter"));
}

void TestBsoWindows::everyDialogVariant()
{
    // For each dialog: its class, the document class it edits, how its title starts, its
    // screenshot's name, and which of the group boxes for target, source and target organisation
    // are visible. The two outgoing dialogs with an organisation and the one by numbers still show
    // the source box; the movements to an organisation show the source and the organisation
    // target.
    const struct
    {
        TFormClass cls;
        const QMetaObject *doc;
        const char *caption, *shot;
        bool target, source, orgTarget;
    } dialogs[] = {
        {&TFormBsoDocDlg::staticMetaObject, &TpdBSODocNew::staticMetaObject, "Приход БСО", "bso_doc_dlg", true, false, false},
        {&TFormBsoDocOrgDlg::staticMetaObject, &TpdBSODocNew::staticMetaObject, "Приход БСО на организацию",
         "bso_doc_org_dlg", false, false, true},
        {&TFormBsoDocOutDlg::staticMetaObject, &TpdBSODocOutNew::staticMetaObject, "Выбытие БСО", "bso_doc_out_dlg_empty",
         false, true, false},
        {&TFormBsoDocMoveDlg::staticMetaObject, &TpdBSODocMoveNew::staticMetaObject, "Перемещение", "bso_doc_move_dlg",
         true, true, false},
        {&TFormBsoDocMoveOrgDlg::staticMetaObject, &TpdBSODocMoveNew::staticMetaObject, "Перемещение на организацию",
         "bso_doc_move_org_dlg", false, true, true},
        {&TFormBsoDocMoveOrgMolDlg::staticMetaObject, &TpdBSODocMoveNew::staticMetaObject, "Перемещение от организации",
         "bso_doc_move_org_mol_dlg", false, true, true},
        {&TFormBsoDocOutOrgDlg::staticMetaObject, &TpdBSODocOutNew::staticMetaObject, "Списание с организации",
         "bso_doc_out_org_dlg", false, true, false},
        {&TFormBsoDocMoveOrgOrgDlg::staticMetaObject, &TpdBSODocMoveNew::staticMetaObject,
         "Перемещение между организациями", "bso_doc_move_org_org_dlg", false, true, true},
        {&TFormBsoDocOutToOrgDlg::staticMetaObject, &TpdBSODocOutNew::staticMetaObject,
         "Выбытие БСО на структурное подразделение", "bso_doc_out_to_org_dlg", false, true, false},
        {&TFormBsoDocOutWithoutNumDlg::staticMetaObject, &TpdBSODocOutNew::staticMetaObject, "Списание по номерам",
         "bso_doc_out_without_num_dlg", false, true, false},
        {&TFormBsoDocOvervalueDlg::staticMetaObject, &TpdBSODocMoveNew::staticMetaObject, "Переоценка",
         "bso_doc_overvalue_dlg_empty", true, true, false},
    };
    for (const auto &d : dialogs) {
        // The outgoing process is used for the incoming dialogs too. Their titles still begin with
        // their own captions, so the start of the title comes from the dialog and not from the
        // process.
        TpdBSODocNew *doc = newDoc(d.doc, OutProcess);
        auto form = openDialog(d.cls, doc, TParamsEdit::mdInsert);
        auto *dlg = static_cast<TFormBsoDocDlg *>(form.get());
        QVERIFY2(dlg->windowTitle().startsWith(QString::fromUtf8(d.caption)), qPrintable(dlg->windowTitle()));
        QCOMPARE(dlg->gbTarget->isVisible(), d.target);
        QCOMPARE(dlg->gbSource->isVisible(), d.source);
        QCOMPARE(dlg->gbOrgTgt->isVisible(), d.orgTarget);
        // The articles' box is for the accountant; the user of this test has not been put in that
        // group.
        QVERIFY(!dlg->gbWire->isVisible());
        DataGrid *grid = dlg->cxGrid();
        QCOMPARE(grid->column(grid->columnByField(QStringLiteral("DocType.CodeSim"))).caption, QStringLiteral("Тип"));
        QCOMPARE(dlg->pmDelAll->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Delete));
        saveScreenshot(dlg, QLatin1String(d.shot));
        // Each dialog is dropped before its parameters, and both before the next turn makes new
        // ones.
        form.reset();
        params.reset();
    }
}

TFormBaseDBGrid *TestBsoWindows::openMovementList()
{
    // Closing a document runs the procedures listed in flow_process_out for its process. They are
    // registered here by name, and the row inserted below makes CreateBsoObj part of closing
    // process 9701; without it a closed document would get no packs.
    RegisterFlowStdProcs();
    RegisterBsoNewCloseProcs();
    exec(QStringLiteral("INSERT INTO flow_process_out (id, type_object, process_in_id, name, proc_export)"
                        " VALUES (9703, 4, 9701, 'CreateBsoObj', 'CreateBsoObj')"));
    TpdTree *node = env->addNode(env->testFolderId(), QStringLiteral("Движение БСО"), 6018,
                                 QStringLiteral("TFormBsoDocNew"), QStringLiteral("bso_new_.bpl"));
    // Links the process to the node, so that the list opened for the node can add documents of
    // this process.
    exec(QStringLiteral("update flow_process_in set tree_id = %1, tree_num = 6018, owner = 'ADMIN' where id = %2")
             .arg(IDToStr(node->GetID()), IDToStr(id(InProcess))));
    env->session()->Commit();
    env->reloadTree();
    TFormBaseDBGrid *list = TFormBaseDBGrid::CreateMDI(&TFormBsoDocNew::staticMetaObject, env->mdiArea(), node);
    if (!list)
        return nullptr;
    env->mainWindow()->show();
    list->show();
    // The list is a child inside the MDI area, so the wait is for the main window around it.
    if (!QTest::qWaitForWindowExposed(env->mainWindow()))
        return nullptr;
    return list;
}

void TestBsoWindows::typedLineKeptAtOk_data()
{
    // One column, telling how the last edit ends before OK is pressed.
    QTest::addColumn<bool>("escapeOnce");
    // OK pressed while the editor of the last typed cell is still open
    QTest::newRow("editor open") << false;
    // every cell written, then an editor opened and left with Escape once: the row stays typed
    QTest::newRow("escape once") << true;
}

void TestBsoWindows::typedLineKeptAtOk()
{
    QFETCH(bool, escapeOnce);
    TFormBaseDBGrid *list = openMovementList();
    QVERIFY(list);
    // Answers for the four choosers used in the dialog: supplier, sub-division, person and blank
    // type.
    choices.answers.insert(6001, QVariant::fromValue(id(Airline)));
    choices.answers.insert(6002, QVariant::fromValue(id(Desk1)));
    choices.answers.insert(6003, QVariant::fromValue(id(Ivanov)));
    choices.answers.insert(6025, QVariant::fromValue(id(TypeTkt)));
    QStringList asked;
    // Records each question and says yes only to the one about finishing the document, which is
    // what closes it. The handler refers to a local list, so cleanup removes it after the test.
    SetAskYesNoHandler([&asked](const QString &text, TQuestionKind) {
        asked << text;
        return text == QStringLiteral("Завершить работу с документом?");
    });
    QString failure;
    // This code runs later, from inside the trigger near the end, while the dialog is modal. A
    // QVERIFY here would leave only the callback and keep the dialog open, so problems are noted
    // in failure and checked after the trigger returns.
    answerModal([&](QWidget *modal) {
        auto *dlg = activeIncomingDialog(modal, failure);
        if (!dlg)
            return;
        dlg->edOrgSrc->click(0);
        dlg->edpPdrTgtName->click(0);
        dlg->edMolTgtName->click(0);
        DataGrid *grid = dlg->cxGrid();
        QAbstractItemView *view = grid->view();
        view->setFocus();
        // "Добавить" of the lines, the type chosen from the supplier's types
        dlg->Action(QStringLiteral("aInsert"))->trigger();
        // a double click on the cell opens its editor; the text typed into it
        const auto type = [&](const char *field, const QString &text, bool leave) {
            // An editor still open from the previous cell is closed with its text kept, and the
            // current cell is set anew from the dataset's row, as closing may have moved it.
            grid->closeCurrentEditor(true);
            grid->setCurrentSourceRow(dlg->Dataset()->CurrentRow(), grid->columnByField(QLatin1String(field)));
            view->setFocus();
            QWidget *editor = grid->editCurrentCell() ? grid->currentEditor() : nullptr;
            // The editor may be the line edit itself or contain it; a missing editor ends as null
            // and is reported with the field's name.
            auto *line = editor ? (qobject_cast<QLineEdit *>(editor) ? qobject_cast<QLineEdit *>(editor)
                                                                     : editor->findChild<QLineEdit *>())
                                : nullptr;
            if (!line) {
                failure = QStringLiteral("no editor in ") + QLatin1String(field);
                return;
            }
            line->selectAll();
            QTest::keyClicks(line, text);
            // Tab writes the cell and leaves it. Without it the text stays in the open editor,
            // which is the state the first data row wants at OK.
            if (leave)
                QTest::keyClick(line, Qt::Key_Tab);
        };
        // The numbers 6282000400 to 6282000409 are 10 blanks, and at a price of 2 they cost 20.00;
        // the stored line, the head's totals and the pack are compared with these figures below.
        type("StartNumStr", QStringLiteral("6282000400"), true);
        type("EndNumStr", QStringLiteral("6282000409"), true);
        type("PCount", QStringLiteral("10"), true);
        type("Cost", QStringLiteral("2"), escapeOnce);
        if (escapeOnce) {
            // The remark is typed only to be given up: Escape discards the open editor, while the
            // cells already written have to stay in the line.
            type("Info", QStringLiteral("x"), false);
            if (QWidget *editor = grid->currentEditor()) {
                QWidget *line = editor->findChild<QLineEdit *>();
                // The key has to reach the widget being typed in: the editor itself when it is a
                // line edit or has none inside, otherwise the inner line edit.
                QTest::keyClick(qobject_cast<QLineEdit *>(editor) || !line ? editor : line, Qt::Key_Escape);
            }
            if (grid->currentEditor())
                failure = QStringLiteral("Escape left the editor open");
        } else if (!grid->currentEditor()) {
            // Guards the meaning of the data row: if the editor had closed by itself, OK would be
            // tested in the wrong state.
            failure = QStringLiteral("the editor of the price is not open at OK");
        }
        saveScreenshot(dlg, escapeOnce ? QStringLiteral("bso_doc_dlg_ok_after_escape")
                                       : QStringLiteral("bso_doc_dlg_ok_editor_open"));
        QTest::mouseClick(dlg->btnOk(), Qt::LeftButton);
        // OK should have closed the dialog. If it did not, the messages are kept for the report
        // and the dialog is ended, so that the trigger can return.
        if (dlg->isVisible()) {
            failure = QStringLiteral("the dialog stayed open: ") + env->messages().join(QLatin1Char('|'));
            dlg->done(TFormBase::mrCancel);
        }
    });
    // Returns only after the modal dialog has ended, with the callback above having run in
    // between.
    list->Action(QStringLiteral("aInsert"))->trigger();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(QLatin1Char('|'))));
    // Exactly one question: no second one about saving changes, which would mean that OK had left
    // something unsaved.
    QCOMPARE(asked, QStringList {QStringLiteral("Завершить работу с документом?")});
    // The document has no object in the test, so it is found as the highest id of the incoming
    // process.
    const QString doc = QStringLiteral("(select max(bso_doc_id) from bso_doc_new where flow_process_in_id = 9701)");
    QCOMPARE(plain(QStringLiteral("select count(*) from bso_doc_line where doc_id = ") + doc).toInt(), 1);
    QCOMPARE(plain(QStringLiteral("select start_num_str || '-' || end_num_str || ' ' || cast(pcount as integer) || ' ' || cast(cost as "
                                  "numeric(9,2)) from bso_doc_line where doc_id = ")
                   + doc)
                 .toString(),
             QStringLiteral("6282000400-6282000409 10 2.00"));
    // 10 blanks at 2.00: the head's totals
    QCOMPARE(plain(QStringLiteral("select status || ' ' || cast(pcount as integer) || ' ' || cast(psum as numeric(9,2)) from bso_doc_new"
                                  " where bso_doc_id = ")
                   + doc)
                 .toString(),
             QStringLiteral("2 10 20.00"));
    // The packs are reached through the line they were made from. One pack gives one range; a
    // second would add another after a comma and fail the comparison.
    QCOMPARE(plain(QStringLiteral("select list(o.start_num_str || '-' || o.end_num_str) from bso_obj_new o"
                                  " join bso_doc_line l on l.bso_line_id = o.bso_line_id where l.doc_id = ")
                   + doc)
                 .toString(),
             QStringLiteral("6282000400-6282000409"));
    list->close();
}

void TestBsoWindows::incompleteTypedLineRefusesOk()
{
    auto form = openIncomingTo(Desk1, Ivanov);
    auto *dlg = static_cast<TFormBsoDocDlg *>(form.get());
    // openDialog waits for exposure only, and the keys typed next need an active window.
    QVERIFY(QTest::qWaitForWindowActive(dlg));
    // the type chooser left without a choice; only the first number typed, its editor still open
    // at OK
    QVERIFY(typeFirstNumberOfALine(dlg));
    // OK is pressed with the number still in the editor, so the dialog has to take it in first and
    // then refuse the line for its missing fields.
    QTest::mouseClick(dlg->btnOk(), Qt::LeftButton);
    // refused with our message: the dialog stays with the line as typed, nothing stored
    QCOMPARE(env->messages(), QStringList {QStringLiteral("Не все поля заполнены ")});
    QVERIFY(dlg->isVisible());
    // The line is still a new one being inserted, and the typed number has reached it although the
    // post was refused.
    QCOMPARE(dlg->Dataset()->State(), TPDListDataset::dsInsert);
    QCOMPARE(dlg->Dataset()->FieldValue(QStringLiteral("StartNumStr")).toString(), QStringLiteral("6282000500"));
    QCOMPARE(plain(QStringLiteral("select count(*) from bso_doc_line")).toInt(), 0);
}

void TestBsoWindows::cancelOfANewDocumentAsksOnlyAfterAChange_data()
{
    // The change to make before Cancel, empty for none, and whether the question about saving is
    // expected.
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("asked");
    // "Добавить", then Cancel at once: the defaults of a new document are no change of the user's
    QTest::newRow("untouched") << QString() << false;
    QTest::newRow("supplier chosen") << QStringLiteral("supplier") << true;
}

void TestBsoWindows::cancelOfANewDocumentAsksOnlyAfterAChange()
{
    QFETCH(QString, change);
    QFETCH(bool, asked);
    TFormBaseDBGrid *list = openMovementList();
    QVERIFY(list);
    choices.answers.insert(6001, QVariant::fromValue(id(Airline)));
    // Counted before and after, so the check does not depend on how many documents the process has
    // already.
    const QString docs = QStringLiteral("select count(*) from bso_doc_new where flow_process_in_id = 9701");
    const int before = plain(docs).toInt();
    QString failure, question;
    bool closed = false;
    // Runs inside the trigger below. The outcome is kept in locals and checked once the dialog is
    // gone, as a failed check here would leave the dialog open.
    answerModal([&](QWidget *modal) {
        auto *dlg = activeIncomingDialog(modal, failure);
        if (!dlg)
            return;
        if (change == QLatin1String("supplier"))
            dlg->edOrgSrc->click(0);
        // The data row's tag becomes part of a file name, so its spaces turn into underscores:
        // "supplier chosen" gives supplier_chosen.
        saveScreenshot(dlg, QStringLiteral("bso_doc_dlg_cancel_") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_').remove(u','));
        // a question, when one comes, is answered No: the document is left unsaved
        answerQuestion(QMessageBox::No, &question);
        // The answer to the question is prepared just before this click, because the box, if it
        // comes, blocks the click until it is answered.
        QTest::mouseClick(dlg->btnCancel(), Qt::LeftButton);
        closed = !dlg->isVisible();
        if (!closed)
            dlg->done(TFormBase::mrCancel);
    });
    list->Action(QStringLiteral("aInsert"))->trigger();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY(closed);
    // The text stays empty when no box appeared, so one comparison covers both data rows.
    QCOMPARE(question, asked ? QStringLiteral("Сохранить изменения?") : QString());
    // nothing stored either way: no document and no line
    QCOMPARE(plain(docs).toInt(), before);
    QCOMPARE(plain(QStringLiteral("select count(*) from bso_doc_line")).toInt(), 0);
}

void TestBsoWindows::cancelAfterATypedLineAsks_data()
{
    // How far the typing goes before Cancel, empty for none, and whether Cancel is expected to
    // ask.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("asked");
    // the head's defaults set before the dialog shows: nothing of the user's to lose
    QTest::newRow("untouched") << QString() << false;
    // the first number of a line typed, its editor still open at Cancel
    QTest::newRow("editor open") << QStringLiteral("editor") << true;
    // the same number typed and its cell left: the row is typed, no editor is open
    QTest::newRow("cell left") << QStringLiteral("cell") << true;
}

void TestBsoWindows::cancelAfterATypedLineAsks()
{
    QFETCH(QString, typed);
    QFETCH(bool, asked);
    // The dialog is opened directly, not through the list, with the head filled in beforehand.
    // This is the same untouched state that must close without a question.
    auto form = openIncomingTo(Desk1, Ivanov);
    auto *dlg = static_cast<TFormBsoDocDlg *>(form.get());
    QVERIFY(QTest::qWaitForWindowActive(dlg));
    if (!typed.isEmpty()) {
        // the type chooser left without a choice
        QVERIFY(typeFirstNumberOfALine(dlg));
        // Closing the editor with true writes the number to the line, so the change now sits in
        // the row and not in an editor. Cancel has to notice it in both places.
        if (typed == QLatin1String("cell"))
            dlg->cxGrid()->closeCurrentEditor(true);
    }
    saveScreenshot(dlg, QStringLiteral("bso_doc_dlg_cancel_after_") + (typed.isEmpty() ? QStringLiteral("nothing") : typed));
    QString question;
    // Cancel of the question keeps the dialog; No then closes it unsaved
    answerQuestion(QMessageBox::Cancel, &question);
    QTest::mouseClick(dlg->btnCancel(), Qt::LeftButton);
    QCOMPARE(question, asked ? QStringLiteral("Сохранить изменения?") : QString());
    // Visible exactly when a question came: the untouched dialog closed on the first click, and a
    // question answered with Cancel keeps the dialog open.
    QCOMPARE(dlg->isVisible(), asked);
    if (asked) {
        // The second round answers No, which closes the dialog without storing the line, as the
        // count at the end confirms.
        answerQuestion(QMessageBox::No);
        QTest::mouseClick(dlg->btnCancel(), Qt::LeftButton);
        QVERIFY(!dlg->isVisible());
    }
    QCOMPARE(plain(QStringLiteral("select count(*) from bso_doc_line")).toInt(), 0);
}

// Supplies main() with an application object and runs the class. The moc output is included after
// it because a class with Q_OBJECT declared in a .cpp file needs its generated code in the same
// file.
QTEST_MAIN(TestBsoWindows)
#include "tst_bso_windows.moc"
