// The checks the finance desk's lists run on a row before the grid posts it.
#pragma once

#include <forms/lists/list_row_edit.h>

#include <core/model/fw.h>
#include <core/model/pd_list_dataset.h>

#include <QObject>

#include <functional>

// Whether the post writes the row: a new one, or a stored one with a changed field. A list
// edited in place enters the row its cursor lands on and posts it when the focus leaves; a row
// merely passed through is written by nobody, so a check of it (a code that older rows also
// hold, a question) would stop a user who only opened the list.
inline bool FinRowChanged(TPDListDataset *ds, TPDObject *row)
{
    return !row->HasID() || ds->State() == TPDListDataset::dsInsert || ds->IsModified() || row->GetModified();
}

// The check runs on a changed row only.
template <typename Row>
void FinCheckChangedRow(TFormBaseDBGrid *form, std::function<void(Row *)> check)
{
    TPDListDataset *ds = form->Dataset();
    ListCheckBeforePost<Row>(form, [ds, check](Row *row) {
        if (FinRowChanged(ds, row))
            check(row);
    });
}

// A coded book's code check, which its base runs on every post, run on a changed row only.
template <typename Row>
void FinCheckCodeOfChangedRows(TFormBaseDBGrid *form)
{
    QObject::disconnect(form->Dataset(), &TPDListDataset::beforePost, form, nullptr);
    FinCheckChangedRow<Row>(form, [](Row *row) { row->CheckKod(); });
}
