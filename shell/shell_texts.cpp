// The language of the login windows and the database-error windows, and the console flag.
#include "shell_texts.h"

#include "zelmar_init.h"

#include <core/base/fw_messages.h>
#include <core/system/sys_pd_routines.h>

#include <QApplication>
#include <QMessageBox>
#include <QSettings>

#include <cstdio>

bool ShellEnglish()
{
    QSettings ini(TZelmarInit::FilePath() + QStringLiteral("Settings.ini"), QSettings::IniFormat);
    const int locale = ini.value(QStringLiteral("Main/Locale"), 1049).toInt();
    return locale != 0 && locale != 1049;
}

QString ShellText(const char *russian, const char *english)
{
    return ShellEnglish() ? QString::fromUtf8(english) : QString::fromUtf8(russian);
}

bool &ConsoleRun()
{
    static bool console = false;
    return console;
}

void InstallShellMessageHandlers()
{
    SetShowMessageHandler([](const QString &text) {
        if (ConsoleRun()) {
            std::fprintf(stderr, "%s\n", text.toUtf8().constData());
            return;
        }
        QMessageBox::warning(
            QApplication::activeWindow(), QApplication::applicationDisplayName(), text);
    });
    SetShowInfoHandler([](const QString &text) {
        if (ConsoleRun()) {
            std::printf("%s\n", text.toUtf8().constData());
            std::fflush(stdout);
            return;
        }
        QMessageBox::information(
            QApplication::activeWindow(), QApplication::applicationDisplayName(), text);
    });
}
