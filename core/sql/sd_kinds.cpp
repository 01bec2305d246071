// The database-kind sessions.
#include "sd_kinds.h"

#include <core/base/fw_ids.h>
#include "sd_query.h"

#include <core/fbsql/fbdriver.h>

#include <QDateTime>
#include <algorithm>

namespace {

// Supplies what differs between the database kinds as overrides of TSDSession, such as date
// literals, catalogue queries, column types and connect options. ColumnTypeSQL and
// ColumnTypeMatches are two halves of one mapping: the first turns a parameter into a column type,
// the second checks an existing column against the parameter, so a change to one needs the
// matching change in the other. The InterBase and MS SQL kinds share the helpers for both, while
// Oracle has its own. The Oracle date texts also rely on the session setting made in
// AfterConnectMain.
QString ibColumnType(TSQLParam *param, bool adding)
{
    switch (param->DataType) {
    case TFieldType::String: {
        QString type = QStringLiteral("VARCHAR(%1) CHARACTER SET WIN1251").arg(param->Size);
        if (adding)
            type += QStringLiteral(" COLLATE PXW_CYRL");
        return type;
    }
    case TFieldType::Integer:
    case TFieldType::Float:
        if (param->Precision == 0) {
            // The default is written back into the parameter, not just into the text: an
            // undeclared number becomes NUMERIC(18,6), and precisionAgrees later compares that
            // same 18 and 6 with the column.
            param->Precision = 18;
            param->NumericScale = 6;
        }
        return QStringLiteral("NUMERIC(%1,%2)").arg(param->Precision).arg(param->NumericScale);
    case TFieldType::Date:
    case TFieldType::Time:
    case TFieldType::DateTime:
        // The three date kinds share one column type, so a change from Date to DateTime needs no
        // change of the column.
        return QStringLiteral("TIMESTAMP");
    case TFieldType::Memo:
        return QStringLiteral("BLOB SUB_TYPE 1 SEGMENT SIZE 80");
    case TFieldType::Graphic:
        return QStringLiteral("BLOB SUB_TYPE 0 SEGMENT SIZE 80");
    default:
        // An empty text means that the field type has no column type here; ibColumnMatches returns
        // false for the same types.
        return QString();
    }
}

// Precision and scale agree: a column precision is capped at 18; a column without one
// matches an undeclared parameter or one of 18 with scale 6.
bool precisionAgrees(const TSQLParam *param, const TColumnInfo &c, bool absoluteScale)
{
    if (c.dataPrecision != 0) {
        // Firebird stores a scale as a negative number, so NUMERIC(18,6) comes from the catalogue
        // with -6 and has to lose its sign before it is compared with a NumericScale of 6.
        const int scale = absoluteScale ? std::abs(c.dataScale) : c.dataScale;
        // With the cap, a column of precision 38 and scale 0 agrees with a parameter of 18 and 0.
        return std::min(c.dataPrecision, 18) == param->Precision && scale == param->NumericScale;
    }
    return param->Precision == 0 || (param->Precision == 18 && param->NumericScale == 6);
}

bool ibColumnMatches(const TSQLParam *param, const TColumnInfo &c)
{
    // The InterBase catalogue gives the type as a number, where Oracle gives a name.
    const int type = c.dataType.toInt();
    switch (param->DataType) {
    case TFieldType::String:
        return type == 37 && c.dataLength == param->Size;
    case TFieldType::Integer:
    case TFieldType::Float: {
        // A NUMERIC is stored under different type codes depending on its precision, so a set of
        // codes is accepted and precisionAgrees does the finer check.
        static const int numeric[] = {16, 7, 8, 9, 10, 27, 11};
        return precisionAgrees(param, c, true) && std::find(std::begin(numeric), std::end(numeric), type) != std::end(numeric);
    }
    case TFieldType::Date:
    case TFieldType::Time:
    case TFieldType::DateTime:
        return type == 35;
    case TFieldType::Memo:
    case TFieldType::Graphic:
        // Text and binary blobs have the same type code, so this check doesn't tell Memo from
        // Graphic.
        return type == 261;
    default:
        return false;
    }
}

// The quotes are part of the result: 5 March 2024, 14:07 gives '05.03.2024 14:07:00', ready for
// the statement. Milliseconds are dropped, and an invalid date gives an empty quoted text.
QString ibDateTime(const QDateTime &dt)
{
    // The regional settings of the workstations are Russian: short date and long time.
    return QLatin1Char('\'') + dt.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) + QLatin1Char('\'');
}

} // namespace

TSDIBSession::TSDIBSession(TFWObject *owner)
    : TSDSession(owner)
{
    // Qt has to know the driver before a connection of this kind can use it.
    FbDriver::registerDriver();
}

// The static lives inside the function, so it is constructed on the first call, whatever the order
// of start-up. The reference lets the hook be replaced; a session reads the current value through
// ErrorHook.
TSDErrorHook &TSDIBSession::Hook()
{
    static TSDErrorHook hook;
    return hook;
}

TSDErrorHook TSDIBSession::ErrorHook() const
{
    return Hook();
}

QString TSDIBSession::DriverConnectOptions(bool second) const
{
    QStringList options;
    const QString charset = ConnectParam(QStringLiteral("LOCAL CHARSET"));
    // The default is the character set that ibColumnType gives to text columns.
    options << QStringLiteral("CHARSET=") + (charset.isEmpty() ? QStringLiteral("WIN1251") : charset);
    const QString dialect = ConnectParam(QStringLiteral("SQL Dialect"));
    if (!dialect.isEmpty())
        options << QStringLiteral("SQL_DIALECT=") + dialect;
    // With REC_VERSION a reader gets the last committed version of a row that another user is
    // changing, instead of a conflict.
    options << QStringLiteral("ISOLATION=READ_COMMITTED") << QStringLiteral("REC_VERSION=1");
    // The work transaction never waits for a lock (a locked row is reported at once); the
    // short transactions of the sequences wait a little for another user's increment.
    if (second)
        options << QStringLiteral("WAIT=1") << QStringLiteral("LOCK_TIMEOUT=10");
    else
        options << QStringLiteral("WAIT=0");
    // With neither parameter configured, the work connection gets
    // CHARSET=WIN1251;ISOLATION=READ_COMMITTED;REC_VERSION=1;WAIT=0.
    return options.join(QLatin1Char(';'));
}

// No quotes here, unlike DateTimeToSQL: the caller has to add them where it needs a literal.
QString TSDIBSession::DateToSQL(const QDate &date) const
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

QString TSDIBSession::DateTimeToSQL(const QDateTime &dateTime) const
{
    return ibDateTime(dateTime);
}

// The lock is taken as the row is read and held to the end of the transaction, so a second user
// can't lock and read the same value before SequenceUpdateSQL has stored the next one. Both
// statements must therefore run in one transaction.
QString TSDIBSession::SequenceLockSQL() const
{
    return QStringLiteral("select fvalue from sequences where name=:NAME for update with lock");
}

QString TSDIBSession::SequenceUpdateSQL() const
{
    return QStringLiteral("update sequences set fvalue=:FVALUE where name=:NAME");
}

// The aliases repeat the column names of Oracle's user_tab_columns, so both results can be read by
// the same names. The meaning of nullable differs: rdb$null_flag is 1 for a NOT NULL column, while
// Oracle gives Y or N. The type comes from rdb$fields, the domain behind each column.
QString TSDIBSession::ColumnsQuerySQL() const
{
    return QStringLiteral(
        "select f.rdb$field_name column_name,  fs.rdb$field_type data_type,        fs.rdb$field_length data_length, "
        "fs.rdb$field_precision data_precision,        fs.rdb$field_scale data_scale,  fs.rdb$field_sub_type "
        "data_sub_type,        f.rdb$null_flag nullable   from rdb$relation_fields f        left join rdb$fields fs "
        "on fs.rdb$field_name = f.rdb$field_source  where f.rdb$relation_name = :table_name order by "
        "f.rdb$field_position");
}

// Alias a is the foreign key of the table, b its reference, c the key it points to, and e the
// segments of the index behind a. A key over two columns gives two rows with the same table_name.
QString TSDIBSession::ForeignKeysQuerySQL() const
{
    return QStringLiteral(
        "select  e.rdb$field_name column_name, c.rdb$relation_name table_name  from  rdb$ref_constraints b, "
        "rdb$relation_constraints a,        rdb$relation_constraints c, rdb$index_segments e where "
        "a.rdb$constraint_type = 'FOREIGN KEY'   and a.rdb$constraint_name = b.rdb$constraint_name   and "
        "b.rdb$const_name_uq=c.rdb$constraint_name   and a.rdb$index_name=e.rdb$index_name   and "
        "a.rdb$relation_name = :table_name");
}

QString TSDIBSession::ColumnTypeSQL(TSQLParam *param, bool adding) const
{
    return ibColumnType(param, adding);
}

bool TSDIBSession::ColumnTypeMatches(const TSQLParam *param, const TColumnInfo &column) const
{
    return ibColumnMatches(param, column);
}

TSDOraSession::TSDOraSession(TFWObject *owner)
    : TSDSession(owner)
{
}

TSDErrorHook &TSDOraSession::Hook()
{
    static TSDErrorHook hook;
    return hook;
}

TSDErrorHook TSDOraSession::ErrorHook() const
{
    return Hook();
}

// TO_DATE without a format follows the session's nls_date_format, so a text in expr has to be in
// the DD.MM.YYYY form that AfterConnectMain sets.
QString TSDOraSession::CastDate(const QString &expr) const
{
    return QStringLiteral("TO_DATE(") + expr + QLatin1Char(')');
}

// Needs the condition from OuterJoinWhere beside it; the comma alone would pair every row with
// every row of the other table.
QString TSDOraSession::OuterJoinFrom(const QString &tableAndAlias, const QString &, const QString &) const
{
    return QStringLiteral(", ") + tableAndAlias;
}

// With a.ID and b.DOC the result is a.ID = b.DOC(+), which keeps the rows of a that have no
// partner in b. The mark belongs to the side that may be missing, so the arguments can't be
// swapped.
QString TSDOraSession::OuterJoinWhere(const QString &left, const QString &right) const
{
    return left + QStringLiteral(" = ") + right + QStringLiteral("(+)");
}

QString TSDOraSession::DateToSQL(const QDate &date) const
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

// A full expression with its own format, so it doesn't depend on nls_date_format and mustn't be
// put in quotes.
QString TSDOraSession::DateTimeToSQL(const QDateTime &dateTime) const
{
    return QStringLiteral("to_date('") + dateTime.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"))
        + QStringLiteral("','DD.MM.YYYY HH24:MI:SS')");
}

QString TSDOraSession::ColumnsQuerySQL() const
{
    return QStringLiteral("select  column_name, data_type, data_length, data_precision, data_scale, nullable  from  "
                          "user_tab_columns where table_name=:table_name order by column_id ");
}

// Type R marks a foreign key. The (+) keeps a key whose referenced constraint isn't in
// user_constraints, for example one in another schema; its table_name is then null.
QString TSDOraSession::ForeignKeysQuerySQL() const
{
    return QStringLiteral("select substr(a.column_name,1,250) column_name,c.table_name  from user_cons_columns a, "
                          "user_constraints b, user_constraints c  where a.constraint_name=b.constraint_name    and "
                          "b.constraint_type='R'    and b.r_constraint_name=c.constraint_name(+)    and "
                          "a.table_name=:table_name");
}

QString TSDOraSession::ColumnTypeSQL(TSQLParam *param, bool) const
{
    switch (param->DataType) {
    case TFieldType::String:
        return QStringLiteral("VARCHAR2(%1)").arg(param->Size);
    case TFieldType::Integer:
    case TFieldType::Float:
        // An undeclared number and one of 18 and 6 both become a plain NUMBER, the same two cases
        // that precisionAgrees accepts for a column without precision. A parameter of 12 and 2
        // gives NUMBER(12,2).
        if (param->Precision == 0 || (param->Precision == 18 && param->NumericScale == 6))
            return QStringLiteral("NUMBER");
        return QStringLiteral("NUMBER(%1,%2)").arg(param->Precision).arg(param->NumericScale);
    case TFieldType::Date:
    case TFieldType::Time:
    case TFieldType::DateTime:
        return QStringLiteral("DATE");
    case TFieldType::Memo:
        return QStringLiteral("LONG");
    case TFieldType::Graphic:
        return QStringLiteral("LONG RAW");
    default:
        return QString();
    }
}

bool TSDOraSession::ColumnTypeMatches(const TSQLParam *param, const TColumnInfo &c) const
{
    const QString type = c.dataType.toString();
    switch (param->DataType) {
    case TFieldType::String:
        return type == QLatin1String("VARCHAR2") && c.dataLength == param->Size;
    case TFieldType::Integer:
    case TFieldType::Float:
        // Oracle reports the scale with its declared sign, so it is compared as it is.
        return precisionAgrees(param, c, false) && type == QLatin1String("NUMBER");
    case TFieldType::Date:
    case TFieldType::Time:
    case TFieldType::DateTime:
        return type == QLatin1String("DATE");
    case TFieldType::Memo:
        return type == QLatin1String("LONG");
    case TFieldType::Graphic:
        return type == QLatin1String("LONG RAW");
    default:
        return false;
    }
}

// ID 5 on table DOCS gives the index XFK_7_DOCS. The number stands first so that the cut to 29
// characters, made before the prefix is added, shortens the table name and not the part that tells
// the indexes of one table apart.
QString TSDOraSession::ForeignKeyIndexSQL(const QString &table, const TSQLParam *param) const
{
    const QString name = QString(QString::number(param->ID + 2) + QLatin1Char('_') + table).left(29);
    return QStringLiteral("CREATE INDEX XFK_") + name + QStringLiteral(" ON ") + table + QLatin1Char('(') + param->Name
        + QLatin1Char(')');
}

void TSDOraSession::AfterConnectMain()
{
    // The setting lasts only as long as the database session, so a new connection needs it again.
    // CastDate and the bare text of DateToSQL depend on it.
    LockQuery()->SetSQL(QStringLiteral("alter session set nls_date_format='DD.MM.YYYY'"));
    LockQuery()->ExecSQL();
}

TSDMSSession::TSDMSSession(TFWObject *owner)
    : TSDSession(owner)
{
}

QString TSDMSSession::DateToSQL(const QDate &date) const
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

QString TSDMSSession::DateTimeToSQL(const QDateTime &dateTime) const
{
    return ibDateTime(dateTime);
}

QString TSDMSSession::SequenceLockSQL() const
{
    return QStringLiteral("select fvalue from sequences where name=:NAME");
}

QString TSDMSSession::SequenceUpdateSQL() const
{
    return QStringLiteral("update sequences set fvalue=:FVALUE where name=:NAME");
}

// Going through the shared helper also means that a number without precision gets 18 and 6 written
// into the parameter.
QString TSDMSSession::ColumnTypeSQL(TSQLParam *param, bool adding) const
{
    return ibColumnType(param, adding);
}

bool TSDMSSession::ColumnTypeMatches(const TSQLParam *param, const TColumnInfo &column) const
{
    return ibColumnMatches(param, column);
}
