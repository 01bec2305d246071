// The progress window of long operations: the wait window behind core's ShowWaitForm and
// HideWaitForm, its steps, and its cancel.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

// A tool window that stays on top at the bottom-left of the work area: the operation's name,
// a count, the bar and "Отмена". The cancel only marks the window; the next step raises.
class TFormProgress : public QDialog
{
    Q_OBJECT
public:
    explicit TFormProgress(QWidget *parent = nullptr);
    ~TFormProgress() override;

    QLabel *cxLabelName() const;
    QLabel *cxLabelCount() const;
    QPushButton *cxButtonCancel() const;
    QProgressBar *cxProgressBar() const;

    bool Cancelled() const;
    void SetCancelled(bool cancelled);
    // One step of the operation: bar position, name, count (no count text when 0 or less),
    // then pending events run. TIgnorExportException "Операция прервана пользователем" when
    // "Отмена" was pressed.
    void Step(int position, const QString &name, int count);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Fills core's wait-window hooks with the progress window: the first show makes it, the last
// hide frees it. The forms' registration installs it when no other window is installed. The
// main window stays enabled: questions asked during the operation are parented to it.
void InstallProgressWindow();
// The shown progress window; none while no long operation runs.
TFormProgress *ProgressWindow();
// A step on the shown window; nothing without one (apart from pending events running).
void ProgressWindowStep(int position, const QString &name, int count);
// The session's progress event on the window: the percent is the bar's position, the text the
// name and the position the count. The cancel flag is set before the step raises.
// (The signature is that of TProgressEvent of the sessions.)
std::function<void(QObject *sender, const QString &text, bool &cancel, int percent, int position)>
ProgressWindowEvent();

// While it lives the shown progress window steps aside (for a question), and comes back after.
class TProgressWindowAside
{
public:
    TProgressWindowAside();
    ~TProgressWindowAside();
    TProgressWindowAside(const TProgressWindowAside &) = delete;
    TProgressWindowAside &operator=(const TProgressWindowAside &) = delete;

private:
    bool m_hidden = false;
};
