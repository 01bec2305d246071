// Helpers of the widget tests.
#include "widget_test.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTest>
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

// The Qt Test function (and data row) running now; empty outside Qt Test.
QByteArray currentTestCase()
{
    const char *function = QTest::currentTestFunction();
    const char *tag = QTest::currentDataTag();
    return QByteArray(function ? function : "") + '/' + QByteArray(tag ? tag : "");
}

// An answer belongs to the test function that asked for it: a window of a later test function
// is never answered by it (its captures are gone by then), however long its time-out.
void poll(std::shared_ptr<std::function<void(QWidget *)>> answer, std::shared_ptr<QElapsedTimer> clock, int timeoutMs,
          const QByteArray &testCase)
{
    QTimer::singleShot(5, qApp, [answer, clock, timeoutMs, testCase] {
        if (currentTestCase() != testCase)
            return;
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            (*answer)(modal);
            return;
        }
        if (clock->elapsed() < timeoutMs)
            poll(answer, clock, timeoutMs, testCase);
    });
}

} // namespace

void answerModal(std::function<void(QWidget *modal)> answer, int timeoutMs)
{
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    poll(std::make_shared<std::function<void(QWidget *)>>(std::move(answer)), clock, timeoutMs, currentTestCase());
}

} // namespace zelmar::testing
