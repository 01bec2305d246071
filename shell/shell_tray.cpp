// The main window's tray icon, its balloons and the click on them.
#include "shell_tray.h"

#include "shell_procs.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_tray.h>

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The one tray that free functions such as ShowMessageBalloon reach; null before the first tray is
// built and after the registered one is destroyed.
TMainTray *&activeTray()
{
    static TMainTray *tray = nullptr;
    return tray;
}

// An unknown kind gives a null icon, which ShowBalloon takes as a sign to hide the icon label.
QIcon kindIcon(QWidget *main, int kind)
{
    switch (kind) {
    case TMainTray::KindInfo: return main->style()->standardIcon(QStyle::SP_MessageBoxInformation);
    case TMainTray::KindWarning: return main->style()->standardIcon(QStyle::SP_MessageBoxWarning);
    case TMainTray::KindError: return main->style()->standardIcon(QStyle::SP_MessageBoxCritical);
    case TMainTray::KindOwn: {
        const QIcon own = main->windowIcon();
        return own.isNull() ? main->style()->standardIcon(QStyle::SP_ComputerIcon) : own;
    }
    default: return QIcon();
    }
}

// The balloon kind of a message kind.
int messageKind(int gtype)
{
    // The numbering differs from the severity order: 1 is an error and 2 a warning. Numbers
    // outside 0 to 3 show a balloon without an icon.
    switch (gtype) {
    case 0: return TMainTray::KindInfo;
    case 1: return TMainTray::KindError;
    case 2: return TMainTray::KindWarning;
    case 3: return TMainTray::KindOwn;
    default: return TMainTray::KindNone;
    }
}

} // namespace

// Builds both forms of the balloon, the system tray icon and the in-window panel, whichever is
// available now, because ShowBalloon chooses between them on each call. The icon, menu and panel
// are children of the main window and are freed with it.
TMainTray::TMainTray(QMainWindow *main)
    : QObject(main)
    , m_main(main)
    , m_icon(new QSystemTrayIcon(main->windowIcon(), main))
    , m_menu(new QMenu(main))
    , m_panel(new QFrame(main))
    , m_panelIcon(new QLabel(m_panel))
    , m_panelTitle(new QLabel(m_panel))
    , m_panelText(new QLabel(m_panel))
    , m_panelTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("MainTray"));
    m_icon->setObjectName(QStringLiteral("TrayIcon"));
    m_menu->setObjectName(QStringLiteral("TrayMenu"));
    const struct
    {
        const char *caption, *name;
        void (TMainTray::*run)();
    } items[] = {{"Свернуть", "actTrayMinimize", &TMainTray::Minimize},
        {"Развернуть", "actTrayRestore", &TMainTray::Restore}};
    for (const auto &item : items) {
        QAction *action = m_menu->addAction(QString::fromUtf8(item.caption));
        action->setObjectName(QLatin1String(item.name));
        const auto run = item.run;
        connect(action, &QAction::triggered, this, [this, run] { (this->*run)(); });
    }
    m_menu->addSeparator();
    QAction *exit = m_menu->addAction(QStringLiteral("Выход"));
    exit->setObjectName(QStringLiteral("actTrayExit"));
    exit->setToolTip(QStringLiteral("Выйти из программы"));
    m_menu->setToolTipsVisible(true);
    // Exit goes through the window's close, so its close handling can still ask or refuse.
    connect(exit, &QAction::triggered, main, &QWidget::close);
    m_icon->setContextMenu(m_menu);
    // Clicks on the system balloon and on the panel both end in TrayHintClicked, so the handler
    // set below serves the two alike.
    connect(m_icon, &QSystemTrayIcon::messageClicked, this, [] { TrayHintClicked(); });
    if (UsesSystemTray())
        m_icon->show();

    // The in-window balloon: icon, bold title and text; a click on it is a click on the balloon.
    m_panel->setObjectName(QStringLiteral("TrayBalloon"));
    m_panel->setFrameShape(QFrame::StyledPanel);
    m_panel->setAutoFillBackground(true);
    m_panel->setCursor(Qt::PointingHandCursor);
    m_panelTitle->setObjectName(QStringLiteral("TrayBalloonTitle"));
    m_panelText->setObjectName(QStringLiteral("TrayBalloonText"));
    m_panelTitle->setStyleSheet(QStringLiteral("font-weight: bold"));
    // Plain text keeps markup in a sender's name or a message from being interpreted.
    m_panelTitle->setTextFormat(Qt::PlainText);
    m_panelText->setTextFormat(Qt::PlainText);
    m_panelText->setWordWrap(true);
    auto *row = new QHBoxLayout(m_panel);
    row->addWidget(m_panelIcon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->addWidget(m_panelTitle);
    texts->addWidget(m_panelText);
    row->addLayout(texts, 1);
    m_panel->setFixedWidth(320);
    m_panel->hide();
    m_panel->installEventFilter(this);
    // The labels let mouse presses fall through to the panel, the object whose events the filter
    // watches.
    for (QLabel *label : {m_panelIcon, m_panelTitle, m_panelText})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_panelTimer->setSingleShot(true);
    connect(m_panelTimer, &QTimer::timeout, m_panel, &QWidget::hide);
    main->installEventFilter(this);

    activeTray() = this;
    // The notifier captures this tray, so the destructor must remove it. The icon is passed on as
    // a bare number, which requires TBalloonIcon and the tray's kinds to share their numbering.
    SetTrayHintNotifier([this](const QString &title, const QString &text, TBalloonIcon icon, int msecs) {
        ShowBalloon(title, text, int(icon), msecs);
    });
    SetTrayHintClickHandler([] {
        RunGuarded([] { MessageBalloonClicked(); });
    });
}

TMainTray::~TMainTray()
{
    // A tray that a later one has replaced leaves the handlers alone, since they belong to the
    // newer tray.
    if (activeTray() == this) {
        activeTray() = nullptr;
        SetTrayHintNotifier(nullptr);
        SetTrayHintClickHandler(nullptr);
    }
}

TMainTray *TMainTray::Active()
{
    return activeTray();
}

bool TMainTray::UsesSystemTray() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

// Both texts are read from the panel's labels, so a balloon shown through the system tray does not
// change them.
QString TMainTray::BalloonTitle() const { return m_panelTitle->text(); }
QString TMainTray::BalloonText() const { return m_panelText->text(); }

void TMainTray::ShowBalloon(const QString &title, const QString &text, int kind, int msecs)
{
    m_kind = kind;
    if (UsesSystemTray()) {
        m_icon->showMessage(title, text, kindIcon(m_main, kind), msecs);
        return;
    }
    m_panelTitle->setText(title);
    // the balloon texts break lines with CR LF
    m_panelText->setText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    const QIcon icon = kindIcon(m_main, kind);
    m_panelIcon->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(32, 32));
    m_panelIcon->setVisible(!icon.isNull());
    // The size must follow the new text before placePanel works out the corner from it.
    m_panel->adjustSize();
    placePanel();
    m_panel->show();
    m_panel->raise();
    // Starting a running timer restarts it, so a balloon that replaces another gets its full time.
    m_panelTimer->start(msecs);
}

// Keeps the panel 8 pixels from the lower right corner: in a window of 1000 by 700 a panel of 320
// by 90 goes to 672, 602. In a window narrower than the panel the position stops at 0, so the left
// edge with the icon stays visible.
void TMainTray::placePanel()
{
    const QSize size = m_panel->sizeHint().expandedTo(m_panel->minimumSizeHint());
    m_panel->resize(m_panel->width(), size.height());
    m_panel->move(qMax(0, m_main->width() - m_panel->width() - 8), qMax(0, m_main->height() - m_panel->height() - 8));
}

void TMainTray::Minimize()
{
    // Without a tray a hidden window could not be brought back.
    if (UsesSystemTray())
        m_main->hide();
    else
        m_main->showMinimized();
}

void TMainTray::Restore()
{
    m_restoring = true;
    const auto done = qScopeGuard([this] { m_restoring = false; });
    // Clears just the minimised bit, so a maximised window comes back maximised.
    m_main->setWindowState(m_main->windowState() & ~Qt::WindowMinimized);
    m_main->show();
    m_main->raise();
    m_main->activateWindow();
}

bool TMainTray::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_panel && event->type() == QEvent::MouseButtonPress) {
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            // The panel is hidden before the click is passed on, because the handler announces the
            // next unread message; hiding afterwards would remove that new balloon.
            m_panel->hide();
            m_panelTimer->stop();
            TrayHintClicked();
        }
        // Presses of other buttons are swallowed too, but neither close the balloon nor count as a
        // click.
        return true;
    }
    if (watched == m_main && event->type() == QEvent::Resize && m_panel->isVisible())
        placePanel();
    return QObject::eventFilter(watched, event);
}

// Holds a single id, so a newer balloon overwrites the one before it.
TObjectID &MessageBalloonRecipientID()
{
    static TObjectID id;
    return id;
}

void ShowMessageBalloon(QWidget *, const QString &sender, const QString &text, int kind, TObjectID recipientId)
{
    // Stored before the balloon appears, so that a click finds the row belonging to it.
    MessageBalloonRecipientID() = recipientId;
    const QString title = QStringLiteral("Получено новое сообщение ") + sender;
    const QString body = text + QStringLiteral("\r\n(нажмите для прочтения)");
    if (TMainTray *tray = TMainTray::Active()) {
        // The balloon is given 20000 ms, that is 20 seconds.
        tray->ShowBalloon(title, body, messageKind(kind), 20000);
        return;
    }
    // Without the main window's tray the notifier shows it; it has no icon of the program's own.
    const int shown = messageKind(kind);
    // The cast relies on the same shared numbering as the notifier; the program's own icon has no
    // counterpart there and becomes Info.
    ShowTrayHint(title, body, shown == TMainTray::KindOwn ? TBalloonIcon::Info : TBalloonIcon(shown));
}
