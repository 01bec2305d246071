// The exchange file: writer from SQL templates, reader through the register of received records.
#include "flow_exchange_xml.h"

#include <flow/flow_pd_process_in.h>

#include <core/base/fw_decimal.h>
#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/base/fw_strings.h>
#include <core/base/fw_xml.h>
#include <core/model/dmobject.h>
#include <core/model/dmsession.h>
#include <core/model/fw_registry.h>
#include <core/model/zelmar_bin.h>
#include <core/script/fw_script.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_object.h>
#include <core/sql/sql_params.h>
#include <core/sql/sql_session.h>
#include <core/system/sys_pd_export.h>
#include <core/system/sys_pd_user_group.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <libxml/tree.h>

#include <map>
#include <memory>

namespace {

const char *const ExchangeMakerAddress = "https://www.zelmar.by";

// Restores the program-wide decimal separator on every way out.
class ExchangeDecimalScope
{
public:
    // The destructor puts the old separator back, so a nested or throwing use leaves the
    // program-wide setting as it was found. The object must be a named local: a temporary would
    // restore the separator at the end of its own statement.
    explicit ExchangeDecimalScope(QChar separator)
        : m_old(fwDecimalSeparator())
    {
        fwSetDecimalSeparator(separator);
    }
    ~ExchangeDecimalScope() { fwSetDecimalSeparator(m_old); }

private:
    QChar m_old;
};

// Dates with time and doubles keep their own types. Everything else, including an integer, a plain
// QDate or a null variant, is bound as a string.
TFieldType exchangeParamType(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<TDateTime>())
        return TFieldType::DateTime;
    if (v.metaType().id() == QMetaType::Double)
        return TFieldType::Float;
    return TFieldType::String;
}

// A column value as the exchange file writes it: numbers with ".", dates as dd.MM.yyyy (with
// the time when there is one), null as the empty text.
QString exchangeValueText(const QVariant &v)
{
    // Null is tested first, because a null number or date still reports its type and would
    // otherwise reach the formatting cases below.
    if (v.isNull() || !v.isValid())
        return QString();
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return fwFloatToText(v.toDouble());
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // A time of exactly midnight counts as no time: 05.03.2024 00:00:00 becomes "05.03.2024",
        // while 05.03.2024 14:30:00 becomes "05.03.2024 14:30:00".
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("dd.MM.yyyy"));
        return dt.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    }
    default:
        return v.toString();
    }
}

// Takes the name from the user's own record. It falls back to the session's login name when there
// is no current user id or when loading leaves the record without an id.
QString currentUserNameForExchange(TDMSession *session)
{
    const TObjectID userId = ConstantsCurrentUserID();
    if (!userId.isNull()) {
        TpdUserGroup user(session);
        user.Load(userId);
        if (!user.GetID().isNull())
            return user.Name();
    }
    return session->UserName;
}

// qobject_cast yields null both for a null pointer and for a session of another class, so this one
// test covers a missing session and a non-SQL one. Callers may use the result without checking it
// again.
TSQLSession *exchangeSqlSession(TDMSession *session)
{
    auto *sql = qobject_cast<TSQLSession *>(session);
    if (!sql)
        throw EFWError(QStringLiteral("Сеанс базы данных не открыт"));
    return sql;
}

// Removes the first occurrence of a text, letters compared without regard to case.
QString removeFirstNoCase(const QString &text, const QString &what)
{
    QString result = text;
    const int at = result.indexOf(what, 0, Qt::CaseInsensitive);
    if (at >= 0)
        result.remove(at, what.size());
    return result;
}

void appendCData(xmlNodePtr node, const QString &text)
{
    // The byte array must be a named local, since the library reads from its buffer during the
    // call. The length passed is in bytes, not letters: a Cyrillic letter takes two bytes in
    // UTF-8.
    const QByteArray utf8 = text.toUtf8();
    xmlAddChild(node, xmlNewCDataBlock(node->doc, reinterpret_cast<const xmlChar *>(utf8.constData()), utf8.size()));
}

// One row of a query as a record element.
void writeExchangeRecord(TSDQuery *rows, xmlNodePtr nsi, xmlNodePtr docs, const QString &templatePath)
{
    const QString tableName = rows->FieldByName(QStringLiteral("TABLENAME")).toString();
    // The NSI column is optional. A row without it, or with a value whose text is not "1", goes to
    // the documents section.
    const bool isNsi = rows->FieldIndex(QStringLiteral("NSI")) >= 0
        && exchangeValueText(rows->FieldByName(QStringLiteral("NSI"))) == QLatin1String("1");
    xmlNodePtr record = XmlAddChild(isNsi ? nsi : docs, tableName);
    // These flags record that a suitable column was present in the row, whatever value it held.
    bool hasId = false;
    bool hasKey = false;
    for (int i = 0; i < rows->FieldCount(); ++i) {
        const QString column = rows->FieldName(i);
        if (column == QLatin1String("TABLENAME") || column == QLatin1String("NSI"))
            continue;
        const QString value = exchangeValueText(rows->FieldValue(i));
        const int underscore = column.indexOf(QLatin1Char('_'));
        // The prefix is the part before the first underscore, so a column named just KODVALUE has
        // an empty prefix and is written as an ordinary field.
        const QString prefix = underscore < 0 ? QString() : column.left(underscore).toUpper();
        // This test comes first, so a column with _CDATA in its name is handled here and gets no
        // CHECKING or TABLE attribute, whatever the rest of its name says.
        if (column.contains(QLatin1String("_CDATA"), Qt::CaseInsensitive)) {
            xmlNodePtr child = XmlAddChild(record, removeFirstNoCase(column, QStringLiteral("_CDATA")));
            appendCData(child, value);
        } else if (prefix == QLatin1String("KODVALUE") || prefix == QLatin1String("KODVALUEARRAY")) {
            if (column.toUpper().contains(QLatin1String("KODVALUEARRAY_"))) {
                xmlNodePtr child =
                    XmlAddChildText(record, removeFirstNoCase(column, QStringLiteral("KODVALUEARRAY_")), value);
                XmlSetAttribute(child, QStringLiteral("CHECKINGARRAY"), QStringLiteral("true"));
            } else {
                xmlNodePtr child = XmlAddChildText(record, removeFirstNoCase(column, QStringLiteral("KODVALUE_")), value);
                XmlSetAttribute(child, QStringLiteral("CHECKING"), QStringLiteral("true"));
            }
            hasKey = true;
        } else {
            const int ref = column.indexOf(QLatin1String("__"));
            if (ref >= 0) {
                QString name = column;
                // The two underscores shrink to one in the element name, while the text before
                // them becomes the referenced table. On import, the value is looked up in the
                // register under that table and replaced by the local id.
                name.replace(ref, 2, QStringLiteral("_"));
                xmlNodePtr child = XmlAddChildText(record, name, value);
                XmlSetAttribute(child, QStringLiteral("TABLE"), column.left(ref));
            } else {
                XmlAddChildText(record, column, value);
                if (column.toUpper() == QLatin1String("ID"))
                    hasId = true;
            }
        }
    }
    const QString setup = QStringLiteral("Ошибка настройки в файле ") + templatePath;
    // The checks run after the record has joined the tree. That is harmless to the output, because
    // the exception leaves BuildExchangeXml before the document is saved.
    if (!hasId)
        throw EFWError(setup + QStringLiteral(". Пустое поле ID для таблицы ") + tableName);
    // Only reference records need a key column: the reader tries to match them to existing rows by
    // key, whereas documents are never matched that way.
    if (isNsi && !hasKey)
        throw EFWError(setup + QStringLiteral(". Пустое поле KODVALUE для таблицы ") + tableName);
}

// Of these fields the reader uses three: sender, num and dat. The sender identifies the source
// office in the register and may name its script folder, and dat must keep the dd.MM.yyyy form
// because the import parses exactly that.
void writeExchangeHeader(xmlNodePtr file, TDMSession *session, const QString &recipient, const QString &caption,
    const QString &numText)
{
    QString pdrName, pdrAddress, molName;
    // Without a current person, or with one that has no id, the name, department and address stay
    // empty, but their elements are still written.
    if (TpdMol *mol = GetCurrentMol(session); mol && !mol->GetID().isNull()) {
        molName = mol->property("Name").toString();
        if (TpdPdr *pdr = mol->GetPdr()) {
            pdrName = pdr->Name();
            pdrAddress = pdr->Address();
        }
    }
    TpdOrg *org = GetCurrentOrg(session);
    XmlAddChildText(file, QStringLiteral("caption"), caption);
    XmlAddChildText(file, QStringLiteral("num"), numText);
    XmlAddChildText(file, QStringLiteral("senderName"), currentUserNameForExchange(session));
    XmlAddChildText(file, QStringLiteral("sender"), GetConstValue(session, QStringLiteral("SN")));
    XmlAddChildText(file, QStringLiteral("recipient"), recipient);
    XmlAddChildText(file, QStringLiteral("dat"), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    XmlAddChildText(file, QStringLiteral("senderorg"), org ? org->Name() : QString());
    XmlAddChildText(file, QStringLiteral("senderpdr"), pdrName);
    XmlAddChildText(file, QStringLiteral("senderadress"), pdrAddress);
    XmlAddChildText(file, QStringLiteral("sendermolname"), molName);
}

// Names and values are parallel lists, and unnamed slots are skipped. A name that occurs twice
// reuses the parameter found, so the value with the higher index wins. ParseInfoParams fills its
// slots downwards, which means that for "[a]=1;[a]=2" the first value, 1, is the one bound.
void fillExchangeParams(TSQLParams &params, const QStringList &names, const QVariantList &values)
{
    for (int i = 0; i < names.size(); ++i) {
        if (names.at(i).isEmpty())
            continue;
        TSQLParam *p = params.FindParam(names.at(i));
        if (!p)
            p = params.Add(names.at(i));
        p->DataType = exchangeParamType(values.at(i));
        p->Value = values.at(i);
    }
}

// The companion script "<template>upd": one statement run and committed on the session's
// own separate connection.
void runExchangeCompanion(TDMSession *session, const QString &templatePath, const QStringList &names,
    const QVariantList &values)
{
    const QString path = templatePath + QStringLiteral("upd");
    // The companion is optional: when there is no such file, the export ends here without touching
    // the database.
    if (!FileExistsEx(path, true))
        return;
    QString sql;
    EvalSQLFileTemplate(path, sql, QStringList(), values, names);
    session->BeforeExecute();
    TSQLSession *sqlSession = exchangeSqlSession(session);
    TSQLParams params;
    fillExchangeParams(params, names, values);
    std::unique_ptr<TSDQuery> query(sqlSession->NewQuery());
    try {
        sqlSession->ExecSQL(query.get(), sql, &params, nullptr);
        session->Commit();
    } catch (const EFWError &e) {
        // The rollback comes before Abort, so the failed statement's transaction is closed by the
        // time the message stops the operation.
        session->Rollback();
        Abort(e.message());
    }
}

// The header texts of a loaded file.
struct ExchangeHeader
{
    QString sender;
    double num = 0;
    TDateTime dat;
};

// Record and sender names become parts of script paths: they must be plain names.
void checkExchangeName(const QString &name, const QString &what)
{
    // The names are joined into "sender\table.suffix", so a separator or ".." would change the
    // folder the script is looked up in. "A.B" passes and "A..B" does not. An empty name is
    // refused too.
    bool bad = name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.contains(QLatin1String(".."));
    for (const QChar c : name)
        bad = bad || c.category() == QChar::Other_Control;
    if (bad)
        throw EFWError(QStringLiteral("Недопустимое имя ") + what + QStringLiteral(" в файле обмена: \"") + name
            + QStringLiteral("\""));
}

// Accepts either decimal mark, so "12,5" and "12.5" both give 12.5. Text that is not a number,
// such as "1 234" or an empty string, gives 0 rather than an error. Register ids pass through here
// as well; a double holds whole numbers exactly up to 2^53.
double exchangeNumber(const QString &text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : 0;
}

// Returns a snapshot of the direct child elements, leaving out whitespace text and comments.
// Callers can therefore add children to a node while walking the list. A null node gives an empty
// list, which is how an exchange file without a body imports nothing.
QList<xmlNodePtr> childElements(xmlNodePtr node)
{
    QList<xmlNodePtr> list;
    for (xmlNodePtr c = node ? node->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            list << c;
    return list;
}

QString nodeName(xmlNodePtr node)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(node->name));
}

QString nodeText(xmlNodePtr node)
{
    // The library gathers the text of the whole subtree, CDATA included, into a buffer that the
    // caller owns. It has to be copied into the QString before xmlFree.
    xmlChar *content = xmlNodeGetContent(node);
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(content));
    xmlFree(content);
    return text;
}

// A receiving template's script, checked.
std::unique_ptr<TFWScript> compileExchangeTemplate(const QString &path)
{
    auto script = std::make_unique<TFWScript>();
    script->SetText(NamedText(path));
    script->SetSourceName(path);
    if (!script->Compile())
        throw EFWError(script->ErrorMessage() + QStringLiteral("  File: ") + path + QStringLiteral(" Position: ")
            + script->ErrorPos());
    return script;
}

// The reader's state for one file.
class ExchangeReader
{
public:
    ExchangeReader(TDMSession *session, const ExchangeHeader &header)
        : m_session(session)
        , m_sql(exchangeSqlSession(session))
        , m_header(header)
    {
    }

    void importNsi(xmlNodePtr record);
    void importDoc(xmlNodePtr record);

private:
    struct Keys
    {
        // Id of the record in the sender's database, as text.
        QString id;
        QList<QPair<QString, QVariant>> single; // name, value (null: not used)
        // Name and text of each CHECKINGARRAY element. Unlike the single keys, these are bound
        // together in one query.
        QList<QPair<QString, QString>> parts;
    };

    static QString readId(xmlNodePtr record);
    static Keys readKeys(xmlNodePtr record);
    // The named script of the register's table; the sender's folder when texts are files.
    QString scriptName(const QString &table, const QString &suffix) const;
    TSDQuery &openScript(const QString &name, const QVariantList &values, const QStringList &names);
    // A named template of a class's table run with the values bound; each template is compiled
    // once per file and run again for every record (a script engine per record made a file
    // of thousands of records take many minutes). Its query is kept too, so that a template
    // whose text does not change between records is prepared once; the rows it returns stay
    // valid until the same template runs again.
    TSDQuery &runTemplate(
        TPDClass cls, const QString &queryName, const QVariantList &values, const QStringList &names);
    TSDQuery &openSync(const QString &table, const QString &idFrom);
    bool alreadyReceived(const QString &table, const QString &idFrom);
    std::unique_ptr<TpdSysExportFrom> newRegisterRow(const QString &table, const QString &idFrom, int recType);
    TObjectID newId(const QString &table);
    void insertRecord(xmlNodePtr record, TpdSysExportFrom *row);
    static void addStatus(xmlNodePtr record, const QString &text);

    TDMSession *m_session;
    TSQLSession *m_sql;
    ExchangeHeader m_header;
    struct CompiledTemplate
    {
        std::unique_ptr<TFWScript> script;
        std::unique_ptr<TSDQuery> query;
        QString path;
        QStringList names; // the variables the last run set
    };
    // Keyed by class name and template name, such as "TpdSysExportFrom|Sync". A std::map keeps its
    // elements in place when others are added, so references to an entry survive the compiling of
    // further templates.
    std::map<QString, CompiledTemplate> m_templates;
};

// Takes the first ID element. If that one is empty the search stops and the record is refused,
// because without the sender's id it could be neither registered nor recognised when it comes
// again.
QString ExchangeReader::readId(xmlNodePtr record)
{
    for (xmlNodePtr c : childElements(record)) {
        if (nodeName(c) == QLatin1String("ID")) {
            const QString id = nodeText(c);
            if (id.isEmpty())
                break;
            return id;
        }
    }
    throw EFWError(QStringLiteral("Ошибка загрузки поле ID неопеределено"));
}

ExchangeReader::Keys ExchangeReader::readKeys(xmlNodePtr record)
{
    Keys keys;
    keys.id = readId(record);
    for (xmlNodePtr c : childElements(record)) {
        if (XmlGetAttribute(c, QStringLiteral("CHECKING")) == QLatin1String("true")) {
            const QString text = nodeText(c);
            if (text.isEmpty())
                keys.single.append({QString(), QVariant()});
            else
                keys.single.append({nodeName(c), text});
        } else if (XmlGetAttribute(c, QStringLiteral("CHECKINGARRAY")) == QLatin1String("true")) {
            keys.parts.append({nodeName(c), nodeText(c)});
        }
    }
    return keys;
}

QString ExchangeReader::scriptName(const QString &table, const QString &suffix) const
{
    const QString name = table + suffix;
    // For sender "A1" and table "ORG" the insert script is "A1\ORG.InsertByKodValue", or just
    // "ORG.InsertByKodValue" in bundle mode. Both parts have passed checkExchangeName by the time
    // they are joined here.
    return BundleMode() ? name : m_header.sender + QLatin1Char('\\') + name;
}

TSDQuery &ExchangeReader::openScript(
    const QString &name, const QVariantList &values, const QStringList &names)
{
    // These scripts are resolved through TpdSysExportTo, while Sync is resolved through
    // TpdSysExportFrom. The class name in the cache key keeps equal names of the two apart.
    return runTemplate(&TpdSysExportTo::staticMetaObject, name, values, names);
}

// Works in two stages: the script runs with the values as variables and produces the SQL text,
// then that text is opened with the same values bound as parameters. The names and values must be
// of equal length. The query returned belongs to the cache, so callers read what they need from it
// and do not keep it past the next run.
TSDQuery &ExchangeReader::runTemplate(
    TPDClass cls, const QString &queryName, const QVariantList &values, const QStringList &names)
{
    const QString key = QString::fromLatin1(cls->className()) + QLatin1Char('|') + queryName;
    auto it = m_templates.find(key);
    if (it == m_templates.end()) {
        CompiledTemplate compiled;
        compiled.path = SQLFilePath(m_session, cls, queryName);
        // The entry joins the map only after a successful compile, so a template with an error
        // leaves no half-built entry behind.
        compiled.script = compileExchangeTemplate(compiled.path);
        it = m_templates.emplace(key, std::move(compiled)).first;
    }
    CompiledTemplate &t = it->second;
    // A run sees only this record's values: what an earlier run set is undefined again.
    for (const QString &old : std::as_const(t.names))
        if (!names.contains(old))
            t.script->AddVariable(old, QStringLiteral("Variant"), QVariant());
    t.script->AddVariable(QStringLiteral("Result"), QStringLiteral("Variant"), QVariant());
    QList<QPair<QString, QVariant>> bound;
    for (int i = 0; i < names.size(); ++i) {
        t.script->AddVariable(names.at(i), QStringLiteral("Variant"), values.at(i));
        bound.append({names.at(i), values.at(i)});
    }
    t.names = names;
    t.script->Execute();
    const QString sql = t.script->ResultText();
    auto *mapper = qobject_cast<TSQLObjectBase *>(GetDMObject(m_session, cls, false));
    if (!mapper)
        throw EFWError(QString::fromLatin1(cls->className()) + QStringLiteral(": нет SQL-отображения"));
    TSQLParams params;
    AddBoundParams(params, bound);
    // The query is created on the first run and reopened on later ones, which is why an earlier
    // result of the same template cannot be used after this point.
    if (!t.query)
        t.query.reset(m_sql->NewQuery());
    mapper->OpenSQLWithParams(sql, t.path, params, t.query.get());
    return *t.query;
}

TSDQuery &ExchangeReader::openSync(const QString &table, const QString &idFrom)
{
    // The sender, table and sender's id together identify a received record. The id goes through
    // exchangeNumber just as in newRegisterRow, so the value searched for is the same number that
    // was stored.
    return runTemplate(&TpdSysExportFrom::staticMetaObject, QStringLiteral("Sync"),
        QVariantList {m_header.sender, table, exchangeNumber(idFrom)},
        QStringList {QStringLiteral("OrgFrom"), QStringLiteral("TableName"), QStringLiteral("IdFrom")});
}

bool ExchangeReader::alreadyReceived(const QString &table, const QString &idFrom)
{
    return !openSync(table, idFrom).Eof();
}

// Returns an unsaved row with the sender's side filled in. The caller must set the local id and
// call Save; until then the record does not count as received.
std::unique_ptr<TpdSysExportFrom> ExchangeReader::newRegisterRow(const QString &table, const QString &idFrom, int recType)
{
    auto row = std::make_unique<TpdSysExportFrom>(m_session);
    row->SetTableName(table);
    row->SetIdFrom(exchangeNumber(idFrom));
    row->SetOrgKod(m_header.sender);
    row->SetDat(m_header.dat);
    row->SetNum(m_header.num);
    row->SetRecType(recType);
    return row;
}

// The numbering mode chooses the source: mode 0 uses one generator for all tables, mode 1 a
// generator per table, such as OBJECTID_ORG, and any other mode a sequence such as S_ORG read
// through the GetNextID template. A missing sequence class, an empty result and a null value all
// end in the same error.
TObjectID ExchangeReader::newId(const QString &table)
{
    // Ids come from the session's reserved ranges of the generator, as for every new object: a
    // draw of its own per record started and committed a transaction on the second connection
    // for each record, and every such start beside the file's long transaction costs more than
    // the one before, so a large file slowed down as it went.
    const int mode = fwids::UseSeparateId();
    if (mode == 0)
        return m_session->DrawObjectID(QStringLiteral("OBJECTID"), 1);
    if (mode == 1)
        return m_session->DrawObjectID(QStringLiteral("OBJECTID_") + table, 1);
    const QString sequence = (QStringLiteral("S_") + table).toUpper();
    const QString missing = QStringLiteral("Последовательность S_") + table + QStringLiteral(" не найдена.");
    TPDClass sequences = FindPDClass(QStringLiteral("TpdSequences"));
    if (!sequences)
        throw EFWError(missing);
    std::unique_ptr<TSDQuery> query(m_sql->NewQuery());
    OpenSQLFile(m_session, sequences, query.get(), sequence, QStringLiteral("Name"), QStringLiteral("GetNextID"));
    if (query->Eof() || query->FieldValue(0).isNull())
        throw EFWError(missing);
    return VariantToObjectID(query->FieldValue(0));
}

// Builds the variables from the child elements, runs the table's insert script and then saves the
// register row with the new local id. The row stays owned by the caller. Any status element must
// be added after this call, or it would be passed to the script as a field.
void ExchangeReader::insertRecord(xmlNodePtr record, TpdSysExportFrom *row)
{
    const QString table = nodeName(record);
    const QString newIdText = IDToStr(newId(table));
    QStringList names;
    QVariantList values;
    for (xmlNodePtr c : childElements(record)) {
        const QString text = nodeText(c);
        const QString refTable = XmlGetAttribute(c, QStringLiteral("TABLE"));
        // The presence of the attribute is tested separately from its text, so an element with an
        // empty TABLE is still treated as a reference and not as plain text.
        const bool isRef = xmlHasProp(c, reinterpret_cast<const xmlChar *>("TABLE")) != nullptr;
        QVariant value;
        if (isRef) {
            // An empty or zero reference means no link and is bound as null. Any other value must
            // already be in the register for this sender: if the sender's id 17 of table ORG was
            // registered with ID_TO 940, the script receives "940". An unknown id stops the whole
            // import.
            if (!text.isEmpty() && text != QLatin1String("0")) {
                TSDQuery &sync = openSync(refTable, text);
                if (sync.Eof())
                    throw EFWError(QStringLiteral("Ошибка! Неопределен идентификатор для справочника. ")
                        + QStringLiteral("\r\n") + QStringLiteral("Таблица ") + refTable
                        + QStringLiteral(" код офиса ") + m_header.sender + QStringLiteral(" ID_FROM=") + text);
                // The local id is copied out at once, because the next reference reopens the same
                // Sync query and replaces its row.
                value = IDToStr(VariantToObjectID(sync.FieldByName(QStringLiteral("ID_TO"))));
            }
        } else {
            value = text;
        }
        names << nodeName(c);
        values << value;
    }
    names << QStringLiteral("NewID") << QStringLiteral("Owner") << QStringLiteral("ChangeTime");
    values << newIdText << m_session->UserName << QVariant::fromValue(TDateTime::now());
    // The insert runs before the register row is saved, so a failing script throws before the
    // record is marked as received.
    openScript(scriptName(table, QStringLiteral(".InsertByKodValue")), values, names);
    row->SetIdTo(exchangeNumber(newIdText));
    row->Save();
}

void ExchangeReader::addStatus(xmlNodePtr record, const QString &text)
{
    XmlAddChildText(record, QStringLiteral("IMP_STATUS"), text);
}

// A reference record ends in one of three ways: already registered and left alone, matched to a
// local row by its keys and only registered, or inserted as a new row. The outcome is written into
// the record as IMP_STATUS.
void ExchangeReader::importNsi(xmlNodePtr record)
{
    const QString table = nodeName(record);
    const Keys keys = readKeys(record);
    if (alreadyReceived(table, keys.id)) {
        addStatus(record, QStringLiteral("Повторный экспорт"));
        return;
    }
    bool matched = false;
    // The single keys are tried one by one in file order, key j with script CreateByKodValue
    // followed by j, and the first hit ends the loop.
    for (int j = 0; j < keys.single.size() && !matched; ++j) {
        const auto &[name, value] = keys.single.at(j);
        if (value.isNull())
            continue;
        TSDQuery &found = openScript(scriptName(table, QStringLiteral(".CreateByKodValue") + QString::number(j)),
            QVariantList {value, m_header.sender}, QStringList {QStringLiteral("value"), QStringLiteral("kodorg")});
        if (found.Eof())
            continue;
        std::unique_ptr<TpdSysExportFrom> row = newRegisterRow(table, keys.id, TpdSysExportFrom::RecReference);
        // The sender's id is tied to the row that already exists here. Later references to it are
        // then translated by openSync, though nothing was inserted.
        row->SetIdTo(VariantToObjectID(found.FieldByName(QStringLiteral("ID"))).toDouble());
        row->Save();
        addStatus(record, QStringLiteral("Найдено соответствие. Поле: ") + name + QStringLiteral(" Значение: ")
            + value.toString());
        matched = true;
    }
    if (!keys.parts.isEmpty()) {
        QStringList names;
        QVariantList values;
        for (const auto &[name, value] : keys.parts) {
            names << name;
            values << value;
        }
        // All parts go into one query as separate variables named after their elements, so a
        // composite key is matched as a whole.
        TSDQuery &found = openScript(scriptName(table, QStringLiteral(".CreateByKodValueArray")), values, names);
        if (!found.Eof()) {
            std::unique_ptr<TpdSysExportFrom> row = newRegisterRow(table, keys.id, TpdSysExportFrom::RecReference);
            row->SetIdTo(VariantToObjectID(found.FieldByName(QStringLiteral("ID"))).toDouble());
            row->Save();
            addStatus(record, QStringLiteral("Найдено соответствие. Поле: ") + keys.parts.first().first
                + QStringLiteral(" Значение: ") + keys.parts.first().second);
            matched = true;
        }
    }
    if (matched)
        return;
    // The temporary owner of the row lives until the end of this full statement, so the raw
    // pointer stays valid for the entire call.
    insertRecord(record, newRegisterRow(table, keys.id, TpdSysExportFrom::RecReference).get());
    addStatus(record, QStringLiteral("Добавлена новая запись"));
}

// Documents are not compared with local rows by key: a document is either already registered for
// this sender or inserted as new.
void ExchangeReader::importDoc(xmlNodePtr record)
{
    const QString table = nodeName(record);
    const QString id = readId(record);
    if (alreadyReceived(table, id)) {
        addStatus(record, QStringLiteral("Повторный экспорт"));
        return;
    }
    insertRecord(record, newRegisterRow(table, id, TpdSysExportFrom::RecDocument).get());
    addStatus(record, QStringLiteral("Добавлена новая запись"));
}

// Reports through the main session although the import works on the second one, and does nothing
// when there is no main session or no callback. The percentage is rounded down: index 3 of 8 gives
// 37. A count of zero gives 0 instead of a division by zero.
void reportExchangeProgress(const QString &text, int index, int count)
{
    TDMSession *main = MainSession();
    if (!main || !main->OnProgress)
        return;
    bool cancel = false;
    main->OnProgress(nullptr, text, cancel, count ? index * 100 / count : 0, index);
}

} // namespace

// Reads pairs written as "[name]=value;" into parallel lists of n + 3 slots, where n is the number
// of "[" characters. Slots 0 and 1 are left for the caller and the last one stays empty. Filling
// runs down from slot n + 1: "[a]=1;[b]=2" has n = 2, so a goes to slot 3 and b to slot 2. Text
// without brackets still gives three empty slots, so a caller may always set the first two.
void ParseInfoParams(const QString &text, QStringList &names, QVariantList &values)
{
    const int n = int(text.count(QLatin1Char('[')));
    names = QStringList();
    values = QVariantList();
    for (int i = 0; i < n + 3; ++i) {
        names << QString();
        values << QVariant();
    }
    QString rest = text;
    int slot = n + 1;
    while (rest.contains(QLatin1Char('['))) {
        const int open = int(rest.indexOf(QLatin1Char('[')));
        const int close = int(rest.indexOf(QLatin1Char(']')));
        const int semicolon = int(rest.indexOf(QLatin1Char(';')));
        const int eq = int(rest.indexOf(QLatin1Char('=')));
        // Positions counted from 1 as in the caption's own notation: the end is the last
        // character before the first ";".
        const int end = semicolon < 0 ? int(rest.size()) : semicolon;
        names[slot] = close > open ? rest.mid(open + 1, close - open - 1) : QString();
        values[slot] = eq >= 0 && end > eq ? rest.mid(eq + 1, end - eq - 1) : QString();
        --slot;
        rest.remove(open, end);
        const int next = int(rest.indexOf(QLatin1Char(';')));
        if (next >= 0)
            rest.remove(next, 1);
        // Stops before a negative index could be used if more rounds run than there are slots.
        if (slot < 0)
            break;
    }
}

QByteArray ExchangeXmlText(xmlDoc *doc)
{
    // The declaration as a processing instruction "xml" with the data
    // " version = '1.0' encoding='utf-8'", in place of the serialiser's own one.
    static const QByteArray declaration = QByteArrayLiteral("<?xml version = '1.0' encoding='utf-8'?>");
    // If the serialiser wrote a declaration, it is cut through its closing "?>" and the line break
    // after it remains. If it did not, a line break is added, so in both cases the content starts
    // on a new line after the fixed declaration.
    QByteArray text = XmlSaveToText(doc);
    if (text.startsWith("<?xml")) {
        const qsizetype end = text.indexOf("?>");
        if (end >= 0)
            text.remove(0, end + 2);
    } else {
        text.prepend('\n');
    }
    return declaration + text;
}

void SaveExchangeXml(xmlDoc *doc, const QString &fileName)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit. If opening,
    // writing or committing fails, a file already at that path keeps its old content.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(ExchangeXmlText(doc)) < 0 || !file.commit())
        throw EFWError(QStringLiteral("Не удалось записать файл ") + fileName + QStringLiteral(": ")
            + file.errorString());
}

// The same names and values serve three times: as variables of the SQL template, as parameters of
// its statements and as input of the companion script. An exception while the rows are read leaves
// no file behind, since saving comes after all of them.
void BuildExchangeXml(const QString &fileName, const QString &templatePath, const QString &recipient,
    const QString &caption, const QString &numText, TDateTime dat, const QString &docId)
{
    TDMSession *session = MainSession();
    TSQLSession *sqlSession = exchangeSqlSession(session);
    QStringList names;
    QVariantList values;
    ParseInfoParams(caption, names, values);
    // These slots exist for any caption, since ParseInfoParams always returns at least three.
    names[0] = QStringLiteral("DocID");
    values[0] = docId;
    names[1] = QStringLiteral("Dat");
    values[1] = QVariant::fromValue(dat);

    // Set before the template is evaluated and held to the end of the function, so numbers in the
    // SQL text, in the records and in the companion script all get a point whatever the user's
    // settings are.
    ExchangeDecimalScope decimal(QLatin1Char('.'));
    QString sql;
    EvalSQLFileTemplate(templatePath, sql, QStringList(), values, names);

    XmlDocumentPtr doc = XmlNewDocument();
    const QByteArray comment =
        (QStringLiteral(" Подготовлено с помощью программы Зелмар ") + QLatin1String(ExchangeMakerAddress)).toUtf8();
    xmlAddChild(XmlDocumentNode(doc.get()), xmlNewDocComment(doc.get(), reinterpret_cast<const xmlChar *>(comment.constData())));
    xmlNodePtr file = XmlAddChild(XmlDocumentNode(doc.get()), QStringLiteral("file"));
    writeExchangeHeader(file, session, recipient, caption, numText);
    xmlNodePtr body = XmlAddChild(file, QStringLiteral("body"));
    // Both sections are created before any row is read, so they appear in this order even when one
    // or both stay empty.
    xmlNodePtr nsi = XmlAddChild(body, QStringLiteral("NSI"));
    xmlNodePtr docs = XmlAddChild(body, QStringLiteral("DOC"));

    TSQLParams params;
    fillExchangeParams(params, names, values);
    auto *mapper = qobject_cast<TSQLObjectBase *>(GetDMObject(session, &TpdProcessIn::staticMetaObject, false));
    QStringList parts;
    SplitString(sql, QLatin1Char(';'), parts);
    for (const QString &part : parts) {
        // A semicolon after the last statement leaves a blank part, which must not be sent to the
        // database.
        if (part.trimmed().isEmpty())
            continue;
        std::unique_ptr<TSDQuery> rows(sqlSession->NewQuery());
        mapper->OpenSQLWithParams(part, templatePath, params, rows.get());
        for (; !rows->Eof(); rows->Next())
            writeExchangeRecord(rows.get(), nsi, docs, templatePath);
    }
    SaveExchangeXml(doc.get(), fileName);
    // The companion changes and commits data, so it runs only once the file is safely on disk. If
    // saving throws, it does not run at all.
    runExchangeCompanion(session, templatePath, names, values);
}

// Imports a parsed document through the second session and writes statuses into that same
// document. It does not commit or roll back, so a direct caller has to do so, as
// ImportExchangeFileAt does.
TExchangeImportCount ImportExchangeFile(_xmlDoc *doc)
{
    TDMSession *session = SecondSession();
    if (!session)
        throw EFWError(QStringLiteral("Второй сеанс базы данных не открыт"));
    xmlNodePtr root = xmlDocGetRootElement(doc);
    if (!root || nodeName(root) != QLatin1String("file"))
        throw EFWError(QStringLiteral("Ошибка загрузки: в файле обмена нет корневого элемента \"file\""));
    xmlNodePtr top = XmlDocumentNode(doc);
    ExchangeHeader header;
    header.sender = XmlGetChildText(top, QStringLiteral("//sender"));
    header.num = exchangeNumber(XmlGetChildText(top, QStringLiteral("//num")));
    const QDate dat = QDate::fromString(XmlGetChildText(top, QStringLiteral("//dat")), QStringLiteral("dd.MM.yyyy"));
    // A missing or malformed date does not stop the import; the register rows then get a
    // default-constructed date.
    header.dat = dat.isValid() ? TDateTime::fromDate(dat) : TDateTime();
    // The check stands before the reader is built, so a bad sender name is refused before any
    // script is looked up or any row written.
    checkExchangeName(header.sender, QStringLiteral("отправителя"));

    const TProgressEvent secondProgress = session->OnProgress;
    session->OnProgress = nullptr;
    // The destructor runs on return and on exception alike. It gives the second session the
    // callback the main session has at that moment, or none when there is no main session.
    struct RestoreProgress
    {
        TDMSession *session;
        ~RestoreProgress()
        {
            TDMSession *main = MainSession();
            session->OnProgress = main ? main->OnProgress : nullptr;
        }
    } restore {session};
    Q_UNUSED(secondProgress);

    ExchangeReader reader(session, header);
    TExchangeImportCount count;
    xmlNodePtr body = nullptr;
    // There is no break, so the last body element is used if there are several.
    for (xmlNodePtr c : childElements(root))
        if (nodeName(c) == QLatin1String("body"))
            body = c;
    const QList<xmlNodePtr> sections = childElements(body);
    // Reference records of all sections go first, wherever they stand in the file, because
    // documents refer to them. If a document came earlier, insertRecord would not find the
    // reference in the register and would throw.
    for (const bool nsiPass : {true, false}) {
        for (xmlNodePtr section : sections) {
            if (nodeName(section) != (nsiPass ? QLatin1String("NSI") : QLatin1String("DOC")))
                continue;
            const QList<xmlNodePtr> records = childElements(section);
            for (int i = 0; i < records.size(); ++i) {
                xmlNodePtr record = records.at(i);
                checkExchangeName(nodeName(record), QStringLiteral("записи"));
                const QString info = XmlGetChildText(record, QStringLiteral("TABLENAMEINFO"));
                if (nsiPass) {
                    reportExchangeProgress(QStringLiteral("Импорт НСИ (") + info + QStringLiteral("). Всего НСИ ")
                            + QString::number(records.size()), i, int(records.size()));
                    reader.importNsi(record);
                    // Counts every record processed without an error, including repeats that were
                    // only marked as such.
                    ++count.nsi;
                } else {
                    reportExchangeProgress(QStringLiteral("Импорт док-тов (") + info
                            + QStringLiteral("). Всего записей ") + QString::number(records.size()), i,
                        int(records.size()));
                    reader.importDoc(record);
                    ++count.docs;
                }
            }
        }
    }
    return count;
}

// Handles one file as a single transaction: either all its records are committed or none are.
// Without a second session it throws before the try block, so the file keeps its name and can be
// loaded later.
TExchangeImportCount ImportExchangeFileAt(const QString &path)
{
    TDMSession *session = SecondSession();
    if (!session)
        throw EFWError(QStringLiteral("Второй сеанс базы данных не открыт"));
    try {
        XmlDocumentPtr doc = XmlLoadFromFile(path);
        const TExchangeImportCount count = ImportExchangeFile(doc.get());
        // Writes the document back over the source file, now with an IMP_STATUS in its records.
        // This precedes the commit, so if the file cannot be written the database changes are
        // rolled back as well.
        SaveExchangeXml(doc.get(), path);
        session->Commit();
        return count;
    } catch (...) {
        session->Rollback();
        const QFileInfo info(path);
        // Only the last extension is replaced: "in.12.xml" becomes "in.12.bad" in the same folder.
        const QString bad = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".bad");
        // QFile::rename does not overwrite, so a .bad file left by an earlier failure must go
        // first or the new one would keep its old name.
        QFile::remove(bad);
        QFile::rename(path, bad);
        // Passes the original exception on unchanged, so the caller learns the cause after the
        // rollback and the renaming.
        throw;
    }
}
