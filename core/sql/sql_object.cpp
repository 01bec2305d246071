// The SQL mapper bases.
#include "sql_object.h"
#include "fw_sql_file.h"

#include <core/model/dmsession.h>
#include <core/model/fw.h>
#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/fw_list.h>
#include <core/model/fw_path.h>
#include <core/model/fw_pick_object.h>
#include <core/model/fw_registry.h>
#include "sd_query.h"
#include <core/fbsql/fbdecimal.h>
#include "sql_session.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QMetaProperty>
#include <cmath>
#include <utility>

namespace {

// The name comes from the meta-object, so it is that of the most derived class that declares
// Q_OBJECT. TableName() cuts its default table name out of it, and the error texts name the mapper
// by it.
QString className(const QObject *o)
{
    return QString::fromLatin1(o->metaObject()->className());
}

// Bool and the character types count as integers here. accessKind() asks this after it has picked
// out Int and LongLong, and TSQLObject2::Copy uses it to decide which properties are plain values.
bool isIntegerType(int id)
{
    switch (id) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isFloatType(int id)
{
    return id == QMetaType::Double || id == QMetaType::Float;
}

// Brings the forms a column or parameter value may take to one day number: whole days before the
// point, the time of day after it. A null value gives a default TDateTime, and a variant of an
// unlisted type is read as a plain number of days.
TDateTime variantToDateTime(const QVariant &v)
{
    if (v.isNull())
        return TDateTime();
    switch (v.metaType().id()) {
    case QMetaType::QDateTime:
        return TDateTime::fromDateTime(v.toDateTime());
    case QMetaType::QDate:
        return TDateTime::fromDate(v.toDate());
    case QMetaType::QTime:
        // A time alone becomes a day number below 1, with no date part: 18:00 gives 0.75.
        return TDateTime(TTime::fromTime(v.toTime()).value);
    default:
        break;
    }
    if (v.metaType() == QMetaType::fromType<TDateTime>())
        return v.value<TDateTime>();
    if (v.metaType() == QMetaType::fromType<TDate>())
        return TDateTime(v.value<TDate>().value);
    if (v.metaType() == QMetaType::fromType<TTime>())
        return TDateTime(v.value<TTime>().value);
    return TDateTime(v.toDouble());
}

// Each line gets its own line end, the last one too, which memoLines() takes off again: "a" and
// "b" become "a\r\nb\r\n". An empty list gives a null text, and readParamValue() turns that into a
// parameter without a value.
QString memoText(const QStringList &lines)
{
    return lines.isEmpty() ? QString() : lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// The reverse of memoText(). Line ends are first brought to a single \n, then one closing line end
// is dropped so that it doesn't produce an extra empty line: "a\r\nb\r\n" becomes "a\nb" and
// splits into two lines. The empty text is answered separately because split() would return one
// empty line for it.
QStringList memoLines(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (t.endsWith(QLatin1Char('\n')))
        t.chop(1);
    return t.isEmpty() ? QStringList() : t.split(QLatin1Char('\n'));
}

// A null picture gives an empty array, which the callers store as a parameter without a value.
// Pictures go out as BMP, while the reading side uses loadFromData() without naming a format, so
// it also takes pictures stored in another format Qt can recognise.
QByteArray pictureBytes(const QImage &picture)
{
    if (picture.isNull())
        return QByteArray();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "BMP");
    return bytes;
}

// A column's value as a double. The driver gives NUMERIC columns as exact decimal texts;
// those convert without the general (locale-aware, far slower) text conversion.
double variantToDouble(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QString) {
        double d = 0;
        if (FbDecimal::toDouble(*static_cast<const QString *>(value.constData()), &d))
            return d;
    }
    return value.isNull() ? 0.0 : value.toDouble();
}

// Runs the property code of the class that declares `p` on an object of that class: the
// generated code QMetaObject::metacall reaches through every class's qt_metacall, each taking
// off its own count from the index, called straight with the index within that class. False
// when the object is not of the declaring class.
bool declaredPropertyCall(const QMetaProperty &p, QObject *object, QMetaObject::Call call, void **argv)
{
    const QMetaObject *declaring = p.enclosingMetaObject();
    // An invalid property has no enclosing meta-object, so p must be valid when this is called.
    // The callers see to that by leaving out AccessNone fields and by comparing the property's
    // type first.
    if (!declaring->cast(object))
        return false;
    // static_metacall expects the index counted within the declaring class, while
    // QMetaObject::metacall expects the index counted from the root class. The two calls therefore
    // take different index functions, and swapping them would reach another property.
    if (declaring->d.static_metacall)
        declaring->d.static_metacall(object, call, p.relativePropertyIndex(), argv);
    else
        QMetaObject::metacall(object, call, p.propertyIndex(), argv);
    return true;
}

// Writes a value of the property's own type through the class's property code, as
// QMetaProperty::write does once it has converted its variant, without a variant on the
// way. Anything else (another type, an object not of the declaring class) goes the
// general way.
template<typename T>
void writeTypedProperty(const QMetaProperty &p, QObject *target, T value)
{
    if (p.metaType() == QMetaType::fromType<T>()) {
        int status = -1;
        int flags = 0;
        // The slots follow the order Qt's property code expects: the address of the value first,
        // the status third, the write flags fourth. The value is moved away only further down,
        // when this call was not made, so it is still intact for the general way.
        void *argv[] = {&value, nullptr, &status, &flags};
        if (declaredPropertyCall(p, target, QMetaObject::WriteProperty, argv))
            return;
    }
    p.write(target, QVariant::fromValue(std::move(value)));
}

// The conversions between column values and properties, by the property's type.
enum AccessKind : quint8 {
    AccessNone, // the parameter maps no property
    AccessObjectId,
    AccessDateTime,
    AccessDate,
    AccessTime,
    AccessInt,
    AccessLongLong,
    AccessOtherInteger, // other integer types, booleans and enumerations
    AccessDouble,
    AccessOtherFloat,
    AccessString,
    AccessStringList,
    AccessByteArray,
    AccessImage,
    AccessOther,
};

// Sorts a property into the conversion that reads and writes it. The order of the tests matters:
// exact types come before the wider groups, because isIntegerType() and isFloatType() also accept
// Int, LongLong and Double and would send them the slower way through a variant.
AccessKind accessKind(const QMetaProperty &p)
{
    if (!p.isValid())
        return AccessNone;
    const QMetaType type = p.metaType();
    const int id = type.id();
    if (type == QMetaType::fromType<TObjectID>())
        return AccessObjectId;
    if (type == QMetaType::fromType<TDateTime>())
        return AccessDateTime;
    if (type == QMetaType::fromType<TDate>())
        return AccessDate;
    if (type == QMetaType::fromType<TTime>())
        return AccessTime;
    // Enumerations are kept out of the two direct integer kinds and end up in AccessOtherInteger,
    // where QMetaProperty::write converts the number to the enumeration type.
    if (id == QMetaType::Int && !p.isEnumType())
        return AccessInt;
    if (id == QMetaType::LongLong && !p.isEnumType())
        return AccessLongLong;
    if (isIntegerType(id) || p.isEnumType())
        return AccessOtherInteger;
    if (id == QMetaType::Double)
        return AccessDouble;
    if (isFloatType(id))
        return AccessOtherFloat;
    if (id == QMetaType::QString)
        return AccessString;
    if (id == QMetaType::QStringList)
        return AccessStringList;
    if (id == QMetaType::QByteArray)
        return AccessByteArray;
    if (id == QMetaType::QImage)
        return AccessImage;
    return AccessOther;
}

// Writes a value read from a column or parameter into a property, converted to its type.
void writeProperty(AccessKind kind, const QMetaProperty &p, QObject *target, const QVariant &value)
{
    // Null is turned into the neutral value of the property's type: zero, false, an empty text or
    // list, a null image. An object that is reused for another row thus does not keep the previous
    // row's value. AccessOther is the exception and hands the variant on as it came.
    switch (kind) {
    case AccessNone:
        return;
    case AccessObjectId:
        writeTypedProperty(p, target, VariantToObjectID(value));
        return;
    case AccessDateTime:
        writeTypedProperty(p, target, variantToDateTime(value));
        return;
    case AccessDate:
        // The whole part of the day number is the date: 45000.75 gives the date 45000, and the
        // AccessTime branch below gives the time 0.75 for the same value.
        writeTypedProperty(p, target, TDate(std::floor(variantToDateTime(value).value)));
        return;
    case AccessTime: {
        const double v = variantToDateTime(value).value;
        writeTypedProperty(p, target, TTime(v - std::floor(v)));
        return;
    }
    case AccessInt:
        writeTypedProperty(p, target, value.isNull() ? 0 : int(value.toLongLong()));
        return;
    case AccessLongLong:
        writeTypedProperty(p, target, value.isNull() ? qlonglong(0) : value.toLongLong());
        return;
    case AccessOtherInteger: {
        QVariant v = value.isNull() ? QVariant(0) : QVariant(value.toLongLong());
        // Any number other than zero counts as true, so a column holding 2 sets a boolean property
        // just as 1 does.
        if (p.metaType().id() == QMetaType::Bool)
            v = QVariant(v.toLongLong() != 0);
        p.write(target, v);
        return;
    }
    case AccessDouble:
        writeTypedProperty(p, target, variantToDouble(value));
        return;
    case AccessOtherFloat:
        p.write(target, variantToDouble(value));
        return;
    case AccessString:
        writeTypedProperty(p, target, value.isNull() ? QString() : value.toString());
        return;
    case AccessStringList:
        p.write(target, value.isNull() ? QStringList() : memoLines(value.toString()));
        return;
    case AccessByteArray:
        p.write(target, value.toByteArray());
        return;
    case AccessImage: {
        // Bytes that cannot be decoded leave the image null, the same result as a null column.
        QImage image;
        if (!value.isNull())
            image.loadFromData(value.toByteArray());
        p.write(target, image);
        return;
    }
    case AccessOther:
        p.write(target, value);
        return;
    }
}

// Reads a property of a plain type through the class's property code straight into a value
// of that type, without the variant QMetaProperty::read makes first; false when the property
// is not of that type or the object not of its class.
template<typename T>
bool readTypedProperty(const QMetaProperty &p, QObject *source, T *value)
{
    if (p.metaType() != QMetaType::fromType<T>())
        return false;
    int status = -1;
    void *argv[] = {value, nullptr, &status};
    return declaredPropertyCall(p, source, QMetaObject::ReadProperty, argv);
}

// A property's value as a statement parameter holds it.
QVariant readParamValue(AccessKind kind, const TSQLParam *p, QObject *source)
{
    // The typed reads are a shortcut. When the property's type or the object's class does not fit,
    // the integer, double and date-time branches break out to the general read at the end, while
    // the text and id branches do that read themselves because they still have to trim or test the
    // value.
    switch (kind) {
    case AccessString: {
        QString text;
        if (!readTypedProperty(p->PropInfo, source, &text))
            text = p->PropInfo.read(source).toString();
        // The text is cut to the size declared for the field, so a longer one is shortened instead
        // of being handed to the statement whole: with Size 5, "ABCDEFG" is stored as "ABCDE".
        // Size 0 means no limit.
        if (p->Size > 0 && text.size() > p->Size)
            text.truncate(p->Size);
        return QVariant(std::move(text));
    }
    case AccessInt: {
        int v = 0;
        if (readTypedProperty(p->PropInfo, source, &v))
            return QVariant(v);
        break;
    }
    case AccessDouble: {
        double v = 0;
        if (readTypedProperty(p->PropInfo, source, &v))
            return QVariant(v);
        break;
    }
    case AccessDateTime: {
        TDateTime v;
        if (readTypedProperty(p->PropInfo, source, &v))
            return QVariant::fromValue(v);
        break;
    }
    case AccessObjectId: {
        TObjectID id;
        if (!readTypedProperty(p->PropInfo, source, &id))
            id = p->PropInfo.read(source).value<TObjectID>();
        // A null id becomes an empty variant, not a TObjectID that holds nothing, so the parameter
        // carries no value. SetObjectID() keeps the same rule for mappers that fill their
        // parameters by hand.
        return id.isNull() ? QVariant() : QVariant::fromValue(id);
    }
    case AccessStringList: {
        const QString text = memoText(p->PropInfo.read(source).toStringList());
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case AccessImage: {
        const QByteArray bytes = pictureBytes(p->PropInfo.read(source).value<QImage>());
        return bytes.isEmpty() ? QVariant() : QVariant(bytes);
    }
    default:
        break;
    }
    return p->PropInfo.read(source);
}

} // namespace

// Ids arrive as objects, texts, integers or doubles depending on the column and the caller. The
// double branch is the last resort because a double holds whole numbers exactly only up to
// 9007199254740992, and CreateParam() allows ids 18 digits, so a long id could lose its last
// digits on that way.
TObjectID VariantToObjectID(const QVariant &value)
{
    if (value.isNull())
        return TObjectID();
    const int id = value.metaType().id();
    if (value.metaType() == QMetaType::fromType<TObjectID>())
        return value.value<TObjectID>();
    if (id == QMetaType::QString || id == QMetaType::QByteArray)
        return StrToID(value.toString());
    if (id == QMetaType::LongLong || id == QMetaType::Int || id == QMetaType::UInt || id == QMetaType::ULongLong)
        return TObjectID::fromInt(value.toLongLong());
    return TObjectID::fromDouble(value.toDouble());
}

// The hook is handed out by reference so that other code can install it. Until that happens it is
// empty, and GetNextID() refuses to draw from a named sequence. As a local static it is created on
// first use, whatever the order in which other static objects start.
TNamedSequenceSource &NamedSequenceSource()
{
    static TNamedSequenceSource source;
    return source;
}

// The mapper's query comes from the session, so construction already fails with EFWError when the
// session is not a TSQLSession.
TSQLObjectBase::TSQLObjectBase(TDMSession *session)
    : TDMObject(session)
{
    m_dataset = SQLSession()->NewQuery();
}

// The mapper owns the query made in its constructor. A dataset handed to ExecSQL() from outside
// stays with its caller and is not touched here.
TSQLObjectBase::~TSQLObjectBase()
{
    delete m_dataset;
}

TSQLSession *TSQLObjectBase::SQLSession() const
{
    auto *s = qobject_cast<TSQLSession *>(Session());
    if (!s)
        throw EFWError(className(this) + QStringLiteral(".Create: the session is not an SQL session"));
    return s;
}

void TSQLObjectBase::ClearParams()
{
    m_params.Clear();
}

// The point the mapper's statements pass through. It picks the target query and the parameters,
// reports the statement to the monitor before running it, and resets the reading state, since
// RowsFetched and the column positions belong to the result just replaced. A failure is reported
// to the monitor a second time with its message, then ends in Abort().
void TSQLObjectBase::ExecSQL(const QString &sql, TPDObject *object, const QString &fileName, TSDQuery *dataset)
{
    TSDQuery *target = dataset ? dataset : m_dataset;
    // FetchRow() looks at this flag and reports no progress while the last statement went into a
    // caller's dataset.
    IntoForeignDataset = dataset != nullptr;
    TSQLSession *session = SQLSession();
    session->BeforeExecute();
    // m_boundParams is set only while OpenSQLWithParams() runs; its list then replaces the
    // mapper's own parameters for that one statement.
    const TSQLParams *bound = m_boundParams ? m_boundParams : &m_params;
    NotifySQLMonitor(session, sql, fileName, bound, object);
    RowsFetched = 0;
    m_rowPositionsKnown = false;
    try {
        session->ExecSQL(target, sql, bound, object);
    } catch (const EFWError &e) {
        NotifySQLMonitor(session, e.message(), fileName);
        Abort(e.message());
    }
}

QString TSQLObjectBase::SelectSQL()
{
    return QStringLiteral("SELECT * FROM ") + TableName();
}

// The condition is simply appended, so a mapper whose SelectSQL() already ends in a WHERE or ORDER
// BY has to supply its own text here as well.
QString TSQLObjectBase::SelectByIdSQL()
{
    return SelectSQL() + QStringLiteral(" WHERE ") + IdFieldName() + QStringLiteral("=:ID");
}

// Builds the text from the parameters present at the first call, so SaveFields() must have filled
// them before. With ID as id field and the parameters NUM and TOTAL on table Invoice it gives
// "INSERT INTO Invoice (ID,NUM,TOTAL) VALUES (:ID, :NUM, :TOTAL)". The text is then kept, so
// SaveFields() has to produce the same parameter names for every object, not just those that have
// a value.
QString TSQLObjectBase::InsertSQL()
{
    if (m_insertText.isEmpty()) {
        QString names = IdFieldName();
        QString values = QStringLiteral(":ID");
        for (int i = 0; i < m_params.Count(); ++i) {
            names += QLatin1Char(',') + m_params.Item(i)->Name;
            values += QStringLiteral(", :") + m_params.Item(i)->Name;
        }
        m_insertText = QStringLiteral("INSERT INTO ") + TableName() + QStringLiteral(" (") + names
            + QStringLiteral(") VALUES (") + values + QLatin1Char(')');
    }
    return m_insertText;
}

// Like InsertSQL(), built once from the parameters SaveFields() left: "UPDATE Invoice SET
// NUM=:NUM,TOTAL=:TOTAL WHERE ID=:ID". It needs at least one parameter, or the SET list stays
// empty. A CHANGETIME parameter here is what makes Update() guard the row, because stampedText()
// looks for its assignment.
QString TSQLObjectBase::UpdateSQL()
{
    if (m_updateText.isEmpty()) {
        QStringList sets;
        for (int i = 0; i < m_params.Count(); ++i)
            sets << m_params.Item(i)->Name + QStringLiteral("=:") + m_params.Item(i)->Name;
        m_updateText = QStringLiteral("UPDATE ") + TableName() + QStringLiteral(" SET ") + sets.join(QLatin1Char(','))
            + QStringLiteral(" WHERE ") + IdFieldName() + QStringLiteral("=:ID");
    }
    return m_updateText;
}

QString TSQLObjectBase::DeleteSQL()
{
    return QStringLiteral("DELETE FROM ") + TableName() + QStringLiteral(" WHERE ") + IdFieldName()
        + QStringLiteral("=:ID ");
}

// Does nothing by default: a mapper that does not override it still gets the id, owner and change
// time from FetchRow(), but no fields of its own.
void TSQLObjectBase::LoadFields(TPDObject *)
{
}

// The counterpart for writing. Overrides fill the parameters here, and InsertSQL() and UpdateSQL()
// take their column names from them.
void TSQLObjectBase::SaveFields(TPDObject *)
{
}

// By default the table is named like the mapper class without its first letter, so a class
// TInvoice maps the table Invoice. The sequence names in GetNextID() and the search in
// FindDMByTable() depend on this name too.
QString TSQLObjectBase::TableName() const
{
    return className(this).mid(1);
}

namespace {

// The row's owner and change time from its OWNER and CHANGETIME columns where the select has
// them, as a fetched row gives them; the mapped fields read afterwards take precedence.
void readSqlObjectRowStamp(TSDQuery *dataset, TPDObject *object)
{
    const int ownerPos = dataset->FieldIndex(QStringLiteral("OWNER"));
    if (ownerPos >= 0)
        object->SetOwnerRaw(dataset->FieldValue(ownerPos).toString());
    const int timePos = dataset->FieldIndex(QStringLiteral("CHANGETIME"));
    if (timePos >= 0)
        object->SetRowChangeTime(variantToDateTime(dataset->FieldValue(timePos)));
}

// What an INSERT or UPDATE text does with the object's change time, worked out once per text:
// whether it writes it into the row, and for an UPDATE the text that also asks the row to
// still hold the change time the object read (empty when the text names no such column).
struct StampedText
{
    bool writesStamp = false;
    QString guarded;
};

const StampedText &stampedText(const QString &sql)
{
    // One cache per thread needs no lock. The returned reference points into it and holds only
    // until the next call on the same thread, which may add an entry or empty the cache; Update()
    // therefore takes a copy before it runs statements. Emptying at 256 texts keeps texts with
    // changing literals from piling up.
    thread_local QHash<QString, StampedText> texts;
    auto it = texts.constFind(sql);
    if (it != texts.cend())
        return *it;
    if (texts.size() >= 256)
        texts.clear();
    StampedText t;
    for (const QString &name : TSDQuery::ParseParamNames(sql)) {
        if (name.compare(QLatin1String("CHANGETIME"), Qt::CaseInsensitive) == 0)
            t.writesStamp = true;
    }
    // Captures the column that is assigned from :CHANGETIME. The closing word boundary keeps
    // longer parameter names such as :CHANGETIME_READ from matching.
    static const QRegularExpression assigned(QStringLiteral("(\\w+)\\s*=\\s*:CHANGETIME\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression where(QStringLiteral("\\bWHERE\\b"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = assigned.match(sql);
    // The guard is added only when a WHERE follows the assignment, as the appended AND needs a
    // condition to join. "UPDATE Invoice SET CHANGETIME=:CHANGETIME WHERE ID=:ID" gets " AND
    // (CHANGETIME IS NULL OR CHANGETIME >= :CHANGETIME_READ AND CHANGETIME <
    // :CHANGETIME_READ_END)" at its end. An INSERT, or an UPDATE of another shape, leaves guarded
    // empty.
    if (t.writesStamp && m.hasMatch() && sql.trimmed().startsWith(QLatin1String("UPDATE"), Qt::CaseInsensitive)
        && where.match(sql, m.capturedEnd()).hasMatch()) {
        // A row without a change time (written outside the mappers) is not refused; a change
        // time is compared to the millisecond it was read with.
        const QString column = m.captured(1);
        t.guarded = sql + QStringLiteral(" AND (") + column + QStringLiteral(" IS NULL OR ") + column
            + QStringLiteral(" >= :CHANGETIME_READ AND ") + column + QStringLiteral(" < :CHANGETIME_READ_END)");
    }
    return *texts.insert(sql, t);
}

} // namespace

// Reads one row into an object that already carries its id, and returns false when there is no
// such row, leaving the object's fields as they were. Reading is switched on around the loading so
// that the Get methods take their values from the dataset; both it and the dataset are put back on
// the error path too.
bool TSQLObjectBase::FetchByID(TPDObject *object)
{
    ExecSQL(SelectByIdSQL(), object);
    bool found = false;
    Reading = true;
    try {
        if (!m_dataset->Eof()) {
            // An object read by id carries its row's owner like one read in a list.
            readSqlObjectRowStamp(m_dataset, object);
            LoadFields(object);
            found = true;
        }
    } catch (...) {
        Reading = false;
        m_dataset->Close();
        throw;
    }
    Reading = false;
    m_dataset->Close();
    return found;
}

// SaveFields() has to run before InsertSQL(), which takes the column names from the parameters it
// fills.
void TSQLObjectBase::Insert(TPDObject *object)
{
    ClearParams();
    SaveFields(object);
    const QString sql = InsertSQL();
    ExecSQL(sql, object);
    m_dataset->Close();
    // Remembers the change time that now stands in the row, so the next Update() can check against
    // it. When the text writes no change time the remembered one is emptied, and that next
    // Update() goes unguarded.
    object->SetStoredChangeTime(stampedText(sql).writesStamp ? object->ChangeTime() : TDateTime());
}

// Saves the object, with a check against lost changes when two things hold: the update text
// assigns the change time, and the object knows the time its row last held. If the guarded
// statement hits no row, refuseStaleUpdate() finds out why and throws, so the remembered change
// time is renewed only after a successful save.
void TSQLObjectBase::Update(TPDObject *object)
{
    ClearParams();
    SaveFields(object);
    const QString sql = UpdateSQL();
    const StampedText stamped = stampedText(sql);
    // The row is updated only while it still holds the change time this object read or wrote
    // last: a stale copy saved after someone else's change would overwrite that change.
    const bool guarded = !stamped.guarded.isEmpty() && !object->StoredChangeTime().isNull();
    const bool writesStamp = stamped.writesStamp;
    m_dataset->SetCountRowsAffected(guarded);
    try {
        ExecSQL(guarded ? stamped.guarded : sql, object);
    } catch (...) {
        // Counting is switched on for this one statement. It is switched off on the error path as
        // well, or the mapper's later statements would go on counting.
        m_dataset->SetCountRowsAffected(false);
        throw;
    }
    m_dataset->SetCountRowsAffected(false);
    // The count is read before Close(), while the query still stands at the finished statement.
    const bool missed = guarded && m_dataset->RowsAffected() == 0;
    m_dataset->Close();
    if (missed)
        refuseStaleUpdate(object);
    // Done for unguarded saves too: an object that had no stored change time gets one with its
    // first save and is guarded from then on.
    if (writesStamp)
        object->SetStoredChangeTime(object->ChangeTime());
}

// Called after a guarded update changed nothing. It looks the row up by id alone: not found means
// the row is gone (state 2), found means it is there with a different change time (state 3). The
// matching text goes to the monitor and is thrown, so control does not return to Update().
void TSQLObjectBase::refuseStaleUpdate(TPDObject *object)
{
    ExecSQL(QStringLiteral("SELECT ") + IdFieldName() + QStringLiteral(" FROM ") + TableName() + QStringLiteral(" WHERE ")
                + IdFieldName() + QStringLiteral("=:ID"),
            object);
    const QString text = LockStateText(m_dataset->Eof() ? 2 : 3);
    m_dataset->Close();
    NotifySQLMonitor(SQLSession(), text);
    throw EFWError(text);
}

// The default DeleteSQL() needs only the id, but the fields are saved first so that a mapper's own
// delete text can refer to them as parameters.
void TSQLObjectBase::DeleteRow(TPDObject *object)
{
    ClearParams();
    SaveFields(object);
    ExecSQL(DeleteSQL(), object);
    m_dataset->Close();
}

// Chooses the id source by fwids::UseSeparateId(): 0 draws from one OBJECTID counter shared by the
// tables, 1 from a counter per table such as OBJECTID_Invoice, and another value from a sequence
// named like S_INVOICE. The first two draw with the common step, the last one with step 1.
TObjectID TSQLObjectBase::GetNextID()
{
    // IdStep() returns a reference, so the default of 1000 is stored for later callers too.
    if (fwids::IdStep() == 0)
        fwids::IdStep() = 1000;
    TSQLSession *session = SQLSession();
    const int mode = fwids::UseSeparateId();
    if (mode == 0) {
        NotifySQLMonitor(session, QStringLiteral("GetNextID OBJECTID"));
        return session->DrawObjectID(QStringLiteral("OBJECTID"), fwids::IdStep());
    }
    if (mode == 1) {
        NotifySQLMonitor(session, QStringLiteral("GetNextID OBJECTID_") + TableName());
        return session->DrawObjectID(QStringLiteral("OBJECTID_") + TableName(), fwids::IdStep());
    }
    const QString sequence = QStringLiteral("S_") + TableName().toUpper();
    NotifySQLMonitor(session, QStringLiteral("GetNextID ") + sequence);
    // The numerators' query tells whether the sequence exists (the draw would create a
    // missing row); the ids then come from the session's id source, whose increment is
    // committed at once on the sequence connection and never waits for the work transaction.
    if (!m_namedSequenceFound) {
        if (!NamedSequenceSource())
            throw EFWError(QStringLiteral("Последовательность ") + sequence + QStringLiteral(" не найдена."));
        NamedSequenceSource()(this, sequence);
        // Set only after the query came back without throwing, so a sequence that could not be
        // read is asked for again at the next call. Once found, this mapper does not check it
        // again.
        m_namedSequenceFound = true;
    }
    return session->DrawObjectID(sequence, 1);
}

bool TSQLObjectBase::NotEof()
{
    return !m_dataset->Eof();
}

// Loads the current row into the object and moves on to the next, so the dataset already stands
// one row ahead on return. At the end it clears the progress display, closes the dataset and
// returns false; a caller that stops earlier leaves the dataset open.
bool TSQLObjectBase::FetchRow(TPDObject *object)
{
    TDMSession *session = Session();
    if (m_dataset->Eof()) {
        bool cancel = false;
        NotifyProgress(session, QString(), RowsFetched, cancel, 0);
        m_dataset->Close();
        return false;
    }
    // Looking columns up by name for each row would be costly, so their positions are found at the
    // first row and kept until ExecSQL() opens another result. OWNER and CHANGETIME may be absent;
    // without the id column the row cannot be used and the method throws.
    if (!m_rowPositionsKnown) {
        m_idPos = m_dataset->FieldIndex(IdFieldName());
        m_ownerPos = m_dataset->FieldIndex(QStringLiteral("OWNER"));
        m_timePos = m_dataset->FieldIndex(QStringLiteral("CHANGETIME"));
        m_rowPositionsKnown = true;
    }
    if (m_idPos < 0)
        throw EFWError(className(this) + QStringLiteral(".FetchRow: column ") + IdFieldName() + QStringLiteral(" not found"));
    SetObjectID(object, VariantToObjectID(m_dataset->FieldValue(m_idPos)));
    if (m_ownerPos >= 0) {
        const QString owner = m_dataset->FieldValue(m_ownerPos).toString();
        // Rows of one user share one text.
        if (owner != m_lastOwner)
            m_lastOwner = owner;
        object->SetOwnerRaw(m_lastOwner);
    }
    if (m_timePos >= 0)
        object->SetRowChangeTime(variantToDateTime(m_dataset->FieldValue(m_timePos)));
    Reading = true;
    try {
        LoadFields(object);
    } catch (...) {
        Reading = false;
        throw;
    }
    Reading = false;
    m_dataset->Next();
    ++RowsFetched;

    // RecordCount() is asked only while rows remain; after the last row the number fetched is the
    // total.
    const int total = m_dataset->Eof() ? RowsFetched : m_dataset->RecordCount();
    if (total > 500000 && !IntoForeignDataset) {
        bool cancel = false;
        // With one row left the display is set to 100 percent; before that it is renewed at every
        // 50th row. At row 300000 of 600000 it shows 300000 / 600000 * 100 = 50.
        if (total == RowsFetched + 1) {
            NotifyProgress(session, QString(), RowsFetched, cancel, 100);
        } else if (RowsFetched % 50 == 0) {
            const QString caption = PDClassCaption(QString::fromLatin1(object->metaObject()->className()));
            NotifyProgress(session, caption + QStringLiteral(": чтение"), RowsFetched, cancel,
                           int(std::lround(double(RowsFetched) / total * 100)));
        }
        if (cancel)
            Abort();
    }
    return true;
}

// Copies by way of the parameters: SaveFields() puts the source's values there and LoadFields()
// takes them out for the target. This needs Reading to be false, because sourceValue() would
// otherwise answer from the dataset's current row.
void TSQLObjectBase::Copy(TPDObject *target, TPDObject *source, const QMetaObject *)
{
    ClearParams();
    SaveFields(source);
    LoadFields(target);
}

void TSQLObjectBase::OpenAll()
{
    ClearParams();
    ExecSQL(SelectSQL(), nullptr);
}

// Joins the condition to SelectSQL() with "and" when that text already has a WHERE, otherwise with
// "where". The word is recognised when a space or CR LF stands on both sides, so a mapper's select
// has to write it that way. The condition is added without brackets: one that contains OR must
// bring its own if it is to combine with an existing WHERE.
void TSQLObjectBase::OpenWhere(const QString &where)
{
    if (where.isEmpty()) {
        OpenAll();
        return;
    }
    ClearParams();
    const QString select = SelectSQL();
    const QString lower = select.toLower();
    const bool hasWhere = lower.contains(QLatin1String(" where ")) || lower.contains(QLatin1String("\r\nwhere "))
        || lower.contains(QLatin1String("\r\nwhere\r\n")) || lower.contains(QLatin1String(" where\r\n"));
    ExecSQL(select + (hasWhere ? QStringLiteral(" and ") : QStringLiteral(" where ")) + where, nullptr);
}

void TSQLObjectBase::InternalCreateByFilterValues(const QStringList &, const QVariantList &)
{
    throw EFWError(className(this) + QStringLiteral(".InternalCreateByFilterValues используется только для TSQLObject3"));
}

int TSQLObjectBase::Lock(TPDObject *object)
{
    TSQLSession *session = SQLSession();
    NotifySQLMonitor(session, QStringLiteral("Lock ") + TableName());
    return session->LockRow(TableName(), IdFieldName(), object);
}

// Returns the mapper's own query, which stays the mapper's property. The next statement run on
// this mapper without a dataset of its own replaces the rows in it.
TSDQuery *TSQLObjectBase::OpenSQL(const QString &sql, const QString &fileName)
{
    ExecSQL(sql, nullptr, fileName);
    return m_dataset;
}

void TSQLObjectBase::OpenSQLInto(TSDQuery *dataset, const QString &sql, const QString &fileName)
{
    ExecSQL(sql, nullptr, fileName, dataset);
}

// Runs one statement with the caller's parameters in place of the mapper's own, which stay
// untouched. The pointer to them is valid only for this call, so it is dropped on both ways out;
// left standing, the next ExecSQL() would bind a list that may no longer exist.
TSDQuery *TSQLObjectBase::OpenSQLWithParams(const QString &sql, const QString &fileName, const TSQLParams &params,
                                            TSDQuery *dataset)
{
    m_boundParams = &params;
    try {
        ExecSQL(sql, nullptr, fileName, dataset);
    } catch (...) {
        m_boundParams = nullptr;
        throw;
    }
    m_boundParams = nullptr;
    return dataset ? dataset : m_dataset;
}

// Lets one LoadFields() serve two purposes. While a row is being read the value comes from the
// dataset column, otherwise from the parameter of that name, as Copy() needs it. A parameter that
// does not exist gives an empty variant, which the Get methods turn into zero or empty values.
QVariant TSQLObjectBase::sourceValue(const QString &name)
{
    if (Reading)
        return m_dataset->FieldByName(name);
    TSQLParam *p = m_params.FindParam(name);
    return p ? p->Value : QVariant();
}

// Reuses a parameter of the same name, so setting a field twice overwrites it and does not put the
// column into the INSERT twice. The type is set each time and the last caller's type stands.
TSQLParam *TSQLObjectBase::ensureParam(const QString &name, TFieldType type)
{
    TSQLParam *p = m_params.FindParam(name);
    if (!p)
        p = m_params.Add(name);
    p->DataType = type;
    return p;
}

int TSQLObjectBase::GetInteger(const QString &name)
{
    return sourceValue(name).toInt();
}

QString TSQLObjectBase::GetString(const QString &name)
{
    return sourceValue(name).toString();
}

TDateTime TSQLObjectBase::GetDateTime(const QString &name)
{
    return variantToDateTime(sourceValue(name));
}

double TSQLObjectBase::GetFloat(const QString &name)
{
    return sourceValue(name).toDouble();
}

TObjectID TSQLObjectBase::GetObjectID(const QString &name)
{
    return VariantToObjectID(sourceValue(name));
}

QImage TSQLObjectBase::GetPicture(const QString &name)
{
    QImage picture;
    const QVariant v = sourceValue(name);
    if (!v.isNull())
        picture.loadFromData(v.toByteArray());
    return picture;
}

void TSQLObjectBase::SetInteger(const QString &name, int value)
{
    ensureParam(name, TFieldType::Integer)->Value = value;
}

// Trailing spaces are dropped before storing, so "AB  " is saved as "AB" and a text of spaces
// alone as an empty one. Leading spaces and other white space are kept.
void TSQLObjectBase::SetString(const QString &name, const QString &value)
{
    QString v = value;
    while (v.endsWith(QLatin1Char(' ')))
        v.chop(1);
    ensureParam(name, TFieldType::String)->Value = v;
}

void TSQLObjectBase::SetDateTime(const QString &name, TDateTime value)
{
    ensureParam(name, TFieldType::DateTime)->Value = QVariant::fromValue(value);
}

void TSQLObjectBase::SetFloat(const QString &name, double value)
{
    ensureParam(name, TFieldType::Float)->Value = value;
}

void TSQLObjectBase::SetObjectID(const QString &name, TObjectID id)
{
    TSQLParam *p = ensureParam(name, TFieldType::Float);
    p->Value = id.isNull() ? QVariant() : QVariant::fromValue(id);
}

void TSQLObjectBase::SetPicture(const QString &name, const QImage &picture)
{
    const QByteArray bytes = pictureBytes(picture);
    ensureParam(name, TFieldType::Graphic)->Value = bytes.isEmpty() ? QVariant() : QVariant(bytes);
}

int TSQLObjectBase::RecordCount()
{
    return m_dataset->RecordCount();
}

// Gives a condition such as " CLIENTID in ( 5,7 ) " for the objects in the list. A null or empty
// list gives an empty text, not a condition that matches nothing; OpenWhere() takes an empty text
// as a request for the whole table, so callers have to treat that case themselves.
QString TSQLObjectBase::IDListFilter(TPDList *list, const QString &column)
{
    if (!list || list->Count() == 0)
        return QString();
    QStringList ids;
    for (int i = 0; i < list->Count(); ++i)
        ids << IDToStr(list->Item(i)->GetID());
    return QLatin1Char(' ') + column + QStringLiteral(" in ( ") + ids.join(QLatin1Char(',')) + QStringLiteral(" ) ");
}

TSQLObject::TSQLObject(TDMSession *session)
    : TSQLObjectBase(session)
{
}

TSQLObject2::TSQLObject2(TDMSession *session)
    : TSQLObjectBase(session)
{
}

// Copies property by property through the meta-object, without SQL parameters. typeInfo narrows
// the copy to the properties of that class and its bases, and both objects must be of that class,
// since the same property description is used to read one and write the other. Without it the
// source's full class decides.
void TSQLObject2::Copy(TPDObject *target, TPDObject *source, const QMetaObject *typeInfo)
{
    const QMetaObject *meta = typeInfo ? typeInfo : source->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        const QMetaType type = p.metaType();
        if (type.flags() & QMetaType::PointerToQObject) {
            // A pick value takes the source's index; other objects are not copied. Lists are
            // not read: reading one loads it, and a list loaded through the mapper of a list
            // being filled would end that fill early. References are read as before: reading
            // one loads it, and an export's copy carries what its source has loaded.
            const QMetaObject *held = type.metaObject();
            if (held && held->inherits(&TPDList::staticMetaObject))
                continue;
            auto *from = qobject_cast<TPickObject *>(p.read(source).value<QObject *>());
            auto *to = qobject_cast<TPickObject *>(p.read(target).value<QObject *>());
            if (from && to)
                to->SetValueIndex(from->ValueIndex());
            continue;
        }
        // Tested after the object properties, because a pick value is changed inside the object
        // the property holds and needs no writable property.
        if (!p.isWritable())
            continue;
        const int id = type.id();
        // Types outside this list are passed over without an error, so a property of a new value
        // type has to be added here before it is copied.
        const bool simple = isIntegerType(id) || isFloatType(id) || p.isEnumType() || id == QMetaType::QString
            || id == QMetaType::QStringList || id == QMetaType::QImage || id == QMetaType::QByteArray
            || type == QMetaType::fromType<TDateTime>() || type == QMetaType::fromType<TDate>()
            || type == QMetaType::fromType<TTime>() || type == QMetaType::fromType<TObjectID>();
        if (simple)
            p.write(target, p.read(source));
    }
}

// Searches by property name, not by column name, ignoring case. It throws when nothing matches, so
// callers need not test the result for null.
TSQLParam *TSQLObject2::FindParamByProperty(const QString &propertyName)
{
    for (int i = 0; i < Params().Count(); ++i) {
        TSQLParam *p = Params().Item(i);
        if (p->PropertyName.compare(propertyName, Qt::CaseInsensitive) == 0)
            return p;
    }
    throw EFWError(QStringLiteral("Невозможно найти параметр ") + propertyName + QStringLiteral(" для ") + className(this));
}

// Goes through the registered classes and returns the first mapper whose table name matches,
// ignoring case. Classes without a mapper are skipped.
TDMObject *TSQLObject2::FindDMByTable(const QString &table)
{
    for (TPDClass cls : PDClassList()) {
        TDMObject *dm = GetDMObject(Session(), cls, true);
        if (dm && dm->TableName().compare(table, Qt::CaseInsensitive) == 0)
            return dm;
    }
    throw EFWError(QStringLiteral("Невозможно найти DM для таблицы ") + table);
}

TSQLObject3::TSQLObject3(TDMSession *session)
    : TSQLObject2(session)
{
}

// Column positions belong to one result set, so a new statement makes LoadFields() look them up
// again. Without this, values could be read from the previous select's columns.
void TSQLObject3::ExecSQL(const QString &sql, TPDObject *object, const QString &fileName, TSDQuery *dataset)
{
    PositionsKnown = false;
    TSQLObject2::ExecSQL(sql, object, fileName, dataset);
}

// Compares the exact class name of the session, so a class derived from it with its own
// meta-object does not count.
bool TSQLObject3::IsInterBase() const
{
    return qstrcmp(Session()->metaObject()->className(), "TSDIBSession") == 0;
}

// Declares that a property is stored in a column. The column defaults to the property's name, and
// a parameter already made for that column is redefined, not doubled. The path may lead through
// other objects; PropInfo then describes its last property, and SaveFields() and LoadFields() find
// the object that holds it.
TSQLParam *TSQLObject3::CreateParam(const QMetaObject *domainClass, const QString &propertyPath, const QString &column,
                                    const QString &refTable, int size, int scale)
{
    const QString columnName = column.isEmpty() ? propertyPath : column;
    const QMetaProperty prop = FindPropInfoByPathQuiet(domainClass, propertyPath);
    if (!prop.isValid())
        throw EFWError(QStringLiteral("%1.CreateParam. %2 is not published!").arg(className(this), propertyPath));
    TSQLParam *p = Params().FindParam(columnName);
    if (!p)
        p = Params().Add(columnName);
    p->Name = columnName;
    p->PropertyName = propertyPath;
    p->RefTable = refTable;
    p->PropInfo = prop;
    // The name and property were set on the item directly, so the list has to be told.
    // fieldAccess() relies on the list's stamp to notice that its prepared entries are out of
    // date.
    Params().Changed();

    switch (accessKind(prop)) {
    case AccessDateTime:
        p->DataType = TFieldType::DateTime;
        break;
    case AccessDate:
        p->DataType = TFieldType::Date;
        break;
    case AccessTime:
        p->DataType = TFieldType::Time;
        break;
    case AccessObjectId:
        p->DataType = TFieldType::Float;
        p->Precision = 18;
        p->NumericScale = 0;
        break;
    case AccessInt:
    case AccessLongLong:
    case AccessOtherInteger:
        p->DataType = TFieldType::Integer;
        p->Precision = size;
        p->NumericScale = 0;
        break;
    case AccessDouble:
    case AccessOtherFloat:
        p->DataType = TFieldType::Float;
        // Without a size the scale passed in is ignored as well: size 0 with scale 2 gives
        // precision 18 and scale 6, while size 10 with scale 2 gives 10 and 2.
        p->Precision = size != 0 ? size : 18;
        p->NumericScale = size != 0 ? scale : 6;
        break;
    case AccessString:
        p->DataType = TFieldType::String;
        p->Size = size != 0 ? size : 250;
        break;
    case AccessStringList:
        p->DataType = TFieldType::Memo;
        break;
    case AccessImage:
        p->DataType = TFieldType::Graphic;
        break;
    case AccessByteArray:
        p->DataType = TFieldType::Blob;
        break;
    case AccessNone:
    case AccessOther:
        // Properties that hold another object are allowed as fields and get no column type of
        // their own. Other types that have no conversion are refused when the mapper is set up,
        // not later when a row is read.
        if (!(prop.metaType().flags() & QMetaType::PointerToQObject))
            throw EFWError(QStringLiteral("%1.CreateParam. Ошибка создания параметра для %2").arg(className(this), propertyPath));
        p->DataType = TFieldType::Unknown;
        break;
    }
    return p;
}

// Differs from CreateParam() in that the field is marked for comparison with the real table, and
// the next CheckStructure() is told there is something to do.
TSQLParam *TSQLObject3::AddField(const QMetaObject *domainClass, const QString &propertyPath, const QString &column,
                                 const QString &refTable, int size, int scale)
{
    TSQLParam *p = CreateParam(domainClass, propertyPath, column, refTable, size, scale);
    p->DBCheck = true;
    HasCheckedFields = true;
    return p;
}

// Prepares for each parameter what saving and loading would otherwise work out for every row. The
// entries match Params() by index, so they are rebuilt as a whole when the list's stamp has
// changed.
const QList<TSQLObject3::FieldAccess> &TSQLObject3::fieldAccess()
{
    if (m_accessMade && m_accessStamp == Params().Stamp())
        return m_access;
    m_access.clear();
    for (int i = 0; i < Params().Count(); ++i) {
        const TSQLParam *p = Params().Item(i);
        FieldAccess a;
        a.kind = accessKind(p->PropInfo);
        a.path = p->PropertyName.contains(QLatin1Char('.'));
        a.writable = a.kind != AccessNone && p->PropInfo.isWritable();
        // Marks the fields whose values the row stamp has already set, which holds only for the
        // Owner and ChangeTime properties of TPDObject itself, mapped to the columns OWNER and
        // CHANGETIME. Owner mapped to a column AUTHOR is not marked and is read like other fields.
        const bool own = !a.path && p->PropInfo.enclosingMetaObject() == &TPDObject::staticMetaObject;
        a.rowStamp = own
            && ((p->PropertyName == QLatin1String("Owner") && p->Name.compare(QLatin1String("OWNER"), Qt::CaseInsensitive) == 0)
                || (p->PropertyName == QLatin1String("ChangeTime")
                    && p->Name.compare(QLatin1String("CHANGETIME"), Qt::CaseInsensitive) == 0));
        m_access.append(a);
    }
    m_accessStamp = Params().Stamp();
    m_accessMade = true;
    return m_access;
}

void TSQLObject3::SaveFields(TPDObject *object)
{
    const QList<FieldAccess> &access = fieldAccess();
    for (int i = 0; i < Params().Count(); ++i) {
        TSQLParam *p = Params().Item(i);
        const FieldAccess &a = access.at(i);
        if (a.kind == AccessNone)
            continue;
        // A property of the object itself needs no walk along a path.
        QObject *target = object;
        if (a.path) {
            QString last;
            target = ResolvePropPath(object, p->PropertyName, last);
        }
        // When the path leads to no object, the parameter is emptied; otherwise it would keep the
        // value of the object saved before.
        p->Value = target ? readParamValue(AccessKind(a.kind), p, target) : QVariant();
    }
}

// Fills the object from the current row while Reading is set, otherwise from the parameter values.
// In the first case it counts on FetchByID() or FetchRow() having set the owner and change time
// beforehand, as it leaves those columns out.
void TSQLObject3::LoadFields(TPDObject *object)
{
    if (Reading && !PositionsKnown) {
        m_columnPos.clear();
        for (int i = 0; i < Params().Count(); ++i)
            m_columnPos << Dataset()->FieldIndex(Params().Item(i)->Name);
    }
    const QList<FieldAccess> &access = fieldAccess();
    for (int i = 0; i < Params().Count(); ++i) {
        TSQLParam *p = Params().Item(i);
        const FieldAccess &a = access.at(i);
        if (!a.writable)
            continue;
        QVariant value;
        if (Reading) {
            // The row's owner and change time were set from these very columns.
            if (a.rowStamp)
                continue;
            // A column the select did not return has position -1, and a parameter added after the
            // positions were taken has none. In both cases the property keeps its value, so a
            // select may fetch just some of the columns.
            const int pos = i < m_columnPos.size() ? m_columnPos.at(i) : -1;
            if (pos < 0)
                continue;
            value = Dataset()->FieldValue(pos);
        } else {
            value = p->Value;
        }
        // A property of the object itself needs no walk along a path.
        QObject *target = object;
        if (a.path) {
            QString last;
            target = ResolvePropPath(object, p->PropertyName, last);
        }
        if (target)
            writeProperty(AccessKind(a.kind), p->PropInfo, target, value);
    }
    // Set at the end, so a row that fails half-way leaves the positions to be looked up afresh.
    if (Reading)
        PositionsKnown = true;
}

// The flag is cleared before the comparison starts, so a call that comes back here during it
// returns at once. A later AddField() sets it again.
void TSQLObject3::CheckStructure()
{
    if (!HasCheckedFields)
        return;
    HasCheckedFields = false;
    SQLSession()->SyncTableStructure(this);
}

// Opens the table under the alias a, together with columns from referenced tables. An entry
// "Client___Name" means property Name of the object that property Client refers to, and the entry
// itself becomes the alias of the joined column. With an empty condition the joins are not used
// and the plain select is opened.
void TSQLObject3::CreateByFilterEx(const QString &where, const QStringList &joins)
{
    if (where.isEmpty()) {
        OpenAll();
        return;
    }
    const bool ib = IsInterBase();
    QStringList items;
    QStringList froms;
    QString joinText;
    QString conditions;
    for (const QString &entry : joins) {
        const int sep = entry.indexOf(QStringLiteral("___"));
        if (sep < 0)
            throw EFWError(QStringLiteral("Неверное поле для CreateByFilterEx ") + entry);
        // For "Client___Name" the separator is found at 6, so left is "Client" and right starts at
        // 9 with "Name". Left is looked up in this mapper, right in the mapper of the table that
        // left's RefTable names.
        const QString left = entry.left(sep);
        const QString right = entry.mid(sep + 3);
        TSQLParam *own = FindParamByProperty(left);
        if (own->RefTable.isEmpty() || own->Name.isEmpty())
            throw EFWError(QStringLiteral("Неверно заполнен DM параметр ") + left + QStringLiteral(" для ") + className(this));
        TDMObject *dm = FindDMByTable(own->RefTable);
        auto *ref = qobject_cast<TSQLObject3 *>(dm);
        if (!ref)
            throw EFWError(QStringLiteral("Dm ") + className(dm) + QStringLiteral(" не является TSQLObject3"));
        TSQLParam *refParam = ref->FindParamByProperty(right);
        if (refParam->Name.isEmpty())
            throw EFWError(QStringLiteral("Неверно заполнен DM параметр ") + left + QStringLiteral(" для ") + className(this));
        items << own->RefTable + QLatin1Char('.') + refParam->Name + QLatin1Char(' ') + entry + QLatin1Char(' ');
        // Both forms are outer joins, so rows whose reference is empty stay in the result. One
        // writes a join clause, " left outer join CLIENT on ( a.CLIENTID = CLIENT.ID ) ", the
        // other lists the table in FROM and marks the condition with (+).
        if (ib) {
            joinText += QStringLiteral(" left outer join ") + own->RefTable + QStringLiteral(" on ( a.") + own->Name
                + QStringLiteral(" = ") + own->RefTable + QLatin1Char('.') + ref->IdFieldName() + QStringLiteral(" ) ");
        } else {
            froms << own->RefTable;
            conditions += QStringLiteral(" and a.") + own->Name + QStringLiteral(" = ") + own->RefTable + QLatin1Char('.')
                + ref->IdFieldName() + QStringLiteral("(+) ");
        }
    }
    const QString itemText = items.isEmpty() ? QString() : QStringLiteral(", ") + items.join(QStringLiteral(", "));
    QString sql;
    if (ib) {
        sql = QStringLiteral(" select a.* ") + itemText + QStringLiteral("from ") + TableName() + QStringLiteral(" a ")
            + joinText + QStringLiteral(" where ") + where;
    } else {
        const QString fromText = froms.isEmpty() ? QString() : QStringLiteral(", ") + froms.join(QStringLiteral(", "));
        // The condition 0 = 0 holds for every row and gives the join conditions, which each begin
        // with "and", something to follow.
        sql = QStringLiteral(" select a.* ") + itemText + QStringLiteral("from ") + TableName() + QStringLiteral(" a ")
            + fromText + QStringLiteral(" where 0 = 0 ") + conditions + QStringLiteral(" and ") + where;
    }
    ExecSQL(sql, nullptr);
}

// Turns property names and values into a condition on their columns and opens the select with it.
// A name may hold several properties separated by semicolons, and an unknown property throws.
// Number = 5 with an empty Owner gives "NUM=:NUM and OWNER is null ". With no names the condition
// is empty and the whole table is opened.
void TSQLObject3::InternalCreateByFilterValues(const QStringList &namesIn, const QVariantList &valuesIn)
{
    QStringList names;
    for (const QString &n : namesIn)
        names << n.split(QLatin1Char(';'));
    QVariantList values = valuesIn;
    // With one name, the value may come wrapped in a list. It is unwrapped here, and as the loop
    // runs over the names, only the list's first element is used.
    if (names.size() == 1 && values.size() == 1 && values.first().metaType().id() == QMetaType::QVariantList)
        values = values.first().toList();
    QStringList conditions;
    for (int i = 0; i < names.size(); ++i) {
        const QString name = names.at(i);
        TSQLParam *param = nullptr;
        for (int k = 0; k < Params().Count(); ++k) {
            if (Params().Item(k)->PropertyName.toUpper() == name.toUpper()) {
                param = Params().Item(k);
                break;
            }
        }
        if (!param)
            throw EFWError(QStringLiteral("%1.InternalCreateByFilterValues. Параметр для property %2 не найден!")
                               .arg(className(this), name));
        const QVariant value = i < values.size() ? values.at(i) : QVariant();
        const bool isId = param->PropInfo.metaType() == QMetaType::fromType<TObjectID>();
        // A missing value, an empty text and a null id are asked for with "is null", since a
        // comparison with = does not match NULL in SQL. The number 0 is a real value for fields
        // that are not ids.
        const bool empty = !value.isValid() || value.isNull()
            || (value.metaType().id() == QMetaType::QString && value.toString().isEmpty())
            || (isId && VariantToObjectID(value).isNull());
        if (empty) {
            param->Value = QVariant();
            conditions << param->Name + QStringLiteral(" is null ");
        } else {
            param->Value = isId ? QVariant::fromValue(VariantToObjectID(value)) : value;
            conditions << param->Name + QStringLiteral("=:") + param->Name;
        }
    }
    OpenWhere(conditions.join(QStringLiteral(" and ")));
}

// Only the session is taken from this mapper; which query runs depends on the class and query name
// passed in, not on the mapper the call is made on.
void TSQLObjectBase::OpenNamedSQL(TPDClass domainClass, const QVariant &values, const QVariant &names,
                                  const QString &queryName)
{
    OpenSQLFile(Session(), domainClass, nullptr, values, names, queryName);
}

void TSQLObjectBase::OpenNamedSQLByPath(TPDClass domainClass, const QVariant &values, const QVariant &names,
                                        const QString &path)
{
    OpenSQLFileByPath(Session(), domainClass, nullptr, QStringList(), values, names, path);
}
