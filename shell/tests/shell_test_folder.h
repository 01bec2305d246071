// The program folder of a shell test: a temporary folder with a zelmar.bin, every library
// registered, fast password hashing.
#pragma once

#include <shell/shell_registration.h>
#include <shell/zelmar_init.h>

#include <core/model/zelmar_bin.h>
#include <core/system/sys_password.h>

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
