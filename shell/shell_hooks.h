// The calls of the main window into the connect sequence and the parts built on it (task tree,
// bars, timers, language, news, administration). Every step does nothing until a module that
// builds it installs hooks of its own.
#pragma once

#include <memory>

#include <core/base/fw_types.h>

class QMenu;
class QString;
class TMainForm;
class TfrmLoading;
class TpdTree;

class TShellHooks
{
public:
    virtual ~TShellHooks() = default;

    // Before a login of the connect sequence: stop the scheduler timer, close the child windows.
    virtual void BeforeConnect(TMainForm *) { }
    // After a successful login: rights, task tree, bars, work date, scheduled procedures; the
    // splash window shows the steps.
    virtual void AfterLogin(TMainForm *, TfrmLoading *) { }
    // Showing the main window: reopen the windows of the last run, let the bar providers add
    // their items; after the first login also the start procedures.
    virtual void RestoreOpenForms(TMainForm *) { }
    virtual void StartProcedures(TMainForm *) { }
    // The news pages of settings.bin (or the built-in page when there are none).
    virtual void ShowNews(TMainForm *) { }
    // Closing: save the open windows, run the exit procedures; then save the bar layout.
    virtual void SaveOpenForms(TMainForm *) { }
    virtual void ExitProcedures(TMainForm *) { }
    virtual void SaveUserLayout(TMainForm *) { }
    // The language of the main window at start-up (1049, 1033).
    virtual void ApplyLanguage(TMainForm *, int) { }

    // Steps of the connect sequence that other parts of the shell build: the bars from the
    // user's layout; the work date, period, sub-division and the session's progress display;
    // the automatic check for a database structure update; the rates date on "Курсы валют".
    virtual void RestoreBars(TMainForm *) { }
    virtual void PrepareWorkDate(TMainForm *) { }
    virtual void CheckStructureUpdate(TMainForm *) { }
    virtual void ShowRatesDate(TMainForm *) { }
    // The menus "Для документов" (the report descriptions of "Const.list") and "Прочее" (the
    // scheduled procedures' commands), filled anew after every login; they come emptied.
    virtual void BuildDocumentsMenu(TMainForm *, QMenu *) { }
    virtual void BuildOtherMenu(TMainForm *, QMenu *) { }
    // A command of the task tree's popup menu (its caption, e.g. "Узел", "Удалить",
    // "Вставить узел") on the selected node; "Обновить" and "Найти" are the main window's own.
    virtual void TreeCommand(TMainForm *, const QString &, TpdTree *) { }
};

// The installed hooks (the empty ones by default).
TShellHooks &ShellHooks();
// Installs hooks; none puts the empty ones back.
void SetShellHooks(std::unique_ptr<TShellHooks> hooks);
