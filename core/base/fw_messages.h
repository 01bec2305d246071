// Messages of the object model to the user, behind a hook the shell and the tests set.
#pragma once

#include <QString>
#include <functional>

using TShowMessageHandler = std::function<void(const QString &text)>;

// Shows a plain message: the shell installs a message box; without a handler the text goes
// to standard error (console runs, tests).
void ShowMessage(const QString &text);
// Installs a handler and returns the previous one (so that callers can restore it).
TShowMessageHandler SetShowMessageHandler(TShowMessageHandler handler);
