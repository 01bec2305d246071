// The main window of the client: the MDI area every form opens in, the task tree, the window
// bar, the status line and the connect sequence.
#pragma once

#include <core/base/fw_types.h>

#include <QMainWindow>
#include <QPointer>

#include <functional>

class QAction;
class QDockWidget;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QSystemTrayIcon;
class QToolBar;
class QToolButton;
class TfrmLoading;
class TMainBars;
class TMainTray;
class TShellTimers;
class TNewsPages;
class TpdTree;
class TTaskTree;
class TZelmarWebMessage;

class TMainForm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    QMdiArea *Area() const { return m_area; }
    // The task tree in the left panel, built at every login.
    TTaskTree *TaskTree() const { return m_tree; }
    QDockWidget *TreePanel() const { return m_treePanel; }
    // The status message, the status bar's last item: the progress text of an operation.
    void SetStatusText(const QString &text);
    QString StatusText() const;
    // Closes without the question (the program ends for another reason).
    void ForceClose();

    // The connect sequence. Without the password the login step logs a user in (the login
    // dialog, which asks itself whether to quit; false: cancelled, and the program closes).
    // With the password the user is chosen from the users' book and his password asked; a
    // cancelled choice offers to close the program and, unless closing is accepted, the choice
    // again. Answers whether a user is logged in.
    bool DoConnect(bool askPassword, const std::function<bool()> &loginStep, TfrmLoading *splash);
    bool DoConnect(const std::function<bool()> &loginStep, TfrmLoading *splash)
    {
        return DoConnect(false, loginStep, splash);
    }
    // "Сменить пользователя" and "Подключить базу данных".
    void ChangeUser();
    void ChangeDatabase();

    // The locale of Settings.ini ([Main] Locale, 1049) and the workstation's sub-division
    // ([Main] Pdr) and form to restore ([Main] RestoreFormNum), read when the window is made.
    int Locale() const { return m_locale; }
    double WorkstationPdr() const { return m_pdr; }
    void SetWorkstationPdr(double id) { m_pdr = id; }
    int RestoreFormNum() const { return m_restoreForm; }
    QSystemTrayIcon *Tray() const { return m_tray; }
    // The tray with its menu and balloons, the news pages under the tree, and the message board
    // (made hidden; its click opens the board's page in node 22006).
    TMainTray *MainTray() const { return m_mainTray; }
    TNewsPages *NewsPages() const { return m_news; }
    TZelmarWebMessage *WebMessage() const { return m_board; }
    // The board's page: [Main] MessageBoardUrl of Settings.ini.
    QString MessageBoardUrl() const { return m_boardUrl; }
    // "Справка" (F1): the help of the active window.
    void ShowHelp();
    bool ClosingAccepted() const { return m_closingAccepted; }

    // The main window's own values under AppRegistryKey + "\TMainForm" ("Config/ShowTree").
    QVariant StoredValue(const QString &key, const QVariant &defaultValue = QVariant()) const;
    void SetStoredValue(const QString &key, const QVariant &value);

    // The bar "Окна": one button per window opened from the tree, with its drop-down menu.
    QToolBar *WindowBar() const { return m_windowBar; }
    QToolButton *AddWindowButton(QMdiSubWindow *window, TpdTree *node);
    QToolButton *WindowButton(QMdiSubWindow *window) const;
    // Button widths and pressed states follow the windows; buttons of closed windows go.
    void UpdateWindowBar();
    // Selects the first tree item of the window's node.
    void ShowInTree(QMdiSubWindow *window);
    // The bar "Таблица", shown while a list form is the newest window.
    QToolBar *TableBar() const { return m_tableBar; }

    // The open windows' tree numbers ("OPEN_FORM_ARRAY") and the tree panel's state, and their
    // reopening after login.
    void SaveOpenForms();
    void RestoreOpenForms();

    // The tree commands.
    void RefreshTree();
    void FindInTree();
    void ToggleTreePanel();
    void FocusTree();
    void FocusWindow();
    QAction *TreeAction(const QString &caption) const;

    // The fiscal-registrar button and its status item of the status line.
    QToolButton *FiscalButton() const { return m_fiscalButton; }
    QLabel *FiscalStatus() const { return m_fiscalStatus; }
    // The administrator's menu, the mail items and "Настройка модуля", for their modules.
    QMenu *AdminMenu() const { return m_adminMenu; }
    QAction *MailAction() const { return m_mailAction; }
    QAction *ModuleSettingsAction() const { return m_moduleSettings; }
    // The task tree's popup menu; its editing items are enabled for administrators.
    QMenu *TreePopup() const { return m_treePopup; }
    // The popup's item of the caption (the items of "Добавить" included); none when unknown.
    QAction *TreePopupItem(const QString &caption) const;
    // The id of the node "Копировать узел" remembered (null before).
    TObjectID CopiedTreeId() const { return m_copiedTreeId; }
    // The menus "Для документов" and "Прочее", filled by their modules through the hooks.
    QMenu *DocumentsMenu() const { return m_documentsMenu; }
    QMenu *OtherMenu() const { return m_otherMenu; }
    // The bars, the work date and the commands on the active window; the three timers with
    // the user's scheduled procedures.
    TMainBars *Bars() const { return m_bars; }
    TShellTimers *Timers() const { return m_timers; }
    // The session's progress callback.
    void ShowProgress(const QString &text, int position, int count);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void connectMsSql();
    bool loginWithPassword();
    void closeChildWindows();
    void saveUserLayout();
    void afterLogin(bool askPassword, TfrmLoading *splash);
    void buildTreePopup();
    void runTreeCommand(const QString &caption);
    void buildModuleMenus();
    void startProcedures();
    // The checks that follow a login once the window shows: the database update check, then
    // the comparison of the program's version with the database's.
    void queueLoginChecks();
    void runLoginChecks();

    struct TWindowButton
    {
        QToolButton *button;
        QPointer<QMdiSubWindow> window;
    };

    QMdiArea *m_area;
    TTaskTree *m_tree;
    QDockWidget *m_treePanel;
    QSystemTrayIcon *m_tray;
    TMainTray *m_mainTray = nullptr;
    TNewsPages *m_news = nullptr;
    TZelmarWebMessage *m_board = nullptr;
    QString m_boardUrl;
    QToolBar *m_windowBar;
    QToolBar *m_tableBar;
    QToolButton *m_fiscalButton;
    QLabel *m_fiscalStatus;
    QLabel *m_statusMessage = nullptr;
    QMenu *m_adminMenu;
    QAction *m_mailAction;
    QAction *m_moduleSettings;
    QMenu *m_treePopup;
    QMenu *m_documentsMenu;
    QMenu *m_otherMenu;
    // the tree and focus commands with their short-cuts
    QList<QAction *> m_treeActions;
    TObjectID m_copiedTreeId;
    TMainBars *m_bars = nullptr;
    TShellTimers *m_timers = nullptr;
    // "Прочее" went at a build without commands and stays away.
    bool m_otherMenuGone = false;
    QList<TWindowButton> m_buttons;
    // The window bar as its last maintenance saw it.
    int m_seenCount = -1;
    QMdiSubWindow *m_seenActive = nullptr;
    int m_seenArea = -1;
    bool m_force = false;
    bool m_closingAccepted = false;
    bool m_connectedSinceShow = false;
    bool m_loginChecksDue = false;
    bool m_versionCheckDue = false;
    int m_locale = 1049;
    double m_pdr = 0;
    int m_restoreForm = 0;
};
