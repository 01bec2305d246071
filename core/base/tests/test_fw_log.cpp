// The log files: the program folder, and the user's data folder when that cannot take them.
#include <core/base/fw_folders.h>
#include <core/base/fw_log.h>
#include <testing/zelmar_test.h>

#include <QDir>
#include <QFile>
#include <QStringList>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

using zelmar::testing::TempFolder;

using zelmar::testing::readFile;

namespace {

// Checks where log lines end up: in the program folder while it takes files, in the fallback
// folder when it does not, and nowhere when both refuse. Each test sets both folders, captures
// standard error around a few appends, then compares the file contents and the messages. The two
// folder settings live outside the fixture, so its TearDown clears them after every test. Refusing
// folders come from ReadOnlyFolder, which uses the probe below to learn by trying whether the mode
// bits alone stop this process.
bool canCreateIn(const QString &folder)
{
    QFile probe(QDir(folder).filePath(QStringLiteral("probe")));
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.remove();
    return true;
}

// Reads the folder's flags, changes the one bit and writes them back, so other flags stay as they
// were. A folder that cannot be opened, or a file system without such flags, is passed over
// silently; that is why the tests ask readOnly() before they go on.
void setImmutable(const QString &folder, bool on)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    ::close(fd);
}

// A folder nobody may write into: mode 0555 and, for a process that passes mode checks (root),
// the file system's immutable flag as well. Writable again when it goes.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString &path)
        : m_path(path)
    {
        // The folder has to exist before its mode can be changed.
        QDir().mkpath(path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup
                | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        // Asked after the mode change: if a file can still be created, the process passes mode
        // checks and the flag is needed. For an ordinary account the flag is left alone.
        if (canCreateIn(path))
            setImmutable(path, true);
    }
    ~ReadOnlyFolder()
    {
        // The flag goes first, since an immutable folder refuses a change of its mode. Write
        // access is then given back to the owner so that the folder can be deleted.
        setImmutable(m_path, false);
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Tries again at each call instead of remembering what the constructor found, so it also tells
    // when neither the mode nor the flag worked.
    bool readOnly() const { return !canCreateIn(m_path); }

private:
    QString m_path;
};

class LogFileTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Null paths take back this test's settings, or the next test would start with folders
        // that belong to this one.
        SetProgramFolder(QString());
        SetLogFallbackFolder(QString());
    }
    TempFolder temp;
};

} // namespace

TEST_F(LogFileTest, AWritableProgramFolderKeepsTheLog)
{
    SetProgramFolder(temp.path());
    SetLogFallbackFolder(temp.filePath(QStringLiteral("data")));
    ::testing::internal::CaptureStderr();
    // Each string of the list becomes one line, so the empty first string gives an empty line. The
    // second call adds to the end: "\n", then "Сообщение : a\n", then "b\n".
    AppendProgramLog(QStringLiteral("errors.log"), {QString(), QStringLiteral("Сообщение : a")});
    AppendProgramLog(QStringLiteral("errors.log"), {QStringLiteral("b")});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), std::string());
    EXPECT_EQ(readFile(temp.filePath(QStringLiteral("errors.log"))),
        QStringLiteral("\nСообщение : a\nb\n").toUtf8());
    // The fallback folder must not even be created while the program folder does its job.
    EXPECT_FALSE(QDir(temp.filePath(QStringLiteral("data"))).exists());
}

TEST_F(LogFileTest, AnUnwritableProgramFolderSendsTheLogsToTheDataFolderAndSaysSoOnce)
{
    // A plain file stands where a parent folder would be needed, so "plain-file/bin" cannot be
    // created, whatever rights the process has.
    QFile plain(temp.filePath(QStringLiteral("plain-file")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    ReadOnlyFolder readOnly(temp.filePath(QStringLiteral("read-only")));
    ASSERT_TRUE(readOnly.readOnly()) << "this file system cannot make a folder read-only";

    const struct
    {
        const char *label;
        QString programFolder;
    } cases[] = {
        {"read-only folder", temp.filePath(QStringLiteral("read-only"))},
        {"no folder can be there", temp.filePath(QStringLiteral("plain-file/bin"))},
    };
    int n = 0;
    for (const auto &c : cases) {
        // A fresh fallback folder for each case, data1 and then data2, keeps the lines of the
        // first case out of the comparison in the second.
        const QString data = temp.filePath(QStringLiteral("data%1").arg(++n));
        // Both rounds use the same log names and both expect messages, so "once" has to count from
        // the setting of the folders and not from the start of the process.
        SetProgramFolder(c.programFolder);
        SetLogFallbackFolder(data);
        ::testing::internal::CaptureStderr();
        AppendProgramLog(QStringLiteral("errors.log"), {QStringLiteral("first")});
        AppendProgramLog(QStringLiteral("errors.log"), {QStringLiteral("second")});
        AppendProgramLog(QStringLiteral("alter.log"), {QStringLiteral("ALTER TABLE t ADD x")});
        const QString said = QString::fromLocal8Bit(::testing::internal::GetCapturedStderr());

        EXPECT_EQ(readFile(QDir(data).filePath(QStringLiteral("errors.log"))),
            QByteArray("first\nsecond\n"))
            << c.label;
        EXPECT_EQ(readFile(QDir(data).filePath(QStringLiteral("alter.log"))),
            QByteArray("ALTER TABLE t ADD x\n"))
            << c.label;
        EXPECT_FALSE(QFile::exists(QDir(c.programFolder).filePath(QStringLiteral("errors.log"))))
            << c.label;
        const QStringList lines = said.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Three appends to two logs give two messages: one for errors.log, whose second append is
        // silent, and one for alter.log. It has to be an ASSERT, because the checks below index
        // into the list.
        ASSERT_EQ(lines.size(), 2) << c.label << ": " << said.toStdString();
        EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("Журнал errors.log не пишется в каталог программы ")
            + c.programFolder))
            << lines.at(0).toStdString();
        EXPECT_TRUE(lines.at(0).endsWith(QStringLiteral("он ведётся в ") + QDir(data).filePath(QStringLiteral("errors.log"))))
            << lines.at(0).toStdString();
        EXPECT_TRUE(lines.at(1).contains(QDir(data).filePath(QStringLiteral("alter.log"))))
            << lines.at(1).toStdString();
    }
}

TEST_F(LogFileTest, WhenNeitherFolderTakesTheLogStandardErrorSaysSoOnce)
{
    ReadOnlyFolder program(temp.filePath(QStringLiteral("program")));
    ReadOnlyFolder data(temp.filePath(QStringLiteral("data")));
    ASSERT_TRUE(program.readOnly() && data.readOnly());
    SetProgramFolder(temp.filePath(QStringLiteral("program")));
    SetLogFallbackFolder(temp.filePath(QStringLiteral("data")));
    ::testing::internal::CaptureStderr();
    // An empty result is how the caller learns that the lines were written nowhere.
    EXPECT_EQ(AppendLogFile(QStringLiteral("errors.log"), {QStringLiteral("lost")}), QString());
    EXPECT_EQ(AppendLogFile(QStringLiteral("errors.log"), {QStringLiteral("lost too")}), QString());
    const QString said = QString::fromLocal8Bit(::testing::internal::GetCapturedStderr());
    const QStringList lines = said.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Two lost writes, one message. It names both files that were tried, the one in the program
    // folder first.
    ASSERT_EQ(lines.size(), 1) << said.toStdString();
    EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("Журнал errors.log не записан: ")
        + temp.filePath(QStringLiteral("program/errors.log"))))
        << lines.at(0).toStdString();
    EXPECT_TRUE(lines.at(0).contains(temp.filePath(QStringLiteral("data/errors.log"))));
}
