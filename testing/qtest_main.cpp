// Entry of every Qt Test program: runs the test objects registered by QTEST_MAIN (see
// testing/qtest_register.h), those of the group named by "--group NAME" or else all of them, each
// as Qt's own main does, and answers the number of failed test functions.
#include "testing/qtest_register.h"
#include "testing/test_groups.h"

#include <QApplication>
#include <QObject>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace zelmar::testing {

namespace {

struct QtTestEntry
{
    const char *name;
    const char *file;
    const char *buildDir;
    void (*initMain)();
    QObject *(*create)();
};

std::vector<QtTestEntry> &qtTestEntries()
{
    static std::vector<QtTestEntry> entries;
    return entries;
}

} // namespace

bool registerQtTest(const char *name, const char *file, const char *buildDir, void (*initMain)(),
    QObject *(*create)())
{
    qtTestEntries().push_back({name, file, buildDir, initMain, create});
    return true;
}

} // namespace zelmar::testing

int main(int argc, char **argv)
{
    using zelmar::testing::QtTestEntry;
    const QString group = zelmar::testing::takeGroupArgument(argc, argv);
    std::vector<QtTestEntry> chosen;
    if (group.isEmpty()) {
        chosen = zelmar::testing::qtTestEntries();
        std::sort(chosen.begin(), chosen.end(), [](const QtTestEntry &a, const QtTestEntry &b) {
            return std::strcmp(a.name, b.name) < 0;
        });
    } else {
        QStringList sources;
        if (!zelmar::testing::groupSources(argv[0], group, &sources))
            return 1;
        for (const QtTestEntry &entry : zelmar::testing::qtTestEntries()) {
            if (zelmar::testing::isGroupSource(entry.file, sources))
                chosen.push_back(entry);
        }
        if (chosen.empty()) {
            std::fprintf(stderr, "test group %s has no test object in this program\n", qPrintable(group));
            return 1;
        }
    }
    for (const QtTestEntry &entry : chosen)
        entry.initMain();
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    // The group's name is the program's name it had on its own (settings, temporary folders).
    if (!group.isEmpty())
        QCoreApplication::setApplicationName(group);
    int failures = 0;
    for (const QtTestEntry &entry : chosen) {
        std::unique_ptr<QObject> object(entry.create());
        if (entry.buildDir)
            QTest::setMainSourcePath(entry.file, entry.buildDir);
        else
            QTest::setMainSourcePath(entry.file);
        failures += QTest::qExec(object.get(), argc, argv);
    }
    return failures;
}
