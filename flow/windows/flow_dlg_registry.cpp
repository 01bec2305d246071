// The dialog-form registry of the document flow.
#include "flow_dlg_registry.h"

#include "flow_process_select.h"

#include <flow/flow_doc.h>
#include <core/base/fw_exceptions.h>
#include <flow/flow_operations.h>
#include <flow/flow_pd_process_in.h>

#include <forms/base/form_base_db.h>
#include <forms/base/form_base_mdi.h>

TDialogFormRegistry &FlowDlgFormRegistry()
{
    // The registry is created on the first call, so forms may register at any time, even during
    // static initialisation, and all functions here share the one instance.
    static TDialogFormRegistry registry;
    return registry;
}

void RegisterFlowDlgForm(TFormClass cls, const QString &description)
{
    FlowDlgFormRegistry().Register(cls, description);
}

void UnregisterFlowDlgForm(TFormClass cls)
{
    FlowDlgFormRegistry().Unregister(cls);
}

TFormClass FindFlowDlgForm(const QString &className, bool quiet)
{
    return FlowDlgFormRegistry().Find(className, quiet);
}

QList<TFormClass> FlowDlgFormClasses()
{
    return FlowDlgFormRegistry().Classes();
}

QStringList FlowDlgFormDescriptions()
{
    return FlowDlgFormRegistry().Descriptions();
}

namespace {

// Runs the dialog of the class with the parameters; the parameters are the caller's.
int runFlowDialog(const QString &formName, TParamsEditFlow &params)
{
    TFormClass cls = FindFlowDlgForm(formName, false);
    // The dialog gets a pointer to the caller's parameters, so what it changes there can be read
    // after it returns.
    return TFormBaseDB::ExecuteParams(cls, &params);
}

} // namespace

// cancelAs9 goes in and comes back: the dialog starts with the caller's value and may change it.
// Without a process the form is looked up by an empty name.
int ExecuteFlowDlgForm(TpdProcessIn *process, TPDObject *document, int mode, TDMSession *session,
                       const QVariant &value, bool &cancelAs9, TPDObject *master)
{
    TParamsEditFlow params(document, mode, session, value);
    params.MasterObject = master;
    params.CancelAsNine = cancelAs9;
    const int result = runFlowDialog(process ? process->Form() : QString(), params);
    cancelAs9 = params.CancelAsNine;
    return result;
}

int ShowProcessDialog(TpdFlowDoc *document, int mode, TDMSession *session, TPDObject *master)
{
    TpdProcessIn *process = document ? document->FlowProcessIn() : nullptr;
    // A missing document, a missing process and a process without id all end in the same error,
    // before a dialog is looked up.
    if (!process || !process->HasID())
        throw EFWError(QStringLiteral("К бизнес процессу не подвязана форма!"));
    bool cancelAs9 = false;
    return ExecuteFlowDlgForm(process, document, mode, session, QVariant(), cancelAs9, master);
}

void RegisterFlowOperationHooks()
{
    // The flow operations reach the windows through these three replaceable functions, so this has
    // to run before they need a dialog; a repeated call just sets them again.
    FlowDialogRunner() = [](TFlowDialogRequest &request) {
        TParamsEditFlow params(request.Document, request.Mode, request.Session, request.Value);
        params.MasterObject = request.Master;
        params.CancelAsNine = request.CancelAs9;
        params.TreeNode = request.TreeNode;
        params.CaptionSuffix = request.CaptionSuffix;
        params.FullRefresh = request.FullRefresh;
        params.RestrictedEdit = request.RestrictedEdit;
        const int result = runFlowDialog(request.FormName, params);
        // Only these three values return to the request; node, caption suffix and restricted
        // editing go one way, into the dialog.
        request.FullRefresh = params.FullRefresh;
        request.CancelAs9 = params.CancelAsNine;
        request.Value = params.Value;
        return result;
    };
    FlowLockCheck() = [](int state) { return TFormBaseDB::CheckObjectState(state); };
    FlowProcessChooser() = [](TObjectID &id, const QVariant &listParam, int listType, TDMSession *session,
                              TpdTree *node, const QString &condition) {
        // The list form's class is asked for at each choice, not once at registration. The id is
        // passed by reference through to SelectProcess.
        return SelectProcess(ProcessListFormClass(), id, listParam, listType, session, node, condition);
    };
}
