// zelmar3x: the client.
#include "zelmar_main.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    return Zelmar3xMain(QApplication::arguments());
}
