// The command-line runner against small console programs, and the merge command of the coded
// reference books against the fake merge programs of the test data.
#include <forms/base/command_runner.h>
#include <forms/nsi/nsi_form_logic.h>

#include <core/base/fw_exceptions.h>
#include <testing/zelmar_test.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using zelmar::testing::sourceDir;

namespace {

// A console program of the test: a shell script made executable in the folder.
QString runnerScript(const QTemporaryDir &dir, const QString &name, const QByteArray &body)
{
    const QString path = dir.path() + u'/' + name;
    // The file must be closed before it is run: the text has to reach the disk, and Linux refuses
    // to execute a file still open for writing.
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + body + '\n');
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

QString runnerFailure(const QString &program, const QString &arguments, int timeout = 120)
{
    // Starts non-empty so that the check in the handler proves the runner itself cleared the text.
    QString output = QStringLiteral("kept");
    try {
        RunCommandCapture(program, arguments, output, timeout);
    } catch (const EFWError &e) {
        EXPECT_TRUE(output.isEmpty()) << "a failed run hands back no text";
        return e.message();
    }
    // An empty result means the run raised nothing, so a caller that expects a message fails here
    // too.
    return QString();
}

struct RunnerCase
{
    const char *what;
    QByteArray body;
    QString arguments;
    QString expected;
};

} // namespace

TEST(CommandRunner, CollectsWhatTheChildPrints)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString thousand(1000, u'x');
    // The child prints 10 + 1 + 244 = 255 bytes, exactly one chunk, and then 45 more. Of these 300
    // bytes, 10 + 45 = 55 characters are expected back.
    const QString beforeZero = QString(10, u'a');
    // a zero at byte 10 of the first 255-byte chunk cuts bytes 10..254; the second chunk is whole
    const QString secondChunk = QString(45, u'c');
    // The last case pins the splitting: runs of blanks separate arguments, a quoted part stays
    // together and keeps its quotes, and $HOME;x arrives unexpanded because no shell reads the
    // line. The second case needs both streams in the order of writing.
    const QList<RunnerCase> cases{
        {"a silent child", "exit 0", QString(), QString()},
        {"standard error with standard output", "printf out; printf err >&2; printf more", QString(),
         QStringLiteral("outerrmore")},
        {"output longer than a chunk", "head -c 1000 /dev/zero | tr '\\0' x", QString(), thousand},
        {"a zero byte", "printf 'aaaaaaaaaa\\000'; head -c 244 /dev/zero | tr '\\0' b; head -c 45 /dev/zero | tr '\\0' c",
         QString(), beforeZero + secondChunk},
        {"arguments split without a shell", "printf '[%s]' \"$@\"", QStringLiteral(" -a \"b c\"  $HOME;x"),
         QStringLiteral("[-a][\"b c\"][$HOME;x]")},
    };
    for (const RunnerCase &c : cases) {
        const QString program = runnerScript(dir, QStringLiteral("child.sh"), c.body);
        QString output;
        RunCommandCapture(program, c.arguments, output);
        EXPECT_EQ(output, c.expected) << c.what;
    }
}

TEST(CommandRunner, ChildWorksInItsProgramFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("bin")));
    const QString program = runnerScript(dir, QStringLiteral("bin/where.sh"), "pwd -P");
    // If the test already ran in that folder, the child would print the right path without the
    // runner changing anything.
    ASSERT_NE(QDir::currentPath(), dir.path() + QStringLiteral("/bin"));
    QString output;
    RunCommandCapture(program, QString(), output);
    // pwd -P prints the path with links resolved, so the expected side is made canonical as well;
    // trimmed drops the line end.
    EXPECT_EQ(output.trimmed(), QDir(dir.path() + QStringLiteral("/bin")).canonicalPath());
}

TEST(CommandRunner, FailsWithoutAChildOrAfterTheTimeOut)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_EQ(runnerFailure(dir.path() + QStringLiteral("/missing.exe"), QStringLiteral(" -x")),
              QStringLiteral("Could not execute command line!"));
    // a file that is not a program cannot be started either
    QFile plain(dir.path() + QStringLiteral("/plain.txt"));
    // Opening and closing leaves an empty file without execute permission.
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    EXPECT_EQ(runnerFailure(plain.fileName(), QString()), QStringLiteral("Could not execute command line!"));

    // The child prints before it sleeps, so runnerFailure also checks that partial output is
    // discarded on a time-out. With exec the sleep takes the place of the shell, and stopping the
    // child leaves no sleeping process behind.
    const QString sleeper = runnerScript(dir, QStringLiteral("sleeper.sh"), "printf partial; exec sleep 30");
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(runnerFailure(sleeper, QString(), 1), QStringLiteral("Программа не завершилась за отведённое время"));
    // Ten seconds lies between the limit of 1 and the sleep of 30, which shows that the runner did
    // not wait for the child to end.
    EXPECT_LT(timer.elapsed(), 10000);
}

// The login frames' parameter lines of the two database kinds: the keys stand at other places.
TEST(NsiMerge, ArgumentsAreLookedUpByKey)
{
    const QStringList interBase{QStringLiteral("sql_dialect=3"), QStringLiteral("lc_ctype=WIN1251"),
                                QStringLiteral("USER NAME=SYSDBA"), QStringLiteral("PASSWORD=pw"),
                                QStringLiteral("REMOTE DATABASE=Host:/Db.fdb")};
    const QStringList oracle{QStringLiteral("USER NAME=SYSDBA"), QStringLiteral("PASSWORD=pw"),
                             QStringLiteral("REMOTE DATABASE=Host:/Db.fdb"), QStringLiteral("SCHEMA=ZELMAR")};
    // The order of the result is fixed whatever the order of the input lines, the quotes enclose
    // key and value together, and the table name is put in upper case. A missing key leaves its
    // value empty, as the last case shows.
    const QString expected = QStringLiteral(" -\"database=Host:/Db.fdb\" -USERNAME=SYSDBA -PASSWORD=pw -TABLES=NSI_ROWS");
    EXPECT_EQ(NsiMergeArguments(interBase, QStringLiteral("nsi_rows")), expected);
    EXPECT_EQ(NsiMergeArguments(oracle, QStringLiteral("nsi_rows")), expected);
    // the case of a path on a case-sensitive file system stays as it is
    EXPECT_EQ(NsiMergeArguments({QStringLiteral("REMOTE DATABASE=/Data/Zelmar.FDB")}, QStringLiteral("t")),
              QStringLiteral(" -\"database=/Data/Zelmar.FDB\" -USERNAME= -PASSWORD= -TABLES=T"));
}

TEST(NsiMerge, FakeProgramsReceiveTheCommand)
{
    const QString folder = sourceDir() + QStringLiteral("/forms/tests/data/nsi_merge/");
    // The flag picks the program: true gives ic.exe and false oc.exe, appended to a folder that
    // already ends with a slash.
    EXPECT_EQ(NsiMergeProgram(folder, true), sourceDir() + QStringLiteral("/forms/tests/data/nsi_merge/ic.exe"));
    EXPECT_EQ(NsiMergeProgram(folder, false), sourceDir() + QStringLiteral("/forms/tests/data/nsi_merge/oc.exe"));
    const QString arguments = NsiMergeArguments(
        {QStringLiteral("USER NAME=SYSDBA"), QStringLiteral("PASSWORD=pw"), QStringLiteral("REMOTE DATABASE=Host:/Db.fdb")},
        QStringLiteral("nsi_rows"));
    QString output;
    RunCommandCapture(NsiMergeProgram(folder, true), arguments, output);
    // The text equals the argument string character for character, with its leading blank and
    // quotes; the second program's answer has oc in front of it.
    EXPECT_EQ(output, QStringLiteral(" -\"database=Host:/Db.fdb\" -USERNAME=SYSDBA -PASSWORD=pw -TABLES=NSI_ROWS"));
    // The same variable is passed again, so the check below also shows that text of the first run
    // is not kept.
    RunCommandCapture(NsiMergeProgram(folder, false), arguments, output);
    EXPECT_EQ(output, QStringLiteral("oc -\"database=Host:/Db.fdb\" -USERNAME=SYSDBA -PASSWORD=pw -TABLES=NSI_ROWS"));
}
