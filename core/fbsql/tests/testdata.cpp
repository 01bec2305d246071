// Tables and values shared by the driver tests on embedded databases and on the server.
#include "testdata.h"

#include <core/fbsql/fbdecimal.h>

#include <testing/zelmar_test.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <limits>

namespace fbsqltest {

// Provides the fixture, schema and helpers that the driver tests share. EmbeddedDbTest builds a
// database from schema() for the suite and gives each test its own copy. checkRoundTrip inserts
// the rows of roundTripRows() by column name, reads them back by id and compares each value with
// the expected one. runAgainstLock makes two transactions compete for a lock and times the second
// statement, leaving the end of both to its caller.
zelmar::testing::FbTestDb *EmbeddedDbTest::s_db = nullptr;

void EmbeddedDbTest::SetUpTestSuite()
{
    // A failed build is not reported here; SetUp checks for it and fails each test with the error
    // text.
    s_db = new zelmar::testing::FbTestDb(QStringList {schema()});
}

void EmbeddedDbTest::TearDownTestSuite()
{
    delete s_db;
    s_db = nullptr;
}

void EmbeddedDbTest::SetUp()
{
    ASSERT_TRUE(s_db->isValid()) << s_db->errorString().toStdString();
    m_path = s_db->freshCopy();
    // An empty path is how a failed copy shows itself.
    ASSERT_FALSE(m_path.isEmpty()) << s_db->errorString().toStdString();
}

void EmbeddedDbTest::TearDown()
{
    s_db->closeConnections();
}

QSqlDatabase EmbeddedDbTest::open(const QString &options)
{
    QSqlDatabase db = s_db->connect(m_path, options);
    EXPECT_TRUE(db.isOpen()) << db.lastError().text().toStdString();
    return db;
}

namespace {

// Unquoted names are stored in upper case, which is why Columns spells them so. Text columns come
// in varying and fixed length for two character sets, so both padding and conversion are
// exercised.
const char *const Schema = R"(
create table vals (
  id numeric(18,4) not null primary key,
  si smallint, i integer, bi bigint,
  n numeric(18,4), d92 decimal(9,2),
  dbl double precision, flt float,
  vw varchar(100) character set win1251, cw char(10) character set win1251,
  vu varchar(50) character set utf8, cu char(5) character set utf8,
  oct char(4) character set octets,
  dt date, tm time, ts timestamp,
  b boolean,
  bt blob sub_type 1 character set win1251,
  bu blob sub_type 1 character set utf8,
  bb blob sub_type 0
);
create table locks (id integer not null primary key, name varchar(20));
insert into locks values (1, 'one');
insert into locks values (2, 'two');
)";

// This order sets both the column list and the placeholders of the insert. The names are also the
// keys of the row maps, so a column left out here would be neither bound nor compared.
const QStringList Columns
    = {QStringLiteral("ID"), QStringLiteral("SI"), QStringLiteral("I"), QStringLiteral("BI"),
        QStringLiteral("N"), QStringLiteral("D92"), QStringLiteral("DBL"), QStringLiteral("FLT"),
        QStringLiteral("VW"), QStringLiteral("CW"), QStringLiteral("VU"), QStringLiteral("CU"),
        QStringLiteral("OCT"), QStringLiteral("DT"), QStringLiteral("TM"), QStringLiteral("TS"),
        QStringLiteral("B"), QStringLiteral("BT"), QStringLiteral("BU"), QStringLiteral("BB")};

// Gives the byte values 0 to 255 in turn, repeated: allBytes(300) makes 76800 bytes, more than a
// single blob segment with its 16-bit length can hold.
QByteArray allBytes(int times)
{
    QByteArray b;
    for (int t = 0; t < times; ++t)
        for (int i = 0; i < 256; ++i)
            b.append(char(i));
    return b;
}

// When a column is in both maps, the value in expected is the one compared, as with TS, which is
// bound in local time and read back as UTC.
struct Row
{
    QVariantMap bind; // values bound by column name (missing: NULL)
    QVariantMap expected; // values read back where they differ from the bound ones
};

// One row holds typical values, one the limits of the types, and one only its id. The ids must
// differ, as they are the primary key and each row is found again by its own.
QList<Row> roundTripRows()
{
    QList<Row> rows;
    Row typical;
    // Decimals are bound as text, since a double cannot hold all 17 digits of 1234567890123.4567
    // exactly.
    typical.bind = {
        {QStringLiteral("ID"), QStringLiteral("1234567890123.4567")},
        {QStringLiteral("SI"), -12},
        {QStringLiteral("I"), 123456789},
        {QStringLiteral("BI"), qlonglong(9000000000000000001LL)},
        {QStringLiteral("N"), QStringLiteral("-0.0001")},
        {QStringLiteral("D92"), QStringLiteral("1234567.89")},
        {QStringLiteral("DBL"), 3.141592653589793},
        {QStringLiteral("FLT"), 0.5},
        {QStringLiteral("VW"), QStringLiteral("Привет, мир! Ёжик «ё» №5")},
        {QStringLiteral("CW"), QStringLiteral("Пр")},
        {QStringLiteral("VU"), QStringLiteral("Юникод ё")},
        {QStringLiteral("CU"), QStringLiteral("Ёж")},
        {QStringLiteral("OCT"), QByteArray("\x00\xff\x10\x80", 4)},
        {QStringLiteral("DT"), QDate(2024, 3, 5)},
        {QStringLiteral("TM"), QTime(14, 7, 9, 123)},
        {QStringLiteral("TS"), QDateTime(QDate(1899, 12, 30), QTime(23, 59, 59, 999))},
        {QStringLiteral("B"), true},
        {QStringLiteral("BT"), QString(QStringLiteral("Длинный текст ")).repeated(8000)},
        {QStringLiteral("BU"), QStringLiteral("Текст")},
        {QStringLiteral("BB"), allBytes(300)},
    };
    // Timestamps come back as the calendar values they were stored as, in UTC.
    typical.expected = {
        {QStringLiteral("TS"), QDateTime(QDate(1899, 12, 30), QTime(23, 59, 59, 999), Qt::UTC)},
        {QStringLiteral("CW"), QStringLiteral("Пр        ")},
        {QStringLiteral("CU"), QStringLiteral("Ёж   ")},
    };
    // CW and CU have fixed lengths and come back filled with blanks, so two letters become 10
    // characters in CW and 5 in CU.
    rows.append(typical);

    Row extreme;
    // With scale 4 the largest qint64, 9223372036854775807, becomes 922337203685477.5807. CW and
    // CU are filled to their full length here, so no padding is expected.
    extreme.bind = {
        {QStringLiteral("ID"), FbDecimal::toText(std::numeric_limits<qint64>::max(), 4)},
        {QStringLiteral("SI"), -32768},
        {QStringLiteral("I"), std::numeric_limits<int>::max()},
        {QStringLiteral("BI"), std::numeric_limits<qlonglong>::min()},
        {QStringLiteral("N"), FbDecimal::toText(std::numeric_limits<qint64>::min(), 4)},
        {QStringLiteral("D92"), QStringLiteral("-9999999.99")},
        {QStringLiteral("DBL"), -1.0e308},
        {QStringLiteral("FLT"), -0.25},
        {QStringLiteral("VW"), QStringLiteral("")},
        {QStringLiteral("CW"), QStringLiteral("ДесятьБукв")},
        {QStringLiteral("VU"), QStringLiteral("'\"; --")},
        {QStringLiteral("CU"), QStringLiteral("ЁЁЁЁЁ")},
        {QStringLiteral("OCT"), QByteArray("abcd")},
        {QStringLiteral("DT"), QDate(1, 1, 1)},
        {QStringLiteral("TM"), QTime(0, 0)},
        {QStringLiteral("TS"), QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999))},
        {QStringLiteral("B"), false},
        {QStringLiteral("BT"), QStringLiteral("")},
        {QStringLiteral("BU"), QStringLiteral("x")},
        {QStringLiteral("BB"), QByteArray("\0", 1)},
    };
    extreme.expected = {
        {QStringLiteral("TS"), QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC)},
        {QStringLiteral("D92"), QStringLiteral("-9999999.99")},
    };
    rows.append(extreme);

    Row nulls;
    // The key cannot be NULL, so it is the one value bound; 0.0001 is the smallest positive value
    // its scale allows.
    nulls.bind = {{QStringLiteral("ID"), QStringLiteral("0.0001")}};
    rows.append(nulls);
    return rows;
}

// Derives the named placeholders from the column names, giving (ID,SI,...) values (:ID,:SI,...).
QString insertText()
{
    QStringList names;
    for (const QString &c : Columns)
        names.append(u':' + c);
    return QStringLiteral("insert into vals (") % Columns.join(u',') % QStringLiteral(") values (")
        % names.join(u',') % u')';
}

} // namespace

// Needs a table without these ids: a second run while the first rows are still there would violate
// the primary key. A failed ASSERT returns from this function only, so the caller goes on unless
// it checks for a fatal failure.
void checkRoundTrip(const QSqlDatabase &db)
{
    const QList<Row> rows = roundTripRows();
    QSqlQuery ins(db);
    ASSERT_TRUE(ins.prepare(insertText())) << ins.lastError().text().toStdString();
    for (const Row &r : rows) {
        // Each column is bound on each pass, a missing one with an invalid QVariant for NULL.
        // Otherwise a value from the row before could be sent again.
        for (const QString &c : Columns)
            ins.bindValue(u':' + c, r.bind.value(c));
        ASSERT_TRUE(ins.exec()) << ins.lastError().text().toStdString();
        EXPECT_EQ(ins.numRowsAffected(), 1);
    }

    QSqlQuery sel(db);
    ASSERT_TRUE(sel.prepare(QStringLiteral("select * from vals where id = :id")));
    for (const Row &r : rows) {
        // The id is bound in the same text form as in the insert, so the conversion of a parameter
        // is checked in a condition too.
        sel.bindValue(QStringLiteral(":id"), r.bind.value(QStringLiteral("ID")));
        ASSERT_TRUE(sel.exec()) << sel.lastError().text().toStdString();
        ASSERT_TRUE(sel.next()) << "row "
                                << r.bind.value(QStringLiteral("ID")).toString().toStdString();
        const QSqlRecord rec = sel.record();
        for (const QString &c : Columns) {
            const QVariant got = sel.value(c);
            // Falls back to the bound value, and to an invalid QVariant when the column was left
            // out of the row.
            QVariant want = r.expected.value(c, r.bind.value(c));
            SCOPED_TRACE(c.toStdString());
            if (!want.isValid()) {
                EXPECT_TRUE(got.isNull());
                EXPECT_TRUE(sel.isNull(c));
                continue;
            }
            // Floating-point values are compared within a few units in the last place, and their
            // variant type is left open. 0.5 and -0.25 are exact in binary, so FLT loses nothing
            // in single precision.
            if (c == u"FLT" || c == u"DBL") {
                EXPECT_DOUBLE_EQ(got.toDouble(), want.toDouble());
                continue;
            }
            // QVariant can find an int and a qlonglong of the same value equal, so the type names
            // are compared as well.
            EXPECT_STREQ(got.typeName(), want.typeName());
            EXPECT_EQ(got, want);
        }
        EXPECT_FALSE(sel.next());
    }
    // The exact raw value of the 64-bit id, as the object model keeps it.
    qint64 raw = 0;
    // The extreme row has the largest id, so max(id) must scale back to 9223372036854775807 with
    // no digit lost.
    ASSERT_TRUE(sel.exec(QStringLiteral("select max(id) from vals")) && sel.next());
    ASSERT_TRUE(FbDecimal::toScaled(sel.value(0).toString(), 4, &raw));
    EXPECT_EQ(raw, std::numeric_limits<qint64>::max());
}

QString schema()
{
    return QString::fromUtf8(Schema);
}

int scalar(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    // A query without rows also gives -1, so a real result of -1 cannot be told from a failure.
    // NULL reads as 0.
    if (!q.exec(sql) || !q.next())
        return -1;
    return q.value(0).toInt();
}

LockAttempt runAgainstLock(const QSqlDatabase &holder, const QString &holderSql,
    const QSqlDatabase &waiter, const QString &waiterSql)
{
    LockAttempt attempt;
    // The copies refer to the same connections and are needed because transaction() is not const.
    QSqlDatabase h = holder;
    QSqlDatabase w = waiter;
    EXPECT_TRUE(h.transaction()) << h.lastError().text().toStdString();
    QSqlQuery hq(h);
    EXPECT_TRUE(hq.exec(holderSql)) << hq.lastError().text().toStdString();
    // The waiter begins only after the holder's statement has run, so that it meets a lock already
    // taken.
    EXPECT_TRUE(w.transaction()) << w.lastError().text().toStdString();
    QSqlQuery wq(w);
    QElapsedTimer timer;
    timer.start();
    // Success is not asserted, since whether the statement should get through depends on the
    // caller's options. Only this call is timed, which shows whether it waited.
    attempt.ok = wq.exec(waiterSql);
    attempt.elapsedMs = timer.elapsed();
    attempt.error = wq.lastError();
    // The queries end with this function, but the lock remains because it belongs to the holder's
    // transaction.
    return attempt;
}

} // namespace fbsqltest
