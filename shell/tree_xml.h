// Branches of the task tree carried to other installations: as an XML file with the business
// processes of its nodes, or through the local exchange database packed into a zip archive.
#pragma once

#include <core/base/fw_types.h>

#include <QString>

struct _xmlNode;
class QObject;
class TDMSession;
class TpdTree;

// Appends a "tree" element for the node to the parent: the node's thirteen values, one
// "process" element per business process of the node, then a "tree" element per child.
void WriteTreeNodeXml(_xmlNode *parent, TpdTree *node);
// Stores a new node under parentId for every "tree" child element of the element, in document
// order, with its processes and, recursively, its own "tree" children. Nodes and processes go to
// the session; document states are found on stateSession (the main session when none) by the
// node's number and the state's code, an unknown code leaving the node without state. Nothing
// is committed.
void ReadTreeNodesXml(_xmlNode *element, TObjectID parentId, TDMSession *session, TDMSession *stateSession = nullptr);

// The file name of a chosen name: ".xml" appended unless the name holds ".xml" already.
QString TreeXmlFileName(const QString &chosen);
// Writes the node's branch into the file (the name as TreeXmlFileName makes it); answers the
// file written.
QString ExportTreeNodeToFile(TpdTree *node, const QString &chosen);
// Reads the branches of the file under parentId and commits the session. Any failure (a file
// that does not parse, a node or process that cannot be stored) rolls the session back, so that
// nothing of the file stays, and is passed on.
void ImportTreeNodesFromFile(const QString &file, TObjectID parentId, TDMSession *session);

// The node's branch into a fresh exchange database (ResetExchangeDatabase), which is then packed
// by PackExchangeDatabase.
void ExportTreeNodeToExchange(TpdTree *node, TDMSession *source);
// The finishing step of the exchange export: disconnects the exchange session, offers the save
// dialog in the folder (the user's name and the time as proposed name), packs expimp.gdb into the
// chosen archive and deletes expimp.gdb. A cancelled dialog packs nothing and keeps the file.
void PackExchangeDatabase(const QString &folder, bool flag, QObject *object);
// Puts expimp.gdb of the archive in place (RestoreExchangeDatabase, which shows its own message
// on failure: false), connects the exchange session and copies the exported branch (its top node:
// the first node whose parent the exchange database does not hold) with new ids under parentId,
// or under the parent id it had when parentId is none; commits the session. A failure of the
// copy rolls the session back and fails with "Ошибка импорта.".
bool ImportTreeNodesFromExchange(const QString &archive, TObjectID parentId, TDMSession *session);

class TMainForm;
// The task tree's commands "Свойства", "Экспортировать в файл", "Импортировать из файла",
// "Экспортировать" and "Импортировать" on the selected node (none: only "Импортировать" acts);
// answers whether the caption is one of them. After a change the tree is built again keeping
// the selection.
bool RunTreeTransferCommand(TMainForm *form, const QString &caption, TpdTree *selected);
