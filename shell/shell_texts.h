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

// Routes the program's messages (ShowMessage, ShowInfo) to message boxes, or to standard
// error and standard output in a console run.
void InstallShellMessageHandlers();
