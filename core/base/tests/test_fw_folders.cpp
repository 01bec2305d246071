// Files written whole: a write that fails (a full disk, a missing folder) leaves the old file
// as it was and says why.
#include <core/base/fw_exceptions.h>
#include <core/base/fw_folders.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>

#include <sys/resource.h>

namespace {

QByteArray contents(const QString &path)
{
    QFile f(path);
    // The marker keeps a file that cannot be opened distinct from an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

} // namespace

TEST(WriteFileWholeTest, AFailedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("text.txt"));
    WriteFileWhole(path, "old");
    ASSERT_EQ(contents(path), QByteArray("old"));
    const struct
    {
        QString path;
        rlim_t fileLimit; // 0: none
        const char *reason;
    } cases[] = {
        {path, 1024, "File too large"},
        {dir.filePath(QStringLiteral("none/text.txt")), 0, ""},
    };
    for (const auto &c : cases) {
        // The limit and the signal handler apply to the whole process, so each case saves them and
        // puts them back before its expectations run.
        rlimit kept {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &kept), 0);
        // Crossing the size limit raises SIGXFSZ, which by default ends the process. Ignored, it
        // lets the write fail with an error instead.
        const auto keptSignal = ::signal(SIGXFSZ, SIG_IGN);
        if (c.fileLimit) {
            rlimit small = kept;
            // Only the soft limit is lowered; with the hard limit unchanged the process may raise
            // it again.
            small.rlim_cur = c.fileLimit;
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        }
        QString failure;
        try {
            // 100000 bytes are well over the limit of 1024, so the first case cannot be written
            // completely.
            WriteFileWhole(c.path, QByteArray(100000, 'n'));
        } catch (const EFWError &e) {
            failure = e.message();
        }
        ::setrlimit(RLIMIT_FSIZE, &kept);
        ::signal(SIGXFSZ, keptSignal);
        EXPECT_TRUE(failure.startsWith(QStringLiteral("Не удалось записать файл ") + c.path + QStringLiteral(": ")))
            << failure.toStdString();
        EXPECT_TRUE(failure.contains(QLatin1String(c.reason))) << failure.toStdString();
        // The message has to carry an actual cause, not Qt's placeholder text.
        EXPECT_FALSE(failure.endsWith(QLatin1String("Unknown error"))) << failure.toStdString();
    }
    EXPECT_EQ(contents(path), QByteArray("old"));
    // No temporary file may remain beside the old one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("text.txt")});
    // A normal write works again once the limit is restored.
    WriteFileWhole(path, "new");
    EXPECT_EQ(contents(path), QByteArray("new"));
}
