// The hooks that the lower libraries leave to the program: which ones the client sets, and the
// setting of those that no library of windows sets on its own.
#pragma once

#include <QList>
#include <QString>

#include <functional>

// One settable hook of a lower library: its name and whether it is set now.
struct TClientHook
{
    QString name;
    std::function<bool()> isSet;
};

// Every hook the client must have set once it has started (the message, information and question
// handlers, the choosers, the wait window, printing, file dialogs, the main-window access, the
// database error dialogs ...).
QList<TClientHook> ClientHooks();

// Sets the hooks of the GUI-free libraries that the client's windows answer: the question box,
// plain-text printing, the file dialogs, the chooser of the exports of a closed document and the
// print forms' lookup and chooser, and the pick of a loaded ticket's pay type. The message and
// information handlers come with it.
void InstallClientHooks();
