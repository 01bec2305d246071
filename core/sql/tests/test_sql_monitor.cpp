// The SQL monitor's listeners: several at once, removal during a notification, secrets left out;
// the session's logs when the program folder cannot take them.
#include <core/base/tests/core_test_util.h>
#include "db_fixture.h"

#include <core/base/fw_folders.h>
#include <core/base/fw_log.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_params.h>

#include <QDir>
#include <QFile>

#include <memory>

using zelmar::testing::DbTest;
using zelmar::testing::failureText;

namespace {

// Registers recording callbacks with the SQL monitor, sends notifications by hand and compares the
// one list the callbacks fill, so the expected lists check order as well as content. The callbacks
// made by recordInto hold that list by reference, so it has to be declared before the listeners
// and outlive them. The last test works on a database session instead: it makes the program folder
// unusable, lets a statement fail and looks for the log in the fallback folder.
TSQLMonitorEvent recordInto(QStringList &into, const QString &tag)
{
    return [&into, tag](QObject *, const QString &text, const QString &, const TSQLParams *params, TPDObject *) {
        QStringList names;
        // The null check stands in the loop condition because notifications may come without
        // parameters; the names list then stays empty and the entry ends after the text, as in
        // "shell:COMMIT".
        for (int i = 0; params && i < params->Count(); ++i)
            names << params->Item(i)->Name + QLatin1Char('=') + params->Item(i)->Value.toString();
        into << tag + QLatin1Char(':') + text + (names.isEmpty() ? QString() : QLatin1Char(' ') + names.join(QLatin1Char(',')));
    };
}

} // namespace

TEST(SQLMonitor, EveryListenerHearsEveryNotificationUntilItIsRemoved)
{
    QStringList heard;
    TSQLMonitorListener shell(recordInto(heard, QStringLiteral("shell")));
    {
        // Leaving the block destroys this listener, which must end its subscription: ROLLBACK is
        // then heard by shell alone.
        TSQLMonitorListener test(recordInto(heard, QStringLiteral("test")));
        NotifySQLMonitor(nullptr, QStringLiteral("COMMIT"));
    }
    NotifySQLMonitor(nullptr, QStringLiteral("ROLLBACK"));
    shell.Stop();
    NotifySQLMonitor(nullptr, QStringLiteral("unheard"));
    EXPECT_EQ(heard,
        (QStringList {QStringLiteral("shell:COMMIT"), QStringLiteral("test:COMMIT"), QStringLiteral("shell:ROLLBACK")}));
    RemoveSQLMonitorListener(12345); // unknown: nothing happens
}

TEST(SQLMonitor, ListenersMayBeRemovedAndAddedWhileANotificationRuns)
{
    QStringList heard;
    // Held by pointer so that the first callback can destroy it in the middle of a notification.
    auto second = std::make_unique<TSQLMonitorListener>();
    TSQLMonitorListener late;
    // Captured by reference, since the handle is known only after AddSQLMonitorListener returns;
    // the callback reads it later, when it is called.
    int firstHandle = 0;
    // The first removes itself and the second, and adds a late one; neither removed listener
    // is called again, the late one hears only the next notification.
    firstHandle = AddSQLMonitorListener([&](QObject *, const QString &text, const QString &, const TSQLParams *, TPDObject *) {
        heard << QStringLiteral("first:") + text;
        RemoveSQLMonitorListener(firstHandle);
        second.reset();
        late.Listen(recordInto(heard, QStringLiteral("late")));
    });
    second->Listen(recordInto(heard, QStringLiteral("second")));
    // Registered after the one that gets removed, so it shows that the running notification goes
    // on past the gap and reaches the rest.
    TSQLMonitorListener third(recordInto(heard, QStringLiteral("third")));
    NotifySQLMonitor(nullptr, QStringLiteral("one"));
    NotifySQLMonitor(nullptr, QStringLiteral("two"));
    EXPECT_EQ(heard,
        (QStringList {QStringLiteral("first:one"), QStringLiteral("third:one"), QStringLiteral("third:two"),
            QStringLiteral("late:two")}));
}

TEST(SQLMonitor, SecretParametersReachNoListener)
{
    TSQLParams params;
    params.Add(QStringLiteral("NAME"))->Value = QStringLiteral("IVANOV");
    TSQLParam *secret = params.Add(QStringLiteral("FPASSWORD"));
    secret->Value = QStringLiteral("s3cret");
    secret->Secret = true;
    QStringList heard;
    TSQLMonitorListener a(recordInto(heard, QStringLiteral("a")));
    TSQLMonitorListener b(recordInto(heard, QStringLiteral("b")));
    NotifySQLMonitor(nullptr, QStringLiteral("UPDATE"), QString(), &params);
    // recordInto would print any parameter it is given, so the missing FPASSWORD shows that
    // neither its name nor its value was passed on.
    EXPECT_EQ(heard, (QStringList {QStringLiteral("a:UPDATE NAME=IVANOV"), QStringLiteral("b:UPDATE NAME=IVANOV")}));
}

namespace {

class SessionLogTest : public DbTest
{
protected:
    void TearDown() override
    {
        // The fallback folder is set by a free function, not on the session, so it is put back to
        // empty here before the next test runs.
        SetLogFallbackFolder(QString());
        DbTest::TearDown();
    }
};

} // namespace

TEST_F(SessionLogTest, AFailedStatementIsLoggedInTheDataFolderWhenTheProgramFolderCannotTakeIt)
{
    const QString plain = QDir(programFolder()).filePath(QStringLiteral("plain"));
    QFile file(plain);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString data = QDir(programFolder()).filePath(QStringLiteral("data"));
    // "plain" is an ordinary file, so no folder can exist or be created beneath it and a log
    // cannot be written there.
    SetProgramFolder(plain + QStringLiteral("/bin"));
    SetLogFallbackFolder(data);
    session->QuietErrors = true;
    std::unique_ptr<TSDQuery> q(session->NewQuery());
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(failureText([&] { session->ExecSQL(q.get(), QStringLiteral("select * from no_such_table"), nullptr, nullptr); })
                    .startsWith(QStringLiteral("<abort>")));
    const std::string said = ::testing::internal::GetCapturedStderr();
    QFile log(QDir(data).filePath(QStringLiteral("errors.log")));
    // Asserted because the text is read from this file next; on failure the captured stderr output
    // is printed to help find the cause.
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << said;
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("SQL строка:\nselect * from no_such_table\n"))) << text.toStdString();
    // The message on stderr has to give the full path of the log, since it is not in the usual
    // folder.
    EXPECT_NE(said.find(QDir(data).filePath(QStringLiteral("errors.log")).toStdString()), std::string::npos) << said;
}
