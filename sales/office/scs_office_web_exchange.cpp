// The ticket office's scheduled exchange with the central web service and the file system.
#include "scs_office_web_exchange.h"

#include <sales/model/scs_pd_common.h>
#include <sales/model/scs_pd_sale_excel.h>

#include <flow/exchange/flow_exchange_queue.h>
#include <flow/exchange/flow_mail_export.h>
#include <flow/exchange/flow_service_xml.h>
#include <flow/exchange/flow_std_procs.h>
#include <flow/flow_factory.h>
#include <flow/scheduled/flow_update_procs.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_folders.h>
#include <core/base/fw_tray.h>
#include <core/base/fw_xml.h>
#include <core/model/dmobject.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_object.h>
#include <core/sql/sql_params.h>
#include <core/system/sys_common_zip.h>
#include <core/system/sys_pd_user_group.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_excel_import.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <libxml/xpath.h>

#include <memory>

namespace {

// The titles serve twice: as captions at registration and as headings of the notices. They are
// UTF-8 bytes, so they must go through QString::fromUtf8 before they are shown.
const char *const TitleSendTickets = "Отправка билетов на сервис";
const char *const TitlePrepare = "Формирование файла для отправки билетов";
const char *const TitleWebSales = "Загрузка данных по интернет продаже";
// The maker's web address in the comment of a prepared ticket file.
const char *const MakerSite = "https://zelmar.example";
// A script file larger than this is no exchange script.
constexpr qint64 ScriptFileLimit = 4 * 1024 * 1024;

// The hook lives in a function-local static, so it is built on first use and starts empty. The
// returned reference lets SetScsSupportMailHook replace it in place.
TScsSupportMailHook &supportMailHook()
{
    static TScsSupportMailHook hook;
    return hook;
}

// The suffix is glued on without a dot: for a TSDIBSession ".sql" becomes ".sqlib" and ".prepare"
// becomes ".prepareib"; for other sessions the ending is "ora". The class is asked by name, so its
// header is not needed here.
QString scriptSuffix(TDMSession *session)
{
    return session->inherits("TSDIBSession") ? QStringLiteral("ib") : QStringLiteral("ora");
}

// A folder is known by the name of its setting, not by a path, so each run looks up the current
// path. supportArchive is used only by SendTicketsFilesbyMail; ZipTicketsFiles names its archives
// by time stamp.
struct TFeedFolder
{
    const char *key;
    const char *supportArchive;
};
// Both folder procedures walk this table, so a new row takes effect in both of them at once.
const TFeedFolder FeedFolders[] = {
    {"PATH_AIR_AMADEUS", "amadeus_air.zip"},
    {"PATH_XML_SIRENA", "sirena_xml.zip"},
    {"PATH_XML_AMADEUS", "amadeus_xml.zip"},
    {"PATH_FILE_GALILEO", "galileo_mir.zip"},
    {"SABRE_DIRECTORY", "sabre_files.zip"},
};

// A missing file also ends in the exception: its size is 0, which passes the limit, and then
// open() fails. The caller therefore never gets an empty text in place of a script that could not
// be read.
QString readScript(const QString &path)
{
    QFile file(path);
    if (file.size() > ScriptFileLimit || !file.open(QIODevice::ReadOnly))
        throw EFWError(QStringLiteral("Ошибка чтения файла ") + path);
    return QString::fromUtf8(file.read(ScriptFileLimit));
}

// The script variables that the service's flight list gives; they also reach the scripts' SQL
// as the bound parameters :VarCount and :ParamsList.
struct TScriptVars
{
    int varCount = 0;
    QString paramsList;
    // values() and names() are handed over as two parallel lists and must keep the same order: the
    // count first, then the list.
    QVariant values() const { return QVariantList {varCount, paramsList}; }
    static QVariant names()
    {
        return QStringList {QStringLiteral("VarCount"), QStringLiteral("ParamsList")};
    }
};

// Turns the flight list into the two script variables. If the list is empty, the XPath is blank,
// or the expression yields something other than nodes, the result stays 0 and an empty text, and
// the scripts still run with those. Only an expression that cannot be evaluated raises an error
// here.
TScriptVars scriptVars(TDMSession *session, const QString &url, const QString &xpath)
{
    TScriptVars vars;
    const QString flights = GetServiceFlights(session, url);
    if (flights.isEmpty() || xpath.trimmed().isEmpty())
        return vars;
    XmlDocumentPtr doc = XmlLoadFromText(flights.toUtf8());
    // The context points into the document and the result points at its nodes. Declared in this
    // order, they are freed in reverse: result, context, document. Moving the document below them
    // would leave dangling pointers.
    std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> context(
        xmlXPathNewContext(doc.get()), &xmlXPathFreeContext);
    std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> found(
        xmlXPathEvalExpression(
            reinterpret_cast<const xmlChar *>(xpath.toUtf8().constData()), context.get()),
        &xmlXPathFreeObject);
    if (!found)
        throw EFWError(QStringLiteral("Неверное выражение XPath: ") + xpath);
    // An expression such as count(//a) evaluates to a number rather than a node set, and an empty
    // selection may have no node table at all; both leave the variables at their defaults.
    if (found->type != XPATH_NODESET || !found->nodesetval)
        return vars;
    QStringList lines;
    for (int i = 0; i < found->nodesetval->nodeNr; ++i) {
        // The list takes the text of the direct child elements, not of the selected node itself.
        // Whitespace and comments between the elements are skipped, since they are nodes of other
        // types.
        for (xmlNodePtr child = found->nodesetval->nodeTab[i]->children; child;
             child = child->next) {
            if (child->type != XML_ELEMENT_NODE)
                continue;
            // libxml allocates this text for the caller, so it must be released with xmlFree after
            // the copy into a QString.
            xmlChar *text = xmlNodeGetContent(child);
            lines << QString::fromUtf8(reinterpret_cast<const char *>(text));
            xmlFree(text);
        }
    }
    // The count is of selected nodes, not of lines: two nodes with three child elements each give
    // varCount 2 and a paramsList of six lines.
    vars.varCount = found->nodesetval->nodeNr;
    vars.paramsList = lines.join(QLatin1Char('\n'));
    return vars;
}

// The "Result" SQL text of a script run with the variables.
QString scriptResult(TDMSession *session, const QString &path, const TScriptVars &vars)
{
    QString sql;
    OpenSQLTemplateText(session, &TpdUserGroup::staticMetaObject, true, {}, vars.values(),
        TScriptVars::names(), readScript(path), &sql);
    return sql;
}

// Runs an SQL text on the session with the variables bound by name (a text without them binds
// nothing); null for an empty text.
TSDQuery *runSql(
    TDMSession *session, const QString &sql, const QString &source, const TScriptVars &vars)
{
    // A script may yield no text when there is nothing to do, so callers that read rows must test
    // the returned pointer first.
    if (sql.trimmed().isEmpty())
        return nullptr;
    // TpdUserGroup serves only as a way to a mapper that can run SQL on this session; the text
    // itself need not concern user groups.
    auto *mapper = qobject_cast<TSQLObjectBase *>(
        GetDMObject(session, &TpdUserGroup::staticMetaObject, false));
    if (!mapper)
        throw EFWError(QStringLiteral("TpdUserGroup: no SQL mapper"));
    TSQLParams params;
    TSQLParam *count = params.Add(QStringLiteral("VarCount"));
    count->DataType = TFieldType::Integer;
    count->Value = vars.varCount;
    TSQLParam *list = params.Add(QStringLiteral("ParamsList"));
    list->DataType = TFieldType::String;
    list->Value = vars.paramsList;
    return mapper->OpenSQLWithParams(sql, source, params, nullptr);
}

// Runs a script and then its "Result".
TSDQuery *runScript(TDMSession *session, const QString &path, const TScriptVars &vars)
{
    // Two steps on one set of variables: the template is expanded with them, then the resulting
    // text is run with the same values bound as parameters. The path goes along as the source
    // name.
    return runSql(session, scriptResult(session, path, vars), path, vars);
}

// The failure notice of the two sending procedures, then the silent abort.
[[noreturn]] void reportFailure(TDMSession *session, TObjectID userId, const char *title,
    const QString &file, const std::exception &e, const QString &userPrefix)
{
    // The rollback comes first so that the commit below, which stores the user's message, cannot
    // also keep the half-done work of the failed run.
    session->Rollback();
    // A plain abort is passed on without a notice.
    if (IsPlainAbort(e))
        throw EAbort();
    const QString message = RoutineErrorText(e);
    NotifySQLMonitor(session, message, file);
    // Without a user there is nobody to address a message to, so the error appears in the tray.
    // With a user it is stored through the session and needs its own commit.
    if (userId.isNull()) {
        ShowTrayHint(
            QString::fromUtf8(title), QStringLiteral("Ошибка ") + message, TBalloonIcon::Error);
    } else {
        SendUserMessage(
            QString::fromUtf8(title), userPrefix + message, 1, TDateTime::now(), userId);
        session->Commit();
    }
    throw EAbort();
}

// One XML file of rows by the column rules of the prepared ticket file.
class TTicketXmlBuilder
{
public:
    explicit TTicketXmlBuilder(const QString &rootName)
        : m_doc(XmlNewDocument())
    {
        // Node creation does not check names, so a bad one would give a file that no parser
        // accepts. The root name comes from query data, and an empty value is refused here as
        // well.
        if (xmlValidateName(reinterpret_cast<const xmlChar *>(rootName.toUtf8().constData()), 0)
            != 0)
            throw EFWError(
                QStringLiteral("Недопустимое имя элемента \"") + rootName + QLatin1Char('"'));
        m_root = xmlNewDocNode(m_doc.get(), nullptr,
            reinterpret_cast<const xmlChar *>(rootName.toUtf8().constData()), nullptr);
        m_current = m_root;
    }
    // Comments are attached to the document before the root is, so they stand above the root in
    // the file, in the order they were added.
    void addComment(const QString &text)
    {
        xmlAddChild(XmlDocumentNode(m_doc.get()),
            xmlNewDocComment(
                m_doc.get(), reinterpret_cast<const xmlChar *>(text.toUtf8().constData())));
    }
    void addRow(const QStringList &names, const QVariantList &values)
    {
        // Column 0 is skipped because it carries the root element's name, taken from the first row
        // only. The remaining columns keep their query index, which the _ROOT mark has to match.
        for (int i = 1; i < names.size(); ++i)
            addColumn(i, names.at(i), values.at(i).toString());
    }
    void save(const QString &path)
    {
        // The root joins the document only now, after the comments. Attached earlier, it would
        // come before them in the output.
        xmlDocSetRootElement(m_doc.get(), m_root);
        // The declaration as the exchange's peers know it, then the comments and the root.
        QByteArray text("<?xml version = '1.0' encoding='utf-8'?>\n");
        // Each top-level node is dumped on a line of its own, without reformatting. Dumping node
        // by node leaves out libxml's own declaration, so the one written above is the only one.
        for (xmlNodePtr node = m_doc->children; node; node = node->next) {
            std::unique_ptr<xmlBuffer, decltype(&xmlBufferFree)> buffer(
                xmlBufferCreate(), &xmlBufferFree);
            xmlNodeDump(buffer.get(), m_doc.get(), node, 0, 0);
            text += QByteArray(reinterpret_cast<const char *>(xmlBufferContent(buffer.get())),
                xmlBufferLength(buffer.get()));
            text += '\n';
        }
        // QSaveFile writes to a temporary file and replaces the target on commit, so a failed
        // write leaves an earlier file of that name untouched.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
            throw EFWError(QStringLiteral("Не удалось записать файл ") + path + QStringLiteral(": ")
                + file.errorString());
    }

private:
    xmlNodePtr element(xmlNodePtr parent, const QString &name)
    {
        if (xmlValidateName(reinterpret_cast<const xmlChar *>(name.toUtf8().constData()), 0) != 0)
            throw EFWError(
                QStringLiteral("Недопустимое имя элемента \"") + name + QLatin1Char('"'));
        return xmlNewChild(
            parent, nullptr, reinterpret_cast<const xmlChar *>(name.toUtf8().constData()), nullptr);
    }
    // Handles one cell by the mark in its column name: _ROOTn opens a record, _CHILDn opens or
    // reselects a nested element, and an unmarked column is written into the current element.
    // Unmarked columns ahead of the first mark are dropped, because m_writing starts as false.
    void addColumn(int position, const QString &name, const QString &value)
    {
        // The number is the column's own index: at position 3 the mark is "_ROOT3", and "X_ROOT3"
        // gives the element X. The same name at another position would not be taken for a record
        // column.
        const QString rootMark = QStringLiteral("_ROOT") + QString::number(position);
        const int child = name.indexOf(QLatin1String("_CHILD"));
        if (name.contains(rootMark)) {
            // The same record goes on in this row. Writing stops so that its plain columns are not
            // repeated, until a child column in the row turns it on again.
            if (!m_rootValue.isNull() && value == m_rootValue) {
                m_writing = false;
                return;
            }
            m_current = element(m_root, QString(name).remove(rootMark));
            // A new record forgets the children of the previous one; otherwise an equal child
            // value would attach data to the old record's element.
            m_levels = {m_current};
            m_childValues.clear();
            m_rootValue = value;
            m_writing = true;
        } else if (child >= 0) {
            // level n hangs under level n - 1, the record element being level 0
            const int level = qMax(1, name.mid(child + 6).toInt());
            const QString elementName = name.left(child);
            // An element is opened when its level is not open yet or its value has changed. An
            // equal value selects the element already open at that level, and the columns that
            // follow are added to it.
            if (m_childValues.size() < level || m_childValues.at(level - 1) != value) {
                // Closing a level closes the deeper ones too. With levels 1 and 2 open, a new
                // value at level 1 removes both, so the next level 2 column starts afresh under
                // the new element.
                while (m_childValues.size() >= level) {
                    m_childValues.removeLast();
                    m_levels.removeLast();
                }
                xmlNodePtr parent = m_levels.isEmpty() ? m_root : m_levels.last();
                // Fills skipped levels with the nearest open element. If level 3 comes when only
                // level 1 is open, level 2 stands for the level 1 element and the new element
                // hangs directly under it.
                while (m_childValues.size() < level - 1) {
                    m_childValues << QString();
                    m_levels << parent;
                }
                m_current = element(parent, elementName);
                m_childValues << value;
                m_levels << m_current;
            } else {
                m_current = m_levels.at(level);
            }
            m_writing = true;
        } else if (m_writing) {
            const int cdata = name.indexOf(QLatin1String("_CDATA"));
            // CDATA keeps markup characters of the value as they are instead of escaping them. The
            // mark is cut from the name before the element is made.
            if (cdata >= 0) {
                xmlNodePtr node = element(m_current, QString(name).remove(QLatin1String("_CDATA")));
                const QByteArray bytes = value.toUtf8();
                xmlAddChild(node,
                    xmlNewCDataBlock(m_doc.get(),
                        reinterpret_cast<const xmlChar *>(bytes.constData()), int(bytes.size())));
            } else {
                XmlAddChildText(m_current, name, value);
            }
        }
    }

    XmlDocumentPtr m_doc;
    // It stays outside the document while rows are added and is attached in save().
    xmlNodePtr m_root = nullptr;
    // The element that unmarked columns are written to: the record itself, or the child opened or
    // selected last.
    xmlNodePtr m_current = nullptr;
    // the record element (level 0) and the element of each child level
    QList<xmlNodePtr> m_levels;
    // Entry n - 1 holds the value that opened level n. Within a record this list is one shorter
    // than m_levels, and the two must be changed together.
    QStringList m_childValues;
    // Null until the first record, so that a first record with an empty value is still opened.
    QString m_rootValue;
    bool m_writing = false;
};

} // namespace

// Never answers null: the procedures may use the session straight away, and a missing one ends the
// run with a readable error.
TDMSession *ScsExchangeSession()
{
    TDMSession *session = SecondSession();
    if (!session)
        throw EFWError(QStringLiteral("Второй сеанс базы данных не открыт"));
    return session;
}

// Settings are read through the main session; without one (tests of one session) through the
// given one.
TDMSession *ScsSettingsSession(TDMSession *session)
{
    return MainSession() ? MainSession() : session;
}

QString ScsStamp()
{
    // Year first and fixed widths make the names sort in time order, and no character in it is
    // barred from file names. The resolution is one second.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd_hh_mm_ss"));
}

// A folder setting with its closing separator; doubled separators collapse to one.
QString ScsWithSlash(const QString &folder)
{
    // The explicit replacement is needed because fromNativeSeparators converts backslashes only on
    // Windows.
    QString text
        = QDir::fromNativeSeparators(QString(folder).replace(QLatin1Char('\\'), QLatin1Char('/')));
    // One pass is not enough for longer runs: "a////b" becomes "a//b" first and "a/b" on the
    // second pass.
    while (text.contains(QLatin1String("//")))
        text.replace(QLatin1String("//"), QLatin1String("/"));
    // An empty folder comes out as "/", so callers must test the setting itself for emptiness, not
    // this result.
    return text.endsWith(QLatin1Char('/')) ? text : text + QLatin1Char('/');
}

// The previous hook is returned so that a caller can put it back afterwards.
TScsSupportMailHook SetScsSupportMailHook(TScsSupportMailHook hook)
{
    TScsSupportMailHook old = std::move(supportMailHook());
    supportMailHook() = std::move(hook);
    return old;
}

QString ScsDefaultSupportMail()
{
    return QStringLiteral("support@zelmar.example");
}

// Failures do not leave this function: they are shown in the tray and the answer is an empty text.
// PrepareSendTickets therefore goes on with 0 and an empty list when the service is down.
QString GetServiceFlights(TDMSession *session, const QString &url)
{
    try {
        const TServiceCredentials credentials = ServiceCredentialsOfUser(session);
        QString answer;
        QString number;
        GetServiceXmlData(url)->GetData(
            credentials.login, credentials.password, QStringLiteral("GetFlights"), answer, number);
        // An answer counts as good only if GetXmlErrorText gives it back unchanged and the word
        // "error" appears nowhere in it.
        const QString error = GetXmlErrorText(answer);
        if (error != answer || answer.contains(QLatin1String("error")))
            throw EFWError(error);
        return answer;
    } catch (const std::exception &e) {
        ShowTrayHint(QStringLiteral("Список рейсов"),
            QStringLiteral("Ошибка получения списка рейсов.\r\n") + RoutineErrorText(e),
            TBalloonIcon::Error);
        return QString();
    }
}

// Packs each configured feed folder into its named archive and then hands the support address to
// the hook. Without a hook the archives are still made, and the answer is the same.
int SendTicketsFilesbyMail(
    const QString &, const QString &, const QString &, TObjectID, TObjectID, int)
{
    TDMSession *settings = ScsSettingsSession(ScsExchangeSession());
    const QString password = GetUserOrGlobalConstValue(settings, QStringLiteral("SN"));
    for (const TFeedFolder &feed : FeedFolders) {
        const QString folder = GetUserOrGlobalConstValue(settings, QLatin1String(feed.key));
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            continue;
        // The archive is placed in the very folder it packs, and a folder that already has one is
        // passed over. To pack newer files, the old archive must be removed first.
        const QString archive = ScsWithSlash(folder) + QLatin1String(feed.supportArchive);
        // the archive of an earlier run stays as it is
        if (QFileInfo::exists(archive))
            continue;
        ZipFiles(archive, folder, QStringLiteral("*.*"), password, false);
    }
    QString address = GetScsSupportMail(settings).trimmed();
    if (address.isEmpty())
        address = ScsDefaultSupportMail();
    if (supportMailHook())
        supportMailHook()(address, QStringLiteral("tickets"));
    return true;
}

// Packs what lies in the "Archive" subfolder of each feed folder into a stamped file under
// "Archive/Zip". Folders without a setting, without that subfolder or without files are skipped.
int ZipTicketsFiles(const QString &, const QString &, const QString &, TObjectID, TObjectID, int)
{
    TDMSession *settings = ScsSettingsSession(ScsExchangeSession());
    for (const TFeedFolder &feed : FeedFolders) {
        const QString folder = GetUserOrGlobalConstValue(settings, QLatin1String(feed.key));
        if (folder.isEmpty())
            continue;
        const QString archive = ScsWithSlash(folder) + QStringLiteral("Archive/");
        if (!QFileInfo(archive).isDir())
            continue;
        QStringList files;
        // Only files directly in the folder are taken, so the Zip subfolder and earlier archives
        // in it are not packed again.
        for (const QString &name : QDir(archive).entryList(QDir::Files, QDir::Name))
            files << archive + name;
        if (files.isEmpty())
            continue;
        const QString zipFolder = archive + QStringLiteral("Zip/");
        if (!QDir().mkpath(zipFolder))
            throw EFWError(QStringLiteral("Не удалось создать папку ") + zipFolder);
        ZipFileList(zipFolder + ScsStamp() + QStringLiteral(".zip"), files, QString());
        // The originals go only after the packing call has returned; an exception from it leaves
        // them in place.
        for (const QString &file : files)
            QFile::remove(file);
    }
    return true;
}

// The path is a common stem for all files of the run: for the stem "t" on a TSDIBSession these are
// t.prepareib, t.sqlib (else t.sql), t.fileinfo, t.xml and t.updib. Only the prepare and fileinfo
// files may be missing without changing the outcome.
int PrepareSendTickets(const QString &url, const QString &path, const QString &params,
    TObjectID userId, TObjectID, int)
{
    if (url.isEmpty())
        return false;
    TDMSession *session = ScsExchangeSession();
    // Holds the file being worked on, so it must be set before each step; the failure notice
    // passes it on as the source of the error.
    QString current;
    try {
        const QString suffix = scriptSuffix(session);
        const TScriptVars vars = scriptVars(session, url, params);
        current = path + QStringLiteral(".prepare") + suffix;
        if (QFileInfo::exists(current)) {
            runScript(session, current, vars);
            NotifyRoutineOutcome(userId, QStringLiteral("Подготовка к формированию файла"),
                QStringLiteral("Успешно подготовлено."), true, TDateTime::now());
        }
        current = path + QStringLiteral(".sql") + suffix;
        if (!QFileInfo::exists(current))
            current = path + QStringLiteral(".sql");
        TSDQuery *query = runScript(session, current, vars);
        QStringList names;
        QList<QVariantList> rows;
        // Upper case matters: the builder looks for _ROOT, _CHILD and _CDATA case-sensitively,
        // whatever case the database reports.
        for (int i = 0; query && i < query->FieldCount(); ++i)
            names << query->FieldName(i).toUpper();
        // All rows are copied into memory and the query is closed before the XML is built and the
        // next script runs on the session. A null query simply gives no rows.
        while (query && !query->Eof()) {
            QVariantList row;
            for (int i = 0; i < names.size(); ++i)
                row << query->FieldValue(i);
            rows << row;
            query->Next();
        }
        if (query)
            query->Close();
        // With no rows no XML file is written, but the update script below still runs.
        if (!rows.isEmpty()) {
            TTicketXmlBuilder xml(rows.first().value(0).toString());
            current
                = (QDir::isAbsolutePath(path) ? path : ProgramFolder() + QLatin1Char('/') + path)
                + QStringLiteral(".fileinfo");
            if (QFileInfo::exists(current)) {
                const QString info = scriptResult(session, current, vars);
                if (!info.isEmpty())
                    xml.addComment(info);
            }
            xml.addComment(QStringLiteral(" Подготовлено с помощью программы Зелмар ")
                + QLatin1String(MakerSite));
            for (const QVariantList &row : rows)
                xml.addRow(names, row);
            current = path + QStringLiteral(".xml");
            xml.save(current);
        }
        // The update comes after the file is saved: a failed save raises an error and this script
        // is not reached. Without the script the run answers false.
        current = path + QStringLiteral(".upd") + suffix;
        if (!QFileInfo::exists(current))
            return false;
        runScript(session, current, vars);
        session->Commit();
        NotifyRoutineOutcome(userId, QStringLiteral("Подготовка к отправке"),
            QStringLiteral("Успешно подготовлено."), true, TDateTime::now());
        return true;
    } catch (const std::exception &e) {
        reportFailure(session, userId, TitlePrepare, current, e, QStringLiteral(" Ошибка "));
    }
}

// Packs the XML files of a folder, sends them and clears them away once the service confirms. All
// settings and folders are checked before any file is touched.
int SendTickets(
    const QString &url, const QString &path, const QString &, TObjectID userId, TObjectID, int)
{
    TDMSession *session = ScsExchangeSession();
    TDMSession *settings = ScsSettingsSession(session);
    QString current;
    try {
        if (!QFileInfo(path).isDir())
            throw EFWError(QStringLiteral("Директория ") + path + QStringLiteral(" не существует"));
        const QString archiveFolder = GetScsXmlArhivTickets(settings);
        if (archiveFolder.isEmpty())
            throw EFWError(QStringLiteral("Не установлена константа \"Архив XML\""));
        if (!QFileInfo(archiveFolder).isDir())
            throw EFWError(
                QStringLiteral("Директория ") + archiveFolder + QStringLiteral(" не существует"));
        const QString password = GetUserOrGlobalConstValue(settings, QStringLiteral("SN1"));
        if (password.isEmpty())
            throw EFWError(QStringLiteral("Не установлена константа \"Ключ1\""));
        const QString folder = ScsWithSlash(path);
        // This snapshot decides both what is packed and what is deleted at the end, so an XML file
        // that arrives during the sending is left for the next run.
        QStringList files;
        for (const QString &name :
            QDir(folder).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name))
            files << folder + name;
        if (files.isEmpty())
            return false;
        const QString zip = folder + QStringLiteral("xml.zip");
        current = zip;
        // An archive may remain from an unconfirmed run; it is rebuilt from the files present now.
        QFile::remove(zip);
        ZipFileList(zip, files, password);
        QFile zipFile(zip);
        if (!zipFile.open(QIODevice::ReadOnly))
            throw EFWError(QStringLiteral("Ошибка чтения файла ") + zip);
        const QString data = Base64EncodeStr(zipFile.readAll());
        zipFile.close();
        current = folder + QStringLiteral("ConfirmSend.sendupd") + scriptSuffix(session);
        // without the confirming script nothing is sent and the files stay
        if (!QFileInfo::exists(current))
            return false;
        // The script is expanded before the sending, so an error in it shows up while nothing has
        // gone out yet. The text is executed only after the service confirms.
        const QString sql = scriptResult(session, current, TScriptVars());
        const TServiceCredentials credentials = ServiceCredentialsOfUser(session);
        const QString answer
            = GetServiceXmlData(url)->SetData(credentials.login, credentials.password, data,
                QStringLiteral("tolvane"), QStringLiteral("1"), QStringLiteral("SetTickets"));
        if (answer.contains(QLatin1String("error")))
            throw EFWError(GetXmlErrorText(answer));
        // only a confirmed sending lets the files go; otherwise they and the archive wait for the
        // next run
        if (!answer.contains(QLatin1String("true")))
            return false;
        const QString kept = ScsWithSlash(archiveFolder) + QStringLiteral("SendTickets_") + ScsStamp()
            + QStringLiteral(".zip");
        // The confirming SQL and the log entry share one commit, so either both are stored or
        // neither is.
        runSql(session, sql, current, TScriptVars());
        std::unique_ptr<TpdExportLog> log(new TpdExportLog(session));
        log->SetFilePath(kept);
        log->SetDescription(
            QStringLiteral("Отправка билетов ") + url + QStringLiteral(". Успешно отправлено."));
        log->Save();
        session->Commit();
        NotifyRoutineOutcome(userId, QStringLiteral("Отправка билетов"),
            QStringLiteral("Успешно отправлено"), true, TDateTime::now());
        for (const QString &file : files)
            QFile::remove(file);
        // QFile::copy refuses to overwrite, so a file already holding this name has to go first.
        QFile::remove(kept);
        if (!QFile::copy(zip, kept))
            throw EFWError(QStringLiteral("Ошибка копирования архива в ") + kept);
        QFile::remove(zip);
        return true;
    } catch (const std::exception &e) {
        reportFailure(session, userId, TitleSendTickets, current, e, QStringLiteral("Ошибка "));
    }
}

// Imports the sheets one by one and returns a text report. It does not commit; that is left to the
// caller, so all files stand or fall together. With no files the report is just a total of 0.
QString ScsLoadWebSalesFiles(TDMSession *session, const QString &folder, const QStringList &files)
{
    std::unique_ptr<TPDList> settings(
        TPDList::CreateByFilter(session, {QStringLiteral("TpdScsSaleExcelWeb")},
            {QStringLiteral("PdName")}, &TpdExcelImport::staticMetaObject));
    if (settings->Count() == 0)
        throw EFWError(QStringLiteral("Не заполнен справочник загрузки из Excel 6061"));
    // Only the first setting is used. The list must live as long as this pointer is in use.
    auto *setting = static_cast<TpdExcelImport *>(settings->Item(0));
    const TObjectID pdrId = GetScsSaleWebPdrId(ScsSettingsSession(session));
    QStringList report;
    int count = 0;
    for (const QString &name : files) {
        // A fresh list for each file keeps rows of one sheet from being applied again with the
        // next. Import errors go into the report, and the rows that were read are still applied.
        TPDList rows(session);
        rows.SetPDClass(&TpdScsSaleExcelWeb::staticMetaObject);
        QStringList errors;
        setting->ImportFromExcel(ScsWithSlash(folder) + name, &rows, nullptr, &errors);
        report << QStringLiteral("Загрузка из файла: ") + name;
        report << errors;
        int changed = 0;
        const QString lines = ScsApplyWebReferrers(session, pdrId, &rows, &changed);
        if (!lines.isEmpty())
            report << lines;
        count += changed;
    }
    report << QStringLiteral("Всего обработано билетов ") + QString::number(count)
            + QStringLiteral("\r\n");
    return report.join(QStringLiteral("\r\n"));
}

// Unpacks the archives of a folder, loads the sheets and then moves the archives away. Failures
// are reported by mail and notice and answered with false, not raised.
int UpdateWebSales(const QString &, const QString &path, const QString &, TObjectID userId,
    TObjectID mailId, int onlyErrors)
{
    const QString folder = ScsWithSlash(path);
    const QStringList archives
        = QDir(folder).entryList({QStringLiteral("*.zip")}, QDir::Files, QDir::Name);
    // Without an archive the run ends here, so sheets lying loose in the folder wait until one
    // arrives.
    if (path.isEmpty() || archives.isEmpty())
        return false;
    TDMSession *session = ScsExchangeSession();
    const QString title = QString::fromUtf8(TitleWebSales);
    const auto sendMail = [session, mailId](const QString &text) {
        if (mailId.isNull())
            return;
        std::unique_ptr<TpdFlowMailExport> mail(new TpdFlowMailExport(session));
        mail->Load(mailId);
        mail->SendMail(text, QString(), false);
    };
    const QString moment = QStringLiteral("Время: ")
        + QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    // Names the sheets that came out of archives in this run. After a failure only these are
    // deleted; a sheet that was in the folder under another name stays.
    QStringList unpacked;
    const auto dropUnpacked = [&] {
        for (const QString &name : unpacked)
            QFile::remove(folder + name);
    };
    // the archive being unpacked: one that cannot be (refused by the caps, a path that leaves
    // the folder, damaged) is set aside as ".bad" so that it does not fail every run
    QString unpacking;
    try {
        for (const QString &archive : archives) {
            unpacking = folder + archive;
            const QStringList items = UnzipFiles(unpacking, folder, QStringLiteral("*.xls"),
                QString(), OutsideArchiveLimitBytes(session))
                                          .split(QLatin1Char(','), Qt::SkipEmptyParts);
            // Cleared once unpacking succeeds, so that a later failure, such as an import error,
            // does not set a sound archive aside as ".bad".
            unpacking.clear();
            for (const QString &item : items)
                if (ZipMaskMatches(item, QStringLiteral("*.xls")) && !unpacked.contains(item))
                    unpacked << item;
        }
        // The folder is listed again, so loose sheets are loaded along with the unpacked ones, and
        // all of them are deleted at the end.
        const QStringList sheets
            = QDir(folder).entryList({QStringLiteral("*.xls")}, QDir::Files, QDir::Name);
        const QString report = ScsLoadWebSalesFiles(session, folder, sheets);
        // The data are stored before the notices and before the archives are moved to "Archive",
        // so an archive is not filed away while its data are unsaved.
        session->Commit();
        if (!onlyErrors) {
            sendMail(QStringLiteral("Загрузка данных интернет продажи\r\nУспешно загружена:\r\n")
                + moment + QStringLiteral("\r\n") + report);
            if (userId.isNull()) {
                ShowTrayHint(title, QStringLiteral("Данные загружены"), TBalloonIcon::Info);
            } else {
                SendUserMessage(QStringLiteral("Загрузка данных по интернет продаже)"),
                    QStringLiteral("Успешно отправлено"), 0, TDateTime::now(), userId);
                // The message is written after the first commit and needs one of its own.
                session->Commit();
            }
        }
        const QString archiveFolder = folder + QStringLiteral("Archive/");
        if (!QDir().mkpath(archiveFolder))
            throw EFWError(QStringLiteral("Не удалось создать папку ") + archiveFolder);
        for (const QString &archive : archives) {
            QString target = archiveFolder + archive;
            // A name already in "Archive" gets a stamp instead of replacing the old file: "a.zip"
            // becomes "a_", the stamp and ".zip". The 4 is the length of ".zip".
            if (QFileInfo::exists(target))
                target = archiveFolder + archive.left(archive.size() - 4) + QLatin1Char('_')
                    + ScsStamp() + QStringLiteral(".zip");
            if (!QFile::rename(folder + archive, target))
                throw EFWError(QStringLiteral("Не удалось переместить файл ") + folder + archive);
        }
        for (const QString &sheet : sheets)
            QFile::remove(folder + sheet);
        return true;
    } catch (const std::exception &e) {
        session->Rollback();
        dropUnpacked();
        if (!unpacking.isEmpty() && QFileInfo::exists(unpacking)) {
            const QString bad = unpacking.left(unpacking.size() - 4) + QStringLiteral(".bad");
            // Renaming does not overwrite, so an older ".bad" file of the same name is removed
            // first; "a.zip" then becomes "a.bad" and no longer matches the "*.zip" listing.
            QFile::remove(bad);
            QFile::rename(unpacking, bad);
        }
        const QString message = RoutineErrorText(e);
        sendMail(QStringLiteral("Загрузка данных интернет продажи\r\nПроизошла ошибка:\r\n")
            + message + QStringLiteral("\r\n") + moment);
        NotifyRoutineOutcome(
            userId, title, QStringLiteral("Ошибка ") + message, false, TDateTime::now());
        return false;
    }
}

// Makes the five procedures available by name. A name already registered is left as it is, so a
// repeated call adds nothing.
void RegisterScsWebExchangeProcs()
{
    TFlowUpdateFactory *factory = TFlowUpdateFactory::Instance();
    const auto add = [factory](const char *name, TFlowUpdateProc proc, const char *caption) {
        const QString n = QString::fromLatin1(name);
        if (!factory->FindItem(n))
            factory->RegisterProc(n, std::move(proc), QString::fromUtf8(caption),
                &TPDObject::staticMetaObject, QStringLiteral("$Revision:1.2$"));
    };
    add("SendTicketsFilesbyMail", SendTicketsFilesbyMail,
        "Отправка файлов из GDS службе поддержки");
    add("PrepareSendTickets", PrepareSendTickets, TitlePrepare);
    add("SendTickets", SendTickets, TitleSendTickets);
    add("ZipTicketsFiles", ZipTicketsFiles, "Архивирование файлов из GDS");
    add("UpdateWebSales", UpdateWebSales, TitleWebSales);
}
