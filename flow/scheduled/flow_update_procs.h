// The standard routines of the update factory: the export-queue run, starting a program,
// database update scripts, and the small helpers the exchange routines share.
#pragma once

#include <core/base/fw_types.h>
#include <core/system/sys_web_fetch.h>

#include <QByteArray>
#include <QString>

#include <exception>

// The standard Base64 text of the bytes (RFC 4648 alphabet, "=" padding, no line breaks).
QString Base64EncodeStr(const QByteArray &bytes);

// True when a GET of the address (no cache, redirects not followed) answers with the HTTP
// status 200 or 302 within the time-out; never raises.
bool IsUrlAvailable(const QString &address, int timeoutSeconds);

// Tells a routine's outcome: with no recipient a tray balloon (information or error icon),
// otherwise a user message of kind 0 (success) or 1 (failure) dated receiveDate, posted on
// the second session and committed.
void NotifyRoutineOutcome(TObjectID recipientId, const QString &title, const QString &text, bool success,
    TDateTime receiveDate);

// The text of a failure for notices (an abort that carries a database error gives that error).
QString RoutineErrorText(const std::exception &e);
// True for the plain silent abort of a user's cancel, which routines let pass unreported.
bool IsPlainAbort(const std::exception &e);

// Runs the export queue of the second session; false when the queue is empty.
int RunDocExport(const QString &url, const QString &path, const QString &params, TObjectID userId,
    TObjectID mailExportId, int onlyErrors);
// Starts the program Path with the arguments of Params (split like a command line, never
// through a shell); a document that is no program opens with the desktop's opener.
int RunBatchFile(const QString &url, const QString &path, const QString &params, TObjectID userId,
    TObjectID mailExportId, int onlyErrors);
// Runs the ".SQL" entries of the bundle file Path on the second session, commits and deletes
// the file; a failure keeps the file, commits nothing and ends with the silent abort.
int RunScriptUpdate(const QString &url, const QString &path, const QString &params, TObjectID userId,
    TObjectID mailExportId, int onlyErrors);

// The shell's text of a start failure code (2 file, 3 folder, 5 access, 31 no application ...).
QString BatchStartErrorText(int code);

// Registers the standard routines in the update factory in their order; a second call
// registers nothing twice.
void RegisterFlowUpdateProcs();
