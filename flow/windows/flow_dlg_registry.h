// The dialog-form registry of the document flow: the document dialogs the business processes
// name by class, and the opening of a document in its process's dialog.
#pragma once

#include <forms/base/form_base.h>
#include <forms/base/params_edit.h>

#include <QStringList>

class TDMSession;
class TDialogFormRegistry;
class TPDObject;
class TpdFlowDoc;
class TpdProcessIn;

// The dialog parameters of a document operation: the edit parameters, the dialog's request for
// a whole-list refresh and the accountant's restricted edit of a closed document.
class TParamsEditFlow : public TParamsEdit
{
public:
    using TParamsEdit::TParamsEdit;
    bool FullRefresh = false;
    bool RestrictedEdit = false;
};

TDialogFormRegistry &FlowDlgFormRegistry();
// EFilerError "Класс %s уже зарегистрирован" for a name registered already.
void RegisterFlowDlgForm(TFormClass cls, const QString &description);
// A class that is not registered is ignored.
void UnregisterFlowDlgForm(TFormClass cls);
// The class of the name, letter case ignored. An empty name: none when quiet, else
// "Не подвязана диалоговая форма."; an unknown one: none when quiet, else
// "Форма <name> не найдена \r\nили не загружена соответствующая библиотека.".
TFormClass FindFlowDlgForm(const QString &className, bool quiet);
QList<TFormClass> FlowDlgFormClasses();
// Lines "class name=description".
QStringList FlowDlgFormDescriptions();

// Opens the document in the dialog its process names (mode 0 insert, 1 edit, 2 view, 3 copy)
// and answers the modal result; cancelAs9 goes in and comes back as the dialog left it. The
// lookup's error is raised before any dialog is made.
int ExecuteFlowDlgForm(TpdProcessIn *process, TPDObject *document, int mode, TDMSession *session,
                       const QVariant &value, bool &cancelAs9, TPDObject *master);

// Opens the document in the dialog its own business process names, in the mode, and answers
// the modal result. A document without a process: "К бизнес процессу не подвязана форма!"; a
// process naming no class or an unknown one: the lookup's text. Nothing is shown then.
int ShowProcessDialog(TpdFlowDoc *document, int mode, TDMSession *session, TPDObject *master = nullptr);

// Installs the document operations' dialog runner, lock check and process chooser.
void RegisterFlowOperationHooks();
