// The program folder's own settings and files: a folder moved elsewhere reads the schema scripts
// beside it, and the board service's host is an installation setting of Settings.ini.
#include <shell/shell_timers.h>
#include <shell/zelmar_init.h>

#include <core/sql/db_schema.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

namespace {

void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + u'/' + QDir(from).relativeFilePath(path);
        QDir().mkpath(QFileInfo(target).absolutePath());
        ASSERT_TRUE(QFile::copy(path, target)) << path.toStdString();
    }
}

} // namespace

// The schema folder staged by the build, copied into a program folder which is then moved: the
// lists name the scripts of the folder they are in, wherever that now is.
TEST(ProgramFolder, MovedElsewhereItFindsItsOwnSchemaScripts)
{
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    const QString first = base.path() + QStringLiteral("/first/");
    const QString moved = base.path() + QStringLiteral("/elsewhere/moved/");
    copyTree(QStringLiteral(ZELMAR_BUILD_DIR "/schema"), first + QStringLiteral("schema"));
    QDir().mkpath(base.path() + QStringLiteral("/elsewhere"));
    ASSERT_TRUE(QDir().rename(first, moved));
    ASSERT_FALSE(QFileInfo::exists(first));
    for (const char *name : {"ib.list", "ora.list"}) {
        SCOPED_TRACE(name);
        const QString list = TZelmarInit::SchemaFile(moved, QString::fromLatin1(name));
        EXPECT_EQ(list, moved + QStringLiteral("schema/") + QLatin1String(name));
        const QStringList scripts = SchemaScripts(list);
        EXPECT_GT(scripts.size(), 5);
        for (const QString &script : scripts) {
            EXPECT_TRUE(script.startsWith(moved + QStringLiteral("schema/"))) << script.toStdString();
            EXPECT_TRUE(QFileInfo(script).isFile()) << script.toStdString();
        }
    }
    EXPECT_EQ(TZelmarInit::SchemaFile(moved, QStringLiteral("sysdata.ib.sql")),
        moved + QStringLiteral("schema/sysdata.ib.sql"));
}

// "Main/ServiceHost" of Settings.ini beside the program names the board service's host; without
// it the shipped host holds.
TEST(ProgramFolder, TheBoardServiceHostIsAnInstallationSetting)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString kept = TZelmarInit::FilePath();
    TZelmarInit::FilePath() = folder.path() + u'/';
    const QString ini = folder.path() + QStringLiteral("/Settings.ini");
    const struct
    {
        const char *host; // nullptr: no such key
        const char *url;
    } cases[] = {{nullptr, "http://zelmar.local/Service.asmx"},
        {"http://board.example:8080", "http://board.example:8080/Service.asmx"},
        {"http://10.1.2.3:81/", "http://10.1.2.3:81/Service.asmx"},
        {"  https://office.example//  ", "https://office.example/Service.asmx"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.host ? c.host : "none");
        QFile::remove(ini);
        if (c.host) {
            QSettings settings(ini, QSettings::IniFormat);
            settings.setValue(QStringLiteral("Main/ServiceHost"), QString::fromLatin1(c.host));
        }
        EXPECT_EQ(TShellTimers::DefaultServiceUrl(), QString::fromLatin1(c.url));
    }
    TZelmarInit::FilePath() = kept;
}
