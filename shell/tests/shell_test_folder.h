// The program folder of a shell test: a temporary folder with a zelmar.bin, every library
// registered, fast password hashing.
#pragma once

#include <shell/shell_registration.h>
#include <shell/zelmar_init.h>

#include <core/model/dmsession.h>
#include <core/model/zelmar_bin.h>
#include <core/sql/sd_query.h>
#include <core/sql/sd_session.h>
#include <core/sql/sql_factory.h>
#include <core/system/sys_password.h>
#include <core/system/sys_pd_common.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>

// Answers the folder with a trailing "/"; the tests' settings go below it too.
inline QString PrepareShellTestFolder(const QTemporaryDir &dir)
{
    PasswordHashIterations() = 1000;
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    const QString folder = dir.path() + u'/';
    TZelmarInit::FilePath() = folder;
    WriteZelmarBinFile(folder + QStringLiteral("zelmar.bin"), {{QStringLiteral("A.TXT"), "a"}});
    RegisterShellLibraries();
    return folder;
}

// After the logins of a test program: the system state freed, the main and second sessions
// released, the mappers freed and the password hashing as the program has it.
inline void ReleaseShellTestSessions()
{
    FreeSysState();
    for (TDMSession *s : {MainSession(), SecondSession()}) {
        if (s == SecondSession())
            SetSecondSession(nullptr);
        else
            SetMainSession(nullptr);
        TZelmarInit::ReleaseSession(s);
    }
    FreeSQLFactories();
    PasswordHashIterations() = DefaultPasswordHashIterations;
}

// A statement on the session, not committed.
inline void ExecShellTestSql(TDMSession *session, const QString &sql)
{
    auto *sd = qobject_cast<TSDSession *>(session);
    std::unique_ptr<TSDQuery> q(sd->NewQuery());
    sd->BeforeExecute();
    sd->ExecSQL(q.get(), sql, nullptr, nullptr);
}

#ifdef ZELMAR_BUNDLE_PATH
// Puts the build's bundle of named texts into the folder in place of the test's own, for the
// tests that run the connect sequence as the program does; answers whether it was copied.
inline bool UseProgramBundle(const QString &folder)
{
    const QString target = folder + QStringLiteral("zelmar.bin");
    QFile::remove(target);
    return QFile::copy(QStringLiteral(ZELMAR_BUNDLE_PATH), target);
}

// The demo database made in the test's program folder (PrepareShellTestFolder) with the build's
// bundle of named texts: its path and keys; false when the folder could not be made or the
// bundle not copied.
inline bool CreateShellTestDemoDatabase(const QTemporaryDir &dir, QString &db, TZelmarKeys &keys)
{
    if (!dir.isValid())
        return false;
    const QString folder = PrepareShellTestFolder(dir);
    if (!UseProgramBundle(folder))
        return false;
    keys = TZelmarInit::ReadKeys(folder);
    db = TZelmarInit::DemoDatabasePath(folder);
    TZelmarInit::CreateDemoDatabase(db, QString(), keys);
    return true;
}
#endif
