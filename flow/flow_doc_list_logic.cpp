// The document lists' decisions without widgets.
#include "flow_doc_list_logic.h"

#include "flow_doc.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_tray.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/model/fw_registry.h>
#include <core/sql/fw_sql_file.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_condition.h>
#include <core/system/sys_pd_tree.h>

#include <memory>

// Builds the SQL conditions of the document lists, sorts statuses into groups, picks an accounting
// operation for a selection and changes a document's state. The conditions written here are either
// empty or begin with " and ", so they can be appended to an existing condition. Mixed selections
// raise EFWError, while a refused change of state returns false, so a loop over documents can go
// on. The messages live in one static object returned by reference, so replaced texts are seen by
// later calls.
TFlowDocListTexts &FlowDocListTexts()
{
    static TFlowDocListTexts texts;
    return texts;
}

QString FlowTreeIdList(TpdTree *node)
{
    QStringList ids;
    // Goes from the node up to the root: node 7 under 3 under 1 gives "7, 3, 1". A null node gives
    // an empty text.
    for (TpdTree *n = node; n; n = n->ParentNode())
        ids << IDToStr(n->GetID());
    return ids.join(QStringLiteral(", "));
}

QString FlowDocTreeFilter(TDMSession *session, TpdTree *node, bool byTreeProcess)
{
    if (!node)
        return QString();
    QString text;
    const bool hasState = bool(node->ConditionID());
    const bool cloneOrFiltered = node->IsClone() == 1 || !node->FilterName().isEmpty();
    // The process condition is used only for a plain node. The state and the template below do not
    // exclude each other, so a clone with a state gets both.
    if (byTreeProcess && !hasState && !cloneOrFiltered)
        text += QStringLiteral(" and FLOW_PROCESS_IN_ID in (select ID from FLOW_PROCESS_IN where tree_id = ")
            + IDToStr(node->GetID()) + QLatin1Char(')');
    if (hasState)
        text += QStringLiteral(" and condition_id=") + IDToStr(node->ConditionID());
    if (cloneOrFiltered) {
        const QString path = SQLFilePath(session, &TpdCondition::staticMetaObject, QStringLiteral("FilterByTreeList"));
        QString sql;
        // TreeId receives the node's id together with those of its ancestors, not the node's id
        // alone.
        EvalSQLFileTemplate(path, sql, {}, FlowTreeIdList(node), QStringLiteral("TreeId"));
        text += sql;
    }
    return text;
}

int FlowStatusClass(int status)
{
    return status == FlowStatus::InWork || status == FlowStatus::Imported ? 1 : 2;
}

int FlowStatusButtonClass(const QList<int> &statuses)
{
    int taken = 0;
    for (int status : statuses) {
        const int cls = FlowStatusClass(status);
        // Zero can stand for "nothing seen yet" because the classes are 1 and 2. InWork with
        // Imported gives 1; adding a status outside those two raises the error.
        if (taken != 0 && taken != cls)
            throw EFWError(FlowDocListTexts().DifferentStatuses);
        taken = cls;
    }
    return taken;
}

QStringList FlowBookmarkTabNames()
{
    return {QStringLiteral("В обработке"), QStringLiteral("Обработанные"), QStringLiteral("Все")};
}

int FlowBookmarkTabOfStatus(int status)
{
    // The same test as in FlowStatusClass, and the one FlowBookmarkTabFilter expresses in SQL; a
    // change to one must be made in all three.
    return status == FlowStatus::InWork || status == FlowStatus::Imported ? FlowBookmarkTab::InWork
                                                                          : FlowBookmarkTab::Processed;
}

QString FlowBookmarkTabFilter(int tab)
{
    const QString inWork = IDToStr(TObjectID::fromInt(FlowStatus::InWork));
    const QString imported = IDToStr(TObjectID::fromInt(FlowStatus::Imported));
    switch (tab) {
    case FlowBookmarkTab::InWork:
        return QStringLiteral(" and (status = ") + inWork + QStringLiteral(" or status = ") + imported + QLatin1Char(')');
    case FlowBookmarkTab::Processed:
        // The exact opposite of the InWork filter, hence "and" between the two inequalities. A row
        // whose status is null would satisfy neither filter and appear only under All.
        return QStringLiteral(" and (status <> ") + inWork + QStringLiteral(" and status <> ") + imported
            + QLatin1Char(')');
    default:
        return QString();
    }
}

void AddDistinctId(QList<TObjectID> &ids, TObjectID id)
{
    // Keeps the order in which the ids first appeared.
    if (!ids.contains(id))
        ids << id;
}

QList<TObjectID> FlowWireOperations(TDMSession *session, TObjectID processId)
{
    QList<TObjectID> ids;
    // The class is found by its registered name, so this code needs no header of it.
    const TPDClass cls = FindPDClass(QStringLiteral("TpdFinTypeCalcNew"));
    if (!cls)
        return ids;
    // The list is created without an owner, so the unique_ptr frees it, also when reading it
    // throws.
    std::unique_ptr<TPDList> list(TPDList::CreateBySQLFile(nullptr, session, cls, QVariant::fromValue(processId),
                                                           QStringLiteral("ProcessId"),
                                                           QStringLiteral("CreateByProcessID")));
    for (int i = 0; i < list->Count(); ++i)
        ids << list->Item(i)->GetID();
    return ids;
}

TObjectID FlowWireOperationOf(TDMSession *session, const QList<TObjectID> &processIds, const TFlowWireChooser &chooser)
{
    TObjectID chosen;
    for (TObjectID processId : processIds) {
        // None or one operation leaves nothing to choose, and the result stays null even when
        // there is exactly one.
        if (FlowWireOperations(session, processId).size() <= 1)
            continue;
        // Tested before the chooser is called, so the user is never asked for a mixed selection.
        // Processes with 1 and 1 operations give a null id, those with 1 and 3 raise the error.
        // The ids must be distinct, since the same process listed twice counts as several.
        if (processIds.size() > 1)
            throw EFWError(QString::fromUtf8(FlowDocListMsg::DifferentWires));
        if (chooser)
            chosen = chooser(processId);
    }
    return chosen;
}

bool FlowChangeCondition(TpdFlowDoc *doc, TObjectID conditionId, TpdTree *node, QStringList &refused)
{
    if (TpdCondition *current = doc->Condition(); current && current->IsBlocked() == 1) {
        // A blocked state is reported here at once and is not added to refused.
        ShowTrayHint(FlowDocListTexts().ChangeCondition, FlowDocListTexts().ChangeConditionDenied,
                     TBalloonIcon::Error);
        return false;
    }
    // the owner rights and the row lock that an edit applies
    if ((node && !CanAccessOwnerRecords(node, doc->Owner())) || doc->Lock() != 0) {
        // Without a node the rights are not tested. When the rights are missing, the row lock is
        // not even attempted.
        const QString info = doc->GetDocInfo();
        refused << QStringLiteral("ID ") + IDToStr(doc->GetID()) + (info.isEmpty() ? QString() : QLatin1Char(' ') + info);
        return false;
    }
    doc->SetConditionID(conditionId);
    doc->SetModified(true);
    doc->Save();
    return true;
}

QString FlowConditionRefusedText(const QStringList &refused)
{
    return QStringLiteral("Состояние не изменено (нет прав или документ занят другим пользователем): ")
        + refused.join(QStringLiteral(", "));
}
