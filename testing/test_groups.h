// Test groups of the merged test programs: each folder's tests are one GoogleTest and one Qt Test
// program, and CTest runs each group (what used to be a program of its own) as
// "<program> --group <name>". The build writes the sources of every group into
// "<program>.groups" beside the program (see cmake/Zelmar.cmake).
#pragma once

#include <QString>
#include <QStringList>

namespace zelmar::testing {

// Takes "--group NAME" (or "--group=NAME") out of the arguments; empty when not given.
QString takeGroupArgument(int &argc, char **argv);

// The source files of the group, from the list beside the running program. Writes the reason to
// standard error and answers false when the list or the group is missing.
bool groupSources(const char *argv0, const QString &group, QStringList *sources);

// Whether a test's source file (as the compiler named it: absolute, or relative to the build
// folder) is one of the group's sources (absolute paths).
bool isGroupSource(const char *file, const QStringList &sources);

} // namespace zelmar::testing
