// What the airline-side windows share.
#include "scs_avia_forms_support.h"

#include <forms/controls/brx_db_controls.h>
#include <forms/base/form_base_db.h>
#include <forms/grid/data_grid.h>
#include <forms/controls/labeled_edits.h>

#include <core/base/fw_exceptions.h>
#include <core/system/sys_common_rights.h>

// Gives the windows their common building blocks: banded grid columns, data-aware edits placed on
// a dialog's head dataset, the check for the organisations book and the removal of exit handlers.
// A column may be added without a band and moved under one later, either by field name or together
// with the others left over. Edits take their data from the form's DatasetHead, so the form must
// be able to supply it when they are placed.
int AddScsColumn(DataGrid *grid, const QString &field, const QString &caption, GridColumnKind kind, int width,
                 int band, bool readOnly)
{
    GridColumn c;
    c.name = field;
    // The column name loses its dots while fieldName keeps the path: "Org.Name" gives the name
    // "OrgName" and still reads Org.Name.
    c.name.remove(QLatin1Char('.'));
    c.fieldName = field;
    c.caption = caption;
    c.editor.kind = kind;
    c.width = width;
    c.readOnly = readOnly;
    c.band = band;
    if (kind == GridColumnKind::Currency)
        c.displayFormat = QStringLiteral(",0.00");
    return grid->addColumn(c);
}

void PutColumnsInBand(DataGrid *grid, int band, const QStringList &fields)
{
    for (const QString &field : fields) {
        const int column = grid->columnByField(field);
        if (column >= 0)
            grid->setColumnBand(column, band);
    }
}

// A negative band marks a column without one, as AddScsColumn's default of -1 does. Columns added
// after this call are not covered.
void PutRestInBand(DataGrid *grid, int band)
{
    for (int i = 0; i < grid->columnCount(); ++i)
        if (grid->column(i).band < 0)
            grid->setColumnBand(i, band);
}

void RequireOrgBook()
{
    // Throwing, rather than answering false, ends the caller's action before any chooser opens.
    // The number in the message is fixed text and must follow the Org constant if that changes.
    if (!FindTreeNodeByNum(scs_avia_books::Org, QString()))
        throw EFWError(QStringLiteral("Не могу найти справочник организаций - 6001"));
}

void ClearExitHandlers(QWidget *form)
{
    // findChildren searches the whole object tree, so edits inside group boxes or other containers
    // are reached too.
    const auto supports = form->findChildren<TbrxDBSupport *>();
    for (TbrxDBSupport *support : supports)
        support->OnExit = nullptr;
}

// The position is relative to the parent, not the form, and the height is fixed at 22.
template <typename Edit>
Edit *PlaceScsEdit(TFormBaseDB *form, QWidget *parent, const char *name, const QString &caption,
                   const QString &field, int left, int top, int width)
{
    auto *edit = new Edit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(left, top, width, 22);
    edit->EditLabel()->setText(caption);
    edit->SetLabelPosition(TEditLabelLink::lpLeft);
    edit->SetDataSource(form->DatasetHead());
    edit->SetDataField(field);
    return edit;
}

// The template's body is in this source file and the header only declares it, so each edit type
// used by other sources needs an explicit instantiation here; without one the program fails to
// link.
template TbrxDBEditLabeled *PlaceScsEdit<TbrxDBEditLabeled>(TFormBaseDB *, QWidget *, const char *, const QString &,
                                                            const QString &, int, int, int);
template TbrxDBDateEditLabeled *PlaceScsEdit<TbrxDBDateEditLabeled>(TFormBaseDB *, QWidget *, const char *,
                                                                    const QString &, const QString &, int, int, int);
template TbrxDBButtonEditLabeled *PlaceScsEdit<TbrxDBButtonEditLabeled>(TFormBaseDB *, QWidget *, const char *,
                                                                        const QString &, const QString &, int, int,
                                                                        int);
template TbrxDBCurrencyEditLabeled *PlaceScsEdit<TbrxDBCurrencyEditLabeled>(TFormBaseDB *, QWidget *, const char *,
                                                                            const QString &, const QString &, int,
                                                                            int, int);
template TbrxDBPickEditLabeled *PlaceScsEdit<TbrxDBPickEditLabeled>(TFormBaseDB *, QWidget *, const char *,
                                                                    const QString &, const QString &, int, int, int);
