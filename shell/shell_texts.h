// The language of the login windows and the database-error windows, and the console flag.
#pragma once

#include <QString>

// Whether Settings.ini of the program folder asks for English ([Main] Locale other than 0
// and 1049; 1049 when absent).
bool ShellEnglish();
// The Russian text, or the English one when ShellEnglish().
QString ShellText(const char *russian, const char *english);

// Set when the program runs without a user at the screen (errors go to standard error).
bool &ConsoleRun();

// Routes the program's messages and questions (ShowMessage, ShowInfo, AskYesNo) to message
// boxes, or to standard error and standard output in a console run.
void InstallShellMessageHandlers();

enum class TQuestionKind;
// The client's answer to AskYesNo: a modal box with "Да" and "Нет" over the main window, the
// icon and the default button of the kind (a confirmation: question icon, "Да"; a warning:
// warning icon, "Нет"). In a console run the question goes to standard error followed by the
// answer "Нет" on the same line, and is answered No.
bool AskShellQuestion(const QString &text, TQuestionKind kind);
