// The shell's scheduled routines: the first-run organisation dialog, the unread-message
// balloon and the registration of organisations with the central web service.
#pragma once

#include <core/base/fw_types.h>

#include <QString>

#include <functional>

class TDMSession;

// Opens the own organisation's edit dialog on the user's first run; false when FIRST_RUN of
// the current user is already set.
int FirstRun(const QString &url, const QString &path, const QString &params, TObjectID userId,
    TObjectID mailExportId, int onlyErrors);
// Registers new organisations with the central web service (address url, exchange folder
// path); true when the service accepted at least one.
int SendOrg(const QString &url, const QString &path, const QString &params, TObjectID userId,
    TObjectID mailExportId, int onlyErrors);
// Shows the newest unread message of the current user as a balloon; true also when there is
// none. The arguments are ignored.
int ShowMessageProc(const QString &url = QString(), const QString &path = QString(),
    const QString &params = QString(), TObjectID userId = TObjectID(), TObjectID mailExportId = TObjectID(),
    int onlyErrors = 0);

// The recipient row of the message the last balloon announced (0 when none is pending).
TObjectID PendingMessageRecipientID();
// The click on the message balloon: marks the announced row read on the work date, commits
// and announces the next unread message.
void MessageBalloonClicked();

// The dialog FirstRun opens (session, book number, dialog class, record id); tests replace it.
using TOrgDialogOpener = std::function<void(TDMSession *, int, const QString &, TObjectID)>;
TOrgDialogOpener &FirstRunDialogOpener();

// Registers the three routines in the update factory; a second call registers nothing twice.
void RegisterShellProcs();
