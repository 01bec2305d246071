// The entry procedures that the document flow runs by name: posting a closed document,
// posting stored values, posting an in-memory carrier and removing a document's entries.
#pragma once

#include <core/base/fw_types.h>

#include <QString>

class TDMSession;
class TPDList;
class TPDObject;
class TpdProcessOut;

namespace EntryProcs {

// Stores the field values of the document for the process and posts them by the operation the
// parameter text names (empty: every operation of the process). Any error rolls the session
// back and is raised again as "Проводки не сформированы. " with its cause (empty after a warning
// box). Answers 0.
TObjectID ExportNew(TDMSession *session, const QString &params, TPDObject *document, TObjectID docId,
                    TObjectID processId, TpdProcessOut *out);
// Posts the values stored for the document; the parameter text is the document class name.
TObjectID ExportToWire(TDMSession *session, const QString &params, TPDObject *document, TObjectID docId,
                       TObjectID processId, TpdProcessOut *out);
// Posts the closed document under its own process, marks it posted and saves it.
bool CloseToWire(TPDObject *document, TObjectID processId, bool &cancel);
// Posts the lines of an exchange-rate-difference document, one entry a line, and marks it
// posted. Refuses, before writing anything, a document with entries of its process or with a
// line one of whose accounts is missing.
bool CloseKursRaznToWire(TPDObject *document, TObjectID processId, bool &cancel);
// Deletes the document's entries and stored values of the process.
void OpenForWire(TPDObject *document, TObjectID processId, bool &cancel);
// Posts an in-memory carrier with its lines.
void CloseToWireClass(TPDObject *document, TPDList *lines);

// Enters the procedures in the flow's factories (once; a second call adds nothing).
void Register();

} // namespace EntryProcs
