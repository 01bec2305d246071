// What several aviation list windows share: linked entries seen by administrators only, and the
// check of codes that must be Latin.
#pragma once

#include <QString>

class TFormBaseDBGrid;

// Appends " and link_id is null" for users outside "ADMINISTRATORS".
void AppendLinkedFilter(QString &text);
// The "ID" and "LinkID" columns are shown and reached by Tab for administrators only.
void ShowLinkColumns(TFormBaseDBGrid *form);
// The "LinkID" column's button chooses an entry of the same window class on "id".
void UseLinkChooser(TFormBaseDBGrid *form);
// Whether the text holds a Cyrillic capital А to Я (Ё is outside that range and passes).
bool ContainsCyrillicCapital(const QString &text);

#include <core/model/pd_list_dataset.h>

#include <QVariant>

// Puts the dataset's current row into editing.
inline void EditRow(TPDListDataset *ds)
{
    if (ds->State() == TPDListDataset::dsBrowse)
        ds->Edit();
}

// The navigation-tree numbers of the books the aviation windows choose from.
namespace avia_books {
constexpr int Org = 6001;
constexpr int City = 6028;
constexpr int Airport = 6029;
constexpr int TypeVS = 7001;
constexpr int Board = 7002;
constexpr int FlightType = 7008;
constexpr int DirectionType = 7009;
constexpr int Route = 7010;
constexpr int Region = 7143;
} // namespace avia_books

// The chosen value's first element (a chooser on several keys answers an array).
inline QVariant FirstChosen(const QVariant &value)
{
    const QVariantList list = value.toList();
    return list.isEmpty() ? value : list.first();
}
