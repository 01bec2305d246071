// The SQL console: script and query pages, the database structure browser.
#include "flow_script_executive.h"

#include <flow/flow_operations.h>
#include <flow/flow_script_text.h>

#include <forms/base/form_base_mdi.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/grid_types.h>
#include <forms/base/nsi_lists.h>
#include <forms/base/slot_edge.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_messages.h>
#include <core/model/dmsession.h>
#include <core/sql/sd_query.h>
#include <core/sql/sd_query_model.h>
#include <core/sql/sql_object.h>
#include <core/sql/sql_params.h>
#include <core/sql/sql_session.h>

// QScintilla's headers use the Qt keywords that the project switches off.
#define signals Q_SIGNALS
// Both words are defined just around the QScintilla includes and undefined right after them, so
// that they do not act as macros in the rest of the code.
#define slots Q_SLOTS
#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>
#undef signals
#undef slots

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <initializer_list>
#include <memory>

namespace {

// Shared by the open and save dialogs of both editors; ";;" separates the entries.
const char *const FileFilter = "sql files (*sql*);;text files (*.txt);;all files (*.*)";
// The constructor reads and the destructor writes the script under this key, so a changed key
// would no longer find the text stored before.
const char *const StoredScriptKey = "cxPropertiesStore1/mScript.Lines";
// The tag of the columns a rebuilt result grid keeps.
const int KeptColumnTag = 1;

// The SQL highlighter with the database's table and procedure names as a keyword set of its
// own, shown green and underlined.
class ScriptSqlLexer : public QsciLexerSQL
{
public:
    explicit ScriptSqlLexer(QObject *parent) : QsciLexerSQL(parent)
    {
        // The colour and font belong to the style KeywordSet5, which the lexer gives to the words
        // of set 5 returned by keywords().
        setColor(Qt::darkGreen, KeywordSet5);
        QFont underlined = defaultFont(KeywordSet5);
        underlined.setUnderline(true);
        setFont(underlined, KeywordSet5);
    }
    const char *keywords(int set) const override
    {
        // The other sets keep the standard SQL words of the base lexer.
        if (set != 5)
            return QsciLexerSQL::keywords(set);
        // Scintilla's SQL lexer compares words in lower case, so the names are lowered: "ORDERS"
        // and "Clients" become "orders clients". The bytes are kept in a member because the
        // returned pointer must outlive this call.
        m_text = names.join(QLatin1Char(' ')).toLower().toUtf8();
        return m_text.constData();
    }
    // Filled by fillList and emptied by FormShow. A change shows in the editor only after the
    // lexer is set on it again.
    QStringList names;

private:
    // Mutable because keywords() is const yet has to keep the bytes it points to.
    mutable QByteArray m_text;
};

QsciScintilla *makeEditor(QWidget *parent, const QString &name, QsciLexer *lexer)
{
    auto *editor = new QsciScintilla(parent);
    editor->setObjectName(name);
    editor->setUtf8(true);
    // The editor does not take ownership of the lexer, so the callers give it a parent that lives
    // as long as the window.
    editor->setLexer(lexer);
    editor->setMarginType(0, QsciScintilla::NumberMargin);
    // The margin is measured by the sample text and has room for five-digit line numbers.
    editor->setMarginWidth(0, QStringLiteral("00000"));
    editor->setMarginLineNumbers(0, true);
    return editor;
}

QToolButton *addButton(QToolBar *bar, const QString &name, const QString &text, const QString &hint)
{
    auto *button = new QToolButton(bar);
    // The object name is the key by which Button() finds the button later.
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(hint);
    bar->addWidget(button);
    return button;
}

DataGrid *makeResultGrid(QWidget *parent, const QString &name)
{
    auto *grid = new DataGrid(parent);
    grid->setObjectName(name);
    grid->setReadOnly(true);
    grid->setEmptyText(QStringLiteral("<Нет данных для отображения>"));
    grid->setFilterRowPrompt(QStringLiteral("Нажмите для ввода фильтра"));
    grid->setFilterRowVisible(true);
    grid->setIncrementalSearch(true);
    grid->setFooterVisible(true);
    const int number = grid->addRowNumberColumn(QStringLiteral("№пп"));
    // The column is changed in a copy and written back. Its tag makes rebuildColumns keep the row
    // number while the columns of the fields come and go.
    GridColumn c = grid->column(number);
    c.tag = KeptColumnTag;
    grid->setColumn(number, c);
    return grid;
}

// Keeps the columns tagged to stay, binds the grid to the model and adds one column per field.
void rebuildColumns(DataGrid *grid, TSDQueryModel *model)
{
    // Goes from the last column to the first, since removing one shifts those after it. With
    // columns 0 to 3 and the tag on 0, it removes 3, 2 and 1.
    for (int c = grid->columnCount() - 1; c >= 0; --c)
        if (grid->column(c).tag != KeptColumnTag)
            grid->removeColumn(c);
    grid->setModel(model);
    for (const QString &field : model->FieldNames())
        grid->addColumn(field, field);
}

// Reads an open query into the model; a query that returned no rows set leaves it empty.
void readInto(TSDQueryModel *model, TSDQuery *query)
{
    // A statement such as an update leaves no open result. Closing the model then keeps the rows
    // of an earlier query from being taken for its result.
    if (query->Active())
        model->Open(query);
    else
        model->Close();
}

// The file chosen in the open dialog into the editor (UTF-8).
void openInto(QsciScintilla *editor)
{
    QString fileName;
    // Cancelling leaves the editor's text as it was.
    if (!OpenFileDialog(QString::fromLatin1(FileFilter), QString(), fileName))
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFWError(QStringLiteral("Невозможно открыть файл ") + fileName);
    // Bytes that are not valid UTF-8 turn into replacement characters, and saving the text again
    // would write those.
    editor->setText(QString::fromUtf8(file.readAll()));
}

// The editor's text into the file chosen in the save dialog (UTF-8).
void saveFrom(QsciScintilla *editor)
{
    QString fileName;
    if (!SaveFileDialog(QString::fromLatin1(FileFilter), fileName))
        return;
    QFile file(fileName);
    // The file is opened without text mode, so line ends are written just as the editor holds
    // them.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(editor->text().toUtf8()) < 0)
        throw EFWError(QStringLiteral("Невозможно записать файл ") + fileName);
}

// The default behind ShowDocHook: runs the edit operation on one document in one process. Both ids
// have to be set before ExecuteSelected, with ExplicitIds on.
void runEditOperation(TDMSession *session, TObjectID docId, TObjectID processInId)
{
    TProcOperationsDoc ops;
    ops.Session = session;
    ops.Operation = FlowOp::Edit;
    ops.ExplicitIds = true;
    ops.DocID = docId;
    ops.ProcessInID = processInId;
    ops.ExecuteSelected();
}

} // namespace

// The window's widgets, models and queries. Widgets, actions, models and lexers are plain pointers
// owned by their Qt parents, while the queries belong to this structure and go with it after the
// body of the window's destructor.
struct TFormFlowScriptExecutive::Private
{
    QTabWidget *pages = nullptr;
    QsciScintilla *script = nullptr;
    QLabel *footer = nullptr;
    QsciScintilla *sql = nullptr;
    QTabWidget *sqlPages = nullptr;
    DataGrid *resultGrid = nullptr;
    QLabel *status = nullptr;
    QTabWidget *objects = nullptr;
    QListWidget *tables = nullptr;
    QListWidget *procedures = nullptr;
    QStackedWidget *details = nullptr;
    QTabWidget *tablePages = nullptr;
    DataGrid *fieldsGrid = nullptr;
    QTabBar *constraintTabs = nullptr;
    DataGrid *constraintsGrid = nullptr;
    DataGrid *dataGrid = nullptr;
    QsciScintilla *procedureMemo = nullptr;
    ScriptSqlLexer *sqlLexer = nullptr;
    QAction *showDoc = nullptr;
    QAction *executeQuery = nullptr;

    // The window's query datasets, made on the main session when first needed.
    std::unique_ptr<TSDQuery> resultQuery, tablesQuery, fieldsQuery, primaryKeyQuery, foreignKeysQuery,
        proceduresQuery, procedureQuery, dataQuery;
    TSDQueryModel *resultModel = nullptr;
    TSDQueryModel *fieldsModel = nullptr;
    TSDQueryModel *primaryKeyModel = nullptr;
    TSDQueryModel *foreignKeysModel = nullptr;
    TSDQueryModel *dataModel = nullptr;

    TSQLSession *session() const
    {
        // A missing main session and one that is not an SQL session both give null here and end in
        // the same error.
        auto *s = qobject_cast<TSQLSession *>(MainSession());
        if (!s)
            throw EFWError(QStringLiteral("Нет подключения к базе данных"));
        return s;
    }
    TSDQuery *query(std::unique_ptr<TSDQuery> &slot)
    {
        // Each slot keeps its query for the life of the window, so later calls reuse it and must
        // close or reopen it themselves.
        if (!slot)
            slot.reset(session()->NewQuery());
        return slot.get();
    }
    // A failure of the script page and the lists: into the footer, then the silent abort.
    [[noreturn]] void failInFooter(const EFWError &e)
    {
        footer->setText(e.message());
        Abort(e.message());
    }
    // A failure of the SQL editor and the procedure source: in a message, then the silent abort.
    [[noreturn]] static void failInMessage(const EFWError &e)
    {
        ShowMessage(e.message());
        Abort(e.message());
    }
    // One grid, two views: the foreign-key view is the primary-key one with "FK Table".
    void showConstraintView()
    {
        // Index 1 is the tab "2.Foreign keys"; any other index shows the primary key and hides the
        // table column.
        const bool foreign = constraintTabs->currentIndex() == 1;
        constraintsGrid->setModel(foreign ? foreignKeysModel : primaryKeyModel);
        constraintsGrid->setColumnVisible(constraintsGrid->columnByField(QStringLiteral("table_name")), foreign);
    }
    void fillList(QListWidget *list, TScriptCatalogue catalogue, std::unique_ptr<TSDQuery> &slot, const char *field)
    {
        // Cleared first, so a catalogue that fails or cannot be opened leaves an empty list
        // instead of old names.
        list->clear();
        TSDQuery *q = query(slot);
        try {
            if (!OpenScriptCatalogue(session(), q, catalogue))
                return;
        } catch (const EFWError &e) {
            failInFooter(e);
        }
        for (; !q->Eof(); q->Next()) {
            const QString name = q->FieldByName(QString::fromLatin1(field)).toString().trimmed();
            list->addItem(name);
            // Tables and procedures add to one common list of names, which is why it is FormShow
            // that clears it and not this method.
            sqlLexer->names << name;
        }
        q->Close();
        // the editor takes the keyword sets again
        sql->setLexer(nullptr);
        sql->setLexer(sqlLexer);
    }
};

TFormFlowScriptExecutive::TShowDocHook &TFormFlowScriptExecutive::ShowDocHook()
{
    // Returned by reference so that a caller can put in its own function; aShowDocExecute does
    // nothing when the hook is empty.
    static TShowDocHook hook = runEditOperation;
    return hook;
}

TFormFlowScriptExecutive::TFormFlowScriptExecutive(QWidget *owner, const QString &keySuffix)
    : TFormBase(owner, keySuffix)
    , d(std::make_unique<Private>())
{
    setWindowTitle(QStringLiteral("Запуск скриптов"));
    resize(900, 600);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    d->pages = new QTabWidget(this);
    d->pages->setObjectName(QStringLiteral("cxPageControl1"));
    layout->addWidget(d->pages);
    // Made before the pages because the SQL editor takes it while being built, and fillList later
    // adds the names to it.
    d->sqlLexer = new ScriptSqlLexer(this);

    // --- scripts --------------------------------------------------------------------------------
    auto *scriptPage = new QWidget(d->pages);
    auto *scriptLayout = new QVBoxLayout(scriptPage);
    auto *scriptBar = new QToolBar(scriptPage);
    scriptLayout->addWidget(scriptBar);
    using Handler = void (TFormFlowScriptExecutive::*)();
    struct ButtonDef
    {
        const char *name, *text, *hint;
        Handler handler;
    };
    // Builds a bar's buttons from a table of name, caption, hint and method. Captions and hints
    // are read as UTF-8 because they contain Cyrillic; the object names are plain Latin.
    auto addButtons = [this](QToolBar *bar, std::initializer_list<ButtonDef> buttons) {
        for (const ButtonDef &b : buttons) {
            QToolButton *button = addButton(bar, QString::fromLatin1(b.name), QString::fromUtf8(b.text),
                                            QString::fromUtf8(b.hint));
            // Copied out because the table entry is gone by the time the button is clicked.
            const Handler handler = b.handler;
            connect(button, &QToolButton::clicked, this, SlotEdge([this, handler](auto &&...) { (this->*handler)(); }));
        }
    };
    addButtons(scriptBar, {{"bExecute", "Скрипт", "Execute as Script (F9)", &TFormFlowScriptExecutive::bExecuteClick},
                           {"bCommit", "Commit", "Commit", &TFormFlowScriptExecutive::bCommitClick},
                           {"bRollback", "Rollback", "Rollback", &TFormFlowScriptExecutive::bRollbackClick},
                           {"SpeedButton4", "Выполнить", "Execute", &TFormFlowScriptExecutive::SpeedButton4Click},
                           {"btSave", "Сохранить", "Сохранить", &TFormFlowScriptExecutive::btSaveClick},
                           {"btOpen", "Загрузить", "Загрузить", &TFormFlowScriptExecutive::btOpenClick}});
    d->script = makeEditor(scriptPage, QStringLiteral("mScript"), new QsciLexerSQL(this));
    scriptLayout->addWidget(d->script);
    d->footer = new QLabel(scriptPage);
    d->footer->setObjectName(QStringLiteral("mScriptFooter"));
    d->footer->setWordWrap(true);
    d->footer->setTextInteractionFlags(Qt::TextSelectableByMouse);
    scriptLayout->addWidget(d->footer);
    auto *scriptKey = new QAction(scriptPage);
    scriptKey->setShortcut(Qt::Key_F9);
    // F9 is used on this page and on the SQL page. The shortcut is limited to the page and its
    // children, so each F9 starts the action of the page holding the focus.
    scriptKey->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    scriptPage->addAction(scriptKey);
    d->pages->addTab(scriptPage, QStringLiteral("Запуск скриптов"));

    // --- SQL editor -----------------------------------------------------------------------------
    auto *sqlPage = new QWidget(d->pages);
    auto *sqlLayout = new QVBoxLayout(sqlPage);
    auto *sqlBar = new QToolBar(sqlPage);
    sqlLayout->addWidget(sqlBar);
    d->executeQuery = new QAction(QStringLiteral("Выполнить"), sqlPage);
    d->executeQuery->setObjectName(QStringLiteral("aExecuteQuery"));
    d->executeQuery->setShortcut(Qt::Key_F9);
    d->executeQuery->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    sqlPage->addAction(d->executeQuery);
    // Commit and Rollback call the same methods as on the script page, but have names of their own
    // so that Button() can tell them apart.
    addButtons(sqlBar,
               {{"sbExecuteQuery", "Выполнить", "Execute (F9)", &TFormFlowScriptExecutive::aExecuteQueryExecute},
                {"SpeedButton2", "Commit", "Commit", &TFormFlowScriptExecutive::bCommitClick},
                {"SpeedButton3", "Rollback", "Rollback", &TFormFlowScriptExecutive::bRollbackClick},
                {"sbOpenSQL", "Загрузить", "Загрузить", &TFormFlowScriptExecutive::sbOpenSQLClick},
                {"sbSaveSQL", "Сохранить", "Сохранить", &TFormFlowScriptExecutive::sbSaveSQLClick}});
    d->sqlPages = new QTabWidget(sqlPage);
    d->sqlPages->setObjectName(QStringLiteral("cxPageControl2"));
    d->sql = makeEditor(d->sqlPages, QStringLiteral("mSQL"), d->sqlLexer);
    // The order of these two tabs matters: aExecuteQueryExecute switches to index 1 and
    // aShowDocExecute accepts only index 1, the results.
    d->sqlPages->addTab(d->sql, QStringLiteral("SQL"));
    d->resultGrid = makeResultGrid(d->sqlPages, QStringLiteral("cxGridResult"));
    d->sqlPages->addTab(d->resultGrid, QStringLiteral("Результаты"));
    sqlLayout->addWidget(d->sqlPages);
    auto *statusBar = new QStatusBar(sqlPage);
    d->status = new QLabel(statusBar);
    d->status->setObjectName(QStringLiteral("StatusPanel"));
    statusBar->addWidget(d->status, 1);
    sqlLayout->addWidget(statusBar);
    d->pages->addTab(sqlPage, QStringLiteral("SQL редактор"));

    // --- structure ------------------------------------------------------------------------------
    auto *structure = new QSplitter(Qt::Horizontal, d->pages);
    // The tabs and the stack beside them run in parallel: tables at 0 with the table pages,
    // procedures at 1 with the source text. pcObjectsChange relies on this order.
    d->objects = new QTabWidget(structure);
    d->objects->setObjectName(QStringLiteral("pcObjects"));
    d->tables = new QListWidget(d->objects);
    d->tables->setObjectName(QStringLiteral("ListViewTable"));
    d->objects->addTab(d->tables, QStringLiteral("Таблицы"));
    d->procedures = new QListWidget(d->objects);
    d->procedures->setObjectName(QStringLiteral("ListViewProcedure"));
    d->objects->addTab(d->procedures, QStringLiteral("Процедуры"));
    d->details = new QStackedWidget(structure);
    d->tablePages = new QTabWidget(d->details);
    d->tablePages->setObjectName(QStringLiteral("pcTable"));
    d->fieldsGrid = new DataGrid(d->tablePages);
    d->fieldsGrid->setObjectName(QStringLiteral("cxGridFields"));
    d->fieldsGrid->setReadOnly(true);
    const struct
    {
        const char *field, *caption;
        GridColumnKind kind;
    } fieldColumns[] = {
        {"column_name", "Field Name", GridColumnKind::Text},   {"data_type", "Field Type", GridColumnKind::Text},
        {"data_length", "Size", GridColumnKind::Number},       {"data_precision", "Precision", GridColumnKind::Number},
        {"data_scale", "Scale", GridColumnKind::Number},       {"data_sub_type", "Subtype", GridColumnKind::Number},
        {"nullable", "Not Null", GridColumnKind::Check},
    };
    // These columns are fixed and bound to the field names of the catalogue query, so unlike the
    // result grids this grid is never rebuilt.
    for (const auto &c : fieldColumns)
        d->fieldsGrid->addColumn(QString::fromLatin1(c.field), QString::fromLatin1(c.caption), c.kind, 110);
    d->tablePages->addTab(d->fieldsGrid, QStringLiteral("Fields"));
    auto *constraintsPage = new QWidget(d->tablePages);
    auto *constraintsLayout = new QVBoxLayout(constraintsPage);
    d->constraintTabs = new QTabBar(constraintsPage);
    d->constraintTabs->setObjectName(QStringLiteral("tcConstraints"));
    // showConstraintView takes index 1 for the foreign keys, so the order of the two tabs must
    // stay.
    d->constraintTabs->addTab(QStringLiteral("1.Primary key"));
    d->constraintTabs->addTab(QStringLiteral("2.Foreign keys"));
    constraintsLayout->addWidget(d->constraintTabs);
    d->constraintsGrid = new DataGrid(constraintsPage);
    d->constraintsGrid->setObjectName(QStringLiteral("cxGridConstraints"));
    d->constraintsGrid->setReadOnly(true);
    constraintsLayout->addWidget(d->constraintsGrid);
    // One set of columns serves both kinds of keys; "table_name" is shown for the foreign keys
    // alone.
    const struct
    {
        const char *field, *caption;
    } keyColumns[] = {{"constraint_name", "Constraint Name"}, {"column_name", "On Field"}, {"index_name", "Index name"},
                      {"index_sorting", "Index Sorting"}, {"table_name", "FK Table"}};
    for (const auto &c : keyColumns)
        d->constraintsGrid->addColumn(QString::fromLatin1(c.field), QString::fromLatin1(c.caption),
                                      GridColumnKind::Text, 150);
    d->tablePages->addTab(constraintsPage, QStringLiteral("Constraints"));
    d->dataGrid = makeResultGrid(d->tablePages, QStringLiteral("cxGridData"));
    d->tablePages->addTab(d->dataGrid, QStringLiteral("Data"));
    d->details->addWidget(d->tablePages);
    // Uses a plain SQL lexer, so the names of tables and procedures are not marked in the
    // procedure source.
    d->procedureMemo = makeEditor(d->details, QStringLiteral("mProcedure"), new QsciLexerSQL(this));
    d->procedureMemo->setReadOnly(true);
    d->details->addWidget(d->procedureMemo);
    structure->setStretchFactor(1, 1);
    d->pages->addTab(structure, QStringLiteral("Структура"));

    d->showDoc = new QAction(QStringLiteral("Редактирование док-та"), this);
    d->showDoc->setObjectName(QStringLiteral("aShowDoc"));
    d->showDoc->setShortcut(Qt::Key_F3);
    // The action belongs to the window itself, so F3 works from any page; aShowDocExecute checks
    // whether there is a document to open.
    addAction(d->showDoc);

    d->resultModel = new TSDQueryModel(this);
    d->fieldsModel = new TSDQueryModel(this);
    d->primaryKeyModel = new TSDQueryModel(this);
    d->foreignKeysModel = new TSDQueryModel(this);
    d->dataModel = new TSDQueryModel(this);
    d->fieldsGrid->setModel(d->fieldsModel);
    // Sets the starting state of the grid: the primary-key model, with the table column hidden.
    d->showConstraintView();
    rebuildColumns(d->resultGrid, d->resultModel);
    rebuildColumns(d->dataGrid, d->dataModel);
    // Column 0 is the row number, which rebuildColumns keeps, so the count in the footer survives
    // a change of table.
    d->dataGrid->setFooterSummary(0, GridSummaryKind::Count);

    // The signals are connected last because their handlers use the models and widgets made above;
    // cxPageControl2Change, for one, reads the result model at once.
    connect(scriptKey, &QAction::triggered, this, SlotEdge([this](auto &&...) { bExecuteClick(); }));
    connect(d->executeQuery, &QAction::triggered, this, SlotEdge([this](auto &&...) { aExecuteQueryExecute(); }));
    connect(d->showDoc, &QAction::triggered, this, SlotEdge([this](auto &&...) { aShowDocExecute(); }));
    for (DataGrid *g : {d->resultGrid, d->dataGrid})
        connect(g, &DataGrid::rowActivated, this, SlotEdge([this](int, int) { aShowDocExecute(); }));
    connect(d->sqlPages, &QTabWidget::currentChanged, this, SlotEdge([this](int) { cxPageControl2Change(); }));
    connect(d->tables, &QListWidget::itemDoubleClicked, this,
            SlotEdge([this](QListWidgetItem *) { ListViewTableDblClick(); }));
    connect(d->procedures, &QListWidget::itemDoubleClicked, this,
            SlotEdge([this](QListWidgetItem *) { ListViewProcedureDblClick(); }));
    connect(d->objects, &QTabWidget::currentChanged, this, SlotEdge([this](int) { pcObjectsChange(); }));
    connect(d->constraintTabs, &QTabBar::currentChanged, this, SlotEdge([this](int) { tcConstraintsChange(); }));

    if (HasStorage())
        d->script->setText(StoredValue(QString::fromLatin1(StoredScriptKey)).toString());
}

TFormFlowScriptExecutive::~TFormFlowScriptExecutive()
{
    // An exception leaving a destructor would end the program, so the script is stored inside
    // RunGuarded.
    RunGuarded([this] {
        if (HasStorage())
            SetStoredValue(QString::fromLatin1(StoredScriptKey), d->script->text());
    });
    // the grids leave their models before the models go
    for (DataGrid *g : {d->resultGrid, d->dataGrid, d->fieldsGrid, d->constraintsGrid})
        g->setModel(nullptr);
}

void TFormFlowScriptExecutive::FormShow()
{
    TFormBase::FormShow();
    // The window can be shown more than once and fillList only adds names, so without this they
    // would pile up.
    d->sqlLexer->names.clear();
    // The tables come first; if reading them fails, failInFooter leaves this method and the
    // procedures are not read.
    d->fillList(d->tables, TScriptCatalogue::Tables, d->tablesQuery, "table_name");
    d->fillList(d->procedures, TScriptCatalogue::Procedures, d->proceduresQuery, "procedure_name");
}

void TFormFlowScriptExecutive::bExecuteClick()
{
    // Runs the script statement by statement, each with a query of its own that is freed before
    // the next one starts.
    TSQLSession *session = d->session();
    const QString script = d->script->text();
    d->footer->clear();
    // The monitor gets the whole script once, before it is split.
    NotifySQLMonitor(session, script);
    for (const QString &statement : SplitScriptStatements(script)) {
        if (IsEmptyScriptStatement(statement))
            continue;
        std::unique_ptr<TSDQuery> dataset(session->NewQuery());
        try {
            RunScriptStatement(session, dataset.get(), statement);
        } catch (const EFWError &e) {
            // The first failure ends the run. Of three statements with an error in the second, the
            // first has been run and is not rolled back here, and the third is never started.
            d->failInFooter(e);
        }
    }
}

void TFormFlowScriptExecutive::SpeedButton4Click()
{
    // The counterpart of bExecuteClick: the text goes to RunScriptText as one piece, without being
    // split into statements.
    TSQLSession *session = d->session();
    d->footer->clear();
    std::unique_ptr<TSDQuery> dataset(session->NewQuery());
    try {
        RunScriptText(session, dataset.get(), d->script->text());
    } catch (const EFWError &e) {
        d->failInFooter(e);
    }
}

void TFormFlowScriptExecutive::bCommitClick()
{
    // Both pages work on the main session, so this commits the work of either page and whatever
    // else is pending in that session.
    d->session()->Commit();
}

void TFormFlowScriptExecutive::bRollbackClick()
{
    // As with Commit, this reaches the whole main session, not just the page whose button was
    // pressed.
    d->session()->Rollback();
}

void TFormFlowScriptExecutive::btOpenClick()
{
    openInto(d->script);
}

void TFormFlowScriptExecutive::btSaveClick()
{
    saveFrom(d->script);
}

void TFormFlowScriptExecutive::sbOpenSQLClick()
{
    openInto(d->sql);
}

void TFormFlowScriptExecutive::sbSaveSQLClick()
{
    saveFrom(d->sql);
}

void TFormFlowScriptExecutive::aExecuteQueryExecute()
{
    // Handles waiting events, such as repainting, before the query blocks the window. The timer
    // starts afterwards, so their time is not counted.
    QCoreApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    TSQLSession *session = d->session();
    // All statements of the editor share this one query, so the grid shows what the last one
    // leaves: "select a...; select b..." ends with the rows of b.
    TSDQuery *query = d->query(d->resultQuery);
    try {
        // split as scripts are, so that a ";" ending the query or standing in a literal is no cut
        query->Close();
        for (const QString &statement : SplitScriptStatements(d->sql->text()))
            if (!IsEmptyScriptStatement(statement))
                RunScriptStatement(session, query, statement);
        // An editor without statements leaves the query closed, which empties the model too.
        readInto(d->resultModel, query);
    } catch (const EFWError &e) {
        // Leaves the method, so after a failure the time, the columns and the current page stay as
        // they were.
        Private::failInMessage(e);
    }
    // The time covers splitting, running and reading the rows into the model, but not rebuilding
    // the grid.
    d->status->setText(QStringLiteral("Время выполнения: ") + QString::number(timer.elapsed())
                       + QStringLiteral(" милисек."));
    rebuildColumns(d->resultGrid, d->resultModel);
    // Moving from the editor to the results fires cxPageControl2Change, which looks at the fields
    // of the result, so the model has to be filled before this.
    d->sqlPages->setCurrentIndex(1);
}

void TFormFlowScriptExecutive::aShowDocExecute()
{
    // Works only on the results page with at least one record; in any other case the key is
    // ignored without a message.
    if (d->sqlPages->currentIndex() != 1 || !d->resultModel->Active() || d->resultModel->RecordCount() == 0)
        return;
    // The result must contain both columns, since the document is opened within its process.
    const int docField = d->resultModel->FieldIndex(QStringLiteral("DOC_ID"));
    const int processField = d->resultModel->FieldIndex(QStringLiteral("FLOW_PROCESS_IN_ID"));
    if (docField < 0 || processField < 0)
        return;
    // Without a current row the number may be negative and becomes 0, a record that exists because
    // an empty result was turned away above.
    const int row = qMax(0, d->resultGrid->currentSourceRow());
    const TObjectID docId = VariantToObjectID(d->resultModel->Value(row, docField));
    const TObjectID processId = VariantToObjectID(d->resultModel->Value(row, processField));
    // A null in either column means that the row names no document to open.
    if (docId.isNull() || processId.isNull())
        return;
    if (ShowDocHook())
        ShowDocHook()(d->session(), docId, processId);
}

void TFormFlowScriptExecutive::cxPageControl2Change()
{
    // With no open result the action keeps its present state.
    if (!d->resultModel->Active())
        return;
    // Editing is offered only when the query returned both ids, the same condition that
    // aShowDocExecute checks again.
    d->showDoc->setEnabled(d->resultModel->FieldIndex(QStringLiteral("DOC_ID")) >= 0
                           && d->resultModel->FieldIndex(QStringLiteral("FLOW_PROCESS_IN_ID")) >= 0);
}

void TFormFlowScriptExecutive::ListViewTableDblClick()
{
    QListWidgetItem *item = d->tables->currentItem();
    if (!item)
        return;
    const QString name = item->text();
    TSQLSession *session = d->session();
    try {
        // Ties each catalogue to its own query and model, so the three can be read by one loop and
        // a further one needs just another entry.
        const struct
        {
            TScriptCatalogue catalogue;
            std::unique_ptr<TSDQuery> *slot;
            TSDQueryModel *model;
        } steps[] = {{TScriptCatalogue::Fields, &d->fieldsQuery, d->fieldsModel},
                     {TScriptCatalogue::PrimaryKey, &d->primaryKeyQuery, d->primaryKeyModel},
                     {TScriptCatalogue::ForeignKeys, &d->foreignKeysQuery, d->foreignKeysModel}};
        for (const auto &step : steps) {
            TSDQuery *q = d->query(*step.slot);
            // When the catalogue cannot be opened the model is closed, so the keys or fields of
            // the table chosen before do not remain.
            if (OpenScriptCatalogue(session, q, step.catalogue, name))
                readInto(step.model, q);
            else
                step.model->Close();
        }
        // The rows of the table are read through a query of their own, so the result on the SQL
        // page is left alone.
        TSDQuery *data = d->query(d->dataQuery);
        RunScriptText(session, data, ScriptTableDataSQL(name));
        readInto(d->dataModel, data);
    } catch (const EFWError &e) {
        d->failInFooter(e);
    }
    // The fields and constraints have fixed columns and are only bound again. The data grid needs
    // new columns, because each table has its own.
    d->fieldsGrid->setModel(d->fieldsModel);
    d->showConstraintView();
    rebuildColumns(d->dataGrid, d->dataModel);
}

void TFormFlowScriptExecutive::ListViewProcedureDblClick()
{
    QListWidgetItem *item = d->procedures->currentItem();
    if (!item)
        return;
    TSDQuery *q = d->query(d->procedureQuery);
    try {
        // A catalogue that cannot be opened leaves the source shown before.
        if (!OpenScriptCatalogue(d->session(), q, TScriptCatalogue::Procedure, item->text()))
            return;
    } catch (const EFWError &e) {
        Private::failInMessage(e);
    }
    // The memo is writable only while its text is replaced, so the user can read the source but
    // not edit it.
    d->procedureMemo->setReadOnly(false);
    // No row for the procedure gives an empty text.
    d->procedureMemo->setText(q->Eof() ? QString() : q->FieldByName(QStringLiteral("procedure_source")).toString());
    d->procedureMemo->setReadOnly(true);
    q->Close();
}

void TFormFlowScriptExecutive::pcObjectsChange()
{
    // Any index other than 1, including -1 for no tab, shows the table pages.
    d->details->setCurrentIndex(d->objects->currentIndex() == 1 ? 1 : 0);
}

void TFormFlowScriptExecutive::tcConstraintsChange()
{
    d->showConstraintView();
}

// These accessors hand out the window's own objects; the window keeps ownership, so the pointers
// are not to be deleted or used after it closes for good.
QTabWidget *TFormFlowScriptExecutive::PageControl() const { return d->pages; }
QsciScintilla *TFormFlowScriptExecutive::ScriptEditor() const { return d->script; }
QLabel *TFormFlowScriptExecutive::ScriptFooter() const { return d->footer; }
// Takes the object name given in addButtons, for example "bExecute" or "sbSaveSQL"; an unknown
// name gives null.
QToolButton *TFormFlowScriptExecutive::Button(const QString &name) const { return findChild<QToolButton *>(name); }
QsciScintilla *TFormFlowScriptExecutive::SqlEditor() const { return d->sql; }
QTabWidget *TFormFlowScriptExecutive::SqlPages() const { return d->sqlPages; }
DataGrid *TFormFlowScriptExecutive::ResultGrid() const { return d->resultGrid; }
TSDQueryModel *TFormFlowScriptExecutive::ResultModel() const { return d->resultModel; }
QLabel *TFormFlowScriptExecutive::StatusPanel() const { return d->status; }
QTabWidget *TFormFlowScriptExecutive::ObjectPages() const { return d->objects; }
QListWidget *TFormFlowScriptExecutive::ListViewTable() const { return d->tables; }
QListWidget *TFormFlowScriptExecutive::ListViewProcedure() const { return d->procedures; }
QTabWidget *TFormFlowScriptExecutive::TablePages() const { return d->tablePages; }
DataGrid *TFormFlowScriptExecutive::FieldsGrid() const { return d->fieldsGrid; }
QTabBar *TFormFlowScriptExecutive::ConstraintTabs() const { return d->constraintTabs; }
DataGrid *TFormFlowScriptExecutive::ConstraintsGrid() const { return d->constraintsGrid; }
DataGrid *TFormFlowScriptExecutive::TableDataGrid() const { return d->dataGrid; }
QsciScintilla *TFormFlowScriptExecutive::ProcedureMemo() const { return d->procedureMemo; }
QAction *TFormFlowScriptExecutive::aShowDoc() const { return d->showDoc; }
QAction *TFormFlowScriptExecutive::aExecuteQuery() const { return d->executeQuery; }
// A copy of the names, the tables before the procedures, in the order in which FormShow read them.
QStringList TFormFlowScriptExecutive::HighlightedNames() const { return d->sqlLexer->names; }

void RegisterFlowScriptExecutive()
{
    // The key comes from the class itself, so it follows a renaming; a second call finds the entry
    // and adds nothing.
    if (!LookupFormClass(QString::fromLatin1(TFormFlowScriptExecutive::staticMetaObject.className())))
        RegisterFormClass(&TFormFlowScriptExecutive::staticMetaObject, QStringLiteral("Запуск скриптов"));
}
