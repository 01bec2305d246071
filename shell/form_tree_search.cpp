// The search "Поиск" over every node of the task tree.
#include "form_tree_search.h"

#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/base/fw_ids.h>
#include <core/system/sys_pd_tree.h>
#include <forms/grid/data_grid.h>

#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <memory>

namespace {

// Lets the user pick one tree node from a flat, filterable list and hands back its ID. LoadNodes
// copies each node's name, number and ID into a three-column model, and the grid shows the first
// two. The current grid row is turned back into an ID through the third column, so the order here
// must match the order in which LoadNodes appends the cells. ExecuteTreeSearch runs the whole
// sequence: load, show modally, read the current row.
enum { TreeSearchName, TreeSearchNum, TreeSearchId };

} // namespace

TFormZelmarTreeSearchDlg::TFormZelmarTreeSearchDlg(QWidget *owner, const QString &keySuffix)
    : TFormBaseDB(owner, keySuffix)
{
    setObjectName(QStringLiteral("FormZelmarTreeSearchDlg"));
    setWindowTitle(QStringLiteral("Поиск"));
    auto *layout = new QVBoxLayout(ClientArea());
    Model = new QStandardItemModel(0, 3, this);
    Model->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Num"), QStringLiteral("ID")});
    Grid = new DataGrid(ClientArea());
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setModel(Model);
    Grid->addColumn(QStringLiteral("Name"), QStringLiteral("Название"), GridColumnKind::Text, 320);
    Grid->addColumn(QStringLiteral("Num"), QStringLiteral("Номер узла"), GridColumnKind::Number, 90);
    Grid->setFilterRowVisible(true);
    layout->addWidget(Grid);
    // Activating a row ends the dialog with mrOk; the row itself is read afterwards through
    // CurrentID.
    connect(Grid, &DataGrid::rowActivated, this, [this](int, int) { done(mrOk); });
    resize(520, 480);
}

TFormZelmarTreeSearchDlg::~TFormZelmarTreeSearchDlg() = default;

void TFormZelmarTreeSearchDlg::LoadNodes(TDMSession *session)
{
    // Cleared before the session check, so a reload never doubles rows and a null session leaves
    // the list empty.
    Model->removeRows(0, Model->rowCount());
    if (!session)
        return;
    std::unique_ptr<TPDList> nodes(TPDList::CreateAll(session, &TpdTree::staticMetaObject));
    for (int i = 0; i < nodes->Count(); ++i) {
        // The unchecked cast relies on the list having been created for TpdTree's meta-object.
        auto *node = static_cast<TpdTree *>(nodes->Item(i));
        auto *name = new QStandardItem(node->Name());
        auto *num = new QStandardItem;
        num->setData(node->Num(), Qt::DisplayRole);
        auto *id = new QStandardItem;
        // The raw value under UserRole is what CurrentID and SetCurrentID read; the text is not
        // parsed back.
        id->setData(node->GetID().raw, Qt::UserRole);
        id->setText(IDToStr(node->GetID()));
        for (QStandardItem *cell : {name, num, id})
            cell->setEditable(false);
        Model->appendRow({name, num, id});
    }
    if (Model->rowCount() > 0)
        Grid->setCurrentSourceRow(0);
}

// Returns a default TObjectID when no row is current, for example in an empty list.
TObjectID TFormZelmarTreeSearchDlg::CurrentID() const
{
    const int row = Grid->currentSourceRow();
    if (row < 0 || row >= Model->rowCount())
        return TObjectID();
    return TObjectID::fromRaw(Model->item(row, TreeSearchId)->data(Qt::UserRole).toLongLong());
}

// Scans for the first row with this ID; an unknown ID leaves the current row as it was.
void TFormZelmarTreeSearchDlg::SetCurrentID(TObjectID id)
{
    for (int row = 0; row < Model->rowCount(); ++row) {
        if (Model->item(row, TreeSearchId)->data(Qt::UserRole).toLongLong() == id.raw) {
            Grid->setCurrentSourceRow(row);
            return;
        }
    }
}

int ExecuteTreeSearch(const QString &caption, TObjectID &id, QWidget *parent)
{
    TFormZelmarTreeSearchDlg dialog(parent);
    if (!caption.isEmpty())
        dialog.setWindowTitle(caption);
    dialog.LoadNodes(MainSession());
    const int result = dialog.exec();
    // Written on cancel too, so callers must check the result before using id.
    id = dialog.CurrentID();
    return result == TFormBase::mrOk ? TFormBase::mrOk : TFormBase::mrCancel;
}
