// A report pattern: a report defined by one line of Reports.list and the files of its folder.
#include "report_pattern.h"

#include "form_pd_report_columns.h"
#include "form_pd_report_info.h"
#include "report_lists.h"
#include "report_sessions.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_folders.h>
#include <core/base/fw_messages.h>
#include <core/base/fw_tray.h>
#include <core/model/dmsession.h>
#include <core/model/fw_txt.h>
#include <core/model/zelmar_bin.h>
#include <core/script/fw_script.h>
#include <core/sql/sd_query.h>
#include <core/sql/sd_session.h>
#include <core/sql/sql_params.h>
#include <core/sql/sql_session.h>
#include <core/system/sys_pd_tree.h>
#include <refbooks/sprstd_constants.h>

#include <QDir>
#include <QFile>
#include <QPointer>

#include <vector>

namespace {

const QChar Backslash = QLatin1Char('\\');

// One variable offered to the script. The script receives value under type; a statement parameter
// takes bound instead when that is valid, so the two can differ in form.
struct Variable
{
    QString name;
    QString type;
    QVariant value;
    QVariant bound;
};

// One script of the report with its dataset. The query stays null when the data session was not
// connected at registration.
struct Registered
{
    QString path;
    QString datasetName;
    std::unique_ptr<TSDQuery> query;
};

QString fileNotFound(const QString &path)
{
    return QStringLiteral("Файл ") + path + QStringLiteral(" не найден!");
}

// Template paths have their first doubled backslash made single.

QString readFile(const QString &path)
{
    QFile file(NamedTextLocalPath(path));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return DecodeTextFile(file.readAll());
}

} // namespace

// Paths are joined with a backslash after the folder name, so an empty folder name leaves a
// doubled one, which this repairs. Only the first pair changes: a\\b\\c becomes a\b\\c.
QString SingleFirstDoubledBackslash(QString path)
{
    const qsizetype at = path.indexOf(QLatin1String("\\\\"));
    if (at >= 0)
        path.remove(at, 1);
    return path;
}

// One switch for the whole program, changed through the returned reference. It matters only in
// bundle mode, where FindTemplate uses it to choose between the disk and the bundle.
bool &TemplatesOnDisk()
{
    static bool on = true;
    return on;
}

struct TReportPattern::Private
{
    QPointer<TpdTree> node;
    QString code;
    QPointer<TDMSession> session;
    // Tells a session set to null, or deleted since, from one never set: the first gives no
    // session, the second falls back to the main one.
    bool sessionSet = false;
    QString formClassName = QStringLiteral("TFormBaseReportPattern");

    // Owned by the session (domain lists live under one); freed with the pattern.
    QPointer<TpdReportInfoList> list;
    // An entry of list, usable only while that list lives.
    TpdReportInfo *info = nullptr;
    bool infoSought = false;
    // -1 means not worked out yet; 0 is a valid result, for a report without any page.
    int pageFlags = -1;
    QPointer<TpdReportColumnList> columns;

    QPointer<TDMSession> dataSession;
    bool dataSessionChosen = false;
    QString connectionError;

    // The position in each vector is the query number, which registerQuery enforces.
    std::vector<Registered> queries;
    std::vector<Registered> details;
    // These two lists run in order of registration, with main and detail scripts mixed: Setup puts
    // main 0 first, then detail 0 if it exists, then the numbered ones.
    QStringList scriptPaths;
    QStringList datasetNames;

    QList<Variable> variables;
    QString lastSql;
};

TReportPattern::TReportPattern(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
}

TReportPattern::~TReportPattern()
{
    // Both lists may have been deleted by their session already; the pointers are then null and
    // delete does nothing.
    delete d->columns.data();
    delete d->list.data();
}

void TReportPattern::SetTreeNode(TpdTree *node)
{
    d->node = node;
}

TpdTree *TReportPattern::TreeNode() const
{
    return d->node.data();
}

void TReportPattern::SetReportCode(const QString &code)
{
    d->code = code;
}

QString TReportPattern::ReportCode() const
{
    return d->code;
}

void TReportPattern::SetSession(TDMSession *session)
{
    d->session = session;
    d->sessionSet = true;
}

TDMSession *TReportPattern::Session() const
{
    return d->sessionSet ? d->session.data() : MainSession();
}

void TReportPattern::SetFormClassName(const QString &name)
{
    d->formClassName = name;
}

QString TReportPattern::FormClassName() const
{
    return d->formClassName;
}

TpdReportInfoList *TReportPattern::GetReportList()
{
    if (!d->list)
        d->list = TpdReportInfoList::Create(Session(), GetReportsListPath(Session()));
    return d->list.data();
}

TpdReportInfo *TReportPattern::GetReportInfo()
{
    if (d->infoSought)
        return d->info;
    // Set before the search, so that a report not found is remembered too and the tray hint
    // appears once, not at every call.
    d->infoSought = true;
    TpdReportInfoList *list = GetReportList();
    const QString title = QStringLiteral("Ошибка");
    // The first letter of "Oтчет" is the Latin O, as the installation's hints have it.
    const QString report = QStringLiteral("Oтчет ");
    if (TpdTree *node = d->node.data()) {
        // Entries for tree nodes carry the negated node number as their id: node 15 looks for -15.
        // With a node set, the report code is not tried at all.
        d->info = list->FindByID(TObjectID::fromInt(-node->Num()));
        if (!d->info) {
            ShowTrayHint(title, report + node->Name() + QLatin1Char('(') + node->Form() + QLatin1Char(')')
                                    + QStringLiteral(" не настроен"), TBalloonIcon::Error);
        }
        return d->info;
    }
    // The code is matched against the report codes first and against the form names only when that
    // fails.
    d->info = list->FindByKod(d->code);
    if (!d->info)
        d->info = list->FindByFormName(d->code);
    if (!d->info)
        ShowTrayHint(title, report + d->code + QStringLiteral(" не настроен"), TBalloonIcon::Error);
    return d->info;
}

quint8 TReportPattern::GetPageFlags()
{
    if (d->pageFlags < 0) {
        const TpdReportInfo *info = GetReportInfo();
        // Only the value 1 switches a page on. A report with a grid and a chart gets 0x02 | 0x08 =
        // 0x0A; one that is not configured gets 0, and that result is kept as well.
        int flags = 0;
        if (info) {
            if (info->IsGrid() == 1)
                flags |= 0x02;
            if (info->IsReport() == 1)
                flags |= 0x04;
            if (info->IsChart() == 1)
                flags |= 0x08;
            if (info->IsWeb() == 1)
                flags |= 0x10;
            if (info->IsPivotGrid() == 1)
                flags |= 0x20;
        }
        d->pageFlags = flags;
    }
    return quint8(d->pageFlags);
}

void TReportPattern::Setup()
{
    const TpdReportInfo *info = GetReportInfo();
    // Abort has to leave the method by an exception, since the steps below rely on the entry.
    if (!info)
        Abort(QStringLiteral("Отчет не настроен"));
    // Every instance, the hidden print and export ones too, runs on the report's own data
    // session, so that a report of the reports session never reads the main database.
    d->dataSession = ChooseDataSession(info, Session(), &d->connectionError);
    // Set even when no session was obtained, so that DataSession then returns null and does not
    // fall back to the pattern's own session. Setup goes on after the message; the missing
    // connection is raised when a query runs.
    d->dataSessionChosen = true;
    if (!d->connectionError.isEmpty())
        ShowMessage(d->connectionError);
    AddQuery(0);
    AddDetailQuery(0);
    // Numbers must follow without a gap: with scripts 1, 2 and 4 present, the loop ends at 3 and 4
    // is never registered. Without detail script 0 the detail loop ends at once.
    for (int n = 1; AddQuery(n); ++n) {
    }
    for (int n = 1; AddDetailQuery(n); ++n) {
    }
}

TDMSession *TReportPattern::DataSession() const
{
    return d->dataSessionChosen ? d->dataSession.data() : Session();
}

QString TReportPattern::ConnectionError() const
{
    return d->connectionError;
}

QString TReportPattern::ReportRoot() const
{
    return BundleMode() ? QString() : ReportsFolder() + Backslash;
}

// For folder F, form Rep and detail query 2 the path is the root, then F\Rep\Rep_detail.sql, the
// suffix of the data session and "2". The forms differ only for an empty folder name: the one for
// running leaves its backslash out, the one for registration keeps it.
QString TReportPattern::QueryScriptPath(int number, bool detail, bool forRun)
{
    const TpdReportInfo *info = GetReportInfo();
    if (!info)
        return QString();
    QString path = ReportRoot();
    if (!forRun || !info->FolderName().isEmpty())
        path += info->FolderName() + Backslash;
    path += info->FormName() + Backslash + info->FormName() + (detail ? QStringLiteral("_detail.sql") : QStringLiteral(".sql"))
            + QueryScriptSuffix(DataSession());
    if (number > 0)
        path += QString::number(number);
    return path;
}

bool TReportPattern::AddQuery(int number)
{
    return registerQuery(number, false);
}

bool TReportPattern::AddDetailQuery(int number)
{
    return registerQuery(number, true);
}

bool TReportPattern::registerQuery(int number, bool detail)
{
    std::vector<Registered> &list = detail ? d->details : d->queries;
    // Only the next free number is accepted, so a repeated or skipped number returns false and the
    // vector index stays equal to the query number.
    if (number != int(list.size()))
        return false;
    const QString path = QueryScriptPath(number, detail, false);
    if (path.isEmpty())
        return false;
    // Main query 0 is registered even without its file; the missing file is then reported when the
    // query runs. The others exist only if their script does.
    if ((detail || number > 0) && !FileExistsEx(path, true))
        return false;
    Registered r;
    r.path = path;
    // The names are SQLDataset, SQLDataset1 and so on, and SQLDatasetDetail, SQLDatasetDetail1 for
    // the details; DatasetByName finds the queries by them.
    r.datasetName = (detail ? QStringLiteral("SQLDatasetDetail") : QStringLiteral("SQLDataset"))
                    + (number > 0 ? QString::number(number) : QString());
    auto *sql = qobject_cast<TSQLSession *>(DataSession());
    if (sql && sql->Connected())
        r.query.reset(sql->NewQuery());
    d->scriptPaths << r.path;
    d->datasetNames << r.datasetName;
    list.push_back(std::move(r));
    return true;
}

bool TReportPattern::RunQuery(int number, bool fromEditor)
{
    return runQuery(number, false, fromEditor);
}

bool TReportPattern::RunDetailQuery(int number, bool fromEditor)
{
    return runQuery(number, true, fromEditor);
}

bool TReportPattern::runQuery(int number, bool detail, bool fromEditor)
{
    const QString path = QueryScriptPath(number, detail, true);
    // A missing detail script is no error: listeners are told to hide the level and the run counts
    // as done. This must precede the number check, because such a detail query was never
    // registered.
    if (detail) {
        const bool exists = FileExistsEx(path, true);
        Q_EMIT DetailLevelVisibleChanged(exists);
        if (!exists)
            return true;
    }
    const std::vector<Registered> &list = detail ? d->details : d->queries;
    if (number < 0 || number >= int(list.size()))
        throw EFWError(QStringLiteral("Запрос ") + QString::number(number) + QStringLiteral(" отчета не зарегистрирован"));
    TSDQuery *query = list.at(size_t(number)).query.get();
    auto *session = qobject_cast<TSQLSession *>(DataSession());
    // The query is tested as well as the session: one registered without a connection has no query
    // object, even if the session has connected since.
    if (!query || !session || !session->Connected()) {
        throw EFWError(d->connectionError.isEmpty() ? QStringLiteral("Ошибка подключения: нет соединения с базой данных")
                                                    : d->connectionError);
    }
    QString text;
    // Text from the editor replaces the file, so a main script not yet saved can run; the path
    // still identifies it in errors and in the monitor.
    if (fromEditor && EditorText) {
        text = EditorText();
    } else {
        if (!FileExistsEx(path, true))
            throw EFWError(fileNotFound(path));
        text = NamedTextDecoded(path);
    }
    // Evaluating the script refills the variables, so it must come before BindVariables, which
    // takes its values from them. The text is stored before execution, so LastSQL also shows a
    // statement that fails.
    const QString sql = EvalScriptText(path, text);
    d->lastSql = sql;

    TSQLParams params;
    BindVariables(sql, params);
    session->BeforeExecute();
    NotifySQLMonitor(session, sql, path);
    try {
        session->ExecSQL(query, sql, &params, nullptr);
    } catch (const EFWError &e) {
        // The monitor hears of the statement before it runs and, on failure, gets the error text
        // under the same path.
        NotifySQLMonitor(session, e.message(), path);
        // The session's database error window has shown the failure when it ended in the
        // abort; otherwise the user learns of it here, as of the framework's other errors.
        const auto *kind = dynamic_cast<TSDSession *>(session);
        if (dynamic_cast<const EAbort *>(&e) && kind && kind->ErrorHook() && !kind->QuietErrors)
            Abort(e.message());
        // A new EFWError is thrown instead of the caught object, so an abort that no window has
        // shown becomes an ordinary error.
        throw EFWError(e.message());
    }
    return true;
}

QString TReportPattern::EvalScriptFile(const QString &path)
{
    if (!FileExistsEx(path, true))
        throw EFWError(fileNotFound(path));
    return EvalScriptText(path, NamedTextDecoded(path));
}

// The script's result text is the product: for a query script, the SQL to execute. A compile error
// carries the path and the position, while Execute runs only after a successful compile.
QString TReportPattern::EvalScriptText(const QString &path, const QString &text)
{
    TFWScript script;
    PrepareScript(script, path, text);
    if (!script.Compile()) {
        throw EFWError(script.ErrorMessage() + QStringLiteral("\r\n") + QStringLiteral("File: ") + path
                       + QStringLiteral(" Position: ") + script.ErrorPos());
    }
    script.Execute();
    return script.ResultText();
}

QString TReportPattern::LastSQL() const
{
    return d->lastSql;
}

// A name already present is overwritten in place, so the last value wins and the order stays. The
// comparison respects case here, whereas BindVariables ignores it.
void TReportPattern::AddVariable(const QString &name, const QString &type, const QVariant &value, const QVariant &bound)
{
    for (Variable &v : d->variables) {
        if (v.name == name) {
            v.type = type;
            v.value = value;
            v.bound = bound;
            return;
        }
    }
    d->variables.append({name, type, value, bound});
}

QStringList TReportPattern::VariableNames() const
{
    QStringList names;
    for (const Variable &v : std::as_const(d->variables))
        names << v.name;
    return names;
}

QString TReportPattern::VariableType(const QString &name) const
{
    for (const Variable &v : std::as_const(d->variables))
        if (v.name == name)
            return v.type;
    return QString();
}

QVariant TReportPattern::VariableValue(const QString &name) const
{
    for (const Variable &v : std::as_const(d->variables))
        if (v.name == name)
            return v.value;
    return QVariant();
}

void TReportPattern::AddScriptVariables()
{
    // The hook receives the pattern and is expected to fill it through AddVariable; without a hook
    // nothing is added.
    if (OnAddScriptVariables)
        OnAddScriptVariables(*this);
}

void TReportPattern::AddWebVariables()
{
    if (OnAddWebVariables)
        OnAddWebVariables(*this);
}

void TReportPattern::SetReportVariables()
{
    if (OnSetReportVariables)
        OnSetReportVariables(*this);
}

TpdReportColumnList *TReportPattern::GetColumnList()
{
    if (!d->columns) {
        const TpdReportInfo *info = GetReportInfo();
        if (!info)
            return nullptr;
        // The column file sits beside the scripts under the form name. It is read once, through
        // the pattern's own session and not the data session.
        const QString path = ReportRoot() + info->FolderName() + Backslash + info->FormName() + Backslash
                             + info->FormName() + QStringLiteral(".column");
        d->columns = TpdReportColumnList::Create(Session(), path);
        d->columns->SortByNum();
    }
    return d->columns.data();
}

QString TReportPattern::userFolder()
{
    const QString formFolder = GetFormFolder(Session());
    // The base folder must exist already; only the levels below it, "Form", the user name and the
    // form name, go through EnsureSubFolder.
    if (formFolder.isEmpty() || !QDir(NamedTextLocalPath(formFolder)).exists())
        throw EFWError(QStringLiteral("Не задана директория ") + formFolder);
    const TpdReportInfo *info = GetReportInfo();
    const TDMSession *session = Session();
    QString folder = EnsureSubFolder(formFolder, QStringLiteral("Form"));
    folder = EnsureSubFolder(folder, session ? session->UserName : QString());
    return EnsureSubFolder(folder, info ? info->FormName() : QString());
}

QString TReportPattern::GetGridSettingsPath(const QString &sheet)
{
    return userFolder() + Backslash + sheet + QStringLiteral(".grid");
}

QString TReportPattern::GetSettingsListPath()
{
    return userFolder() + QStringLiteral("\\Settings.list");
}

TReportTemplate TReportPattern::FindTemplate(const QString &templatePath, const QString &suffix)
{
    TReportTemplate result;
    const TpdReportInfo *info = GetReportInfo();
    if (!info)
        return result;
    const bool isBin = info->IsBin() == 1;
    // The root below is filled in exactly when this is false, so bundle names stay relative and
    // disk paths start at the reports folder. A report marked IsBin is looked for in the bundle
    // whatever the mode.
    const bool inBundle = isBin || (BundleMode() && !TemplatesOnDisk());
    QString root;
    if (!isBin && (!BundleMode() || TemplatesOnDisk()))
        root = ReportsFolder() + Backslash;
    const QString stem = info->FrfPath().isEmpty() ? info->FormName() : info->FrfPath();
    const QString folder = root + info->FolderName() + Backslash + info->FormName() + Backslash + stem;
    const auto exists = [&](const QString &path) {
        return inBundle ? ZelmarBin().Exists(path) : QFile::exists(NamedTextLocalPath(path));
    };
    const auto take = [&](const QString &path) {
        result.Found = true;
        result.Path = path;
        result.FromBundle = inBundle;
        result.Text = inBundle ? ZelmarBin().GetText(path) : readFile(path);
        return result;
    };

    QStringList own;
    // The candidates go from the most specific to the plainest. With suffix S and node filter N
    // they end in stemS.fr3, stemN.fr3 and stem.fr3; a given template path replaces the first of
    // them.
    own << SingleFirstDoubledBackslash(templatePath.isEmpty() ? folder + suffix + QStringLiteral(".fr3") : templatePath);
    if (const TpdTree *node = d->node.data())
        own << SingleFirstDoubledBackslash(folder + node->FilterName() + QStringLiteral(".fr3"));
    own << SingleFirstDoubledBackslash(folder + QStringLiteral(".fr3"));
    for (const QString &path : std::as_const(own)) {
        if (exists(path))
            return take(path);
        // Keeps the last path tried, so that when no template is found the result still names the
        // plain one.
        result.Path = path;
    }
    // The last resort is a template shared by form class, by default TFormBaseReportPattern.fr3,
    // looked up without the reports folder in front.
    const QString byClass = d->formClassName + QStringLiteral(".fr3");
    if (exists(byClass))
        return take(byClass);
    return result;
}

const QStringList &TReportPattern::ScriptPaths() const
{
    return d->scriptPaths;
}

const QStringList &TReportPattern::DatasetNames() const
{
    return d->datasetNames;
}

int TReportPattern::QueryCount() const
{
    return int(d->queries.size());
}

int TReportPattern::DetailQueryCount() const
{
    return int(d->details.size());
}

TSDQuery *TReportPattern::Query(int number) const
{
    // Null stands both for an unknown number and for a query registered without a connection.
    return number >= 0 && number < int(d->queries.size()) ? d->queries.at(size_t(number)).query.get() : nullptr;
}

TSDQuery *TReportPattern::DetailQuery(int number) const
{
    return number >= 0 && number < int(d->details.size()) ? d->details.at(size_t(number)).query.get() : nullptr;
}

TSDQuery *TReportPattern::DatasetByName(const QString &name) const
{
    // Main queries are searched before details; a match without a query object returns null and
    // ends the search.
    for (const auto *list : {&d->queries, &d->details}) {
        for (const Registered &r : *list) {
            if (r.datasetName.compare(name, Qt::CaseInsensitive) == 0)
                return r.query.get();
        }
    }
    return nullptr;
}

void TReportPattern::PrepareScript(TFWScript &script, const QString &path, const QString &text, bool onlyWeb)
{
    // The variables are rebuilt for each script. The hooks run in a fixed order, so for equal
    // names the report's values replace the web ones, and those the script ones. With onlyWeb just
    // the web hook runs.
    d->variables.clear();
    if (!onlyWeb)
        AddScriptVariables();
    AddWebVariables();
    if (!onlyWeb)
        SetReportVariables();
    script.SetText(text);
    script.SetSourceName(path);
    for (const Variable &v : std::as_const(d->variables))
        script.AddVariable(v.name, v.type, v.value);
}

void TReportPattern::BindVariables(const QString &sql, TSQLParams &params) const
{
    // Values reach the statement as parameters: every ":NAME" that names a variable.
    for (const QString &name : TSDQuery::ParseParamNames(sql)) {
        // The first variable that matches without regard to case is taken. A parameter name
        // without a variable is not added to params here.
        for (const Variable &v : std::as_const(d->variables)) {
            if (v.name.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            // A valid bound value goes without a type name, so its own QVariant type decides: a
            // QDate is bound as a date, whatever type the script sees.
            if (v.bound.isValid())
                BindReportVariable(params, name, QString(), v.bound);
            else
                BindReportVariable(params, name, v.type, v.value);
            break;
        }
    }
}

void BindReportVariable(TSQLParams &params, const QString &name, const QString &type, const QVariant &value)
{
    TSQLParam *p = params.Add(name);
    // String is the starting type and stays for whatever the cases below do not change, numbers
    // included, whose value is still passed as a number. A boolean becomes 1 or 0. The number
    // 45000 with the type TDateTime is marked as date and time.
    p->DataType = TFieldType::String;
    p->Value = value;
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        p->Value = value.toBool() ? 1 : 0;
        break;
    case QMetaType::QDate:
        p->DataType = TFieldType::Date;
        break;
    case QMetaType::QTime:
        p->DataType = TFieldType::Time;
        break;
    default:
        // A day number: the database takes it as a date and time, never as a float.
        if (type.compare(QLatin1String("TDateTime"), Qt::CaseInsensitive) == 0)
            p->DataType = TFieldType::DateTime;
        break;
    }
}
