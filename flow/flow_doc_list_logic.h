// What the document list windows decide without widgets: the list filter of the navigation-tree
// node, the status classes of the status button, the tabs of the status bookmarks, the accounting
// operation of a selection, and the change of state with its rights and row-lock tests.
#pragma once

#include <core/base/fw_ids.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class TDMSession;
class TpdFlowDoc;
class TpdTree;

// The shared messages of the document lists; the windows' localisation replaces them.
struct TFlowDocListTexts
{
    QString NoRights = QStringLiteral("Нет прав на операцию");
    QString ErrorCloseDoc = QStringLiteral("Ошибка при попытке завершить работу с документом");
    QString ErrorOpenDoc = QStringLiteral("Ошибка при попытке возобновить работу с документом");
    QString ErrorDeleteClosed = QStringLiteral("Документ закрыт. Удаление документа невозможно.");
    QString ErrorCaption = QStringLiteral("Ошибка");
    QString NoLog = QStringLiteral("По данной б/о лог не ведется");
    QString DifferentStatuses = QStringLiteral("Разные статусы");
    QString ChangeCondition = QStringLiteral("Изменение состояния");
    QString ChangeConditionDenied = QStringLiteral("Изменение состояния запрещено");
};
TFlowDocListTexts &FlowDocListTexts();

// The messages that stay Russian.
namespace FlowDocListMsg {
inline const char *const QuickList = "Данная операция не поддерживается на быстром списке";
inline const char *const DifferentWires = "На процессы есть разные учетные операции";
inline const char *const SameProcess = "Выберите документы с одинаковым процессом";
inline const char *const WireInWork = "Работа с документом не завершена. Формировать проводки нельзя.";
} // namespace FlowDocListMsg

// "<id>, <parent id>, …" up to the root.
QString FlowTreeIdList(TpdTree *node);

// The list filter the node adds (each part beginning " and "): the node's processes when it has
// no state and is neither a clone nor filtered (and the list filters by them), its state when it
// has one, and for a clone or a filtered node the named text "FilterByTreeList" of the states'
// table run with "TreeId".
QString FlowDocTreeFilter(TDMSession *session, TpdTree *node, bool byTreeProcess);

// The class of the status button: 1 (close) for statuses 1 and 5, 2 (reopen) for the others.
int FlowStatusClass(int status);
// The class of the statuses together; "Разные статусы" when they differ, 0 for none.
int FlowStatusButtonClass(const QList<int> &statuses);

// The status bookmarks: the tab of a status (0 in work, 1 processed) and the filter of a tab.
namespace FlowBookmarkTab {
constexpr int InWork = 0;
constexpr int Processed = 1;
constexpr int All = 2;
} // namespace FlowBookmarkTab
QStringList FlowBookmarkTabNames();
int FlowBookmarkTabOfStatus(int status);
QString FlowBookmarkTabFilter(int tab);

// Appends the id when the list lacks it.
void AddDistinctId(QList<TObjectID> &ids, TObjectID id);

// The accounting operations of a process: the ids the named query "CreateByProcessID" (parameter
// "ProcessId") of the registered class "TpdFinTypeCalcNew" answers; none while the class is not
// registered.
QList<TObjectID> FlowWireOperations(TDMSession *session, TObjectID processId);
// The accounting operation of the processes of a selection: 0 unless a single process has more
// than one operation, when the chooser (given the process id) picks one (0 when cancelled);
// several processes of which one has more than one operation raise "На процессы есть разные
// учетные операции".
using TFlowWireChooser = std::function<TObjectID(TObjectID processId)>;
TObjectID FlowWireOperationOf(TDMSession *session, const QList<TObjectID> &processIds, const TFlowWireChooser &chooser);

// One document's change of state: a blocked current state keeps it (the balloon "Изменение
// состояния" / "Изменение состояния запрещено"); a document the user may not change on the node
// or whose row another attachment holds keeps it and is named in `refused`; otherwise the state
// is set (which writes the change log) and the document saved. True when it changed.
bool FlowChangeCondition(TpdFlowDoc *doc, TObjectID conditionId, TpdTree *node, QStringList &refused);
// The message of the documents a change of state left as they were.
QString FlowConditionRefusedText(const QStringList &refused);
