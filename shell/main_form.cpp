// The main window of the client: the MDI area every form opens in, and the status line.
#include "main_form.h"

#include "shell_hooks.h"
#include "task_tree.h"
#include "zelmar_init.h"
#include "zelmar_startup.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/base/fw_tray.h>
#include <core/model/dmsession.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_user_group.h>
#include <forms/form_base.h>
#include <forms/window_host.h>

#include <QCloseEvent>
#include <QDockWidget>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QStatusBar>
#include <QSystemTrayIcon>

namespace {

std::unique_ptr<TShellHooks> &installedHooks()
{
    static std::unique_ptr<TShellHooks> hooks;
    return hooks;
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
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Зелмар 3"));
    m_area->setObjectName(QStringLiteral("MDIArea"));
    setCentralWidget(m_area);
    QMenu *file = menuBar()->addMenu(QStringLiteral("Файл"));
    QAction *exit = file->addAction(QStringLiteral("Выход"));
    exit->setObjectName(QStringLiteral("actExit"));
    connect(exit, &QAction::triggered, this, &QWidget::close);
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    auto *treePanel = new QDockWidget(this);
    treePanel->setObjectName(QStringLiteral("TreePanel"));
    treePanel->setFeatures(QDockWidget::NoDockWidgetFeatures);
    treePanel->setTitleBarWidget(new QWidget(treePanel));
    treePanel->setWidget(m_tree);
    addDockWidget(Qt::LeftDockWidgetArea, treePanel);
    SetWindowHost(this, m_area);

    QSettings ini(TZelmarInit::FilePath() + QStringLiteral("Settings.ini"), QSettings::IniFormat);
    m_restoreForm = ini.value(QStringLiteral("Main/RestoreFormNum"), 0).toInt();
    m_pdr = ini.value(QStringLiteral("Main/Pdr"), 0).toDouble();
    m_locale = ini.value(QStringLiteral("Main/Locale"), 1049).toInt();
    if (m_locale != 0 && m_locale != 1049)
        setWindowTitle(QStringLiteral("Zelmar"));
    ShellHooks().ApplyLanguage(this, m_locale);

    // The tray icon with its own "Выход"; other modules show their notices through it.
    m_tray = new QSystemTrayIcon(windowIcon(), this);
    m_tray->setObjectName(QStringLiteral("TrayIcon"));
    auto *trayMenu = new QMenu(this);
    QAction *trayExit = trayMenu->addAction(QStringLiteral("Выход"));
    trayExit->setObjectName(QStringLiteral("actTrayExit"));
    connect(trayExit, &QAction::triggered, this, &QWidget::close);
    m_tray->setContextMenu(trayMenu);
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_tray->show();
    SetTrayHintNotifier(
        [this](const QString &title, const QString &text, TBalloonIcon icon, int msecs) {
            m_tray->showMessage(title, text, QSystemTrayIcon::MessageIcon(int(icon)), msecs);
        });
}

TMainForm::~TMainForm()
{
    SetTrayHintNotifier(nullptr);
    if (WindowHostMainWindow() == this)
        SetWindowHost(nullptr, nullptr);
}

bool TMainForm::DoConnect(const std::function<bool()> &loginStep, TfrmLoading *splash)
{
    ShellHooks().BeforeConnect(this);
    if (!loginStep())
        return false;
    TpdUserGroup *user = LoggedUser();
    AppRegistryKey()
        = QStringLiteral("Software\\Marvint\\Зелмар 3\\") + (user ? user->Name() : QString());
    // Ids are drawn anew for the new user.
    fwids::NextID() = TObjectID();
    fwids::LastID() = TObjectID();
    // The user's rights, then the tree he may see.
    if (TDMSession *session = MainSession()) {
        LoadUserRights(session);
        m_tree->LoadTreeIcons();
        m_tree->BuildTaskTree();
    }
    ShellHooks().AfterLogin(this, splash);
    m_connectedSinceShow = true;
    return true;
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    RunGuarded([this] {
        ShellHooks().RestoreOpenForms(this);
        if (m_connectedSinceShow) {
            m_connectedSinceShow = false;
            ShellHooks().StartProcedures(this);
        }
        const QString settings = TZelmarInit::FilePath() + QStringLiteral("settings.bin");
        if (QFileInfo::exists(settings))
            ReadSettingsBin(settings, true);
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

void TMainForm::SetStatusText(const QString &text)
{
    statusBar()->showMessage(text);
}

QString TMainForm::StatusText() const
{
    return statusBar()->currentMessage();
}

void TMainForm::ForceClose()
{
    m_force = true;
    close();
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    if (!m_force
        && QMessageBox::question(this, windowTitle(), QStringLiteral("Выйти из программы?"))
            != QMessageBox::Yes) {
        event->ignore();
        return;
    }
    // Errors of the closing steps do not keep the program open.
    RunGuarded([this] {
        ShellHooks().SaveOpenForms(this);
        const QList<QMdiSubWindow *> children = m_area->subWindowList();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            (*it)->close();
        ShellHooks().ExitProcedures(this);
    });
    m_closingAccepted = true;
    if (MainSession() && MainSession()->Connected()) {
        RunGuarded([this] { ShellHooks().SaveUserLayout(this); });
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
