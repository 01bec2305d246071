// Helpers of the widget tests.
#include "widget_test.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace zelmar::testing {

QString saveScreenshot(QWidget *widget, const QString &name)
{
    const QString root = qEnvironmentVariable("ZELMAR_BINARY_DIR", QDir::currentPath());
    const QString folder = root + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    QApplication::processEvents();
    const QString path = folder + u'/' + name + QStringLiteral(".png");
    widget->grab().save(path);
    return path;
}

namespace {

void poll(std::shared_ptr<std::function<void(QWidget *)>> answer, std::shared_ptr<QElapsedTimer> clock, int timeoutMs)
{
    QTimer::singleShot(5, qApp, [answer, clock, timeoutMs] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            (*answer)(modal);
            return;
        }
        if (clock->elapsed() < timeoutMs)
            poll(answer, clock, timeoutMs);
    });
}

} // namespace

void answerModal(std::function<void(QWidget *modal)> answer, int timeoutMs)
{
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    poll(std::make_shared<std::function<void(QWidget *)>>(std::move(answer)), clock, timeoutMs);
}

} // namespace zelmar::testing
