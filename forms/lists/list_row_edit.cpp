/*
 * Routes clicks on a grid's button cells to choosers by the column's field, and lets a chooser put
 * a picked book record into the dataset's current row.
 */
#include "list_row_edit.h"

#include <forms/grid/data_grid.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/lists/nsi_select.h>

void ListChooseInto(TFormBaseDBGrid *form, int book, const QString &idField,
    const QString &shownField, bool readOnly)
{
    TPDListDataset *ds = form->Dataset();
    if (form->ListReadOnly() || !ds->Active() || !ds->GetCurrentObject())
        return;
    SelectNsiIntoField(ds, book, idField, readOnly, QString(), QString(), -100, shownField);
}

void ListOnButtons(TFormBaseDBGrid *form, const std::function<void(const QString &field)> &choose)
{
    DataGrid *grid = form->DBGrid();
    QObject::connect(grid, &DataGrid::buttonClicked, form, [grid, choose](int column, int, int) {
        const QString field = grid->column(column).fieldName;
        // Guarded because Qt does not support exceptions leaving a slot.
        RunGuarded([&] { choose(field); });
    });
}

void ListOnButtons(
    TFormBaseDBGrid *form, const QList<std::pair<QString, std::function<void()>>> &choosers)
{
    ListOnButtons(form, [choosers](const QString &field) {
        // The loop does not stop at a match: a field named twice runs both choosers in list order,
        // an unnamed one runs nothing.
        for (const auto &[name, choose] : choosers)
            if (field == name)
                choose();
    });
}
