// "Запуск скриптов": the administrator's SQL console on the main session.
#pragma once

#include <forms/base/form_base.h>

#include <functional>
#include <memory>

class DataGrid;
class QAction;
class QLabel;
class QListWidget;
class QTabBar;
class QTabWidget;
class QToolButton;
class QsciScintilla;
class TDMSession;
class TSDQueryModel;

// Runs scripts and queries typed by the administrator on the main session, commits or rolls
// them back, and browses the tables and stored procedures of the database. Every statement goes
// to the SQL monitor before it runs; a failure leaves the transaction open for the user.
class TFormFlowScriptExecutive : public TFormBase
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.1$")
    Q_CLASSINFO("TreeNum", "1032")
    Q_CLASSINFO("ModuleName", "flow_.bpl")
public:
    Q_INVOKABLE explicit TFormFlowScriptExecutive(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormFlowScriptExecutive() override;

    // Opens a document of a result row: (session, document id, business-process id). The window
    // runs the edit operation without a list form; tests replace it.
    using TShowDocHook = std::function<void(TDMSession *session, TObjectID docId, TObjectID processInId)>;
    static TShowDocHook &ShowDocHook();

    // --- handlers ----------------------------------------------------------------------------
    // "Execute as Script": the script split into statements, each run in turn; the first
    // failure shows in the footer and stops the run, the earlier statements stay uncommitted.
    void bExecuteClick();
    // "Execute": the whole script through the session's statement runner.
    void SpeedButton4Click();
    void bCommitClick();
    void bRollbackClick();
    void btOpenClick();
    void btSaveClick();
    void sbOpenSQLClick();
    void sbSaveSQLClick();
    // Runs the SQL editor's statements in turn into the results grid (the last one's rows) and
    // shows the time it took.
    void aExecuteQueryExecute();
    // The edit operation for DOC_ID and FLOW_PROCESS_IN_ID of the current result row.
    void aShowDocExecute();
    void cxPageControl2Change();
    void ListViewTableDblClick();
    void ListViewProcedureDblClick();
    void pcObjectsChange();
    void tcConstraintsChange();

    // --- components --------------------------------------------------------------------------
    QTabWidget *PageControl() const;
    QsciScintilla *ScriptEditor() const;
    QLabel *ScriptFooter() const;
    QToolButton *Button(const QString &name) const;
    QsciScintilla *SqlEditor() const;
    QTabWidget *SqlPages() const;
    DataGrid *ResultGrid() const;
    TSDQueryModel *ResultModel() const;
    QLabel *StatusPanel() const;
    QTabWidget *ObjectPages() const;
    QListWidget *ListViewTable() const;
    QListWidget *ListViewProcedure() const;
    QTabWidget *TablePages() const;
    DataGrid *FieldsGrid() const;
    QTabBar *ConstraintTabs() const;
    DataGrid *ConstraintsGrid() const;
    DataGrid *TableDataGrid() const;
    QsciScintilla *ProcedureMemo() const;
    QAction *aShowDoc() const;
    QAction *aExecuteQuery() const;
    // The table names the SQL editor's highlighter shows as names.
    QStringList HighlightedNames() const;

protected:
    // After the framework's show: the table list, then the procedure list.
    void FormShow() override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Registers the console in the form registry with its caption.
void RegisterFlowScriptExecutive();
