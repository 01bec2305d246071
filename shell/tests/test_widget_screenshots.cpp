// Screenshots of the widget tests: a screenshot that is not written fails the test that asked
// for it.
#include <testing/widget_test.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>

namespace {

using zelmar::testing::saveScreenshot;

// The screenshots go below the folder for the time of a case.
class ScreenshotFolder
{
public:
    // The members are initialised before the body runs, so the old value is read before it is
    // overwritten.
    explicit ScreenshotFolder(const QString &folder)
        : m_before(qgetenv("ZELMAR_BINARY_DIR"))
        , m_had(qEnvironmentVariableIsSet("ZELMAR_BINARY_DIR"))
    {
        qputenv("ZELMAR_BINARY_DIR", folder.toUtf8());
    }
    ~ScreenshotFolder()
    {
        if (m_had)
            qputenv("ZELMAR_BINARY_DIR", m_before);
        else
            qunsetenv("ZELMAR_BINARY_DIR");
    }

private:
    QByteArray m_before;
    // qgetenv() gives an empty array for an unset variable as well as for an empty one, so this
    // flag decides between restoring and unsetting.
    bool m_had;
};

TEST(WidgetScreenshots, aSavedScreenshotIsThereAtTheWidgetsSize)
{
    QTemporaryDir dir;
    // Declared after the directory, so the variable is restored before the directory is deleted.
    ScreenshotFolder folder(dir.path());
    QLabel label(QStringLiteral("Снимок"));
    label.resize(120, 30);
    const QString path = saveScreenshot(&label, QStringLiteral("label"));
    EXPECT_EQ(path, dir.path() + QStringLiteral("/screenshots/label.png"));
    EXPECT_EQ(QImage(path).size(), QSize(120, 30));
}

TEST(WidgetScreenshots, aScreenshotThatCannotBeWrittenFailsTheTest)
{
    QTemporaryDir dir;
    // a file where the folder of the screenshots would be
    QFile blocker(dir.path() + QStringLiteral("/screenshots"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ScreenshotFolder folder(dir.path());
    QLabel label(QStringLiteral("Снимок"));
    label.resize(120, 30);
    // A non-empty start value, so the empty path checked below must come from the call.
    QString path = QStringLiteral("unchanged");
    // The macro catches the failure raised inside and passes only if there is exactly one,
    // non-fatal and with this text.
    EXPECT_NONFATAL_FAILURE(path = saveScreenshot(&label, QStringLiteral("lost")), "the screenshot lost was not saved");
    EXPECT_TRUE(path.isEmpty());
}

TEST(WidgetScreenshots, aWidgetWithNothingToDrawFailsTheTest)
{
    QTemporaryDir dir;
    ScreenshotFolder folder(dir.path());
    QLabel label;
    label.resize(0, 0);
    QString path = QStringLiteral("unchanged");
    EXPECT_NONFATAL_FAILURE(path = saveScreenshot(&label, QStringLiteral("empty")), "the screenshot empty was not saved");
    EXPECT_TRUE(path.isEmpty());
    // The failure must not leave an empty image file behind either.
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/screenshots/empty.png")));
}

} // namespace
