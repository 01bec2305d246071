// Entry of the road test: GoogleTest on a QCoreApplication, as the importers run, so that no
// part of the road can need a widget.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>

#include <ctime>

int main(int argc, char **argv)
{
    // The test environment of the other test programs; values already set by the caller win.
    for (const QByteArray &line : QByteArray(ZELMAR_TEST_ENV_TEXT).split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0 && !qEnvironmentVariableIsSet(line.left(eq).constData()))
            qputenv(line.left(eq).constData(), line.mid(eq + 1));
    }
    tzset();
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sales_road_tests"));
    return RUN_ALL_TESTS();
}
