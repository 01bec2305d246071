// The Firebird driver on embedded databases: values, transactions, locks, errors, metadata.
#include <core/fbsql/fbdecimal.h>
#include <core/fbsql/fbdriver.h>

#include "testdata.h"

#include <testing/fbtestdb.h>
#include <testing/zelmar_test.h>

#include <QDateTime>
#include <QDir>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>

#include <ctime>
#include <limits>
#include <memory>

using zelmar::testing::FbTestDb;
using namespace fbsqltest;

namespace {

// Adds nothing to EmbeddedDbTest; it gives the tests below a suite name of their own.
class FbDriverTest : public EmbeddedDbTest
{
};

TEST_F(FbDriverTest, EveryTypeRoundTripsWithUtf8Connection)
{
    checkRoundTrip(open());
}

// The byte count equals QString::size() only if each character takes one byte, as in WIN1251.
// UTF-8 would need two for each Cyrillic letter, so a column filled with the wrong encoding would
// give a larger number.
TEST_F(FbDriverTest, EveryTypeRoundTripsWithWin1251Connection)
{
    QSqlDatabase db = open(QStringLiteral("LOCAL CHARSET=WIN1251"));
    checkRoundTrip(db);
    // The text is stored in the column's own character set, not as bytes of the connection.
    EXPECT_EQ(
        scalar(
            db, QStringLiteral("select octet_length(vw) from vals where id = 1234567890123.4567")),
        QStringLiteral("Привет, мир! Ёжик «ё» №5").size());
}

TEST_F(FbDriverTest, TimestampTheLocalClockSkippedKeepsItsValue)
{
    // 28 March 2010 02:30 did not exist on the clocks of Minsk, the time zone of the tests.
    const QDate day(2010, 3, 28);
    const QTime time(2, 30);
    QSqlDatabase db = open();
    QSqlQuery q(db);
    ASSERT_TRUE(q.prepare(QStringLiteral("insert into vals (id, ts) values (1, ?)")));
    q.addBindValue(QDateTime(day, time));
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    // The first pass reads the inserted value and writes back what it got; the second reads that
    // copy. A shift in either direction of the conversion would therefore show in the second pass,
    // even if the first looked right.
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(
            q.exec(QStringLiteral("select ts, cast(ts as varchar(30)) from vals")) && q.next());
        // The cast lets the server write the text, so this checks what is stored without going
        // through the driver's own conversion of timestamps.
        EXPECT_EQ(q.value(1), QVariant(QStringLiteral("2010-03-28 02:30:00.0000")));
        const QDateTime got = q.value(0).toDateTime();
        EXPECT_EQ(got.date(), day);
        EXPECT_EQ(got.time(), time);
        // What was read is written back unchanged.
        ASSERT_TRUE(q.prepare(QStringLiteral("update vals set ts = ?")));
        q.addBindValue(got);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
}

TEST_F(FbDriverTest, TimestampsAreCalendarValuesInEveryTimeZone)
{
    // Local times that some zone's clocks skipped: Minsk's spring gap, Sao Paulo's midnight
    // gap, the day Samoa left out; and one that Minsk's clocks showed twice.
    const QByteArray zones[] = {"Europe/Minsk", "America/Sao_Paulo", "Pacific/Apia", "UTC"};
    // Qt::UTC has no gaps or repeated hours, so these objects hold the listed date and time
    // literally, whatever zone is set later.
    const QDateTime stored[] = {QDateTime(QDate(2010, 3, 28), QTime(2, 30), Qt::UTC),
        QDateTime(QDate(2018, 11, 4), QTime(0, 30), Qt::UTC),
        QDateTime(QDate(2011, 12, 30), QTime(12, 0), Qt::UTC),
        QDateTime(QDate(2010, 10, 31), QTime(2, 30, 0, 125), Qt::UTC)};
    // The zone belongs to the whole process, so the old value is kept here and put back after the
    // loop for the tests that follow.
    const QByteArray oldZone = qgetenv("TZ");
    QSqlDatabase db = open();
    QSqlQuery q(db);
    ASSERT_TRUE(q.prepare(QStringLiteral("insert into vals (id, ts) values (?, ?)")));
    for (int i = 0; i < 4; ++i) {
        q.addBindValue(i);
        q.addBindValue(stored[i]);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    for (const QByteArray &zone : zones) {
        SCOPED_TRACE(zone.constData());
        qputenv("TZ", zone);
        // The C library reads TZ again on tzset(); changing the variable alone does not promise
        // that local time conversions follow.
        tzset();
        // The rows are selected anew in each zone, so that the conversion of the fetched values
        // runs under the zone just set.
        QSqlQuery r(db);
        ASSERT_TRUE(r.exec(QStringLiteral("select id, ts from vals order by id")));
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(r.next());
            const QVariant v = r.value(1);
            EXPECT_EQ(v.metaType(), QMetaType::fromType<QDateTime>());
            // QDateTime compares moments, not digits. A value read as local time would show the
            // same date and hour in Minsk and still differ from the stored UTC one, so this also
            // checks how the result is marked.
            EXPECT_EQ(v.toDateTime(), stored[i]);
            // A local QDateTime of the same date and time is stored as the same value.
            QSqlQuery w(db);
            // The cast gives the parameter the type TIMESTAMP, so the way there and back is tested
            // without changing the rows in vals that the outer loop is reading.
            ASSERT_TRUE(w.prepare(QStringLiteral("select cast(? as timestamp) from rdb$database")));
            w.addBindValue(QDateTime(stored[i].date(), stored[i].time()));
            ASSERT_TRUE(w.exec() && w.next()) << w.lastError().text().toStdString();
            EXPECT_EQ(w.value(0).toDateTime(), stored[i]);
        }
    }
    qputenv("TZ", oldZone);
    tzset();
}

TEST_F(FbDriverTest, NullsKeepTheColumnType)
{
    QSqlDatabase db = open();
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("insert into vals (id) values (1)")));
    ASSERT_TRUE(q.exec(QStringLiteral("select i, bi, n, vw, oct, dt, ts, b, bt, bb from vals")));
    ASSERT_TRUE(q.next());
    // The order follows the select list above, and both have to change together. An exact NUMERIC
    // is expected as QString, not as a number, also when it is null.
    const QMetaType want[] = {QMetaType::fromType<int>(), QMetaType::fromType<qlonglong>(),
        QMetaType::fromType<QString>(), QMetaType::fromType<QString>(),
        QMetaType::fromType<QByteArray>(), QMetaType::fromType<QDate>(),
        QMetaType::fromType<QDateTime>(), QMetaType::fromType<bool>(),
        QMetaType::fromType<QString>(), QMetaType::fromType<QByteArray>()};
    for (int i = 0; i < 10; ++i) {
        // A null QVariant still has a type, so both are checked: that the value is null, and that
        // code asking for the type of an empty field learns the column's type.
        EXPECT_TRUE(q.value(i).isNull()) << i;
        EXPECT_STREQ(q.value(i).typeName(), want[i].name()) << i;
    }
}

// One value bound to a column of vals and the value expected back. An invalid read stands for
// NULL, since comparing with an empty QVariant would not test for a null of the column's type.
struct Conversion
{
    const char *column;
    QVariant bound;
    QVariant read;
};

TEST_F(FbDriverTest, BoundValuesAreConvertedToTheColumnType)
{
    // N keeps four decimals, so "12.34567" is rounded to "12.3457" and not cut. A DATE drops the
    // time of a QDateTime, and a timestamp comes back in UTC. The two NULL rows at the end come
    // after rows that filled VW and DT, so they show that NULL really replaced a value.
    const Conversion cases[] = {
        {"N", qlonglong(5), QStringLiteral("5.0000")},
        {"N", 0.1, QStringLiteral("0.1000")},
        {"N", QStringLiteral("-123.45"), QStringLiteral("-123.4500")},
        {"N", true, QStringLiteral("1.0000")},
        {"SI", QStringLiteral("42"), 42},
        {"BI", 7.0, qlonglong(7)},
        {"VW", 42, QStringLiteral("42")},
        {"VW", QByteArray("abc"), QStringLiteral("abc")},
        {"DT", QStringLiteral("2024-03-05"), QDate(2024, 3, 5)},
        {"DT", QDateTime(QDate(2024, 3, 5), QTime(10, 0)), QDate(2024, 3, 5)},
        {"TS", QDate(2024, 3, 5), QDateTime(QDate(2024, 3, 5), QTime(0, 0), Qt::UTC)},
        {"TS", QStringLiteral("2024-03-05 10:20:30"), QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30), Qt::UTC)},
        {"N", QStringLiteral("12.34567"), QStringLiteral("12.3457")},
        {"N", QStringLiteral(" -7.5 "), QStringLiteral("-7.5000")},
        {"B", 1, true},
        {"B", QStringLiteral("false"), false},
        {"BB", QStringLiteral("text"), QByteArray("text")},
        {"VW", QString(), QVariant()},
        {"DT", QDate(), QVariant()},
    };
    QSqlDatabase db = open();
    QSqlQuery q(db);
    // The cases share this one row. Without it the updates would succeed without touching anything
    // and the selects would find nothing.
    ASSERT_TRUE(q.exec(QStringLiteral("insert into vals (id) values (1)")));
    for (const Conversion &c : cases) {
        const QString column = QString::fromLatin1(c.column);
        SCOPED_TRACE(column.toStdString() + " <- " + c.bound.toString().toStdString());
        ASSERT_TRUE(
            q.prepare(QStringLiteral("update vals set ") % column % QStringLiteral(" = ?")));
        q.addBindValue(c.bound);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        ASSERT_TRUE(q.exec(QStringLiteral("select ") % column % QStringLiteral(" from vals")));
        ASSERT_TRUE(q.next());
        if (c.read.isValid())
            EXPECT_EQ(q.value(0), c.read);
        else
            EXPECT_TRUE(q.value(0).isNull());
    }
}

// A double bound to an exact numeric is stored as its decimal form: the server's own conversion
// stored 5550001200 as 5550001200.000001 in NUMERIC(18,6), which a comparison with the literal
// then missed.
TEST_F(FbDriverTest, BoundDoublesAreStoredAsTheirDecimalForm)
{
    struct Case
    {
        const char *column;
        double bound;
        const char *read;
    };
    // The doubles nearest to 2.675 and 1.005 lie just below those numbers, so cutting or rounding
    // the binary value would store 2.67 and 1.00. 0.0000005 is half of the last place of N6 and
    // rounds up to 0.000001.
    const Case cases[] = {
        {"N6", 5550001200.0, "5550001200.000000"},
        {"N6", 1234567890.123456, "1234567890.123456"},
        {"N6", 0.1, "0.100000"},
        {"N6", -5550001234.5, "-5550001234.500000"},
        {"N6", 0.0000005, "0.000001"},
        {"D2", 2.675, "2.68"},
        {"D2", -2.675, "-2.68"},
        {"D2", 1.005, "1.01"},
        {"D2", 12.344999, "12.34"},
    };
    QSqlDatabase db = open();
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("create table num6 (id integer, n6 numeric(18,6), d2 numeric(15,2))")));
    int id = 0;
    for (const Case &c : cases) {
        const QString column = QString::fromLatin1(c.column);
        SCOPED_TRACE(column.toStdString() + " <- " + c.read);
        ASSERT_TRUE(q.prepare(QStringLiteral("insert into num6 (id, ") % column % QStringLiteral(") values (?, ?)")));
        // Each case gets a row of its own, so that the select by id below reads the value just
        // stored.
        q.addBindValue(++id);
        q.addBindValue(c.bound);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        ASSERT_TRUE(q.exec(QStringLiteral("select ") % column % QStringLiteral(" from num6 where id = ") % QString::number(id)));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QString::fromLatin1(c.read));
        // the literal finds what the bound value stored
        ASSERT_TRUE(q.exec(QStringLiteral("select count(*) from num6 where ") % column % QStringLiteral(" = ")
                           % QString::fromLatin1(c.read)));
        ASSERT_TRUE(q.next());
        // The rows of earlier cases are still in the table, so a count of 1 holds only while no
        // two cases for one column store the same value. A new case has to keep to this.
        EXPECT_EQ(q.value(0).toInt(), 1);
    }
    // a value past the column's digits is the server's overflow error, as before
    ASSERT_TRUE(q.prepare(QStringLiteral("insert into num6 (id, n6) values (?, ?)")));
    q.addBindValue(99);
    // With six decimals this value needs the integer 1e19, beyond the 64-bit limit of about
    // 9.22e18.
    q.addBindValue(1.0e13);
    EXPECT_FALSE(q.exec());
}

TEST_F(FbDriverTest, PrecisionPolicyGivesNumbersInstead)
{
    QSqlDatabase db = open();
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("insert into vals (id, n) values (1, 12.7500)")));
    // The two integer policies cut the fraction: 12.75 gives 12, where rounding would give 13.
    // HighPrecision keeps the text with its trailing zeros.
    const std::pair<QSql::NumericalPrecisionPolicy, QVariant> cases[] = {
        {QSql::HighPrecision, QStringLiteral("12.7500")},
        {QSql::LowPrecisionDouble, 12.75},
        {QSql::LowPrecisionInt64, qlonglong(12)},
        {QSql::LowPrecisionInt32, 12},
    };
    for (const auto &[policy, want] : cases) {
        // The policy is set before exec(), so each result is produced under the policy being
        // tested.
        q.setNumericalPrecisionPolicy(policy);
        ASSERT_TRUE(q.exec(QStringLiteral("select n from vals")) && q.next());
        EXPECT_EQ(q.value(0), want);
    }
}

TEST_F(FbDriverTest, TextTheConnectionCannotHoldIsRefused)
{
    QSqlDatabase db = open(QStringLiteral("CHARSET=WIN1251"));
    QSqlQuery q(db);
    ASSERT_TRUE(q.prepare(QStringLiteral("insert into vals (id, vw) values (1, ?)")));
    q.addBindValue(QStringLiteral("日本"));
    EXPECT_FALSE(q.exec());
    // The message has to name the character set, so that the user can tell which setting cannot
    // hold the text.
    EXPECT_TRUE(q.lastError().text().contains(QStringLiteral("WIN1251")))
        << q.lastError().text().toStdString();
    EXPECT_EQ(scalar(db, QStringLiteral("select count(*) from vals")), 0);

    // Through a UTF8 connection the server refuses it for the WIN1251 column, with its code.
    QSqlDatabase u = open();
    QSqlQuery qu(u);
    ASSERT_TRUE(qu.prepare(QStringLiteral("insert into vals (id, vw, vu) values (1, ?, ?)")));
    qu.addBindValue(QStringLiteral("日本"));
    qu.addBindValue(QStringLiteral("日本"));
    EXPECT_FALSE(qu.exec());
    EXPECT_FALSE(qu.lastError().nativeErrorCode().isEmpty());
    // The same text goes into vu alone and is accepted, which shows that the refusal above came
    // from the WIN1251 column vw and not from the connection.
    ASSERT_TRUE(qu.prepare(QStringLiteral("insert into vals (id, vu) values (1, ?)")));
    qu.addBindValue(QStringLiteral("日本"));
    ASSERT_TRUE(qu.exec()) << qu.lastError().text().toStdString();
    ASSERT_TRUE(qu.exec(QStringLiteral("select vu from vals")) && qu.next());
    EXPECT_EQ(qu.value(0), QVariant(QStringLiteral("日本")));
}

TEST_F(FbDriverTest, NamedAndPositionalPlaceholders)
{
    QSqlDatabase db = open();
    QSqlQuery q(db);
    // The name :x stands twice in the statement but is bound once, so its value must reach both
    // places. With 1 it matches row 1 and, as 1 + 1, row 2; no row is called none, which makes the
    // count 2.
    ASSERT_TRUE(q.prepare(
        QStringLiteral("select count(*) from locks where id = :x or id = :x + 1 or name = :name")));
    q.bindValue(QStringLiteral(":x"), 1);
    q.bindValue(QStringLiteral(":name"), QStringLiteral("none"));
    ASSERT_TRUE(q.exec() && q.next()) << q.lastError().text().toStdString();
    EXPECT_EQ(q.value(0).toInt(), 2);
    ASSERT_TRUE(q.prepare(QStringLiteral("select name from locks where id = ?")));
    q.addBindValue(2);
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_EQ(q.value(0), QVariant(QStringLiteral("two")));
    // A statement run without values for its parameters fails clearly.
    ASSERT_TRUE(q.prepare(QStringLiteral("select name from locks where id = ?")));
    EXPECT_FALSE(q.exec());
    EXPECT_TRUE(q.lastError().isValid());
}

TEST_F(FbDriverTest, ReturningAndAffectedRows)
{
    QSqlDatabase db = open();
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(
        QStringLiteral("insert into locks (id, name) values (3, 'three') returning id, name")))
        << q.lastError().text().toStdString();
    // RETURNING makes an insert deliver a row, so the query must count as a select for next() and
    // value() to work on it. The plain update further down must not.
    EXPECT_TRUE(q.isSelect());
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0), QVariant(3));
    EXPECT_EQ(q.value(1), QVariant(QStringLiteral("three")));
    ASSERT_TRUE(q.exec(QStringLiteral("update locks set name = 'x' where id > 1")));
    EXPECT_FALSE(q.isSelect());
    // The table starts with ids 1 and 2 and the insert added 3, so "id > 1" touches two rows, and
    // the delete that follows removes three.
    EXPECT_EQ(q.numRowsAffected(), 2);
    ASSERT_TRUE(q.exec(QStringLiteral("delete from locks")));
    EXPECT_EQ(q.numRowsAffected(), 3);
}

TEST_F(FbDriverTest, RowsAffectedInTheExplicitTransactionSurviveItsEnd)
{
    // Asked at once, after another statement ran, after commit and after rollback.
    for (int ending = 0; ending < 3; ++ending) {
        SCOPED_TRACE(ending);
        QSqlDatabase db = open();
        ASSERT_TRUE(db.transaction());
        QSqlQuery upd(db);
        ASSERT_TRUE(upd.exec(QStringLiteral("update locks set name = 'y' where id > 0")));
        // A second statement runs in the same transaction before the count of the first is asked
        // for, so a count kept for the connection instead of the statement would give 1 instead of
        // 2.
        QSqlQuery other(db);
        ASSERT_TRUE(other.exec(QStringLiteral("delete from locks where id = 1")));
        if (ending == 0)
            EXPECT_EQ(upd.numRowsAffected(), 2);
        if (ending == 1)
            ASSERT_TRUE(db.commit());
        if (ending == 2)
            ASSERT_TRUE(db.rollback());
        // Here the transaction may already be over, so the answer cannot depend on a statement or
        // a transaction that is still active.
        EXPECT_EQ(upd.numRowsAffected(), 2);
        EXPECT_EQ(other.numRowsAffected(), 1);
        if (db.transaction())
            db.rollback();
        s_db->closeConnections();
        // Ending 1 commits the deletion of row 1. The next round needs a new copy of the database,
        // or its update would touch one row instead of two.
        m_path = s_db->freshCopy();
    }
}

TEST_F(FbDriverTest, ScrollingAndForwardOnlyResults)
{
    QSqlDatabase db = open();
    QSqlQuery q(db);
    // The recursive query makes the rows 1 to 500 without a table. Firebird stops recursion at a
    // depth of 1024, which limits how far this number can be raised.
    const QString series = QStringLiteral("with recursive s (n) as (select 1 from rdb$database "
                                          "union all select n + 1 from s where n < 500)"
                                          " select n from s");
    ASSERT_TRUE(q.exec(series)) << q.lastError().text().toStdString();
    ASSERT_TRUE(q.last());
    EXPECT_EQ(q.value(0).toInt(), 500);
    // Positions count from 0, so seek(99) lands on the row holding 100. Moving back after last()
    // needs the rows already read to be kept.
    ASSERT_TRUE(q.seek(99));
    EXPECT_EQ(q.value(0).toInt(), 100);
    ASSERT_TRUE(q.previous());
    EXPECT_EQ(q.value(0).toInt(), 99);
    ASSERT_TRUE(q.first());
    EXPECT_EQ(q.value(0).toInt(), 1);

    QSqlQuery f(db);
    f.setForwardOnly(true);
    ASSERT_TRUE(f.exec(series));
    int sum = 0;
    while (f.next())
        sum += f.value(0).toInt();
    // next() returns false both at the end and on an error, so only lastError() shows that the
    // loop saw the whole result.
    EXPECT_FALSE(f.lastError().isValid());
    EXPECT_EQ(sum, 500 * 501 / 2);
    // The query stands behind its last row, and row 3 lies backwards, where a forward-only result
    // cannot go.
    EXPECT_FALSE(f.seek(3));
}

TEST_F(FbDriverTest, AutocommitStatementsAreSeenAtOnceByReadCommitted)
{
    QSqlDatabase a = open();
    QSqlDatabase b = open();
    ASSERT_TRUE(b.transaction());
    EXPECT_EQ(scalar(b, QStringLiteral("select count(*) from locks")), 2);
    QSqlQuery qa(a);
    // Connection a has no explicit transaction, so this insert commits by itself, and another
    // connection can see it at once.
    ASSERT_TRUE(qa.exec(QStringLiteral("insert into locks values (3, 'three')")));
    // b's transaction was open before the insert and sees it: read committed.
    EXPECT_EQ(scalar(b, QStringLiteral("select count(*) from locks")), 3);
    ASSERT_TRUE(b.commit());
}

TEST_F(FbDriverTest, SnapshotOptionKeepsTheStartView)
{
    QSqlDatabase a = open();
    QSqlDatabase b = open(QStringLiteral("ISOLATION=SNAPSHOT"));
    // The snapshot belongs to the transaction: the insert made by a below stays invisible to b
    // until commit() ends it, so the counts go 2, 2 and then 3.
    ASSERT_TRUE(b.transaction());
    EXPECT_EQ(scalar(b, QStringLiteral("select count(*) from locks")), 2);
    QSqlQuery qa(a);
    ASSERT_TRUE(qa.exec(QStringLiteral("insert into locks values (3, 'three')")));
    EXPECT_EQ(scalar(b, QStringLiteral("select count(*) from locks")), 2);
    ASSERT_TRUE(b.commit());
    EXPECT_EQ(scalar(b, QStringLiteral("select count(*) from locks")), 3);

    // Without an explicit transaction every statement has a snapshot of its own, also when
    // the query before it was left unfinished.
    QSqlQuery qb(b);
    // One row is read and the others are left waiting. The next exec() on the same query must give
    // up this cursor together with its snapshot, or the count would still be 3 instead of 4.
    ASSERT_TRUE(qb.exec(QStringLiteral("select id from locks")) && qb.next());
    ASSERT_TRUE(qa.exec(QStringLiteral("insert into locks values (4, 'four')")));
    ASSERT_TRUE(qb.exec(QStringLiteral("select count(*) from locks")) && qb.next());
    EXPECT_EQ(qb.value(0).toInt(), 4);
    // A prepared statement takes its snapshot when it runs, not when it was prepared.
    ASSERT_TRUE(qb.prepare(QStringLiteral("select count(*) from locks")));
    // The insert falls between prepare() and exec(), so a snapshot taken at prepare() would count
    // 4 rows.
    ASSERT_TRUE(qa.exec(QStringLiteral("insert into locks values (5, 'five')")));
    ASSERT_TRUE(qb.exec() && qb.next());
    EXPECT_EQ(qb.value(0).toInt(), 5);
}

TEST_F(FbDriverTest, ExplicitTransactionCommitsAndRollsBack)
{
    QSqlDatabase a = open();
    QSqlDatabase b = open();
    QSqlQuery qa(a);
    ASSERT_TRUE(a.transaction());
    EXPECT_FALSE(a.transaction()); // one at a time
    ASSERT_TRUE(qa.exec(QStringLiteral("insert into locks values (3, 'three')")));
    // The insert is not committed yet, so b still counts two rows.
    EXPECT_EQ(scalar(b, QStringLiteral("select count(*) from locks")), 2);
    ASSERT_TRUE(a.rollback());
    EXPECT_EQ(scalar(a, QStringLiteral("select count(*) from locks")), 2);

    ASSERT_TRUE(a.transaction());
    // The id 3 can be used a second time because the rollback removed the first row with it.
    ASSERT_TRUE(qa.exec(QStringLiteral("insert into locks values (3, 'three')")));
    ASSERT_TRUE(a.commit());
    EXPECT_EQ(scalar(b, QStringLiteral("select count(*) from locks")), 3);
    // There is no transaction left to end, and commit() must report this as an error instead of
    // returning success for work it did not do.
    EXPECT_FALSE(a.commit());
    EXPECT_TRUE(a.lastError().isValid());

    // A COMMIT statement ends the explicit transaction; SET TRANSACTION is refused.
    ASSERT_TRUE(a.transaction());
    ASSERT_TRUE(qa.exec(QStringLiteral("insert into locks values (4, 'four')")));
    ASSERT_TRUE(qa.exec(QStringLiteral("commit")));
    EXPECT_EQ(scalar(b, QStringLiteral("select count(*) from locks")), 4);
    // The COMMIT sent as a statement has ended the transaction, and the driver must notice, so
    // that a later rollback() does not claim to have undone the row that b already sees.
    EXPECT_FALSE(a.rollback());
    EXPECT_FALSE(qa.exec(QStringLiteral("set transaction snapshot")));
    EXPECT_TRUE(qa.lastError().text().contains(QStringLiteral("SET TRANSACTION")));
}

TEST_F(FbDriverTest, LockHeldByAnotherAttachmentFailsTheSelectAtOnce)
{
    QSqlDatabase a = open();
    QSqlDatabase b = open(QStringLiteral("WAIT=0"));
    // runAgainstLock() comes back with both transactions still open: the select of row 2 below
    // runs in the one of b, and both rollbacks at the end have to succeed.
    const LockAttempt attempt
        = runAgainstLock(a, QStringLiteral("update locks set name = 'mine' where id = 1"), b,
            QStringLiteral("select * from locks where id = 1 for update with lock"));
    EXPECT_FALSE(attempt.ok);
    // The time limit tells a refusal from a wait: WAIT=0 must give the error without first waiting
    // for the lock.
    EXPECT_LT(attempt.elapsedMs, 1000);
    const QSqlError e = attempt.error;
    EXPECT_EQ(e.nativeErrorCode(), QStringLiteral("-913")) << e.text().toStdString();
    // gdsCode() gives a single code, the general Deadlock. The precise cause, here UpdateConflict,
    // has to be looked for in the list from gdsCodes(), so callers that need to know the kind of
    // conflict should test that list.
    EXPECT_EQ(FbDriver::gdsCode(e), Deadlock) << e.text().toStdString();
    EXPECT_TRUE(FbDriver::gdsCodes(e).contains(UpdateConflict)) << e.text().toStdString();
    EXPECT_TRUE(
        e.databaseText().contains(QStringLiteral("update conflicts with concurrent update")))
        << e.text().toStdString();

    // The unlocked row can be locked in the same transaction after the failure.
    QSqlQuery qb(b);
    ASSERT_TRUE(qb.exec(QStringLiteral("select * from locks where id = 2 for update with lock")))
        << qb.lastError().text().toStdString();
    EXPECT_TRUE(qb.next());
    ASSERT_TRUE(b.rollback());
    ASSERT_TRUE(a.rollback());
}

TEST_F(FbDriverTest, LockConflictWhileFetchingReachesTheCaller)
{
    QSqlDatabase a = open();
    // The lock of a is released only after the fetch below, in this same thread, so with its
    // default options b must not wait for it without end.
    QSqlDatabase b = open();
    ASSERT_TRUE(a.transaction());
    QSqlQuery qa(a);
    ASSERT_TRUE(qa.exec(QStringLiteral("update locks set name = 'mine' where id = 2")));

    ASSERT_TRUE(b.transaction());
    QSqlQuery qb(b);
    QList<int> ids;
    // The conflict may appear in exec() or in any later next(), so both paths lead to the same
    // check of lastError() below.
    bool failed = !qb.exec(QStringLiteral("select id from locks order by id with lock"));
    while (!failed && qb.next())
        ids.append(qb.value(0).toInt());
    const QSqlError e = qb.lastError();
    ASSERT_TRUE(e.isValid()) << "a locked row read as a missing one";
    EXPECT_EQ(FbDriver::gdsCode(e), Deadlock) << e.text().toStdString();
    EXPECT_TRUE(FbDriver::gdsCodes(e).contains(ReadConflict)) << e.text().toStdString();
    EXPECT_EQ(e.nativeErrorCode(), QStringLiteral("-913"));
    // Row 1 is free and may have been delivered before the error; row 2 is locked and must not be.
    // So the list holds one id at most.
    EXPECT_LT(ids.size(), 2);
    // Further fetches stay at the end without touching the closed cursor.
    EXPECT_FALSE(qb.next());
    EXPECT_FALSE(qb.next());
    ASSERT_TRUE(b.rollback());
    ASSERT_TRUE(a.rollback());
}

TEST_F(FbDriverTest, LockTimeoutWaitsThenFails)
{
    QSqlDatabase a = open();
    // The engine counts the time-out in whole seconds of the clock: 2 waits between 1 and 2.
    QSqlDatabase b = open(QStringLiteral("WAIT=1; LOCK_TIMEOUT=2"));
    const LockAttempt attempt
        = runAgainstLock(a, QStringLiteral("update locks set name = 'mine' where id = 1"), b,
            QStringLiteral("update locks set name = 'yours' where id = 1"));
    EXPECT_FALSE(attempt.ok);
    // The bound lies a little under one second, the shortest wait that the whole-second clock
    // allows, to leave room for measuring. It proves that b waited; the upper bound proves that
    // the wait ended.
    EXPECT_GE(attempt.elapsedMs, 950) << attempt.error.text().toStdString();
    EXPECT_LT(attempt.elapsedMs, 5000);
    EXPECT_EQ(attempt.error.nativeErrorCode(), QStringLiteral("-913"));
    EXPECT_TRUE(FbDriver::gdsCodes(attempt.error).contains(UpdateConflict))
        << attempt.error.text().toStdString();
    ASSERT_TRUE(b.rollback());
    ASSERT_TRUE(a.rollback());
}

TEST_F(FbDriverTest, FailedCommitLeavesTheTransactionToRollBack)
{
    QSqlDatabase a = open();
    QSqlDatabase b = open();
    QSqlQuery inUse(a);
    // A prepared statement on the other connection keeps the table in use. Firebird carries out
    // the drop at commit, so the DROP itself succeeds and the commit is what fails.
    ASSERT_TRUE(inUse.prepare(QStringLiteral("select * from locks")));
    ASSERT_TRUE(b.transaction());
    QSqlQuery qb(b);
    ASSERT_TRUE(qb.exec(QStringLiteral("drop table locks"))) << qb.lastError().text().toStdString();
    EXPECT_FALSE(b.commit());
    EXPECT_FALSE(b.lastError().nativeErrorCode().isEmpty()) << b.lastError().text().toStdString();
    // After a failed commit the transaction is still there, and the caller has to end it. The
    // count afterwards shows that the table survived.
    EXPECT_TRUE(b.rollback()) << b.lastError().text().toStdString();
    EXPECT_EQ(scalar(b, QStringLiteral("select count(*) from locks")), 2);
}

TEST_F(FbDriverTest, ErrorWhileFetchingIsNotDropped)
{
    QSqlDatabase db = open();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Row 1 gives 10 / (2 - 1) = 10, and row 2 divides by 0. The statement therefore starts well
    // and fails on its second row, where a plain false from next() would look like the normal end.
    ASSERT_TRUE(q.exec(QStringLiteral("select 10 / (2 - id) from locks order by id")))
        << q.lastError().text().toStdString();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 10);
    EXPECT_FALSE(q.next());
    const QSqlError e = q.lastError();
    ASSERT_TRUE(e.isValid());
    EXPECT_EQ(e.nativeErrorCode(), QStringLiteral("-802")) << e.text().toStdString();
    // The driver text tells a failed fetch from a failed execution, while the native code names
    // the cause, here the arithmetic error -802.
    EXPECT_TRUE(e.driverText().startsWith(QStringLiteral("Unable to fetch row")));
    // Asking again after the error must stay false and not resume the failed cursor.
    EXPECT_FALSE(q.next());
    // The connection goes on normally.
    EXPECT_EQ(scalar(db, QStringLiteral("select count(*) from locks")), 2);
}

TEST_F(FbDriverTest, StatementErrorsCarryTheirCodes)
{
    QSqlDatabase db = open();
    QSqlQuery q(db);
    EXPECT_FALSE(q.exec(QStringLiteral("select * from no_such_table")));
    EXPECT_EQ(q.lastError().nativeErrorCode(), QStringLiteral("-204"));
    EXPECT_TRUE(q.lastError().databaseText().contains(QStringLiteral("NO_SUCH_TABLE")));
    EXPECT_EQ(q.lastError().type(), QSqlError::StatementError);

    // Id 1 is already in the table, so the key of locks is violated. The count below shows that
    // the failed insert left nothing behind.
    EXPECT_FALSE(q.exec(QStringLiteral("insert into locks values (1, 'again')")));
    EXPECT_EQ(q.lastError().nativeErrorCode(), QStringLiteral("-803"));
    EXPECT_EQ(FbDriver::gdsCode(q.lastError()), 335544665); // isc_unique_key_violation
    EXPECT_EQ(scalar(db, QStringLiteral("select count(*) from locks")), 2);

    ASSERT_TRUE(q.prepare(QStringLiteral("update vals set n = ?")));
    // The table vals has no rows here, so the update would change nothing; the text with a comma
    // must be refused all the same, and with a code from the server.
    q.addBindValue(QStringLiteral("12,5"));
    EXPECT_FALSE(q.exec());
    EXPECT_FALSE(q.lastError().nativeErrorCode().isEmpty());
}

TEST_F(FbDriverTest, ClosedConnectionFailsCleanly)
{
    QSqlDatabase db = open();
    // Three states are set up before the close: a select read halfway, a statement prepared but
    // never run, and an insert not yet committed.
    QSqlQuery unfinished(db);
    ASSERT_TRUE(unfinished.exec(QStringLiteral("select id from locks")));
    ASSERT_TRUE(unfinished.next());
    QSqlQuery prepared(db);
    ASSERT_TRUE(prepared.prepare(QStringLiteral("select id from locks where id = ?")));
    ASSERT_TRUE(db.transaction());
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("insert into locks values (3, 'three')")));

    // Closing with an open transaction and an unfinished select rolls back and detaches.
    db.close();
    EXPECT_FALSE(db.isOpen());
    EXPECT_FALSE(unfinished.next());
    prepared.addBindValue(1);
    EXPECT_FALSE(prepared.exec());
    EXPECT_TRUE(prepared.lastError().isValid());
    // The transaction ended with the connection, so a commit() that returned true would hide the
    // loss of the insert.
    EXPECT_FALSE(db.commit());

    ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
    // Two rows show that the close rolled the third one back.
    EXPECT_EQ(scalar(db, QStringLiteral("select count(*) from locks")), 2);
    // A query made before the close works again once it is prepared anew.
    ASSERT_TRUE(prepared.prepare(QStringLiteral("select name from locks where id = ?")));
    prepared.addBindValue(1);
    ASSERT_TRUE(prepared.exec() && prepared.next()) << prepared.lastError().text().toStdString();
    EXPECT_EQ(prepared.value(0), QVariant(QStringLiteral("one")));
}

TEST_F(FbDriverTest, QueryOutlivingItsConnectionIsHarmless)
{
    // The query sits on the heap so that the test decides when it is destroyed, and it is made
    // from a temporary QSqlDatabase, so the test keeps no other handle to the connection.
    auto q = std::make_unique<QSqlQuery>(open());
    ASSERT_TRUE(q->exec(QStringLiteral("select id from locks")));
    ASSERT_TRUE(q->next());
    // The connection and its driver go while the query still holds its statement.
    s_db->closeConnections();
    EXPECT_FALSE(q->next());
    // The destructor releases the statement after the connection is gone, and it must do so
    // without using the driver. Calling reset() makes this happen inside the test.
    q.reset();
}

TEST_F(FbDriverTest, ProcedureBlocksRunAsWritten)
{
    QSqlDatabase db = open();
    QSqlQuery q(db);
    // Run as text, so that the ":" of the block's own variables is left to the server.
    ASSERT_TRUE(q.exec(QStringLiteral("execute block returns (total integer) as\n"
                                      "declare variable x integer;\n"
                                      "begin\n"
                                      "  total = 0;\n"
                                      "  for select id from locks into :x do total = total + :x;\n"
                                      "  suspend;\n"
                                      "end")))
        << q.lastError().text().toStdString();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0), QVariant(3));
    // A block without RETURNS delivers no row, yet it has to run and commit like any other
    // statement outside a transaction.
    ASSERT_TRUE(q.exec(
        QStringLiteral("execute block as begin insert into locks values (3, 'three'); end")));
    EXPECT_EQ(scalar(db, QStringLiteral("select count(*) from locks")), 3);
}

TEST_F(FbDriverTest, BadConnectOptionsAreRefused)
{
    // Each pair holds the options and a word that the error must contain. For the character set it
    // is the wrong value and not the option's name, so the user sees which name was not known.
    const std::pair<const char *, const char *> cases[] = {
        {"WAIT=maybe", "WAIT"},
        {"FOO=1", "FOO"},
        {"ISOLATION=DIRTY", "ISOLATION"},
        {"LOCK_TIMEOUT=-1", "LOCK_TIMEOUT"},
        {"CHARSET=KLINGON", "KLINGON"},
    };
    for (const auto &[options, word] : cases) {
        // connect() returns the connection object also when opening failed, so isOpen() and
        // lastError() have to be asked.
        QSqlDatabase db = s_db->connect(m_path, QString::fromLatin1(options));
        EXPECT_FALSE(db.isOpen()) << options;
        EXPECT_TRUE(db.lastError().text().contains(QString::fromLatin1(word), Qt::CaseInsensitive))
            << options << ": " << db.lastError().text().toStdString();
    }
    QSqlDatabase missing
        = s_db->connect(QDir(s_db->folder()).filePath(QStringLiteral("missing.fdb")));
    EXPECT_FALSE(missing.isOpen());
    EXPECT_EQ(missing.lastError().type(), QSqlError::ConnectionError);
    // A missing file is found by the server and not by the check of the options, so this error
    // carries a native code.
    EXPECT_FALSE(missing.lastError().nativeErrorCode().isEmpty());
}

TEST_F(FbDriverTest, MetadataOfTables)
{
    QSqlDatabase db = open();
    // Without an argument tables() lists the user's tables; the system tables must be asked for
    // with QSql::SystemTables.
    const QStringList tables = db.tables();
    EXPECT_TRUE(tables.contains(QStringLiteral("VALS")));
    EXPECT_TRUE(tables.contains(QStringLiteral("LOCKS")));
    EXPECT_FALSE(tables.contains(QStringLiteral("RDB$DATABASE")));
    EXPECT_TRUE(db.tables(QSql::SystemTables).contains(QStringLiteral("RDB$DATABASE")));

    // Firebird stores unquoted names in upper case, so the lower-case name given here has to be
    // found as VALS.
    const QSqlRecord rec = db.record(QStringLiteral("vals"));
    // The number of columns in vals; a column added to or taken from the test table needs a change
    // here.
    ASSERT_EQ(rec.count(), 20);
    EXPECT_EQ(rec.fieldName(0), QStringLiteral("ID"));
    EXPECT_EQ(rec.field(QStringLiteral("ID")).requiredStatus(), QSqlField::Required);
    // For an exact numeric, length is the total number of digits and precision the number after
    // the point, so this is a NUMERIC(18,4).
    EXPECT_EQ(rec.field(QStringLiteral("ID")).length(), 18);
    EXPECT_EQ(rec.field(QStringLiteral("ID")).precision(), 4);
    EXPECT_EQ(rec.field(QStringLiteral("VW")).length(), 100);
    EXPECT_STREQ(
        rec.field(QStringLiteral("VW")).metaType().name(), QMetaType::fromType<QString>().name());
    EXPECT_STREQ(
        rec.field(QStringLiteral("BI")).metaType().name(), QMetaType::fromType<qlonglong>().name());
    EXPECT_STREQ(rec.field(QStringLiteral("BB")).metaType().name(),
        QMetaType::fromType<QByteArray>().name());
    EXPECT_EQ(rec.field(QStringLiteral("SI")).requiredStatus(), QSqlField::Optional);

    const QSqlIndex pk = db.primaryIndex(QStringLiteral("LOCKS"));
    ASSERT_EQ(pk.count(), 1);
    EXPECT_EQ(pk.fieldName(0), QStringLiteral("ID"));
    // An unknown table gives an empty record, so callers can test isEmpty() instead of expecting
    // an error.
    EXPECT_TRUE(db.record(QStringLiteral("no_such_table")).isEmpty());

    // The record of a query describes its columns.
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("select name as nm, id from locks")));
    // The alias nm is reported, not the column's own name, and in upper case as the server stores
    // it.
    EXPECT_EQ(q.record().fieldName(0), QStringLiteral("NM"));
    EXPECT_EQ(q.record().field(0).length(), 20);
    EXPECT_STREQ(q.record().field(1).metaType().name(), QMetaType::fromType<int>().name());
}

TEST_F(FbDriverTest, CreatesDatabasesWithPageSizeAndCharset)
{
    zelmar::testing::TempFolder folder;
    FbDriver::NewDatabase nd;
    nd.database = folder.filePath(QStringLiteral("new.fdb"));
    nd.pageSize = 16384;
    nd.defaultCharset = QStringLiteral("UTF8");
    // A QSqlError that is not valid means success; there is no separate result value.
    const QSqlError created = FbDriver::createDatabase(nd);
    ASSERT_FALSE(created.isValid()) << created.text().toStdString();
    // The file exists by now, and a second call must fail instead of replacing a database with an
    // empty one.
    const QSqlError again = FbDriver::createDatabase(nd);
    EXPECT_TRUE(again.isValid());
    EXPECT_FALSE(again.nativeErrorCode().isEmpty());

    QSqlDatabase db = s_db->connect(nd.database);
    ASSERT_TRUE(db.isOpen()) << db.lastError().text().toStdString();
    QSqlQuery q(db);
    // Both system tables hold one row, so the cross join gives one row with both values. The name
    // is a padded CHAR column, hence the trim.
    ASSERT_TRUE(q.exec(QStringLiteral("select trim(d.rdb$character_set_name), m.mon$page_size from "
                                      "rdb$database d cross join mon$database m")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0), QVariant(QStringLiteral("UTF8")));
    EXPECT_EQ(q.value(1).toInt(), 16384);
}

TEST_F(FbDriverTest, ForcedWritesOfANewDatabaseAreSwitchedOnBeforeUse)
{
    zelmar::testing::TempFolder folder;
    FbDriver::NewDatabase nd;
    nd.database = folder.filePath(QStringLiteral("fast.fdb"));
    nd.forcedWrites = false;
    ASSERT_FALSE(FbDriver::createDatabase(nd).isValid());
    // off as made, then each switch reads back, also as the server reports it to a connection
    bool on = true;
    ASSERT_FALSE(FbDriver::forcedWrites(nd.database, nd.user, nd.password, &on).isValid());
    EXPECT_FALSE(on);
    // The sequence switches on, off and on again, so both directions are tested from the opposite
    // state. It has to end with true, since the query on mon$database below expects 1.
    for (const bool wanted : {true, false, true}) {
        const QSqlError set = FbDriver::setForcedWrites(nd.database, nd.user, nd.password, wanted);
        ASSERT_FALSE(set.isValid()) << set.text().toStdString();
        ASSERT_FALSE(FbDriver::forcedWrites(nd.database, nd.user, nd.password, &on).isValid());
        EXPECT_EQ(on, wanted);
    }
    // The setting is read once more through a normal connection, so the check does not rest on
    // forcedWrites() and setForcedWrites() agreeing with each other.
    QSqlDatabase db = s_db->connect(nd.database);
    ASSERT_TRUE(db.isOpen()) << db.lastError().text().toStdString();
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("select mon$forced_writes from mon$database")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    // a file that is no database is reported, not changed
    const QString missing = folder.filePath(QStringLiteral("none.fdb"));
    EXPECT_TRUE(FbDriver::setForcedWrites(missing, nd.user, nd.password, true).isValid());
    // The failed call must not leave a new file behind at the path it was given.
    EXPECT_FALSE(QFileInfo::exists(missing));
}

} // namespace
