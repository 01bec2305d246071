// Entry of every GoogleTest program: the test environment, then a Qt application on the
// offscreen platform.
#include <QApplication>
#include <QByteArray>
#include <gtest/gtest.h>

#include <ctime>

int main(int argc, char **argv)
{
    // The one place that sets the test environment (the list lives in cmake/Zelmar.cmake);
    // values already set by the caller win.
    for (const QByteArray &line : QByteArray(ZELMAR_TEST_ENV_TEXT).split('\n')) {
        const int eq = line.indexOf('=');
        if (eq <= 0)
            continue;
        const QByteArray name = line.left(eq);
        if (!qEnvironmentVariableIsSet(name.constData()))
            qputenv(name.constData(), line.mid(eq + 1));
    }
    tzset();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
