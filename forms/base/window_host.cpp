// The window host hook.
#include "window_host.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>

namespace {

// Holds the program's one main window and MDI area for the functions below, as guarded pointers
// that read back as null once the widget is destroyed.
struct THost
{
    QPointer<QMainWindow> mainWindow;
    QPointer<QMdiArea> area;
};

THost &host()
{
    static THost h;
    return h;
}

} // namespace

void SetWindowHost(QMainWindow *mainWindow, QMdiArea *area)
{
    host().mainWindow = mainWindow;
    host().area = area;
}

QMainWindow *WindowHostMainWindow()
{
    return host().mainWindow;
}

QMdiArea *WindowHostArea()
{
    return host().area;
}

QWidget *WindowHostOwner(QWidget *owner)
{
    // Answers null when neither exists.
    return owner ? owner : host().mainWindow.data();
}
