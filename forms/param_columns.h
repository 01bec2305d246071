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

// One line per parameter, its caption the parameter's Name and its value cell of the
// parameter's kind; kind-9 lines list the book's distinct names (their ids go into the
// parameter's ParamObjects entry). The handlers are called from the cells.
void BuildParamColumns(TParamSet &set, TParamStrip *strip, const TParamHandlers &handlers);
