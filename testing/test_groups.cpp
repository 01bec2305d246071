// Test groups of the merged test programs.
#include "test_groups.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstring>

namespace zelmar::testing {

// Lets a merged program run one group of its tests: the name is taken from the command line,
// looked up in the tab-separated list beside the executable, and the paths found there are
// compared with a test's own source file. The functions share no state; the caller hands the name
// and the paths from one to the next.
QString takeGroupArgument(int &argc, char **argv)
{
    QString group;
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        // A last "--group" with no value after it stays among the arguments; when the option is
        // repeated, the last name wins.
        if (std::strcmp(argv[i], "--group") == 0 && i + 1 < argc) {
            group = QString::fromLocal8Bit(argv[++i]);
            continue;
        }
        if (std::strncmp(argv[i], "--group=", 8) == 0) {
            group = QString::fromLocal8Bit(argv[i] + 8);
            continue;
        }
        argv[out++] = argv[i];
    }
    argc = out;
    // Keeps the null pointer that ends argv, now that the array may be shorter.
    argv[argc] = nullptr;
    return group;
}

bool groupSources(const char *argv0, const QString &group, QStringList *sources)
{
    // The running program itself, whatever the folder it was started from.
    QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (program.isEmpty())
        program = QFileInfo(QString::fromLocal8Bit(argv0)).absoluteFilePath();
    QFile list(program + QStringLiteral(".groups"));
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "no list of test groups %s\n", qPrintable(list.fileName()));
        return false;
    }
    while (!list.atEnd()) {
        const QStringList fields = QString::fromUtf8(list.readLine()).trimmed().split(QLatin1Char('\t'));
        // Field 0 is the group and the rest are its sources; the first line with that name wins.
        if (fields.value(0) == group) {
            *sources = fields.mid(1);
            return true;
        }
    }
    std::fprintf(stderr, "no test group %s in %s\n", qPrintable(group), qPrintable(list.fileName()));
    return false;
}

bool isGroupSource(const char *file, const QStringList &sources)
{
    // ccache names sources relative to the build folder ("../flow/tests/x.cpp"): what follows
    // the leading "./" and "../" must end the absolute path.
    QString tail = QString::fromLocal8Bit(file);
    while (tail.startsWith(QLatin1String("../")) || tail.startsWith(QLatin1String("./")))
        tail = tail.mid(tail.indexOf(QLatin1Char('/')) + 1);
    if (tail.isEmpty())
        return false;
    for (const QString &source : sources) {
        // The added slash keeps folder names whole: "flow/x.cpp" matches "/a/flow/x.cpp" but not
        // "/a/overflow/x.cpp".
        if (source == tail || source.endsWith(QLatin1Char('/') + tail))
            return true;
    }
    return false;
}

} // namespace zelmar::testing
