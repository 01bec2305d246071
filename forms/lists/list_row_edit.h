// What the lists edited in place share: the choosers behind a row's button cells and the check
// of a row before the grid posts it.
#pragma once

#include <forms/lists/form_base_db_grid.h>

#include <core/base/fw_exceptions.h>
#include <core/model/pd_list_dataset.h>

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <utility>

// Chooses a record of the book (a tree-node number) into the id field of the current row; a
// read-only list, or one without a current row, chooses nothing.
void ListChooseInto(TFormBaseDBGrid *form, int book, const QString &idField,
    const QString &shownField, bool readOnly = false);

// The grid's button clicks run the chooser with the field of their column; its failure is shown.
void ListOnButtons(TFormBaseDBGrid *form, const std::function<void(const QString &field)> &choose);
// The same by field: each named field's chooser.
void ListOnButtons(
    TFormBaseDBGrid *form, const QList<std::pair<QString, std::function<void()>>> &choosers);

// A check of the row about to be posted: its refusal is shown and the row stays in editing.
template <typename Row>
void ListCheckBeforePost(TFormBaseDBGrid *form, std::function<void(Row *)> check)
{
    TPDListDataset *ds = form->Dataset();
    QObject::connect(ds, &TPDListDataset::beforePost, form, [ds, check] {
        auto *row = qobject_cast<Row *>(ds->GetCurrentObject());
        if (row && !RunGuarded([row, &check] { check(row); }))
            ds->AbortOperation();
    });
}
