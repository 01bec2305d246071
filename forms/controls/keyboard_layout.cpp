// Keyboard layouts of the edit controls.
#include "keyboard_layout.h"

namespace {

// Keeps one program-wide layout service and one saved layout name in function-local statics.
// current() returns a reference to the service pointer itself, so the setter can replace it; null
// selects the do-nothing service, so KeyboardLayouts() has an object to return.
class NoKeyboardLayouts : public KeyboardLayoutService
{
public:
    QString ActiveLayout() const override { return QString(); }
    void ActivateLayout(const QString &) override {}
};

KeyboardLayoutService *noLayouts()
{
    static NoKeyboardLayouts none;
    return &none;
}

KeyboardLayoutService *&current()
{
    static KeyboardLayoutService *service = noLayouts();
    return service;
}

} // namespace

KeyboardLayoutService::~KeyboardLayoutService() = default;

KeyboardLayoutService &KeyboardLayouts()
{
    return *current();
}

void SetKeyboardLayoutService(KeyboardLayoutService *service)
{
    current() = service ? service : noLayouts();
}

QString &SavedKeyboardLayout()
{
    static QString layout;
    return layout;
}
