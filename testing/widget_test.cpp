// Helpers of the widget tests.
#include "widget_test.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace zelmar::testing {

namespace {

// A failure of the test running now: the GoogleTest case or the Qt Test function.
void failRunningTest(const QString &message)
{
    if (::testing::UnitTest::GetInstance()->current_test_info())
        ADD_FAILURE() << message.toStdString();
    else if (QTest::currentTestFunction())
        QTest::qFail(qPrintable(message), __FILE__, __LINE__);
    else
        qWarning("%s", qPrintable(message));
}

} // namespace

QString saveScreenshot(QWidget *widget, const QString &name)
{
    const QString root = qEnvironmentVariable("ZELMAR_BINARY_DIR", QDir::currentPath());
    const QString folder = root + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    QApplication::processEvents();
    const QString path = folder + u'/' + name + QStringLiteral(".png");
    const QImage image = widget->grab().toImage();
    if (image.isNull() || !image.save(path)) {
        failRunningTest(QStringLiteral("the screenshot %1 was not saved as %2").arg(name, path));
        return QString();
    }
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
