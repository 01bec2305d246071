// What the root form needs of a button edit to handle its keys.
#pragma once

#include <QKeySequence>

class QKeyEvent;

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
