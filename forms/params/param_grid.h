// The vertical-grid editor of a parameter set: one numbered row per parameter under categories.
#pragma once

#include "param_columns.h"

#include <QList>

class VerticalGrid;

// The value routines' view of a vertical grid: parameter i is the row RowOf(i) (-1 for none).
class TParamGridEditor : public TParamEditor
{
public:
    TParamGridEditor(VerticalGrid *grid, const QList<int> &rows) : m_grid(grid), m_rows(rows) {}
    TParamStyle Style() const override { return TParamStyle::Grid; }
    QVariant Value(int index) const override;
    void SetValue(int index, const QVariant &value) override;
    QString DisplayText(int index) const override;
    QString RowCaption(int index) const override;
    void SetRowError(int index, bool error) override;
    void FocusRow(int index) override;
    int RowOf(int index) const { return m_rows.value(index, -1); }

private:
    VerticalGrid *m_grid;
    QList<int> m_rows;
};

// Fills the grid: a constants list (TpdReportInfoConst items) is sorted by Task, IsGlobal and
// Weight and grouped under "1. Личные" and "2. Общие"; any other list goes under "Выберите
// значения фильтров". Category parameters make category rows; every other parameter a row
// captioned "<n>. <Name>" (with "*" when required) of its kind's editor. Answers the row of
// each parameter (the category row for kind 12). A constants list is reordered in set.
QList<int> BuildParamGrid(TParamSet &set, VerticalGrid *grid, const TParamHandlers &handlers);

// Enter on a row whose editor is a button edit presses its first button; true when taken.
bool ParamGridEnterKey(int key, VerticalGrid *grid);
// The parameter of the grid's focused row (the one whose NameEng is the row's name); -1 for none.
int FocusedParam(const TParamSet &set, VerticalGrid *grid);
// The grid's keys for the set: Delete and Backspace clear a reference-book choice
// (ClearParamChoice), Enter presses a button row's first button (ParamGridEnterKey).
void InstallParamGridKeys(TParamSet &set, VerticalGrid *grid, const std::function<TParamEditor *()> &editor);

// The grid's answer to a changed reference-book text of the focused row (kinds 2 and 7 with a
// five-part setting): the record the text names is looked up in the book; its ID goes into
// ParamIDs and its field into the row. When none matches, "<Name> <text> не найдена. Выбрать из
// справочника?" offers the book's chooser; the row is emptied either way. Changes made while a
// choice is running are ignored.
void TypeToFindParam(TParamSet &set, TParamGridEditor &editor, VerticalGrid *grid);
