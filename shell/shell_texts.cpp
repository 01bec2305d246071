// The language of the login windows and the database-error windows, and the console flag.
#include "shell_texts.h"

#include "shell_language.h"
#include "zelmar_init.h"

#include <core/base/fw_messages.h>
#include <core/system/sys_pd_routines.h>
#include <forms/base/window_host.h>

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>

#include <cstdio>

// Answers which language the login and database-error windows use, and routes the program's
// messages and questions to message boxes or to the console. InstallShellMessageHandlers hands
// over three handlers; each looks at ConsoleRun when it is called, so the flag may change after
// installation. The language is read from Settings.ini on every call: Locale 1033 gives English,
// while 0, 1049, a missing entry or a text that is no number gives Russian.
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
    // Errors go to standard error and information to standard output, so a console caller can
    // separate the two streams.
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
            // Standard output may be buffered; the flush makes the line appear at once.
            std::fflush(stdout);
            return;
        }
        QMessageBox::information(
            QApplication::activeWindow(), QApplication::applicationDisplayName(), text);
    });
    // No wrapper is needed here, as AskShellQuestion tests ConsoleRun itself.
    SetAskYesNoHandler(AskShellQuestion);
}

bool AskShellQuestion(const QString &text, TQuestionKind kind)
{
    if (ConsoleRun()) {
        // nobody can answer: the safe answer, said on the question's line
        std::fprintf(stderr, "%s %s\n", text.toUtf8().constData(), "Нет");
        std::fflush(stderr);
        return false;
    }
    const bool warning = kind == TQuestionKind::Warning;
    const bool information = kind == TQuestionKind::Information;
    // A hidden or absent main window cannot carry the box, so the active window takes its place.
    QWidget *parent = WindowHostMainWindow();
    if (!parent || !parent->isVisible())
        parent = QApplication::activeWindow();
    QMessageBox box(warning ? QMessageBox::Warning : information ? QMessageBox::Information : QMessageBox::Question,
        warning ? ShellMessageTexts().Warning : ShellMessageTexts().Question, text,
        QMessageBox::Yes | QMessageBox::No | (information ? QMessageBox::Cancel : QMessageBox::NoButton), parent);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Нет"));
    if (information)
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("Отмена"));
    // a warning asks before something unusual: No is the answer of a hasty Enter
    box.setDefaultButton(warning || kind == TQuestionKind::QuestionNoDefault ? QMessageBox::No : QMessageBox::Yes);
    // Escape picks Cancel where that button exists, otherwise No.
    box.setEscapeButton(information ? QMessageBox::Cancel : QMessageBox::No);
    // No and Cancel both come back as false; the caller cannot tell them apart.
    return box.exec() == QMessageBox::Yes;
}
