// The column-strip editor of a parameter set: building its lines and reading them back.
#pragma once

#include "param_objects.h"

#include <Qt>

#include <functional>

class QWidget;
class TDMSession;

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

// --- choosing the values of reference-book and file parameters ----------------------------------

// The single choice of a kind-2 parameter in the book of its Setting (2 to 5 parts in the
// vertical grid, 2 to 4 in the column strip, 2 or 3 with positioned controls, else "Неверная
// настройка <setting>"): the chosen record's id goes into ParamIDs and its field value into the
// editor ("ПУСТО" in the vertical grid for an empty value). True when a record was chosen.
bool ChooseParamRecord(TParamEditor &editor, TParamSet &set, int index);
// The multi choice of a kind-7 parameter: button 0 chooses in the book and adds every record not
// yet listed; button 1 opens the chosen-values form "Выбор значений" over the listed records. The
// editor then shows the listed records' values.
void ChooseParamRecords(TParamEditor &editor, int button, TParamSet &set, int index, TDMSession *session);
// Puts a picked file name into the parameter's editor.
void PickParamFile(TParamEditor &editor, int index, const QString &fileName);
// Delete and Backspace on a reference-book parameter (kinds 2 and 7; with positioned controls also
// 8): kind 7 empties the listed records, the others set their id to "0"; the value is emptied.
// With positioned controls Enter, or Down with Alt, presses the control's first button
// (pressButton). True when the key was taken.
bool ClearParamChoice(int key, Qt::KeyboardModifiers modifiers, TParamSet &set, TParamEditor &editor, int index,
                      const std::function<void()> &pressButton = {});
// Runs the handler on the key presses of a widget before the widget's own handling (a taken key
// goes no further; a failure is reported and takes the key).
void InstallParamKeyHandler(QWidget *target, const std::function<bool(int key, Qt::KeyboardModifiers modifiers)> &handler);
// The strip's Delete and Backspace on a reference-book line (ClearParamChoice).
void InstallParamStripKeys(TParamSet &set, TParamStrip *strip, const std::function<TParamEditor *()> &editor);
// The holder's open-file dialog (a file name, empty on cancel); tests replace it.
std::function<QString(QWidget *parent)> &ParamFileDialog();
// Handlers that run the choosers above on the editor the function answers when a button is
// pressed (the editor is made after the rows), then the change handler.
TParamHandlers ParamChoiceHandlers(TParamSet &set, const std::function<TParamEditor *()> &editor,
                                   const std::function<void()> &changed = {});

// One line per parameter, its caption the parameter's Name and its value cell of the
// parameter's kind; kind-9 lines list the book's distinct names (their ids go into the
// parameter's ParamObjects entry). The handlers are called from the cells.
void BuildParamColumns(TParamSet &set, TParamStrip *strip, const TParamHandlers &handlers);
