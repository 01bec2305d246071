// The standard flow procedures: creating documents by process, exports to XML and DBF, the
// check and update procedures driven by SQL files, and the user messages procedures post.
#pragma once

#include <core/base/fw_types.h>

#include <QString>
#include <QVariant>

class TPDObject;
class TDMSession;
class TpdProcessIn;
class TpdProcessOut;

// Posts a message to a user or to every member of a group that is a user and not deleted (an
// unknown id posts to the group -1), on the second session; the caller commits.
void SendUserMessage(const QString &info, const QString &content, int type, TDateTime receiveDate,
    TObjectID userOrGroupId);
// Stores one user message for a user name on the second session.
void PostUserMessage(const QString &userName, const QString &info, const QString &content, int type);

// The create procedure of the standard set: loads the document of DocID, or makes, stores and
// gives a new one of the process's class; the class must be a flow document class.
void DefaultProcCreate(TPDObject *&document, TObjectID docId, TObjectID processId, bool &cancel);
// Runs the process's create procedure ("DefaultProcCreate" when none is set); fails with
// "Ошибка при создании документа." when it cancelled or gave nothing and none is not allowed.
void CreateDocByProcess(TPDObject *&document, TpdProcessIn *process, bool allowNone, TObjectID docId);

// Copies the document of the out-procedure's process into the exchange session when it meets the
// out-procedure's condition; the document then gets status 4. Each object the copy resolves by
// key is traced into "<address>/<FileName>.log". Answers the copy's id, 0 when not exported.
TObjectID ExportToExpImpSession(TDMSession *session, const QString &info, TPDObject *document, TObjectID docId,
    TObjectID outId, TpdProcessOut *out);
// Takes the document of that id from the exchange session into the main session under the same
// id, in status 5; an earlier import in status 5 is replaced, a copy in another status (or one
// held by another workstation) blocks the import.
void ImportFromExpImpSession(TObjectID docId, TObjectID processId);

// Writes the exchange file of one document for the out-procedure's recipient and counts the
// export in its register; the user hears the outcome as a message. A failure is reported to
// the user and raised again, so that the export queue keeps the row.
TObjectID ExportDocToXml(TDMSession *session, const QString &info, TPDObject *document, TObjectID docId,
    TObjectID outId, TpdProcessOut *out);
// Copies the rows of the out-procedure's template into "<address>/<FileName>_<DocID>.dbf"; a
// failure leaves no file behind.
TObjectID ExportToDbf(TDMSession *session, const QString &info, TPDObject *document, TObjectID docId,
    TObjectID outId, TpdProcessOut *out);
// The rows of the out-procedure's check template as text; true when there is none.
bool CheckDoc(TDMSession *session, const QString &info, TPDObject *document, TObjectID docId,
    TpdProcessOut *out, bool quiet);
// Runs the out-procedure's update template with "DocID" = value and commits.
bool UpdateDoc(TDMSession *session, const QVariant &value, const QString &info, TPDObject *document,
    TpdProcessOut *out);

// Registers the standard procedures in their factories; a second call registers nothing twice.
void RegisterFlowStdProcs();
