// Keyboard layouts of the edit controls: the service that reads and activates them, and the
// one saved layout the controls share.
#pragma once

#include <QString>

// Reads and activates the keyboard layout of the user-interface thread. Layouts are named by
// their identifiers ("00000409" is US English). Linux has no per-thread layout an application
// may switch, so the default service does nothing; tests install a recording one.
class KeyboardLayoutService
{
public:
    virtual ~KeyboardLayoutService();
    virtual QString ActiveLayout() const = 0;
    virtual void ActivateLayout(const QString &layout) = 0;
};

// The US English layout the controls switch to.
inline constexpr const char *UsEnglishLayout = "00000409";

// The current service; the no-op one unless another was installed.
KeyboardLayoutService &KeyboardLayouts();
// Installs a service (not owned); null restores the no-op one.
void SetKeyboardLayoutService(KeyboardLayoutService *service);
// The layout saved by the last switch to English (empty at start), restored on exit.
QString &SavedKeyboardLayout();
