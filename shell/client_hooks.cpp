// The hooks that the lower libraries leave to the program.
#include "client_hooks.h"

#include "shell_texts.h"

#include <core/base/fw_ids.h>
#include <core/base/fw_messages.h>
#include <core/base/fw_tray.h>
#include <core/print/sys_common_print.h>
#include <core/sql/sd_kinds.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_routines.h>
#include <flow/exchange/flow_print.h>
#include <flow/flow_doc.h>
#include <flow/flow_operations.h>
#include <flow/flow_pd_process_out.h>
#include <flow/exchange/flow_exchange_queue.h>
#include <flow/flow_pd_process_in.h>
#include <flow/workflow/flow_pattern.h>
#include <forms/controls/brx_db_controls.h>
#include <forms/base/form_base_choose.h>
#include <forms/base/form_base_db.h>
#include <forms/lists/form_base_db_grid.h>
#include <forms/base/form_base_mdi.h>
#include <forms/controls/lookup_edit.h>
#include <forms/lists/nsi_select.h>
#include <forms/base/window_host.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_excel_import.h>
#include <sales/importers/bsp/bsp.h>
#include <sales/importers/bsp/bsp_import.h>
#include <sales/office/scs_office_web_exchange.h>
#include <sales/importers/scs_ticket_functions.h>
#include <sales/importers/ticket_blank.h>
#include <sales/model/scs_ticket_lookups.h>

#include <QFileDialog>
#include <QMainWindow>

namespace {

// Whether a Set...Handler hook holds a handler: it is taken out and put back.
template <typename Handler>
bool clientHookHandlerSet(Handler (*set)(Handler))
{
    // The setter returns the handler held until now, and this is the only way to look at it, so an
    // empty one is passed in. The hook is empty until the second call, so the check must not run
    // while another thread may use the handler.
    Handler held = set(Handler());
    // The answer is taken before the move, because the content of held is unspecified afterwards.
    const bool answer = bool(held);
    set(std::move(held));
    return answer;
}

// The id a chooser answered: the id itself or its text.
TObjectID chosenID(const QVariant &value)
{
    // The exact type is tested first: toString on a TObjectID would give an empty text unless a
    // converter is registered.
    return value.metaType() == QMetaType::fromType<TObjectID>() ? value.value<TObjectID>() : StrToID(value.toString());
}

QWidget *clientHookParent()
{
    // The window is asked for each time a dialog opens and not kept at installation, so the hooks
    // may be set before the main window exists. A null parent gives a dialog without an owner.
    return WindowHostMainWindow();
}

} // namespace

// Each row pairs a name with a probe that runs only when isSet is called, so a list made early
// still reports the state at the time of asking. Hooks reachable by reference are tested directly;
// those with only a setter go through clientHookHandlerSet. InstallClientHooks sets just some of
// these, so right after it other rows may still answer false.
QList<TClientHook> ClientHooks()
{
    // Rows whose hook has several parts answer true only when each tested part is set: file
    // dialogs with open but no save count as not set. A new hook needs its own row here to be
    // noticed.
    return {
        {QStringLiteral("ShowMessage"), [] { return clientHookHandlerSet(&SetShowMessageHandler); }},
        {QStringLiteral("ShowInfo"), [] { return clientHookHandlerSet(&SetShowInfoHandler); }},
        {QStringLiteral("AskYesNo"), [] { return clientHookHandlerSet(&SetAskYesNoHandler); }},
        {QStringLiteral("tray balloon click"), [] { return clientHookHandlerSet(&SetTrayHintClickHandler); }},
        {QStringLiteral("plain-text printing"), [] { return clientHookHandlerSet(&SetPlainTextPrintHandler); }},
        {QStringLiteral("main window"), [] { return WindowHostMainWindow() != nullptr; }},
        {QStringLiteral("wait window"), [] { return bool(WaitWindowHooks().show) && bool(WaitWindowHooks().hide); }},
        {QStringLiteral("file dialogs"), [] { return bool(FileDialogs().open) && bool(FileDialogs().save); }},
        {QStringLiteral("settings store"), [] { return bool(SettingsStoreAccess().read) && bool(SettingsStoreAccess().write); }},
        {QStringLiteral("InterBase error dialog"), [] { return bool(TSDIBSession::Hook()); }},
        {QStringLiteral("Oracle error dialog"), [] { return bool(TSDOraSession::Hook()); }},
        {QStringLiteral("work date changed"), [] { return bool(OnWorkDateChange()); }},
        {QStringLiteral("work period changed"), [] { return bool(OnWorkPeriodChange()); }},
        {QStringLiteral("sub-division changed"), [] { return bool(OnPdrChange()); }},
        {QStringLiteral("document dialog runner"), [] { return bool(FlowDialogRunner()); }},
        {QStringLiteral("row lock check"), [] { return bool(FlowLockCheck()); }},
        {QStringLiteral("process chooser"), [] { return bool(FlowProcessChooser()); }},
        {QStringLiteral("export chooser"), [] { return bool(FlowExportChooser()); }},
        {QStringLiteral("import process chooser"), [] { return bool(ImportProcessChooser()); }},
        {QStringLiteral("workflow chooser"), [] { return bool(FlowWorkflowChooser()); }},
        {QStringLiteral("process form lookup"), [] { return bool(ProcessFormLookup()); }},
        {QStringLiteral("print form lookup"), [] { return bool(FlowPrintHooks().formClassExists); }},
        {QStringLiteral("print form chooser"), [] { return bool(FlowPrintHooks().chooseForm); }},
        {QStringLiteral("list chooser"), [] { return bool(BaseChooseSelector()); }},
        {QStringLiteral("administrator's chooser"), [] { return bool(FormBaseDBAdminChooser()); }},
        {QStringLiteral("button-edit chooser"), [] { return bool(DBButtonEditChooser()) && bool(CxDBButtonEditChooser()); }},
        {QStringLiteral("list filter frames"), [] { return bool(ListFilterFrameMaker()); }},
        {QStringLiteral("lookup edits"), [] {
             // The reference is taken inside the probe, so the three functions are read when the
             // question is asked and not when the list is built.
             const TLookupEditHooks &hooks = LookupEditHooks();
             return bool(hooks.Prepare) && bool(hooks.LoadList) && bool(hooks.ButtonClick);
         }},
        {QStringLiteral("spreadsheet import question"), [] { return clientHookHandlerSet(&SetImportQuestionHandler); }},
        {QStringLiteral("spreadsheet import errors"), [] { return clientHookHandlerSet(&SetImportErrorFileHandler); }},
        {QStringLiteral("ticket lookups"), [] {
             const TScsTicketLookups &lookups = ScsTicketLookups();
             // Four lookups by code are needed together; one missing makes the whole row false.
             return bool(lookups.FindCurrencyByCode) && bool(lookups.FindTypeTaxByCode)
                 && bool(lookups.FindAirportByCode) && bool(lookups.FindTypePayByCode);
         }},
        {QStringLiteral("ticket book chooser"), [] { return bool(ScsChooseFromNsi()); }},
        {QStringLiteral("ticket annulment reason"), [] { return bool(ScsAnnulReason()); }},
        {QStringLiteral("support mail"), [] { return clientHookHandlerSet(&SetScsSupportMailHook); }},
        {QStringLiteral("settlement file question"), [] { return bool(BspAskHook()); }},
        {QStringLiteral("settlement file save dialog"), [] { return bool(BspSaveFileHook()); }},
    };
}

// The hooks assigned directly below replace whatever was set before, so a handler meant to
// override one of them has to be installed after this call.
void InstallClientHooks()
{
    InstallShellMessageHandlers();
    RegisterPlainTextPrinting();
    // A cancelled dialog returns an empty string, which callers such as LoadSettingsClick take as
    // nothing chosen.
    FileDialogs().open = [](const QString &filter) {
        return QFileDialog::getOpenFileName(clientHookParent(), QString(), QString(), filter);
    };
    // The dialog is built by hand because the static getSaveFileName takes no default suffix. With
    // "zip" as the suffix, a typed "grids" comes back as "grids.zip". In save mode the dialog also
    // asks before an existing file is chosen, and SaveSettingsClick then deletes that file without
    // a question of its own.
    FileDialogs().save = [](const QString &folder, const QString &defaultExt, const QString &filter,
                             const QString &defaultName) {
        QFileDialog dialog(clientHookParent(), QString(), folder, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(defaultExt);
        // The name is optional; SaveSettingsClick passes an empty one and the field starts blank.
        if (!defaultName.isEmpty())
            dialog.selectFile(defaultName);
        // Acceptance alone is not enough, since first() must not be called on an empty list. Both
        // a cancel and an empty selection give an empty path.
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
            ? dialog.selectedFiles().first()
            : QString();
    };
    // The export rows of the process, chosen in their book ("Экспорт", 6049) as a multi-choice.
    FlowExportChooser() = [](TpdFlowDoc *, TObjectID processId, QList<TObjectID> &chosen) {
        TNsiChoice choice;
        choice.KeyFields = QStringLiteral("ID");
        choice.NodeNum = 6049;
        choice.MultiChoice = true;
        choice.ListType = 1;
        // The process id goes as text here, whereas the print form chooser below passes the id
        // itself in a list. Each book expects its own shape of parameter.
        choice.ListParam = IDToStr(processId);
        QVariant value;
        // On a cancel the answer is false and chosen is left as the caller passed it.
        if (!SelectFromNsi(choice, value))
            return false;
        // A multi-choice answers with a list, and each element may be an id or its text. The ids
        // are appended, so whatever chosen held before stays in front.
        for (const QVariant &id : value.toList())
            chosen << chosenID(id);
        return true;
    };
    // Only the existence of the form class is answered; the class found is not passed on.
    FlowPrintHooks().formClassExists = [](const QString &name) { return bool(LookupFormClass(name)); };
    // Two or more print forms: the user picks one in the procedure rows' book of the document's
    // process, its print forms (kind 8) only.
    FlowPrintHooks().chooseForm = [](TPDObject *document, TpdProcessOutList *forms) {
        // The cast gives null for a null document or one of another class, and the process id then
        // starts out null.
        auto *doc = qobject_cast<TpdFlowDoc *>(document);
        TObjectID processId = doc ? doc->FlowProcessInID() : TObjectID();
        // The fallback takes the process from the first print form. This serves documents that are
        // no flow document as well as those without an incoming process. With no forms either, the
        // id stays null and is still passed to the book.
        if (processId.isNull() && forms && forms->Count() > 0)
            processId = forms->ItemAt(0)->ProcessInID();
        TNsiChoice choice;
        choice.KeyFields = QStringLiteral("ID");
        choice.NodeNum = 6110;
        choice.Caption = QStringLiteral("Печатные формы");
        choice.ReadOnly = true;
        choice.ListType = 1;
        // The order matters: the process id comes first and the kind second.
        choice.ListParam = QVariantList {QVariant::fromValue(processId), 8};
        QVariant value;
        // A null id means that no form was picked; the caller has to test for it before using the
        // answer.
        if (!SelectFromNsi(choice, value))
            return TObjectID();
        return chosenID(value);
    };
}
