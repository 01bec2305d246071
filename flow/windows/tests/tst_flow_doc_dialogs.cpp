// The document dialogs of both families and the change-log viewer on a real Firebird database,
// driven through their widgets: opening a new document, the number question, copies, the head
// lock, the money formats, the process and currency choosers, printing and the log rows.
#include <flow/windows/flow_dlg_registry.h>
#include <flow/windows/flow_doc_dialogs.h>
#include <flow/windows/flow_doc_log_form.h>
#include <flow/windows/flow_windows.h>

#include <flow/exchange/flow_print.h>
#include <flow/flow.h>
#include <flow/flow_doc_cur.h>
#include <flow/flow_doc_cur_sql.h>
#include <flow/flow_doc_log.h>
#include <flow/flow_doc_sql.h>
#include <flow/flow_factory.h>
#include <flow/flow_pd_process_in.h>
#include <flow/flow_pd_process_out.h>

#include <forms/lists/brx_db_grid.h>
#include <forms/base/form_base_mdi.h>
#include <forms/grid/grid_proxy_model.h>
#include <forms/controls/labeled_edits.h>
#include <forms/lists/nsi_select.h>
#include <forms/tests/forms_testing.h>

#include <core/model/fw_pick_object.h>
#include <core/model/fw_registry.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_factory.h>
#include <core/sql/sql_object.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_pd_condition.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_tree.h>
#include <refbooks/refbooks.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_pd_sequences.h>

#include <QAction>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolBar>

#include <memory>

using namespace zelmar::testing;

class TpdDlgLine;
class TpdDlgSumLine;

// A dated document of the tests with plain lines.
class TpdDlgDoc : public TpdFlowDocDatNum
{
    Q_OBJECT
public:
    // Q_INVOKABLE makes the constructor reachable through the meta-object, so an instance can be
    // created from the class's meta-object alone. The other test classes declare theirs the same
    // way.
    Q_INVOKABLE explicit TpdDlgDoc(TFWObject *owner = nullptr) : TpdFlowDocDatNum(owner) { }
    const QMetaObject *LineClass() const override;
};

// Adds a Name to the dated line, as a property so that it can be reached by its name. The locking
// dialogs show it in a grid column and TdmDlgLine stores it.
class TpdDlgLine : public TpdFlowLineDatNum
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    Q_INVOKABLE explicit TpdDlgLine(TFWObject *owner = nullptr) : TpdFlowLineDatNum(owner) { }
    const QMetaObject *DocClass() const override { return &TpdDlgDoc::staticMetaObject; }
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }

private:
    QString m_name;
};

// The document and its line name each other's meta-object. This body stands after both classes
// because staticMetaObject needs the complete line class, while the line's DocClass() can stay
// inline.
const QMetaObject *TpdDlgDoc::LineClass() const
{
    return &TpdDlgLine::staticMetaObject;
}

// Adds only the table name; the columns of dlg_doc have to fit the fields that the base class
// maps.
class TdmDlgDoc : public TdmFlowDocDatNum3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmDlgDoc(TDMSession *session) : TdmFlowDocDatNum3(session) { }
    QString TableName() const override { return QStringLiteral("dlg_doc"); }
};

class TdmDlgLine : public TdmFlowLineDatNum3
{
    Q_OBJECT
public:
    // The base class is told which column links a line to its document and which table that
    // document is in.
    Q_INVOKABLE explicit TdmDlgLine(TDMSession *session) : TdmFlowLineDatNum3(session, QStringLiteral("doc_id"), QStringLiteral("dlg_doc"))
    {
        // Maps the Name property to the name column. Without it the name typed into a line would
        // not reach the table.
        AddField(&TpdDlgLine::staticMetaObject, QStringLiteral("Name"), QStringLiteral("name"));
    }
    QString TableName() const override { return QStringLiteral("dlg_line"); }
};

// A sum document with national sums and its lines.
class TpdDlgSumDoc : public TpdFlowDocSumNde
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdDlgSumDoc(TFWObject *owner = nullptr) : TpdFlowDocSumNde(owner) { }
    const QMetaObject *LineClass() const override;
};

// Adds no properties of its own: the sums come from the base class and are reached in the grid
// through paths such as Sum.PSum.
class TpdDlgSumLine : public TpdFlowLineSumNDE
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdDlgSumLine(TFWObject *owner = nullptr) : TpdFlowLineSumNDE(owner) { }
    const QMetaObject *DocClass() const override { return &TpdDlgSumDoc::staticMetaObject; }
};

// Placed after the line class for the same reason as in the dated pair above.
const QMetaObject *TpdDlgSumDoc::LineClass() const
{
    return &TpdDlgSumLine::staticMetaObject;
}

class TdmDlgSumDoc : public TdmFlowDocSum3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmDlgSumDoc(TDMSession *session) : TdmFlowDocSum3(session) { }
    QString TableName() const override { return QStringLiteral("dlg_sum_doc"); }
};

// The link column is doc_id, as for the plain lines, but the parent table is dlg_sum_doc. No
// further fields are mapped here, so the columns of dlg_sum_line have to match those of the base
// class.
class TdmDlgSumLine : public TdmFlowLineSumNde3Kol
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmDlgSumLine(TDMSession *session)
        : TdmFlowLineSumNde3Kol(session, QStringLiteral("doc_id"), QStringLiteral("dlg_sum_doc"))
    { }
    QString TableName() const override { return QStringLiteral("dlg_sum_line"); }
};

// The dialogs that lock their head while the document has lines.
class TFormLockedDocDlg : public TFormFlowDocNumDatDlg
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormLockedDocDlg(QWidget *owner = nullptr, const QString &keySuffix = QString())
        : TFormFlowDocNumDatDlg(owner, keySuffix)
    {
        // The test lines have a name that the base dialog knows nothing of, so its column is added
        // here.
        DBGrid()->addColumn(QStringLiteral("Name"), QStringLiteral("Наименование"), GridColumnKind::Text, 200);
    }
    // Switches on the locking that the head test checks. The plain dialog in the same test shows
    // that the head stays open without this override.
    bool LockHeadWithLines() override { return true; }
};

// The counterpart in the newer family: same column and same locking, but the column goes to
// cxGrid().
class TFormLockedCxDocDlg : public TFormFlowCxDocNumDatDlg
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormLockedCxDocDlg(QWidget *owner = nullptr, const QString &keySuffix = QString())
        : TFormFlowCxDocNumDatDlg(owner, keySuffix)
    {
        cxGrid()->addColumn(QStringLiteral("Name"), QStringLiteral("Наименование"), GridColumnKind::Text, 200);
    }
    bool LockHeadWithLines() override { return true; }
};

namespace {

// The tables of the test classes, created in every init(). Their column names have to match the
// mapped fields and the names used by the tests' own queries.
const char *const DlgDdl[] = {
    "CREATE TABLE dlg_doc (id NUMERIC(18,0) NOT NULL PRIMARY KEY, changetime TIMESTAMP, owner VARCHAR(32),"
    " status NUMERIC(18,0), flow_process_in_id NUMERIC(18,0), condition_id NUMERIC(18,0), dat TIMESTAMP,"
    " num DOUBLE PRECISION)",
    "CREATE TABLE dlg_line (id NUMERIC(18,0) NOT NULL PRIMARY KEY, changetime TIMESTAMP, owner VARCHAR(32),"
    " doc_id NUMERIC(18,0), line_condition_id NUMERIC(18,0), name VARCHAR(100))",
    "CREATE TABLE dlg_sum_doc (id NUMERIC(18,0) NOT NULL PRIMARY KEY, changetime TIMESTAMP, owner VARCHAR(32),"
    " status NUMERIC(18,0), flow_process_in_id NUMERIC(18,0), condition_id NUMERIC(18,0), dat TIMESTAMP,"
    " num DOUBLE PRECISION, currency_id NUMERIC(18,0), course DOUBLE PRECISION, psum_curr DOUBLE PRECISION,"
    " psum_nds_curr DOUBLE PRECISION, psum_s_nds_curr DOUBLE PRECISION)",
    "CREATE TABLE dlg_sum_line (id NUMERIC(18,0) NOT NULL PRIMARY KEY, changetime TIMESTAMP, owner VARCHAR(32),"
    " doc_id NUMERIC(18,0), line_condition_id NUMERIC(18,0), psum_curr DOUBLE PRECISION, percent_nds DOUBLE PRECISION,"
    " psum_nds_curr DOUBLE PRECISION, psum_s_nds_curr DOUBLE PRECISION, psum_nde DOUBLE PRECISION,"
    " psum_nds_nde DOUBLE PRECISION, psum_s_nds_nde DOUBLE PRECISION, kol DOUBLE PRECISION, cost_curr DOUBLE PRECISION)",
};

// The currencies differ in round_to, and the money test depends on that: 2 gives the format ,0.00,
// 3 gives ,0.000 and 0 gives ",0." without decimals. The ids are used by number in init() and in
// the test cases.
const char *const DlgRows[] = {
    "INSERT INTO currency (currency_id, kod, name, nde, round_to, koef) VALUES (9101, 'USD', 'Доллар США', NULL, 2, 1)",
    "INSERT INTO currency (currency_id, kod, name, nde, round_to, koef) VALUES (9104, 'BYN', 'Белорусский рубль', 'Н', 2, 1)",
    "INSERT INTO currency (currency_id, kod, name, nde, round_to, koef) VALUES (9105, 'JPY', 'Иена', NULL, 0, 100)",
    "INSERT INTO currency (currency_id, kod, name, nde, round_to, koef) VALUES (9106, 'KWD', 'Кувейтский динар', NULL, 3, 1)",
};

// The tree number shared by the test node and its states. A state belongs to the node by this
// number, so both have to use the same one.
constexpr int NodeNum = 7001;

} // namespace

// Each test opens a dialog over a document through open(), works with its widgets and then
// compares the form, the working copy and the table. Questions, print calls and check procedures
// don't reach a user or a report: init() installs handlers that record them in the members below,
// and cleanup() takes them out again. Documents made by addDoc() belong to the fixture, and all of
// them use the process P1 unless a test changes it.
class TestFlowDocDialogs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void registrations();
    void insertOnANodeWithAState_data();
    void insertOnANodeWithAState();
    void aTakenNumberAsksForTheNextOne_data();
    void aTakenNumberAsksForTheNextOne();
    void copiesKeepOrRenewDateAndNumber_data();
    void copiesKeepOrRenewDateAndNumber();
    void theHeadIsLockedExactlyWhileLinesExist_data();
    void theHeadIsLockedExactlyWhileLinesExist();
    void moneyColumnsTakeTheCurrencyFormats();
    void theProcessButtonOffersProcessesOfTheSameClassAndDialog();
    void printingSavesFirstAndRunsThePrintProcedures_data();
    void printingSavesFirstAndRunsThePrintProcedures();
    void theLogViewerShowsThatDocumentsRowsOldestFirst();

private:
    void exec(const QString &sql);
    QVariant value(const QString &sql);
    // The caller takes ownership of the returned process.
    TpdProcessIn *addProcess(const QString &kod, const QString &form);
    // The returned pointer is owned by keep and stays valid until cleanup(). A null date stands
    // for 5 March 2026.
    TpdDlgDoc *addDoc(double num, TDateTime dat = TDateTime());
    // The dialog of the class over the document, loaded and shown as the dialog execution does.
    std::unique_ptr<TFormBaseDBGrid> open(TFormClass cls, TPDObject *doc, int mode, TpdTree *node = nullptr);

    // Declared first, so it would be destroyed last even without cleanup(); the objects below are
    // created on its session.
    std::unique_ptr<FormsTestEnv> env;
    // The parameters of the dialog opened last. The next open() replaces them, so the earlier form
    // has to be gone by then.
    std::unique_ptr<TParamsEdit> params;
    std::unique_ptr<TpdProcessIn> process;
    // Owns the documents handed out by addDoc().
    std::vector<std::unique_ptr<TPDObject>> keep;
    // The question handler that was installed before the test, put back by cleanup().
    TAskYesNoHandler oldAsk;
    QStringList questions;
    // What the recording handler replies to a question; a test may change it at any point before
    // the question comes up.
    bool answer = true;
    QList<TFlowPrintCall> prints;
    QStringList calls;
};

void TestFlowDocDialogs::init()
{
    env = std::make_unique<FormsTestEnv>();
    QVERIFY2(env->isValid(), qPrintable(env->errorString()));
    RegisterRefbooksClasses();
    RegisterFlowClasses();
    RegisterFlowWindows();
    SetupNamedSQL();
    LoadNamedTextFolder(sourceDir() + QStringLiteral("/refbooks/sql/"));
    LoadNamedTextFolder(sourceDir() + QStringLiteral("/flow/sql/"));
    // The tables come first, since the rows and the later saves need them. The statements are
    // plain ASCII and may be read as Latin-1, whereas the currency rows contain Cyrillic and have
    // to be decoded as UTF-8.
    for (const char *ddl : DlgDdl)
        env->session()->ExecDDL(QLatin1String(ddl));
    for (const char *row : DlgRows)
        exec(QString::fromUtf8(row));
    env->session()->Commit();
    // The work date, 10 March 2026, differs from the default document date of 5 March, so a test
    // can tell which of the two a dialog has used.
    SetDateWork(env->session(), TDateTime::fromDate(QDate(2026, 3, 10)));
    // init() runs before every test function and every data row, while the class registry outlives
    // them, so the registration has to bear repetition.
    RegisterClassOnce(&TpdDlgDoc::staticMetaObject, QStringLiteral("Документ диалога"), &TdmDlgDoc::staticMetaObject);
    RegisterClassOnce(&TpdDlgLine::staticMetaObject, QStringLiteral("Строка документа диалога"), &TdmDlgLine::staticMetaObject);
    RegisterClassOnce(&TpdDlgSumDoc::staticMetaObject, QStringLiteral("Проформа диалога"), &TdmDlgSumDoc::staticMetaObject);
    RegisterClassOnce(&TpdDlgSumLine::staticMetaObject, QStringLiteral("Строка проформы"), &TdmDlgSumLine::staticMetaObject);
    // The national currency is the one with id 9104. Its two decimals explain the format of the
    // national sum in the money test, whatever the currency of the document.
    SetNdeCurrencyID(env->session(), TObjectID::fromInt(9104));
    SetBaseCurrencyID(env->session(), TObjectID::fromInt(9101));
    // Replies at once instead of showing a question, and notes the text so that tests can check
    // what was asked and in which order.
    oldAsk = SetAskYesNoHandler([this](const QString &text, TQuestionKind) {
        questions << text;
        return answer;
    });
    // The test's report class is just a name, so every class is reported as existing and the print
    // call is noted instead of being shown.
    FlowPrintHooks().reportClassExists = [](const QString &) { return true; };
    FlowPrintHooks().show = [this](const TFlowPrintCall &call) { prints << call; };
    // The check procedure lets the action go on and notes its parameter. A row whose info is
    // "save" therefore leaves the entry "check save" in calls.
    TFlowCheckFactory::Instance()->RegisterProc(
        QStringLiteral("CHK"),
        [this](TDMSession *, const QString &params, TPDObject *, TObjectID, TpdProcessOut *, bool) {
            calls << QStringLiteral("check ") + params;
            return true;
        },
        QStringLiteral("CHK"), nullptr, QString());
    // The process that addDoc() and the tests use. Its dialog name matters for the process
    // chooser, which offers processes with the same dialog.
    process.reset(addProcess(QStringLiteral("P1"), QStringLiteral("TFormFlowDocNumDatDlg")));
}

// The handlers go first because they capture the test object or a test's local variables. After
// that the objects made on the session are released, and the environment with the session comes
// last.
void TestFlowDocDialogs::cleanup()
{
    // The choosers' handlers refer to lists that are local to a test and no longer exist at this
    // point.
    SetSelectFromNsiHandler({});
    SetAskYesNoHandler(oldAsk);
    FlowPrintHooks() = {};
    TFlowCheckFactory::AccessInstance(2);
    // The same test object serves all test functions, so whatever was recorded has to be emptied
    // or the next test would count it as its own.
    questions.clear();
    prints.clear();
    calls.clear();
    answer = true;
    params.reset();
    keep.clear();
    process.reset();
    env.reset();
}

// Leaves the transaction open; callers commit when their rows are complete.
void TestFlowDocDialogs::exec(const QString &sql)
{
    std::unique_ptr<TSDQuery> q(env->session()->NewQuery());
    env->session()->ExecSQL(q.get(), sql, nullptr, nullptr);
}

QVariant TestFlowDocDialogs::value(const QString &sql)
{
    std::unique_ptr<TSDQuery> q(env->session()->NewQuery());
    q->SetSQL(sql);
    q->Open();
    // Returns the first column of the first row. An empty result gives an invalid QVariant, which
    // reads as 0 and so differs from the document numbers the tests expect.
    const QVariant v = q->Eof() ? QVariant() : q->FieldValue(0);
    q->Close();
    return v;
}

TpdProcessIn *TestFlowDocDialogs::addProcess(const QString &kod, const QString &form)
{
    auto *p = new TpdProcessIn(env->session());
    p->SetKod(kod);
    p->SetName(QStringLiteral("Процесс ") + kod);
    p->SetForm(form);
    // The numerator is saved before the process, because the process stores its id.
    auto *seq = new TpdSequences(p);
    seq->SetName(QStringLiteral("N") + kod);
    seq->Save();
    p->SetSequenceID(seq->GetID());
    p->Save();
    // the numerator row is read by the sequence call's own connection
    env->session()->Commit();
    return p;
}

TpdDlgDoc *TestFlowDocDialogs::addDoc(double num, TDateTime dat)
{
    auto *doc = new TpdDlgDoc(env->session());
    doc->SetFlowProcessInID(process->GetID());
    doc->SetStatus(1);
    doc->SetNum(num);
    doc->SetDat(dat.isNull() ? TDateTime::fromDate(QDate(2026, 3, 5)) : dat);
    doc->Save();
    env->session()->Commit();
    // From here on the fixture owns the document, so callers must not delete it.
    keep.emplace_back(doc);
    return doc;
}

std::unique_ptr<TFormBaseDBGrid> TestFlowDocDialogs::open(TFormClass cls, TPDObject *doc, int mode, TpdTree *node)
{
    // Kept in a member because the form is created from a pointer to it and goes on living after
    // this function returns.
    params = std::make_unique<TParamsEdit>(doc, mode, env->session());
    params->TreeNode = node;
    // the steps of the dialog execution, with the dialog shown instead of run modally
    std::unique_ptr<TFormBaseDBGrid> form(
        qobject_cast<TFormBaseDBGrid *>(TFormBaseDB::CreateWithParams(cls, params.get(), QStringLiteral("DEF"))));
    // A bare QVERIFY cannot stand in a function with a return value, so it is wrapped in a lambda.
    // A failure is recorded, but it leaves the lambda alone and not open().
    [&] { QVERIFY(form); }();
    form->SetTreeNode(node);
    form->LoadDetails();
    form->AfterLoadDetails();
    // Loading must not count as a change to a document that is only being edited or viewed. A new
    // or copied document is left as loading made it.
    if (mode == TParamsEdit::mdEdit || mode == TParamsEdit::mdView)
        form->WorkingCopy()->SetModified(false);
    form->show();
    form->activateWindow();
    // The tests type into the editors and use a shortcut, so the window has to be active and not
    // merely visible.
    [&] { QVERIFY(QTest::qWaitForWindowActive(form.get())); }();
    return form;
}

namespace {

// The two families' dated dialogs by their number editor.
TbrxDBButtonEditLabeled *numberEdit(TFormBaseDBGrid *form)
{
    // Both families give the number editor the same object name, so one lookup serves either
    // dialog.
    return form->findChild<TbrxDBButtonEditLabeled *>(QStringLiteral("edNum"));
}

TFlowDocDialogPart *dialogPart(TFormBaseDBGrid *form)
{
    // The two dialog classes are tried in turn, and the pointer that fits converts to their common
    // part. The result is null for a form of neither class, which the caller checks.
    if (auto *older = qobject_cast<TFormFlowDocNumDatDlg *>(form))
        return older;
    return qobject_cast<TFormFlowCxDocNumDatDlg *>(form);
}

// The data tag as a file name part.
QString tagName()
{
    QString tag = QLatin1String(QTest::currentDataTag());
    // The comma with its space has to be replaced before the single spaces: "older, No" becomes
    // older_No, whereas the other order would leave older,_No.
    tag.replace(QLatin1String(", "), QLatin1String("_")).replace(QLatin1Char(' '), QLatin1Char('_'));
    return tag;
}

// A labeled editor holds its line edit as a child, which is tried first; otherwise the widget
// itself may be the line edit. Another kind of widget gives an empty text. The pointer must not be
// null.
QString shownText(QWidget *edit)
{
    if (auto *line = edit->findChild<QLineEdit *>())
        return line->text();
    return qobject_cast<QLineEdit *>(edit) ? static_cast<QLineEdit *>(edit)->text() : QString();
}

} // namespace

void TestFlowDocDialogs::registrations()
{
    // The name is passed as the message, so a failure tells which dialog is not registered.
    for (const char *name : {"TFormFlowDocNumDatDlg", "TFormFlowCxDocNumDatDlg", "TFormFlowDocCurDlg", "TFormFlowCxDocCurDlg",
                             "TFormFlowDocSumDlg", "TFormFlowDocSumNdeDlg"})
        QVERIFY2(FindFlowDlgForm(QLatin1String(name), true), name);
    // The log viewer is looked up by name and not taken from its class, so the test covers its
    // registration as a form. Its number, module and object class are then read from the
    // meta-object without creating a window.
    TFormClass log = LookupFormClass(QStringLiteral("TFormFlowDocLog"));
    QCOMPARE(log, &TFormFlowDocLog::staticMetaObject);
    QCOMPARE(TFormBase::GetTreeNum(log), 1022);
    QCOMPARE(TFormBase::GetModuleName(log), QStringLiteral("flow_.bpl"));
    QCOMPARE(TFormBase::GetPDClass(log), &TpdFlowDocLog::staticMetaObject);
}

void TestFlowDocDialogs::insertOnANodeWithAState_data()
{
    QTest::addColumn<const QMetaObject *>("cls");
    QTest::newRow("older") << &TFormFlowDocNumDatDlg::staticMetaObject;
    QTest::newRow("newer") << &TFormFlowCxDocNumDatDlg::staticMetaObject;
}

// Opening a dialog in insert mode stores the document straight away, before the user has changed
// anything. The date comes from the work date, the number from the process's numerator and the
// state from the tree node.
void TestFlowDocDialogs::insertOnANodeWithAState()
{
    QFETCH(const QMetaObject *, cls);
    std::unique_ptr<TpdCondition> state(new TpdCondition(env->session()));
    state->SetName(QStringLiteral("Черновик"));
    state->SetTreeNum(NodeNum);
    state->Save();
    std::unique_ptr<TpdCondition> lineState(new TpdCondition(env->session()));
    lineState->SetName(QStringLiteral("Строка принята"));
    lineState->SetCode(QStringLiteral("ПР"));
    lineState->SetTreeNum(NodeNum);
    // Index 1 makes this a state for document lines; the state above keeps the default object type
    // and serves the document itself.
    lineState->TypeObject()->SetValueIndex(1);
    lineState->Save();
    TpdTree *node = env->addNode(env->testFolderId(), QStringLiteral("Документы"), NodeNum);
    // The node names its starting state by id, so the state has to be saved before this line.
    node->SetConditionID(state->GetID());
    node->Save();
    env->session()->Commit();
    // Only the process is set; the other values checked below have to be filled in by the dialog.
    TpdDlgDoc doc(env->session());
    doc.SetFlowProcessInID(process->GetID());
    auto form = open(cls, &doc, TParamsEdit::mdInsert, node);
    // stored before any edit, with the work date, the first number and the node's state
    TPDObject *copy = form->WorkingCopy();
    // An id this early means that the row has already been saved, and the queries below look it up
    // by that id.
    QVERIFY(copy->HasID());
    const QString where = QStringLiteral(" from dlg_doc where id = ") + IDToStr(copy->GetID());
    QCOMPARE(value(QStringLiteral("select num") + where).toDouble(), 1.0);
    // The column is a timestamp, so it is cut down to a date before the comparison.
    QCOMPARE(value(QStringLiteral("select cast(dat as date)") + where).toDate(), GetDateWork(env->session()).toDate());
    QCOMPARE(VariantToObjectID(value(QStringLiteral("select condition_id") + where)), state->GetID());
    QCOMPARE(shownText(numberEdit(form.get())), QStringLiteral("1"));
    QVERIFY(questions.isEmpty());
    // the lines have no sheets, and the older grid numbers its rows
    QVERIFY(!form->ListSet()->isVisible());
    QCOMPARE(form->DBGrid()->column(0).kind(), GridColumnKind::RowNumber);
    // the newer dialog's lines take a state among the node's line states
    const int stateColumn = form->DBGrid()->columnByName(QStringLiteral("TableView1Condition"));
    // The column exists in the newer family alone; for the older one the lookup gives a negative
    // index.
    QCOMPARE(stateColumn >= 0, cls == &TFormFlowCxDocNumDatDlg::staticMetaObject);
    if (stateColumn >= 0) {
        QVERIFY(form->DBGrid()->isColumnVisible(stateColumn));
        form->InsertExecute();
        // The line holds the id of the state, while the grid has to show its name.
        form->Dataset()->SetFieldValue(QStringLiteral("ConditionID"), QVariant::fromValue(lineState->GetID()));
        QCOMPARE(form->DBGrid()->proxy()->index(0, stateColumn).data().toString(), QStringLiteral("Строка принята"));
        // The line was needed just for the display, and cancelling removes it without a save.
        form->Dataset()->Cancel();
    }
    saveScreenshot(form.get(), QStringLiteral("flow_doc_dialog_insert_") + tagName());
}

void TestFlowDocDialogs::aTakenNumberAsksForTheNextOne_data()
{
    QTest::addColumn<const QMetaObject *>("cls");
    QTest::addColumn<bool>("yes");
    QTest::newRow("older, No") << &TFormFlowDocNumDatDlg::staticMetaObject << false;
    QTest::newRow("older, Yes") << &TFormFlowDocNumDatDlg::staticMetaObject << true;
    QTest::newRow("newer, Yes") << &TFormFlowCxDocNumDatDlg::staticMetaObject << true;
}

// Document 3 is renumbered to 5, which another document already has. Answering No keeps the dialog
// open and the stored 3; answering Yes takes a number from the numerator and closes the dialog.
void TestFlowDocDialogs::aTakenNumberAsksForTheNextOne()
{
    QFETCH(const QMetaObject *, cls);
    QFETCH(bool, yes);
    addDoc(5);
    TpdDlgDoc *doc = addDoc(3);
    auto form = open(cls, doc, TParamsEdit::mdEdit);
    QLineEdit *line = numberEdit(form.get())->findChild<QLineEdit *>();
    QVERIFY(line);
    line->setFocus();
    // With everything selected, the typed 5 replaces the old 3 instead of being added to it.
    line->selectAll();
    QTest::keyClicks(line, QStringLiteral("5"));
    // Set after the dialog has been opened and before OK, the step that brings up the question.
    answer = yes;
    form->btnOk()->click();
    QCOMPARE(questions, QStringList {QStringLiteral("Номер документа не уникален. Подобрать следующий?")});
    const QString stored = QStringLiteral("select num from dlg_doc where id = ") + IDToStr(doc->GetID());
    if (!yes) {
        // the dialog stays open and the database keeps the old number
        QVERIFY(form->isVisible());
        QCOMPARE(value(stored).toDouble(), 3.0);
        saveScreenshot(form.get(), QStringLiteral("flow_doc_dialog_number_taken"));
        return;
    }
    QVERIFY(!form->isVisible());
    // the numerator has issued nothing before: its first number
    QCOMPARE(doc->Num(), 1.0);
    QCOMPARE(value(stored).toDouble(), 1.0);
    saveScreenshot(form.get(), QStringLiteral("flow_doc_dialog_number_") + tagName());
}

void TestFlowDocDialogs::copiesKeepOrRenewDateAndNumber_data()
{
    QTest::addColumn<const QMetaObject *>("cls");
    QTest::addColumn<bool>("renews");
    QTest::newRow("older keeps") << &TFormFlowDocNumDatDlg::staticMetaObject << false;
    QTest::newRow("newer renews") << &TFormFlowCxDocNumDatDlg::staticMetaObject << true;
}

// The older dialog keeps the date and number of a copy, here 1 December 2025 and 5. The newer one
// replaces them with the work date, 10 March 2026, and the numerator's first number, 1.
void TestFlowDocDialogs::copiesKeepOrRenewDateAndNumber()
{
    QFETCH(const QMetaObject *, cls);
    QFETCH(bool, renews);
    const TDateTime old = TDateTime::fromDate(QDate(2025, 12, 1));
    addDoc(5, old);
    // Built with the number and date of the stored document, as a copy would have them, but not
    // saved itself.
    TpdDlgDoc copy(env->session());
    copy.SetFlowProcessInID(process->GetID());
    copy.SetNum(5);
    copy.SetDat(old);
    auto form = open(cls, &copy, TParamsEdit::mdCopy);
    auto *doc = static_cast<TpdFlowDocDatNum *>(form->WorkingCopy());
    QCOMPARE(doc->Num(), renews ? 1.0 : 5.0);
    QCOMPARE(doc->Dat().toDate(), renews ? GetDateWork(env->session()).toDate() : old.toDate());
    saveScreenshot(form.get(), QStringLiteral("flow_doc_dialog_copy_") + QLatin1String(renews ? "newer" : "older"));
    // the older copy learns of the taken number when it is saved
    form->btnOk()->click();
    // The older copy still has the taken number 5, so saving it brings up one question. The newer
    // one has a free number and is saved without any.
    QCOMPARE(questions.size(), renews ? 0 : 1);
}

void TestFlowDocDialogs::theHeadIsLockedExactlyWhileLinesExist_data()
{
    QTest::addColumn<const QMetaObject *>("cls");
    QTest::addColumn<bool>("locks");
    QTest::newRow("older, locking") << &TFormLockedDocDlg::staticMetaObject << true;
    QTest::newRow("newer, locking") << &TFormLockedCxDocDlg::staticMetaObject << true;
    QTest::newRow("older, plain") << &TFormFlowDocNumDatDlg::staticMetaObject << false;
}

// The lock has to follow the number of lines in both directions: on with a new or stored line, off
// again after a cancel or a delete. The plain dialog goes through the same steps and must never
// lock.
void TestFlowDocDialogs::theHeadIsLockedExactlyWhileLinesExist()
{
    QFETCH(const QMetaObject *, cls);
    QFETCH(bool, locks);
    TpdDlgDoc *doc = addDoc(3);
    auto form = open(cls, doc, TParamsEdit::mdEdit);
    TFlowDocDialogPart *part = dialogPart(form.get());
    QVERIFY(part);
    auto *num = numberEdit(form.get());
    auto *dat = form->findChild<TbrxDBDateEditLabeled *>(QStringLiteral("edDat"));
    auto *type = form->findChild<TbrxDBEditLabeled *>(QStringLiteral("edType"));
    // A document without lines starts with an open head, even in a dialog that locks.
    QVERIFY(!num->ReadOnly());
    // without a tree node the newer dialog shows no line states
    const int stateColumn = form->DBGrid()->columnByName(QStringLiteral("TableView1Condition"));
    QVERIFY(stateColumn < 0 || !form->DBGrid()->isColumnVisible(stateColumn));
    // a new line locks the tag-1 head, its cancel unlocks it
    form->InsertExecute();
    // The inserted line counts before it is posted, so the head locks as soon as the insert
    // begins.
    QCOMPARE(form->Dataset()->RecordCount(), 1);
    QCOMPARE(num->ReadOnly(), locks);
    QCOMPARE(dat->ReadOnly(), locks);
    QCOMPARE(part->HeadLocked(), locks);
    auto *line = qobject_cast<TpdDlgLine *>(form->Dataset()->GetCurrentObject());
    QVERIFY(line);
    // A new line is linked to its document at the insert, not at the save.
    QCOMPARE(line->DocId(), doc->GetID());
    saveScreenshot(form.get(), QStringLiteral("flow_doc_dialog_lines_") + tagName());
    form->Dataset()->Cancel();
    QCOMPARE(form->Dataset()->RecordCount(), 0);
    QVERIFY(!num->ReadOnly());
    QVERIFY(!part->HeadLocked());
    // The type editor is not required to exist in every dialog, so a missing one is passed over.
    if (type)
        QVERIFY2(type->ReadOnly(), "the type stays read-only when the head unlocks");
    // a stored line locks the head when the dialog opens, its delete unlocks it
    form->InsertExecute();
    form->Dataset()->SetFieldValue(QStringLiteral("Name"), QStringLiteral("Строка"));
    form->Dataset()->Post();
    env->session()->Commit();
    // The form has to go before the second open(), which replaces the parameters it was created
    // from.
    form.reset();
    // A new object loaded from the database takes the place of the old one, so the lock found at
    // opening can come only from the stored line.
    std::unique_ptr<TpdDlgDoc> again(new TpdDlgDoc(env->session()));
    again->Load(doc->GetID());
    form = open(cls, again.get(), TParamsEdit::mdEdit);
    QCOMPARE(form->Dataset()->RecordCount(), 1);
    QCOMPARE(numberEdit(form.get())->ReadOnly(), locks);
    form->Dataset()->Delete();
    QVERIFY(!numberEdit(form.get())->ReadOnly());
}

// The sums of a document follow its own currency, while the national sum keeps the format of the
// national currency. The first case also edits a line and changes the currency in the open dialog.
void TestFlowDocDialogs::moneyColumnsTakeTheCurrencyFormats()
{
    struct Case
    {
        const char *name;
        qint64 currency; // 0: none
        QString own;
    };
    // The number of decimals is round_to of the currency: 9101 has 2 and 9106 has 3. Without a
    // currency the sums are shown with six decimals.
    const QList<Case> cases {{"two digits", 9101, QStringLiteral(",0.00")},
                             {"three digits", 9106, QStringLiteral(",0.000")},
                             {"no currency", 0, QStringLiteral(",0.000000")}};
    for (const Case &c : cases) {
        std::unique_ptr<TpdDlgSumDoc> doc(new TpdDlgSumDoc(env->session()));
        doc->SetFlowProcessInID(process->GetID());
        doc->SetDat(TDateTime::fromDate(QDate(2026, 3, 5)));
        if (c.currency)
            doc->SetCurrencyId(TObjectID::fromInt(c.currency));
        doc->SetNum(10);
        doc->Save();
        env->session()->Commit();
        auto form = open(&TFormFlowDocSumNdeDlg::staticMetaObject, doc.get(), TParamsEdit::mdEdit);
        TbrxDBGrid *grid = form->DBGrid();
        // The expected format of the third column is the same in every case, because it depends on
        // the national currency and not on the document's.
        for (const auto &[field, format] : {std::pair {"Sum.PSum", c.own}, {"Sum.PSumWithNds", c.own},
                                            {"Sum.PSumNde", QStringLiteral(",0.00")}})
            QVERIFY2(grid->column(grid->columnByField(QLatin1String(field))).displayFormat == format,
                     qPrintable(QLatin1String(c.name) + QLatin1Char(' ') + QLatin1String(field)));
        auto *rate = form->findChild<TbrxDBEditLabeled *>(QStringLiteral("edKurs"));
        // isHidden() tells whether the widget itself was hidden, which is the point here; the
        // plain sum dialog at the end hides the same editor.
        QVERIFY(rate && !rate->isHidden());
        // The steps below expect two decimals and need to run just once, so the other currencies
        // stop here.
        if (c.currency != 9101)
            continue;
        // a line's sum is edited through its path and shown in the currency's format
        form->InsertExecute();
        form->Dataset()->SetFieldValue(QStringLiteral("Sum.PSum"), 12.5);
        form->Dataset()->Post();
        const int psum = grid->columnByField(QStringLiteral("Sum.PSum"));
        // The value 12.5 with the format ,0.00 has to appear as 12.50.
        QCOMPARE(grid->proxy()->index(0, psum).data().toString(), QStringLiteral("12.50"));
        saveScreenshot(form.get(), QStringLiteral("flow_doc_dialog_sum_nde"));
        // the currency chooser: yen, no decimals
        QList<TNsiChoice> asked;
        // Stands in for the chooser window: it notes the request, hands back the yen's id and
        // reports a choice made.
        SetSelectFromNsiHandler([&asked](const TNsiChoice &choice, QVariant &value) {
            asked << choice;
            value = QVariant::fromValue(TObjectID::fromInt(9105));
            return true;
        });
        static_cast<TFormFlowDocCurDlg *>(form.get())->edpCurrencyButtonClick();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().NodeNum, 6009);
        QCOMPARE(static_cast<TpdFlowDocCur *>(form->WorkingCopy())->CurrencyId(), TObjectID::fromInt(9105));
        // The yen has round_to 0, so the open grid has to change from ,0.00 to a format without
        // decimals at once.
        QCOMPARE(grid->column(grid->columnByField(QStringLiteral("Sum.PSum"))).displayFormat, QStringLiteral(",0."));
        QCOMPARE(shownText(form->findChild<QWidget *>(QStringLiteral("edpCurrency"))), QStringLiteral("JPY"));
    }
    // the plain sum dialog hides the rate and has no national band
    std::unique_ptr<TpdDlgSumDoc> doc(new TpdDlgSumDoc(env->session()));
    doc->SetFlowProcessInID(process->GetID());
    auto form = open(&TFormFlowDocSumDlg::staticMetaObject, doc.get(), TParamsEdit::mdInsert);
    QCOMPARE(form->windowTitle().startsWith(QStringLiteral("Проформа")), true);
    QVERIFY(form->findChild<TbrxDBEditLabeled *>(QStringLiteral("edKurs"))->isHidden());
    // A column that the grid does not have gives -1, so the national sum is absent here and not
    // just hidden.
    QCOMPARE(form->DBGrid()->columnByField(QStringLiteral("Sum.PSumNde")), -1);
    saveScreenshot(form.get(), QStringLiteral("flow_doc_dialog_sum"));
}

// The chooser is asked for processes that fit the document's class and the open dialog. The
// process changes only if the chooser reports a choice.
void TestFlowDocDialogs::theProcessButtonOffersProcessesOfTheSameClassAndDialog()
{
    // P2 names the same dialog as P1, so it is a process the chooser may offer.
    std::unique_ptr<TpdProcessIn> other(addProcess(QStringLiteral("P2"), QStringLiteral("TFormFlowDocNumDatDlg")));
    TpdDlgDoc *doc = addDoc(3);
    auto form = open(&TFormFlowDocNumDatDlg::staticMetaObject, doc, TParamsEdit::mdEdit);
    auto *dlg = static_cast<TFormFlowDocNumDatDlg *>(form.get());
    QCOMPARE(shownText(dlg->edpProcess), QStringLiteral("Процесс P1"));
    QList<TNsiChoice> asked;
    // The handler fills in P2's id in both rounds but first reports that nothing was chosen. The
    // dialog must then ignore the value and keep P1.
    bool choose = false;
    SetSelectFromNsiHandler([&](const TNsiChoice &choice, QVariant &value) {
        asked << choice;
        value = QVariant::fromValue(other->GetID());
        return choose;
    });
    dlg->edpProcessButtonClick();
    QCOMPARE(shownText(dlg->edpProcess), QStringLiteral("Процесс P1"));
    choose = true;
    dlg->edpProcessButtonClick();
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked.first().NodeNum, 6032);
    QCOMPARE(asked.first().ListType, 15);
    // The list is narrowed by two names: the class of the document and the class of the dialog.
    QCOMPARE(asked.first().ListParam.toList(),
             (QVariantList {QStringLiteral("TpdDlgDoc"), QStringLiteral("TFormFlowDocNumDatDlg")}));
    QCOMPARE(static_cast<TpdFlowDoc *>(form->WorkingCopy())->FlowProcessInID(), other->GetID());
    QCOMPARE(shownText(dlg->edpProcess), QStringLiteral("Процесс P2"));
    saveScreenshot(form.get(), QStringLiteral("flow_doc_dialog_process"));
}

void TestFlowDocDialogs::printingSavesFirstAndRunsThePrintProcedures_data()
{
    QTest::addColumn<const QMetaObject *>("cls");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<bool>("yes");
    QTest::newRow("older, saved") << &TFormFlowDocNumDatDlg::staticMetaObject << false << true;
    QTest::newRow("older, not saved, No") << &TFormFlowDocNumDatDlg::staticMetaObject << true << false;
    QTest::newRow("newer, saved") << &TFormFlowCxDocNumDatDlg::staticMetaObject << false << true;
    QTest::newRow("newer, not saved, Yes") << &TFormFlowCxDocNumDatDlg::staticMetaObject << true << true;
}

// Printing first saves the document. If the save fails, the user is asked whether to print anyway,
// and both the print check and the report depend on that answer.
void TestFlowDocDialogs::printingSavesFirstAndRunsThePrintProcedures()
{
    QFETCH(const QMetaObject *, cls);
    QFETCH(bool, taken);
    QFETCH(bool, yes);
    // Two check rows share the procedure CHK and differ in their kind and info, so the entries in
    // calls show which of them ran: kind 1 belongs to saving, kind 2 to printing.
    for (int kind : {1, 2}) {
        std::unique_ptr<TpdProcessOut> row(new TpdProcessOut(env->session()));
        row->SetProcessInID(process->GetID());
        row->TypeObject()->SetValueIndex(TpdProcessOut::KindCheck);
        row->TypeCheck()->SetValueIndex(kind);
        row->SetName(QStringLiteral("CHK"));
        row->SetProcExport(QStringLiteral("CHK"));
        row->SetInfo(kind == 1 ? QStringLiteral("save") : QStringLiteral("print"));
        row->Save();
    }
    std::unique_ptr<TpdProcessOut> report(new TpdProcessOut(env->session()));
    report->SetProcessInID(process->GetID());
    report->TypeObject()->SetValueIndex(TpdProcessOut::KindPrint);
    report->SetName(QStringLiteral("Накладная"));
    // Just a name here: the print hooks from init() accept any class and record the call.
    report->SetProcExport(QStringLiteral("TRepInvoice"));
    report->Save();
    env->session()->Commit();
    addDoc(5);
    TpdDlgDoc *doc = addDoc(3);
    auto form = open(cls, doc, TParamsEdit::mdEdit);
    QLineEdit *line = numberEdit(form.get())->findChild<QLineEdit *>();
    line->setFocus();
    line->selectAll();
    // Number 5 belongs to the other document and makes the save fail, while 7 is free. The old
    // number is selected and so replaced.
    QTest::keyClicks(line, taken ? QStringLiteral("5") : QStringLiteral("7"));
    // the number question's No makes the save fail; the print question gets the case's answer
    SetAskYesNoHandler([this, yes](const QString &text, TQuestionKind) {
        questions << text;
        // The number question begins with a different word and always gets No. The print question
        // begins with the word tested here and gets the answer of the case.
        return text.startsWith(QStringLiteral("Документ")) && yes;
    });
    // The newer dialog is told to print by Ctrl+P from inside the number editor, the older one by
    // its button. In both cases the number just typed has to be part of the save.
    if (cls == &TFormFlowCxDocNumDatDlg::staticMetaObject)
        QTest::keyClick(line, Qt::Key_P, Qt::ControlModifier);
    else
        static_cast<TFormFlowDocNumDatDlg *>(form.get())->btPrint->click();
    const QString stored = QStringLiteral("select num from dlg_doc where id = ") + IDToStr(doc->GetID());
    if (!taken) {
        QVERIFY(questions.isEmpty());
        QCOMPARE(value(stored).toDouble(), 7.0);
        // The order matters: the save with its check is complete before the print check runs.
        QCOMPARE(calls, (QStringList {QStringLiteral("check save"), QStringLiteral("check print")}));
    } else {
        QCOMPARE(questions, (QStringList {QStringLiteral("Номер документа не уникален. Подобрать следующий?"),
                                          QStringLiteral("Документ не может быть сохранен. Печатать?")}));
        QCOMPARE(value(stored).toDouble(), 3.0);
        // The failed save never gets as far as its own check. After Yes only the print check is
        // run, and after No none is.
        QCOMPARE(calls, yes ? QStringList {QStringLiteral("check print")} : QStringList());
    }
    const bool printed = !taken || yes;
    QCOMPARE(prints.size(), printed ? 1 : 0);
    if (printed) {
        QCOMPARE(prints.first().className, QStringLiteral("TRepInvoice"));
        // The report receives the id of the document as its parameter.
        QCOMPARE(prints.first().params.toString(), IDToStr(doc->GetID()));
    }
    // the dialog goes on editing
    QVERIFY(form->isVisible());
    // Saving for the print must not end the editing, whether or not it succeeded.
    QCOMPARE(form->DatasetHead()->State(), TPDListDataset::dsEdit);
    saveScreenshot(form.get(), QStringLiteral("flow_doc_dialog_print_") + tagName());
}

// The viewer takes a document id together with a table name, since ids may repeat between tables.
// Of the five rows, 303 belongs to another table and 304 to another document. The remaining three
// are ordered by time: 302 at 09:00, 305 at 10:30 and 301 at 12:00.
void TestFlowDocDialogs::theLogViewerShowsThatDocumentsRowsOldestFirst()
{
    struct Row
    {
        int id;
        int doc;
        const char *table;
        const char *dat;
        int kind;
    };
    // The ids do not follow the times, so a list ordered by id would fail the check.
    const Row rows[] = {
        {301, 7, "DLG_DOC", "2026-03-05 12:00:00", 4}, {302, 7, "DLG_DOC", "2026-03-05 09:00:00", 0},
        {303, 7, "OTHER_DOC", "2026-03-05 08:00:00", 1}, {304, 8, "DLG_DOC", "2026-03-05 07:00:00", 1},
        {305, 7, "DLG_DOC", "2026-03-05 10:30:00", 1},
    };
    // The id is used twice, as the key and in the info text, because arg() replaces every
    // occurrence of %1. The info text then tells which row the grid is showing.
    for (const Row &r : rows)
        exec(QStringLiteral("insert into flow_doc_log (flow_doc_log_id, doc_id, table_name, dat, change_type, user_name, info, status)"
                            " values (%1, %2, '%3', '%4', %5, 'ADMIN', 'строка %1', 2)")
                 .arg(r.id)
                 .arg(r.doc)
                 .arg(QLatin1String(r.table), QLatin1String(r.dat))
                 .arg(r.kind));
    env->session()->Commit();
    TParamsDBGrid params;
    // This list type reads its parameter as a pair of document id and table name.
    params.ListType = 1;
    params.ReadOnly = true;
    // the lists pass the table name in upper case; a lower-case one finds the same rows
    params.ListParam = QVariantList {7, QStringLiteral("dlg_doc")};
    std::unique_ptr<TFormBaseDBGrid> form(
        TFormBaseDBGrid::CreateWithParams(&TFormFlowDocLog::staticMetaObject, &params, QStringLiteral("DEF")));
    form->ListType = params.ListType;
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QCOMPARE(form->windowTitle().startsWith(QStringLiteral("Лог изменения документов")), true);
    QCOMPARE(form->RowCount(), 3);
    TbrxDBGrid *grid = form->DBGrid();
    const int info = grid->columnByField(QStringLiteral("Info"));
    const int kind = grid->columnByField(QStringLiteral("ChangeType.Name"));
    QStringList shown;
    QStringList kinds;
    for (int r = 0; r < 3; ++r) {
        shown << grid->proxy()->index(r, info).data().toString();
        kinds << grid->proxy()->index(r, kind).data().toString();
    }
    QCOMPARE(shown, (QStringList {QStringLiteral("строка 302"), QStringLiteral("строка 305"), QStringLiteral("строка 301")}));
    // The change types are stored as numbers and shown as words: 0, 1 and 4 for rows 302, 305 and
    // 301.
    QCOMPARE(kinds, (QStringList {QStringLiteral("Добавление"), QStringLiteral("Изменение"), QStringLiteral("Закрытие")}));
    QCOMPARE(grid->proxy()->index(0, grid->columnByField(QStringLiteral("Status"))).data().toString(), QStringLiteral("Обработан"));
    QCOMPARE(grid->column(kind).editor.items.size(), 14);
    // The names are picked by position, so the last of the 14 entries belongs to the number 13.
    QCOMPARE(grid->column(kind).editor.items.at(13), QStringLiteral("Аннулирование"));
    QVERIFY(!form->ToolButtonsPanel()->isVisible());
    QVERIFY(form->ListReadOnly());
    // The id column is part of the grid but hidden, so the lookup by field still finds it.
    QVERIFY(!grid->isColumnVisible(grid->columnByField(QStringLiteral("ID"))));
    saveScreenshot(form.get(), QStringLiteral("flow_doc_log"));
}

// Several Q_OBJECT classes are declared in this source, and the included moc code serves all of
// them, the test documents and dialogs as well as the test class.
QTEST_MAIN(TestFlowDocDialogs)
#include "tst_flow_doc_dialogs.moc"
