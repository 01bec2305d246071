// The flow dialog registry, the process chooser and the procedure-row list on a real database,
// driven through their widgets.
#include <flow/windows/flow_dlg_registry.h>
#include <flow/windows/flow_operations_grid.h>
#include <flow/windows/flow_process_out_forms.h>
#include <flow/windows/flow_process_select.h>
#include <flow/windows/flow_task_forms.h>

#include <flow/flow.h>
#include <flow/flow_pd_address.h>
#include <flow/flow_pd_process_in.h>
#include <flow/flow_pd_process_out.h>

#include <forms/lists/brx_db_grid.h>
#include <forms/base/form_base_db.h>
#include <forms/lists/form_base_db_grid_dlg.h>
#include <forms/base/form_base_mdi.h>
#include <forms/grid/grid_proxy_model.h>
#include <forms/lists/nsi_select.h>
#include <forms/tests/forms_testing.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_tray.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sd_query.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_session.h>
#include <core/sql/sql_object.h>
#include <core/model/fw_pick_object.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_user_group.h>
#include <refbooks/refbooks.h>

#include <QAction>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace zelmar::testing;

// A document dialog that records its parameters and turns the caller's flag round.
class TFooForm : public TFormBaseDB
{
    Q_OBJECT
public:
    // Q_INVOKABLE lets Qt build the form from its meta-object alone. That is needed because the
    // registry is given only &TFooForm::staticMetaObject.
    Q_INVOKABLE explicit TFooForm(QWidget *owner = nullptr, const QString &keySuffix = QString())
        : TFormBaseDB(owner, keySuffix)
    {
    }
    // Runs inside the dialog opened by ExecuteFlowDlgForm. The flip changes the value the caller
    // passed in, so a Cancel click is judged by the new value: flag false going in is true by then
    // and yields 9, flag true going in is false by then and yields 2.
    void AfterLoadDetails() override
    {
        // The base goes first, so the mode is read and the flag flipped only after its own loading
        // is done.
        TFormBaseDB::AfterLoadDetails();
        seenMode = GetEditMode();
        EditParams()->CancelAsNine = !EditParams()->CancelAsNine;
    }
    // Static because ExecuteFlowDlgForm creates the dialog itself and the test holds no pointer to
    // it. -1 means no dialog has loaded since the last reset.
    static inline int seenMode = -1;
};

// Adds nothing to its base. It gives the registry a second entry, so that order, an empty
// description and re-registration can be checked.
class TBarForm : public TFormBaseDB
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TBarForm(QWidget *owner = nullptr, const QString &keySuffix = QString())
        : TFormBaseDB(owner, keySuffix)
    {
    }
};

// A plain list form over the processes, the chooser the tests give SelectProcess.
class TFormPlainProcessList : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdProcessIn")
    Q_CLASSINFO("PDListClass", "TpdProcessInList")
public:
    // Invokable for the same reason as in TFooForm: SelectProcess receives only the meta-object
    // and has to create the list from it.
    Q_INVOKABLE explicit TFormPlainProcessList(QWidget *owner = nullptr, const QString &keySuffix = QString())
        : TFormBaseDBGrid(owner, keySuffix)
    {
        DBGrid()->addColumn(QStringLiteral("id"), QStringLiteral("id"));
        DBGrid()->addColumn(QStringLiteral("Name"), QStringLiteral("Название"), GridColumnKind::Text, 200);
    }
};

// Qt Test calls init and cleanup around each test function and each data row, so every run has its
// own FormsTestEnv. The object itself lives for the whole program: questions and infos keep their
// entries from one test to the next unless a test clears them.
class TestFlowWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void registryLookupsAndRegistrations();
    void executeFlowDlgFormRunsTheProcessDialog();
    void processChooserByCandidates();
    void procedureListAsAdministratorAndAsPlainUser();
    void exportChooserAndItsRowChecks();
    void exportRowAddressChosenAndTheListSavedOnApply();
    void exportDialogRevisionText();
    void procedureListSortedByName();
    void refreshAfterDeleteSelectsTheRemainingRows_data();
    void refreshAfterDeleteSelectsTheRemainingRows();
    void afterOperationWithoutDatasetLocatesTheDocument_data();
    void afterOperationWithoutDatasetLocatesTheDocument();

private:
    // The procedure-row list of list type 1 on the print rows of the process, shown.
    std::unique_ptr<TFormBaseDBGrid> procedureList(TpdProcessIn *p, TParamsDBGrid &params);
    // Returned in ascending order, so it can be compared with a list written in ascending order.
    static QList<TObjectID> selectedIds(TFormBaseDBGrid *form);
    static TObjectID currentId(TFormBaseDBGrid *form);
    // Saves and commits a process. The caller owns the returned object, and the tests put it in a
    // unique_ptr at once.
    TpdProcessIn *process(const QString &kod);
    TObjectID outRow(TpdProcessIn *p, const QString &name, int disable);

    // Owns the session that the persistent objects are built on. The tests hold those objects in
    // locals, which are gone before cleanup resets it.
    std::unique_ptr<FormsTestEnv> env;
    // The handlers found by init, put back by cleanup. The ones installed meanwhile capture this
    // and must not outlive the test object.
    TAskYesNoHandler oldAsk;
    TShowInfoHandler oldInfo;
    QStringList questions;
    QStringList infos;
};

// The environment is checked before the classes are registered, because a failed QVERIFY2 returns
// from init at that point.
void TestFlowWindows::init()
{
    env = std::make_unique<FormsTestEnv>();
    QVERIFY2(env->isValid(), qPrintable(env->errorString()));
    RegisterRefbooksClasses();
    RegisterFlowClasses();
    // Answers yes to every question and keeps its text, so code that asks for confirmation goes on
    // without a user and the test can compare the wording afterwards.
    oldAsk = SetAskYesNoHandler([this](const QString &text, TQuestionKind) {
        questions << text;
        return true;
    });
    oldInfo = SetShowInfoHandler([this](const QString &text) { infos << text; });
}

// The form registry is global and outlasts a test. Both forms are taken out whether or not the
// test registered them, since unregistering an absent class does nothing; a form left in would
// make the next registration of it fail as a duplicate.
void TestFlowWindows::cleanup()
{
    SetAskYesNoHandler(oldAsk);
    SetShowInfoHandler(oldInfo);
    UnregisterFlowDlgForm(&TFooForm::staticMetaObject);
    UnregisterFlowDlgForm(&TBarForm::staticMetaObject);
    env.reset();
}

// The form name is fixed to TFooForm, which ExecuteFlowDlgForm later looks up in the registry.
// Saving a process does not need the form to be registered. For kod "A" the name becomes "Процесс
// A".
TpdProcessIn *TestFlowWindows::process(const QString &kod)
{
    auto *p = new TpdProcessIn(env->session());
    p->SetKod(kod);
    p->SetName(QStringLiteral("Процесс ") + kod);
    p->SetForm(QStringLiteral("TFooForm"));
    p->Save();
    env->session()->Commit();
    return p;
}

// Stores a print row and hands back only its id; the object is freed on return, so a test that
// needs the row loads it again. A disable of 0 leaves the row on and 1 switches it off. The name
// also serves as the ProcExport text.
TObjectID TestFlowWindows::outRow(TpdProcessIn *p, const QString &name, int disable)
{
    std::unique_ptr<TpdProcessOut> row(new TpdProcessOut(env->session()));
    row->SetProcessInID(p->GetID());
    row->TypeObject()->SetValueIndex(TpdProcessOut::KindPrint);
    row->SetName(name);
    row->SetProcExport(name);
    row->SetDisable(disable);
    row->Save();
    env->session()->Commit();
    return row->GetID();
}

// Takes the registry through lookup, duplicate registration, removal and renewed registration. The
// steps build on each other: the counts and descriptions expected further down depend on which
// forms are registered at that moment.
void TestFlowWindows::registryLookupsAndRegistrations()
{
    RegisterFlowDlgForm(&TFooForm::staticMetaObject, QStringLiteral("Фу"));
    RegisterFlowDlgForm(&TBarForm::staticMetaObject, QString());
    struct Case
    {
        QString name;
        bool quiet;
        TFormClass found;
        QString error;
    };
    // Lookup ignores case: "TFOOFORM" and "tbarform" both find their class. A miss gives nullptr
    // when quiet and an error otherwise, with one text for an empty name and another for an
    // unknown one.
    const QList<Case> cases {
        {QStringLiteral("TFOOFORM"), false, &TFooForm::staticMetaObject, QString()},
        {QStringLiteral("tbarform"), true, &TBarForm::staticMetaObject, QString()},
        {QString(), true, nullptr, QString()},
        {QString(), false, nullptr, QStringLiteral("Не подвязана диалоговая форма.")},
        {QStringLiteral("TBazForm"), true, nullptr, QString()},
        {QStringLiteral("TBazForm"), false, nullptr,
         QStringLiteral("Форма TBazForm не найдена \r\nили не загружена соответствующая библиотека.")},
    };
    for (const Case &c : cases) {
        // Reset for every case, because a lookup that throws never assigns it and the result of
        // the case before would remain.
        TFormClass found = nullptr;
        // failureText gives an empty string when nothing is thrown, so the same comparison covers
        // the cases that succeed and those that fail.
        QCOMPARE(failureText([&] { found = FindFlowDlgForm(c.name, c.quiet); }), c.error);
        QCOMPARE(found, c.found);
    }
    // the framework's own registry holds other classes
    QVERIFY(!FindDialogFormClass(QStringLiteral("TFooForm"), true));

    // A duplicate is judged by the class, not the description: a new description is refused too,
    // and the first entry stays as it was, as the next two checks show.
    QCOMPARE(failureText([] { RegisterFlowDlgForm(&TFooForm::staticMetaObject, QStringLiteral("Снова")); }),
             QStringLiteral("Класс TFooForm уже зарегистрирован"));
    QCOMPARE(FlowDlgFormClasses().count(&TFooForm::staticMetaObject), 1);
    // Entries read "class=description" in the order of registration. An empty description still
    // leaves the equals sign, as in "TBarForm=".
    QCOMPARE(FlowDlgFormDescriptions(), (QStringList {QStringLiteral("TFooForm=Фу"), QStringLiteral("TBarForm=")}));

    // This class was never registered. Removing it must pass without an error and leave the two
    // entries alone.
    UnregisterFlowDlgForm(&TFormPlainProcessList::staticMetaObject);
    QCOMPARE(FlowDlgFormClasses().size(), 2);
    UnregisterFlowDlgForm(&TBarForm::staticMetaObject);
    QCOMPARE(FlowDlgFormDescriptions(), QStringList {QStringLiteral("TFooForm=Фу")});
    // Once removed, a class may be registered again, here with another description.
    RegisterFlowDlgForm(&TBarForm::staticMetaObject, QStringLiteral("Бар"));
    QCOMPARE(FindFlowDlgForm(QStringLiteral("TBarForm"), false), &TBarForm::staticMetaObject);
}

// Runs ExecuteFlowDlgForm first with the form unregistered, then with it registered. Its result
// combines how the dialog was closed with the flag, which is passed by reference and which
// TFooForm flips while loading.
void TestFlowWindows::executeFlowDlgFormRunsTheProcessDialog()
{
    std::unique_ptr<TpdProcessIn> p(process(QStringLiteral("P1")));
    TpdProcessOut document(env->session());

    // a form no module registered: the error comes before any dialog, the flag stays
    bool flag = true;
    // The static may still hold a mode from an earlier dialog; without the reset the check for -1
    // below would prove nothing.
    TFooForm::seenMode = -1;
    QCOMPARE(failureText([&] { ExecuteFlowDlgForm(p.get(), &document, 1, env->session(), QVariant(), flag, nullptr); }),
             QStringLiteral("Форма TFooForm не найдена \r\nили не загружена соответствующая библиотека."));
    QVERIFY(flag);
    QCOMPARE(TFooForm::seenMode, -1);

    RegisterFlowDlgForm(&TFooForm::staticMetaObject, QString());
    struct Case
    {
        bool flagIn;
        bool accept;
        int result;
    };
    // Flag on entry, whether to accept, expected result. Accepting returns 1. Cancelling returns 9
    // if the flag was false on entry, as the dialog has made it true, and 2 if it was true.
    const QList<Case> cases {{false, true, 1}, {false, false, 9}, {true, false, 2}};
    for (const Case &c : cases) {
        flag = c.flagIn;
        // Has to be set up before ExecuteFlowDlgForm, which does not return until the dialog is
        // closed.
        answerModal([&c](QWidget *modal) {
            saveScreenshot(modal, QStringLiteral("flow_dlg_form"));
            auto *form = qobject_cast<TFormBaseDB *>(modal);
            QVERIFY(form);
            if (c.accept)
                form->done(1);
            else
                form->btnCancel()->click();
        });
        const int result = ExecuteFlowDlgForm(p.get(), &document, 2, env->session(), QVariant(), flag, nullptr);
        QCOMPARE(result, c.result);
        // the dialog turned the flag round and the caller sees it
        QCOMPARE(flag, !c.flagIn);
        // The mode given as the third argument arrives in the dialog as its edit mode.
        QCOMPARE(TFooForm::seenMode, 2);
    }
}

// SelectProcess behaves in three ways depending on the number of candidates: none gives a message
// and false, one is taken without a window, several open the given list form. The test goes
// through them in that order by adding processes as it proceeds.
void TestFlowWindows::processChooserByCandidates()
{
    TObjectID chosen;
    // none
    QVERIFY(!SelectProcess(&TFormPlainProcessList::staticMetaObject, chosen, QString(), 0, env->session(), nullptr,
                           QStringLiteral("kod = 'NONE'")));
    // Compares the whole list, so any message recorded before this point would make it fail.
    QCOMPARE(infos, QStringList {QStringLiteral("Для пользователя ADMIN процессы на данный узел дерева не зарегистрированы.")});
    // one: no window
    std::unique_ptr<TpdProcessIn> a(process(QStringLiteral("A")));
    // No modal answer is prepared here: with a single candidate no window is expected.
    QVERIFY(SelectProcess(&TFormPlainProcessList::staticMetaObject, chosen, QString(), 0, env->session(), nullptr,
                          QString()));
    QCOMPARE(chosen, a->GetID());
    // several: the list form as a chooser, for the administrator and for a plain user
    std::unique_ptr<TpdProcessIn> b(process(QStringLiteral("B")));
    for (TpdUserGroup *user : {env->admin(), env->user()}) {
        env->loginAs(user);
        std::unique_ptr<TSDQuery> q(env->session()->NewQuery());
        env->session()->BeforeExecute();
        // Makes the user just logged in the owner of both processes, so that the administrator and
        // the plain user are each expected to see two rows.
        env->session()->ExecSQL(q.get(), QStringLiteral("update flow_process_in set owner = '") + user->Name() + QStringLiteral("'"),
                                nullptr, nullptr);
        env->session()->Commit();
        // Cleared so that the second pass cannot succeed on the id left by the first.
        chosen = TObjectID();
        answerModal([user](QWidget *modal) {
            auto *list = qobject_cast<TFormBaseDBGrid *>(modal);
            QVERIFY(list);
            QCOMPARE(list->RowCount(), 2);
            // Moves off the first row, so getting B back shows that the row current in the chooser
            // was returned and not merely the first candidate.
            list->Dataset()->Last();
            saveScreenshot(modal, QStringLiteral("flow_process_chooser_") + user->Name().toLower());
            list->done(1);
        });
        QVERIFY(SelectProcess(&TFormPlainProcessList::staticMetaObject, chosen, QString(), 0, env->session(), nullptr,
                              QString()));
        QCOMPARE(chosen, b->GetID());
    }
}

// Two rows, one on and one off. The administrator sees both, has the Disable column and may edit;
// the plain user sees only the active row, without that column and read-only.
void TestFlowWindows::procedureListAsAdministratorAndAsPlainUser()
{
    std::unique_ptr<TpdProcessIn> p(process(QStringLiteral("P1")));
    const TObjectID on = outRow(p.get(), QStringLiteral("Квитанция"), 0);
    outRow(p.get(), QStringLiteral("Старая форма"), 1);
    // the plain user first: the administrator's delete switches the row off
    for (TpdUserGroup *user : {env->user(), env->admin()}) {
        env->loginAs(user);
        const bool admin = user == env->admin();
        TParamsDBGrid params;
        params.ListType = 1;
        // List type 1 takes a pair as its parameter: the process id and the kind of row.
        params.ListParam = QVariantList {QVariant::fromValue(p->GetID()), int(TpdProcessOut::KindPrint)};
        std::unique_ptr<TFormBaseDBGrid> form(
            TFormBaseDBGrid::CreateWithParams(&TFormFlowProcessOut::staticMetaObject, &params, QStringLiteral("DEF")));
        // as the chooser entry does
        form->ListType = params.ListType;
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        saveScreenshot(form.get(), QStringLiteral("flow_process_out_") + user->Name().toLower());
        QCOMPARE(form->RowCount(), admin ? 2 : 1);
        // columnByField gives a negative number for a field that has no column.
        QCOMPARE(form->DBGrid()->columnByField(QStringLiteral("Disable")) >= 0, admin);
        QCOMPARE(form->ListReadOnly(), !admin);
        if (!admin)
            continue;
        // delete switches the row off and keeps it
        for (int row = 0; row < form->Dataset()->RecordCount(); ++row) {
            // DisableExecute works on the current row, so the dataset is first moved to the active
            // one.
            form->Dataset()->SetCurrentRow(row);
            if (form->Dataset()->GetCurrentObject()->GetID() == on)
                break;
        }
        // Drops texts left from earlier, so that the comparison sees only the question asked by
        // DisableExecute.
        questions.clear();
        static_cast<TFormFlowProcessOut *>(form.get())->DisableExecute();
        QCOMPARE(questions, QStringList {QStringLiteral("Выключить процедуру?")});
        // A new object is loaded from the database, so a Disable of 1 shows that the change was
        // stored and not just set on the object in the list.
        std::unique_ptr<TpdProcessOut> stored(new TpdProcessOut(env->session()));
        stored->Load(on);
        QCOMPARE(stored->Disable(), 1);
    }
}

// Opens the export list as a chooser with TParamsDBGrid. Unlike the procedure list for a plain
// user, it shows the switched-off row too, so two rows are expected.
void TestFlowWindows::exportChooserAndItsRowChecks()
{
    std::unique_ptr<TpdProcessIn> p(process(QStringLiteral("P1")));
    for (const auto &[name, disable] : QList<QPair<QString, int>> {{QStringLiteral("В филиал"), 0}, {QStringLiteral("Старый"), 1}}) {
        std::unique_ptr<TpdProcessOut> row(new TpdProcessOut(env->session()));
        row->SetProcessInID(p->GetID());
        row->TypeObject()->SetValueIndex(TpdProcessOut::KindExport);
        row->SetName(name);
        // With InExt at 1 the row can be saved without an address. The check further down sets 0,
        // for which an address is required.
        row->SetInExt(1);
        row->SetDisable(disable);
        row->Save();
    }
    env->session()->Commit();
    TParamsDBGrid params;
    params.ListType = 1;
    params.ListParam = QVariant::fromValue(p->GetID());
    std::unique_ptr<TFormBaseDBGrid> made(
        TFormBaseDBGrid::CreateWithParams(&TFormFlowProcessInOutDlg::staticMetaObject, &params, QStringLiteral("DEF")));
    auto *form = static_cast<TFormFlowProcessInOutDlg *>(made.get());
    form->ListType = params.ListType;
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    saveScreenshot(form, QStringLiteral("flow_export_chooser"));
    QCOMPARE(form->RowCount(), 2);
    QVERIFY(form->btnExportAll()->isVisible());
    QCOMPARE(form->btnOk()->text(), QStringLiteral("Экспорт"));

    // the procedure button without the book 1003
    QString shown;
    // Catches the message box opened by ChooseProcExport, copies its text before closing it with
    // Yes, and leaves the comparison to the test body.
    answerModal([&shown](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            shown = box->text();
            box->button(QMessageBox::Yes)->click();
        }
    });
    form->ChooseProcExport();
    QCOMPARE(shown, QStringLiteral("Не могу найти справочник Процедуры и классы - 1003"));

    // an external row without address is not posted
    TPDListDataset *rows = form->Dataset();
    // The dataset must be in edit state before Post. InExt is set on the object itself, and Cancel
    // then drops the refused edit so that the export button below meets a dataset with no pending
    // change.
    rows->Edit();
    qobject_cast<TpdProcessOut *>(rows->GetCurrentObject())->SetInExt(0);
    QCOMPARE(failureText([rows] { rows->Post(); }), QStringLiteral("Не заполнен адрес у внешней процедуры экспорта."));
    rows->Cancel();

    // One click selects all the rows and closes the form with result 1, so the caller can read the
    // selection from the grid.
    form->btnExportAll()->click();
    QCOMPARE(form->DBGrid()->selectedCount(), 2);
    QCOMPARE(form->result(), 1);
}

// The form is given the address of params, so callers declare params before the form and it is
// destroyed after it. ListType is set on the form as well, as the chooser entry does.
std::unique_ptr<TFormBaseDBGrid> TestFlowWindows::procedureList(TpdProcessIn *p, TParamsDBGrid &params)
{
    params.ListType = 1;
    params.ListParam = QVariantList {QVariant::fromValue(p->GetID()), int(TpdProcessOut::KindPrint)};
    std::unique_ptr<TFormBaseDBGrid> form(
        TFormBaseDBGrid::CreateWithParams(&TFormFlowProcessOut::staticMetaObject, &params, QStringLiteral("DEF")));
    form->ListType = params.ListType;
    form->show();
    // Only a warning, because QVERIFY expands to a bare return and cannot be used in a function
    // that returns a value.
    if (!QTest::qWaitForWindowExposed(form.get()))
        qWarning("the list was not shown");
    return form;
}

QList<TObjectID> TestFlowWindows::selectedIds(TFormBaseDBGrid *form)
{
    // The grid gives source rows, which index PDList directly whatever the sort order on screen.
    // Sorting the ids makes the result independent of the order of selection.
    QList<TObjectID> ids;
    for (int row : form->DBGrid()->selectedSourceRows())
        ids << form->Dataset()->PDList()->Item(row)->GetID();
    std::sort(ids.begin(), ids.end());
    return ids;
}

TObjectID TestFlowWindows::currentId(TFormBaseDBGrid *form)
{
    TPDObject *current = form->Dataset()->GetCurrentObject();
    // With no current row, for example in an empty list, the result is a default TObjectID.
    return current ? current->GetID() : TObjectID();
}

// Follows one export row through the dialog opened on a process: address picked from the book, two
// fields changed, everything stored by ApplyChanges, then checked with a query on the table.
void TestFlowWindows::exportRowAddressChosenAndTheListSavedOnApply()
{
    std::unique_ptr<TpdProcessIn> p(process(QStringLiteral("P1")));
    std::unique_ptr<TpdFlowAddress> address(new TpdFlowAddress(env->session()));
    address->SetAdres(QStringLiteral("filial@agency.local"));
    address->Save();
    std::unique_ptr<TpdProcessOut> row(new TpdProcessOut(env->session()));
    row->SetProcessInID(p->GetID());
    row->TypeObject()->SetValueIndex(TpdProcessOut::KindExport);
    row->SetName(QStringLiteral("В филиал"));
    row->SetInExt(1);
    row->Save();
    env->session()->Commit();

    // the dialog on the process
    TParamsEdit params(p.get(), TParamsEdit::mdEdit, env->session());
    std::unique_ptr<TFormBaseDBGridDlg> form(static_cast<TFormBaseDBGridDlg *>(
        TFormBaseDBGridDlg::CreateWithParams(&TFormFlowProcessInOutDlg::staticMetaObject, &params, QStringLiteral("DEF"))));
    auto *dlg = static_cast<TFormFlowProcessInOutDlg *>(form.get());
    form->LoadDetails();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QCOMPARE(form->RowCount(), 1);
    // Opened with TParamsEdit the form is a dialog on the process, and the button that exports
    // everything is hidden. As a chooser it is visible.
    QVERIFY(!dlg->btnExportAll()->isVisible());

    QList<TNsiChoice> choices;
    // Takes the place of the book window: it records what was asked for and returns the id of the
    // saved address.
    SetSelectFromNsiHandler([&](const TNsiChoice &choice, QVariant &value) {
        choices << choice;
        value = QVariant::fromValue(address->GetID());
        return true;
    });
    DataGrid *grid = form->DBGrid();
    // Emits what the grid sends when the button in the Address cell of the current row is pressed.
    Q_EMIT grid->buttonClicked(grid->columnByField(QStringLiteral("Address")), grid->currentSourceRow(), 0);
    // Removed straight after use, because the handler refers to the locals choices and address.
    SetSelectFromNsiHandler(nullptr);
    QCOMPARE(choices.size(), 1);
    QCOMPARE(choices.first().NodeNum, 1005);
    QCOMPARE(choices.first().KeyFields, QStringLiteral("ID"));
    QCOMPARE(choices.first().ListType, -100);
    // The field shows the text of the chosen address, although the handler supplied its id.
    QCOMPARE(form->CurrentFieldValue(QStringLiteral("Address")).toString(), QStringLiteral("filial@agency.local"));
    // an external row with its address now
    form->Dataset()->SetFieldValue(QStringLiteral("InExt"), 0);
    form->Dataset()->SetFieldValue(QStringLiteral("Name"), QStringLiteral("В филиал, почтой"));
    saveScreenshot(form.get(), QStringLiteral("flow_export_dialog"));
    // The changes are still unposted here. This is the state in which ApplyChanges has to save the
    // row by itself.
    QVERIFY(form->Dataset()->State() == TPDListDataset::dsEdit);

    // apply saves the edited export row before the dialog's own apply
    QVERIFY(form->ApplyChanges());
    QVERIFY(form->Dataset()->State() == TPDListDataset::dsBrowse);
    // Reads the table rather than the dialog's objects, so the values found are those that were
    // stored.
    std::unique_ptr<TSDQuery> q(env->session()->NewQuery());
    q->SetSQL(QStringLiteral("select flow_adres_id, name, in_ext from flow_process_out where id = ") + IDToStr(row->GetID()));
    q->Open();
    QCOMPARE(IDToStr(VariantToObjectID(q->FieldValue(0))), IDToStr(address->GetID()));
    QCOMPARE(q->FieldValue(1).toString(), QStringLiteral("В филиал, почтой"));
    QCOMPARE(q->FieldValue(2).toInt(), 0);
    q->Close();
}

void TestFlowWindows::exportDialogRevisionText()
{
    // The chain holds "$Revision:1.0$" style marks. RevisionText must drop the dollar signs and
    // the word and keep the numbers: as many "1.0" as there are marks in the chain.
    const QString chain = FlowFormRevisionChain(&TFormFlowProcessInOutDlg::staticMetaObject);
    QVERIFY(chain.contains(QStringLiteral("$Revision:1.0$")));
    const QString text = TFormFlowProcessInOutDlg::RevisionText();
    QVERIFY(!text.contains(u'$'));
    QVERIFY(!text.contains(QStringLiteral("revision"), Qt::CaseInsensitive));
    // every own revision of the chain leaves its number
    QCOMPARE(text.count(QStringLiteral("1.0")), chain.count(QStringLiteral("$Revision:"), Qt::CaseInsensitive));
}

// The names are created out of alphabetical order, so the expected order can come only from
// sorting.
void TestFlowWindows::procedureListSortedByName()
{
    std::unique_ptr<TpdProcessIn> p(process(QStringLiteral("P1")));
    for (const char *name : {"Счёт", "Акт", "Квитанция"})
        outRow(p.get(), QString::fromUtf8(name), 0);
    TParamsDBGrid params;
    auto form = procedureList(p.get(), params);
    TbrxDBGrid *grid = form->DBGrid();
    // The list must open with exactly one sort key, the Name column ascending, without the test
    // setting it.
    const QList<GridSortKey> keys = grid->sortKeys();
    QCOMPARE(keys.size(), 1);
    QCOMPARE(keys.first().column, grid->columnByField(QStringLiteral("Name")));
    QCOMPARE(keys.first().order, Qt::AscendingOrder);
    QStringList shown;
    // Sorting takes place in the proxy, while the dataset keeps its own order. Each position on
    // screen is therefore translated to a source row first: position 0 must give "Акт", though it
    // was created second.
    for (int position = 0; position < form->RowCount(); ++position)
        shown << form->Dataset()
                     ->Value(grid->proxy()->sourceRowAt(position), form->Dataset()->FieldIndex(QStringLiteral("Name")))
                     .toString();
    QCOMPARE(shown, (QStringList {QStringLiteral("Акт"), QStringLiteral("Квитанция"), QStringLiteral("Счёт")}));
}

// Reselection is expected only when both conditions hold, a delete and a filtered grid. Each of
// the other two rows changes one of them.
void TestFlowWindows::refreshAfterDeleteSelectsTheRemainingRows_data()
{
    QTest::addColumn<bool>("filtered");
    QTest::addColumn<int>("operation");
    QTest::addColumn<bool>("reselected");
    QTest::newRow("delete in a filtered grid") << true << int(FlowOp::Delete) << true;
    QTest::newRow("delete in a grid without filter") << false << int(FlowOp::Delete) << false;
    QTest::newRow("close in a filtered grid") << true << int(FlowOp::Close) << false;
}

// Selects three of four rows, removes one of the three and calls RefreshGrid. If reselection
// applies, the two survivors must be selected again.
void TestFlowWindows::refreshAfterDeleteSelectsTheRemainingRows()
{
    QFETCH(bool, filtered);
    QFETCH(int, operation);
    QFETCH(bool, reselected);
    std::unique_ptr<TpdProcessIn> p(process(QStringLiteral("P1")));
    QList<TObjectID> ids;
    for (const char *name : {"Акт", "Квитанция", "Счёт", "Чек"})
        ids << outRow(p.get(), QString::fromUtf8(name), 0);
    TParamsDBGrid params;
    auto form = procedureList(p.get(), params);
    TPDListDataset *rows = form->Dataset();
    if (filtered) {
        // Accepts every record, so the grid counts as filtered while all four rows stay visible
        // and the cases differ only in the filter state.
        connect(rows, &TPDListDataset::filterRecord, form.get(), [](TPDObject *, bool *accept) { *accept = true; });
        rows->SetFiltered(true);
    }
    form->SetMultiSelect(true);
    // Takes all rows but the fourth, "Чек". Being left out, it reveals a refresh that simply
    // selects everything.
    QList<int> chosen;
    for (int row = 0; row < rows->RecordCount(); ++row)
        if (rows->PDList()->Item(row)->GetID() != ids.at(3))
            chosen << row;
    form->DBGrid()->selectSourceRows(chosen);
    TProcOperationsDocDBGrid ops(form.get());
    ops.Operation = operation;
    // the run asks for the selection first, then the delete frees the row's object
    QCOMPARE(ops.Grid->SelectedIds().size(), 3);
    for (int row = 0; row < rows->RecordCount(); ++row)
        if (rows->PDList()->Item(row)->GetID() == ids.at(1)) {
            // The pointer is fetched before Close and the object deleted while the dataset is
            // closed, so the open dataset does not refer to a freed object.
            TPDObject *item = rows->PDList()->Item(row);
            rows->Close();
            delete item;
            rows->Open();
            // Leaves at once, because the list has changed and the row index no longer fits it.
            break;
        }
    const QList<TObjectID> remaining {ids.at(0), ids.at(2)};
    // Makes sure that reopening has not already produced the expected selection; otherwise the
    // next comparison would say nothing about RefreshGrid.
    QVERIFY(selectedIds(form.get()) != remaining);
    ops.RefreshGrid();
    QCOMPARE(selectedIds(form.get()) == remaining, reselected);
    if (reselected)
        saveScreenshot(form.get(), QStringLiteral("flow_process_out_reselected"));
    // the end of the run forgets them
    ops.Grid->ClearSelection();
    QVERIFY(ops.Grid->SelectedIds().isEmpty());
}

// target is an index into the three rows created, and the flag tells whether the document is
// passed as an object or as an id. Neither target is 0, the row the test starts from.
void TestFlowWindows::afterOperationWithoutDatasetLocatesTheDocument_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("asCurrentDoc");
    QTest::newRow("the operation's document") << 2 << true;
    QTest::newRow("the named document id") << 1 << false;
}

void TestFlowWindows::afterOperationWithoutDatasetLocatesTheDocument()
{
    QFETCH(int, target);
    QFETCH(bool, asCurrentDoc);
    std::unique_ptr<TpdProcessIn> p(process(QStringLiteral("P1")));
    QList<TObjectID> ids;
    for (const char *name : {"Акт", "Квитанция", "Счёт"})
        ids << outRow(p.get(), QString::fromUtf8(name), 0);
    TParamsDBGrid params;
    auto form = procedureList(p.get(), params);
    // Starts on the first row, so ending on the target shows that AfterOperation moved there.
    form->LocateValue(QStringLiteral("ID"), QVariant::fromValue(ids.at(0)));
    QCOMPARE(currentId(form.get()), ids.at(0));
    TProcOperationsDocCxGrid ops(form.get());
    int refreshes = 0;
    // Counts its calls and reloads the list. With Dataset null this is the refresh AfterOperation
    // is expected to use, exactly once, before it locates the document.
    ops.RefreshAction = [&] {
        ++refreshes;
        form->RefreshList();
    };
    ops.Dataset = nullptr;
    ops.Operation = FlowOp::Edit;
    ops.ExplicitIds = true;
    if (asCurrentDoc) {
        auto *doc = new TpdProcessOut(env->session());
        doc->Load(ids.at(target));
        ops.SetDoc(doc);
    } else {
        ops.DocID = ids.at(target);
    }
    ops.AfterOperation();
    QCOMPARE(refreshes, 1);
    QCOMPARE(currentId(form.get()), ids.at(target));
}

// Creates the application object the widgets need and runs the test slots. The .moc include that
// follows is required because the Q_OBJECT classes are declared in a source file.
QTEST_MAIN(TestFlowWindows)
#include "tst_flow_windows.moc"
