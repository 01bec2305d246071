// The progress window of long operations and the wait-window hooks it fills.
#include "form_progress.h"

#include <core/base/fw_exceptions.h>
#include <core/system/sys_common.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Holds the one progress window that the hooks, ProgressWindow and the step functions share. The
// QPointer becomes null by itself when the window is deleted, so a lookup after that finds no
// window instead of a dangling pointer.
QPointer<TFormProgress> &progressWindowSlot()
{
    static QPointer<TFormProgress> window;
    return window;
}

// The animation of the original is a file-copy loop; a busy bar stands for it.
QProgressBar *makeProgressAnimation(QWidget *parent)
{
    auto *busy = new QProgressBar(parent);
    busy->setObjectName(QStringLiteral("Animate"));
    // A range of 0 to 0 makes Qt draw a moving busy indicator, so no value ever has to be set.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setMaximumHeight(12);
    return busy;
}

} // namespace

struct TFormProgress::Private
{
    QLabel *name = nullptr;
    QLabel *count = nullptr;
    QPushButton *cancel = nullptr;
    QProgressBar *bar = nullptr;
    // Raised by a click on the button and read in Step; it stays raised until SetCancelled(false)
    // or the end of the window.
    bool cancelled = false;
};

TFormProgress::TFormProgress(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("FormProgress"));
    setWindowTitle(QStringLiteral("Подождите идет выполнение операции"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(makeProgressAnimation(this));
    auto *row = new QHBoxLayout;
    d->name = new QLabel(this);
    d->name->setObjectName(QStringLiteral("cxLabelName"));
    d->count = new QLabel(this);
    d->count->setObjectName(QStringLiteral("cxLabelCount"));
    d->cancel = new QPushButton(QStringLiteral("Отмена"), this);
    d->cancel->setObjectName(QStringLiteral("cxButtonCancel"));
    d->cancel->setToolTip(QStringLiteral("Отмена"));
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter would then cancel the
    // operation.
    d->cancel->setAutoDefault(false);
    row->addWidget(d->name, 1);
    row->addWidget(d->count);
    row->addWidget(d->cancel);
    layout->addLayout(row);
    auto *caption = new QLabel(QStringLiteral("Выполнение"), this);
    layout->addWidget(caption);
    d->bar = new QProgressBar(this);
    d->bar->setObjectName(QStringLiteral("cxProgressBar"));
    d->bar->setRange(0, 100);
    d->bar->setValue(0);
    layout->addWidget(d->bar);
    // The click only leaves a mark. The exception comes from Step, in the call stack of the
    // running operation, not from inside a Qt slot.
    connect(d->cancel, &QPushButton::clicked, this, [this] { d->cancelled = true; });
    resize(449, 126);
    // bottom-left of the work area
    if (QScreen *screen = QApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // With a work area from 0 and 1040 high, a window 126 high goes to y = 914.
        move(screen->geometry().left(), area.top() + area.height() - frameGeometry().height());
    }
}

TFormProgress::~TFormProgress() = default;

QLabel *TFormProgress::cxLabelName() const { return d->name; }
QLabel *TFormProgress::cxLabelCount() const { return d->count; }
QPushButton *TFormProgress::cxButtonCancel() const { return d->cancel; }
QProgressBar *TFormProgress::cxProgressBar() const { return d->bar; }
bool TFormProgress::Cancelled() const { return d->cancelled; }
void TFormProgress::SetCancelled(bool cancelled) { d->cancelled = cancelled; }

// The position is clamped to the bar's range, so 130 shows as 100; a count of 0 or less leaves its
// label blank.
void TFormProgress::Step(int position, const QString &name, int count)
{
    d->bar->setValue(qBound(d->bar->minimum(), position, d->bar->maximum()));
    d->name->setText(name);
    d->count->setText(count > 0 ? QString::number(count) : QString());
    // Repaints the window and delivers a waiting click, so it has to run before the flag is
    // tested.
    QApplication::processEvents();
    if (d->cancelled)
        throw TIgnorExportException(QStringLiteral("Операция прервана пользователем"));
}

void InstallProgressWindow()
{
    WaitWindowHooks().show = [](const QString &caption) {
        // a console run has no windows
        if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
            return;
        QPointer<TFormProgress> &window = progressWindowSlot();
        // The window has no parent, so the hide hook must delete it. A second show without a hide
        // keeps the same window and changes its caption.
        if (!window)
            window = new TFormProgress;
        window->setWindowTitle(caption);
        window->show();
        window->raise();
    };
    WaitWindowHooks().hide = [] {
        // Deleting null does nothing, so a hide without a show is harmless; the next show builds a
        // new window with the flag down.
        delete progressWindowSlot().data();
    };
}

TFormProgress *ProgressWindow()
{
    return progressWindowSlot().data();
}

void ProgressWindowStep(int position, const QString &name, int count)
{
    if (TFormProgress *window = ProgressWindow())
        window->Step(position, name, count);
    else
        QApplication::processEvents();
}

std::function<void(QObject *, const QString &, bool &, int, int)> ProgressWindowEvent()
{
    return [](QObject *, const QString &text, bool &cancel, int percent, int position) {
        TFormProgress *window = ProgressWindow();
        // The caller's flag is set before the step because Step throws once the window is
        // cancelled; otherwise it keeps its value.
        if (window && window->Cancelled())
            cancel = true;
        // The percent moves the bar, while the position becomes the number in the count label.
        ProgressWindowStep(percent, text, position);
    };
}

TProgressWindowAside::TProgressWindowAside()
{
    // Only a visible window is hidden and remembered, so a nested object leaves the showing again
    // to the outer one.
    if (TFormProgress *window = ProgressWindow(); window && window->isVisible()) {
        window->hide();
        m_hidden = true;
    }
}

TProgressWindowAside::~TProgressWindowAside()
{
    // The window is looked up again, as the hide hook may have deleted it in the meantime.
    if (m_hidden)
        if (TFormProgress *window = ProgressWindow())
            window->show();
}
