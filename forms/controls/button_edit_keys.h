// What the root form needs of a button edit to handle its keys.
#pragma once

#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

// Implemented by the button edits of both editor generations: the form runs the edit's button
// action on its shortcut and hands Delete to the edit's own key handling.
class IButtonEditKeys
{
public:
    virtual ~IButtonEditKeys() = default;
    // Whether the edit shows any button.
    virtual bool HasEditButtons() const = 0;
    // The key combination that presses the button (empty when none).
    virtual QKeySequence ButtonShortCut() const = 0;
    // Runs the action of the edit's button.
    virtual void PressEditButton() = 0;
    // The edit's own handling of Delete.
    virtual void EditKeyDown(QKeyEvent *event) = 0;
};

// The button edit the focused widget belongs to, looked for up to (not including) `stop`.
inline IButtonEditKeys *FocusedButtonEdit(QWidget *focus, QWidget *stop)
{
    for (QWidget *p = focus; p && p != stop; p = p->parentWidget())
        if (auto *edit = dynamic_cast<IButtonEditKeys *>(p))
            return edit;
    return nullptr;
}

// Whether the key pressed, with its shift state, is the shortcut of the edit's button (and the
// edit shows a button).
inline bool IsButtonEditShortcut(IButtonEditKeys *edit, const QKeyEvent *event)
{
    const QKeySequence shortcut = edit->ButtonShortCut();
    const QKeyCombination pressed(event->modifiers() & ~Qt::KeypadModifier, Qt::Key(event->key()));
    return edit->HasEditButtons() && !shortcut.isEmpty() && shortcut[0] == pressed;
}
