// The positioned-controls editor of a parameter set: a label and an editor control per parameter
// at the coordinates of its definition line, and the value routines' view of those controls.
#pragma once

#include "param_columns.h"

#include <QList>

#include <functional>

class QKeyEvent;
class QWidget;

// The value routines' view of the controls: parameter i is control i. Dates and times are the
// typed texts ("" while nothing is typed), ticks the check state, choices the item's text.
class TParamControlsEditor : public TParamEditor
{
public:
    explicit TParamControlsEditor(const QList<QWidget *> *controls) : m_controls(controls) {}
    TParamStyle Style() const override { return TParamStyle::Controls; }
    QVariant Value(int index) const override;
    void SetValue(int index, const QVariant &value) override;
    bool Tick(int index) const override;
    void SetTick(int index, bool checked) override;
    QString RowCaption(int index) const override;
    void FocusRow(int index) override;

private:
    QWidget *control(int index) const;
    const QList<QWidget *> *m_controls;
};

// The caption label built beside a control.
QWidget *ParamControlLabel(const QWidget *control);

// The key handler of the reference-book and file controls (kinds 2, 7 and 8): answers true when
// it took the key.
using TParamKeyHandler = std::function<bool(int param, QKeyEvent *event)>;

// Appends one control per parameter to controls (tag = the parameter's position), each at the
// definition's Left/Top/Width with its Hint, and a label at LeftLabel, Top + 7. A definition that
// is not a report line (no coordinates) is stacked 25 px under the previous one. Kinds 2, 7 and
// 8 call the handlers from their buttons and the key handler from their keys. Answers the
// largest Top.
int BuildParamControls(QList<QWidget *> &controls, TParamSet &set, QWidget *frame, const TParamHandlers &handlers,
    const TParamKeyHandler &keyHandler);

// The positioned controls' own keys of a reference-book or file control: Delete and Backspace
// clear the choice (kind 7 empties the list, the others reset the id to "0") and the text;
// Enter and Alt+Down press the first button.
bool ParamControlKey(TParamSet &set, const QList<QWidget *> &controls, int param, QKeyEvent *event);

