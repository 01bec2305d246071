// The splash window of the start-up and the connect sequence.
#include "splash.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

// Shows the start-up window and runs its countdown. The constructor lays out the caption, the
// status line and a hidden button; ShowSplashStatus then either only changes the status line or
// blocks in a loop of ticks. Loop and button share SecondsElapsed and SecondsToWait, so a click
// ends the wait by making them equal.
TfrmLoading::TfrmLoading(QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::Window)
{
    setObjectName(QStringLiteral("frmLoading"));
    setFixedSize(329, 104);
    // 15788249 in the blue-green-red order of the colour value.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xD9, 0xE8, 0xF0));
    setPalette(p);
    setMask(QRegion(rect(), QRegion::Ellipse));
    m_main = new QLabel(QStringLiteral("Zelmar is loading..."), this);
    m_main->setObjectName(QStringLiteral("pMain"));
    m_main->setAlignment(Qt::AlignCenter);
    QFont bold = m_main->font();
    bold.setBold(true);
    m_main->setFont(bold);
    m_progress = new QLabel(this);
    m_progress->setObjectName(QStringLiteral("lbProgress"));
    m_progress->setAlignment(Qt::AlignCenter);
    m_close = new QPushButton(QStringLiteral("Закрыть"), this);
    m_close->setObjectName(QStringLiteral("bClose"));
    m_close->hide();
    connect(m_close, &QPushButton::clicked, this, [this] { SecondsElapsed = SecondsToWait; });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 12, 30, 12);
    layout->addWidget(m_main);
    layout->addWidget(m_progress);
    layout->addWidget(m_close, 0, Qt::AlignHCenter);
    if (QScreen *screen = QApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

// Without a splash nothing happens, not even the wait. With seconds = 3 the button counts 3, 2, 1
// and the call returns after the third tick.
void ShowSplashStatus(TfrmLoading *splash, const QString &text, int seconds)
{
    if (!splash)
        return;
    splash->Progress()->setText(text);
    splash->repaint();
    // Without a countdown the caller goes straight on, so the text has to be painted at once by
    // repaint above.
    if (seconds <= 0)
        return;
    splash->Progress()->clear();
    splash->Caption()->setText(text);
    splash->SecondsToWait = seconds;
    splash->SecondsElapsed = 0;
    splash->CloseButton()->show();
    while (splash->SecondsElapsed < splash->SecondsToWait) {
        splash->CloseButton()->setText(QStringLiteral("Закрыть(")
            + QString::number(splash->SecondsToWait - splash->SecondsElapsed)
            + QStringLiteral(")"));
        splash->repaint();
        QCoreApplication::processEvents();
        if (splash->OnTick)
            splash->OnTick(splash);
        // A local event loop passes the tick instead of a sleep, so clicks on the button still
        // arrive. A click takes effect when the current tick ends.
        QEventLoop wait;
        QTimer::singleShot(splash->TickMs, &wait, &QEventLoop::quit);
        wait.exec();
        ++splash->SecondsElapsed;
    }
}
