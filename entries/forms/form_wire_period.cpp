// "Периоды".
#include "form_wire_period.h"

#include <entries/model/wire_period.h>

#include <forms/lists/brx_db_grid.h>
#include <refbooks/windows/sprstd_grid_columns.h>

#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>

#include <QAction>
#include <QTimer>

#include <memory>

// Builds the grid of periods and ties its saving and deleting to the session's transaction. A
// posted row goes through DoAfterPost, which refreshes the list, loads the period again by its ID
// and carries the balances before the base commits; the delete action goes through deleteRows. If
// either throws, the session is rolled back, a reread of the list is queued and the exception goes
// on to the caller.
TFormWirePeriod::TFormWirePeriod(QWidget *owner, const QString &keySuffix)
    : TFormBaseDBGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Периоды"));
    DataGrid *grid = DBGrid();
    const int period = grid->addBand(QStringLiteral("Период нач. остатка (включительно)"));
    const int other = grid->addBand(QStringLiteral("Прочее"));
    grid->setColumnBand(AddListColumn(grid, QStringLiteral("DatBeg"), QStringLiteral("С"), GridColumnKind::Date, 100),
                        period);
    grid->setColumnBand(
        AddListColumn(grid, QStringLiteral("DatEnd"), QStringLiteral("По"), GridColumnKind::Date, 100, true), period);
    grid->setColumnBand(AddListColumn(grid, QStringLiteral("ID"), QStringLiteral("ID"), GridColumnKind::Number, 80, true),
                        other);
    grid->setColumnBand(
        AddListColumn(grid, QStringLiteral("Owner"), QStringLiteral("Owner"), GridColumnKind::Text, 100, true), other);
    grid->setColumnBand(AddListColumn(grid, QStringLiteral("ChangeTime"), QStringLiteral("Изменен"),
                                      GridColumnKind::Date, 120, true),
                        other);
    // Hiding the band hides the columns put in it, so ID, Owner and ChangeTime do not show while
    // the two dates do.
    grid->setBandVisible(other, false);
    grid->setBandsVisible(true);
    // rows are edited in the grid only
    SetActionHandler(QStringLiteral("aEdit"), {});
    SetActionHandler(QStringLiteral("aDelete"), [this] { deleteRows(); });
}

void TFormWirePeriod::FormShow()
{
    TFormBaseDBGrid::FormShow();
    if (QAction *edit = MenuItem(QStringLiteral("miEdit")))
        edit->setVisible(false);
    Action(QStringLiteral("aEdit"))->setEnabled(false);
}

void TFormWirePeriod::DoAfterPost()
{
    TDMSession *session = GetSession();
    try {
        TPDObject *current = Dataset()->GetCurrentObject();
        // Only the ID is kept across the refresh, so nothing below depends on the row's object
        // surviving it.
        const TObjectID id = current ? current->GetID() : TObjectID();
        RefreshList();
        if (!id.isNull()) {
            // A separate object owned by this block, not the one in the list; if it comes back
            // without an ID, nothing is carried.
            std::unique_ptr<TpdWirePeriod> period(
                static_cast<TpdWirePeriod *>(TPDObject::CreateById(&TpdWirePeriod::staticMetaObject, session, id)));
            if (period->HasID())
                period->CarryBalances();
        }
    } catch (...) {
        // the row and the shortened neighbour go with the failed carry; the list is read again
        // once the post has ended
        session->Rollback();
        reloadLater();
        throw;
    }
    // the base commits next
}

void TFormWirePeriod::reloadLater()
{
    // The zero delay puts the reread on a later pass of the event loop, when the failed step has
    // unwound. With the form as context object, Qt drops the call if the form is destroyed first.
    QTimer::singleShot(0, this, [this] { RunGuarded([this] { RefreshExecute(true); }); });
}

void TFormWirePeriod::deleteRows()
{
    try {
        DeleteExecute();
    } catch (...) {
        GetSession()->Rollback();
        reloadLater();
        throw;
    }
}
