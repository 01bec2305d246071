// Check files: payment checks read from XML files of another program, the answer text file of
// a printed check, and the XML export of a check through the document flow.
#pragma once

#include <core/base/fw_ids.h>

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

class TDMSession;
class TpdFinCheck;

// Settings.
extern const char *const FinCheckXmlPathKey;    // "FIN_CHECK_XML_PATH": global, the import folder
extern const char *const FinCheckXmlPathOutKey; // "FIN_CHECK_XML_PATH_OUT": user, the answer folder
// "FIN_CHECK_XML_MAX_MB": global, the largest check file read, in MB (16 when unset or not a
// positive number).
extern const char *const FinCheckXmlMaxMbKey;
constexpr qint64 DefaultFinCheckXmlMaxMb = 16;

// A ticket named by a line of a check file (ticket office only).
struct TCheckFileTicket
{
    QString typeFile;
    QString ticket;
    TObjectID lineId;
};

// Reads one check file into new checks (status 5) with their lines; the ids of the checks and the
// tickets of the lines go into the lists when given. Nothing is committed: the caller commits or
// rolls back. A file too big, not well-formed, with a document type declaration, of an unknown
// process or currency, with a negative line, or loaded before (same name and content) raises.
void ImportCheckFile(TDMSession *session, const QString &path, QList<TObjectID> *checkIds = nullptr,
                     QList<TCheckFileTicket> *tickets = nullptr);

// The finance list's "Загрузить": the folder's "*.xml" files one by one in byte order of their
// names, each imported and committed, then renamed to ".loaded"; the first that fails is renamed
// to ".bad", its error shown and the session rolled back, and the loop stops. refresh runs after
// each loaded file. Answers the number of files loaded.
int LoadCheckFolder(TDMSession *session, const std::function<void()> &refresh = {},
                    const std::function<void(const QString &)> &showError = {});

// The answer file of a check imported from a file: "<folder>/<name>.txt" holding the check number
// of its fiscal operation (four digits at least), "-" and the last three characters of the
// registrar number. Nothing for a check without CheckXmlName.
void WriteCheckAnswerFile(TDMSession *session, TpdFinCheck *check);

// The export document of a check.
QByteArray FinCheckExportXml(TDMSession *session, TpdFinCheck *check);

// Registers "ExportFinCheckToXML" with the export procedures of the document flow.
void RegisterFinCheckXml();
