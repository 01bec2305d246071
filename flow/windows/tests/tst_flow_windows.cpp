// The flow dialog registry, the process chooser and the procedure-row list on a real database,
// driven through their widgets.
#include <flow/windows/flow_dlg_registry.h>
#include <flow/windows/flow_operations_grid.h>
#include <flow/windows/flow_process_out_forms.h>
#include <flow/windows/flow_process_select.h>

#include <flow/flow.h>
#include <flow/flow_pd_process_in.h>
#include <flow/flow_pd_process_out.h>

#include <forms/brx_db_grid.h>
#include <forms/form_base_db.h>
#include <forms/form_base_mdi.h>
#include <forms/tests/forms_testing.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_tray.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sd_query.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_session.h>
#include <core/model/fw_pick_object.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_user_group.h>
#include <refbooks/refbooks.h>

#include <QAction>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace zelmar::testing;

// A document dialog that records its parameters and turns the caller's flag round.
class TFooForm : public TFormBaseDB
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFooForm(QWidget *owner = nullptr, const QString &keySuffix = QString())
        : TFormBaseDB(owner, keySuffix)
    {
    }
    void AfterLoadDetails() override
    {
        TFormBaseDB::AfterLoadDetails();
        seenMode = GetEditMode();
        EditParams()->CancelAsNine = !EditParams()->CancelAsNine;
    }
    static inline int seenMode = -1;
};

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
    Q_INVOKABLE explicit TFormPlainProcessList(QWidget *owner = nullptr, const QString &keySuffix = QString())
        : TFormBaseDBGrid(owner, keySuffix)
    {
        DBGrid()->addColumn(QStringLiteral("id"), QStringLiteral("id"));
        DBGrid()->addColumn(QStringLiteral("Name"), QStringLiteral("Название"), GridColumnKind::Text, 200);
    }
};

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

private:
    TpdProcessIn *process(const QString &kod);
    TObjectID outRow(TpdProcessIn *p, const QString &name, int disable);

    std::unique_ptr<FormsTestEnv> env;
    TAskYesNoHandler oldAsk;
    TShowInfoHandler oldInfo;
    QStringList questions;
    QStringList infos;
};

void TestFlowWindows::init()
{
    env = std::make_unique<FormsTestEnv>();
    QVERIFY2(env->isValid(), qPrintable(env->errorString()));
    RegisterRefbooksClasses();
    RegisterFlowClasses();
    oldAsk = SetAskYesNoHandler([this](const QString &text, TQuestionKind) {
        questions << text;
        return true;
    });
    oldInfo = SetShowInfoHandler([this](const QString &text) { infos << text; });
}

void TestFlowWindows::cleanup()
{
    SetAskYesNoHandler(oldAsk);
    SetShowInfoHandler(oldInfo);
    UnregisterFlowDlgForm(&TFooForm::staticMetaObject);
    UnregisterFlowDlgForm(&TBarForm::staticMetaObject);
    env.reset();
}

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
        TFormClass found = nullptr;
        QCOMPARE(failureText([&] { found = FindFlowDlgForm(c.name, c.quiet); }), c.error);
        QCOMPARE(found, c.found);
    }
    // the framework's own registry holds other classes
    QVERIFY(!FindDialogFormClass(QStringLiteral("TFooForm"), true));

    QCOMPARE(failureText([] { RegisterFlowDlgForm(&TFooForm::staticMetaObject, QStringLiteral("Снова")); }),
             QStringLiteral("Класс TFooForm уже зарегистрирован"));
    QCOMPARE(FlowDlgFormClasses().count(&TFooForm::staticMetaObject), 1);
    QCOMPARE(FlowDlgFormDescriptions(), (QStringList {QStringLiteral("TFooForm=Фу"), QStringLiteral("TBarForm=")}));

    UnregisterFlowDlgForm(&TFormPlainProcessList::staticMetaObject);
    QCOMPARE(FlowDlgFormClasses().size(), 2);
    UnregisterFlowDlgForm(&TBarForm::staticMetaObject);
    QCOMPARE(FlowDlgFormDescriptions(), QStringList {QStringLiteral("TFooForm=Фу")});
    RegisterFlowDlgForm(&TBarForm::staticMetaObject, QStringLiteral("Бар"));
    QCOMPARE(FindFlowDlgForm(QStringLiteral("TBarForm"), false), &TBarForm::staticMetaObject);
}

void TestFlowWindows::executeFlowDlgFormRunsTheProcessDialog()
{
    std::unique_ptr<TpdProcessIn> p(process(QStringLiteral("P1")));
    TpdProcessOut document(env->session());

    // a form no module registered: the error comes before any dialog, the flag stays
    bool flag = true;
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
    const QList<Case> cases {{false, true, 1}, {false, false, 9}, {true, false, 2}};
    for (const Case &c : cases) {
        flag = c.flagIn;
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
        QCOMPARE(TFooForm::seenMode, 2);
    }
}

void TestFlowWindows::processChooserByCandidates()
{
    TObjectID chosen;
    // none
    QVERIFY(!SelectProcess(&TFormPlainProcessList::staticMetaObject, chosen, QString(), 0, env->session(), nullptr,
                           QStringLiteral("kod = 'NONE'")));
    QCOMPARE(infos, QStringList {QStringLiteral("Для пользователя ADMIN процессы на данный узел дерева не зарегистрированы.")});
    // one: no window
    std::unique_ptr<TpdProcessIn> a(process(QStringLiteral("A")));
    QVERIFY(SelectProcess(&TFormPlainProcessList::staticMetaObject, chosen, QString(), 0, env->session(), nullptr,
                          QString()));
    QCOMPARE(chosen, a->GetID());
    // several: the list form as a chooser, for the administrator and for a plain user
    std::unique_ptr<TpdProcessIn> b(process(QStringLiteral("B")));
    for (TpdUserGroup *user : {env->admin(), env->user()}) {
        env->loginAs(user);
        std::unique_ptr<TSDQuery> q(env->session()->NewQuery());
        env->session()->BeforeExecute();
        env->session()->ExecSQL(q.get(), QStringLiteral("update flow_process_in set owner = '") + user->Name() + QStringLiteral("'"),
                                nullptr, nullptr);
        env->session()->Commit();
        chosen = TObjectID();
        answerModal([user](QWidget *modal) {
            auto *list = qobject_cast<TFormBaseDBGrid *>(modal);
            QVERIFY(list);
            QCOMPARE(list->RowCount(), 2);
            list->Dataset()->Last();
            saveScreenshot(modal, QStringLiteral("flow_process_chooser_") + user->Name().toLower());
            list->done(1);
        });
        QVERIFY(SelectProcess(&TFormPlainProcessList::staticMetaObject, chosen, QString(), 0, env->session(), nullptr,
                              QString()));
        QCOMPARE(chosen, b->GetID());
    }
}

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
        params.ListParam = QVariantList {QVariant::fromValue(p->GetID()), int(TpdProcessOut::KindPrint)};
        std::unique_ptr<TFormBaseDBGrid> form(
            TFormBaseDBGrid::CreateWithParams(&TFormFlowProcessOut::staticMetaObject, &params, QStringLiteral("DEF")));
        // as the chooser entry does
        form->ListType = params.ListType;
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        saveScreenshot(form.get(), QStringLiteral("flow_process_out_") + user->Name().toLower());
        QCOMPARE(form->RowCount(), admin ? 2 : 1);
        QCOMPARE(form->DBGrid()->columnByField(QStringLiteral("Disable")) >= 0, admin);
        QCOMPARE(form->ListReadOnly(), !admin);
        if (!admin)
            continue;
        // delete switches the row off and keeps it
        for (int row = 0; row < form->Dataset()->RecordCount(); ++row) {
            form->Dataset()->SetCurrentRow(row);
            if (form->Dataset()->GetCurrentObject()->GetID() == on)
                break;
        }
        questions.clear();
        static_cast<TFormFlowProcessOut *>(form.get())->DisableExecute();
        QCOMPARE(questions, QStringList {QStringLiteral("Выключить процедуру?")});
        std::unique_ptr<TpdProcessOut> stored(new TpdProcessOut(env->session()));
        stored->Load(on);
        QCOMPARE(stored->Disable(), 1);
    }
}

void TestFlowWindows::exportChooserAndItsRowChecks()
{
    std::unique_ptr<TpdProcessIn> p(process(QStringLiteral("P1")));
    for (const auto &[name, disable] : QList<QPair<QString, int>> {{QStringLiteral("В филиал"), 0}, {QStringLiteral("Старый"), 1}}) {
        std::unique_ptr<TpdProcessOut> row(new TpdProcessOut(env->session()));
        row->SetProcessInID(p->GetID());
        row->TypeObject()->SetValueIndex(TpdProcessOut::KindExport);
        row->SetName(name);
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
    rows->Edit();
    qobject_cast<TpdProcessOut *>(rows->GetCurrentObject())->SetInExt(0);
    QCOMPARE(failureText([rows] { rows->Post(); }), QStringLiteral("Не заполнен адрес у внешней процедуры экспорта."));
    rows->Cancel();

    form->btnExportAll()->click();
    QCOMPARE(form->DBGrid()->selectedCount(), 2);
    QCOMPARE(form->result(), 1);
}

QTEST_MAIN(TestFlowWindows)
#include "tst_flow_windows.moc"
