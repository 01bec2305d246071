// The main window's tray icon: its menu, the balloons of the program's notices and of newly
// received user messages, and the click on a balloon.
#pragma once

#include <core/base/fw_types.h>

#include <QObject>
#include <QString>

class QFrame;
class QLabel;
class QMainWindow;
class QMenu;
class QSystemTrayIcon;
class QTimer;

// The tray icon of the main window with the menu "Свернуть", "Развернуть", "Выход". While it
// lives it is the program's notifier: ShowTrayHint and ShowMessageBalloon show their balloons
// through it, and a click on a balloon reads the announced message. Where the desktop has no
// tray (as on the offscreen platform) the balloons show in a small panel in the main window's
// bottom right corner, and "Свернуть" minimises the window instead of hiding it.
class TMainTray : public QObject
{
    Q_OBJECT
public:
    // The balloon icons: the notifier's kinds and the program's own icon.
    enum TKind { KindNone = 0, KindInfo = 1, KindWarning = 2, KindError = 3, KindOwn = 4 };

    explicit TMainTray(QMainWindow *main);
    ~TMainTray() override;

    QSystemTrayIcon *Icon() const { return m_icon; }
    QMenu *Menu() const { return m_menu; }
    // Whether the balloons go to the desktop's tray.
    bool UsesSystemTray() const;
    // The in-window balloon and its title and text.
    QFrame *BalloonPanel() const { return m_panel; }
    QString BalloonTitle() const;
    QString BalloonText() const;
    int BalloonKind() const { return m_kind; }

    void ShowBalloon(const QString &title, const QString &text, int kind, int msecs);
    // "Свернуть" and "Развернуть".
    void Minimize();
    void Restore();
    // Whether "Развернуть" is showing the window again.
    bool Restoring() const { return m_restoring; }

    // The tray of the main window that exists (none before it and after it).
    static TMainTray *Active();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placePanel();

    QMainWindow *m_main;
    QSystemTrayIcon *m_icon;
    QMenu *m_menu;
    QFrame *m_panel;
    QLabel *m_panelIcon;
    QLabel *m_panelTitle;
    QLabel *m_panelText;
    QTimer *m_panelTimer;
    int m_kind = KindNone;
    bool m_restoring = false;
};

// The balloon of a newly received message: remembers the recipient row, then shows the title
// "Получено новое сообщение " + sender and the text + "\r\n(нажмите для прочтения)" for 20
// seconds, the icon chosen by the message kind (0 information, 1 error, 2 warning, 3 the
// program's own, any other none), on top of the other balloons.
void ShowMessageBalloon(QWidget *mainWindow, const QString &sender, const QString &text, int kind,
    TObjectID recipientId);
// The recipient row the last message balloon announced (0 when none).
TObjectID &MessageBalloonRecipientID();
