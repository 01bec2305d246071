// What the airline-side windows share: the books they choose from, banded grid columns, the
// labelled head edits of their dialogs and the check that the organisations book is there.
#pragma once

#include <forms/grid/grid_types.h>

#include <QString>
#include <QStringList>

class DataGrid;
class QWidget;
class TFormBaseDB;

// The navigation-tree numbers of the airline-side windows and of the books they use.
namespace scs_avia_books {
constexpr int Org = 6001;
constexpr int Currency = 6009;
constexpr int FinanceContract = 12003;
constexpr int Contracts = 13051;
constexpr int Schedule = 13052;
constexpr int Invoices = 13053;
constexpr int Certificates = 13054;
constexpr int PrintedCertificate = 13056;
} // namespace scs_avia_books

// The module name the airline-side windows report.
inline QString ScsAviaModuleName()
{
    return QStringLiteral("scs_avia_.bpl");
}

// A read-only column of the field (a property path where it has a dot) under the band (none for
// -1); answers its index.
int AddScsColumn(DataGrid *grid, const QString &field, const QString &caption, GridColumnKind kind, int width,
                 int band = -1, bool readOnly = true);
// The columns of these fields moved under the band (fields the grid lacks are passed over).
void PutColumnsInBand(DataGrid *grid, int band, const QStringList &fields);
// Every column without a band goes under the band.
void PutRestInBand(DataGrid *grid, int band);

// Fails with "Не могу найти справочник организаций - 6001" (shown as an error box by the slot
// edge) when the navigation tree has no organisations book.
void RequireOrgBook();

// Drops the exit handlers of the form's data-aware edits: a dialog being destroyed loses the
// focus, and its handlers must not run on the half-destroyed form.
void ClearExitHandlers(QWidget *form);

// A labelled data-aware edit of the dialog's head on the parent at the place given, its label
// on the left.
template <typename Edit>
Edit *PlaceScsEdit(TFormBaseDB *form, QWidget *parent, const char *name, const QString &caption,
                   const QString &field, int left, int top, int width);
