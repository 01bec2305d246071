// The program folder of a shell test: a temporary folder with a zelmar.bin, every library
// registered, fast password hashing.
#pragma once

#include <shell/shell_registration.h>
#include <shell/zelmar_init.h>

#include <core/model/zelmar_bin.h>
#include <core/system/sys_password.h>

#include <QFile>
#include <QTemporaryDir>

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

#ifdef ZELMAR_BUNDLE_PATH
// Puts the build's bundle of named texts into the folder in place of the test's own, for the
// tests that run the connect sequence as the program does; answers whether it was copied.
inline bool UseProgramBundle(const QString &folder)
{
    const QString target = folder + QStringLiteral("zelmar.bin");
    QFile::remove(target);
    return QFile::copy(QStringLiteral(ZELMAR_BUNDLE_PATH), target);
}
#endif
