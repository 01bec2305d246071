// Balloon notices of the program's tray icon, behind a notifier that the main window sets.
#pragma once

#include <QString>

#include <functional>

// The icon of a balloon notice (the order of QSystemTrayIcon's message icons).
enum class TBalloonIcon { None = 0, Info = 1, Warning = 2, Error = 3 };

// Shows a notice: (title, text, icon, milliseconds on screen).
using TTrayHintNotifier = std::function<void(const QString &title, const QString &text, TBalloonIcon icon, int msecs)>;

// Installs the notifier (the main window, once its tray icon exists; tests) and returns the
// previous one; an empty notifier means there is no tray icon.
TTrayHintNotifier SetTrayHintNotifier(TTrayHintNotifier notifier);
// Shows a balloon notice for 20 seconds when there is a tray icon; otherwise does nothing.
void ShowTrayHint(const QString &title, const QString &text, TBalloonIcon icon);

// What a click on a balloon does (the shell reads the announced message); returns the previous
// handler, an empty one means a click does nothing.
using TTrayHintClickHandler = std::function<void()>;
TTrayHintClickHandler SetTrayHintClickHandler(TTrayHintClickHandler handler);
// Called by whoever shows the balloons when the user clicks one.
void TrayHintClicked();
