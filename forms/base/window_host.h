// The window host: the main window that owns every dialog and list form, and its MDI area.
#pragma once

class QMainWindow;
class QMdiArea;
class QWidget;

// The shell sets its main window and area at start; tests set a QMainWindow with a QMdiArea.
// Both are empty until then, and again when the main window goes.
void SetWindowHost(QMainWindow *mainWindow, QMdiArea *area);
QMainWindow *WindowHostMainWindow();
QMdiArea *WindowHostArea();
// The owner of a new dialog or list form: the given one, else the main window.
QWidget *WindowHostOwner(QWidget *owner = nullptr);
