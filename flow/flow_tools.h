// Accounting entries of a document through the entry engine's procedures, and the condition
// texts that select documents.
#pragma once

#include <QString>

class QObject;
class TpdFlowDoc;

namespace TpdFlowTools {

// Removes and makes again the entries of a closed document ("ExportNew" of the export factory).
void CreateWires(TpdFlowDoc *doc, const QString &info);
// Removes the entries ("OpenForWire" of the open factory); a posted document goes back to 2.
void DeleteWires(TpdFlowDoc *doc);
// "[Path]=A;B", "[Path]!=A;B", items ending in "*" match a part anywhere; empty matches all.
bool MatchCondition(const QString &condition, QObject *object);

} // namespace TpdFlowTools
