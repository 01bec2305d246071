// zelmar3x: the client.
#include "zelmar_main.h"

#include <QApplication>

// Lets PrepareConsolePlatform see the arguments before QApplication exists, then runs
// Zelmar3xMain.
int main(int argc, char **argv)
{
    PrepareConsolePlatform(argc, argv);
    QApplication app(argc, argv);
    return Zelmar3xMain(QApplication::arguments());
}
