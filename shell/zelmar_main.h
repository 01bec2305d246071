// The start-up of the client zelmar3x as one call, so that the program and its tests run the same.
#pragma once

#include <QStringList>

// Runs the client on the arguments of its command line (the first one the program's name):
// reads the options, registers every library and installs the hooks the libraries leave to the
// program, logs the user in (making the demo database on its first use), shows the main window
// and runs the message loop until the main window closes. Answers the exit code; an error is
// shown (in a console run written to standard error) and answers 1. Needs the application
// object.
int Zelmar3xMain(const QStringList &arguments);

// Called before the application object exists: a console run (--user, --exit-when-shown) on a
// machine without a display uses the offscreen platform, since it shows nothing to anyone.
void PrepareConsolePlatform(int argc, char **argv);
