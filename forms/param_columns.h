// The column-strip editor of a parameter set: building its lines and reading them back.
#pragma once

#include "param_objects.h"

#include <functional>

class TParamStrip;

// The holder's handlers of a parameter editor.
struct TParamHandlers
{
    std::function<void()> Changed;
    std::function<void(int param)> SingleChoice;
    std::function<void(int param, int button)> MultiChoice;
    std::function<void(int param)> FilePick;
};

// The value routines' view of a column strip: parameter i is line i.
class TParamStripEditor : public TParamEditor
{
public:
    explicit TParamStripEditor(TParamStrip *strip) : m_strip(strip) {}
    TParamStyle Style() const override { return TParamStyle::Strip; }
    QVariant Value(int index) const override;
    void SetValue(int index, const QVariant &value) override;
    QString RowCaption(int index) const override;
    void FocusRow(int index) override;

private:
    TParamStrip *m_strip;
};

// Calls the holder's handler of a button of parameter i: single choice (kind 2), multi choice
// (kind 7), file pick (kinds 8 and 11).
void ParamButtonClicked(const TParamSet &set, int param, int button, const TParamHandlers &handlers);
// Fills the drop-down items of a kind-9 parameter and their ids (ParamObjects) from the book.
QStringList LoadParamDropDown(TParamSet &set, int param);

// One line per parameter, its caption the parameter's Name and its value cell of the
// parameter's kind; kind-9 lines list the book's distinct names (their ids go into the
// parameter's ParamObjects entry). The handlers are called from the cells.
void BuildParamColumns(TParamSet &set, TParamStrip *strip, const TParamHandlers &handlers);
