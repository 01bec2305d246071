// Publications of query rows as XML files, their sending by HTTP POST, and the web requests
// and script helpers they share.
#include "flow_web_xml.h"

#include "../scheduled/flow_update_procs.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_folders.h>
#include <core/base/fw_tray.h>
#include <core/base/fw_types.h>
#include <core/model/dmsession.h>
#include <core/model/fw_txt.h>
#include <core/model/zelmar_bin.h>
#include <core/script/fw_script.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>
#include <core/sql/sd_query_model.h>
#include <core/sql/sd_session.h>
#include <core/sql/sql_params.h>
#include <core/system/sys_pd_routines.h>
#include <refbooks/sprstd_constants.h>

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMetaType>
#include <QSqlDatabase>
#include <QSqlError>
#include <QUrl>

#include <libxml/xmlsave.h>
#include <libxml/xpath.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <cstdarg>
#include <cstdio>

#include <functional>
#include <memory>

namespace {

// The text of a column value: dates as the system writes them, numbers with a point.
QString rowValueText(const QVariant &value)
{
    // A null gives empty text, so an empty column still produces an element, with nothing in it.
    // The check comes first because the type switch would otherwise format a typed null.
    if (value.isNull() || !value.isValid())
        return QString();
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // Midnight counts as "no time given" and prints the date alone, so a moment that really is
        // 00:00:00 loses its time part.
        return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("dd.MM.yyyy"))
                                        : dt.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 prints as 0.3. With 'g',
        // values from 1e15 up turn to exponent form, so 1e15 itself prints as "1e+15".
        return QString::number(value.toDouble(), 'g', 15);
    default:
        return value.toString();
    }
}

// "LINE_CHILD2" gives the level 2 and the element name "LINE". A level that is not a whole
// number from 1 up names no level of the nesting: the document cannot be built.
bool nestingColumn(const QString &column, int &level, QString &element)
{
    // The marker is looked for anywhere in the name, so a plain data column called "X_CHILDREN" is
    // also taken for a nesting column and fails on the level "REN".
    const qsizetype at = column.indexOf(QLatin1String("_CHILD"), 0, Qt::CaseInsensitive);
    if (at < 0)
        return false;
    bool ok = false;
    const QString number = column.mid(at + 6);
    level = number.toInt(&ok);
    // toInt tolerates surrounding blanks and a leading plus, so " 2" and "+2" would pass as 2; the
    // two extra tests refuse them. A bare "_CHILD" leaves an empty number and fails on ok.
    if (!ok || level < 1 || number.trimmed() != number || number.startsWith(QLatin1Char('+')))
        throw EFWError(QStringLiteral("Колонка ") + column
                       + QStringLiteral(": уровень вложенности после \"_CHILD\" должен быть целым числом от 1"));
    element = column.left(at);
    return true;
}

xmlNodePtr addCData(xmlNodePtr parent, const QString &name, const QString &text)
{
    xmlNodePtr element = XmlAddChild(parent, name);
    const QByteArray utf8 = text.toUtf8();
    // The block length is in UTF-8 bytes, not characters, so it must come from the converted
    // array; a QString size would cut Cyrillic text short.
    xmlAddChild(element, xmlNewCDataBlock(element->doc, reinterpret_cast<const xmlChar *>(utf8.constData()),
                              int(utf8.size())));
    return element;
}

void addCommentBefore(xmlNodePtr root, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    xmlNodePtr comment = xmlNewDocComment(root->doc, reinterpret_cast<const xmlChar *>(utf8.constData()));
    // Each comment goes directly before the root, after those added earlier, so comments appear in
    // the order of the calls.
    xmlAddPrevSibling(root, comment);
}

// "ib" on the InterBase kind, "ora" on any other.
QString publicationKind(TDMSession *session)
{
    // The answer is used as the tail of file names, as in ".prepareib" or ".sqlora"; changing it
    // changes which files the publication procedures look for.
    return dynamic_cast<TSDIBSession *>(session) ? QStringLiteral("ib") : QStringLiteral("ora");
}

// A failure told with "Ошибка " (balloon) or " Ошибка " (user message) before the text.
void notifyPublicationFailure(TObjectID userId, const QString &title, const QString &error)
{
    NotifyRoutineOutcome(userId, title,
        (userId.isNull() ? QStringLiteral("Ошибка ") : QStringLiteral(" Ошибка ")) + error, false,
        TDateTime::now());
}

// The ".xmlinfo" name: the bundle's in bundle mode; on disk a relative name lies under the
// report templates folder, an absolute one stands as it is.
QString xmlInfoName(TDMSession *session, const QString &path)
{
    const QString name = path + QStringLiteral(".xmlinfo");
    if (BundleMode() || QFileInfo(NamedTextLocalPath(name)).isAbsolute())
        return name;
    QString full = GetReportsFolder(session) + QLatin1Char('\\') + name;
    // A folder that already ends with a backslash gives a doubled one after joining: "D:\Rep\" and
    // "a.xmlinfo" make "D:\Rep\\a.xmlinfo", and one of the two is dropped here.
    const qsizetype twice = full.indexOf(QLatin1String("\\\\"));
    if (twice >= 0)
        full.remove(twice, 1);
    return full;
}

QString stampNow()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd_hh_mm_ss"));
}

} // namespace

TDMSession *RoutineSecondSession()
{
    // Throws instead of giving null, so callers use the result without a check of their own.
    TDMSession *session = SecondSession();
    if (!session)
        throw EFWError(QStringLiteral("Второй сеанс базы данных не открыт"));
    return session;
}

QList<xmlNodePtr> XmlSelectNodes(xmlDocPtr doc, const QString &xpath)
{
    QList<xmlNodePtr> out;
    if (!doc)
        return out;
    xmlXPathContextPtr context = xmlXPathNewContext(doc);
    if (!context)
        throw std::bad_alloc();
    // Relative paths start at the document node.
    context->node = reinterpret_cast<xmlNodePtr>(doc);
    const QByteArray path = xpath.toUtf8();
    xmlXPathObjectPtr result = xmlXPathEval(reinterpret_cast<const xmlChar *>(path.constData()), context);
    // The context may go before the result is read, because the result holds its own node list.
    // The nodes themselves belong to the document, so the returned list must not be used after the
    // document is freed.
    xmlXPathFreeContext(context);
    if (!result)
        throw EFWError(QStringLiteral("Неверный путь XML: \"") + xpath + u'"');
    // An expression that yields a number, string or boolean, such as count(//a), is no error; it
    // gives an empty list.
    if (result->type == XPATH_NODESET && result->nodesetval)
        for (int i = 0; i < result->nodesetval->nodeNr; ++i)
            out << result->nodesetval->nodeTab[i];
    xmlXPathFreeObject(result);
    return out;
}

QList<xmlNodePtr> XmlChildElements(xmlNodePtr node)
{
    QList<xmlNodePtr> out;
    for (xmlNodePtr c = node ? node->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            out << c;
    return out;
}

XmlDocumentPtr XmlLoadReply(const QByteArray &text)
{
    try {
        return XmlLoadFromText(text);
    } catch (const EAbort &) {
        // An abort passes through unchanged; it has to be caught ahead of the general handler,
        // which would replace it with a new error.
        throw;
    } catch (const EFWError &e) {
        QString reason = e.message();
        // The six letters are cut and then put back below, so a message that already starts with
        // the word does not get it twice.
        if (reason.startsWith(QStringLiteral("Ошибка")))
            reason = reason.mid(6);
        throw EFWError(QStringLiteral("Ошибка") + reason);
    }
}

// Nothing is requested here. The page is fetched by the first AddWebVariables call with an
// address, and its values are then reused by every script and query that shares this object.
TWebTemplate::TWebTemplate(const QString &url, const QString &xpath)
    : m_url(url)
    , m_xpath(xpath)
{
}

void TWebTemplate::AddWebVariables(TFWScript &script)
{
    // Without an address the script gets no variables at all and m_fetched stays false, so
    // BindWebVariables binds nothing either.
    if (m_url.isEmpty())
        return;
    if (!m_fetched) {
        const TWebReply reply = WebGet(m_url);
        if (!reply.Answered)
            throw EFWError(QStringLiteral("Ошибка загрузки ") + ShownUrl(m_url) + QStringLiteral(": ") + reply.ErrorText);
        m_varCount = 0;
        m_paramsList.clear();
        // A page that is no XML document, or no expression, selects nothing.
        XmlDocumentPtr doc;
        // Only the parsing is forgiven. The selection below stands outside the try, so a malformed
        // path on a readable page still raises an error.
        try {
            if (!m_xpath.trimmed().isEmpty())
                doc = XmlLoadFromText(reply.Body);
        } catch (const EFWError &) {
            doc.reset();
        }
        const QList<xmlNodePtr> nodes = doc ? XmlSelectNodes(doc.get(), m_xpath) : QList<xmlNodePtr>();
        // The count is of selected nodes, not of values: one selected node with three child
        // elements gives VarCount 1 and three lines in ParamsList. A selected node without
        // children is counted but adds no line.
        m_varCount = int(nodes.size());
        for (xmlNodePtr node : nodes) {
            for (xmlNodePtr c = node->children; c; c = c->next) {
                if (c->type != XML_ELEMENT_NODE && c->type != XML_TEXT_NODE && c->type != XML_CDATA_SECTION_NODE)
                    continue;
                // The content is the joined text of the child and all its descendants, in a buffer
                // libxml2 allocates for the caller; it is copied and freed before the white space
                // test can skip the rest of the step.
                xmlChar *content = xmlNodeGetContent(c);
                const QString text = QString::fromUtf8(reinterpret_cast<const char *>(content));
                xmlFree(content);
                // Layout white space between elements is no value.
                if (c->type == XML_TEXT_NODE && text.trimmed().isEmpty())
                    continue;
                // Every value is followed by a line break, the last one too: "a" and "b" give
                // "a\r\nb\r\n".
                m_paramsList += text + QStringLiteral("\r\n");
            }
        }
        // Set last, so a request that failed is made again on the next call, while a page that
        // selected nothing counts as fetched and is not asked for again.
        m_fetched = true;
    }
    script.AddVariable(QStringLiteral("VarCount"), QStringLiteral("integer"), m_varCount);
    script.AddVariable(QStringLiteral("ParamsList"), QStringLiteral("string"), m_paramsList);
}

// Runs the file as a script and returns the text the script produces; callers use that as SQL or
// as comment text. With allowBundle false the text is read from disk even in bundle mode.
QString TWebTemplate::EvalScriptFile(const QString &path, bool allowBundle)
{
    if (!FileExistsEx(path, allowBundle))
        throw EFWError(QStringLiteral("Файл ") + path + QStringLiteral(" не найден!"));
    QString text;
    if (allowBundle && BundleMode()) {
        text = NamedTextDecoded(path);
    } else {
        QFile file(NamedTextLocalPath(path));
        if (!file.open(QIODevice::ReadOnly))
            throw EFWError(QStringLiteral("Файл ") + path + QStringLiteral(" не найден!"));
        text = DecodeTextFile(file.readAll());
    }
    TFWScript script;
    script.SetText(text);
    script.SetSourceName(path);
    // The variables go in before compiling, so that the script text can name VarCount and
    // ParamsList.
    AddWebVariables(script);
    if (!script.Compile())
        throw EFWError(script.ErrorMessage());
    script.Execute();
    return script.ResultText();
}

void TWebTemplate::BindWebVariables(TSDQuery &query) const
{
    // The values exist only after AddWebVariables has fetched them, normally through
    // EvalScriptFile on the same object. Parameters with other names are left as they are.
    if (!m_fetched)
        return;
    for (const QString &name : query.ParamNames()) {
        if (name.compare(QLatin1String("VarCount"), Qt::CaseInsensitive) == 0)
            query.SetParamValue(name, m_varCount);
        else if (name.compare(QLatin1String("ParamsList"), Qt::CaseInsensitive) == 0)
            query.SetParamValue(name, m_paramsList);
    }
}

// Runs one statement on the session's second connection in a transaction of its own, so its commit
// or rollback does not depend on work pending on the first connection. The session must be a
// TSDSession; a failure is rolled back and raised again.
void ExecSeparateStatement(TDMSession *session, const QString &sql, const TWebTemplate &values,
    const QString &fileName)
{
    auto *sd = dynamic_cast<TSDSession *>(session);
    if (!sd)
        throw EFWError(QStringLiteral("Сеанс не поддерживает выполнение SQL"));
    sd->BeforeExecute();
    // The monitor is told before the empty text check, so a script that produced no SQL still
    // shows there, although nothing is executed.
    NotifySQLMonitor(session, sql, fileName);
    if (sql.trimmed().isEmpty())
        return;
    sd->OpenSecondConnection();
    // The false argument keeps Qt from opening the connection by itself, so the isOpen test shows
    // whether OpenSecondConnection succeeded.
    QSqlDatabase db = QSqlDatabase::database(sd->SecondConnectionName(), false);
    if (!db.isOpen())
        throw EFWError(QStringLiteral("Нет доступа к базе!"));
    if (!db.transaction())
        throw EFWError(db.lastError().text());
    try {
        // The query lives inside the try block, so on a failure it is destroyed before the handler
        // rolls back; on success it is closed before the commit.
        TSDQuery query(sd->SecondConnectionName());
        query.SetSQL(sql);
        values.BindWebVariables(query);
        query.ExecSQL();
        query.Close();
        if (!db.commit())
            throw EFWError(db.lastError().text());
    } catch (const EFWError &e) {
        db.rollback();
        throw EFWError(e.message());
    }
}

namespace {

// The rows the document is built from, read one after another.
struct XmlRowSource
{
    // These callbacks let one builder read both a forward-only query and an in-memory model. value
    // refers to the current row and may be called only while atEnd is false.
    QStringList fields;
    std::function<bool()> atEnd;
    std::function<QVariant(int)> value;
    std::function<void()> next;
};

// Column 0 of the first row names the root; column names steer the rest. With columns ROOT0,
// ORDER_ROOT1, NUM, LINE_CHILD1, ITEM, the rows (Orders, 7, A1, 1, x) and (Orders, 7, A1, 2, y)
// give Orders with one ORDER, holding NUM A1 and two LINE elements with ITEM x and ITEM y. Keys 7,
// 1 and 2 are compared but not written.
XmlDocumentPtr buildXmlFromRowSource(const XmlRowSource &rows, const QString &infoComment,
    const QString &makerComment)
{
    if (rows.atEnd() || rows.fields.isEmpty())
        throw EFWError(QStringLiteral("Не задано имя корневого элемента XML (ROOT0)"));
    const QString rootName = rowValueText(rows.value(0)).trimmed();
    if (rootName.isEmpty())
        throw EFWError(QStringLiteral("Не задано имя корневого элемента XML (ROOT0)"));
    XmlDocumentPtr doc = XmlNewDocument(rootName);
    xmlNodePtr root = xmlDocGetRootElement(doc.get());
    if (!infoComment.isEmpty())
        addCommentBefore(root, infoComment);
    if (!makerComment.isEmpty())
        addCommentBefore(root, makerComment);
    const int columns = int(rows.fields.size());
    xmlNodePtr current = root;
    // The open element of each nesting level (index 0: the record) and the values that
    // opened them; a new value at a level closes the deeper ones.
    QList<xmlNodePtr> opened {root};
    // opened is always one longer than this list: levelValues.at(n - 1) is the key that opened the
    // element opened.at(n). Both lists must be cut and extended together, or the level lookup
    // below goes out of step.
    QStringList levelValues;
    QString recordValue;
    // Needed because a first record may have an empty key, which equals the initial recordValue
    // and would otherwise be taken for a repeat.
    bool hasRecord = false;
    // Plain columns are written only while this is set, so those standing before the first record
    // or nesting column are dropped.
    bool inRecord = false;
    for (; !rows.atEnd(); rows.next()) {
        for (int c = 1; c < columns; ++c) {
            const QString &name = rows.fields.at(c);
            const QString value = rowValueText(rows.value(c));
            // The suffix carries the column's own position, so "ORDER_ROOT1" opens records only as
            // column 1; in column 2 the name sought is "_ROOT2".
            const QString recordSuffix = QStringLiteral("_ROOT") + QString::number(c);
            const qsizetype recordAt = name.indexOf(recordSuffix, 0, Qt::CaseInsensitive);
            int level = 0;
            QString element;
            if (recordAt >= 0) {
                // A repeated key continues the open record and skips the plain columns up to the
                // next nesting column, since they were written with the first row. Only the
                // previous key is remembered, so rows of one record must be adjacent; a key that
                // returns later opens a second record.
                if (hasRecord && value == recordValue) {
                    inRecord = false;
                    continue;
                }
                QString recordName = name;
                recordName.remove(recordAt, recordSuffix.size());
                current = XmlAddChild(root, recordName);
                recordValue = value;
                hasRecord = true;
                // A new record forgets all nesting, so a child key equal to one in the previous
                // record still opens a fresh element here.
                opened = {current};
                levelValues.clear();
                inRecord = true;
            } else if (nestingColumn(name, level, element)) {
                if (levelValues.size() >= level && levelValues.at(level - 1) == value) {
                    current = opened.at(level);
                } else {
                    // A level above that never opened holds the new element in the deepest
                    // open one.
                    const int parentLevel = int(qMin<qsizetype>(level - 1, opened.size() - 1));
                    // With levels 1 = a and 2 = b open, a new key c at level 1 gives parentLevel
                    // 0: the element goes into the record, and both old levels are dropped. A
                    // following level 2 key b then finds no stored value and opens a new element
                    // under c instead of joining the old one.
                    current = XmlAddChild(opened.at(parentLevel), element);
                    while (opened.size() > parentLevel + 1)
                        opened.removeLast();
                    while (levelValues.size() > parentLevel)
                        levelValues.removeLast();
                    opened << current;
                    levelValues << value;
                }
                inRecord = true;
            } else if (inRecord) {
                const qsizetype cdataAt = name.indexOf(QLatin1String("_CDATA"), 0, Qt::CaseInsensitive);
                if (cdataAt >= 0) {
                    QString elementName = name;
                    // Six is the length of "_CDATA": the column "NOTE_CDATA" becomes the element
                    // NOTE.
                    elementName.remove(cdataAt, 6);
                    addCData(current, elementName, value);
                } else {
                    XmlAddChildText(current, name, value);
                }
            }
        }
    }
    return doc;
}

} // namespace

// Reads from the query's current row to its end, so the caller must have opened it and finds it
// exhausted afterwards.
XmlDocumentPtr BuildXmlFromRows(TSDQuery &rows, const QString &infoComment, const QString &makerComment)
{
    XmlRowSource source;
    for (int i = 0; i < rows.FieldCount(); ++i)
        source.fields << rows.FieldName(i);
    source.atEnd = [&rows] { return rows.Eof(); };
    source.value = [&rows](int column) { return rows.FieldValue(column); };
    source.next = [&rows] { rows.Next(); };
    return buildXmlFromRowSource(source, infoComment, makerComment);
}

XmlDocumentPtr BuildXmlFromRows(const TSDQueryModel &rows, const QString &infoComment, const QString &makerComment)
{
    XmlRowSource source;
    source.fields = rows.FieldNames();
    // The callbacks hold references to this counter and to the model; that works because the
    // document is complete before this function returns.
    int row = 0;
    source.atEnd = [&rows, &row] { return row >= rows.RecordCount(); };
    source.value = [&rows, &row](int column) { return rows.Value(row, column); };
    source.next = [&row] { ++row; };
    return buildXmlFromRowSource(source, infoComment, makerComment);
}

QByteArray PublicationXmlText(xmlDocPtr doc)
{
    xmlBufferPtr buffer = xmlBufferCreate();
    if (!buffer)
        throw std::bad_alloc();
    // The library's own declaration is suppressed because a differently spelled one is put in
    // front below; without the flag the text would carry two and would not be well-formed.
    xmlSaveCtxtPtr save = xmlSaveToBuffer(buffer, "UTF-8", XML_SAVE_NO_DECL);
    if (!save) {
        xmlBufferFree(buffer);
        throw std::bad_alloc();
    }
    xmlSaveDoc(save, doc);
    // Closing flushes the pending output into the buffer, so it has to happen before the content
    // is read.
    xmlSaveClose(save);
    QByteArray out("<?xml version = '1.0' encoding='utf-8'?>\n");
    out += QByteArray(reinterpret_cast<const char *>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    return out;
}

QString MakerWebAddress(TDMSession *session)
{
    const QString value = GetConstValue(session, QStringLiteral("MAKER_WEB_ADDRESS"));
    return value.isEmpty() ? QStringLiteral("www.marvint.by") : value;
}

// Runs the optional prepare statement, builds the XML from the query rows, writes it, then runs
// the optional update statement. The answer is true only when the update ran: no rows gives false,
// and so does a written file with no update script beside it.
int CreateXMLFileFromWeb(const QString &url, const QString &path, const QString &params, TObjectID userId,
    TObjectID, int)
{
    TDMSession *session = RoutineSecondSession();
    const QString kind = publicationKind(session);
    // One object serves all the scripts, so they see the same VarCount and ParamsList and the page
    // is fetched once.
    TWebTemplate templates(url, params);

    const QString prepare = path + QStringLiteral(".prepare") + kind;
    if (QFileInfo::exists(NamedTextLocalPath(prepare))) {
        const QString title = QStringLiteral("Подготовка к формированию файла");
        // The script runs outside the try, so its own failures go straight to the caller; only
        // failures of the statement are sent to the monitor and the user here.
        const QString sql = templates.EvalScriptFile(prepare, false);
        try {
            ExecSeparateStatement(session, sql, templates, prepare);
        } catch (const EFWError &e) {
            NotifySQLMonitor(session, e.message(), prepare);
            notifyPublicationFailure(userId, title, e.message());
            Abort(e.message());
        }
        ShowTrayHint(title, QStringLiteral("Успешно подготовлено."), TBalloonIcon::Info);
    }

    // A query written for the database kind wins over the common ".sql" one. Unlike the prepare
    // and update scripts, the query may also come from the bundle.
    QString queryName = path + QStringLiteral(".sql") + kind;
    if (!FileExistsEx(queryName, true))
        queryName = path + QStringLiteral(".sql");
    const QString sql = templates.EvalScriptFile(queryName, true);
    auto *sd = dynamic_cast<TSDSession *>(session);
    if (!sd)
        throw EFWError(QStringLiteral("Сеанс не поддерживает выполнение SQL"));
    std::unique_ptr<TSDQuery> rows(sd->NewQuery());
    try {
        session->BeforeExecute();
        NotifySQLMonitor(session, sql, queryName);
        rows->SetSQL(sql);
        templates.BindWebVariables(*rows);
        rows->Open();
    } catch (const EFWError &e) {
        NotifySQLMonitor(session, e.message(), queryName);
        Abort(e.message());
    }
    // Leaves before anything is written, so an XML file from an earlier run stays as it was.
    if (rows->Eof())
        return false;

    QString info;
    const QString infoName = xmlInfoName(session, path);
    if (FileExistsEx(infoName, true))
        info = templates.EvalScriptFile(infoName, true);
    const XmlDocumentPtr doc = BuildXmlFromRows(*rows, info,
        QStringLiteral(" Подготовлено с помощью программы Зелмар ") + MakerWebAddress(session));
    rows->Close();
    const QString xmlPath = NamedTextLocalPath(path + QStringLiteral(".xml"));
    // Written before the update statement runs, so a failing update leaves the new file on disk.
    WriteFileWhole(xmlPath, PublicationXmlText(doc.get()));

    const QString update = path + QStringLiteral(".upd") + kind;
    if (!QFileInfo::exists(NamedTextLocalPath(update)))
        return false;
    const QString title = QStringLiteral("Подготовка к отправке");
    const QString updateSql = templates.EvalScriptFile(update, false);
    try {
        ExecSeparateStatement(session, updateSql, templates, update);
        session->Commit();
    } catch (const EFWError &e) {
        NotifySQLMonitor(session, e.message(), update);
        notifyPublicationFailure(userId, title, e.message());
        Abort(e.message());
    }
    ShowTrayHint(title, QStringLiteral("Успешно подготовлено."), TBalloonIcon::Info);
    return true;
}

// Posts the XML written for this path and, after status 200, runs the optional ".sendupd"
// statement, archives the file and removes it. The answer is true only when all of that was done;
// having no file to send is a plain false, not an error.
int SendHtml(const QString &url, const QString &path, const QString &params, TObjectID userId, TObjectID, int)
{
    const QString xmlPath = NamedTextLocalPath(path + QStringLiteral(".xml"));
    if (!QFileInfo(xmlPath).isFile())
        return false;
    TDMSession *session = RoutineSecondSession();
    const QString title = QStringLiteral("Отправка HTML(POST)");
    QByteArray body;
    {
        QFile file(xmlPath);
        if (!file.open(QIODevice::ReadOnly))
            throw EFWError(QStringLiteral("Ошибка чтения файла ") + xmlPath);
        body = file.readAll();
    }
    // Parsing first stops a damaged file from being sent; what goes out is the document written
    // anew, not the bytes read from disk.
    const XmlDocumentPtr doc = XmlLoadReply(body);
    const TWebReply reply = WebPost(url, XmlSaveToText(doc.get()), "application/x-www-form-urlencoded");
    if (!reply.Answered)
        throw EFWError(QStringLiteral("Ошибка отправки ") + ShownUrl(url) + QStringLiteral(": ") + reply.ErrorText);
    if (reply.Status == 503) {
        ShowInfo(QStringLiteral("Ошибка сервера. Код ответа 503"));
        return false;
    }
    // Any status but 200 counts as a failure, other success codes such as 204 included. The file
    // stays in place, as it does after 503.
    if (reply.Status != 200) {
        NotifyRoutineOutcome(userId, title, QStringLiteral("Неизвестная ошибка. Код  ") + QString::number(reply.Status),
            false, TDateTime::now());
        return false;
    }
    const QString sendUpdate = path + QStringLiteral(".sendupd") + publicationKind(session);
    // Without this script the file is neither archived nor removed, and the answer is false
    // although the server accepted it.
    if (!QFileInfo::exists(NamedTextLocalPath(sendUpdate)))
        return false;
    TWebTemplate templates(url, params);
    // Evaluating the script requests the same address once more, by GET, with params as the XPath
    // that fills its variables.
    const QString sql = templates.EvalScriptFile(sendUpdate, false);
    try {
        ExecSeparateStatement(session, sql, templates, sendUpdate);
        // The database work is committed before the file is touched, so a failure while archiving
        // or removing does not undo it.
        session->Commit();
        const QString archiveFolder = GetConstValue(session, QStringLiteral("SEND_XML_ARCHIVE"));
        QString archive;
        if (archiveFolder.isEmpty()) {
            // Four is the length of ".xml": "out.xml" becomes "out_STAMP.xml" beside the source.
            // In an archive folder the full name is kept, giving "out.xml_STAMP.xml".
            archive = xmlPath.left(xmlPath.size() - 4) + QLatin1Char('_') + stampNow() + QStringLiteral(".xml");
        } else {
            QString folder = NamedTextLocalPath(archiveFolder);
            if (!folder.endsWith(QLatin1Char('/')))
                folder += QLatin1Char('/');
            archive = folder + QFileInfo(xmlPath).fileName() + QLatin1Char('_') + stampNow() + QStringLiteral(".xml");
        }
        XmlSaveToFile(XmlLoadFromFile(xmlPath).get(), archive);
        // Removed only after the archive copy is saved. The removal is what keeps the next call
        // from posting the same document again.
        if (!QFile::remove(xmlPath))
            throw EFWError(QStringLiteral("Ошибка удаления файла ") + xmlPath);
    } catch (const EFWError &e) {
        NotifySQLMonitor(session, e.message(), xmlPath);
        NotifyRoutineOutcome(userId, title, QStringLiteral("Ошибка ") + e.message(), false, TDateTime::now());
        Abort(e.message());
    }
    NotifyRoutineOutcome(userId, title, QStringLiteral("Успешно отправлено"), true, TDateTime::now());
    return true;
}

// --- style sheets ----------------------------------------------------------------------------------

namespace {

// The messages libxslt reports while one transform runs.
QString &xsltMessages()
{
    // One text for the whole process, as libxslt's message handler is global too; transforms must
    // therefore run one at a time.
    static QString text;
    return text;
}

void collectXsltMessage(void *, const char *format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // libxslt may report one message in several calls, so the pieces are appended; each piece is
    // cut at 1023 bytes by the buffer.
    xsltMessages() += QString::fromUtf8(buffer);
}

// Routes libxslt's messages into xsltMessages for its lifetime, then back to the default.
class XsltMessagesScope
{
public:
    XsltMessagesScope()
    {
        xsltMessages().clear();
        xsltSetGenericErrorFunc(nullptr, collectXsltMessage);
    }
    ~XsltMessagesScope() { xsltSetGenericErrorFunc(nullptr, nullptr); }
    QString text() const { return xsltMessages().simplified(); }
};

struct StylesheetFree
{
    // This also frees the document the style sheet was parsed from, so that document must have no
    // other owner.
    void operator()(xsltStylesheet *style) const { xsltFreeStylesheet(style); }
};
struct TransformContextFree
{
    void operator()(xsltTransformContext *context) const { xsltFreeTransformContext(context); }
};
struct SecurityPrefsFree
{
    void operator()(xsltSecurityPrefs *prefs) const { xsltFreeSecurityPrefs(prefs); }
};

// Nothing through the network; no files written and no folders made by a style sheet.
std::unique_ptr<xsltSecurityPrefs, SecurityPrefsFree> restrictedPrefs()
{
    std::unique_ptr<xsltSecurityPrefs, SecurityPrefsFree> prefs(xsltNewSecurityPrefs());
    if (!prefs)
        throw std::bad_alloc();
    // Reading local files is left out of the list on purpose of use: includes beside the style
    // sheet need it.
    for (const xsltSecurityOption option :
        {XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY, XSLT_SECPREF_READ_NETWORK, XSLT_SECPREF_WRITE_NETWORK})
        xsltSetSecurityPrefs(prefs.get(), option, xsltSecurityForbid);
    return prefs;
}

// The document transformed by the style sheet; the document's name goes into the failures.
QByteArray transformDocument(xmlDocPtr source, const QByteArray &styleText, const QString &styleName,
    const QString &documentName)
{
    XmlDocumentPtr styleDoc;
    try {
        styleDoc = XmlLoadFromText(styleText);
    } catch (const EFWError &e) {
        throw EFWError(QStringLiteral("Ошибка в таблице стилей ") + styleName + QStringLiteral(": ") + e.message());
    }
    // Includes and imports of the style sheet are found beside it.
    styleDoc->URL = xmlStrdup(reinterpret_cast<const xmlChar *>(QFile::encodeName(styleName).constData()));
    // Declared ahead of the context, which keeps a pointer to it, so that it is destroyed after
    // the context.
    const std::unique_ptr<xsltSecurityPrefs, SecurityPrefsFree> prefs = restrictedPrefs();
    XsltMessagesScope messages;
    // Always throws, so the code after each check may rely on the condition having held. Messages
    // collected from libxslt are added to the text when there are any.
    const auto fail = [&](const QString &what) {
        const QString detail = messages.text();
        throw EFWError(what + (detail.isEmpty() ? QString() : QStringLiteral(": ") + detail));
    };
    // On success the style sheet takes over the document; on failure it stays with the caller and
    // is freed by hand below. Releasing it first keeps the smart pointer from freeing it a second
    // time.
    xmlDocPtr rawStyle = styleDoc.release();
    std::unique_ptr<xsltStylesheet, StylesheetFree> style(xsltParseStylesheetDoc(rawStyle));
    if (!style) {
        xmlFreeDoc(rawStyle);
        fail(QStringLiteral("Ошибка в таблице стилей ") + styleName);
    }
    std::unique_ptr<xsltTransformContext, TransformContextFree> context(xsltNewTransformContext(style.get(), source));
    if (!context || xsltSetCtxtSecurityPrefs(prefs.get(), context.get()) != 0)
        fail(QStringLiteral("Ошибка преобразования файла ") + documentName);
    XmlDocumentPtr result(xsltApplyStylesheetUser(style.get(), source, nullptr, nullptr, nullptr, context.get()));
    // A result alone proves nothing: a style sheet stopped by a terminating xsl:message can still
    // leave a partial document, and only the context state shows it.
    if (!result || context->state != XSLT_STATE_OK)
        fail(QStringLiteral("Ошибка преобразования файла ") + documentName);
    xmlChar *bytes = nullptr;
    int size = 0;
    // Saving through the style sheet applies its xsl:output settings, such as method and encoding.
    // An empty result leaves bytes null, which the next line turns into an empty array.
    if (xsltSaveResultToString(&bytes, &size, result.get(), style.get()) < 0)
        fail(QStringLiteral("Ошибка преобразования файла ") + documentName);
    const QByteArray out(reinterpret_cast<const char *>(bytes), bytes ? size : 0);
    xmlFree(bytes);
    return out;
}

} // namespace

// styleName is more than a label for errors: relative includes are resolved against it, so it
// should be the path the style text came from.
QByteArray TransformXmlText(const QByteArray &xml, const QByteArray &style, const QString &styleName)
{
    const XmlDocumentPtr source = XmlLoadFromText(xml);
    return transformDocument(source.get(), style, styleName, QStringLiteral("XML"));
}

void TransformXmlWithStyle(const QString &xmlPath, const QString &stylePath, const QString &outputPath)
{
    const XmlDocumentPtr source = XmlLoadFromFile(xmlPath);
    QFile styleFile(stylePath);
    if (!styleFile.open(QIODevice::ReadOnly))
        throw EFWError(QStringLiteral("Не удалось открыть файл ") + stylePath + QStringLiteral(": ")
                       + styleFile.errorString());
    const QByteArray text = transformDocument(source.get(), styleFile.readAll(), stylePath, xmlPath);
    // Reached only when the transform succeeded, so a failure leaves an existing output file
    // untouched.
    WriteFileWhole(outputPath, text);
}
