// A report pattern: a report defined by one line of Reports.list and the files of its folder.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class TDMSession;
class TFWScript;
class TSQLParams;
class TSDQuery;
class TpdReportColumnList;
class TpdReportInfo;
class TpdReportInfoList;
class TpdTree;

// The templates-on-disk switch: on (as shipped), templates are files of the reports folder
// even in bundle mode, except those of definitions with IsBin 1, which the bundle holds.
bool &TemplatesOnDisk();

// The path with its first doubled backslash made single (a reports folder that ends with "\"
// gives one after it): the form of template paths and of the browser page's files.
QString SingleFirstDoubledBackslash(QString path);

// The outcome of the template rule: the text of the first candidate that exists, or, when
// none does, the last of the report's own candidates that was tried.
struct TReportTemplate
{
    bool Found = false;
    QString Path;
    QString Text;
    bool FromBundle = false;
};

// Adds the parameter ":name" of a script variable: a flag as 1 or 0, a "TDateTime" day number
// as a date and time (0 for none), a QDate or QTime as a date or a time, anything else as it is.
void BindReportVariable(TSQLParams &params, const QString &name, const QString &type, const QVariant &value);

// What the report pattern form owns and forwards to, without any window: the definition
// (found by tree node or report code), the page flags, the data session, the registered
// query scripts with their query objects and dataset names, script evaluation and running,
// the column list, the template rule and the per-user files.
//
// Paths follow the installation's form {root}{FolderName}\{FormName}\{file}, the root being
// empty in bundle mode and the reports folder with "\" otherwise. Query scripts are
// {FormName}.sql{s}{n} and {FormName}_detail.sql{s}{n}, {s} being the data session's suffix
// (QueryScriptSuffix) and {n} the number above 0.
//
// A query script is a script of the script layer whose variable Result receives the SQL. The
// script's variables are those the hooks add (AddScriptVariables, AddWebVariables,
// SetReportVariables); after it runs, every ":NAME" of the SQL that names one of them is
// bound to its value, so that values reach the database as parameters (see the safety rule
// of the script layer).
class TReportPattern : public QObject
{
    Q_OBJECT
public:
    explicit TReportPattern(QObject *parent = nullptr);
    ~TReportPattern() override;

    // How the form was opened: with a navigation-tree node (report nodes carry -id) or a
    // report code; and on which session (the main session unless another is set).
    void SetTreeNode(TpdTree *node);
    TpdTree *TreeNode() const;
    void SetReportCode(const QString &code);
    QString ReportCode() const;
    void SetSession(TDMSession *session);
    TDMSession *Session() const;
    // The class name of the form, the last template candidate ("TFormBaseReportPattern").
    void SetFormClassName(const QString &name);
    QString FormClassName() const;

    // The definitions of Reports.list of the session, read on first use.
    virtual TpdReportInfoList *GetReportList();
    // The definition, found on first use: by the node's -Num, else by Kod, then FormName of
    // the code; a tray hint "Ошибка" says when there is none (and none is returned).
    TpdReportInfo *GetReportInfo();
    // 2 grid, 4 template, 8 chart, 0x10 browser, 0x20 pivot.
    quint8 GetPageFlags();

    // The set-up of every instance, shown or hidden: chooses the data session (a connection
    // failure is shown and the set-up goes on), then registers query 0, detail query 0, the
    // further queries and the further detail queries. Fails silently without a definition.
    void Setup();
    TDMSession *DataSession() const;
    // "Ошибка подключения: ..." when the reports session could not be connected.
    QString ConnectionError() const;

    QString ReportRoot() const;
    // The script path of a query: as registered, or as run (FolderName and its "\" left out
    // when FolderName is empty).
    QString QueryScriptPath(int number, bool detail, bool forRun);
    // Registers a query: query 0 always, others only when their script exists.
    bool AddQuery(int number);
    bool AddDetailQuery(int number);
    // Evaluates the query's script (the editor's text when fromEditor) and opens its query
    // object with the SQL on the data session. A database failure reaches the SQL monitor; it
    // ends in the silent abort when the session's database error window has shown it, and is
    // raised with its text otherwise. RunDetailQuery hides the detail level when its script does
    // not exist, and shows it otherwise.
    bool RunQuery(int number, bool fromEditor = false);
    bool RunDetailQuery(int number, bool fromEditor = false);
    // The text of the query-editing page, used by runs from the editor.
    std::function<QString()> EditorText;

    // The script's Result as text. The text is the bundle entry in bundle mode, else the file.
    virtual QString EvalScriptFile(const QString &path);
    // The same with the given text (path names it in failures).
    QString EvalScriptText(const QString &path, const QString &text);
    // The SQL of the last query run.
    QString LastSQL() const;
    // The script of a text with the variables of the hooks (only those of AddWebVariables when
    // onlyWeb), not yet compiled; the variables stay for BindVariables.
    void PrepareScript(TFWScript &script, const QString &path, const QString &text, bool onlyWeb = false);
    // Every ":NAME" of the SQL that names a variable of the last prepared script, as a parameter.
    void BindVariables(const QString &sql, TSQLParams &params) const;

    // The variables of the next script: called from the hooks. `bound` is what a ":NAME" of the
    // SQL gets in place of the script's value when it is given: a QDate or QTime (null for no
    // value) for the date and time parameters, whose script value is a day number.
    void AddVariable(const QString &name, const QString &type, const QVariant &value,
        const QVariant &bound = QVariant());
    // The variables of the last prepared script, in the order added, with their types.
    QStringList VariableNames() const;
    QString VariableType(const QString &name) const;
    QVariant VariableValue(const QString &name) const;
    // The hooks' extensions for an owner that does not derive from this class.
    std::function<void(TReportPattern &)> OnAddScriptVariables;
    std::function<void(TReportPattern &)> OnAddWebVariables;
    std::function<void(TReportPattern &)> OnSetReportVariables;

    // {FormName}.column sorted by Num, read on first use.
    TpdReportColumnList *GetColumnList();
    // The per-user files {FORM_FOLDER}\Form\{login}\{FormName}\{sheet}.grid and
    // ...\Settings.list; the folders are made as needed.
    QString GetGridSettingsPath(const QString &sheet);
    QString GetSettingsListPath();

    // The template rule for a caller's template path (or none) and suffix.
    TReportTemplate FindTemplate(const QString &templatePath = QString(), const QString &suffix = QString());

    // The registered queries, in registration order of paths and dataset names.
    const QStringList &ScriptPaths() const;
    const QStringList &DatasetNames() const;
    int QueryCount() const;
    int DetailQueryCount() const;
    // The query object of a query (none when the data session could not be connected).
    TSDQuery *Query(int number) const;
    TSDQuery *DetailQuery(int number) const;
    TSDQuery *DatasetByName(const QString &name) const;

Q_SIGNALS:
    // The grid's detail level "Описание" is to be shown or hidden.
    void DetailLevelVisibleChanged(bool visible);

protected:
    virtual void AddScriptVariables();
    virtual void AddWebVariables();
    virtual void SetReportVariables();

private:
    bool registerQuery(int number, bool detail);
    bool runQuery(int number, bool detail, bool fromEditor);
    QString userFolder();

    struct Private;
    std::unique_ptr<Private> d;
};
