// The main window of the client: the MDI area every form opens in, the task tree, the window
// bar, the status line and the connect sequence.
#include "main_form.h"

#include "admin_commands.h"
#include "connect_sequence.h"
#include "form_internal_login.h"
#include "form_tree_search.h"
#include "main_bars.h"
#include "main_doc_menu.h"
#include "shell_hooks.h"
#include "shell_language.h"
#include "shell_news.h"
#include "shell_texts.h"
#include "shell_timers.h"
#include "shell_tray.h"
#include "splash.h"
#include "task_tree.h"
#include "tree_xml.h"
#include "zelmar_init.h"
#include "zelmar_messages.h"
#include "zelmar_startup.h"
#include "zelmar_upgrade.h"
#include "tree_edit.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/base/fw_messages.h>
#include <core/base/fw_tray.h>
#include <core/model/dmsession.h>
#include <core/model/zelmar_bin.h>
#include <core/sql/sd_session.h>
#include <core/system/sys_common.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_password.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_user_group.h>
#include <forms/base/form_base.h>
#include <forms/base/localization_res.h>
#include <forms/lists/nsi_select.h>
#include <forms/base/param_dialogs.h>
#include <forms/base/window_host.h>
#include <forms/base/zelmar_bar_factory.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_pd_sequences.h>
#include <refbooks/sprstd_staff.h>
#include <reports/report_lists.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidgetItemIterator>

#include <utility>

namespace {

std::unique_ptr<TShellHooks> &installedHooks()
{
    static std::unique_ptr<TShellHooks> hooks;
    return hooks;
}

// The task tree's popup items that only administrators may use.
const char *const MainFormAdminItems[] = {"Узел", "Удалить", "Свойства", "Экспортировать", "Импортировать",
    "Бизнесс процессы", "Из справочника", "Справочник", "Экспортировать в файл", "Импортировать из файла",
    "Обновить", "Копировать узел", "Создать фильтр"};

// The popup of the task tree in its order: a caption, its short-cut, and whether it goes into
// the "Добавить" sub-menu; an empty caption is a separator.
struct TMainFormPopupItem
{
    const char *caption;
    QKeySequence keys;
    bool added;
};

const TMainFormPopupItem MainFormPopupItems[] = {
    {"Узел", QKeySequence(Qt::Key_Insert), true},
    {"Из справочника", QKeySequence(Qt::CTRL | Qt::Key_Insert), true},
    {"Отчет", QKeySequence(Qt::ALT | Qt::Key_Insert), true},
    {"Справочник", QKeySequence(), true},
    {"Удалить", QKeySequence(Qt::Key_Delete), false},
    {"Свойства", QKeySequence(Qt::Key_F3), false},
    {"Найти", QKeySequence(Qt::CTRL | Qt::Key_F), false},
    {"", QKeySequence(), false},
    {"Экспортировать", QKeySequence(), false},
    {"Экспортировать в файл", QKeySequence(), false},
    {"Импортировать", QKeySequence(), false},
    {"Импортировать из файла", QKeySequence(), false},
    {"Обновить", QKeySequence(Qt::CTRL | Qt::Key_R), false},
    {"Бизнесс процессы", QKeySequence(Qt::CTRL | Qt::Key_F3), false},
    {"", QKeySequence(), false},
    {"Копировать узел", QKeySequence(), false},
    {"Вставить узел", QKeySequence(), false},
    {"Создать фильтр", QKeySequence(), false},
};

// The main window's registry key split into QSettings' organisation, application and group.
struct TMainFormStore
{
    QString organization;
    QString application;
    QString group;
};

TMainFormStore mainFormStore()
{
    QStringList parts
        = QString(AppRegistryKey() + QStringLiteral("\\TMainForm")).split(u'\\', Qt::SkipEmptyParts);
    if (!parts.isEmpty() && parts.first().compare(QLatin1String("Software"), Qt::CaseInsensitive) == 0)
        parts.removeFirst();
    TMainFormStore store;
    store.organization = parts.isEmpty() ? QStringLiteral("Marvint") : parts.takeFirst();
    store.application = parts.isEmpty() ? QStringLiteral("Зелмар 3") : parts.takeFirst();
    store.group = parts.join(u'/');
    return store;
}

} // namespace

TShellHooks &ShellHooks()
{
    static TShellHooks empty;
    return installedHooks() ? *installedHooks() : empty;
}

void SetShellHooks(std::unique_ptr<TShellHooks> hooks)
{
    installedHooks() = std::move(hooks);
}

TMainForm::TMainForm(QWidget *parent)
    : QMainWindow(parent)
    , m_area(new QMdiArea(this))
    , m_tree(new TTaskTree(this))
    , m_treePanel(new QDockWidget(this))
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Зелмар 3"));
    m_area->setObjectName(QStringLiteral("MDIArea"));
    setCentralWidget(m_area);
    // the window that was active goes: the window bar follows at once
    connect(m_area, &QMdiArea::subWindowActivated, this, [this] {
        m_seenCount = -1;
        UpdateWindowBar();
    }, Qt::QueuedConnection);
    // The main menu in its order; "Настройки" comes in after "Файл" with the bars, and the
    // modules and the start-up add their items to these menus.
    QMenu *file = menuBar()->addMenu(QStringLiteral("Файл"));
    QAction *connectUser = file->addAction(QStringLiteral("Сменить пользователя"));
    connectUser->setObjectName(QStringLiteral("actConnect"));
    connectUser->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    connect(connectUser, &QAction::triggered, this, [this] { RunGuarded([this] { ChangeUser(); }); });
    QAction *changeDb = file->addAction(QStringLiteral("Подключить базу данных"));
    changeDb->setObjectName(QStringLiteral("actChangeBD"));
    connect(changeDb, &QAction::triggered, this, [this] { RunGuarded([this] { ChangeDatabase(); }); });
    // "Настройка модуля" stands here for the tree administrators of its node as well as in
    // "Администратор" / "Настройка".
    m_moduleSettings = file->addAction(QStringLiteral("Настройка модуля"));
    m_moduleSettings->setObjectName(QStringLiteral("actModuleSettings"));
    m_moduleSettings->setVisible(false);
    file->addSeparator();
    QAction *exit = file->addAction(QStringLiteral("Выход"));
    exit->setObjectName(QStringLiteral("actExit"));
    connect(exit, &QAction::triggered, this, &QWidget::close);
    // "Просмотр" is never shown: its commands work through their short-cuts.
    QMenu *view = menuBar()->addMenu(QStringLiteral("Просмотр"));
    view->setObjectName(QStringLiteral("ViewMenu"));
    view->menuAction()->setVisible(false);
    QMenu *windows = menuBar()->addMenu(QStringLiteral("Окна"));
    windows->setObjectName(QStringLiteral("WindowMenu"));
    m_mailAction = menuBar()->addAction(QStringLiteral("Почта"));
    m_mailAction->setObjectName(QStringLiteral("actMail"));
    m_mailAction->setVisible(false);
    m_adminMenu = menuBar()->addMenu(QStringLiteral("Администратор"));
    m_adminMenu->setObjectName(QStringLiteral("AdminMenu"));
    m_adminMenu->menuAction()->setVisible(false);
    m_otherMenu = menuBar()->addMenu(QStringLiteral("Прочее"));
    m_otherMenu->setObjectName(QStringLiteral("OtherMenu"));
    m_otherMenu->menuAction()->setVisible(false);
    QMenu *helpMenu = menuBar()->addMenu(QStringLiteral("Помощь"));
    helpMenu->setObjectName(QStringLiteral("HelpMenu"));
    QAction *help = helpMenu->addAction(QStringLiteral("Справка"));
    help->setObjectName(QStringLiteral("dxBarHelpMain"));
    help->setShortcut(QKeySequence(Qt::Key_F1));
    connect(help, &QAction::triggered, this, [this] { RunGuarded([this] { ShowHelp(); }); });
    // "Для документов" goes into "Настройки" with the bars.
    m_documentsMenu = new QMenu(QStringLiteral("Для документов"), this);
    m_documentsMenu->setObjectName(QStringLiteral("DocumentsMenu"));
    m_documentsMenu->menuAction()->setVisible(false);
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    m_statusMessage = new QLabel(statusBar());
    m_statusMessage->setObjectName(QStringLiteral("StatusMessage"));
    m_statusMessage->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_treePanel->setObjectName(QStringLiteral("TreePanel"));
    m_treePanel->setFeatures(QDockWidget::NoDockWidgetFeatures);
    m_treePanel->setTitleBarWidget(new QWidget(m_treePanel));
    // Below the tree the news pages, resizable through the splitter above them.
    auto *treeSplit = new QSplitter(Qt::Vertical, m_treePanel);
    treeSplit->setObjectName(QStringLiteral("TreeSplitter"));
    treeSplit->addWidget(m_tree);
    m_news = new TNewsPages(treeSplit);
    treeSplit->addWidget(m_news);
    treeSplit->setStretchFactor(0, 3);
    treeSplit->setStretchFactor(1, 1);
    m_treePanel->setWidget(treeSplit);
    addDockWidget(Qt::LeftDockWidgetArea, m_treePanel);
    SetWindowHost(this, m_area);

    // The tree commands with their short-cuts: "Скрыть / показать каталог" in "Окна", the moves
    // of the focus in the hidden "Просмотр"; "Обновить" and "Найти" belong to the tree panel (a
    // list window has its own Ctrl+R and Ctrl+F) and to the tree's popup.
    const struct
    {
        const char *caption;
        const char *name;
        QKeySequence keys;
        QMenu *menu;
        void (TMainForm::*run)();
    } commands[] = {
        {"Обновить", "actTreeRefresh", QKeySequence(Qt::CTRL | Qt::Key_R), nullptr, &TMainForm::RefreshTree},
        {"Найти", "actTreeFind", QKeySequence(Qt::CTRL | Qt::Key_F), nullptr, &TMainForm::FindInTree},
        {"Скрыть / показать каталог", "actTreeToggle", QKeySequence(Qt::CTRL | Qt::Key_Q), windows,
            &TMainForm::ToggleTreePanel},
        {"Перейти на каталог", "actGoTree", QKeySequence(Qt::CTRL | Qt::Key_1), view, &TMainForm::FocusTree},
        {"Перейти на окно", "actGoWindow", QKeySequence(Qt::CTRL | Qt::Key_2), view, &TMainForm::FocusWindow},
    };
    for (const auto &command : commands) {
        auto *action = new QAction(QString::fromUtf8(command.caption), command.menu ? static_cast<QObject *>(command.menu)
                                                                                       : m_treePanel);
        action->setObjectName(QString::fromLatin1(command.name));
        action->setShortcut(command.keys);
        if (command.menu) {
            command.menu->addAction(action);
            // the hidden menu's keys work through the window
            if (command.menu == view)
                addAction(action);
        } else {
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            m_treePanel->addAction(action);
        }
        m_treeActions << action;
        const auto run = command.run;
        connect(action, &QAction::triggered, this, [this, run] { RunGuarded([this, run] { (this->*run)(); }); });
    }
    // The toggle's own press has changed its state by the time it runs.
    QAction *toggle = TreeAction(QStringLiteral("Скрыть / показать каталог"));
    toggle->setCheckable(true);
    toggle->disconnect(this);
    connect(toggle, &QAction::triggered, this, [this](bool pressed) { m_treePanel->setVisible(!pressed); });
    buildTreePopup();
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tree, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &at) { m_treePopup->popup(m_tree->viewport()->mapToGlobal(at)); });
    // "Помощь" / "Обновления": the program, report and database update checks.
    InstallUpgradeCommands(this);

    // The window bar at the bottom and the list forms' bar, both hidden until needed.
    m_windowBar = new QToolBar(QStringLiteral("Окна"), this);
    m_windowBar->setObjectName(QStringLiteral("WindowsBar"));
    addToolBar(Qt::BottomToolBarArea, m_windowBar);
    m_windowBar->hide();
    m_tableBar = new QToolBar(QStringLiteral("Таблица"), this);
    m_tableBar->setObjectName(QStringLiteral("TableBar"));
    addToolBar(Qt::TopToolBarArea, m_tableBar);
    m_tableBar->hide();

    // The fiscal registrar's button and status item, shown for fiscal users.
    m_fiscalButton = new QToolButton(this);
    m_fiscalButton->setObjectName(QStringLiteral("FiscalButton"));
    m_fiscalButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_fiscalButton->setAutoRaise(true);
    m_fiscalStatus = new QLabel(this);
    m_fiscalStatus->setObjectName(QStringLiteral("FiscalStatus"));
    // the bars place them in the status bar
    m_fiscalButton->hide();
    m_fiscalStatus->hide();

    QSettings ini(TZelmarInit::FilePath() + QStringLiteral("Settings.ini"), QSettings::IniFormat);
    m_restoreForm = ini.value(QStringLiteral("Main/RestoreFormNum"), 0).toInt();
    m_pdr = ini.value(QStringLiteral("Main/Pdr"), 0).toDouble();
    m_locale = ini.value(QStringLiteral("Main/Locale"), 1049).toInt();
    if (m_locale != 0 && m_locale != 1049)
        setWindowTitle(QStringLiteral("Zelmar"));
    ShellHooks().ApplyLanguage(this, m_locale);

    // The tray icon with its menu; other modules show their notices through it.
    m_mainTray = new TMainTray(this);
    m_tray = m_mainTray->Icon();
    // The first news address is asked for 5 seconds before the news pages are read.
    NewsUrlCheck() = NewsAddressAnswers;

    // The message board, hidden until the timer has fetched its text.
    m_boardUrl = ini.value(QStringLiteral("Main/MessageBoardUrl"), QStringLiteral("http://zelmar.local/")).toString();
    m_board = new TZelmarWebMessage(this);
    m_board->hide();
    m_board->OnOpenPage = [this](const QString &query) {
        RunGuarded([this, query] { ShowWebPage(this, m_boardUrl + query, true, false, QString()); });
    };

    // The bars on the window, and the timers: the command tick keeps the commands in step with
    // the active window and maintains the window bar.
    m_bars = new TMainBars(this);
    m_timers = new TShellTimers(this);
    m_timers->CommandStep = [this] {
        m_bars->UpdateCommands();
        UpdateWindowBar();
    };
    m_timers->BoardReady = [this] { return isVisible(); };
    m_timers->ShowBoard = [this](const QString &text) {
        m_board->show();
        m_board->ShowBoardText(text, QStringLiteral("#000000"), 3);
    };

    // The administration and maintenance commands in the menus and the status bar.
    InstallAdminCommands(this);
    // The status message fills the rest of the status bar, after every item.
    m_bars->AddStatusItem(m_statusMessage);
}

TMainForm::~TMainForm()
{
    delete m_mainTray;
    if (WindowHostMainWindow() == this)
        SetWindowHost(nullptr, nullptr);
}

QVariant TMainForm::StoredValue(const QString &key, const QVariant &defaultValue) const
{
    const TMainFormStore path = mainFormStore();
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, path.organization, path.application);
    return store.value(path.group + u'/' + key, defaultValue);
}

void TMainForm::SetStoredValue(const QString &key, const QVariant &value)
{
    const TMainFormStore path = mainFormStore();
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, path.organization, path.application);
    store.setValue(path.group + u'/' + key, value);
}

void TMainForm::closeChildWindows()
{
    QList<QPointer<QMdiSubWindow>> children;
    for (QMdiSubWindow *sub : m_area->subWindowList())
        children << sub;
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (*it)
            (*it)->close();
        QCoreApplication::processEvents();
    }
}

void TMainForm::saveUserLayout()
{
    if (TpdTree *selected = m_tree->SelectedNode())
        SetStoredValue(QStringLiteral("LastTreeId"), IDToStr(selected->GetID()));
    // the window's size and place for the next start
    if (isVisible())
        SetStoredValue(QStringLiteral("Config/Geometry"), saveGeometry());
    if (TpdUserGroup *user = LoggedUser())
        m_bars->SaveUserLayout(user->Name());
    ShellHooks().SaveUserLayout(this);
}

bool TMainForm::DoConnect(bool askPassword, const std::function<bool()> &loginStep, TfrmLoading *splash)
{
    // What belongs to the previous user goes first, even when the new login is then cancelled.
    m_timers->StopTimerProcs();
    ShellHooks().BeforeConnect(this);
    SaveOpenForms();
    closeChildWindows();
    if (LoggedUser())
        saveUserLayout();
    // The login frees the previous user's tree nodes, which the view shows.
    m_tree->clear();

    if (askPassword) {
        if (!loginWithPassword())
            return false;
    } else {
        // The login dialog asks whether to quit itself and stays open on No: a cancelled
        // login ends the program without asking twice.
        if (!loginStep()) {
            ForceClose();
            return false;
        }
    }
    if (splash)
        splash->show();
    try {
        afterLogin(askPassword, splash);
    } catch (...) {
        // a refused login (a user without an employee) leaves no splash window over the screen
        if (splash)
            splash->hide();
        throw;
    }
    return true;
}

bool TMainForm::loginWithPassword()
{
    for (;;) {
        // the users (never a group) of the users' book, chosen, not edited there
        TNsiChoice choice;
        choice.KeyFields = QStringLiteral("ID");
        choice.NodeNum = 6060;
        choice.Caption = QStringLiteral("Выбор пользователя");
        choice.ReadOnly = true;
        choice.ListType = 1;
        QVariant chosen;
        if (!SelectFromNsi(choice, chosen)) {
            close();
            if (m_closingAccepted)
                return false;
            continue;
        }
        TDMSession *session = MainSession();
        if (!session)
            return false;
        const TObjectID id = StrToID(chosen.toString());
        std::unique_ptr<TPDObject> loaded(TPDObject::CreateById(&TpdUserGroup::staticMetaObject, session, id));
        auto *user = static_cast<TpdUserGroup *>(loaded.get());
        // A group has no password to log in with, nor a row without a name; a blocked user may
        // not log in at all.
        if (user->GetID().isNull() || user->IsGroup() || user->Name().trimmed().isEmpty()) {
            ShowMessage(QStringLiteral("Неверный пароль."));
            continue;
        }
        if (user->IsDeleted()) {
            ShowMessage(QStringLiteral("Пользователь заблокирован. Вход невозможен!"));
            continue;
        }
        QString typed;
        if (InputParameterValue(QStringLiteral("Введите пароль ") + user->Name(), typed, false, true)
            != QDialog::Accepted)
            continue;
        if (!VerifyPassword(user->Name() + u' ' + typed, user->Password())) {
            ShowMessage(QStringLiteral("Неверный пароль."));
            continue;
        }
        const QString name = user->Name();
        loaded.reset();
        // A fresh connection drops the caches and mappers of the previous user.
        FreeSysState();
        session->Rollback();
        session->Disconnect();
        session->Connect();
        ActiveUser() = static_cast<TpdUserGroup *>(TPDObject::CreateById(&TpdUserGroup::staticMetaObject, session, id));
        session->UserName = name;
        if (TDMSession *second = SecondSession())
            second->UserName = name;
        return true;
    }
}

void TMainForm::afterLogin(bool askPassword, TfrmLoading *splash)
{
    TDMSession *session = MainSession();
    TpdUserGroup *user = LoggedUser();
    if (session && user)
        ApplyFiscalMode(user, session);
    // Ids are drawn anew for the new user.
    fwids::NextID() = TObjectID();
    fwids::LastID() = TObjectID();
    ShowLiveObjects();

    AppRegistryKey() = QStringLiteral("Software\\Marvint\\Зелмар 3\\") + (user ? user->Name() : QString());
    ConstantsCurrentUserID() = user ? user->GetID() : TObjectID();
    m_tree->SetLastTreeId(StoredValue(QStringLiteral("LastTreeId"), QStringLiteral("-1")).toString());

    // the size and place of the last run, before the window first shows
    if (!isVisible()) {
        const QByteArray geometry = StoredValue(QStringLiteral("Config/Geometry")).toByteArray();
        if (!geometry.isEmpty())
            restoreGeometry(geometry);
    }
    m_tableBar->hide();
    m_bars->RestoreBars(user ? user->Name() : QString());
    ShellHooks().RestoreBars(this);
    QString database;
    if (auto *sd = qobject_cast<TSDSession *>(session))
        database = sd->ConnectParam(QStringLiteral("REMOTE DATABASE"));
    m_bars->ShowUser((user ? user->Name() : QString()) + u' ' + database);

    const bool admin = IsAdministrator();
    for (const char *caption : MainFormAdminItems)
        TreePopupItem(QString::fromUtf8(caption))->setEnabled(admin);

    ShowSplashStatus(splash, ShellMessageTexts().LoadingSettings);
    if (session)
        GetUseSeparateID(session);
    m_bars->PrepareWorkDate();
    ShellHooks().PrepareWorkDate(this);

    if (session) {
        LoadUserRights(session);
        m_tree->LoadTreeIcons();
        m_tree->BuildTaskTree();
    }
    ReloadFolderCache();
    repaint();
    ShellHooks().CheckStructureUpdate(this);
    // The update commands follow the addresses of upgrade.ini; the database check runs by
    // itself after every login, once the main window shows (runLoginChecks), so that a slow
    // update server never holds the login.
    EnableUpgradeCommands(this);
    m_loginChecksDue = true;
    m_versionCheckDue = false;
    RestoreOpenForms();

    if (session) {
        if (!QFileInfo(GetFormFolder(session)).isDir()) {
            SetFormFolder(session, TZelmarInit::FilePath());
            session->Commit();
            FormFolder() = TZelmarInit::FilePath();
        }
        QString reports = GetReportsFolder(session);
        const QString ownReports = TZelmarInit::FilePath() + QStringLiteral("Reports/");
        if (reports.isEmpty()) {
            reports = ownReports;
            SetReportsFolder(session, reports);
            session->Commit();
            ReportsFolder() = reports;
        }
        // The settings files of the reports and grids are written there: the program's own
        // folder (and any in bundle mode, where nothing else needs it) is made on first use;
        // another one that is missing is reported below.
        if (const QString local = NamedTextLocalPath(reports);
            !QFileInfo(local).isDir() && (BundleMode() || reports == ownReports))
            QDir().mkpath(local);
        // settings files an earlier version left under "\" names go to their folders
        QStringList folders {TZelmarInit::FilePath(), NamedTextLocalPath(FormFolder()), NamedTextLocalPath(reports)};
        folders.removeDuplicates();
        for (const QString &folder : std::as_const(folders))
            MoveBackslashNamedFiles(folder);
        // Numerators whose period ended before the work date start the period of that date.
        TpdSequences::UpdateSequence(session);
        if (!BundleMode() && !QFileInfo(NamedTextLocalPath(reports)).isDir())
            ShowMessage(QStringLiteral("Некорректная директория для настроек."));
        // The user's employee is the current responsible person.
        if (user && !user->MolID().isNull()) {
            std::unique_ptr<TPDObject> mol(TPDObject::CreateById(&TpdMol::staticMetaObject, session, user->MolID()));
            SetCurrentMol(session, static_cast<TpdMol *>(mol.get()));
            session->Commit();
        }
        RunGuarded([] { LoadSettingsDescriptions(); });
        // compared after the database check, which may bring the database's version up
        m_versionCheckDue = !askPassword;
    }
    CheckFiscalRegistrar(this, splash);

    ShowSplashStatus(splash, QString());
    m_adminMenu->menuAction()->setVisible(admin);
    m_mailAction->setVisible(admin);
    TpdTree *moduleNode = TreeRoot() ? FindTreeNodeByNum(6122, QString()) : nullptr;
    m_moduleSettings->setVisible(admin || (moduleNode && IsTreeAdmin(moduleNode)));
    ShellHooks().AfterLogin(this, splash);
    // the items the login added follow the language of the window
    if (CurrentLocale() == 1033 || Localizer().Active)
        ApplyLanguage(this);
    if (isVisible()) {
        queueLoginChecks();
        // A reconnect: the scheduled procedures of the new user start now; at the first
        // connect the showing of the window starts them.
        ShowSplashStatus(splash, ShellMessageTexts().StartingProcedures);
        RunGuarded([this] {
            startProcedures();
            buildModuleMenus();
        });
        m_bars->ShowRatesDate();
        ShellHooks().ShowRatesDate(this);
    } else {
        m_connectedSinceShow = true;
    }
    if (splash)
        splash->hide();
}

void TMainForm::queueLoginChecks()
{
    QTimer::singleShot(0, this, [this] { runLoginChecks(); });
}

void TMainForm::runLoginChecks()
{
    if (!m_loginChecksDue || !isVisible())
        return;
    m_loginChecksDue = false;
    CheckDatabaseUpdateAfterLogin();
    if (std::exchange(m_versionCheckDue, false) && MainSession())
        RunGuarded([] { CheckProgramVersion(TZelmarInit::GetVersion(), GetConstStr(QStringLiteral("OLD_VER_NUM"))); });
}

void TMainForm::ChangeUser()
{
    DoConnect(true, {}, nullptr);
}

void TMainForm::ChangeDatabase()
{
    DoConnect(false, [] { return ShowLoginDialog(); }, nullptr);
}

void TMainForm::buildTreePopup()
{
    m_treePopup = new QMenu(m_tree);
    m_treePopup->setObjectName(QStringLiteral("TreePopup"));
    QMenu *add = m_treePopup->addMenu(QStringLiteral("Добавить"));
    add->setObjectName(QStringLiteral("TreePopupAdd"));
    for (const TMainFormPopupItem &item : MainFormPopupItems) {
        QMenu *menu = item.added ? add : m_treePopup;
        if (!*item.caption) {
            menu->addSeparator();
            continue;
        }
        const QString caption = QString::fromUtf8(item.caption);
        QAction *action = menu->addAction(caption);
        action->setShortcut(item.keys);
        // The window menu's "Обновить" and "Найти" already carry their keys in the tree panel;
        // the other keys act while the tree has the focus.
        if (!item.keys.isEmpty() && caption != QStringLiteral("Обновить") && caption != QStringLiteral("Найти")) {
            action->setShortcutContext(Qt::WidgetShortcut);
            m_tree->addAction(action);
        }
        connect(action, &QAction::triggered, this, [this, caption] { RunGuarded([this, caption] { runTreeCommand(caption); }); });
    }
    for (const char *caption : MainFormAdminItems)
        TreePopupItem(QString::fromUtf8(caption))->setEnabled(false);
    TreePopupItem(QStringLiteral("Вставить узел"))->setEnabled(false);
}

QAction *TMainForm::TreePopupItem(const QString &caption) const
{
    for (QMenu *menu : {m_treePopup, m_treePopup->findChild<QMenu *>(QStringLiteral("TreePopupAdd"))}) {
        for (QAction *action : menu->actions()) {
            if (!action->menu() && DesignCaption(action, action->text()) == caption)
                return action;
        }
    }
    return nullptr;
}

void TMainForm::runTreeCommand(const QString &caption)
{
    // the node dialog, and the export and import of branches
    if (RunTreeTransferCommand(this, caption, m_tree->SelectedNode()))
        return;
    if (caption == QStringLiteral("Обновить")) {
        RefreshTree();
        return;
    }
    if (caption == QStringLiteral("Найти")) {
        FindInTree();
        return;
    }
    // Every other command works on the selected node and does nothing without one.
    TpdTree *node = m_tree->SelectedNode();
    if (!node)
        return;
    if (caption == QStringLiteral("Копировать узел")) {
        m_copiedTreeId = node->GetID();
        TreePopupItem(QStringLiteral("Вставить узел"))->setEnabled(true);
    }
    // Adding, deleting, pasting and filter nodes are the shell's own, unless a module installed
    // hooks that take the tree's commands (it may run RunTreeEditCommand itself).
    if (!installedHooks() && RunTreeEditCommand(this, caption, node))
        return;
    ShellHooks().TreeCommand(this, caption, node);
}

void TMainForm::startProcedures()
{
    // the scheduled procedures of the user run on the second session
    TDMSession *session = SecondSession() && SecondSession()->Connected() ? SecondSession() : MainSession();
    if (session && session->Connected() && LoggedUser()) {
        m_timers->StartTimerProcs(session);
        m_timers->Scheduler()->RunStartProcs();
    }
    ShellHooks().StartProcedures(this);
}

void TMainForm::ShowProgress(const QString &text, int position, int count)
{
    m_bars->ShowProgress(text, position, count);
}

void TMainForm::buildModuleMenus()
{
    const struct
    {
        QMenu *menu;
        void (TShellHooks::*build)(TMainForm *, QMenu *);
    } menus[] = {{m_otherMenu, &TShellHooks::BuildOtherMenu}, {m_documentsMenu, &TShellHooks::BuildDocumentsMenu}};
    for (const auto &m : menus) {
        m.menu->clear();
        if (m.menu == m_otherMenu && m_otherMenuGone)
            continue;
        if (m.menu == m_otherMenu && m_timers->Scheduler()->List()) {
            // the scheduled procedures marked for the menu; a build without any drops the menu
            // for the rest of the run
            BuildProcMenu(m_otherMenu, m_timers->Scheduler());
            (ShellHooks().*m.build)(this, m.menu);
            m_otherMenuGone = m_otherMenu->isEmpty();
        } else {
            if (m.menu == m_documentsMenu)
                BuildDocReportsMenu(m_documentsMenu, SettingsDescriptions());
            (ShellHooks().*m.build)(this, m.menu);
        }
        m.menu->menuAction()->setVisible(!m.menu->isEmpty());
    }
    // the tool bars the modules registered with the bar factory (each added once)
    TZelmarBarFactory::Instance()->ApplyBars(this);
}

QAction *TMainForm::TreeAction(const QString &caption) const
{
    for (QAction *action : m_treeActions) {
        if (DesignCaption(action, action->text()) == caption)
            return action;
    }
    return nullptr;
}

QToolButton *TMainForm::AddWindowButton(QMdiSubWindow *window, TpdTree *node)
{
    m_windowBar->setUpdatesEnabled(false);
    auto *button = new QToolButton(m_windowBar);
    button->setText(node->Name());
    button->setToolTip(node->Name());
    button->setIcon(m_tree->ImageOf(node));
    button->setIconSize(QSize(32, 32));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setCheckable(true);
    button->setChecked(true);
    button->setPopupMode(QToolButton::MenuButtonPopup);
    button->setProperty("window", QVariant::fromValue<QObject *>(window));
    auto *menu = new QMenu(button);
    const QPointer<QMdiSubWindow> target(window);
    const struct
    {
        const char *caption;
        int glyph;
    } items[] = {{"Свернуть", 37}, {"Развернуть", 36}, {"Закрыть", 39}, {"Показать в дереве", 38}};
    for (const auto &item : items) {
        QAction *action = menu->addAction(QString::fromUtf8(item.caption));
        action->setProperty("glyph", item.glyph);
        connect(action, &QAction::triggered, this, [this, target, action] {
            if (!target)
                return;
            const QString caption = action->text();
            if (caption == QStringLiteral("Показать в дереве")) {
                ShowInTree(target);
                return;
            }
            m_area->setUpdatesEnabled(false);
            if (caption == QStringLiteral("Свернуть"))
                target->showMinimized();
            else if (caption == QStringLiteral("Развернуть"))
                target->showMaximized();
            else
                target->close();
            m_area->setUpdatesEnabled(true);
        });
    }
    button->setMenu(menu);
    connect(button, &QToolButton::clicked, this, [this, target] {
        if (!target)
            return;
        m_area->setUpdatesEnabled(false);
        m_area->setActiveSubWindow(target);
        target->showMaximized();
        m_area->setUpdatesEnabled(true);
        m_seenCount = -1;
        UpdateWindowBar();
    });
    m_windowBar->addWidget(button);
    m_buttons.append({button, target});
    // a window that goes (closed by any key or command) takes its button at once, not at the
    // next tick
    const auto refresh = [this] {
        m_seenCount = -1;
        UpdateWindowBar();
    };
    connect(window, &QObject::destroyed, this, refresh, Qt::QueuedConnection);
    connect(window, &QMdiSubWindow::windowStateChanged, this, refresh, Qt::QueuedConnection);
    m_windowBar->setUpdatesEnabled(true);
    return button;
}

QToolButton *TMainForm::WindowButton(QMdiSubWindow *window) const
{
    for (const TWindowButton &b : m_buttons) {
        if (b.window == window)
            return b.button;
    }
    return nullptr;
}

void TMainForm::UpdateWindowBar()
{
    // a window closed but kept (not deleted on close) is hidden: it has no button
    QList<QMdiSubWindow *> open = m_area->subWindowList();
    open.removeIf([](const QMdiSubWindow *window) { return window->isHidden(); });
    QMdiSubWindow *active = m_area->activeSubWindow();
    const int dock = int(toolBarArea(m_windowBar));
    if (open.size() == m_seenCount && active == m_seenActive && dock == m_seenArea)
        return;
    m_seenCount = int(open.size());
    m_seenActive = active;
    m_seenArea = dock;
    m_windowBar->setUpdatesEnabled(false);
    for (;;) {
        m_windowBar->setVisible(!m_buttons.isEmpty());
        if (m_buttons.isEmpty())
            break;
        int width = 150;
        const bool across = dock == Qt::TopToolBarArea || dock == Qt::BottomToolBarArea;
        const double share = double(this->width()) / double(m_buttons.size());
        if (across && share <= 150)
            width = qRound(share) - 3;
        bool freed = false;
        for (qsizetype i = 0; i < m_buttons.size(); ++i) {
            const TWindowButton &b = m_buttons.at(i);
            b.button->setFixedWidth(width);
            if (b.window && open.contains(b.window.data())) {
                b.button->setChecked(b.window == active);
                continue;
            }
            // The button of a closed window goes with its menu; the widths are worked out again.
            delete b.button;
            m_buttons.removeAt(i);
            freed = true;
            break;
        }
        if (!freed)
            break;
    }
    m_windowBar->setUpdatesEnabled(true);
}

void TMainForm::ShowInTree(QMdiSubWindow *window)
{
    auto *form = window ? qobject_cast<TFormBase *>(window->widget()) : nullptr;
    TpdTree *node = form ? form->TreeNode() : nullptr;
    if (!node)
        return;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        TpdTree *shown = m_tree->NodeOf(*it);
        if (shown && shown->GetID() == node->GetID()) {
            m_tree->clearSelection();
            m_tree->setCurrentItem(*it);
            (*it)->setSelected(true);
            return;
        }
    }
}

void TMainForm::SaveOpenForms()
{
    TDMSession *session = MainSession();
    if (session && LoggedUser() && GetOpenForms(session)) {
        // From the window furthest back to the front one, so that reopening ends with the front.
        QStringList numbers;
        for (QMdiSubWindow *sub : m_area->subWindowList(QMdiArea::StackingOrder)) {
            if (auto *form = qobject_cast<TFormBase *>(sub->widget()))
                numbers << QString::number(form->GetTreeNum());
        }
        SetOpenFormArray(session, numbers.join(u','));
        session->Commit();
    }
    if (LoggedUser())
        SetStoredValue(QStringLiteral("Config/ShowTree"), m_treePanel->isHidden());
}

void TMainForm::RestoreOpenForms()
{
    TDMSession *session = MainSession();
    if (!session || !WindowHostMainWindow() || !LoggedUser())
        return;
    if (m_restoreForm != 0) {
        // a window the rights hide from this user is not reopened
        TpdTree *node = FindTreeNodeByNum(m_restoreForm, QString());
        if (node && IsTreeNodeEnabled(node))
            RunGuarded([this, node] { OpenTreeForm(this, node); });
    }
    if (!GetOpenForms(session))
        return;
    const QStringList numbers = GetOpenFormArray(session).split(u',', Qt::SkipEmptyParts);
    for (const QString &text : numbers) {
        const int number = text.trimmed().toInt();
        if (number == 0)
            continue;
        TpdTree *node = FindTreeNodeByNum(number, QString());
        if (node && IsTreeNodeEnabled(node))
            RunGuarded([this, node] { OpenTreeForm(this, node); });
    }
    const bool hidden = StoredValue(QStringLiteral("Config/ShowTree"), false).toBool();
    TreeAction(QStringLiteral("Скрыть / показать каталог"))->setChecked(hidden);
    m_treePanel->setVisible(!hidden);
}

void TMainForm::RefreshTree()
{
    TpdTree *selected = m_tree->SelectedNode();
    m_tree->BuildTaskTree(selected ? selected->GetID() : TObjectID::fromInt(-1));
}

void TMainForm::FindInTree()
{
    TObjectID found;
    if (ExecuteTreeSearch(QStringLiteral("Поиск узла"), found, this) == TFormBase::mrOk && found)
        m_tree->BuildTaskTree(found);
}

void TMainForm::ToggleTreePanel()
{
    QAction *toggle = TreeAction(QStringLiteral("Скрыть / показать каталог"));
    toggle->setChecked(!toggle->isChecked());
    m_treePanel->setVisible(!toggle->isChecked());
}

void TMainForm::FocusTree()
{
    if (!m_treePanel->isHidden() && m_tree->isEnabled())
        m_tree->setFocus();
}

void TMainForm::FocusWindow()
{
    QMdiSubWindow *sub = m_area->activeSubWindow();
    if (!sub || !sub->widget())
        return;
    if (QWidget *focus = sub->widget()->focusWidget())
        focus->setFocus();
    else
        sub->widget()->setFocus();
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The window system's own show events (after the first show, on leaving the minimised
    // state) and the return from the tray do not start the window again.
    if (event->spontaneous() || (m_mainTray && m_mainTray->Restoring()))
        return;
    // the checks of the login wait until the window is on the screen
    if (m_loginChecksDue)
        queueLoginChecks();
    RunGuarded([this] {
        RestoreOpenForms();
        ShellHooks().RestoreOpenForms(this);
        if (m_connectedSinceShow) {
            m_connectedSinceShow = false;
            startProcedures();
            buildModuleMenus();
        }
        const QString settings = TZelmarInit::FilePath() + QStringLiteral("settings.bin");
        if (QFileInfo::exists(settings))
            ReadSettingsBin(settings, true);
        m_news->ShowNews(TZelmarInit::FilePath());
        ShellHooks().ShowNews(this);
        connectMsSql();
    });
}

void TMainForm::connectMsSql()
{
    if (!ReadMsSqlBin(TZelmarInit::FilePath() + QStringLiteral("mssql.bin")))
        return;
    const TMsSqlLinkSettings &link = MsSqlLinkSettings();
    bool connected = false;
    try {
        TDMSession *s
            = TZelmarInit::ConnectMS(link.user, link.password, link.caption, link.database);
        connected = s && s->Connected();
    } catch (const EFWError &) {
        connected = false;
    }
    const QString text
        = (connected ? QStringLiteral("Подключен к ") : QStringLiteral("Ошибка подключения к "))
        + link.caption;
    ShowTrayHint(
        QStringLiteral("Подключение"), text, connected ? TBalloonIcon::Info : TBalloonIcon::Error);
    SetStatusText(text);
}

void TMainForm::ShowHelp()
{
    // the window the help is for: a modal form of the framework, else the active child window
    QWidget *active = QApplication::activeModalWidget();
    if (!qobject_cast<TFormBase *>(active)) {
        QMdiSubWindow *sub = m_area->activeSubWindow();
        active = sub ? sub->widget() : nullptr;
    }
    ShowMainHelp(this, active);
}

void TMainForm::SetStatusText(const QString &text)
{
    m_statusMessage->setText(text);
    m_statusMessage->setToolTip(text);
}

QString TMainForm::StatusText() const
{
    return m_statusMessage->text();
}

void TMainForm::ForceClose()
{
    m_force = true;
    close();
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    m_timers->SetCommandTickHeld(true);
    if (!m_force && !AskShellQuestion(ShellMessageTexts().CloseQuestion, TQuestionKind::Confirmation)) {
        m_timers->SetCommandTickHeld(false);
        event->ignore();
        return;
    }
    m_timers->StopTimerProcs();
    // Errors of the closing steps do not keep the program open.
    RunGuarded([this] {
        SaveOpenForms();
        ShellHooks().SaveOpenForms(this);
        closeChildWindows();
        m_timers->Scheduler()->RunExitProcs();
        ShellHooks().ExitProcedures(this);
    });
    m_closingAccepted = true;
    if (MainSession() && MainSession()->Connected()) {
        RunGuarded([this] { saveUserLayout(); });
        FreeSysState();
        for (TDMSession *s : {MainSession(), static_cast<TDMSession *>(ExchangeSession()),
                 SecondSession(), MsSqlSession()}) {
            if (s && s->Connected()) {
                RunGuarded([s] {
                    s->Rollback();
                    s->Disconnect();
                });
            }
        }
    }
    event->accept();
}
