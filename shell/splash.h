// The splash window of the start-up and the connect sequence.
#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

// A borderless elliptic window with the caption and one status line; a countdown shows its
// "Закрыть" button, which ends the wait.
class TfrmLoading : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmLoading(QWidget *parent = nullptr);

    QLabel *Caption() const { return m_main; }
    QLabel *Progress() const { return m_progress; }
    QPushButton *CloseButton() const { return m_close; }

    // Seconds of the running countdown; the length of one tick (1000 ms, shorter in tests).
    int SecondsToWait = 0;
    int SecondsElapsed = 0;
    int TickMs = 1000;
    // Called once per tick of a countdown (tests answer it).
    std::function<void(TfrmLoading *)> OnTick;

private:
    QLabel *m_main;
    QLabel *m_progress;
    QPushButton *m_close;
};

// Shows the text in the status line; with seconds, as the caption with a countdown on the
// button that the user may cut short.
void ShowSplashStatus(TfrmLoading *splash, const QString &text, int seconds = 0);
