// The choice of the business process a new document enters.
#include "flow_process_select.h"

#include <flow/flow_operations.h>

#include <forms/base/form_base_mdi.h>
#include <forms/lists/nsi_select.h>

TFormClass &ProcessListFormClassSlot()
{
    // Handed out by reference, so that a caller can assign another class; null means that none is
    // set.
    static TFormClass cls = nullptr;
    return cls;
}

TFormClass ProcessListFormClass()
{
    if (ProcessListFormClassSlot())
        return ProcessListFormClassSlot();
    // The registry is asked at each call, so a class registered later is still found.
    return LookupFormClass(QStringLiteral("TFormProcessIn"));
}

bool SelectProcess(TFormClass formClass, TObjectID &processId, const QVariant &listParam, int listType,
                   TDMSession *session, TpdTree *node, const QString &condition)
{
    return SelectProcessIn(processId, listParam, listType, session, node, condition,
        [formClass](TObjectID &id, TDMSession *s, TpdTree *bookNode, const QString &filter, const QVariant &param,
                    int type) {
            // Without a form class there is nothing to choose with, which counts as no choice.
            if (!formClass)
                return false;
            // The value carries the present id into the list form and the chosen one out; id is
            // written only after a choice, as a TObjectID or from its text.
            QVariant value = QVariant::fromValue(id);
            if (!SelectFromListForm(formClass, QStringLiteral("id"), value, nullptr, false, s, filter, false, false,
                                    QString(), param, type, bookNode))
                return false;
            id = value.metaType() == QMetaType::fromType<TObjectID>() ? value.value<TObjectID>() : StrToID(value.toString());
            return true;
        });
}

bool SelectProcessForNewDoc(TObjectID &processId, const QString &condition, TDMSession *session, TpdTree *node)
{
    return SelectProcess(ProcessListFormClass(), processId, QString(), 0, session, node, condition);
}
