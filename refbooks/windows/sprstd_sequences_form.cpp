// The list of numerators.
#include "sprstd_sequences_form.h"

#include "sprstd_grid_columns.h"

#include <refbooks/sprstd_pd_sequences.h>

#include <forms/lists/brx_db_grid.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/grid_types.h>

#include <core/model/fw_pick_object.h>
#include <core/model/pd_list_dataset.h>
#include <core/system/sys_pd_common.h>

#include <QAction>
#include <QToolBar>

namespace {

// The actions a user without full rights does not get, with their menu items and tool buttons.
struct RestrictedAction
{
    // The key under which the constructor finds and replaces the form's handler. The three strings
    // of a row must belong together, because the constructor and FormShow go through the same
    // table.
    const char *action;
    const char *menuItem;
    const char *toolButton;
};
constexpr RestrictedAction Restricted[] = {
    {"aInsert", "miInsert", "brxInsert"},
    {"aDelete", "miDelete", "brxDelete"},
    {"aCopy", "miCopy", "brxCopy"},
};

} // namespace

TFormSequences::TFormSequences(QWidget *owner, const QString &keySuffix)
    : TFormBaseEQGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Нумераторы"));
    TbrxDBGrid *grid = DBGrid();
    AddListColumn(grid, QStringLiteral("Name"), QStringLiteral("Название"), GridColumnKind::Text, 200);
    AddListColumn(grid, QStringLiteral("Val"), QStringLiteral("Значение"), GridColumnKind::Number, 90);
    AddListColumn(grid, QStringLiteral("TypeObject.Name"), QStringLiteral("На срок"), GridColumnKind::PickList, 90);
    AddListColumn(grid, QStringLiteral("DatBeg"), QStringLiteral("С"), GridColumnKind::Date, 90, false, false);
    AddListColumn(grid, QStringLiteral("DatEnd"), QStringLiteral("По"), GridColumnKind::Date, 90, false, false);
    AddListColumn(grid, QStringLiteral("Period"), QStringLiteral("Период"), GridColumnKind::Text, 110, true);
    // the restricted actions do nothing while their menu item is hidden
    for (const RestrictedAction &r : Restricted) {
        // The handler is fetched before SetActionHandler replaces it. Fetched afterwards, it would
        // be the wrapper itself, which would then call itself without end.
        const QString action = QLatin1String(r.action);
        const QString item = QLatin1String(r.menuItem);
        const auto inherited = ActionHandler(action);
        SetActionHandler(action, [this, inherited, item] {
            // Visibility is tested when the action runs, because FormShow hides the items only
            // after this constructor. An action without an earlier handler does nothing.
            if (MenuItem(item)->isVisible() && inherited)
                inherited();
        });
    }
}

bool TFormSequences::HasFullRights() const
{
    // Either right is enough. GetFilterStr and FormShow both ask here, so the hidden rows and the
    // hidden actions apply to the same users.
    return IsAdministrator() || IsTreeAdmin(TreeNode());
}

void TFormSequences::GetFilterStr(QString &text)
{
    // rows with an id of 0 or less belong to the sessions' generators
    text = QStringLiteral(" id > 0 ");
    // Continues the condition above, so it needs its leading "and": a restricted user gets " id >
    // 0  and not name like 'OBJECTID_%'".
    if (!HasFullRights())
        text += QStringLiteral(" and not name like 'OBJECTID_%'");
}

void TFormSequences::LoadList()
{
    TFormBaseEQGrid::LoadList();
    Dataset()->ExtendDefaultFields(GetPDClass(), {QStringLiteral("TypeObject.Name")}, {QStringLiteral("TypeObject.Name")});
}

void TFormSequences::FormShow()
{
    TFormBaseEQGrid::FormShow();
    // the drop-down of "На срок": the type names in value-index order
    DataGrid *grid = DBGrid();
    const int typeColumn = grid->columnByField(QStringLiteral("TypeObject.Name"));
    if (typeColumn >= 0) {
        // A temporary object that only supplies the type names; it does not enter the list.
        TpdSequences probe;
        GridColumn column = grid->column(typeColumn);
        column.editor.items = probe.TypeObject()->Names();
        // The column was taken as a copy, so the new items reach the grid only by writing it back.
        grid->setColumn(typeColumn, column);
    }
    if (HasFullRights())
        return;
    for (const RestrictedAction &r : Restricted) {
        MenuItem(QLatin1String(r.menuItem))->setVisible(false);
        // The tool bar is searched for the button name plus "Place", so "brxInsert" looks for
        // "brxInsertPlace". A bar without that action is passed over.
        if (QAction *place = ToolButtonsPanel()->findChild<QAction *>(QLatin1String(r.toolButton) + QStringLiteral("Place")))
            place->setVisible(false);
    }
    ArrangeToolButtons();
}
